#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Morvellan
{
    // The form the instrument runs in. JUCE's wrapper types know no RTAS (its value 4 is another
    // format), so the engine keeps its form in this type of its own.
    enum class PluginForm
    {
        undefined,
        standalone,
        vst3,
        lv2,
        rtas,
    };

    // The form of a JUCE wrapper type: undefined for wrappers this instrument is not built for.
    PluginForm pluginFormOf (juce::AudioProcessor::WrapperType) noexcept;

    // "VST3", "LV2", "RTAS"; empty for the standalone program and undefined.
    const char* pluginFormatName (PluginForm) noexcept;
}

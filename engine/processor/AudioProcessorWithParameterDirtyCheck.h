#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Morvellan::Parameter
{
    // An audio processor that can say which parameters changed since it was last asked, so that
    // the editor's controls follow changes made by the host, presets and MIDI controllers.
    // The editor's parameter linker knows it as ParameterGUILinker::AudioProcessorWithParameterDirtyCheck.
    class AudioProcessorWithParameterDirtyCheck : public juce::AudioProcessor
    {
    public:
        using juce::AudioProcessor::AudioProcessor;

        // Whether parameter index changed since the last call; clears that report.
        virtual bool isParameterDirty (int index) = 0;
    };
}

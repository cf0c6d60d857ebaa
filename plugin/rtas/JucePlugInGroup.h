#pragma once

#include "engine/processor/PluginForm.h"
#include "engine/processor/PluginIdentity.h"
#include "plugin/rtaskit/RtasKit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The instrument's registration with the RTAS kit (our stand-in, plugin/rtaskit). Message thread.
namespace Morvellan::Rtas
{
    // The processor factory of the RTAS wrapper: a new engine (createPluginFilter) made in the
    // given form; afterwards the next engine's form is undefined again. JUCE's own type of the
    // next plug-in is never touched (JUCE has no RTAS type).
    std::unique_ptr<juce::AudioProcessor> createPluginFilterOfType (PluginForm form);

    // The long and the short name in one text: "Morvellan Vandrell\nVandrell".
    const char* createRTASName() noexcept;

    // The kit's stem format of a side with the given number of channels; noStemFormat for a count
    // outside 1..8.
    int stemFormatOf (int numChannels) noexcept;

    // One instance: owns the engine the factory made, for the instance's life.
    class JucePlugInProcess final : public RtasKit::EffectProcess
    {
    public:
        JucePlugInProcess();
        juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }

    private:
        std::unique_ptr<juce::AudioProcessor> processor;
    };

    // The process group: manufacturer, names, version 1.2.4 and gestalt 14; one effect type per
    // channel configuration with at most eight inputs and eight outputs.
    class JucePlugInGroup final : public RtasKit::ProcessGroup
    {
    public:
        using Configurations = std::vector<PluginIdentity::ChannelConfiguration>;

        // The instrument's configurations unless others are given.
        explicit JucePlugInGroup (Configurations configurations = { PluginIdentity::channelConfigurations.begin(),
                                                                     PluginIdentity::channelConfigurations.end() });

    private:
        void createEffectTypes() override;

        const Configurations configurations;
    };
}

#pragma once

#include "engine/parameters/ParameterSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Morvellan::Parameter
{
    // What a host parameter changes: the engine's index-based setter, which also marks the
    // current preset as changed.
    class HostParameterTarget
    {
    public:
        virtual ~HostParameterTarget() = default;
        virtual void setParameterFromHost (int index, float normalisedValue) = 0;
    };

    // One of the twelve host-visible parameters as a JUCE parameter object, so that wrappers and
    // hosts see stable ids (the parameter names). Reads come from the record, writes go to the target.
    class HostParameter final : public juce::AudioProcessorParameterWithID
    {
    public:
        HostParameter (const ParameterSet& parameters, int index, HostParameterTarget& target);

        // The twelve objects in index order, for AudioProcessor::addParameter.
        static std::vector<std::unique_ptr<HostParameter>> makeAll (const ParameterSet& parameters, HostParameterTarget& target);

        float getValue() const override;
        void setValue (float newValue) override;
        float getDefaultValue() const override;
        juce::String getName (int maximumStringLength) const override;
        // The engine unit: "%", "ms/Oct" (Portamento), "Hz" (ModulationRate) or "dB" (MasterVolume).
        juce::String getLabel() const override;
        juce::String getText (float normalisedValue, int maximumStringLength) const override;
        float getValueForText (const juce::String& text) const override;

    private:
        const ParameterSet& parameters;
        const int index;
        HostParameterTarget& target;
    };
}

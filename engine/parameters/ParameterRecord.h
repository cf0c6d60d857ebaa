#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>

namespace Morvellan::Parameter
{
    // Turns a normalised value (0 to 1) into an engine unit and hands it to one setter.
    class SetValueFunctor
    {
    public:
        virtual void operator() (float normalisedValue) = 0;
        virtual ~SetValueFunctor() = default;
    };
}

// One parameter: its normalised value, default, name, unit mapping and display text.
// value and dirty are written by the message thread and, through MIDI mappings, by the audio
// thread; both are atomics so that neither thread ever sees a torn or lost update.
struct ParameterRecord
{
    using TextFunction = juce::String (*) (float normalisedValue);

    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    juce::String name;
    std::unique_ptr<Morvellan::Parameter::SetValueFunctor> setValueFunctor;
    TextFunction textFunction = nullptr;
    std::atomic<bool> dirty { false };

    static std::unique_ptr<ParameterRecord> makeParameterRecord (TextFunction textFunction,
                                                                 float defaultValue,
                                                                 const juce::String& name,
                                                                 std::unique_ptr<Morvellan::Parameter::SetValueFunctor> functor);

    juce::String getName() const;
    juce::String getText() const;

    // Stores v, sets the dirty flag and calls the functor. A non-finite v is ignored (false);
    // anything else is clamped to 0..1 first. Real-time safe.
    bool apply (float v) noexcept;

    // Calls the functor with the current value again, e.g. after the engine was reset.
    void reapply() noexcept;

    // Reads and clears the dirty flag in one step, so a concurrent change is never lost.
    bool takeDirty() noexcept { return dirty.exchange (false, std::memory_order_acq_rel); }

    // Clamps v to 0..1; false when v is not finite.
    static bool sanitise (float& v) noexcept;
};

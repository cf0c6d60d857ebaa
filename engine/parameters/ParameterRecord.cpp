/*
 * Builds parameter records and carries a new value through them: apply checks and clamps it,
 * stores it, raises the dirty flag and then calls the functor.
 */
#include "engine/parameters/ParameterRecord.h"

#include <cmath>

std::unique_ptr<ParameterRecord> ParameterRecord::makeParameterRecord (TextFunction textFunction,
                                                                       float defaultValue,
                                                                       const juce::String& name,
                                                                       std::unique_ptr<Morvellan::Parameter::SetValueFunctor> functor)
{
    // The default is just noted: value stays 0 and the functor is not called until a value is
    // applied.
    auto record = std::make_unique<ParameterRecord>();
    record->defaultValue = defaultValue;
    record->name = name;
    record->setValueFunctor = std::move (functor);
    record->textFunction = textFunction;
    return record;
}

juce::String ParameterRecord::getName() const
{
    return name;
}

juce::String ParameterRecord::getText() const
{
    return textFunction != nullptr ? textFunction (value.load (std::memory_order_relaxed)) : juce::String();
}

bool ParameterRecord::sanitise (float& v) noexcept
{
    // This has to come before the clamp, because NaN fails both comparisons in jlimit and would
    // pass through.
    if (! std::isfinite (v))
        return false;
    v = juce::jlimit (0.0f, 1.0f, v);
    return true;
}

bool ParameterRecord::apply (float v) noexcept
{
    if (! sanitise (v))
        return false;
    value.store (v, std::memory_order_relaxed);
    // Set after the value with release order, so a thread that takes the flag also sees that
    // value.
    dirty.store (true, std::memory_order_release);
    if (setValueFunctor != nullptr)
        (*setValueFunctor) (v);
    return true;
}

void ParameterRecord::reapply() noexcept
{
    if (setValueFunctor != nullptr)
        (*setValueFunctor) (value.load (std::memory_order_relaxed));
}

/*
 * Hides a typed engine setter behind the SetValueFunctor interface, so callers need only a
 * normalised float; makeAdaptor deduces the target and value types, and a call maps the value and
 * sets it at once, on the caller's thread.
 */
#pragma once

#include "engine/parameters/ParameterRecord.h"

namespace Morvellan::Parameter
{
    // Calls one member setter of a target object with the value map applied to the normalised value.
    template <typename Target, typename Value>
    class AudioEngineAdaptor final : public SetValueFunctor
    {
    public:
        using Setter = void (Target::*) (Value);
        using ValueMap = Value (*) (float);

        AudioEngineAdaptor (Target& targetToUse, Setter setterToUse, ValueMap mapToUse) noexcept
            : target (&targetToUse), setter (setterToUse), valueMap (mapToUse) {}

        void operator() (float normalisedValue) override { (target->*setter) (valueMap (normalisedValue)); }

    private:
        // Not owned: the target must outlive the adaptor.
        Target* target;
        Setter setter;
        // A plain function pointer, so a map cannot carry captured state.
        ValueMap valueMap;
    };

    template <typename Target, typename Value>
    std::unique_ptr<SetValueFunctor> makeAdaptor (Target& target, void (Target::*setter) (Value), Value (*map) (float))
    {
        return std::make_unique<AudioEngineAdaptor<Target, Value>> (target, setter, map);
    }
}

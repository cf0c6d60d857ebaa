/*
 * Puts index checks in front of the records, so callers can pass any index and get a neutral
 * result. Host-facing calls go through getHostRecord and stop at 11, while getRecord and
 * isParameterDirty also reach the internal parameters up to 15.
 */
#include "engine/parameters/ParameterSet.h"

namespace Morvellan::Parameter
{
using namespace Index;

ParameterSet::ParameterSet (ParameterRecords recordsToOwn)
    : records (std::move (recordsToOwn))
{
}

ParameterRecord* ParameterSet::getRecord (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? records[(size_t) index].get() : nullptr;
}

ParameterRecord* ParameterSet::getHostRecord (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numHostParameters) ? records[(size_t) index].get() : nullptr;
}

juce::String ParameterSet::getParameterName (int index) const
{
    auto* record = getHostRecord (index);
    return record != nullptr ? record->getName() : juce::String();
}

float ParameterSet::getParameter (int index) const noexcept
{
    auto* record = getHostRecord (index);
    return record != nullptr ? record->value.load (std::memory_order_relaxed) : 0.0f;
}

juce::String ParameterSet::getParameterText (int index) const
{
    auto* record = getHostRecord (index);
    return record != nullptr ? record->getText() : juce::String();
}

float ParameterSet::getParameterDefaultValue (int index) const noexcept
{
    auto* record = getHostRecord (index);
    return record != nullptr ? record->defaultValue : 0.0f;
}

bool ParameterSet::isParameterAutomatable (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numAutomatableParameters);
}

bool ParameterSet::setParameter (int index, float v) noexcept
{
    auto* record = getHostRecord (index);
    // Clamping comes before the comparison below, so 1.7 counts as unchanged when the record
    // already holds 1.
    if (record == nullptr || ! ParameterRecord::sanitise (v))
        return false;
    // Returning here also leaves the dirty flag alone and spares the functor call.
    if (v == record->value.load (std::memory_order_relaxed))
        return false;
    record->apply (v);
    return index != masterVolume;
}

bool ParameterSet::isParameterDirty (int index) noexcept
{
    auto* record = getRecord (index);
    // Taking the flag clears it, so two callers polling the same index would each miss changes
    // reported to the other.
    return record != nullptr && record->takeDirty();
}

void ParameterSet::reapplyHostParameters() noexcept
{
    // There is no null check here, so the records passed to the constructor must all be filled for
    // these indices.
    for (int i = 0; i < numHostParameters; ++i)
        records[(size_t) i]->reapply();
}
}

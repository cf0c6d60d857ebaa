#pragma once

#include "engine/parameters/ParameterTable.h"

namespace Morvellan::Parameter
{
    // The sixteen records and the index-based operations that the engine offers through the
    // audio-processor interface. Indices outside the range of an operation give neutral results.
    class ParameterSet
    {
    public:
        explicit ParameterSet (ParameterRecords recordsToOwn);

        int getNumParameters() const noexcept { return numHostParameters; }

        juce::String getParameterName (int index) const;          // 0..11
        float getParameter (int index) const noexcept;            // 0..11
        juce::String getParameterText (int index) const;          // 0..11
        float getParameterDefaultValue (int index) const noexcept; // 0..11
        bool isParameterAutomatable (int index) const noexcept;   // true for 0..10

        // 0..11: an unchanged or non-finite value does nothing and gives false; otherwise the
        // clamped value is applied. The result says whether the current preset is to be marked
        // as changed: true for every applied change except "MasterVolume".
        bool setParameter (int index, float v) noexcept;

        // 0..15: whether the parameter changed since the last call; clears that report.
        bool isParameterDirty (int index) noexcept;

        // Calls the functors of 0..11 with their current values (after the engine was reset).
        void reapplyHostParameters() noexcept;

        // 0..15, or null.
        ParameterRecord* getRecord (int index) const noexcept;

    private:
        ParameterRecord* getHostRecord (int index) const noexcept;

        ParameterRecords records;

        JUCE_DECLARE_NON_COPYABLE (ParameterSet)
    };
}

/*
 * Holds the fixed name, default and text function of each parameter and hands them out by index.
 */
#include "engine/parameters/ParameterTable.h"

namespace Morvellan::Parameter
{
namespace
{
    using namespace Units;

    // A row's position is its parameter index, so the order must match the Index enum and the
    // functor list in makeParameterRecords. Defaults are normalised values, not engine units.
    const ParameterInfo table[numParameters] = {
        { "Attack", 0.5f, percentText },
        { "Release", 0.5f, percentText },
        { "Percussion", 0.5f, percentText },
        { "Portamento", 0.0f, portamentoText },
        { "ModulationRate", 0.0f, modulationRateText },
        { "ModulationIntensity", 0.0f, percentText },
        { "Harmonicity", 1.0f, percentText },
        { "Dissonance", 0.0f, percentText },
        { "MorphingA", 1.0f, percentText },
        { "MorphingB", 0.0f, percentText },
        { "MorphingC", 0.0f, percentText },
        { "MasterVolume", 6.0f / 7.0f, masterVolumeText }, // 0 dB
        { "MorphX", 0.0f, emptyText },
        { "MorphY", 0.0f, emptyText },
        { "PitchBend", 0.5f, emptyText },
        { "SustainPedal", 0.0f, emptyText },
    };
}

const ParameterInfo& getParameterInfo (int index) noexcept
{
    jassert (index >= 0 && index < numParameters);
    // Where the assertion is compiled out, -1 gives the Attack row and 16 the SustainPedal row.
    return table[juce::jlimit (0, numParameters - 1, index)];
}
}

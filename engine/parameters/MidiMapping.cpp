/*
 * Converts raw MIDI values to the 0..1 range of the records, either in proportion, as a switch, or
 * with a flat zone around the centre.
 */
#include "engine/parameters/MidiMapping.h"

namespace Morvellan::Parameter
{
float MidiMapping::scaled (std::uint32_t raw) const noexcept
{
    const auto x = (float) raw / (float) maxValue;
    return x > 1.0f ? 0.0f : x;
}

float MidiMapping::mapValue (std::uint32_t raw) const noexcept
{
    if (maxValue == 0)
        return raw >= 8192 ? 1.0f : 0.0f;
    return scaled (raw);
}

float MidiMappingWithCenterCatch::mapValue (std::uint32_t raw) const noexcept
{
    if (maxValue == 0)
        return MidiMapping::mapValue (raw);

    // Stretching both sides makes them meet the flat zone without a jump: 0.48 becomes 0.5, 0.24
    // becomes 0.25, and 1 stays 1.
    constexpr float lowerEdge = 0.48f, upperEdge = 0.52f, stretch = 0.5f * 2.0833333f; // 1 / 0.96
    const auto x = scaled (raw);
    if (x < lowerEdge)
        return x * stretch;
    if (x > upperEdge)
        return 1.0f - (1.0f - x) * stretch;
    return 0.5f;
}
}

#pragma once

#include "engine/parameters/ParameterRecord.h"

#include <cstdint>

namespace Morvellan::Parameter
{
    // One MIDI source (a controller, channel pressure, pitch bend, an RPN or NRPN) driving one record.
    class MidiMapping
    {
    public:
        enum Type
        {
            controlChange = 1,
            channelPressure = 2,
            pitchBend = 3,
            registeredParameter = 4,    // RPN data entry
            nonRegisteredParameter = 5, // NRPN data entry
        };

        static constexpr unsigned int fourteenBitMax = 16383;

        MidiMapping (int typeToUse, int numberToUse, int channelToUse, unsigned int maxValueToUse,
                     ParameterRecord* targetToUse) noexcept
            : type (typeToUse), number (numberToUse), channel (channelToUse), maxValue (maxValueToUse), target (targetToUse) {}

        virtual ~MidiMapping() = default;

        // The normalised value of a raw 7- or 14-bit value: raw / maxValue, a value beyond
        // maxValue gives 0. With maxValue 0 the mapping is a switch: 1 from 8192 on, else 0.
        virtual float mapValue (std::uint32_t raw) const noexcept;

        int type;
        int number;      // controller 0..127, or RPN/NRPN 0..16383; unused for types 2 and 3
        int channel;     // 1..16, 0 = any channel
        unsigned int maxValue;
        ParameterRecord* target; // not owned

    protected:
        // raw / maxValue (maxValue not 0); beyond maxValue gives 0.
        float scaled (std::uint32_t raw) const noexcept;
    };

    // Holds the middle of the range (raw 0.48..0.52 of maxValue) at exactly 0.5, so a knob or
    // controller finds the centre of Attack, Release and Percussion easily.
    class MidiMappingWithCenterCatch final : public MidiMapping
    {
    public:
        using MidiMapping::MidiMapping;
        float mapValue (std::uint32_t raw) const noexcept override;
    };
}

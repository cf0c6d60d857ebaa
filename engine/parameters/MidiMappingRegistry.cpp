/*
 * Routes MIDI messages to mappings through a multimap whose key packs channel, type and number
 * into one integer. handleMidiMessage first looks for a direct mapping; a control change that has
 * none goes on to handleDataEntry, which collects RPN and NRPN numbers over several messages in
 * per-channel state. Both finish in applyTo, which scales the raw value and passes it to the
 * record. The lock covers the map and, during message handling, the channel state as well.
 */
#include "engine/parameters/MidiMappingRegistry.h"

using Morvellan::Parameter::MidiMapping;

namespace
{
    constexpr std::uint32_t channelBits = 0xff000000u;

    enum Controller
    {
        dataEntryMsb = 6, dataEntryLsb = 38, dataIncrement = 96, dataDecrement = 97,
        nrpnLsb = 98, nrpnMsb = 99, rpnLsb = 100, rpnMsb = 101
    };
}

std::uint32_t MidiMappingRegistry::makeKey (int channel, int type, int number) noexcept
{
    if (type < MidiMapping::controlChange || type > MidiMapping::nonRegisteredParameter)
        return 0;
    // These messages carry no number, so whatever number a mapping holds is dropped to let its key
    // match the one built from a message.
    if (type == MidiMapping::channelPressure || type == MidiMapping::pitchBend)
        number = 0;
    const int maxNumber = type == MidiMapping::controlChange ? 127 : 16383;
    if (number < 0 || number > maxNumber)
        return 0;
    if (channel < 0 || channel > 16)
        channel = 0;
    // Controller 7 on channel 1 gives 0x01010007, and on any channel 0x00010007. The type is at
    // least 1, so a valid key is never 0.
    return ((std::uint32_t) channel << 24) | ((std::uint32_t) type << 16) | (std::uint32_t) number;
}

std::uint32_t MidiMappingRegistry::makeKey (const MidiMapping& mapping) noexcept
{
    return makeKey (mapping.channel, mapping.type, mapping.number);
}

void MidiMappingRegistry::addMapping (MidiMapping* mapping)
{
    if (mapping == nullptr)
        return;
    const auto key = makeKey (*mapping);
    const juce::SpinLock::ScopedLockType sl (lock);
    auto range = mappings.equal_range (key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == mapping)
            return;
    // The hint puts the new entry behind those with the same key, which makes mappings on one
    // source run in the order they were added.
    mappings.emplace_hint (range.second, key, mapping);
}

void MidiMappingRegistry::removeMapping (MidiMapping* mapping)
{
    if (mapping == nullptr)
        return;
    const juce::SpinLock::ScopedLockType sl (lock);
    // The entry is found through the mapping's present fields, so channel, type and number must
    // not change while it is registered.
    auto range = mappings.equal_range (makeKey (*mapping));
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == mapping)
        {
            mappings.erase (it);
            return;
        }
    }
}

std::pair<MidiMappingRegistry::Map::const_iterator, MidiMappingRegistry::Map::const_iterator>
MidiMappingRegistry::findMappings (std::uint32_t key) const noexcept
{
    auto range = mappings.equal_range (key);
    // Mappings for the exact channel hide those for any channel: with controller 7 mapped on
    // channel 3 and also on any channel, a message on channel 3 drives just the first, one on
    // channel 4 the second.
    if (range.first == range.second)
        range = mappings.equal_range (key & ~channelBits);
    return range;
}

void MidiMappingRegistry::applyTo (const MidiMapping& mapping, std::uint32_t raw) noexcept
{
    if (mapping.target != nullptr)
        mapping.target->apply (mapping.mapValue (raw));
}

bool MidiMappingRegistry::handleMidiMessage (const juce::MidiMessage& message) noexcept
{
    // The lock is held until the message is finished, so removeMapping cannot return while a
    // mapping is still being applied.
    const juce::SpinLock::ScopedTryLockType stl (lock);
    if (! stl.isLocked())
        return false;

    const auto* data = message.getRawData();
    if (message.getRawDataSize() < 2)
        return false;

    const int status = data[0];
    const int channel = (status & 0x0f) + 1;
    const int d1 = data[1] & 0x7f;
    const int d2 = message.getRawDataSize() > 2 ? (data[2] & 0x7f) : 0;

    std::uint32_t key = 0, raw = 0;
    switch (status & 0xf0)
    {
        // A 7-bit value is copied into both halves to span the full 14 bits: 127 becomes 16383 and
        // 64 becomes 8256. Pitch bend already has 14 bits, low byte first, so its bytes 0 and 64
        // give 8192.
        case 0xb0: key = makeKey (channel, MidiMapping::controlChange, d1);   raw = (std::uint32_t) (d2 | (d2 << 7)); break;
        case 0xd0: key = makeKey (channel, MidiMapping::channelPressure, 0);  raw = (std::uint32_t) (d1 | (d1 << 7)); break;
        case 0xe0: key = makeKey (channel, MidiMapping::pitchBend, 0);        raw = (std::uint32_t) (d1 | (d2 << 7)); break;
        default: return false;
    }

    const auto range = findMappings (key);
    if (range.first != range.second)
    {
        for (auto it = range.first; it != range.second; ++it)
            applyTo (*it->second, raw);
        return true;
    }

    // A direct mapping has returned by now, so one on controller 6, for instance, takes precedence
    // over data entry.
    if ((status & 0xf0) != 0xb0)
        return false;
    return handleDataEntry (channel, d1, d2);
}

bool MidiMappingRegistry::handleDataEntry (int channel, int controller, int dataByte) noexcept
{
    auto& state = channelStates[(size_t) (channel - 1)];
    switch (controller)
    {
        // Each selector replaces one 7-bit half and keeps the other: 99 with value 1, then 98 with
        // value 5, selects NRPN 133. Nothing is driven yet, hence false.
        case nrpnMsb: state.nrpnNumber = (state.nrpnNumber & 0x7f) | (dataByte << 7);   state.nrpnSelected = true;  return false;
        case nrpnLsb: state.nrpnNumber = (state.nrpnNumber & 0x3f80) | dataByte;        state.nrpnSelected = true;  return false;
        case rpnMsb:  state.rpnNumber = (state.rpnNumber & 0x7f) | (dataByte << 7);     state.nrpnSelected = false; return false;
        case rpnLsb:  state.rpnNumber = (state.rpnNumber & 0x3f80) | dataByte;          state.nrpnSelected = false; return false;
        case dataEntryMsb: case dataEntryLsb: case dataIncrement: case dataDecrement: break;
        default: return false;
    }

    const auto key = state.nrpnSelected ? makeKey (channel, MidiMapping::nonRegisteredParameter, state.nrpnNumber)
                                        : makeKey (channel, MidiMapping::registeredParameter, state.rpnNumber);
    const auto range = findMappings (key);
    for (auto it = range.first; it != range.second; ++it)
    {
        const auto& mapping = *it->second;
        // Increments and decrements stop at the ends of the range instead of wrapping to 0.
        const int top = mapping.maxValue != 0 ? (int) juce::jmin (mapping.maxValue, 16383u) : 16383;
        // 129 is one 7-bit step copied into both halves; a switch crosses its whole range in one
        // step.
        const int step = mapping.maxValue != 0 ? 129 : 16383;

        if (controller == dataIncrement || controller == dataDecrement)
        {
            // Steps start from the record's current value, so changes made elsewhere count: 0.5 of
            // 16383 gives 8192, and an increment makes it 8321.
            const float current = mapping.target != nullptr ? mapping.target->value.load (std::memory_order_relaxed) : 0.0f;
            state.dataValue = (int) (current * (float) mapping.maxValue + 0.5f);
        }

        switch (controller)
        {
            case dataEntryMsb:  state.dataValue = dataByte | (dataByte << 7); break;
            // The low byte refines the value set by the high byte: 64 gives 8256, and a following
            // low byte of 0 corrects it to 8192.
            case dataEntryLsb:  state.dataValue = (state.dataValue & 0x3f80) | dataByte; break;
            case dataIncrement: state.dataValue = juce::jmin (state.dataValue + step, top); break;
            default:            state.dataValue = juce::jmax (state.dataValue - step, 0); break;
        }
        applyTo (mapping, (std::uint32_t) state.dataValue);
    }
    return range.first != range.second;
}

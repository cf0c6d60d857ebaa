#pragma once

#include "engine/parameters/MidiMapping.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <map>

// Finds the mappings of each incoming MIDI message and applies them to their records; decodes
// RPN and NRPN data entry per channel. Mappings are added and removed on the message thread
// under the lock; the audio thread only tries the lock and drops a message while it is held.
// The registry does not own the mappings: remove one before deleting it.
class MidiMappingRegistry
{
public:
    using MidiMapping = Morvellan::Parameter::MidiMapping;

    MidiMappingRegistry() = default;

    // Null is ignored, and so is a mapping that is already registered. Message thread.
    void addMapping (MidiMapping* mapping);
    void removeMapping (MidiMapping* mapping);

    // True when at least one mapping took the message. Audio thread: never blocks, never allocates.
    bool handleMidiMessage (const juce::MidiMessage& message) noexcept;

    // Channel above 16 counts as 0 (any channel); 0 for a type or number out of range.
    static std::uint32_t makeKey (int channel, int type, int number) noexcept;
    static std::uint32_t makeKey (const MidiMapping& mapping) noexcept;

    struct ChannelState
    {
        int rpnNumber = 0, nrpnNumber = 0, dataValue = 0;
        bool nrpnSelected = false;
    };

private:
    using Map = std::multimap<std::uint32_t, MidiMapping*>;

    // The entries under the key, or under the same key for any channel when there are none.
    std::pair<Map::const_iterator, Map::const_iterator> findMappings (std::uint32_t key) const noexcept;
    bool handleDataEntry (int channel, int controller, int dataByte) noexcept;
    static void applyTo (const MidiMapping& mapping, std::uint32_t raw) noexcept;

    Map mappings;
    juce::SpinLock lock;   // releasing it after a try on the audio thread never enters the kernel
    std::array<ChannelState, 16> channelStates {};

    JUCE_DECLARE_NON_COPYABLE (MidiMappingRegistry)
};

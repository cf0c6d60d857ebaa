#pragma once

#include "engine/parameters/MidiMappingRegistry.h"
#include "engine/parameters/ParameterSet.h"

#include <juce_data_structures/juce_data_structures.h>
#include <atomic>

namespace Morvellan::Parameter
{
    // The receive channel and the engine's sixteen mapping slots (index = parameter index),
    // registered in a registry that must outlive this object. Message thread only, except
    // getMidiReceiveChannel, which the audio thread reads for every note.
    class MidiControllerAssignments
    {
    public:
        MidiControllerAssignments (MidiMappingRegistry& registryToUse, ParameterSet& parametersToDrive);
        ~MidiControllerAssignments(); // unregisters every mapping before deleting it

        // Reads "MIDIReceiveChannel" and the fourteen controller keys, then adds pitch bend and
        // the sustain pedal (controller 64).
        void buildFromSettings (const juce::PropertySet& settings);

        // A channel outside 1..16 means all channels (0). With rebuildMappings every existing
        // mapping is remade on the new channel.
        void setMidiReceiveChannel (int channel, bool rebuildMappings);
        int getMidiReceiveChannel() const noexcept { return receiveChannel.load (std::memory_order_relaxed); }

        // A controller outside 0..127 removes the parameter's mapping. Centre catch for 0..2.
        void setMidiControllerMapping (int controller, int parameterIndex);

        // The mapping of a parameter, or null.
        const MidiMapping* getMapping (int parameterIndex) const noexcept;

        struct SettingsKey
        {
            const char* key;
            int parameterIndex;
        };
        // The fourteen controller keys of the settings file, in the order they are read (which is
        // the order in which two parameters on one controller are driven).
        static const std::array<SettingsKey, 14> controllerKeys;

    private:
        void replaceMapping (int parameterIndex, std::unique_ptr<MidiMapping> mapping);
        void makeFixedMappings();

        MidiMappingRegistry& registry;
        ParameterSet& parameters;
        std::atomic<int> receiveChannel { 0 };
        std::array<std::unique_ptr<MidiMapping>, numParameters> midiMappings;

        JUCE_DECLARE_NON_COPYABLE (MidiControllerAssignments)
    };
}

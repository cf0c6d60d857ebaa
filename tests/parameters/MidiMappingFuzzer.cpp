// Feeds arbitrary MIDI byte streams to the registry: every record must stay finite and in 0..1.
#include "FakeTargets.h"
#include "engine/parameters/MidiControllerAssignments.h"
#include "tests/support/FuzzSeeds.h"

#include <cmath>
#include <cstdlib>

namespace
{
    struct Rig : FakeRig
    {
        // The registry is declared first because the assignments are built from it; reverse
        // destruction then lets them go before it does.
        MidiMappingRegistry registry;
        Morvellan::Parameter::MidiControllerAssignments assignments { registry, parameters };
        Morvellan::Parameter::MidiMapping rpn { Morvellan::Parameter::MidiMapping::registeredParameter, 0, 0, 16383, &record (5) };
        Morvellan::Parameter::MidiMapping nrpnSwitch { Morvellan::Parameter::MidiMapping::nonRegisteredParameter, 129, 3, 0, &record (6) };
        // Data entry can reach 16383 while this range ends at 127, so the input can go far past
        // the mapping's maximum.
        Morvellan::Parameter::MidiMapping narrow { Morvellan::Parameter::MidiMapping::registeredParameter, 1, 0, 127, &record (7) };
        Morvellan::Parameter::MidiMapping pressure { Morvellan::Parameter::MidiMapping::channelPressure, 0, 2, 16383, &record (8) };

        Rig()
        {
            assignments.buildFromSettings (juce::PropertySet());
            for (auto* m : { &rpn, &nrpnSwitch, &narrow, &pressure })
                registry.addMapping (m);
        }
        ~Rig()
        {
            // The registry was given plain pointers to these members. The destructor body runs
            // before any member is destroyed, so they are taken out while still alive.
            for (auto* m : { &rpn, &nrpnSwitch, &narrow, &pressure })
                registry.removeMapping (m);
        }
    };

    void writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        const uint8_t rpnSequence[] = { 0xb0, 101, 0, 0xb0, 100, 0, 0xb0, 6, 100, 0xb0, 38, 5, 0xb0, 96, 0, 0xb0, 97, 0 };
        // Messages are read three bytes at a time, so the two-byte channel pressure message (0xd1,
        // 90) carries a padding 0 to keep the following note-on aligned.
        const uint8_t mixed[] = { 0xb0, 3, 64, 0xe0, 0, 64, 0xb4, 64, 127, 0xd1, 90, 0, 0x90, 60, 100 };
        folder.getChildFile ("rpn").replaceWithData (rpnSequence, sizeof (rpnSequence));
        folder.getChildFile ("mixed").replaceWithData (mixed, sizeof (mixed));
    }
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    Morvellan::Testing::writeSeedsIfAsked (*argc, *argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Rig rig;
    // One or two leftover bytes are ignored: 5 bytes give one message. The masks force a status
    // byte of at least 0x80 and data bytes of 0 to 127.
    for (size_t i = 0; i + 3 <= size; i += 3)
        rig.registry.handleMidiMessage (juce::MidiMessage (data[i] | 0x80, data[i + 1] & 0x7f, data[i + 2] & 0x7f));

    for (int i = 0; i < Morvellan::Parameter::numParameters; ++i)
    {
        const float v = rig.record (i).value.load();
        // NaN fails both comparisons, so the finite check is what catches it.
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            std::abort();
    }
    return 0;
}

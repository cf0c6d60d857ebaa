/*
 * Checks how MIDI messages travel through the registry to parameter records and on to the setters
 * of fake targets. Some tests use mappings that the assignments build from settings; others
 * register hand-made mappings, which the registry receives by pointer and the test removes before
 * they go out of scope. The result of handleMidiMessage tells whether a mapping took the message,
 * while the record's value, its dirty flag and the call log show what that did. Data entry also
 * depends on state the registry keeps between messages, so the order of messages within those
 * tests matters.
 */
#include "FakeTargets.h"
#include "engine/parameters/MidiControllerAssignments.h"

#include <gtest/gtest.h>
#include <thread>

using namespace Morvellan::Parameter;
using namespace Morvellan::Parameter::Index;
using juce::MidiMessage;

namespace
{
    // The engine's registry and assignments over fake targets, built from settings.
    struct MidiRig : FakeRig
    {
        MidiMappingRegistry registry;
        MidiControllerAssignments assignments { registry, parameters };

        // The default of -1 stands for all channels, as 0 does.
        explicit MidiRig (int receiveChannel = -1)
        {
            juce::PropertySet settings;
            settings.setValue ("MIDIReceiveChannel", receiveChannel);
            assignments.buildFromSettings (settings);
        }

        float value (int index) { return record (index).value.load(); }
    };

    MidiMessage cc (int channel, int controller, int value) { return MidiMessage::controllerEvent (channel, controller, value); }
    MidiMessage bend (int channel, int raw) { return MidiMessage::pitchWheel (channel, raw); }
}

// Default assignments: Dissonance 1, Harmonicity 2, Attack 3 (centre catch), MasterVolume 7.
TEST (MidiMapping, ControllerValuesReachTheirRecords)
{
    // A 7-bit value v becomes v * 129, which repeats its bits in both halves of a 14-bit number,
    // so 127 reaches exactly 16383. Attack's centre catch stretches both sides to meet a flat
    // middle: the lower side reaches 0.5 at an input of 0.48. Value 60 gives 7740 / 16383 = 0.4724
    // and ends at 0.4921, while 61 gives 0.4803 and is caught at 0.5.
    const struct { MidiMessage message; int index; float expected; } rows[] = {
        { cc (1, 1, 0), dissonance, 0.0f },
        { cc (1, 1, 64), dissonance, 64.0f * 129.0f / 16383.0f },
        { cc (1, 1, 127), dissonance, 1.0f },
        { cc (1, 3, 60), attack, 60.0f * 129.0f / 16383.0f * 0.5f * 2.0833333f },
        { cc (1, 3, 61), attack, 0.5f },
        { cc (1, 3, 64), attack, 0.5f },
        { cc (1, 3, 66), attack, 0.5f },
        { cc (1, 3, 67), attack, 1.0f - (1.0f - 67.0f * 129.0f / 16383.0f) * 0.5f * 2.0833333f },
        { cc (1, 3, 0), attack, 0.0f },
        { cc (1, 3, 127), attack, 1.0f },
        { bend (1, 0), pitchBend, 0.0f },
        { bend (1, 8192), pitchBend, 8192.0f / 16383.0f },
        { bend (1, 16383), pitchBend, 1.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.message.getDescription());
        // A new rig for each row starts the records at 0 with clear flags, so no row can pass on
        // what an earlier one left behind.
        MidiRig rig;
        EXPECT_TRUE (rig.registry.handleMidiMessage (row.message));
        EXPECT_FLOAT_EQ (rig.value (row.index), row.expected);
        // The flag must be set even in the rows that expect 0, where the value equals the one the
        // record started with.
        EXPECT_TRUE (rig.record (row.index).dirty.load());
    }

    // Values 60 and 67 lie just outside the catch on either side, and their results are equally
    // far from 0.5.
    MidiRig rig;
    rig.registry.handleMidiMessage (cc (1, 3, 60));
    EXPECT_NEAR (rig.value (attack), 0.4921f, 1.0e-4f);
    rig.registry.handleMidiMessage (cc (1, 3, 67));
    EXPECT_NEAR (rig.value (attack), 0.5079f, 1.0e-4f);
    rig.registry.handleMidiMessage (bend (1, 8192));
    // The 14-bit range has no exact middle: 8192 / 16383 is 0.5000305, and twice that minus 1
    // leaves 0.000061 instead of 0.
    EXPECT_NEAR (rig.core.pitchBend, 0.000061f, 1.0e-6f);
}

TEST (MidiMapping, SustainPedalSwitchesAtHalfWay)
{
    MidiRig rig;
    // Value 63 maps to 0.4961 and 64 to 0.5039, on either side of the switching point at 0.5. The
    // rows share one rig, so the last one also shows that a held pedal is released.
    const struct { int value; int on; } rows[] = { { 0, 0 }, { 63, 0 }, { 64, 1 }, { 127, 1 }, { 10, 0 } };
    for (const auto& row : rows)
    {
        rig.registry.handleMidiMessage (cc (3, 64, row.value));
        EXPECT_EQ (rig.core.sustainPedal, row.on) << row.value;
    }
}

TEST (MidiMapping, ReceiveChannelFiltersUntilRebuiltForAllChannels)
{
    // Settings 1 to 16 select one channel. The values outside that range, -1, 0 and 17, accept all
    // channels.
    const struct { int setting; int messageChannel; bool moves; } rows[] = {
        { 5, 5, true }, { 5, 6, false }, { -1, 6, true }, { 0, 16, true }, { 17, 9, true }, { 16, 16, true }, { 16, 1, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.setting) + " / " + juce::String (row.messageChannel));
        MidiRig rig (row.setting);
        EXPECT_EQ (rig.registry.handleMidiMessage (cc (row.messageChannel, 1, 127)), row.moves);
        // A refused message leaves the record at its starting 0.
        EXPECT_EQ (rig.value (dissonance), row.moves ? 1.0f : 0.0f);
        EXPECT_EQ (rig.registry.handleMidiMessage (bend (row.messageChannel, 16383)), row.moves);
    }

    MidiRig rig (5);
    // Passing true rebuilds the existing mappings for the new channel, so channel 6, which setting
    // 5 would have refused, now gets through for both a configurable controller and the pedal.
    rig.assignments.setMidiReceiveChannel (0, true);
    EXPECT_EQ (rig.assignments.getMidiReceiveChannel(), 0);
    EXPECT_TRUE (rig.registry.handleMidiMessage (cc (6, 1, 127)));
    EXPECT_TRUE (rig.registry.handleMidiMessage (cc (6, 64, 127)));
    EXPECT_EQ (rig.core.sustainPedal, 1);
    EXPECT_EQ (rig.assignments.getMapping (attack)->channel, 0);

    // Without rebuilding, only mappings made later take the new channel.
    rig.assignments.setMidiReceiveChannel (2, false);
    EXPECT_EQ (rig.assignments.getMapping (attack)->channel, 0);
    rig.assignments.setMidiControllerMapping (20, release);
    // Only the new Release mapping has channel 2; Attack, made before the change, still listens to
    // all channels.
    EXPECT_EQ (rig.assignments.getMapping (release)->channel, 2);
}

TEST (MidiMapping, SettingsDecideWhichControllersAreMapped)
{
    // Numbers outside 0 to 127 leave a parameter without a mapping, and both ends of the range are
    // accepted. A parameter whose key is absent keeps its default controller.
    juce::PropertySet settings;
    settings.setValue ("MIDICCAttack", -2);
    settings.setValue ("MIDICCRelease", 128);
    settings.setValue ("MIDICCPercussion", -1);
    // A bare 0 would also be a null pointer and pick the overload of setValue that takes an XML
    // element, so it is wrapped in a var.
    settings.setValue ("MIDICCPortamento", juce::var (0));
    settings.setValue ("MIDICCMasterVolume", 127);
    settings.setValue ("midiccdissonance", 50); // key names are case-sensitive

    FakeRig rig;
    MidiMappingRegistry registry;
    MidiControllerAssignments assignments (registry, rig.parameters);
    assignments.buildFromSettings (settings);

    EXPECT_EQ (assignments.getMapping (attack), nullptr);
    EXPECT_EQ (assignments.getMapping (release), nullptr);
    EXPECT_EQ (assignments.getMapping (percussion), nullptr);
    EXPECT_EQ (assignments.getMapping (portamento)->number, 0);
    EXPECT_EQ (assignments.getMapping (masterVolume)->number, 127);
    // Still the default controller 1, because the lower-case key above is not the one that is
    // looked up.
    EXPECT_EQ (assignments.getMapping (dissonance)->number, 1);
    EXPECT_EQ (assignments.getMapping (modulationIntensity)->number, 14);
    EXPECT_EQ (assignments.getMapping (morphY)->number, 13);
    // Pitch bend and the sustain pedal are mapped although no setting mentions them.
    EXPECT_EQ (assignments.getMapping (pitchBend)->type, MidiMapping::pitchBend);
    EXPECT_EQ (assignments.getMapping (sustainPedal)->number, 64);
    EXPECT_EQ (assignments.getMidiReceiveChannel(), 0);

    // A controller becomes a centre-catch mapping only for the first three parameters.
    assignments.setMidiControllerMapping (30, attack);
    assignments.setMidiControllerMapping (31, dissonance);
    EXPECT_NE (dynamic_cast<const MidiMappingWithCenterCatch*> (assignments.getMapping (attack)), nullptr);
    EXPECT_EQ (dynamic_cast<const MidiMappingWithCenterCatch*> (assignments.getMapping (dissonance)), nullptr);
    EXPECT_FALSE (registry.handleMidiMessage (cc (1, 1, 127))) << "the old mapping is gone";
    EXPECT_TRUE (registry.handleMidiMessage (cc (1, 31, 127)));

    // A number out of range removes the current mapping and puts nothing in its place, so
    // getMapping returns null and controller 31 is free again.
    assignments.setMidiControllerMapping (-2, dissonance);
    EXPECT_EQ (assignments.getMapping (dissonance), nullptr);
    EXPECT_FALSE (registry.handleMidiMessage (cc (1, 31, 127)));
}

TEST (MidiMapping, TwoMappingsOnOneControllerMoveBothInRegistrationOrder)
{
    FakeRig rig;
    MidiMappingRegistry registry;
    // MorphingC comes after Attack in the parameter table but is registered first here, so the
    // expected log can only come from registration order.
    MidiMapping first (MidiMapping::controlChange, 20, 0, 16383, &rig.record (morphingC));
    MidiMapping second (MidiMapping::controlChange, 20, 0, 16383, &rig.record (attack));
    registry.addMapping (&first);
    registry.addMapping (&second);
    registry.addMapping (&first); // already registered: no second entry

    EXPECT_TRUE (registry.handleMidiMessage (cc (4, 20, 127)));
    EXPECT_EQ (rig.log.calls, (std::vector<std::string> { "MorphingC", "Attack" }));

    // A mapping for the exact channel hides the any-channel ones.
    MidiMapping exact (MidiMapping::controlChange, 20, 4, 16383, &rig.record (release));
    registry.addMapping (&exact);
    rig.log.calls.clear();
    // Channel 4 has a mapping of its own, so the two for channel 0 are not called at all; their
    // results are not added to it.
    registry.handleMidiMessage (cc (4, 20, 0));
    EXPECT_EQ (rig.log.calls, (std::vector<std::string> { "Release" }));

    registry.removeMapping (&exact);
    registry.removeMapping (&first);
    // Removing a mapping that is no longer registered has no effect and must leave the second one
    // in place.
    registry.removeMapping (&first);
    rig.log.calls.clear();
    registry.handleMidiMessage (cc (4, 20, 0));
    EXPECT_EQ (rig.log.calls, (std::vector<std::string> { "Attack" }));
    registry.removeMapping (&second);
}

TEST (MidiMapping, KeysOfInvalidMappingsNeverMatch)
{
    // A key holds the channel in its top byte, the type in the next and the number in the low 16
    // bits: channel 1, type 1, controller 7 give 0x01010007. Channel 17 is out of range and
    // becomes 0, all channels. Pitch bend and channel pressure have no number, so 99 and 5 are
    // dropped. An unknown type or a number too large for its type (above 127 for controllers,
    // above 16383 for NRPNs) gives 0, the key that matches nothing.
    const struct { int channel, type, number; std::uint32_t key; } rows[] = {
        { 1, MidiMapping::controlChange, 7, 0x01010007u },
        { 17, MidiMapping::controlChange, 7, 0x00010007u },
        { 2, MidiMapping::pitchBend, 99, 0x02030000u },
        { 2, MidiMapping::channelPressure, 5, 0x02020000u },
        { 3, MidiMapping::registeredParameter, 16383, 0x03043fffu },
        { 1, MidiMapping::controlChange, 128, 0 },
        { 1, MidiMapping::nonRegisteredParameter, 16384, 0 },
        { 1, 0, 1, 0 },
        { 1, 6, 1, 0 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (MidiMappingRegistry::makeKey (row.channel, row.type, row.number), row.key)
            << row.channel << " " << row.type << " " << row.number;

    FakeRig rig;
    MidiMappingRegistry registry;
    // Type 9 does not exist. Adding and removing such a mapping is allowed, but neither a
    // controller nor a note-on, which has no mapping type, may find it.
    MidiMapping invalid (9, 1, 0, 16383, &rig.record (attack));
    registry.addMapping (&invalid);
    EXPECT_FALSE (registry.handleMidiMessage (cc (1, 1, 100)));
    EXPECT_FALSE (registry.handleMidiMessage (MidiMessage::noteOn (1, 60, 0.5f)));
    EXPECT_TRUE (rig.log.calls.empty());
    registry.removeMapping (&invalid);
}

TEST (MidiMapping, ChannelPressureAndSwitchMappings)
{
    FakeRig rig;
    MidiMappingRegistry registry;
    MidiMapping pressure (MidiMapping::channelPressure, 0, 0, 16383, &rig.record (dissonance));
    // A maxValue of 0 turns the mapping into a switch: the lower half of the controller's range
    // gives 0 and the upper half, from 64, gives 1.
    MidiMapping toggle (MidiMapping::controlChange, 70, 0, 0, &rig.record (morphX));
    registry.addMapping (&pressure);
    registry.addMapping (&toggle);

    EXPECT_TRUE (registry.handleMidiMessage (MidiMessage::channelPressureChange (2, 127)));
    EXPECT_EQ (rig.record (dissonance).value.load(), 1.0f);
    registry.handleMidiMessage (cc (1, 70, 63));
    EXPECT_EQ (rig.engine.morphX, 0.0f);
    registry.handleMidiMessage (cc (1, 70, 64));
    EXPECT_EQ (rig.engine.morphX, 1.0f);

    // A raw value beyond maxValue gives 0 rather than more than 1.
    MidiMapping small (MidiMapping::controlChange, 71, 0, 127, &rig.record (release));
    // This mapping is never registered; mapValue is called directly with raw values, where 127 /
    // 127 is 1 and 128 is already out of range.
    EXPECT_EQ (small.mapValue (127), 1.0f);
    EXPECT_EQ (small.mapValue (128), 0.0f);
    registry.removeMapping (&pressure);
    registry.removeMapping (&toggle);
}

TEST (MidiMapping, RegisteredParameterDataEntry)
{
    FakeRig rig;
    MidiMappingRegistry registry;
    MidiMapping rpn (MidiMapping::registeredParameter, 0, 0, 16383, &rig.record (dissonance));
    // RPN and NRPN numbers have 14 bits, the MSB shifted up by 7 plus the LSB. MSB 1 and LSB 1
    // therefore make 129.
    MidiMapping nrpn (MidiMapping::nonRegisteredParameter, (1 << 7) | 1, 0, 16383, &rig.record (release));
    registry.addMapping (&rpn);
    registry.addMapping (&nrpn);
    auto& value = rig.record (dissonance).value;

    // Selecting a parameter moves no record, so both selector messages report false. The data
    // entry that follows is what counts as handled.
    EXPECT_FALSE (registry.handleMidiMessage (cc (1, 101, 0)));
    EXPECT_FALSE (registry.handleMidiMessage (cc (1, 100, 0)));
    EXPECT_TRUE (registry.handleMidiMessage (cc (1, 6, 100)));
    EXPECT_FLOAT_EQ (value.load(), 100.0f * 129.0f / 16383.0f);
    // Controller 38 replaces just the low 7 bits. The coarse value 100 was stored as 100 * 129 =
    // 12900; its upper half is 12800, and with 5 added the result is 12805 / 16383 = 0.7816.
    EXPECT_TRUE (registry.handleMidiMessage (cc (1, 38, 5)));
    EXPECT_FLOAT_EQ (value.load(), (float) ((100 * 129 & 0x3f80) | 5) / 16383.0f);

    // Increments and decrements step by one 7-bit unit and stop at the ends.
    registry.handleMidiMessage (cc (1, 6, 127));
    EXPECT_EQ (value.load(), 1.0f);
    registry.handleMidiMessage (cc (1, 96, 0));
    EXPECT_EQ (value.load(), 1.0f);
    registry.handleMidiMessage (cc (1, 97, 0));
    // One step is 129, the distance between two neighbouring 7-bit values, so the first decrement
    // from 16383 lands on 16254.
    EXPECT_FLOAT_EQ (value.load(), (16383.0f - 129.0f) / 16383.0f);
    registry.handleMidiMessage (cc (1, 6, 0));
    registry.handleMidiMessage (cc (1, 97, 0));
    EXPECT_EQ (value.load(), 0.0f);
    registry.handleMidiMessage (cc (1, 96, 0));
    EXPECT_FLOAT_EQ (value.load(), 129.0f / 16383.0f);

    // Selecting the NRPN 1/1 on another channel moves the other record only.
    registry.handleMidiMessage (cc (2, 99, 1));
    registry.handleMidiMessage (cc (2, 98, 1));
    rig.log.calls.clear();
    EXPECT_TRUE (registry.handleMidiMessage (cc (2, 6, 127)));
    EXPECT_EQ (rig.log.calls, (std::vector<std::string> { "Release" }));
    // Channel 1 still has RPN 0 selected.
    EXPECT_TRUE (registry.handleMidiMessage (cc (1, 6, 127)));
    EXPECT_EQ (value.load(), 1.0f);
    // An unmapped RPN takes data entry without effect.
    registry.handleMidiMessage (cc (1, 101, 5));
    // Only the MSB was changed, so the selection is now RPN 5 * 128 + 0 = 640, which has no
    // mapping.
    EXPECT_FALSE (registry.handleMidiMessage (cc (1, 6, 0)));
    EXPECT_EQ (value.load(), 1.0f);

    registry.removeMapping (&rpn);
    registry.removeMapping (&nrpn);
}

TEST (MidiMapping, ControllerWithItsOwnMappingIsNotDataEntry)
{
    FakeRig rig;
    MidiMappingRegistry registry;
    MidiMapping rpn (MidiMapping::registeredParameter, 0, 0, 16383, &rig.record (dissonance));
    MidiMapping direct (MidiMapping::controlChange, 6, 0, 16383, &rig.record (release));
    MidiMapping selector (MidiMapping::controlChange, 101, 0, 16383, &rig.record (percussion));
    registry.addMapping (&rpn);
    registry.addMapping (&direct);
    registry.addMapping (&selector);

    // Only the LSB is sent for real; the MSB stays at its initial 0. Had the mapped controller 101
    // also acted as a selector, the selection would be RPN 127 * 128 = 16256 and the last data
    // entry would find no mapping.
    registry.handleMidiMessage (cc (1, 100, 0));
    EXPECT_TRUE (registry.handleMidiMessage (cc (1, 101, 127))); // drives Percussion, selects nothing
    EXPECT_TRUE (registry.handleMidiMessage (cc (1, 6, 127)));
    EXPECT_EQ (rig.record (release).value.load(), 1.0f);
    EXPECT_EQ (rig.record (dissonance).value.load(), 0.0f);
    EXPECT_FALSE (rig.record (dissonance).dirty.load());

    // With the direct mapping gone, controller 6 enters data for RPN 0 (MSB 0 was never replaced).
    registry.removeMapping (&direct);
    EXPECT_TRUE (registry.handleMidiMessage (cc (1, 6, 127)));
    EXPECT_EQ (rig.record (dissonance).value.load(), 1.0f);
    registry.removeMapping (&rpn);
    registry.removeMapping (&selector);
}

// The message thread replaces mappings while the audio thread offers messages (run under sanitizers).
TEST (MidiMapping, MappingChangesWhileMessagesArriveAreSafe)
{
    // The test's own thread plays the audio thread, and the spawned one makes the changes.
    MidiRig rig;
    std::atomic<bool> started { false }, done { false };
    std::thread messageThread ([&] {
        // Changes begin only once messages are arriving, so the two always overlap.
        while (! started.load())
            std::this_thread::yield();
        // The numbers run through all 128 controllers, so from time to time Dissonance shares
        // controller 64 with the pedal.
        for (int i = 0; i < 20000; ++i)
            rig.assignments.setMidiControllerMapping (i % 128, dissonance);
        done = true;
    });
    int handled = 0, attempts = 0;
    // The body must run at least once before done is tested: the other thread waits for started,
    // which is set after the first message.
    do
    {
        ++attempts;
        handled += rig.registry.handleMidiMessage (cc (1, 64, 127)) ? 1 : 0;
        started = true;
    }
    while (! done.load());
    // From here on one thread is left, so no message can meet the lock held and the results below
    // are exact.
    messageThread.join();
    // The pedal's mapping never changed: it takes every message that did not meet the lock held.
    EXPECT_GT (handled, 0) << attempts << " attempts";
    EXPECT_TRUE (rig.registry.handleMidiMessage (cc (1, 64, 0)));
    EXPECT_EQ (rig.core.sustainPedal, 0);
    // The last assignment stands: controller 19999 % 128 drives Dissonance, and no other one does.
    EXPECT_TRUE (rig.registry.handleMidiMessage (cc (1, 19999 % 128, 127)));
    EXPECT_EQ (rig.record (dissonance).value.load(), 1.0f);
    EXPECT_FALSE (rig.registry.handleMidiMessage (cc (1, 19998 % 128, 0)));
    EXPECT_EQ (rig.record (dissonance).value.load(), 1.0f);
}

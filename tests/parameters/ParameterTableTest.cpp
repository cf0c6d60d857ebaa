/*
 * Pins down the parameter table: names, defaults, what the host may see, and how a normalised
 * value from 0 to 1 becomes the engine's unit and the displayed text. Values go in through a
 * record's apply, which clamps and stores them, raises the dirty flag and calls one setter; the
 * fakes keep what that setter received. One last test builds the same records over the real
 * synthesis core.
 */
#include "FakeTargets.h"
#include "engine/dsp/DSPCore.h"

#include <gtest/gtest.h>
#include <functional>

using namespace Morvellan::Parameter;
using namespace Morvellan::Parameter::Index;

TEST (ParameterTable, NamesDefaultsAndVisibility)
{
    const char* names[] = { "Attack", "Release", "Percussion", "Portamento", "ModulationRate", "ModulationIntensity",
                            "Harmonicity", "Dissonance", "MorphingA", "MorphingB", "MorphingC", "MasterVolume",
                            "MorphX", "MorphY", "PitchBend", "SustainPedal" };
    // MasterVolume's default is 6/7, the point where its scale from -60 to 10 dB crosses 0 dB: -60
    // + 70 * 6/7 = 0.
    const float defaults[] = { 0.5f, 0.5f, 0.5f, 0, 0, 0, 1, 0, 1, 0, 0, 0.85714287f, 0, 0, 0.5f, 0 };

    FakeRig rig;
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rig.record (i).getName(), names[i]);
        EXPECT_EQ (rig.record (i).defaultValue, defaults[i]);
        // A new record holds 0, not its default; defaultValue is just information until someone
        // applies it.
        EXPECT_EQ (rig.record (i).value.load(), 0.0f);
        EXPECT_FALSE (rig.record (i).dirty.load());
        // Indices 0 to 10 can be automated. MasterVolume, 11, has a name for the host but no
        // automation, and from 12 on the host gets no name either.
        EXPECT_EQ (rig.parameters.isParameterAutomatable (i), i <= 10);
        EXPECT_EQ (rig.parameters.getParameterName (i), i < 12 ? juce::String (names[i]) : juce::String());
    }
    EXPECT_EQ (rig.parameters.getNumParameters(), 12);
    EXPECT_TRUE (rig.log.calls.empty()) << "making records must not call any setter";
}

// Each row: a parameter, a normalised value, what its setter receives and the text shown.
TEST (ParameterTable, EngineUnitsAndTexts)
{
    FakeRig rig;
    auto& c = rig.core;
    auto& e = rig.engine;
    struct Row
    {
        int index;
        float v;
        // Each setter stores into a different field of the fakes, so every row brings its own way
        // to read it back.
        std::function<float()> received;
        float expected;
        const char* text;
    };
    // Portamento is Off at exactly 0 and otherwise 1 + 999 * v ms, so the smallest step jumps to
    // about 1 ms. ModulationRate is exponential, 0.1 * 100^v Hz, which puts 1 Hz in the middle.
    // Harmonicity is passed on as 1 - v while its text shows v. PitchBend becomes 2 * v - 1, and
    // the pedal is on from 0.5. The internal parameters have no text.
    const Row rows[] = {
        { attack, 0.5f, [&] { return c.attack; }, 0.5f, "50%" },
        { attack, 0.004f, [&] { return c.attack; }, 0.004f, "0%" },
        { attack, 0.006f, [&] { return c.attack; }, 0.006f, "1%" },
        { release, 1.0f, [&] { return c.release; }, 1.0f, "100%" },
        { percussion, 0.25f, [&] { return c.percussion; }, 0.25f, "25%" },
        { portamento, 0.0f, [&] { return c.portamento; }, 0.0f, "Off" },
        { portamento, 1.0f, [&] { return c.portamento; }, 1000.0f, "1000ms/Oct" },
        { portamento, 0.5f, [&] { return c.portamento; }, 500.5f, "501ms/Oct" },
        { portamento, 1.0e-6f, [&] { return c.portamento; }, 1.000999f, "1ms/Oct" },
        { modulationRate, 0.0f, [&] { return c.modulationRate; }, 0.1f, "0.10Hz" },
        { modulationRate, 0.5f, [&] { return c.modulationRate; }, 1.0f, "1.00Hz" },
        { modulationRate, 1.0f, [&] { return c.modulationRate; }, 10.0f, "10.00Hz" },
        { modulationIntensity, 0.3f, [&] { return c.modulationIntensity; }, 0.3f, "30%" },
        { harmonicity, 0.2f, [&] { return c.harmonicity; }, 0.8f, "20%" },
        { harmonicity, 1.0f, [&] { return c.harmonicity; }, 0.0f, "100%" },
        { dissonance, 0.75f, [&] { return c.dissonance; }, 0.75f, "75%" },
        { morphingA, 0.1f, [&] { return e.morphingA; }, 0.1f, "10%" },
        { morphingB, 0.2f, [&] { return e.morphingB; }, 0.2f, "20%" },
        { morphingC, 0.3f, [&] { return e.morphingC; }, 0.3f, "30%" },
        { masterVolume, 6.0f / 7.0f, [&] { return c.masterVolume; }, 0.0f, "0.0 dB" },
        { masterVolume, 0.0f, [&] { return c.masterVolume; }, -60.0f, "-60.0 dB" },
        { masterVolume, 1.0f, [&] { return c.masterVolume; }, 10.0f, "10.0 dB" },
        { morphX, 0.4f, [&] { return e.morphX; }, 0.4f, "" },
        { morphY, 0.6f, [&] { return e.morphY; }, 0.6f, "" },
        { pitchBend, 0.0f, [&] { return c.pitchBend; }, -1.0f, "" },
        { pitchBend, 1.0f, [&] { return c.pitchBend; }, 1.0f, "" },
        { sustainPedal, 0.49f, [&] { return (float) c.sustainPedal; }, 0.0f, "" },
        { sustainPedal, 0.5f, [&] { return (float) c.sustainPedal; }, 1.0f, "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.index) + " at " + juce::String (row.v));
        // Unlike setParameter, apply also accepts a value equal to the stored one, as in the first
        // Portamento row.
        ASSERT_TRUE (rig.record (row.index).apply (row.v));
        // The tolerance grows with the expected value, about 0.01 at 1000; the fixed part is
        // needed where 0 is expected, as rounding may leave a tiny remainder.
        EXPECT_NEAR (row.received(), row.expected, std::abs (row.expected) * 1.0e-5f + 1.0e-5f);
        EXPECT_EQ (rig.record (row.index).getText(), row.text);
    }
}

TEST (ParameterTable, ApplyClampsAndIgnoresNonFiniteValues)
{
    FakeRig rig;
    auto& record = rig.record (attack);
    // Infinity is refused like NaN and not clamped to 1, although 1.5 is.
    const struct { float in; bool applied; float stored; } rows[] = {
        { 1.5f, true, 1.0f },
        { -0.5f, true, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), false, 0.0f },
        { std::numeric_limits<float>::infinity(), false, 0.0f },
        { 0.25f, true, 0.25f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.in);
        const auto before = record.value.load();
        rig.log.calls.clear();
        record.dirty = false;
        EXPECT_EQ (record.apply (row.in), row.applied);
        // In a refused row the stored column is not used; the value must be what the row before
        // left.
        EXPECT_EQ (record.value.load(), row.applied ? row.stored : before);
        EXPECT_EQ (record.dirty.load(), row.applied);
        EXPECT_EQ (rig.log.calls.size(), row.applied ? 1u : 0u);
        if (row.applied)
        {
            EXPECT_EQ (rig.core.attack, row.stored);
        }
    }
}

// The records bind to the real synthesis core as they do to the fake one.
TEST (ParameterTable, BindsToTheSynthesisCore)
{
    CallLog log;
    FakeEngine engine (log);
    DSPCore core;
    ParameterSet parameters (makeParameterRecords (core, engine));
    // The value sent here goes to the engine; for the core, the test shows that records can be
    // built over it.
    EXPECT_TRUE (parameters.setParameter (Index::morphingB, 0.5f));
    EXPECT_EQ (engine.morphingB, 0.5f);
}

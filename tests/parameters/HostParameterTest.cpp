/*
 * Checks the parameter objects a host sees on top of a ParameterSet. Reads come from the record,
 * while writes go to a HostParameterTarget; RecordingTarget notes each write and passes it to the
 * set, which closes the loop so that getValue sees the new value. FakeRig shows what then reaches
 * the core, and the last test covers conversion to text and back, including unreadable input.
 */
#include "FakeTargets.h"
#include "engine/parameters/HostParameter.h"

#include <gtest/gtest.h>

using namespace Morvellan::Parameter;
using namespace Morvellan::Parameter::Index;

namespace
{
    // Forwards host writes the way the engine does: through the index-based setter.
    struct RecordingTarget : HostParameterTarget
    {
        explicit RecordingTarget (ParameterSet& p) : parameters (p) {}
        void setParameterFromHost (int index, float v) override
        {
            calls.push_back ({ index, v });
            parameters.setParameter (index, v);
        }
        ParameterSet& parameters;
        std::vector<std::pair<int, float>> calls;
    };
}

TEST (HostParameter, TwelveObjectsWithTheParameterNamesAsIds)
{
    FakeRig rig;
    RecordingTarget target (rig.parameters);
    const auto all = HostParameter::makeAll (rig.parameters, target);
    ASSERT_EQ (all.size(), 12u);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (all[(size_t) i]->paramID, rig.parameters.getParameterName (i));
        EXPECT_EQ (all[(size_t) i]->getName (100), rig.parameters.getParameterName (i));
        // Master volume is the one object of the twelve that hosts may not automate.
        EXPECT_EQ (all[(size_t) i]->isAutomatable(), i != masterVolume);
        EXPECT_EQ (all[(size_t) i]->getDefaultValue(), rig.record (i).defaultValue);
    }
    // The argument is a maximum length, so "Attack" is cut to three characters; the 100 used above
    // leaves the names whole.
    EXPECT_EQ (all[0]->getName (3), "Att");
}

TEST (HostParameter, ReadsTheRecordAndWritesThroughTheTarget)
{
    FakeRig rig;
    RecordingTarget target (rig.parameters);
    HostParameter harmonicity (rig.parameters, Morvellan::Parameter::Index::harmonicity, target);

    harmonicity.setValue (0.25f);
    ASSERT_EQ (target.calls.size(), 1u);
    EXPECT_EQ (target.calls[0], (std::pair<int, float> { Morvellan::Parameter::Index::harmonicity, 0.25f }));
    EXPECT_EQ (harmonicity.getValue(), 0.25f);
    // The record keeps the normalised 0.25 while the core receives 0.75, so the test can tell the
    // stored value from the converted one.
    EXPECT_EQ (rig.core.harmonicity, 0.75f);

    // This change bypasses the target, so getValue can return 0.5 only by reading the record and
    // not a copy kept from the last write.
    rig.parameters.setParameter (Morvellan::Parameter::Index::harmonicity, 0.5f);
    EXPECT_EQ (harmonicity.getValue(), 0.5f);
    EXPECT_EQ (harmonicity.getCurrentValueAsText(), "50%");
}

TEST (HostParameter, TextsBothWays)
{
    FakeRig rig;
    RecordingTarget target (rig.parameters);
    const auto all = HostParameter::makeAll (rig.parameters, target);
    // The volume rows fit a span of 70 dB starting at -60: 6/7 of 70 is 60, which gives 0 dB. For
    // the rate, the upper half of the range multiplies by ten, from 1 to 10 Hz. "Off" must also
    // read back as 0.
    const struct { int index; float v; const char* text; const char* unit; } rows[] = {
        { attack, 0.5f, "50%", "%" },
        { harmonicity, 0.25f, "25%", "%" },
        { morphingC, 1.0f, "100%", "%" },
        { portamento, 0.0f, "Off", "ms/Oct" },
        { portamento, 1.0f, "1000ms/Oct", "ms/Oct" },
        { modulationRate, 0.5f, "1.00Hz", "Hz" },
        { modulationRate, 1.0f, "10.00Hz", "Hz" },
        { masterVolume, 6.0f / 7.0f, "0.0 dB", "dB" },
        { masterVolume, 0.0f, "-60.0 dB", "dB" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto& parameter = *all[(size_t) row.index];
        EXPECT_EQ (parameter.getLabel(), row.unit);
        EXPECT_EQ (parameter.getText (row.v, 100), row.text);
        // A tolerance is needed because the text holds rounded decimals.
        EXPECT_NEAR (parameter.getValueForText (row.text), row.v, 1.0e-4f);
    }
    EXPECT_EQ (all[attack]->getText (std::numeric_limits<float>::quiet_NaN(), 100), "");
    // 250% would be 2.5, so the result is held at the top of the range.
    EXPECT_EQ (all[attack]->getValueForText ("250%"), 1.0f);
    EXPECT_EQ (all[modulationRate]->getValueForText ("nonsense"), 0.0f);
    // A typed exponent too long for JUCE's reader, which overflowed an int on it, reads as no number.
    EXPECT_EQ (all[attack]->getValueForText ("0.857146e6582578064%"), 0.0f);
    // Unreadable text counts as the number 0, which is 0 dB here and so 6/7, not the bottom of the
    // range as for a percentage.
    EXPECT_FLOAT_EQ (all[masterVolume]->getValueForText ("-1e6582578064 dB"), 6.0f / 7.0f);
}

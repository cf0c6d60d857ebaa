/*
 * Exercises the parameter set as a host sees it: twelve parameters reached by index, each write
 * clamped, compared with the stored value and passed to one setter of the fake targets. The call
 * log counts those setter calls, and the dirty flag, which reading clears, tells a polling reader
 * that a value changed. Internal parameters are hidden from the host calls but still take part in
 * the dirty check.
 */
#include "FakeTargets.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace Morvellan::Parameter;
using namespace Morvellan::Parameter::Index;

TEST (ParameterSet, ChangedValueIsAppliedAndMarksThePresetExceptMasterVolume)
{
    FakeRig rig;
    for (int i = 0; i < numHostParameters; ++i)
    {
        SCOPED_TRACE (i);
        rig.log.calls.clear();
        // The result says whether the preset is now modified, not whether the value was applied:
        // MasterVolume returns false, yet its value, setter call and flag are checked like the
        // others.
        EXPECT_EQ (rig.parameters.setParameter (i, 0.75f), i != masterVolume);
        EXPECT_EQ (rig.parameters.getParameter (i), 0.75f);
        EXPECT_EQ (rig.log.calls.size(), 1u);
        EXPECT_TRUE (rig.parameters.isParameterDirty (i));
        EXPECT_FALSE (rig.parameters.isParameterDirty (i)) << "reading the flag clears it";
    }
}

TEST (ParameterSet, UnchangedOrNonFiniteValueDoesNothing)
{
    FakeRig rig;
    rig.parameters.setParameter (dissonance, 0.3f);
    // Clears the flag raised by the first write, so that the checks in the loop see only what the
    // ignored values do.
    rig.parameters.isParameterDirty (dissonance);
    rig.log.calls.clear();

    for (float v : { 0.3f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() })
    {
        EXPECT_FALSE (rig.parameters.setParameter (dissonance, v));
        EXPECT_FALSE (rig.parameters.isParameterDirty (dissonance));
        EXPECT_EQ (rig.parameters.getParameter (dissonance), 0.3f);
    }
    EXPECT_TRUE (rig.log.calls.empty());

    // A value beyond the range arrives clamped, and once clamped it is unchanged.
    EXPECT_TRUE (rig.parameters.setParameter (dissonance, 7.0f));
    EXPECT_EQ (rig.core.dissonance, 1.0f);
    EXPECT_FALSE (rig.parameters.setParameter (dissonance, 2.0f));
}

TEST (ParameterSet, IndicesOutsideTheRangeAreNeutral)
{
    FakeRig rig;
    // Indices 12 and 15 are the first and last internal parameters, and 16 is one past the end of
    // the table. The host calls treat them all alike.
    for (int i : { -1, 12, 15, 16, 1000 })
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rig.parameters.getParameterName (i), juce::String());
        EXPECT_EQ (rig.parameters.getParameterText (i), juce::String());
        EXPECT_EQ (rig.parameters.getParameter (i), 0.0f);
        EXPECT_EQ (rig.parameters.getParameterDefaultValue (i), 0.0f);
        EXPECT_FALSE (rig.parameters.isParameterAutomatable (i));
        EXPECT_FALSE (rig.parameters.setParameter (i, 0.5f));
    }
    EXPECT_TRUE (rig.log.calls.empty());
    EXPECT_FALSE (rig.parameters.isParameterAutomatable (masterVolume));

    // The dirty check reaches the internal parameters too.
    rig.record (pitchBend).apply (0.2f);
    EXPECT_TRUE (rig.parameters.isParameterDirty (pitchBend));
    EXPECT_FALSE (rig.parameters.isParameterDirty (16));
    EXPECT_FALSE (rig.parameters.isParameterDirty (-1));
}

TEST (ParameterSet, ReapplyCallsTheTwelveHostParametersOnly)
{
    FakeRig rig;
    rig.parameters.setParameter (attack, 0.2f);
    rig.log.calls.clear();
    // The values have not changed, so setParameter would skip them; reapplying calls the setters
    // anyway, in index order.
    rig.parameters.reapplyHostParameters();
    ASSERT_EQ (rig.log.calls.size(), 12u);
    EXPECT_EQ (rig.log.calls.front(), "Attack");
    EXPECT_EQ (rig.log.calls.back(), "MasterVolume");
    EXPECT_EQ (rig.core.attack, 0.2f);
}

// A writer on another thread keeps changing the value; whatever the interleaving, the reader
// must see the flag for the last change.
TEST (ParameterSet, DirtyCheckLosesNoChangeUnderAConcurrentWriter)
{
    FakeRig rig;
    auto& record = rig.record (pitchBend);
    constexpr int changes = 200000;
    std::atomic<bool> done { false };
    // A value outside 0 to 1, so it cannot be mistaken for one the writer stored.
    float lastSeen = -1.0f;

    std::thread writer ([&] {
        for (int i = 1; i <= changes; ++i)
            record.apply ((float) i / changes);
        done = true;
    });
    // The order matters: the flag is cleared first and the value read afterwards. A change that
    // arrives in between raises the flag again and is picked up on the next pass.
    while (! done.load())
        if (rig.parameters.isParameterDirty (pitchBend))
            lastSeen = record.value.load();
    writer.join();
    // The last change may land after the loop's final check but before done is seen, so one more
    // check is needed once the writer has finished.
    if (rig.parameters.isParameterDirty (pitchBend))
        lastSeen = record.value.load();

    EXPECT_EQ (lastSeen, 1.0f);
    EXPECT_FALSE (rig.parameters.isParameterDirty (pitchBend));
}

/*
 * Plays sequences of loads into a CpuLoadWatch and compares its state, and the display flags it
 * returns, after each one. The thresholds differ between rising and falling loads, so an expected
 * state depends on the steps before it.
 */
#include "standalone/CpuLoadWatch.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    struct Step
    {
        double load;
        CpuLoadWatch::State state;
        bool changed;
    };

    // One watch lives through the whole sequence, so the order of the steps matters.
    void play (const std::vector<Step>& steps)
    {
        CpuLoadWatch watch;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            const auto& step = steps[i];
            const auto displays = watch.update (step.load);
            SCOPED_TRACE (testing::Message() << "step " << i << ", load " << step.load);
            EXPECT_EQ (watch.getState(), step.state);
            // The update returns flags only when the state changes; otherwise the result is empty.
            ASSERT_EQ (displays.has_value(), step.changed);
            if (displays)
            {
                EXPECT_EQ (displays->warning, step.state == CpuLoadWatch::warning);
                EXPECT_EQ (displays->overload, step.state == CpuLoadWatch::overload);
            }
        }
    }

    constexpr auto normal = CpuLoadWatch::normal, warning = CpuLoadWatch::warning, overload = CpuLoadWatch::overload;
}

TEST (CpuLoadWatch, WarningHoldsUntilTheLoadFallsBelowSeventyPercent)
{
    // From normal, 0.74 raises nothing, yet after 0.8 even 0.7 keeps the warning.
    play ({ { 0.74, normal, false }, { 0.8, warning, true }, { 0.72, warning, false }, { 0.7, warning, false },
            { 0.69, normal, true } });
}

TEST (CpuLoadWatch, OverloadStepsBackThroughWarning)
{
    // A fall to 0.9 stops at warning, while one to 0.5 goes straight to normal.
    play ({ { 1.0, overload, true }, { 0.96, overload, false }, { 0.95, overload, false }, { 0.9, warning, true },
            { 1.0, overload, true }, { 0.5, normal, true } });
}

TEST (CpuLoadWatch, LoadsOutsideTheRangeAreClamped)
{
    play ({ { -3.0, normal, false }, { 7.5, overload, true }, { std::numeric_limits<double>::infinity(), overload, false } });
}

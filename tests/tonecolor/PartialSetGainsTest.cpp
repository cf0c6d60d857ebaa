/*
 * Checks the gains that PartialSet::computeGains derives from frame energies, and the frame
 * storage beneath it. A table of cases supplies energies, attack and loop marks and a level.
 * makeSet turns each case into a set, and the parameterised test compares the results with values
 * worked out by hand. The remaining tests cover an empty set, reallocating frames, resizing a
 * buffer and the flag for ascending bins.
 */
#include "engine/tonecolor/PartialSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    struct GainsCase
    {
        std::string name;
        uint32_t windowSize, fftSize;
        int32_t attackEndFrame;
        uint32_t loopStart, loopEnd;
        bool loopLevelling;
        float levelDb;
        // One energy per frame, so its length is also the frame count; frameGains needs an entry
        // for each frame that is to be checked.
        std::vector<float> energies;
        std::vector<float> frameGains;
        float setGain;
    };

    // GoogleTest finds this by overload and prints the case name on failure instead of the raw
    // bytes of the struct.
    void PrintTo (const GainsCase& c, std::ostream* os) { *os << c.name; }

    PartialSet makeSet (const GainsCase& c)
    {
        PartialSet set;
        set.config.windowSize = c.windowSize;
        set.config.fftSize = c.fftSize;
        set.attackEndFrame = c.attackEndFrame;
        set.loopStart = c.loopStart;
        set.loopEnd = c.loopEnd;
        set.loopLevelling = c.loopLevelling;
        set.levelDb = c.levelDb;
        // Must come before the energies are written, because allocating replaces the frames and
        // resets each energy to 1.
        set.allocateFrames ((uint32_t) c.energies.size());
        for (size_t i = 0; i < c.energies.size(); ++i)
            set.frames[i].energy = c.energies[i];
        return set;
    }

    // sqrt (0.03125), about 0.177. It holds when window size times FFT size is 1; the case with 2
    // and 4 has a product of 8, giving sqrt (0.125 * 8 / 4) = 0.5.
    const float quarterRoot = std::sqrt (0.125f / 4.0f); // level 0 dB over a loudest energy of 4
    const float sixthRootOf4 = std::pow (4.0f, 1.0f / 6.0f);
}

class FrameGains : public ::testing::TestWithParam<GainsCase>
{
};

TEST_P (FrameGains, MatchHandComputedValues)
{
    const auto& c = GetParam();
    auto set = makeSet (c);
    set.computeGains();

    for (size_t i = 0; i < c.frameGains.size(); ++i)
    {
        EXPECT_NEAR (set.frames[i].frameGain, c.frameGains[i], 1e-5) << "frame " << i;
        // The set gain is one value for the whole set, repeated in each frame, while frameGain
        // varies from frame to frame.
        EXPECT_NEAR (set.frames[i].setGain, c.setGain, 1e-5) << "frame " << i;
        EXPECT_TRUE (std::isfinite (set.frames[i].frameGain * set.frames[i].setGain));
    }
}

// In the loop cases frame 2 is a and frame 4 is b. Silencing either leaves no usable energy ratio,
// so the frame gains all stay 1. In the huge case 65536 * 65536 is 2^32, one more than a uint32_t
// can hold, so a 32-bit product would wrap to 0; the expected gain is sqrt (2^27), about 11585.
INSTANTIATE_TEST_SUITE_P (
    Cases, FrameGains,
    ::testing::Values (
        GainsCase { "silent_attack_keeps_unit_gains", 1, 1, 1, 0, 2, true, 0.0f, { 0, 0, 4 }, { 1, 1, 1 }, 1.0f },
        GainsCase { "attack_end_zero_levels_nothing", 1, 1, 0, 0, 1, false, 0.0f, { 4, 1 }, { 1, 1 }, quarterRoot },
        // m = 4; g0 = sqrt (4/1); frame 1: K = 3, D capped at 4, sqrt ((8 - 4)/2); frame 2: sqrt (4/4).
        GainsCase { "attack_rises_to_its_peak", 1, 1, 3, 0, 1, false, 0.0f, { 1, 2, 4, 4 }, { 2, std::sqrt (2.0f), 1, 1 }, quarterRoot },
        GainsCase { "silent_frame_in_attack_gets_unit_gain", 1, 1, 3, 0, 1, false, 0.0f, { 0, 2, 4, 4 }, { 1, std::sqrt (2.0f), 1, 1 }, quarterRoot },
        // h = 1/8: R = sqrt (10^(dB/10) * 0.125 / (4 h)).
        GainsCase { "set_gain_uses_window_times_fft", 2, 4, 0, 0, 1, false, 0.0f, { 4, 1 }, { 1, 1 }, 0.5f },
        GainsCase { "set_gain_follows_level", 2, 4, 0, 0, 1, false, 10.0f, { 4, 1 }, { 1, 1 }, std::sqrt (2.5f) },
        // a = 2, b = 4, M = 4: the loop ramps by 4^(1/6) per frame, the tail by 4^(1/6).
        GainsCase { "loop_levelling_ramps_loop_and_tail", 1, 1, 0, 0, 3, true, 0.0f, { 1, 1, 4, 1, 1, 1 },
                    { 1, 1, 1, sixthRootOf4, sixthRootOf4 * sixthRootOf4, sixthRootOf4 }, quarterRoot },
        GainsCase { "silent_loop_end_leaves_the_loop", 1, 1, 0, 0, 3, true, 0.0f, { 1, 1, 4, 1, 0, 1 }, { 1, 1, 1, 1, 1, 1 }, quarterRoot },
        GainsCase { "silent_loop_start_leaves_the_loop", 1, 1, 0, 0, 3, true, 0.0f, { 4, 1, 0, 1, 1, 1 }, { 1, 1, 1, 1, 1, 1 }, quarterRoot },
        GainsCase { "single_frame", 1, 1, 1, 0, 1, true, 0.0f, { 4 }, { 1 }, quarterRoot },
        GainsCase { "huge_window_and_fft_stay_finite", 65536, 65536, 0, 0, 1, false, 0.0f, { 4, 1 }, { 1, 1 },
                    std::sqrt (0.125f * 65536.0f * 65536.0f / 4.0f) }),
    [] (const auto& testCase) { return testCase.param.name; });

// Marks that point past the end of an empty set must not make it read a frame (ASan build).
TEST (FrameGains, NoFramesIsHarmless)
{
    PartialSet set;
    set.attackEndFrame = 3;
    set.loopStart = 1;
    set.loopEnd = 4;
    set.computeGains();
}

TEST (PartialSet, AllocateFramesReplacesTheFrames)
{
    PartialSet set;
    set.allocateFrames (3);
    // Makes a frame differ from a fresh one. Frame 1 also exists after the second allocation, so
    // leftover contents would show there.
    set.frames[1].resize (5);
    set.frames[1].energy = 7.0f;

    set.allocateFrames (2);
    ASSERT_EQ (set.frameCount, 2u);
    ASSERT_EQ (set.frames.size(), 2u);
    for (const auto& frame : set.frames)
    {
        EXPECT_EQ (frame.count, 0u);
        EXPECT_TRUE (frame.amplitude.empty());
        EXPECT_EQ (frame.energy, 1.0f);
        EXPECT_EQ (frame.fundamental, 0.0f);
    }
}

TEST (SpectralBuffer, ResizeSizesAllFourArrays)
{
    SpectralBuffer frame;
    frame.resize (4097);
    EXPECT_EQ (frame.count, 4097u);
    for (const auto* values : { &frame.amplitude, &frame.phase, &frame.omega, &frame.bin })
        EXPECT_EQ (values->size(), 4097u);
}

TEST (PartialSetGains, FramesNoteWhetherTheirBinsAscend)
{
    // Equal neighbours count as ascending, and so does an empty frame. A NaN or an infinity clears
    // the flag, even when it is the sole bin and has no neighbour to be compared with.
    const struct { std::vector<float> bins; bool ascend; } cases[] = {
        { {}, true },
        { { 1.0f, 2.0f, 2.0f, 40.0f }, true },
        { { 1.0f, 3.0f, 2.0f }, false },
        { { 1.0f, NAN, 3.0f }, false },
        { { INFINITY }, false },
    };
    // The 5 here and in both loops must match the number of cases.
    PartialSet set;
    set.allocateFrames (5);
    for (size_t i = 0; i < 5; ++i)
    {
        SpectralBuffer& f = set.frames[i];
        f.resize ((uint32_t) cases[i].bins.size());
        std::fill (f.amplitude.begin(), f.amplitude.end(), 1.0f);
        std::copy (cases[i].bins.begin(), cases[i].bins.end(), f.bin.begin());
    }
    set.computeGains();
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (set.frames[i].binsAscend, cases[i].ascend) << i;
}

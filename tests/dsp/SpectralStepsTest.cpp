/*
 * Checks the steps between stored partial frames and finished sound on small inputs: reading
 * between frames, moving the read position, merging sources, placing partials in bins, turning
 * bins into windowed grains, detuning, envelope and modulation depth. Expected values come from
 * plain arithmetic, the standard library or a slow double-precision version written out in the
 * test. To cover several vector widths, a test sets the width flags, calls prepare and resets the
 * flags, since they outlive the test. Steps that draw random numbers are compared with a second
 * generator started from the same seed.
 */
#include "ToneFixtures.h"

#include "engine/dsp/Dissonance.h"
#include "engine/dsp/Envelope.h"
#include "engine/dsp/FastMath.h"
#include "engine/dsp/FrameCursor.h"
#include "engine/dsp/GrainSynthesiser.h"
#include "engine/dsp/ModulationDepths.h"
#include "engine/dsp/PartialPlacer.h"
#include "engine/dsp/RandomGenerator.h"
#include "engine/dsp/SourceMerger.h"
#include "engine/dsp/SpectralFrameOps.h"
#include "engine/dsp/Voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace ToneFixtures;

namespace
{
    // Room for 4097 partials, one for each bin of an 8192-point transform (8192 / 2 + 1). The
    // count starts at zero, so partials found afterwards were put there by the step under test.
    SpectralBuffer workBuffer()
    {
        SpectralBuffer b;
        b.resize (4097);
        b.count = 0;
        return b;
    }

    // A set whose frame i holds one partial of (100 + i) Hz and amplitude i + 1.
    std::unique_ptr<PartialSet> rampSet (uint32_t frames)
    {
        auto set = std::make_unique<PartialSet>();
        set->allocateFrames (frames);
        for (uint32_t i = 0; i < frames; ++i)
            set->frames[i] = makeFrame (100.0f + static_cast<float> (i), { { 100.0f + static_cast<float> (i), static_cast<float> (i + 1), 0.0f } });
        return set;
    }
}

TEST (FastMath, LogExpAndSinCosMatchTheLibrary)
{
    // The tolerance is relative where the logarithm is larger than 1 in size and absolute below
    // that, because near x = 1 the result goes to 0 and a relative bound would demand an exact
    // match.
    for (float x : { 1.5258e-05f, 0.001f, 0.2f, 0.7071f, 1.0f, 1.4142f, 81.73f, 4096.0f, 1.0e6f })
        EXPECT_NEAR (FastMath::log (x), std::log (x), 2e-6f * std::max (1.0f, std::fabs (std::log (x)))) << x;
    for (float x : { -80.0f, -11.0f, -1.0f, 0.0f, 0.5f, 4.4f, 8.3f, 80.0f })
        EXPECT_NEAR (FastMath::exp (x), std::exp (x), 3e-7f * std::exp (x)) << x;
    for (float x = -40.0f; x < 40.0f; x += 0.37f)
    {
        float s, c;
        FastMath::sinCos (x, s, c);
        EXPECT_NEAR (s, std::sin (x), 4e-7f) << x;
        EXPECT_NEAR (c, std::cos (x), 4e-7f) << x;
    }
}

TEST (RandomGenerator, DrawingAVectorAtATimeContinuesTheSameSequence)
{
    auto check = [] (auto lanes)
    {
        using Values = decltype (lanes);
        constexpr uint32_t width = sizeof (Values) / sizeof (float);
        for (uint32_t n : { 0u, 1u, 4u, 7u, 15u, 16u, 17u, 33u, 4096u })
        {
            RandomGenerator one (16242), many (16242);
            std::vector<float> drawn (n, -2.0f);
            uint32_t calls = 0;
            // The callback receives whole vectors at indices 0, width, 2 * width and so on, even
            // when fewer draws are left: for n = 17 and four lanes the last call is at 16 and just
            // its first lane counts.
            many.drawBipolar<Values, FastMath::UnsignedOf<Values>> (n, [&] (uint32_t i, Values v)
            {
                ASSERT_EQ (i, calls++ * width) << n;
                for (uint32_t l = 0; l < width && i + l < n; ++l)
                    drawn[i + l] = v[l];
            });
            for (uint32_t i = 0; i < n; ++i)
                ASSERT_EQ (drawn[i], one.nextBipolar()) << width << " lanes, " << n << " draws, draw " << i;
            // The generator must have advanced by exactly n steps, not by a whole number of
            // vectors, or later draws would differ between lane widths. With n = 0 it must not
            // move at all.
            EXPECT_EQ (many.next(), one.next()) << width << " lanes, " << n << " draws";
        }
    };
    check (FastMath::Vec {});
    check (FastMath::WideVec {});
    check (FastMath::WidestVec {});
}

TEST (FrameInterpolation, WeightsNeighboursAndAppliesGains)
{
    auto set = rampSet (8);
    set->frames[2].frameGain = 2.0f;
    FrameCursor cursor;
    cursor.start (set.get(), 1.0f);
    // Set after start, which places the cursor itself. A quarter of the way from frame 2 to frame
    // 3, fundamentals 102 and 103 give 102.25, and amplitudes 3 and 4 give 3.25 before the gain.
    cursor.position = 2.25f;
    SpectralBuffer out = workBuffer();
    SpectralFrameOps::interpolateFrame (cursor, out);
    ASSERT_EQ (out.count, 1u);
    EXPECT_FLOAT_EQ (out.fundamental, 102.25f);
    // amplitude (0.75 * 3 + 0.25 * 4) times gain (0.75 * 2 + 0.25 * 1)
    EXPECT_FLOAT_EQ (out.amplitude[0], 3.25f * 1.75f);

    cursor.position = 7.0f; // the last frame is copied
    SpectralFrameOps::interpolateFrame (cursor, out);
    EXPECT_FLOAT_EQ (out.amplitude[0], 8.0f);
    EXPECT_FLOAT_EQ (out.fundamental, 107.0f);
}

TEST (FrameInterpolation, TowardAFrameWithFewerPartialsFadesTheMissingOnes)
{
    auto set = std::make_unique<PartialSet>();
    set->allocateFrames (2);
    set->frames[0] = makeFrame (100.0f, { { 100.0f, 1.0f, 0.0f }, { 200.0f, 0.5f, 0.0f }, { 300.0f, 0.25f, 0.0f } });
    set->frames[1] = makeFrame (100.0f, { { 100.0f, 1.0f, 0.0f } });
    FrameCursor cursor;
    cursor.start (set.get(), 1.0f);
    // Half way, a partial that frame 1 lacks counts as amplitude 0 there: 0.5 becomes 0.25 and
    // 0.25 becomes 0.125.
    cursor.position = 0.5f;
    SpectralBuffer out = workBuffer();
    SpectralFrameOps::interpolateFrame (cursor, out);
    ASSERT_EQ (out.count, 3u);
    EXPECT_FLOAT_EQ (out.amplitude[1], 0.25f);
    EXPECT_FLOAT_EQ (out.amplitude[2], 0.125f);
    // The frequency is taken from the frame that has the partial. Blending toward a missing value
    // would bend the pitch while the partial fades.
    EXPECT_FLOAT_EQ (out.bin[2], set->frames[0].bin[2]);
}

TEST (FrameInterpolation, ReadsNoMoreThanAFrameHolds)
{
    auto set = rampSet (2);
    set->frames[0].count = 50; // says more than its arrays hold
    set->frames[1].count = 50;
    FrameCursor cursor;
    cursor.start (set.get(), 1.0f);
    SpectralBuffer out = workBuffer();
    for (float position : { 0.0f, 0.5f })
    {
        cursor.position = position;
        SpectralFrameOps::interpolateFrame (cursor, out);
        EXPECT_EQ (out.count, 1u);
    }
}

TEST (FrameInterpolation, TransposesInTheSamePassAndSilencesAFrameWithoutFundamental)
{
    auto set = std::make_unique<PartialSet>();
    set->allocateFrames (2);
    set->frames[0] = makeFrame (440.0f, { { 440.0f, 0.5f, 1.0f }, { 880.0f, 0.25f, 2.0f } });
    set->frames[1] = makeFrame (880.0f, { { 880.0f, 0.5f, 1.0f } });
    FrameCursor cursor;
    cursor.start (set.get(), 1.0f);
    SpectralBuffer plain = workBuffer(), out = workBuffer();
    for (float position : { 0.0f, 0.5f })
    {
        cursor.position = position;
        SpectralFrameOps::interpolateFrame (cursor, plain);
        SpectralFrameOps::interpolateFrame (cursor, out, 990.0f);
        // At position 0 the fundamental is 440 and the ratio 2.25; half way it is 660 and the
        // ratio 1.5. The ratio belongs to the interpolated fundamental, not to that of either
        // frame.
        const float ratio = 990.0f / plain.fundamental;
        ASSERT_EQ (out.count, 2u);
        EXPECT_FLOAT_EQ (out.fundamental, 990.0f);
        for (size_t j = 0; j < 2; ++j) // the partial the later frame lacks too
        {
            EXPECT_FLOAT_EQ (out.bin[j], plain.bin[j] * ratio) << position << " " << j;
            EXPECT_FLOAT_EQ (out.omega[j], plain.omega[j] * ratio) << position << " " << j;
            EXPECT_EQ (out.amplitude[j], plain.amplitude[j]);
            EXPECT_EQ (out.phase[j], plain.phase[j]);
        }
    }

    cursor.position = 0.0f;
    // No usable ratio can be formed from these fundamentals: zero would divide to infinity, a
    // negative one would flip the frequencies, and NaN would spread to the partials. An empty
    // result stands for silence.
    for (float fundamental : { 0.0f, -5.0f, NAN })
    {
        set->frames[0].fundamental = fundamental;
        SpectralFrameOps::interpolateFrame (cursor, out, 660.0f);
        EXPECT_EQ (out.count, 0u) << fundamental;
    }
}

TEST (FrameCursor, LoopsFollowTheirPositions)
{
    struct Case
    {
        const char* name;
        int32_t loopMode;
        float frameStep;
        float from;
        bool backwards;
        std::vector<float> expected;
    };
    // The loop runs from 10 to 20. Forward, 19 + 1 reaches the end and becomes 10, so position 20
    // itself is not played. Ping-pong reflects the overshoot: 19 + 1.5 = 20.5 comes back as 19.5,
    // and 10.5 - 1.5 = 9 becomes 11. Without a loop, 28 + 4 is held at 29, the last of 30 frames.
    const Case cases[] = {
        { "forward wraps at the loop end", PartialSet::forwardLoop, 1.0f, 18.0f, false, { 19.0f, 10.0f, 11.0f } },
        { "ping-pong turns at both ends", PartialSet::pingPongLoop, 1.5f, 19.0f, false,
          { 19.5f, 18.0f, 16.5f, 15.0f, 13.5f, 12.0f, 10.5f, 11.0f, 12.5f } },
        { "no loop stops at the last frame", PartialSet::noLoop, 4.0f, 24.0f, false, { 28.0f, 29.0f, 29.0f } },
    };
    auto set = rampSet (30);
    set->loopStart = 10;
    set->loopEnd = 20;
    for (const auto& c : cases)
    {
        set->loopMode = c.loopMode;
        set->frameStep = c.frameStep;
        FrameCursor cursor;
        cursor.start (set.get(), 1.0f);
        cursor.position = c.from;
        cursor.backwards = c.backwards;
        for (float e : c.expected)
        {
            cursor.advance();
            EXPECT_FLOAT_EQ (cursor.position, e) << c.name;
        }
    }
}

TEST (FrameCursor, ReleaseStartAndFinish)
{
    auto set = rampSet (30);
    set->loopMode = PartialSet::forwardLoop;
    set->loopStart = 10;
    set->loopEnd = 20;

    FrameCursor cursor;
    cursor.start (set.get(), 1.0f);
    cursor.position = 13.0f;
    // Releasing inside the loop jumps from 13 straight to the loop end at 20 and stops looping;
    // from there the cursor runs on to the last frame, stays at it and reports that it has
    // finished.
    cursor.release();
    EXPECT_FLOAT_EQ (cursor.position, 20.0f);
    EXPECT_FALSE (cursor.looping);
    for (int i = 0; i < 12; ++i)
        cursor.advance();
    EXPECT_FLOAT_EQ (cursor.position, 29.0f);
    EXPECT_TRUE (cursor.isFinished());

    // A loop end at the frame count jumps to the last frame, not past it.
    set->loopEnd = 30;
    cursor.start (set.get(), 1.0f);
    cursor.release();
    EXPECT_FLOAT_EQ (cursor.position, 29.0f);

    // A set that keeps its loop through the release stays in it.
    set->releaseLoop = true;
    cursor.start (set.get(), 1.0f);
    cursor.position = 13.0f;
    cursor.release();
    EXPECT_FLOAT_EQ (cursor.position, 13.0f);
    EXPECT_TRUE (cursor.isLooping());

    // A start frame beyond the frames begins at the last one.
    set->startFrame = 45;
    cursor.start (set.get(), 1.0f);
    EXPECT_FLOAT_EQ (cursor.position, 29.0f);
}

TEST (SourceMerger, MergesByWeightedGeometricMeans)
{
    SourceMerger merger;
    SpectralBuffer out = workBuffer();
    const SpectralBuffer a = makeFrame (100.0f, { { 100.0f, 0.2f, 1.0f }, { 200.0f, 0.3f, 0.5f } });
    const SpectralBuffer b = makeFrame (200.0f, { { 400.0f, 0.8f, 3.0f } });

    // With equal weights the means are easy to check: amplitude sqrt (0.2 * 0.8) = 0.4, frequency
    // sqrt (100 * 400) = 200 Hz, and for the phase the arithmetic mean, (1 + 3) / 2 = 2.
    const SourceMerger::Entry halves[] = { { &a, 0.5f }, { &b, 0.5f } };
    merger.merge (halves, 2, out);
    ASSERT_EQ (out.count, 2u);
    // The fundamental is not averaged: the geometric mean would be about 141, but the result keeps
    // 100, as in the first entry.
    EXPECT_FLOAT_EQ (out.fundamental, 100.0f);
    EXPECT_NEAR (out.amplitude[0], 0.4f, 1e-6f);
    EXPECT_NEAR (out.bin[0], a.bin[0] * 2.0f, 1e-4f);        // geometric mean of 100 and 400 Hz
    EXPECT_NEAR (out.phase[0], 2.0f, 1e-6f);
    // present only in the first: the missing weight counts as the floor amplitude
    EXPECT_NEAR (out.amplitude[1], std::sqrt (0.3f) * std::sqrt (SourceMerger::floorAmplitude), 1e-7f);
    EXPECT_NEAR (out.bin[1], a.bin[1], 1e-4f);

    const SourceMerger::Entry whole[] = { { &a, 1.0f } };
    merger.merge (whole, 1, out);
    EXPECT_EQ (out.count, 2u);
    EXPECT_EQ (out.amplitude[1], 0.3f);
    EXPECT_EQ (out.bin[1], a.bin[1]);

    // A partial silent in every source stays silent and is marked as such.
    SpectralBuffer silent = makeFrame (100.0f, { { 100.0f, 0.0f, 1.0f } });
    // A silent partial enters as the floor amplitude too. A true zero raised to the weight 0.7
    // would wipe out the other source's share of the product.
    const SourceMerger::Entry silence[] = { { &silent, 0.7f }, { &b, 0.3f } };
    merger.merge (silence, 2, out);
    EXPECT_NEAR (out.amplitude[0], std::pow (0.8f, 0.3f) * std::pow (SourceMerger::floorAmplitude, 0.7f), 1e-8f);
    const SourceMerger::Entry onlySilent[] = { { &silent, 0.5f } };
    merger.merge (onlySilent, 1, out);
    EXPECT_EQ (out.amplitude[0], 0.0f);
    // Partials silent in all their sources come out at bin 1 with amplitude 0. The placer
    // therefore has to skip zero amplitudes, or it would overwrite a real partial there.
    EXPECT_EQ (out.bin[0], 1.0f);
}

TEST (SourceMerger, NearAndFarFrequenciesMergeAlike)
{
    // Chunks of four partials whose frequencies lie within 1 % of the first source's, and ones
    // beyond, must both give the weighted geometric mean.
    SourceMerger merger;
    SpectralBuffer out = workBuffer();
    // 1.002 and 1.009 keep b and c within 1 % of a (1 / 1.009 is about 0.991); 1.02 and 3 take
    // them outside.
    for (float spread : { 1.002f, 1.009f, 1.02f, 3.0f })
    {
        std::vector<Partial> pa, pb, pc;
        for (int j = 0; j < 9; ++j)
        {
            const float f = 200.0f * float (j + 1);
            pa.push_back ({ f, 0.5f, 0.0f });
            pb.push_back ({ f * spread, 0.25f, 0.0f });
            pc.push_back ({ f / spread, 0.75f, 0.0f });
        }
        const SpectralBuffer a = makeFrame (200.0f, pa), b = makeFrame (200.0f, pb), c = makeFrame (200.0f, pc);
        const SourceMerger::Entry entries[] = { { &a, 0.5f }, { &b, 0.3f }, { &c, 0.15f } };
        merger.merge (entries, 3, out);
        for (size_t j = 0; j < 9; ++j)
        {
            // The weights add up to 0.95, so the exponents are divided by that sum. Without this,
            // three sources agreeing on bin 100 would merge to 100 to the power 0.95, about bin
            // 79.
            const double expected = std::pow (double (a.bin[j]), 0.5 / 0.95) * std::pow (double (b.bin[j]), 0.3 / 0.95)
                                  * std::pow (double (c.bin[j]), 0.15 / 0.95);
            EXPECT_NEAR (out.bin[j], expected, expected * 1.5e-6) << spread << " " << j;
            EXPECT_NEAR (out.omega[j], expected * 6.2831855 / 8192.0, expected * 6.2831855 / 8192.0 * 1.5e-6) << spread << " " << j;
        }
    }
}

TEST (SourceMerger, LeavesOutOnlyTrailingPartialsAboveTheLimitEverywhere)
{
    SourceMerger merger;
    SpectralBuffer out = workBuffer();
    // Bins: a = 100, 5000, 200, 6000, 7000; b = 100, 300, 8000.
    SpectralBuffer a = makeFrame (100.0f, { { 100, 1, 0 }, { 200, 1, 0 }, { 300, 1, 0 }, { 400, 1, 0 }, { 500, 1, 0 } });
    SpectralBuffer b = makeFrame (100.0f, { { 100, 1, 0 }, { 200, 1, 0 }, { 300, 1, 0 } });
    for (auto [frame, bins] : { std::pair { &a, std::vector<float> { 100, 5000, 200, 6000, 7000 } },
                                std::pair { &b, std::vector<float> { 100, 300, 8000 } } })
        for (size_t j = 0; j < bins.size(); ++j)
            frame->bin[j] = bins[j];
    const SourceMerger::Entry entries[] = { { &a, 0.5f }, { &b, 0.5f } };
    merger.merge (entries, 2, out, 4200.0f);
    ASSERT_EQ (out.count, 3u); // partial 1 stays: b has it in range
    EXPECT_NEAR (out.bin[1], std::sqrt (5000.0f * 300.0f), 0.05f);
    // Partials 3 and 4, only in a, merge to sqrt (floor) each.
    EXPECT_NEAR (merger.energyBeyond (entries, 2, out.count), 2.0f * SourceMerger::floorAmplitude, 1e-9f);
    const SourceMerger::Entry whole[] = { { &a, 1.0f } };
    // Alone, a has partial 1 at 5000, above the limit, but partial 2 at 200 is in range. Dropping
    // stops there, since taking a partial out of the middle would shift the indices by which
    // sources are matched.
    merger.merge (whole, 1, out, 4200.0f);
    EXPECT_EQ (out.count, 3u);
    EXPECT_NEAR (merger.energyBeyond (whole, 1, out.count), 2.0f, 1e-5f);
    EXPECT_EQ (merger.energyBeyond (whole, 1, 5), 0.0f);
}

// The trailing partials above the limit are found a vector at a time and then one by one: runs of
// every length, across vector boundaries, with a bin that is not a number counted as above.
TEST (SourceMerger, LeavesOutTrailingRunsOfEveryLength)
{
    SourceMerger merger;
    SpectralBuffer out = workBuffer();
    constexpr uint32_t count = 13;
    for (uint32_t run = 0; run <= count; ++run)
    {
        std::vector<Partial> partials;
        for (uint32_t j = 0; j < count; ++j)
            partials.push_back ({ 100.0f * float (j + 1), 1.0f, 0.0f });
        SpectralBuffer frame = makeFrame (100.0f, partials);
        // The second partial of a run is NaN, which compares false with any limit. A search that
        // asks whether the bin is above the limit would stop there and keep too many partials.
        for (uint32_t j = count - run; j < count; ++j)
            frame.bin[j] = j == count - run + 1 ? std::numeric_limits<float>::quiet_NaN() : 5000.0f;
        const SourceMerger::Entry entries[] = { { &frame, 1.0f } };
        merger.merge (entries, 1, out, 4200.0f);
        EXPECT_EQ (out.count, count - run) << run;
    }
}

TEST (PartialPlacer, PlacesPartialsInTheirBins)
{
    BinSpectrum bins;
    bins.prepare (4097);
    PartialPlacer placer;
    placer.prepare (4097);
    RandomGenerator generator;

    SpectralBuffer frame = makeFrame (440.0f, { { 440.0f, 0.5f, 0.25f }, { 880.0f, 0.125f, 0.5f } });
    // 440 Hz lies at 440 * 8192 / 44100 = 81.73 bins and rounds to 82; 880 Hz lies at 163.47 and
    // rounds to 163.
    placer.place (frame, 0.0f, 0.0f, generator, bins);
    EXPECT_EQ (bins.amplitude[82], 0.5f);
    EXPECT_EQ (bins.phase[82], 0.25f);
    EXPECT_EQ (bins.amplitude[163], 0.125f);
    bins.clear();
    EXPECT_EQ (bins.amplitude[82], 0.0f);

    // A silent merged partial (bin 1) must not wipe a real partial in bin 1, nor bins outside be written.
    SpectralBuffer low = makeFrame (5.4f, { { 5.4f, 0.5f, 0.0f }, { 0.0f, 0.0f, 0.0f }, { 1.0e9f, 1.0f, 0.0f }, { -50.0f, 1.0f, 0.0f } });
    // The merger marks silent partials with bin 1, where 5.4 Hz also lands, so the bin of 0 Hz is
    // replaced by that mark.
    low.bin[1] = 1.0f;
    placer.place (low, 0.0f, 0.0f, generator, bins);
    EXPECT_EQ (bins.amplitude[1], 0.5f);
    bins.clear();

    // Jitter moves phases within +-pi.
    placer.place (frame, 1.0f, 0.0f, generator, bins);
    EXPECT_NE (bins.phase[82], 0.25f);
    EXPECT_LE (std::fabs (bins.phase[82] - 0.25f), 3.1415927f);
}

TEST (PartialPlacer, PlacingAsComplexEqualsPlacingThenConverting)
{
    // Two partials sharing bin 82 (the later wins), a silent one at bin 1 over a real one there,
    // bins outside the spectrum or not a number, and enough partials for a ragged last vector.
    SpectralBuffer frame = makeFrame (440.0f, { { 440.0f, 0.5f, 0.25f }, { 441.0f, 0.3f, 2.0f }, { 5.4f, 0.5f, 1.0f },
                                                { 0.0f, 0.0f, 0.0f }, { 1.0e9f, 1.0f, 0.0f }, { -50.0f, 1.0f, 0.0f },
                                                { 880.0f, 0.125f, -3.0f }, { 1000.0f, 0.0f, 1.0f }, { 22000.0f, 0.01f, 40.0f },
                                                { 3000.0f, 0.2f, 0.5f }, { 300.0f, 0.0f, 0.0f } });
    frame.bin[3] = 1.0f;
    frame.bin[10] = std::nanf ("");

    for (bool narrow : { false, true })
        for (float jitter : { 0.0f, 0.7f })
        {
            // The lane width is settled in prepare, so the flag needs to be set just around that
            // call and is put back at once for the tests that follow.
            FastMath::narrowLanesForced() = narrow;
            PartialPlacer placer;
            placer.prepare (4097);
            FastMath::narrowLanesForced() = false;

            BinSpectrum bins;
            bins.prepare (4097);
            // Equal seeds let the two routes be compared draw by draw: if one of them skipped or
            // added a draw for a silent or outside partial, the generators would part.
            RandomGenerator viaBins (99), direct (99);
            placer.place (frame, jitter, 0.0f, viaBins, bins);
            std::vector<float> x (2 * 4097, 0.0f);
            const uint32_t placed = placer.placeAsComplex (frame, jitter, direct, x.data());

            // Six of the eleven partials count: both that share bin 82, and those at 5.4, 880,
            // 22000 and 3000 Hz. The three with amplitude 0 and the two outside the spectrum are
            // left out.
            EXPECT_EQ (placed, 6u) << narrow << " " << jitter;
            EXPECT_EQ (viaBins.next(), direct.next()) << "the same draws";
            for (size_t k = 0; k < 4097; ++k)
            {
                float sine, cosine;
                FastMath::sinCos (bins.phase[k], sine, cosine);
                ASSERT_EQ (x[2 * k], bins.amplitude[k] * cosine) << k;
                ASSERT_EQ (x[2 * k + 1], bins.amplitude[k] * sine) << k;
            }
            EXPECT_NEAR (x[2 * 82], 0.3f * std::cos (jitter == 0.0f ? 2.0f : bins.phase[82]), 1e-6f) << "the later partial";
            EXPECT_NE (x[2], 0.0f) << "the silent partial left bin 1 alone";
        }
}

// The transform leaves its input as it was, so a grain from listed bins clears only those again:
// whatever grains came before, each must sound as it does from a fresh synthesiser.
TEST (GrainSynthesiser, EveryGrainStartsFromASilentSpectrum)
{
    constexpr uint32_t fftSize = 8192, hopSize = 512, windowSize = 2048;
    std::vector<float> window (windowSize);
    for (uint32_t j = 0; j < windowSize; ++j)
        window[j] = 0.5f - 0.5f * std::cos (6.2831855f * float (j) / float (windowSize - 1));
    struct Grain
    {
        std::vector<float> overlap = std::vector<float> (windowSize, 0.0f), out = std::vector<float> (hopSize, 0.0f);
    };
    // A grain from bins, spread as the placer leaves them, over most of the spectrum.
    auto fromBinSpectrum = [&] (GrainSynthesiser& g, Grain& grain)
    {
        BinSpectrum bins;
        bins.prepare (fftSize / 2 + 1);
        for (uint32_t k = 3; k < 4000; ++k)
        {
            bins.amplitude[k] = 1.0f / float (k);
            bins.phase[k] = 0.01f * float (k);
        }
        bins.include (3, 4000);
        g.synthesise (bins, grain.overlap.data(), grain.out.data());
    };
    // A grain from the listed bins, each set to (1, k), with a partial that was not placed.
    auto fromListedBins = [&] (GrainSynthesiser& g, Grain& grain, std::vector<int32_t> placed)
    {
        // Writes go straight into the synthesiser's spectrum, so the list passed to synthesise
        // must name each bin touched here, or its value would linger into a later grain.
        float* x = g.clearedSpectrum();
        // -1 stands for a partial that was not placed. It stays in the list, which synthesise has
        // to cope with, but must not be used as an index.
        for (int32_t k : placed)
            if (k >= 0)
            {
                x[2 * k] = 1.0f;
                x[2 * k + 1] = float (k);
            }
        g.synthesise (placed.data(), uint32_t (placed.size()), grain.overlap.data(), grain.out.data());
    };

    const std::vector<int32_t> first { 10, -1, 20, 4096 }, second { 30, 0 };
    GrainSynthesiser fresh;
    ASSERT_TRUE (fresh.prepare (fftSize, hopSize, window.data(), windowSize));
    Grain alone;
    fromListedBins (fresh, alone, second);

    GrainSynthesiser used;
    ASSERT_TRUE (used.prepare (fftSize, hopSize, window.data(), windowSize));
    Grain spread, listed, next, afterSpread;
    // The grain from second is made once after a listed grain and once after a full spectrum,
    // because the two kinds leave different bins to be cleared.
    fromBinSpectrum (used, spread);
    fromListedBins (used, listed, first);
    fromListedBins (used, next, second);
    fromBinSpectrum (used, spread);
    fromListedBins (used, afterSpread, second);
    for (const Grain* g : { &next, &afterSpread })
    {
        EXPECT_EQ (g->out, alone.out);
        EXPECT_EQ (g->overlap, alone.overlap);
    }
}

// The bins and their partners are converted and packed together, at every lane width: each grain
// must be the windowed transform of the bins' complex values, whichever bins of a pair are set and
// whatever the grain before it set, and leave the bins clear.
TEST (GrainSynthesiser, AGrainFromBinsIsTheWindowedTransformOfTheirValues)
{
    constexpr uint32_t fftSize = 8192, hopSize = 512, windowSize = 2048, numBins = fftSize / 2 + 1;
    std::vector<float> window (windowSize);
    for (uint32_t j = 0; j < windowSize; ++j)
        window[j] = 0.5f - 0.5f * std::cos (6.2831855f * float (j) / float (windowSize - 1));
    struct Range
    {
        uint32_t low, high;
    };
    // The middle bin is 2048; pairs of bins k and 4096 - k.
    const Range ranges[] = {
        { 0, numBins }, { 3, 4000 }, { 2040, 2061 }, { 5, 1500 }, { 2500, numBins }, { 4000, 4001 },
        { 0, 1 }, { 2048, 2049 }, { 4096, numBins }, { 1, 2 }, { 2047, 2048 },
    };
    const float gain = 0.7f;
    Morvellan::Platform::InverseRealFFT reference;
    ASSERT_TRUE (reference.prepare (fftSize));
    for (int lanes : { 4, 8, 16 })
    {
        FastMath::narrowLanesForced() = lanes == 4;
        FastMath::widestLanesBarred() = lanes == 8;
        GrainSynthesiser grain;
        const bool prepared = grain.prepare (fftSize, hopSize, window.data(), windowSize);
        // Reset before the assertion, which returns from the test when it fails and would leave
        // the flags set for whatever runs next.
        FastMath::narrowLanesForced() = FastMath::widestLanesBarred() = false;
        ASSERT_TRUE (prepared);
        BinSpectrum bins;
        bins.prepare (numBins);
        for (const Range& r : ranges)
        {
            float* x = reference.clearedSpectrum();
            for (uint32_t k = r.low; k < r.high; ++k)
            {
                bins.amplitude[k] = 1.0f + float (k % 7) / 7.0f;
                bins.phase[k] = 0.37f * float (k);
                x[2 * k] = gain * bins.amplitude[k] * std::cos (bins.phase[k]);
                x[2 * k + 1] = gain * bins.amplitude[k] * std::sin (bins.phase[k]);
            }
            bins.include (r.low, r.high);
            bins.gain = gain;
            std::vector<float> overlap (windowSize, 0.0f), out (hopSize, 0.0f);
            grain.synthesise (bins, overlap.data(), out.data());
            reference.perform();

            // Grain sample j is transform sample (j - windowSize / 2) mod fftSize, windowed.
            std::vector<float> expected (windowSize);
            float peak = 0.0f;
            for (uint32_t j = 0; j < windowSize; ++j)
            {
                // The grain is centred on transform sample 0: j = 0 reads sample 7168, j = 1024
                // reads sample 0. The division is the scaling that the inverse transform leaves
                // out.
                expected[j] = reference.output()[(j + fftSize - windowSize / 2) % fftSize] * window[j] / float (fftSize);
                peak = std::max (peak, std::fabs (expected[j]));
            }
            ASSERT_GT (peak, 0.0f) << r.low;
            for (uint32_t j = 0; j < windowSize; ++j)
            {
                // The first 512 samples of the grain are finished and go to out; sample 512 is the
                // first of the tail, at overlap[0].
                const float got = j < hopSize ? out[j] : overlap[j - hopSize];
                ASSERT_NEAR (got, expected[j], 1e-4f * peak) << lanes << " lanes, bins " << r.low << " to " << r.high << ", sample " << j;
            }
            EXPECT_TRUE (bins.isEmpty());
            EXPECT_EQ (bins.gain, 1.0f);
            EXPECT_TRUE (std::all_of (bins.amplitude.begin(), bins.amplitude.end(), [] (float a) { return a == 0.0f; })) << r.low;
            EXPECT_TRUE (std::all_of (bins.phase.begin(), bins.phase.end(), [] (float a) { return a == 0.0f; })) << r.low;
        }
    }
}

TEST (PartialPlacer, SpreadingFillsTheSkirtAndKeepsTheEnergy)
{
    BinSpectrum bins;
    bins.prepare (4097);
    PartialPlacer placer;
    placer.prepare (4097);
    RandomGenerator generator;

    // B = 81 bins at 440 Hz: offsets 1 to 81 on both sides.
    SpectralBuffer frame = makeFrame (440.0f, { { 1760.0f, 0.5f, 0.0f } });
    // 1760 Hz lies at 326.94 bins, so k is 327 and the skirt covers bins 246 to 408.
    const int k = static_cast<int> (frame.bin[0] + 0.5f);
    placer.place (frame, 1.0f, 1.0f, generator, bins);
    EXPECT_GT (bins.amplitude[static_cast<size_t> (k + 81)], 0.0f);
    EXPECT_GT (bins.amplitude[static_cast<size_t> (k - 81)], 0.0f);
    EXPECT_EQ (bins.amplitude[static_cast<size_t> (k + 82)], 0.0f);
    // The gain is kept apart from the amplitudes, so the energy that sounds is the sum of
    // (amplitude * gain) squared. Spread out, it must equal that of the one partial, 0.5 * 0.5 =
    // 0.25.
    double energy = 0.0;
    for (float a : bins.amplitude)
        energy += double (a * bins.gain) * double (a * bins.gain);
    EXPECT_NEAR (energy, 0.25, 1e-5);
    bins.clear();

    // Energy of partials left out of the frame counts too.
    placer.place (frame, 1.0f, 1.0f, generator, bins, 0.75f);
    energy = 0.0;
    for (float a : bins.amplitude)
        energy += double (a * bins.gain) * double (a * bins.gain);
    EXPECT_NEAR (energy, 1.0, 1e-5);
    bins.clear();

    // Nothing in range, or nothing audible: no NaN and no energy.
    for (const SpectralBuffer& f : { makeFrame (440.0f, { { 1.0e7f, 0.5f, 0.0f } }), makeFrame (440.0f, { { 880.0f, 0.0f, 0.0f } }) })
    {
        placer.place (f, 1.0f, 1.0f, generator, bins);
        for (float a : bins.amplitude)
            ASSERT_TRUE (a == 0.0f);
        EXPECT_EQ (bins.gain, 1.0f);
        bins.clear();
    }
}

// Spreading, checked bin by bin against the skirts added one after another in double precision:
// every bin within a skirt of a partial other than its own centre takes the next random phase of
// the reached span, the others keep theirs, and the bins past the last stay clear.
TEST (PartialPlacer, SpreadingMatchesAddingEachSkirtAtEveryLaneWidth)
{
    constexpr int numBins = 4097;
    struct Placed
    {
        float bin, amplitude, phase;
    };
    struct Case
    {
        const char* name;
        float fundamental, spread;
        std::vector<Placed> partials;
    };
    auto harmonics = [] (float f0Bins, int count, bool descending)
    {
        std::vector<Placed> ps;
        for (int h = 1; h <= count; ++h)
            ps.push_back ({ f0Bins * float (descending ? count + 1 - h : h), 1.0f / float (h), 0.1f * float (h) });
        return ps;
    };
    const float toHz = 44100.0f / 8192.0f;
    // A skirt reaches about the fundamental in bins times the spread: 10 bins against a distance
    // of 50 leaves gaps, 40 against 10 piles skirts up. In the case at the ends a reach of about
    // 18 lets the partials at -12, 4101 and 4112 touch the spectrum though their centres lie
    // outside, while 9000 does not.
    const Case cases[] = {
        { "harmonics", 440.0f, 1.0f, harmonics (81.7f, 40, false) },
        { "harmonics from the top", 440.0f, 1.0f, harmonics (81.7f, 40, true) },
        { "narrow skirts with gaps between", 50.0f * toHz, 0.2f, harmonics (50.2f, 30, false) },
        { "wide skirts over each other", 40.0f * toHz, 1.0f, harmonics (10.3f, 50, false) },
        { "the spectrum's ends and beyond", 20.0f * toHz, 0.9f,
          { { -12.0f, 0.5f, 1.0f }, { 0.2f, 0.25f, 2.0f }, { 3.0f, 0.125f, 0.5f }, { 4090.0f, 1.0f, 0.0f },
            { 4096.0f, 0.5f, 1.5f }, { 4101.0f, 0.75f, 0.25f }, { 4112.0f, 2.0f, 0.0f }, { 9000.0f, 1.0f, 0.0f } } },
        { "two partials in one bin, one silent", 30.0f * toHz, 0.5f,
          { { 100.2f, 0.5f, 1.0f }, { 99.9f, 0.25f, 2.0f }, { 400.0f, 0.0f, 3.0f }, { 600.0f, 1.0f, 0.5f } } },
    };
    for (const Case& c : cases)
    {
        SpectralBuffer frame;
        frame.resize (static_cast<uint32_t> (c.partials.size()));
        frame.fundamental = c.fundamental;
        for (size_t j = 0; j < c.partials.size(); ++j)
        {
            frame.bin[j] = c.partials[j].bin;
            frame.amplitude[j] = c.partials[j].amplitude;
            frame.phase[j] = c.partials[j].phase;
            frame.omega[j] = 0.1f;
        }

        // The skirts one by one, before rescaling.
        std::vector<double> amplitude (numBins, 0.0);
        std::vector<float> phase (numBins, 0.0f);
        std::vector<bool> reached (numBins, false);
        const int wholeBins = int (8192.0f * c.fundamental / 44100.0f);
        const float step = 1.0f / (float (wholeBins) * c.spread);
        std::vector<double> skirt (1, 0.0);
        // x is added up in float, so rounding decides whether the offset where x would be exactly
        // 1 still counts. Computing x as a product could make the skirt one bin longer or shorter.
        for (float x = step; x < 1.0f; x += step)
            skirt.push_back ((1.0 + std::cos (2.0 * M_PI * x)) / 2.0);
        // The centres are set first, the later partial replacing an earlier one in the same bin,
        // and the skirts are added afterwards. In a single pass a later centre would wipe out
        // skirts that had already reached its bin.
        for (const Placed& p : c.partials)
            if (p.amplitude != 0.0f && p.bin + 0.5f >= 0.0f && p.bin + 0.5f < float (numBins))
            {
                amplitude[size_t (p.bin + 0.5f)] = p.amplitude;
                phase[size_t (p.bin + 0.5f)] = p.phase;
            }
        for (const Placed& p : c.partials)
        {
            const int k = int (p.bin + 0.5f); // toward zero, as the placer rounds
            // A partial whose centre is outside still adds its skirt; a silent one adds none.
            // Offset 0 is left out, so a centre keeps its own phase unless another skirt covers
            // it.
            for (int o = 1; p.amplitude != 0.0f && o < int (skirt.size()); ++o)
                for (int b : { k - o, k + o })
                    if (b >= 0 && b < numBins)
                    {
                        amplitude[size_t (b)] += double (p.amplitude) * skirt[size_t (o)];
                        reached[size_t (b)] = true;
                    }
        }
        const auto lowest = std::find (reached.begin(), reached.end(), true) - reached.begin();
        const auto highest = reached.rend() - std::find (reached.rbegin(), reached.rend(), true) - 1;
        ASSERT_LT (lowest, highest) << c.name;
        RandomGenerator expectedDraws (7);
        // One draw for each bin from the lowest to the highest reached, gaps included. A gap's
        // draw is thrown away, so which draw a bin gets depends on its distance from the lowest
        // bin and nothing else.
        std::vector<float> draws (size_t (highest - lowest + 1));
        for (float& d : draws)
            d = expectedDraws.nextBipolar();
        for (auto b = lowest; b <= highest; ++b)
            if (reached[size_t (b)])
                phase[size_t (b)] = 3.1415927f * draws[size_t (b - lowest)];

        std::vector<float> placedAt[3];
        const char* const widths[] = { "four lanes", "eight lanes", "the widest lanes" };
        for (int width = 0; width < 3; ++width)
        {
            FastMath::narrowLanesForced() = width == 0;
            FastMath::widestLanesBarred() = width == 1;
            PartialPlacer placer;
            placer.prepare (numBins);
            FastMath::narrowLanesForced() = FastMath::widestLanesBarred() = false;
            BinSpectrum bins;
            bins.prepare (numBins);
            // The second time after a frame that spreads over every bin, none of which may linger.
            std::vector<Partial> spaced;
            // Partials 80 bins apart with skirts of 81 bins leave no bin untouched.
            for (int b = 0; b < numBins; b += 80)
                spaced.push_back ({ float (b) * toHz, 1.0f, 0.0f });
            const SpectralBuffer everywhere = makeFrame (440.0f, spaced);
            for (int round = 0; round < 2; ++round)
            {
                RandomGenerator generator (7);
                if (round == 1)
                {
                    placer.place (everywhere, 1.0f, 1.0f, generator, bins);
                    bins.clear();
                    generator = RandomGenerator (7);
                }
                placer.place (frame, 0.0f, c.spread, generator, bins);
                EXPECT_EQ (generator.next(), expectedDraws.next()) << c.name << ": one draw per bin of the span";
                // next has taken expectedDraws one step past the span, so it is restarted and run
                // through the same draws again to be ready for the next round or width.
                expectedDraws = RandomGenerator (7);
                for (float& d : draws)
                    d = expectedDraws.nextBipolar();

                double scale = 0.0, peak = 0.0;
                for (int b = 0; b < numBins; ++b)
                    if (amplitude[size_t (b)] > 0.0)
                    {
                        // The placer's amplitudes may differ from the plain sums by one common
                        // factor. It is read off a bin that is not empty, and the loop below then
                        // requires that same factor of the whole spectrum.
                        scale = double (bins.amplitude[size_t (b)]) / amplitude[size_t (b)];
                        peak = std::max (peak, amplitude[size_t (b)]);
                    }
                for (int b = 0; b < numBins; ++b)
                {
                    ASSERT_NEAR (bins.amplitude[size_t (b)], amplitude[size_t (b)] * scale, 2e-6 * peak * scale)
                        << c.name << " bin " << b << ", " << widths[width];
                    ASSERT_EQ (bins.phase[size_t (b)], phase[size_t (b)]) << c.name << " bin " << b;
                }
                for (size_t b = numBins; b < bins.amplitude.size(); ++b)
                    ASSERT_EQ (bins.amplitude[b], 0.0f) << c.name << " past the last bin";
                placedAt[width].assign (bins.amplitude.begin(), bins.amplitude.end());
                EXPECT_NE (bins.gain, 1.0f) << c.name;
                bins.clear();
                EXPECT_EQ (bins.gain, 1.0f) << c.name;
            }
        }
        EXPECT_TRUE (placedAt[0] == placedAt[1] && placedAt[1] == placedAt[2]) << c.name << ": every lane width sums alike";
    }
}

TEST (Dissonance, TableIsFixedAndPhasesRunFromTheSeed)
{
    Dissonance dissonance;
    dissonance.prepare (4097, 8192, 512);
    const auto& table = dissonance.getTable();
    ASSERT_EQ (table.size(), 4097u);
    // Worked out by hand from the generator's recurrence, not through it.
    const std::pair<size_t, float> pinned[] = { { 0, 0.0f }, { 1, 0.239661813f }, { 2, 0.721243978f }, { 3, -0.360881388f },
                                                { 4, -0.0940885544f }, { 5, 0.718558311f }, { 100, 0.510788321f },
                                                { 2048, 0.613391519f }, { 4096, 0.929929495f } };
    for (const auto& [index, value] : pinned)
        EXPECT_FLOAT_EQ (table[index], value) << index;
    for (float t : table)
        ASSERT_TRUE (t >= -1.0f && t <= 1.0f);

    Voice voice (4097, 2048);
    SpectralBuffer frame = makeFrame (440.0f, { { 440.0f, 1.0f, 0.75f }, { 880.0f, 1.0f, 0.1f } });
    const float omega = frame.omega[0];
    // With no dissonance the frame passes unchanged, while the voice stores the phase due one hop
    // of 512 samples later: 0.75 + 512 * 0.06269 is about 32.85, less five turns 1.43.
    dissonance.apply (frame, voice, 0.0f);
    EXPECT_EQ (frame.phase[0], 0.75f);
    EXPECT_EQ (frame.omega[0], omega);
    // std::remainder gives a value between -pi and pi, so a turn is added to negative ones to
    // match the stored range from 0 to 2 pi.
    EXPECT_NEAR (voice.detunePhases[0], std::remainder (0.75 + 512.0 * omega, 2.0 * M_PI) + (std::remainder (0.75 + 512.0 * omega, 2.0 * M_PI) < 0 ? 2.0 * M_PI : 0.0), 1e-4);

    // Detuning moves every partial by its table entry times the fundamental in bins.
    SpectralBuffer detuned = makeFrame (440.0f, { { 440.0f, 1.0f, 0.0f }, { 880.0f, 1.0f, 0.0f } });
    const float before = detuned.bin[1];
    dissonance.apply (detuned, voice, 0.5f);
    // For partial 1: 0.23966 * 0.5 * 81.73 is about 9.79 bins upward. Entry 0 of the table is 0,
    // so partial 0 is not detuned.
    EXPECT_NEAR (detuned.bin[1] - before, table[1] * 0.5f * 440.0f * 8192.0f / 44100.0f, 1e-4f);
}

TEST (Dissonance, LongNotesKeepTheirPhaseBounded)
{
    Dissonance dissonance;
    dissonance.prepare (4097, 8192, 512);
    Voice voice (4097, 2048);
    SpectralBuffer frame = makeFrame (4000.0f, { { 4000.0f, 1.0f, 0.0f } });
    const float omega = frame.omega[0];
    double expected = 0.0;
    for (int block = 0; block < 60 * 44100 / 512 * 10; ++block) // ten minutes
    {
        // apply works on the frame in place, so the partial is set back to its starting values
        // before the next hop.
        frame.omega[0] = omega;
        frame.phase[0] = 0.0f;
        dissonance.apply (frame, voice, 0.0f);
        expected = std::fmod (expected + 512.0 * double (omega), 2.0 * M_PI);
    }
    EXPECT_LT (std::fabs (voice.detunePhases[0]), 6.3f);
    // Rounding within one turn drifts by a fraction of a radian in ten minutes (a few 1e-5 Hz);
    // an unbounded single-precision phase would be off by whole turns per block by then.
    const double difference = std::remainder (double (voice.detunePhases[0]) - expected, 2.0 * M_PI);
    EXPECT_LT (std::fabs (difference), 0.5);
}

TEST (Envelope, FiguresFromTheParameters)
{
    struct Case
    {
        float attack, release, percussionKnob;
        float attackStep, coefficient, sustain;
    };
    // The attack step is 1 / samples and the coefficient 1 - exp (-1 / samples). With both knobs
    // equal the two use the same time: 0.012752 is one part in about 78 samples and gives
    // 0.012671.
    const Case cases[] = {
        { 0.5f, 0.5f, 0.5f, 0.00027075f, 0.00027071f, 0.17365f },
        { 0.0f, 0.0f, 0.0f, 0.012752f, 0.012671f, 1.0f },
        { 1.0f, 1.0f, 0.0f, 1000.0f / (5623.4f * 44100.0f), 1.0f - std::exp (-1000.0f / (44100.0f * 5623.4f)), 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto s = EnvelopeSettings::fromParameters (c.attack, c.release, EnvelopeSettings::mapPercussion (c.percussionKnob));
        EXPECT_NEAR (s.attackStep, c.attackStep, c.attackStep * 1e-3f) << c.attack;
        EXPECT_NEAR (s.decayCoefficient, c.coefficient, c.coefficient * 1e-3f) << c.attack;
        EXPECT_EQ (s.releaseCoefficient, s.decayCoefficient);
        EXPECT_NEAR (s.sustainLevel, c.sustain, 1e-4f) << c.attack;
    }
    EXPECT_FLOAT_EQ (EnvelopeSettings::mapPercussion (0.5f), 0.2f);
    EXPECT_NEAR (EnvelopeSettings::fromParameters (0, 0, EnvelopeSettings::mapPercussion (1.0f)).sustainLevel, 0.0f, 1e-6f);
}

TEST (Envelope, StatesStepTheLevel)
{
    Voice voice (1, 4);
    EnvelopeSettings s;
    s.attackStep = 0.5f;
    s.sustainLevel = 0.25f;
    s.decayCoefficient = s.releaseCoefficient = 0.5f;
    voice.state = EnvelopeState::attack;
    float levels[3];
    renderEnvelope (voice, s, 0.9f, levels, 3); // the attack ends on the second sample
    EXPECT_FLOAT_EQ (levels[0], 0.5f);
    EXPECT_FLOAT_EQ (levels[1], 1.0f);
    // The decay closes half of the distance to the sustain level: 1 - 0.5 * (1 - 0.25) = 0.625.
    EXPECT_FLOAT_EQ (levels[2], 0.625f);
    EXPECT_EQ (voice.state, EnvelopeState::decay);
    voice.state = EnvelopeState::release;
    renderEnvelope (voice, s, 0.9f, levels, 1);
    // Release heads for 0, not for the sustain level: 0.625 * 0.5.
    EXPECT_FLOAT_EQ (levels[0], 0.3125f);
    voice.state = EnvelopeState::cut;
    renderEnvelope (voice, s, 0.9f, levels, 1);
    // A cut uses the coefficient passed as an argument in place of the one in the settings: 0.3125
    // * (1 - 0.9) = 0.03125.
    EXPECT_NEAR (levels[0], 0.03125f, 1e-7f);
    // The voice keeps the last level, which is what lets the next call go on from it.
    EXPECT_FLOAT_EQ (voice.level, levels[0]);
}

TEST (ModulationDepths, FiguresFromTheIntensity)
{
    // The vibrato figures lie on two straight lines that meet at an intensity of 0.5: 2 *
    // intensity below, and 1 + 22 * (intensity - 0.5) above, so 0.75 gives 6.5.
    struct Case { float intensity, tremolo, vibrato; };
    for (const Case c : { Case { 0.0f, 0.0f, 0.0f }, Case { 0.25f, 0.2906f, 0.5f }, Case { 0.5f, 0.4963f, 1.0f },
                          Case { 0.75f, 0.9246f, 6.5f }, Case { 1.0f, 0.995f, 12.0f } })
    {
        const auto d = ModulationDepths::fromIntensity (c.intensity);
        EXPECT_NEAR (d.tremolo, c.tremolo, 1e-4f) << c.intensity;
        EXPECT_FLOAT_EQ (d.vibrato, c.vibrato) << c.intensity;
    }
}

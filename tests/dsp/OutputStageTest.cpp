/*
 * Tests what happens to the sound after synthesis: the echo taps, the volume ramp and tremolo of
 * the core, the resampler and the level meter. Most expectations come from a plain model written
 * beside the check, such as a direct feedback recursion or a sample-by-sample position count, or
 * from numbers worked out for 44100 Hz. Several tests feed the same signal in blocks of different
 * lengths, because these stages keep state between calls and the block length must not show in the
 * result. The core tests render a held note through the fixture and compare levels in chosen
 * windows.
 */
#include "CoreFixture.h"

#include "engine/dsp/CubicInterpolator.h"
#include "engine/dsp/DelayTaps.h"
#include "engine/dsp/LevelMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (DelayTaps, DelaysScaleWithTheRate)
{
    struct Case { double rate; std::vector<uint32_t> even, odd; uint32_t longest; };
    // The delays are those at 44100 Hz scaled and rounded to the nearest sample: 662 * 48000 /
    // 44100 is 720.5, hence 721. The longest is the last odd tap at each rate.
    const Case cases[] = {
        { 44100.0, { 662, 906, 1240, 1697 }, { 774, 1060, 1451, 1986 }, 1986 },
        { 48000.0, { 721, 986, 1350, 1847 }, { 842, 1154, 1579, 2162 }, 2162 },
        { 96000.0, { 1441, 1972, 2699, 3694 }, { 1685, 2307, 3159, 4323 }, 4323 },
    };
    for (const auto& c : cases)
    {
        DelayTaps taps;
        taps.setSampleRate (c.rate);
        for (int t = 0; t < 4; ++t)
        {
            EXPECT_EQ (taps.getTaps (0)[size_t (t)].delay, c.even[size_t (t)]) << c.rate;
            EXPECT_EQ (taps.getTaps (1)[size_t (t)].delay, c.odd[size_t (t)]) << c.rate;
        }
        EXPECT_EQ (taps.getMaxTapDelay(), c.longest);
    }
}

TEST (DelayTaps, ImpulseResponseIsTheFedBackEchoWhateverTheBlockLength)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        DelayTaps reference;
        reference.setSampleRate (rate);
        const int n = 12000;
        // y[k] = x[k] + sum g y[k - d], per parity
        std::vector<std::vector<double>> expected (2, std::vector<double> (n, 0.0));
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < n; ++k)
            {
                double y = k == 0 ? 1.0 : 0.0;
                // The taps read earlier outputs, not inputs, so each echo is itself echoed.
                // Samples before the start count as silence.
                for (const auto& tap : reference.getTaps (s))
                    if (k >= int (tap.delay))
                        y += tap.gain * expected[size_t (s)][size_t (k) - tap.delay];
                expected[size_t (s)][size_t (k)] = y;
            }

        // The lengths go from single samples, through one just below and one equal to the shortest
        // delay at 44100 Hz (662), to blocks longer than the longest delay, where a block's echoes
        // depend on samples of the same block.
        for (int block : { 1, 100, 661, 662, 5000, n })
            for (int channels : { 2, 3 })
            {
                DelayTaps taps;
                taps.setSampleRate (rate);
                juce::AudioSampleBuffer buffer (channels, n);
                buffer.clear();
                for (int c = 0; c < channels; ++c)
                    buffer.setSample (c, 0, 1.0f);
                for (int start = 0; start < n; start += block)
                    taps.process (buffer.getArrayOfWritePointers(), channels, start, std::min (block, n - start));
                // A third channel must behave as the first, since the taps are chosen by the
                // parity of the channel.
                for (int c = 0; c < channels; ++c)
                    for (int k = 0; k < n; ++k)
                        ASSERT_NEAR (buffer.getSample (c, k), expected[size_t (c % 2)][size_t (k)], 1e-6)
                            << rate << " block " << block << " channel " << c << " sample " << k;
            }
        EXPECT_NEAR (expected[0][reference.getTaps (0)[0].delay], 0.069877, 1e-6); // the first echo
    }
}

TEST (DelayTaps, EchoesAfterALongSilenceAreThoseOfFreshTaps)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        // The second burst starts at sample 223500, which is 268 samples into a block of 512, so
        // sound returns in the middle of a block.
        const int burst = 3000, silence = 5 * 44100, after = 6000, block = 512;
        juce::AudioSampleBuffer played (2, burst + silence + after), fresh (2, after);
        played.clear();
        fresh.clear();
        for (int k = 0; k < 200; ++k)
        {
            const float x = std::sin (0.05f * float (k));
            for (int c = 0; c < 2; ++c)
            {
                played.setSample (c, k, x);
                // The second burst has the opposite sign to the first, and the fresh taps get the
                // same negated signal.
                played.setSample (c, burst + silence + k, -x);
                fresh.setSample (c, k, -x);
            }
        }
        DelayTaps taps, reference;
        taps.setSampleRate (rate);
        reference.setSampleRate (rate);
        for (int start = 0; start < played.getNumSamples(); start += block)
            taps.process (played.getArrayOfWritePointers(), 2, start, std::min (block, played.getNumSamples() - start));
        reference.process (fresh.getArrayOfWritePointers(), 2, 0, after);

        EXPECT_GT (played.getMagnitude (0, 200, burst), 0.01f); // the burst's echoes sounded
        // The 5000 samples before the second burst must be exactly zero. That is longer than the
        // longest delay at either rate (1986 and 2162), so no tap can bring back anything of the
        // first burst.
        EXPECT_EQ (played.getMagnitude (0, burst + silence - 5000, 5000), 0.0f);
        // Exact equality also holds the blocks of 512 to the result of one call over all 6000
        // samples.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < after; ++k)
                ASSERT_EQ (played.getSample (c, burst + silence + k), fresh.getSample (c, k)) << rate << " channel " << c << " sample " << k;
    }
}

TEST (DSPCoreOutput, MonoIsDryAndStereoEchoesDifferently)
{
    auto tone = ToneFixtures::makeSine (440.0f, 2048.0f, 30);
    CoreFixture mono, stereo;
    mono.install (tone.get());
    stereo.install (tone.get());
    mono.core->noteOn (69, 1.0f);
    stereo.core->noteOn (69, 1.0f);
    const auto m = mono.render (4096, 1);
    const auto s = stereo.render (4096, 2);
    // The shortest delay is 662 samples, so up to here both stereo channels must equal the mono
    // render bit for bit.
    for (int i = 0; i < 662; ++i)
    {
        ASSERT_EQ (s.getSample (0, i), m.getSample (0, i));
        ASSERT_EQ (s.getSample (1, i), m.getSample (0, i));
    }
    // At sample 700 only the first even tap has an echo to give, of sample 38; the next even delay
    // is 906. The right channel is still dry, as its first delay is 774.
    EXPECT_NEAR (s.getSample (0, 700), m.getSample (0, 700) + 0.069877f * m.getSample (0, 700 - 662), 1e-6f);
    EXPECT_EQ (s.getSample (1, 700), m.getSample (0, 700));
    // At sample 800 the first odd tap brings sample 26, and the next odd delay is 1060.
    EXPECT_NEAR (s.getSample (1, 800), m.getSample (0, 800) + 0.037626f * m.getSample (0, 800 - 774), 1e-6f);
}

TEST (DSPCoreOutput, SilencedVoicesLeaveTheirMixedBlockAndTheEchoesToRingOut)
{
    auto tone = ToneFixtures::makeSine (440.0f, 2048.0f, 300);
    CoreFixture f;
    f.install (tone.get());
    f.core->noteOn (69, 1.0f);
    f.render (4096 + 100, 2); // 100 samples into a voice block
    f.core->allNotesOff();
    // The voice must let go of the tone at once, although its last block is still to be heard.
    EXPECT_EQ (tone->voiceCount.load(), 0);
    const auto out = f.render (4096, 2);
    // 4196 samples are eight blocks of 512 and 100 samples of a ninth, which leaves 412 to play.
    EXPECT_GT (out.getMagnitude (0, 0, 412), 0.1f);        // the rest of the block already mixed
    EXPECT_GT (out.getMagnitude (0, 412, 2000), 0.001f);   // echoes of what was played
    EXPECT_GT (out.getMagnitude (1, 412, 2000), 0.001f);
    const auto later = f.render (44100, 2);
    EXPECT_LT (later.getMagnitude (0, 44100 - 4096, 4096), 1e-6f); // and they die away
}

TEST (DSPCoreOutput, MasterVolumeRampsOverTenMilliseconds)
{
    CoreFixture f;
    f.core->setMasterVolume (0.0f);
    // The partial lies exactly on bin 82, about 441.4 Hz. Giving the frames a fundamental of 440
    // Hz makes note 69 play them at a ratio of 1, so the partial stays on its bin and the level is
    // steady enough to measure.
    auto tone = ToneFixtures::makeSine (82.0f * 44100.0f / 8192.0f, 2048.0f, 3000);
    for (auto& frame : tone->partialSets[0]->frames)
        frame.fundamental = 440.0f;
    f.install (tone.get());
    f.core->noteOn (69, 1.0f);
    // This stretch is discarded so that the onset of the note does not enter the reference level.
    f.render (8192);
    const float before = f.render (2048).getMagnitude (0, 0, 2048);
    f.core->setMasterVolume (-60.0f);
    const auto ramp = f.render (2048);
    // The ramp takes 441 samples at 44100 Hz. An even ramp would still be at about 0.77 after 100
    // of them, whereas a jump would fail here.
    EXPECT_GT (ramp.getMagnitude (0, 0, 100), before * 0.7f);
    // From sample 441 on the gain must be that of -60 dB, 0.001, within ten percent either way.
    EXPECT_LT (ramp.getMagnitude (0, 441, 1500), before * 0.0011f);
    EXPECT_GT (ramp.getMagnitude (0, 441, 1500), before * 0.0009f);
}

TEST (DSPCoreOutput, FullTremoloDipsToAHalfPercentOfTheLevelAtItsTrough)
{
    CoreFixture f;
    auto tone = ToneFixtures::makeSine (82.0f * 44100.0f / 8192.0f, 2048.0f, 3000);
    for (auto& frame : tone->partialSets[0]->frames)
        frame.fundamental = 440.0f;
    // As in the volume test, the tone sits on bin 82 and note 69 plays it at its own pitch, apart
    // from the vibrato.
    f.install (tone.get());
    f.core->setModulationRate (1.0f);
    f.core->setModulationIntensity (1.0f); // depth 0.995, and a vibrato of an octave
    f.core->noteOn (69, 1.0f);             // the modulation phase starts at 0 with the first note
    const auto out = f.render (46000);
    // Phases 0.5 and 1, where the vibrato passes its centre alike.
    const float trough = out.getMagnitude (0, 22050 - 300, 600);
    // At 1 Hz phase 0.5 falls on sample 22050 and phase 1 on 44100. Each window spans 300 samples
    // either side, about six periods of the tone, so it holds a full peak.
    const float crest = out.getMagnitude (0, 44100 - 300, 600);
    // A depth of 0.995 leaves 0.005 at the trough. If the dip is a raised cosine, the level at the
    // edges of the window is only about 0.0055, within the tolerance.
    EXPECT_NEAR (trough / crest, 0.005f, 0.001f);
}

TEST (CubicInterpolator, KeepsDirectCurrentAndFrequency)
{
    for (float outRate : { 32000.0f, 48000.0f, 96000.0f })
    {
        CubicInterpolator resampler;
        resampler.reset (44100.0f, outRate);
        const int inputs = 44100;
        std::vector<float> dc (size_t (inputs), 0.5f);
        std::vector<float> sine (size_t (inputs), 0.0f);
        for (int i = 0; i < inputs; ++i)
            sine[size_t (i)] = float (std::sin (2.0 * M_PI * 1000.0 * i / 44100.0));
        // The room is a little more than one second of output, so the input runs out first and all
        // of it must be used.
        std::vector<float> out (size_t (outRate) + 16);

        // Both counts go in as what is available and come back as what was used and made.
        uint32_t in = inputs, wanted = uint32_t (out.size());
        resampler.process (out.data(), dc.data(), in, wanted);
        EXPECT_EQ (in, uint32_t (inputs));
        EXPECT_NEAR (double (wanted), outRate, 2.0);
        // The first outputs are left out, since samples from before the input can still weigh in
        // there.
        for (uint32_t i = 16; i < wanted; ++i)
            ASSERT_NEAR (out[i], 0.5f, 2e-3f) << outRate << " sample " << i;

        // The sine starts from a reset state, and both counts are set again because the first call
        // overwrote them.
        resampler.reset (44100.0f, outRate);
        in = inputs;
        wanted = uint32_t (out.size());
        resampler.process (out.data(), sine.data(), in, wanted);
        const int n = int (wanted) - 100;
        EXPECT_NEAR (amplitudeAt (out.data() + 100, n, 1000.0, outRate), 1.0, 0.02) << outRate;
        // The window is about a second long, so a true 1000 Hz sine runs some ten cycles against
        // 1010 Hz and nearly cancels. A shifted pitch would show here.
        EXPECT_LT (amplitudeAt (out.data() + 100, n, 1010.0, outRate), 0.05) << outRate;
    }
}

// Silence into a silent history is counted rather than interpolated: the counts and outputs
// must be those of the sample loop, whose position steps are modelled here.
TEST (CubicInterpolator, SilenceTakesAsManySamplesAsTheLoop)
{
    for (float outRate : { 22050.0f, 32000.0f, 48000.0f, 96000.0f })
    {
        CubicInterpolator resampler;
        resampler.reset (44100.0f, outRate);
        std::vector<float> input (2048, 0.0f), out (4096, 1.0f);
        for (int i = 0; i < 20; ++i)
            input[size_t (i)] = 0.25f; // history not silent at first
        // Kept across calls, as the resampler's own position must be. Its values are whole numbers
        // far below 2^24, which a float holds exactly, so the counts can be compared for equality.
        float position = 0.0f;
        uint32_t seed = 7;
        for (int call = 0; call < 3000; ++call)
        {
            // Long calls and calls of a sample or two, which end anywhere in the position's cycle.
            seed = seed * 1103515245u + 12345u;
            // Either count may be zero, and either side may run out first. The long calls stay
            // within the buffers: at most 699 inputs and 899 outputs.
            const uint32_t available = (seed >> 8) % (call % 2 == 0 ? 700 : 3), wanted = (seed >> 20) % (call % 3 == 0 ? 900 : 3);
            // Only the first call reads the 20 samples that are not zero; later ones start at
            // 1000, in silence.
            const float* source = input.data() + (call == 0 ? 0 : 1000);
            uint32_t used = available, made = wanted;
            resampler.process (out.data(), source, used, made);

            uint32_t expectUsed = 0, expectMade = 0;
            while (expectUsed < available && expectMade < wanted)
            {
                // Going up, each step makes an output and only some use an input. At 48000 the
                // position goes 0, 44100, then 88200 - 48000 = 40200, so two outputs use one
                // input.
                if (outRate > 44100.0f)
                {
                    ++expectMade;
                    position += 44100.0f;
                    if (position >= outRate)
                    {
                        position -= outRate;
                        ++expectUsed;
                    }
                }
                else
                {
                    // Going down, each step uses an input. At 32000 the first three inputs give an
                    // output each, and the fourth, from 36300 to 4300, gives none.
                    ++expectUsed;
                    position -= outRate;
                    if (position < 0.0f)
                    {
                        position += 44100.0f;
                        ++expectMade;
                    }
                }
            }
            ASSERT_EQ (used, expectUsed) << outRate << " call " << call;
            ASSERT_EQ (made, expectMade) << outRate << " call " << call;
            // The samples are checked from the fourth call on, once the opening 0.25 values have
            // had time to leave the history.
            for (uint32_t i = 0; i < made && call > 2; ++i)
                ASSERT_EQ (out[i], 0.0f) << outRate << " call " << call;
        }
    }
}

TEST (LevelMeasurement, PeaksDecayAndClipsHold)
{
    LevelMeasurement meter;
    meter.setSampleRate (44100.0f);
    EXPECT_NEAR (meter.getDecay(), 0.99984884f, 1e-7f);
    EXPECT_EQ (meter.getHoldSamples(), 88200);

    juce::AudioSampleBuffer buffer (3, 30460);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, -1.0f);
    buffer.setSample (2, 0, 1.0f);
    meter.process (buffer);
    // The peak is held as a square, so 0.5 starts as 0.25 and decibels are ten times the
    // logarithm.
    EXPECT_NEAR (10.0 * std::log10 (meter.getPeak (0) / 0.25f), -20.0, 0.05); // 20 dB in about 30460 samples
    EXPECT_EQ (meter.getClipCounter (0), 0);
    // The clip at sample 0 sets the counter to 88200, two seconds, and the other 30459 samples of
    // the buffer count it down. The sample is -1.0, so negative full scale clips too.
    EXPECT_EQ (meter.getClipCounter (1), 88200 - 30459);
    EXPECT_EQ (meter.getPeak (2), 0.0f); // only two channels are measured
    buffer.clear();
    meter.process (buffer); // silent: decayed in one step
    EXPECT_NEAR (10.0 * std::log10 (meter.getPeak (0) / 0.25f), -40.0, 0.05);
    EXPECT_EQ (meter.getClipCounter (1), 88200 - 30459 - 30460);
    meter.process (buffer);
    // 27281 were left before this buffer of 30460, so the counter must stop at zero and not go
    // negative.
    EXPECT_EQ (meter.getClipCounter (1), 0);
}

TEST (LevelMeasurement, PeakFallsToZeroInsteadOfStayingDenormal)
{
    for (int blockSize : { 512, 1, 333 })
    {
        LevelMeasurement meter;
        meter.setSampleRate (44100.0f);
        juce::AudioSampleBuffer block (2, blockSize);
        block.clear();
        block.setSample (0, 0, 1.0f);
        // 1e-19 squared is 1e-38, and the smallest normal float is about 1.18e-38.
        block.setSample (1, 0, 1.0e-19f); // its square is already below the normal range
        meter.process (block);
        EXPECT_EQ (meter.getPeak (1), 0.0f) << blockSize;
        block.clear();
        // From 1.0 the decay reaches the subnormal range after about 13 seconds, so 20 are enough.
        // Multiplying a small subnormal by 0.99985 can round back to the same value, so decay
        // alone need not reach zero.
        for (int done = 0; done < 44100 * 20; done += blockSize)
            meter.process (block);
        EXPECT_EQ (meter.getPeak (0), 0.0f) << blockSize;
    }
}

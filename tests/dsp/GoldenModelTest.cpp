/*
 * Checks the fast VoiceSynthesiser against GoldenVoice, a direct evaluation in double precision.
 * For each parameter case both get the same six sources, two from each of three tone colours, and
 * render 30 blocks in step while the frequency wobbles. Both carry state from block to block, so
 * they must be called once per block each, in the same order. The largest difference is then held
 * against the peak.
 */
#include "GoldenVoice.h"
#include "ToneFixtures.h"

#include "engine/dsp/Voice.h"
#include "engine/dsp/VoiceSynthesiser.h"
#include "engine/tonecolor/WindowCache.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ToneFixtures;

namespace
{
    // Frames whose partial count, levels and pitch drift over time; every fourth frame lacks
    // the top partials, so interpolation meets frames of different sizes.
    std::unique_ptr<PartialSet> driftingSet (float f0, uint32_t partials, int32_t loopMode, float frameStep)
    {
        auto set = std::make_unique<PartialSet>();
        const uint32_t frames = 24;
        set->allocateFrames (frames);
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float fi = f0 * (1.0f + 0.002f * float (i));
            std::vector<Partial> ps;
            // With 14 partials, frames 3, 7, 11 and so on have only 11, so partials 12 to 14 lose
            // their counterpart on entering such a frame and regain it on leaving.
            const uint32_t count = i % 4 == 3 ? partials - 3 : partials;
            // Each partial is stretched slightly above its harmonic, by 0.9 percent at h = 13, so
            // code that assumed exact multiples of the fundamental would be off.
            for (uint32_t h = 0; h < count; ++h)
                ps.push_back ({ fi * float (h + 1) * (1.0f + 0.0007f * float (h)), 300.0f / float (h + 1) * (1.0f + 0.05f * float ((i + h) % 5)), 0.3f * float ((h * 7 + i) % 11) });
            set->frames[i] = makeFrame (fi, ps);
            set->frames[i].frameGain = 1.0f + 0.01f * float (i);
        }
        set->loopMode = loopMode;
        set->loopStart = 6;
        set->loopEnd = 18;
        set->startFrame = 2;
        set->frameStep = frameStep;
        return set;
    }

    // Two zones per tone colour with a crossfade gap between them.
    std::unique_ptr<ToneColor> twoZoneTone (float f0, int32_t loopMode, float frameStep)
    {
        std::vector<KeyZone> zones;
        // Keys 58 to 63 belong to neither zone and blend both. The second zone differs in pitch,
        // partial count, loop and step, so mixing up the two would show.
        zones.push_back ({ 0, 57, driftingSet (f0, 14, loopMode, frameStep) });
        zones.push_back ({ 64, 127, driftingSet (f0 * 1.5f, 9, PartialSet::forwardLoop, 0.75f) });
        return makeKeySplit (std::move (zones));
    }
}

TEST (GoldenModel, FastVoiceBlocksAgreeWithTheDirectFormulas)
{
    auto a = twoZoneTone (196.0f, PartialSet::forwardLoop, 1.0f);
    auto b = twoZoneTone (233.0f, PartialSet::pingPongLoop, 1.5f);
    auto c = twoZoneTone (150.0f, PartialSet::noLoop, 0.6f);

    struct Case
    {
        const char* name;
        std::array<float, 3> weights;
        float dissonance, jitter, spread;
        float frequency;
    };
    // At 2800 Hz partials 8 and up lie past the top bin, 9 and up beyond any skirt's reach.
    const Case cases[] = {
        { "plain morph", { 0.5f, 0.3f, 0.2f }, 0.0f, 0.0f, 0.0f, 262.0f },
        { "one slot", { 1.0f, 0.0f, 0.0f }, 0.0f, 0.0f, 0.0f, 262.0f },
        { "dissonance and jitter", { 0.2f, 0.2f, 0.6f }, 0.35f, 0.6f, 0.0f, 262.0f },
        { "full spreading", { 0.34f, 0.33f, 0.33f }, 0.1f, 1.0f, 0.7f, 262.0f },
        { "high voice spreading", { 0.34f, 0.33f, 0.33f }, 0.1f, 1.0f, 0.7f, 2800.0f },
    };

    SpectralConfig config;
    config.setUp (44100.0f, 8192, 2048, 512, 0);
    for (const auto& c0 : cases)
    {
        VoiceSynthesiser fast;
        ASSERT_TRUE (fast.prepare (config.window));
        Voice voice (VoiceSynthesiser::numBins, VoiceSynthesiser::windowSize);
        const ToneColor* tones[] = { a.get(), b.get(), c.get() };
        for (int32_t s = 0; s < 3; ++s)
            tones[s]->rootZone.collectSources (60, 100, voice.sources, s);
        // Key 60 lies in the gap, so each tone gives two sources: 3 * 2 = 6. A smaller number
        // would leave the crossfade untested.
        ASSERT_EQ (voice.sources.size(), 6u);
        // Cursor k follows source k, so the sources must all be collected before the cursors
        // start.
        for (uint32_t k = 0; k < voice.sources.size(); ++k)
            voice.cursors[k].start (voice.sources[k].partialSet, 1.0f);

        // The model gets the sources but none of the voice's cursors or phases, so an error in how
        // the fast code advances them isn't copied into the expected values.
        GoldenVoice golden (voice.sources);
        SynthesisParameters p;
        p.weights = c0.weights;
        p.dissonance = c0.dissonance;
        p.harmonicityJitter = c0.jitter;
        p.harmonicitySpread = c0.spread;
        const GoldenVoice::Parameters gp { c0.weights, c0.dissonance, c0.jitter, c0.spread };

        std::vector<float> out (512);
        double peak = 0.0, worst = 0.0;
        for (int block = 0; block < 30; ++block)
        {
            // The frequency moves by up to 1 percent, between about 259.4 and 264.6 Hz for 262, so
            // the phases must continue correctly across pitch changes. It is set before either
            // renders, and both use the same value.
            voice.frequency = c0.frequency * (1.0f + 0.01f * std::sin (0.7f * float (block)));
            fast.renderBlock (voice, p, out.data());
            const auto expected = golden.renderBlock (voice.frequency, gp);
            for (size_t j = 0; j < 512; ++j)
            {
                peak = std::max (peak, std::fabs (expected[j]));
                // The worst sample of all blocks counts, not an average, so a brief click at a
                // block boundary can't be hidden.
                worst = std::max (worst, std::fabs (expected[j] - out[j]));
            }
        }
        // The limit below scales with the peak, so a case that is nearly silent would say little
        // about agreement.
        ASSERT_GT (peak, 0.05) << c0.name;
        // Single-precision frequencies put a few 1e-8 of relative error into every phase step,
        // which after 30 blocks shows as about 1e-4 of the peak.
        EXPECT_LT (worst, 2e-4 * peak) << c0.name << ": peak " << peak;
    }
}

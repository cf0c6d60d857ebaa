#include "ToneFixtures.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/FrameCursor.h"
#include "engine/dsp/SpectralFrameOps.h"
#include "engine/dsp/Voice.h"
#include "engine/dsp/VoiceSynthesiser.h"
#include "engine/tonecolor/WindowCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ToneFixtures;

namespace
{
    enum class Lanes { four, eight, widest };

    // Blocks of one voice over three tone colours, rendered with lanes of four, of eight, or the
    // widest this processor has.
    std::vector<float> renderVoice (Lanes lanes, const SynthesisParameters& p, const ToneColor* const (&tones)[3])
    {
        FastMath::narrowLanesForced() = lanes == Lanes::four;
        FastMath::widestLanesBarred() = lanes == Lanes::eight;
        SpectralConfig config;
        config.setUp (44100.0f, 8192, 2048, 512, 0);
        VoiceSynthesiser synthesiser;
        const bool prepared = synthesiser.prepare (config.window);
        FastMath::narrowLanesForced() = FastMath::widestLanesBarred() = false;
        if (! prepared)
            return {};
        Voice voice (VoiceSynthesiser::numBins, VoiceSynthesiser::windowSize);
        for (int32_t s = 0; s < 3; ++s)
            tones[s]->rootZone.collectSources (60, 100, voice.sources, s);
        for (uint32_t k = 0; k < voice.sources.size(); ++k)
            voice.cursors[k].start (voice.sources[k].partialSet, 1.0f);
        std::vector<float> out (20 * 512);
        for (int block = 0; block < 20; ++block)
        {
            voice.frequency = 262.0f * (1.0f + 0.01f * std::sin (0.7f * float (block)));
            synthesiser.renderBlock (voice, p, out.data() + block * 512);
        }
        return out;
    }
}

// The four-lane forms run where AVX2 is missing, the eight-lane ones where AVX-512 is; on a
// processor with more they must still agree with the widest forms (which the golden model checks)
// to within rounding.
TEST (LaneWidth, VoiceBlocksAgreeAtEveryLaneWidth)
{
    auto harmonics = [] (float f0, uint32_t partials, uint32_t variant)
    {
        return makeSingleZone (makeHarmonicSet (f0, partials, 16, [variant] (uint32_t frame, uint32_t h)
        {
            return 300.0f / float (h + 1) * (1.0f + 0.1f * float ((frame + h + variant) % 5));
        }));
    };
    // 37 partials leave a partial group at the end of every lane loop.
    auto a = harmonics (196.0f, 37, 0), b = harmonics (198.0f, 37, 1), c = harmonics (131.0f, 23, 2);
    const ToneColor* const tones[] = { a.get(), b.get(), c.get() };

    struct Case
    {
        const char* name;
        std::array<float, 3> weights;
        float dissonance, jitter, spread;
    };
    const Case cases[] = {
        { "morph of three", { 0.5f, 0.3f, 0.2f }, 0.0f, 0.0f, 0.0f },
        { "dissonance", { 0.2f, 0.2f, 0.6f }, 0.35f, 0.0f, 0.0f },
        { "spreading", { 0.34f, 0.33f, 0.33f }, 0.1f, 0.0f, 0.7f },
    };
    for (const auto& c0 : cases)
    {
        SynthesisParameters p;
        p.weights = c0.weights;
        p.dissonance = c0.dissonance;
        p.harmonicityJitter = c0.jitter;
        p.harmonicitySpread = c0.spread;
        const auto widest = renderVoice (Lanes::widest, p, tones);
        for (Lanes lanes : { Lanes::four, Lanes::eight })
        {
            const auto narrower = renderVoice (lanes, p, tones);
            ASSERT_EQ (narrower.size(), widest.size()) << c0.name;
            double peak = 0.0, worst = 0.0;
            for (size_t j = 0; j < narrower.size(); ++j)
            {
                peak = std::max (peak, double (std::fabs (narrower[j])));
                worst = std::max (worst, double (std::fabs (narrower[j] - widest[j])));
            }
            ASSERT_GT (peak, 0.05) << c0.name;
            EXPECT_LT (worst, 1e-4 * peak) << c0.name << ", " << (lanes == Lanes::four ? "four" : "eight") << " lanes: peak " << peak;
        }
    }
}

// Without spreading, frames whose bins ascend are read only as far as a partial can still reach
// a bin; the blocks must come out exactly as when every partial is read.
TEST (VoiceBlocks, ReadingFramesOnlyAsFarAsAudibleChangesNothing)
{
    auto harmonics = [] (float f0, uint32_t variant)
    {
        return makeSingleZone (makeHarmonicSet (f0, 300, 16, [variant] (uint32_t frame, uint32_t h)
        {
            return 300.0f / float (h + 1) * (1.0f + 0.1f * float ((frame + h + variant) % 5));
        }));
    };
    auto a = harmonics (100.0f, 0), b = harmonics (101.0f, 1), c = harmonics (99.0f, 2);
    const ToneColor* const tones[] = { a.get(), b.get(), c.get() };
    auto markAscending = [&] (bool ascending)
    {
        for (const ToneColor* t : tones)
            for (auto& frame : t->partialSets[0]->frames)
                frame.binsAscend = ascending;
    };

    // At 262 Hz partials from the 85th on (bin 4137) lie above the limit: the read stops there.
    markAscending (true);
    FrameCursor cursor;
    cursor.start (a->partialSets[0].get(), 1.0f);
    cursor.position = 3.5f;
    SpectralBuffer frame;
    frame.resize (4097);
    SpectralFrameOps::interpolateFrame (cursor, frame, 262.0f, 4099.0f);
    EXPECT_GE (frame.count, 84u);
    EXPECT_LE (frame.count, 86u);

    struct Case
    {
        const char* name;
        std::array<float, 3> weights;
        float dissonance, jitter;
    };
    const Case cases[] = {
        { "morph of three", { 0.5f, 0.3f, 0.2f }, 0.0f, 0.0f },
        { "one slot", { 1.0f, 0.0f, 0.0f }, 0.0f, 0.0f },
        { "dissonance and jitter", { 0.2f, 0.2f, 0.6f }, 0.35f, 0.5f },
    };
    for (const auto& c0 : cases)
    {
        SynthesisParameters p;
        p.weights = c0.weights;
        p.dissonance = c0.dissonance;
        p.harmonicityJitter = c0.jitter;
        markAscending (true);
        const auto shortened = renderVoice (Lanes::widest, p, tones);
        markAscending (false);
        const auto whole = renderVoice (Lanes::widest, p, tones);
        ASSERT_EQ (shortened.size(), whole.size()) << c0.name;
        for (size_t j = 0; j < whole.size(); ++j)
            ASSERT_EQ (shortened[j], whole[j]) << c0.name << " sample " << j;
    }
}

#include "tests/tonefile/ToneFileTestSupport.h"
#include "tests/tonefile/ToneFixtures.h"

#include <cmath>

using namespace ToneFileTestSupport;
namespace W = ToneFileWriter;

namespace
{
    // A small file that still holds every kind of chunk: one set of 3 frames of 2 partials with a
    // 64-point analysis, so that the envelope stays short and a sweep over its bytes stays quick.
    juce::MemoryBlock smallFile (const W::ChunkStyle& style, bool sourceForm)
    {
        ToneColor tone;
        tone.name = "small";
        tone.icon = ToneFixtures::icon();
        auto set = ToneFixtures::partialSet (3, 2, 220.0f);
        set->config.setUp (44100.0f, 64, 64, 16, 0);
        set->spectralEnvelope.assign (33, 0.5f);
        if (sourceForm)
        {
            auto& r = set->sourceRecording;
            r.sampleRate = 44100.0;
            r.lengthInSamples = 64;
            r.channels.assign (1, std::vector<int32_t> (64));
            for (int i = 0; i < 64; ++i)
                r.channels[0][(size_t) i] = (i % 16 - 8) * (1 << 24);
        }
        tone.partialSets.push_back (std::move (set));
        tone.rootZone.split = ZoneNode::byKey;
        auto child = std::make_unique<ZoneNode>();
        child->keyHigh = 80;
        child->partialSet = tone.partialSets[0].get();
        tone.rootZone.addChild (std::move (child));

        W::Options options;
        options.style = style;
        options.sourceForm = sourceForm;
        options.partialSetVersion = sourceForm ? 2 : 1;
        return W::writeToneColor (tone, options);
    }

    // What the synthesis relies on in whatever a reader accepted.
    void expectUsable (const ToneColor& tone)
    {
        for (const auto& set : tone.partialSets)
        {
            ASSERT_LT (set->loopStart, set->loopEnd);
            ASSERT_LE (set->loopEnd, set->frameCount);
            ASSERT_LT (set->startFrame, set->frameCount);
            ASSERT_EQ (set->frames.size(), set->frameCount);
            for (const auto& frame : set->frames)
            {
                ASSERT_LE (frame.count, PartialSet::maxPartials);
                ASSERT_GT (frame.fundamental, 0.0f);
                ASSERT_TRUE (std::isfinite (frame.frameGain) && std::isfinite (frame.setGain));
                for (uint32_t i = 0; i < frame.count; ++i)
                    ASSERT_TRUE (std::isfinite (frame.amplitude[i]) && std::isfinite (frame.bin[i]));
            }
        }
    }

    struct SweepCase
    {
        std::string name;
        W::Flags flags;
        bool fallbackStyle;
        bool sourceForm;
    };

    juce::MemoryBlock fileOf (const SweepCase& c)
    {
        return smallFile (c.fallbackStyle ? W::ChunkStyle::fallback() : W::ChunkStyle::uniform (c.flags), c.sourceForm);
    }
}

class CorruptedToneFile : public ::testing::TestWithParam<SweepCase>
{
};

TEST_P (CorruptedToneFile, EveryTruncationIsRefused)
{
    const auto& c = GetParam();
    const auto bytes = fileOf (c);
    ToneColor whole;
    ASSERT_TRUE (readBytes (bytes, whole, c.sourceForm));

    for (size_t size = 0; size < bytes.getSize(); ++size)
    {
        ToneColor tone;
        EXPECT_FALSE (readBytes (juce::MemoryBlock (bytes.getData(), size), tone, c.sourceForm)) << size;
    }
}

TEST_P (CorruptedToneFile, FlippedBytesAreRefusedOrUsable)
{
    const auto& c = GetParam();
    const auto bytes = fileOf (c);
    int accepted = 0;
    for (size_t at = 0; at < bytes.getSize(); ++at)
    {
        for (int mask : { 0x01, 0x80, 0xff })
        {
            auto changed = bytes;
            changed[at] = (char) (changed[at] ^ mask);
            ToneColor tone;
            if (readBytes (changed, tone, c.sourceForm))
            {
                ++accepted;
                expectUsable (tone);
            }
            ToneColor header;
            MorvellanDataFile::ChunkReader reader (streamOf (changed).release(), true, true);
            c.sourceForm ? MorvellanDataFile::readToneSourceFileHeader (reader, header)
                         : MorvellanDataFile::readToneFileHeader (reader, header);
        }
    }
    RecordProperty ("accepted", accepted);
}

INSTANTIATE_TEST_SUITE_P (
    Styles, CorruptedToneFile,
    ::testing::Values (SweepCase { "plain", {}, false, false },
                       SweepCase { "scrambled", { true, false, {} }, false, false },
                       SweepCase { "compressed", { false, true, {} }, false, false },
                       SweepCase { "fallback", {}, true, false },
                       SweepCase { "source_plain", {}, false, true },
                       SweepCase { "source_fallback", {}, true, true }),
    [] (const auto& testCase) { return testCase.param.name; });

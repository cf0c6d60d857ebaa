/*
 * Damages small valid tone files systematically, in several storage styles and both file forms,
 * and checks what the readers make of them. Every shorter prefix has to be refused. A file with
 * one changed byte may still be accepted, as the change can turn one valid value into another, but
 * then the tone must keep the limits that expectUsable lists.
 */
#include "tests/tonefile/ToneFileTestSupport.h"
#include "tests/tonefile/ToneFixtures.h"

#include <cmath>

using namespace ToneFileTestSupport;
namespace W = ToneFileWriter;

namespace
{
    // What the synthesis relies on in whatever a reader accepted.
    void expectUsable (const ToneColor& tone)
    {
        // A failing ASSERT leaves only this helper, so the sweep goes on with the next damaged
        // file.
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

    void PrintTo (const SweepCase& c, std::ostream* os) { *os << c.name; }

    juce::MemoryBlock fileOf (const SweepCase& c)
    {
        // The flags count only when the fallback style isn't chosen.
        return ToneFixtures::smallToneFile (c.fallbackStyle ? W::ChunkStyle::fallback() : W::ChunkStyle::uniform (c.flags), c.sourceForm);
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
    // The undamaged file must be readable, or the refusals below would prove nothing.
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
        // The masks flip the lowest bit, the highest bit and the whole byte. Each starts from a
        // fresh copy, so damage never adds up.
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
            // The header-only reader sees the same bytes. Its result isn't checked, since either
            // answer can be right; it only has to return.
            ToneColor header;
            MorvellanDataFile::ChunkReader reader (streamOf (changed).release(), true, true);
            c.sourceForm ? MorvellanDataFile::readToneSourceFileHeader (reader, header)
                         : MorvellanDataFile::readToneFileHeader (reader, header);
        }
    }
    // The number is recorded for information and no limit is set on it.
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

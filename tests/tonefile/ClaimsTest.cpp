// Files whose counts and lengths claim more than their bytes hold: each is refused, and the
// reading stops before it has spent much more than the file's own size.
#include "tests/tonefile/ToneFileTestSupport.h"
#include "tests/tonefile/ToneFixtures.h"

#include "engine/datafile/ToneFileFormat.h"

#include <functional>

using namespace ToneFileTestSupport;
namespace W = ToneFileWriter;
namespace F = MorvellanDataFile;

namespace
{
    // Compressed but not scrambled, with no start state given. Long runs of equal bytes then
    // shrink to almost nothing on disk, which is how a small file can ask for a great deal of
    // decoding.
    const W::Flags compressed { false, true, std::nullopt };

    // A ".tonesrc" file of the two-set fixture, stored plain so that its FLAC streams can be found.
    juce::MemoryBlock sourceFile (const std::function<void (ToneColor&)>& change = [] (ToneColor&) {})
    {
        // The change is made to the tone before it is written, so the file around the altered
        // value is still well formed and only that value can be the reason for a refusal. The
        // fixture, the source form and partial set version 2 go together here.
        auto tone = ToneFixtures::twoSetToneColor (true);
        change (*tone);
        W::Options options;
        options.sourceForm = true;
        options.partialSetVersion = 2;
        return W::writeToneColor (*tone, options);
    }

    uint8_t* firstFlacStream (juce::MemoryBlock& file)
    {
        auto* bytes = static_cast<uint8_t*> (file.getData());
        // Adding to i instead of subtracting from the size keeps the unsigned arithmetic from
        // wrapping when the file is shorter than 26 bytes; the loop then simply doesn't run.
        for (size_t i = 0; i + 26 < file.getSize(); ++i)
            if (std::memcmp (bytes + i, "fLaC", 4) == 0)
                return bytes + i;
        // ADD_FAILURE marks the test as failed but doesn't leave the function, so the start of the
        // file is returned to give the caller a pointer into the buffer.
        ADD_FAILURE() << "no FLAC stream";
        return bytes;
    }

    juce::MemoryBlock withClaimedSamples (uint64_t samples)
    {
        auto file = sourceFile();
        // The claim is patched into the finished file, so the audio frames stay as they were and
        // only the stated length differs. A fatal ASSERT can't be used in a function that returns
        // a value, hence EXPECT.
        EXPECT_TRUE (W::claimFlacLength (file, samples));
        return file;
    }

    // The fixture's recording with one byte of its first audio frame changed.
    juce::MemoryBlock withDamagedFlacFrame()
    {
        auto file = sourceFile();
        auto* flac = firstFlacStream (file);
        const auto* end = static_cast<uint8_t*> (file.getData()) + file.getSize();
        // The search starts behind the "fLaC" marker (4 bytes), the metadata block header (4) and
        // the STREAMINFO block (34), so those can't be mistaken for a frame. The bound keeps
        // p[12], changed below, inside the file. The mask ignores the last bit of the second byte,
        // which tells fixed from variable block sizes, so ff f8 and ff f9 both match.
        for (auto* p = flac + 4 + 4 + 34; p + 16 < end; ++p)
            if (p[0] == 0xff && (p[1] & 0xfe) == 0xf8)   // the first frame's sync code
            {
                // XOR with a non-zero value changes the byte whatever it held. A FLAC frame
                // carries a checksum, so the decoder can notice the change.
                p[12] ^= 0x5a;
                return file;
            }
        ADD_FAILURE() << "no FLAC frame";
        return file;
    }

    // A ".tone" file whose header holds the given raw name bytes (with no terminating zero
    // added) and an icon chunk given as stored bytes.
    juce::MemoryBlock withHeader (const juce::MemoryBlock& name, const juce::MemoryBlock& storedIcon)
    {
        // The fields are the header version, the name, an identifier count of 0 and the icon
        // chunk. The icon comes already encoded and is appended as it is, so an empty block means
        // a header with no icon chunk.
        auto header = W::Chunk (F::headerChunk).int32 (2).bytes (name.getData(), name.getSize()).int32 (0)
                          .bytes (storedIcon.getData(), storedIcon.getSize());
        // The zone tree is made from an empty tone and points at no partial set, so the file needs
        // none.
        return W::file (W::rootChunk (false, { header, W::zoneTreeChunk (ToneColor(), {}) }, {}));
    }

    juce::MemoryBlock png()
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (ToneFixtures::icon(), out);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock storedIcon (juce::MemoryBlock content, W::Flags flags = {})
    {
        // The result includes the chunk's own header, which lets withHeader append it as plain
        // bytes.
        return W::iconChunk (content, flags).encode();
    }

    juce::MemoryBlock nameOf (const juce::String& text)
    {
        // getNumBytesAsUTF8 leaves out the terminating zero, so one more byte is copied: "n" gives
        // two bytes.
        juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
        return bytes;
    }

    // One partial set claiming frameCount frames that are all empty, stored compressed, so that
    // a few kilobytes of file stand for millions of frames.
    juce::MemoryBlock manyEmptyFrames (uint32_t frameCount)
    {
        const auto tone = ToneFixtures::twoSetToneColor();
        // Only the partial set is compressed. 4096 frames must still be accepted, while 262144 (1
        // << 18) must be refused although the file grows very little.
        return W::file (W::rootChunk (false, { W::headerChunk (*tone, {}),
                                               W::emptyFramesPartialSetChunk (*tone->partialSets[0], frameCount, compressed),
                                               W::zoneTreeChunk (ToneColor(), {}) }, {}));
    }

    struct ClaimCase
    {
        std::string name;
        // The file is built when the test runs, not while the cases are being registered, so
        // failures inside the helpers count against the right test.
        std::function<juce::MemoryBlock()> make;
        bool accepted = false;
        bool sourceForm = false;
    };

    void PrintTo (const ClaimCase& c, std::ostream* os) { *os << c.name; }
}

class ClaimingToneFile : public ::testing::TestWithParam<ClaimCase>
{
};

TEST_P (ClaimingToneFile, IsRefusedWithinItsBudget)
{
    const auto& c = GetParam();
    const auto bytes = c.make();
    ToneColor tone;
    // The reader takes over the released stream. The last argument is true where the data begins
    // with the file's magic; readers of child chunks pass false.
    F::ChunkReader reader (streamOf (bytes).release(), true, true);
    EXPECT_EQ (c.sourceForm ? F::readToneSourceFile (reader, tone) : F::readToneFile (reader, tone), c.accepted);
    // This is checked for accepted and refused files alike: a refusal that comes only after the
    // work has been done would still fail.
    EXPECT_LE (reader.getBudget().getUsed(), DecodeBudget::forFileSize ((juce::int64) bytes.getSize()));
}

// The recording has 300 samples, so a claim of 301 is one too many and 299 one too few. A claim of
// 0 is FLAC's way of saying that the length is unknown, so there is nothing to contradict. The
// values after the function are accepted and sourceForm, both false when left out.
INSTANTIATE_TEST_SUITE_P (
    Cases, ClaimingToneFile,
    ::testing::Values (
        ClaimCase { "recording_as_stored", [] { return sourceFile(); }, true, true },
        ClaimCase { "recording_of_unknown_length", [] { return withClaimedSamples (0); }, true, true },
        // Fewer samples decode than claimed: once read as silence, now a refusal.
        ClaimCase { "recording_one_sample_short", [] { return withClaimedSamples (301); }, false, true },
        ClaimCase { "recording_one_sample_over", [] { return withClaimedSamples (299); }, false, true },
        ClaimCase { "recording_claims_16M_samples", [] { return withClaimedSamples (1u << 24); }, false, true },
        ClaimCase { "recording_frame_damaged", [] { return withDamagedFlacFrame(); }, false, true },
        ClaimCase { "level_1000_dB", [] { return sourceFile ([] (ToneColor& tone) { tone.partialSets[1]->levelDb = 1000.0f; }); }, false, true },
        ClaimCase { "source_name_at_the_cap", [] { return sourceFile ([] (ToneColor& tone) {
                        // The cap counts the terminating zero: maxTextBytes - 1 letters and the
                        // zero fill it exactly, and one letter more, as in the next case, is
                        // refused.
                        tone.partialSets[0]->sourceName = juce::String::repeatedString ("s", F::Limits::maxTextBytes - 1); }); }, true, true },
        ClaimCase { "source_name_past_the_cap", [] { return sourceFile ([] (ToneColor& tone) {
                        tone.partialSets[0]->sourceName = juce::String::repeatedString ("s", F::Limits::maxTextBytes); }); }, false, true },
        ClaimCase { "name_at_the_cap", [] { return withHeader (nameOf (juce::String::repeatedString ("n", F::Limits::maxTextBytes - 1)), storedIcon (png())); }, true },
        ClaimCase { "name_past_the_cap", [] { return withHeader (nameOf (juce::String::repeatedString ("n", 1 << 20)), storedIcon (png())); } },
        ClaimCase { "name_without_end", [] { return withHeader (juce::MemoryBlock (1 << 16, false), {}); } },
        ClaimCase { "name_not_utf8", [] { return withHeader (juce::MemoryBlock ("\xc3\x28\0", 3), storedIcon (png())); } },
        ClaimCase { "icon_compressed", [] { return withHeader (nameOf ("n"), storedIcon (png(), compressed)); }, true },
        ClaimCase { "icon_inflates_past_its_cap", [] {
                        auto content = png();
                        // The zeros alone are as long as the cap, so with the PNG in front the
                        // content exceeds it whatever the PNG's size, and zeros compress to very
                        // little.
                        content.append (juce::MemoryBlock ((size_t) F::Limits::maxIconBytes, true).getData(), (size_t) F::Limits::maxIconBytes);
                        return withHeader (nameOf ("n"), storedIcon (content, compressed)); } },
        ClaimCase { "frames_4096", [] { return manyEmptyFrames (4096); }, true },
        ClaimCase { "frames_262144_empty", [] { return manyEmptyFrames (1u << 18); } }),
    [] (const auto& testCase) { return testCase.param.name; });

TEST (DecodeBudget, FollowsTheFileSizeUpToItsCap)
{
    EXPECT_EQ (DecodeBudget::forFileSize (1000), 1000 * DecodeBudget::bytesPerFileByte + DecodeBudget::slackBytes);
    // JUCE streams report -1 when their length is unknown; such a file gets the largest budget.
    EXPECT_EQ (DecodeBudget::forFileSize (-1), DecodeBudget::maxBytes);
    EXPECT_EQ (DecodeBudget::forFileSize (juce::int64 { 1 } << 40), DecodeBudget::maxBytes);

    DecodeBudget budget (100);
    EXPECT_TRUE (budget.take (60));
    EXPECT_TRUE (budget.take (40));
    // 60 + 40 uses up the 100 exactly, yet the budget isn't spent: isSpent tells that a take was
    // refused, not that nothing is left.
    EXPECT_FALSE (budget.isSpent());
    EXPECT_FALSE (budget.take (1));
    EXPECT_TRUE (budget.isSpent());
    EXPECT_FALSE (budget.take (0));   // a spent budget stays spent
    // A negative amount is refused even by a fresh budget, as it would otherwise give allowance
    // back.
    EXPECT_FALSE (DecodeBudget (100).take (-1));
}

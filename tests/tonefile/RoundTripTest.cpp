/*
 * Writes tone colours built in memory to bytes, reads those bytes back and compares the result
 * field by field. Most of the path is shared: a fixture and a set of writer options go into
 * ToneFileWriter, the bytes go through readBytes, and expectSameToneColor judges the outcome. The
 * header-only checks drive a ChunkReader themselves, since readBytes reads the whole file. Beyond
 * plain round trips, the tests alter one part of a file, such as a version, the child order or a
 * chunk's content, and pin whether it is accepted and with what values.
 */
#include "tests/tonefile/ToneFileTestSupport.h"
#include "tests/tonefile/ToneFixtures.h"

#include "engine/datafile/ToneFileFormat.h"

using namespace ToneFileTestSupport;
namespace W = ToneFileWriter;

namespace
{
    // One combination of chunk flags and file form. sourceForm selects three things together that
    // must agree: a fixture with recordings, the writer's form and the reader's entry point.
    struct RoundTrip
    {
        bool scrambled, compressed, sourceForm;
    };

    // Becomes part of the test name, so it must be unique and keep to letters, digits and
    // underscores. { true, false, false } gives "tone_scrambled", and no flags gives "tone_plain".
    std::string nameOf (const RoundTrip& c)
    {
        return std::string (c.sourceForm ? "tonesrc" : "tone") + (c.scrambled ? "_scrambled" : "")
               + (c.compressed ? "_compressed" : "") + (c.scrambled || c.compressed ? "" : "_plain");
    }

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // RoundTrip.
    void PrintTo (const RoundTrip& c, std::ostream* os) { *os << nameOf (c); }
}

class ToneFileRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P (ToneFileRoundTrip, ReadsBackWhatWasWritten)
{
    const auto c = GetParam();
    const auto tone = ToneFixtures::twoSetToneColor (c.sourceForm);
    W::Options options;
    options.style = W::ChunkStyle::uniform ({ c.scrambled, c.compressed, {} });
    options.sourceForm = c.sourceForm;
    options.identifiers = { 3, 1, 4 };
    if (c.sourceForm)
        options.partialSetVersion = 2;

    ToneColor read;
    ASSERT_TRUE (readBytes (W::writeToneColor (*tone, options), read, c.sourceForm));
    expectSameToneColor (*tone, read, c.sourceForm);
    EXPECT_EQ (read.voiceCount.load(), 0);

    // A fresh object, so the name and icon checked below can have come only from the header read,
    // and the empty set list shows that it stopped there.
    ToneColor header;
    MorvellanDataFile::ChunkReader reader (streamOf (W::writeToneColor (*tone, options)).release(), true, true);
    ASSERT_TRUE (c.sourceForm ? MorvellanDataFile::readToneSourceFileHeader (reader, header)
                              : MorvellanDataFile::readToneFileHeader (reader, header));
    EXPECT_EQ (header.name, tone->name);
    EXPECT_TRUE (header.icon.isValid());
    EXPECT_TRUE (header.partialSets.empty());
}

// The source form runs with no flags and with both; the tone form also runs with each flag alone.
INSTANTIATE_TEST_SUITE_P (
    Flags, ToneFileRoundTrip,
    ::testing::Values (RoundTrip { false, false, false }, RoundTrip { true, false, false }, RoundTrip { false, true, false },
                       RoundTrip { true, true, false }, RoundTrip { false, false, true }, RoundTrip { true, true, true }),
    [] (const auto& testCase) { return nameOf (testCase.param); });

TEST (ToneFileRoundTrip, FallbackStyleAndFileFormRead)
{
    const auto tone = ToneFixtures::twoSetToneColor();
    W::Options options;
    options.style = W::ChunkStyle::fallback();

    const auto file = juce::File::createTempFile (".tone");
    ASSERT_TRUE (W::writeToneColor (*tone, options, file));
    MorvellanDataFile::ChunkReader reader (file);
    ToneColor read;
    EXPECT_TRUE (MorvellanDataFile::readToneFile (reader, read));
    expectSameToneColor (*tone, read, false);
    // The reader is closed first because some platforms refuse to delete a file that is still
    // open.
    reader.close();
    file.deleteFile();

    MorvellanDataFile::ChunkReader missing (juce::File ("/nonexistent/none.tone"));
    EXPECT_FALSE (missing.hasSource());
    EXPECT_FALSE (MorvellanDataFile::readToneFile (missing, read));
}

// The same tone colour with header version 1 is refused as a tone file and accepted as a source
// file. The options object is carried over, so the second write keeps that version.
TEST (ToneFileVersions, HeaderVersionOneOnlyInSourceFiles)
{
    const auto tone = ToneFixtures::twoSetToneColor (true);
    W::Options options;
    options.headerVersion = 1;
    options.headerExtraValue = 12345;

    ToneColor asTone;
    EXPECT_FALSE (readBytes (W::writeToneColor (*tone, options), asTone));

    options.sourceForm = true;
    options.partialSetVersion = 2;
    ToneColor asSource;
    ASSERT_TRUE (readBytes (W::writeToneColor (*tone, options), asSource, true));
    expectSameToneColor (*tone, asSource, true);
}

// Analysis versions 1 and 2 both lose startFrame, so the fixture's 1 reads back as 0. Version 1
// loses frameStep too, so 0.75 becomes 1.0, while version 2 keeps it.
TEST (ToneFileVersions, ShortAnalysisChunksTakeDefaults)
{
    for (int32_t version : { 1, 2 })
    {
        W::Options options;
        options.analysisVersion = version;
        auto written = ToneFixtures::twoSetToneColor(); // frameStep 0.75, startFrame 1

        ToneColor read;
        ASSERT_TRUE (readBytes (W::writeToneColor (*written, options), read)) << version;
        for (size_t i = 0; i < read.partialSets.size(); ++i)
        {
            EXPECT_EQ (read.partialSets[i]->startFrame, 0u) << version;
            EXPECT_EQ (read.partialSets[i]->frameStep, version == 1 ? 1.0f : 0.75f) << version;
        }
    }
}

TEST (ToneFileZones, ChildrenAreSortedAndEmptyTreesRead)
{
    ToneColor tone;
    tone.icon = ToneFixtures::icon();
    tone.rootZone.split = ZoneNode::byKey;
    // Children are pushed straight onto the vector, so addChild has no part in the order checked
    // below. The key ranges 60-80, 0-20 and 30-50 do not overlap, and no zone has a partial set.
    for (int low : { 60, 0, 30 })
    {
        auto child = std::make_unique<ZoneNode>();
        child->keyLow = (uint8_t) low;
        child->keyHigh = (uint8_t) (low + 20);
        tone.rootZone.children.push_back (std::move (child)); // file order 60, 0, 30
    }

    ToneColor read;
    ASSERT_TRUE (readBytes (W::writeToneColor (tone), read));
    ASSERT_EQ (read.rootZone.children.size(), 3u);
    EXPECT_EQ (read.rootZone.children[0]->keyLow, 0);
    EXPECT_EQ (read.rootZone.children[1]->keyLow, 30);
    EXPECT_EQ (read.rootZone.children[2]->keyLow, 60);
    EXPECT_TRUE (read.partialSets.empty());
}

TEST (ToneFileExtras, ChunksAfterWhatIsReadAreIgnored)
{
    const auto tone = ToneFixtures::twoSetToneColor();
    const W::Options options;
    const W::Chunk stray (0x7777);

    // The file is put together chunk by chunk so that extra content can follow the known content
    // at each level: in the header, in each partial set, after the zone tree's data and at the end
    // of the root.
    auto header = W::headerChunk (*tone, options).child (stray);
    std::vector<W::Chunk> children { header };
    for (const auto& set : tone->partialSets)
        children.push_back (W::partialSetChunk (*set, options).child (stray));
    children.push_back (W::zoneTreeChunk (*tone, {}).bytes ("tail", 4));
    children.push_back (stray);

    ToneColor read;
    ASSERT_TRUE (readBytes (W::file (W::rootChunk (false, children, {})), read));
    expectSameToneColor (*tone, read, false);
}

TEST (ToneFileHeader, StopsBeforeThePartialSets)
{
    const auto tone = ToneFixtures::twoSetToneColor();
    const W::Options options;
    W::Chunk garbage (MorvellanDataFile::partialSetChunk, { true, true, {} });
    // The length 20 is the two control bytes plus 18 characters, without the terminator. The
    // header read succeeds because it never enters this chunk; the whole read has to, and fails.
    garbage.int32 (1).bytes ("\x01\x02 not chunks at all", 20);
    const auto bytes = W::file (W::rootChunk (false, { W::headerChunk (*tone, options), garbage }, {}));

    MorvellanDataFile::ChunkReader reader (streamOf (bytes).release(), true, true);
    ToneColor header;
    EXPECT_TRUE (MorvellanDataFile::readToneFileHeader (reader, header));
    EXPECT_EQ (header.name, tone->name);

    ToneColor whole;
    EXPECT_FALSE (readBytes (bytes, whole));
}

/*
 * Guards the fallback tone that is kept as an asset. The tests rebuild it from its recipe and
 * compare the bytes, walk its chunks to check how each is stored, and read it as a whole to see
 * that it gives sound over the entire keyboard. The asset and the recipe are found from the source
 * directory set at build time.
 */
#include "tests/tonefile/ToneFileTestSupport.h"

#include "engine/datafile/ToneFileFormat.h"
#include "tools/tonefile/ToneRecipe.h"

using namespace ToneFileTestSupport;
using MorvellanDataFile::ChunkReader;

namespace
{
    const juce::File sourceRoot (VANDRELL_SOURCE_DIR);
    const auto asset = sourceRoot.getChildFile ("assets/BINARY/FallbackToneColor.tone");
    const auto recipe = sourceRoot.getChildFile ("tools/tonefile/recipes/FallbackToneColor.json");
}

TEST (FallbackToneColor, AssetIsWhatItsRecipeMakes)
{
    ToneRecipe::Built built;
    const auto result = ToneRecipe::build (recipe, built);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    juce::MemoryBlock committed;
    ASSERT_TRUE (asset.loadFileAsData (committed));
    EXPECT_LT (committed.getSize(), 200u * 1024u);
    // The comparison is byte for byte, so a change to the recipe, to the builder or to what the
    // writer puts out fails here until the asset is built again.
    EXPECT_TRUE (ToneFileWriter::writeToneColor (*built.toneColor, built.options) == committed)
        << "regenerate it: vandrell-tone build " << recipe.getFullPathName() << " " << asset.getFullPathName();
}

TEST (FallbackToneColor, ChunksAreStoredInTheFallbackStyle)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (asset.loadFileAsData (bytes));
    ChunkReader root (streamOf (bytes).release(), true, true);
    EXPECT_EQ (root.getChunkId(), MorvellanDataFile::toneFileChunk);
    EXPECT_FALSE (root.isScrambled() || root.isCompressed());

    auto payload = root.openPayload();
    // The version has to be read first; otherwise the child reader would take its bytes for the
    // start of a chunk header.
    ASSERT_EQ (payload->readInt(), 1);
    ChunkReader children (payload.release(), true, false);
    EXPECT_EQ (children.getChunkId(), MorvellanDataFile::headerChunk);
    EXPECT_TRUE (children.isScrambled() && ! children.isCompressed());

    // The header's payload was never opened, so this steps over it whole.
    children.nextChunk();
    ASSERT_EQ (children.getChunkId(), MorvellanDataFile::partialSetChunk);
    EXPECT_FALSE (children.isScrambled() || children.isCompressed());
    auto setPayload = children.openPayload();
    ASSERT_EQ (setPayload->readInt(), 1);
    ChunkReader inner (setPayload.release(), true, false);
    // The order counts as well as the flags, as the loop moves on one chunk per entry. Each pair
    // is scrambled, then compressed.
    const std::pair<int32_t, std::pair<bool, bool>> expected[] = {
        { MorvellanDataFile::analysisChunk, { true, false } }, { MorvellanDataFile::windowChunk, { true, false } },
        { MorvellanDataFile::envelopeChunk, { true, true } }, { MorvellanDataFile::frameChunk, { true, true } } };
    for (const auto& [id, flags] : expected)
    {
        EXPECT_EQ (inner.getChunkId(), id);
        EXPECT_EQ (inner.isScrambled(), flags.first) << id;
        EXPECT_EQ (inner.isCompressed(), flags.second) << id;
        inner.nextChunk();
    }
}

TEST (FallbackToneColor, EveryKeySoundsWithWeightsSummingToOne)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (asset.loadFileAsData (bytes));
    // The stream refers to the bytes without copying them and the reader doesn't own the stream,
    // so both must outlive the reader, as the order of declaration ensures.
    juce::MemoryInputStream resource (bytes, false);
    ChunkReader reader (&resource, false, true); // the catalogue's form: not owned
    ToneColor tone;
    ASSERT_TRUE (MorvellanDataFile::readToneFile (reader, tone));
    EXPECT_EQ (tone.name, "FallbackToneColor");
    EXPECT_TRUE (tone.icon.isValid());
    ASSERT_GE (tone.partialSets.size(), 2u);

    for (int key = 0; key < 128; ++key)
    {
        // Velocity 0 is left out because MIDI treats a note-on with it as a note-off.
        for (int velocity : { 1, 64, 127 })
        {
            ZoneSourceList sources;
            ASSERT_GT (tone.rootZone.collectSources ((uint8_t) key, (uint8_t) velocity, sources, 0), 0u) << key;
            float sum = 0.0f;
            for (const auto& s : sources)
                sum += s.weight;
            // Where several zones share a key, their weights must add up to 1 so that the level
            // stays even; the tolerance allows for float rounding.
            EXPECT_NEAR (sum, 1.0f, 1e-5) << key;
        }
    }

    for (const auto& set : tone.partialSets)
    {
        EXPECT_NE (set->loopMode, PartialSet::noLoop);
        // The product is tested because two finite gains can still overflow when multiplied.
        for (const auto& frame : set->frames)
            EXPECT_TRUE (std::isfinite (frame.frameGain * frame.setGain));
    }
}

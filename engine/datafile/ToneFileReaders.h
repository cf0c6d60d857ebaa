#pragma once

#include "engine/datafile/ChunkReader.h"
#include "engine/tonecolor/ToneColor.h"

// Readers of the chunks of ".tone" and ".tonesrc" files. Each takes a ChunkReader positioned on
// a chunk (moving on first when its payload was taken), returns false and leaves the chunk
// current when the id is not its own, and otherwise reads and checks the chunk. A false result
// leaves a partly filled target, which the caller discards. Nothing throws.
namespace MorvellanDataFile
{
    // A whole tone colour from the root chunk of a ".tone" or ".tonesrc" file.
    bool readToneFile (ChunkReader& reader, ToneColor& toneColor);
    bool readToneSourceFile (ChunkReader& reader, ToneColor& toneColor);

    // Only the name and icon, for the catalogue scan; partial sets and zones stay unread.
    bool readToneFileHeader (ChunkReader& reader, ToneColor& toneColor);
    bool readToneSourceFileHeader (ChunkReader& reader, ToneColor& toneColor);

    bool readHeaderChunk (ChunkReader& reader, ToneColor& toneColor, bool sourceForm);
    bool readIconChunk (ChunkReader& reader, juce::Image& icon);
    bool readPartialSetChunk (ChunkReader& reader, PartialSet& partialSet);
    bool readSourcePartialSetChunk (ChunkReader& reader, PartialSet& partialSet);
    bool readAnalysisChunk (ChunkReader& reader, PartialSet& partialSet);
    bool readWindowChunk (ChunkReader& reader, PartialSet& partialSet);
    bool readEnvelopeChunk (ChunkReader& reader, PartialSet& partialSet);
    bool readFrameChunk (ChunkReader& reader, SpectralBuffer& frame);
    bool readSourceAudioChunk (ChunkReader& reader, PartialSet& partialSet);
    bool readZoneTreeChunk (ChunkReader& reader, ToneColor& toneColor);
}

/*
 * Chooses the header or full reader for a tone file and gives it a ChunkReader over the file or
 * stream. Reading a whole file goes through a stream that can be stopped midway.
 */
#include "engine/catalogue/ToneFileAccess.h"

#include "engine/catalogue/AbortableInputStream.h"
#include "engine/datafile/ChunkReader.h"
#include "engine/datafile/ToneFileReaders.h"
#include "platform/RegularFile.h"

using namespace MorvellanDataFile;

namespace ToneFileAccess
{
bool hasKind (const juce::File& file, Kind kind)
{
    return file.hasFileExtension (kind == Kind::tone ? "tone" : "tonesrc");
}

bool readHeader (const juce::File& file, Kind kind, ToneColor& header)
{
    ChunkReader reader (file);
    return kind == Kind::tone ? readToneFileHeader (reader, header)
                              : readToneSourceFileHeader (reader, header);
}

bool readToneColor (const juce::File& file, ToneColor& toneColor, const std::function<bool()>& shouldStop)
{
    const auto isTone = hasKind (file, Kind::tone);
    if (! isTone && ! hasKind (file, Kind::toneSource))
        return false;

    auto source = Morvellan::Platform::openRegularFile (file, ChunkReader::maxFileBytes);
    if (source == nullptr)
        return false;

    // The reader owns the abortable stream and checks the magic before the first chunk.
    ChunkReader reader (new AbortableInputStream (std::move (source), shouldStop), true, true);
    const auto ok = isTone ? readToneFile (reader, toneColor) : readToneSourceFile (reader, toneColor);
    // Asked once more, because a stopped read can look like an ordinary end of data to the reader.
    return ok && ! shouldStop();
}

bool readToneColor (juce::InputStream& stream, ToneColor& toneColor)
{
    // Not owned: the caller's stream outlives the reader.
    ChunkReader reader (&stream, false, true);
    return readToneFile (reader, toneColor);
}
}

// Reads arbitrary bytes as a tone file, whole and header-only, as the loader and the catalogue
// scan do, and checks what the synthesis relies on in anything accepted.
#include "tests/tonefile/ToneFixtures.h"

#include "engine/datafile/ChunkReader.h"
#include "engine/datafile/ToneFileFormat.h"
#include "engine/datafile/ToneFileReaders.h"
#include "tests/support/FuzzSeeds.h"

#include <cmath>
#include <cstdlib>

namespace
{
    // Traps instead of using assert, so the check survives builds with NDEBUG and the fuzzer
    // records the input as a crash.
    void require (bool condition)
    {
        if (! condition)
            __builtin_trap();
    }

    // Loop ends are exclusive, so loopStart < loopEnd <= frameCount also rules out a set with no
    // frames. The gain product is tested as a whole because two finite factors can still overflow.
    void checkUsable (const ToneColor& tone)
    {
        for (const auto& set : tone.partialSets)
        {
            require (set->loopStart < set->loopEnd && set->loopEnd <= set->frameCount);
            require (set->startFrame < set->frameCount && set->frames.size() == set->frameCount);
            for (const auto& frame : set->frames)
                require (frame.count <= PartialSet::maxPartials && frame.fundamental > 0.0f
                         && std::isfinite (frame.frameGain * frame.setGain));
        }
        // Samples 15 keys, 0 to 126, at one velocity, to keep each run short.
        for (int key = 0; key < 128; key += 9)
        {
            ZoneSourceList sources;
            tone.rootZone.collectSources ((uint8_t) key, 100, sources, 0);
            for (const auto& source : sources)
                require (source.weight >= 0.0f && source.weight <= 1.0f && source.partialSet != nullptr);
        }
    }

    // Four styles in two forms make eight seeds, named like "plain.tone" and "plain.tonesrc".
    void writeSeeds (const juce::File& dir)
    {
        namespace W = ToneFileWriter;
        dir.createDirectory();
        const std::pair<const char*, W::ChunkStyle> styles[] = {
            { "plain", W::ChunkStyle::uniform ({}) }, { "scrambled", W::ChunkStyle::uniform ({ true, false, {} }) },
            { "compressed", W::ChunkStyle::uniform ({ false, true, {} }) }, { "fallback", W::ChunkStyle::fallback() } };
        for (const auto& [name, style] : styles)
        {
            for (bool sourceForm : { false, true })
            {
                const auto bytes = ToneFixtures::smallToneFile (style, sourceForm);
                dir.getChildFile (juce::String (name) + (sourceForm ? ".tonesrc" : ".tone"))
                    .replaceWithData (bytes.getData(), bytes.getSize());
            }
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    Morvellan::Testing::writeSeedsIfAsked (*argc, *argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace MorvellanDataFile;
    {
        juce::MemoryInputStream in (data, size, false);
        // The stream is on the stack, so the reader must not own it. Declaring the stream first
        // makes it outlive the reader.
        ChunkReader reader (&in, false, true);
        // Anything that does not start with the source chunk id goes to the tone reader, junk
        // included.
        const bool sourceForm = reader.getChunkId() == toneSourceFileChunk;
        ToneColor tone;
        if (sourceForm ? readToneSourceFile (reader, tone) : readToneFile (reader, tone))
            checkUsable (tone);
    }
    {
        // Starts again on a new stream, because the first pass has consumed its own.
        juce::MemoryInputStream in (data, size, false);
        ChunkReader reader (&in, false, true);
        ToneColor tone;
        if (readToneFileHeader (reader, tone) || readToneSourceFileHeader (reader, tone))
            require (tone.icon.isValid());
    }
    return 0;
}

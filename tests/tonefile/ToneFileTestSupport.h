/*
 * Shared helpers that turn written bytes back into a tone colour, through a stream and a
 * ChunkReader, and declare the comparison used on the result.
 */
#pragma once

#include "engine/datafile/ChunkReader.h"
#include "engine/datafile/ToneFileReaders.h"
#include "tools/tonefile/ToneFileWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace ToneFileTestSupport
{
    // The stream copies the bytes, so it stays valid after a temporary block from the writer is
    // gone.
    inline std::unique_ptr<juce::MemoryInputStream> streamOf (const juce::MemoryBlock& bytes)
    {
        return std::make_unique<juce::MemoryInputStream> (bytes.getData(), bytes.getSize(), true);
    }

    // Reads bytes as a whole ".tone" (or ".tonesrc") file.
    inline bool readBytes (const juce::MemoryBlock& bytes, ToneColor& tone, bool sourceForm = false)
    {
        MorvellanDataFile::ChunkReader reader (streamOf (bytes).release(), true, true);
        return sourceForm ? MorvellanDataFile::readToneSourceFile (reader, tone)
                          : MorvellanDataFile::readToneFile (reader, tone);
    }

    void expectSameToneColor (const ToneColor& expected, const ToneColor& actual, bool withRecording);
}

#pragma once

#include "engine/datafile/DecodeBudget.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace MorvellanDataFile
{
    // Steps through the chunks of a data file (or of a container chunk's payload) and opens each
    // payload as a stream that undoes its scrambling and compression. Problems never throw: they
    // show as a reader without source, chunk id 0 (the end of the data), or a null payload.
    // A header whose length is negative or reaches past the end of its container ends the data.
    // A reader and the readers of its child chunks share one DecodeBudget, sized by the file.
    class ChunkReader
    {
    public:
        // Files larger than this are not tone files.
        static constexpr juce::int64 maxFileBytes = juce::int64 { 256 } << 20;

        // Opens the file (a regular file of at most maxFileBytes), checks the magic "MvDF" and
        // reads the first chunk header.
        explicit ChunkReader (const juce::File& file);

        // The same over a given stream, positioned where the first header starts; the budget
        // follows the stream's total length.
        ChunkReader (juce::InputStream* source, bool ownsSource, bool checkMagic);

        // The child chunks of a container's payload (positioned after the container's own
        // fields), sharing the container reader's budget.
        ChunkReader (std::unique_ptr<juce::InputStream> payload, const ChunkReader& container);

        ~ChunkReader();
        ChunkReader (const ChunkReader&) = delete;
        ChunkReader& operator= (const ChunkReader&) = delete;

        // Deletes the source if owned; the reader has no chunk afterwards.
        void close();

        bool hasSource() const noexcept { return source != nullptr; }
        int32_t getChunkId() const noexcept { return chunkId; }
        bool isScrambled() const noexcept { return scrambled; }
        bool isCompressed() const noexcept { return compressed; }
        juce::int64 getPayloadLength() const noexcept { return payloadLength; }
        bool isPayloadTaken() const noexcept { return payloadTaken; }
        DecodeBudget& getBudget() const noexcept { return *budget; }

        // Bytes from the current payload's start to the end of the source: an upper bound for
        // what this and the following chunks can hold.
        juce::int64 getRemainingLength() const;

        // Moves past the current payload and reads the next header.
        void nextChunk();

        // The decoded payload of the current chunk (after moving on first if it was already
        // taken), or null. The stream reads through this reader's source: use it before moving on.
        // Inflated bytes count against the budget; the stream ends early once it is spent.
        std::unique_ptr<juce::InputStream> openPayload();

    private:
        void open (bool checkMagic);
        void endOfData();

        juce::InputStream* source = nullptr;
        bool ownsSource = false;
        std::shared_ptr<DecodeBudget> budget;
        int32_t chunkId = 0;
        bool scrambled = false;
        bool compressed = false;
        juce::int64 payloadLength = 0;
        juce::int64 payloadStart = 0;
        bool payloadTaken = false;
        bool ended = false;
    };
}

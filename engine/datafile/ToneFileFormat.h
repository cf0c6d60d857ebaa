#pragma once

#include <cstdint>

// Chunk ids of tone files and the bounds beyond which a reader refuses a count from a file
// instead of allocating for it. Shared by the readers and the tone-file writer.
namespace MorvellanDataFile
{
    inline constexpr char magic[4] = { 'M', 'v', 'D', 'F' };
    inline constexpr int chunkHeaderBytes = 14;

    enum ChunkId : int32_t
    {
        partialSetChunk = 0x0100,
        analysisChunk = 0x0200,
        windowChunk = 0x0300,
        frameChunk = 0x0400,
        envelopeChunk = 0x0500,
        zoneTreeChunk = 0x0600,
        toneFileChunk = 0x0700,
        headerChunk = 0x0800,
        iconChunk = 0x0A00,
        sourceAudioChunk = 0x0B00,
        toneSourceFileChunk = 0x0C00,
    };

    namespace Limits
    {
        inline constexpr uint32_t maxFftSize = 1u << 16;
        inline constexpr uint32_t maxFrames = 1u << 18;
        inline constexpr int maxZoneDepth = 24;
        inline constexpr int maxIconDimension = 2048;
        inline constexpr int64_t maxIconBytes = 4 << 20;   // the PNG file, in a chunk or beside a pack
        inline constexpr int maxTextBytes = 4096;          // a name with its terminating zero
        inline constexpr int64_t maxSourceSamples = int64_t { 1 } << 25; // over all channels
        inline constexpr int minFrameChunkBytes = chunkHeaderBytes + 12;
        inline constexpr int zoneNodeBytes = 16;
    }
}

#pragma once

#include "engine/tonecolor/ToneColor.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

// Writes the data-file container and the chunks of tone files. The writer does not check what
// it writes, so tests can make malformed files with it as easily as valid ones.
namespace ToneFileWriter
{
    struct Flags
    {
        bool scrambled = false;
        bool compressed = false;
        // The scrambler's stored start state; 0 stores 0, which readers replace by the format's
        // fixed state. Left unset, it is derived from the payload so that output is reproducible.
        std::optional<uint32_t> startState;
    };

    // One chunk: its id, how it is stored, and its decoded payload, built field by field.
    class Chunk
    {
    public:
        explicit Chunk (int32_t id, Flags flags = {});

        Chunk& int32 (int32_t value);
        Chunk& uint32 (uint32_t value);
        Chunk& int64 (int64_t value);
        Chunk& float32 (float value);
        Chunk& boolean (bool value);
        Chunk& byte (uint8_t value);
        Chunk& text (const juce::String& value);  // UTF-8 with its zero byte
        Chunk& floats (const float* values, size_t count);
        Chunk& bytes (const void* data, size_t size);
        Chunk& child (const Chunk& chunk);         // a nested chunk, stored with its own flags

        const juce::MemoryBlock& getPayload() const noexcept { return payload; }

        // Header and stored payload: compressed (decoded length, zlib stream), then scrambled.
        juce::MemoryBlock encode() const;

    private:
        int32_t id;
        Flags flags;
        juce::MemoryBlock payload;
    };

    // The magic and the given top-level chunk.
    juce::MemoryBlock file (const Chunk& root);

    // How each kind of chunk is stored.
    struct ChunkStyle
    {
        Flags root, header, icon, partialSet, analysis, window, sourceAudio, envelope, frame, zoneTree;

        static ChunkStyle uniform (Flags flags);
        // Root and partial sets plain; header, analysis, window and zones scrambled; envelopes
        // and frames scrambled and compressed (the built-in fallback tone colour's style).
        static ChunkStyle fallback();
    };

    struct Options
    {
        ChunkStyle style;
        bool sourceForm = false;             // ".tonesrc" instead of ".tone"
        int32_t headerVersion = 2;           // 1 only in the source form
        int32_t partialSetVersion = 1;       // 2 (with the source flag) only in the source form
        int32_t analysisVersion = 3;
        std::vector<int32_t> identifiers;    // the header's identifier list
        int32_t headerExtraValue = 0;        // the value of a version-1 header
        juce::MemoryBlock iconPng;           // written as is when set, else the tone colour's icon
        int sourceBitsPerSample = 16;        // FLAC: 16 or 24
    };

    // Every chunk of a tone colour, for composing whole or altered files.
    Chunk headerChunk (const ToneColor& tone, const Options& options);
    Chunk iconChunk (const juce::MemoryBlock& png, Flags flags);
    Chunk partialSetChunk (const PartialSet& set, const Options& options);
    Chunk analysisChunk (const PartialSet& set, int32_t version, Flags flags);
    Chunk windowChunk (const SpectralConfig& config, Flags flags);
    Chunk envelopeChunk (const PartialSet& set, Flags flags);
    Chunk frameChunk (const SpectralBuffer& frame, Flags flags);
    Chunk sourceAudioChunk (const SourceRecording& recording, int bitsPerSample, Flags flags);
    Chunk zoneTreeChunk (const ToneColor& tone, Flags flags);
    // A root chunk holding the given children after its version.
    Chunk rootChunk (bool sourceForm, const std::vector<Chunk>& children, Flags flags);

    // Claims for malformed files: a ".tone" partial set of frameCount empty frames, with the
    // model's window and envelope and an analysis chunk that counts them; and the file with the
    // stream info of its first FLAC stream (stored plain) claiming another number of samples per
    // channel (36 bits, 0 meaning unknown), false when it holds no FLAC stream.
    Chunk emptyFramesPartialSetChunk (const PartialSet& model, uint32_t frameCount, Flags flags);
    bool claimFlacLength (juce::MemoryBlock& file, uint64_t samples);

    // The whole file of a tone colour.
    juce::MemoryBlock writeToneColor (const ToneColor& tone, const Options& options = {});
    bool writeToneColor (const ToneColor& tone, const Options& options, const juce::File& destination);
}

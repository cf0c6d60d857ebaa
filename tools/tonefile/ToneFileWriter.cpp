/*
 * Serialises a tone colour to bytes by building chunks from the inside out. Field writers append
 * little-endian values to a chunk's payload; adding a child encodes that child at once and appends
 * the result, so a chunk must be complete before its parent takes it. Encoding compresses, then
 * scrambles, then puts the chunk header in front. The file is assembled in memory as header,
 * partial sets and zone tree under one root, and the disk is touched at the very end.
 */
#include "tools/tonefile/ToneFileWriter.h"

#include "engine/datafile/LFSRScrambler.h"
#include "engine/datafile/ToneFileFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cstring>

namespace ToneFileWriter
{
    namespace
    {
        using namespace MorvellanDataFile;

        // Shifting the value out, lowest byte first, makes the result independent of the host's
        // byte order: the uint32 0x01020304 becomes 04 03 02 01.
        template <typename Value>
        void appendLittleEndian (juce::MemoryBlock& block, Value value)
        {
            uint8_t bytes[sizeof (Value)];
            for (size_t i = 0; i < sizeof (Value); ++i)
                bytes[i] = (uint8_t) ((uint64_t) value >> (8 * i));
            block.append (bytes, sizeof (bytes));
        }

        void appendBlock (juce::MemoryBlock& block, const juce::MemoryBlock& tail)
        {
            if (! tail.isEmpty())
                block.append (tail.getData(), tail.getSize());
        }

        // 32-bit FNV-1a over the payload, with the id mixed into the starting value so that equal
        // payloads under different ids get different start states. The multiplication wraps modulo
        // 2^32 by design of the hash.
        uint32_t hashOf (int32_t id, const juce::MemoryBlock& data)
        {
            uint32_t hash = 2166136261u ^ (uint32_t) id;
            for (size_t i = 0; i < data.getSize(); ++i)
                hash = (hash ^ static_cast<const uint8_t*> (data.getData())[i]) * 16777619u;
            return hash;
        }

        juce::MemoryBlock deflate (const juce::MemoryBlock& data)
        {
            // The compressor lives in its own scope and is flushed there. JUCE writes the closing
            // part of the zlib stream at that point, so the output must not be read earlier and
            // nothing can be written after the flush.
            juce::MemoryOutputStream out;
            {
                juce::GZIPCompressorOutputStream zlib (out, 9);
                zlib.write (data.getData(), data.getSize());
                zlib.flush();
            }
            return out.getMemoryBlock();
        }

        // Zone nodes hold pointers, the file holds positions in the partial-set list. A pointer
        // that matches no entry gives -1.
        int32_t indexOf (const ToneColor& tone, const PartialSet* set)
        {
            for (size_t i = 0; i < tone.partialSets.size(); ++i)
                if (tone.partialSets[i].get() == set)
                    return (int32_t) i;
            return -1;
        }

        // Writes the tree in pre-order, 16 bytes per node: four bound bytes, split, set index and
        // child count. Nested nodes have no chunk header of their own, so the child count is what
        // tells a reader where a subtree ends.
        void appendZoneNode (Chunk& chunk, const ZoneNode& node, const ToneColor& tone)
        {
            chunk.byte (node.keyLow).byte (node.keyHigh).byte (node.velocityLow).byte (node.velocityHigh)
                .int32 (node.split)
                .int32 (indexOf (tone, node.partialSet))
                .uint32 ((uint32_t) node.children.size());
            for (const auto& child : node.children)
                appendZoneNode (chunk, *child, tone);
        }

        // An invalid image gives an empty block, and so an icon chunk with an empty payload.
        juce::MemoryBlock pngOf (const juce::Image& image)
        {
            juce::MemoryOutputStream out;
            if (image.isValid())
                juce::PNGImageFormat().writeImageToStream (image, out);
            return out.getMemoryBlock();
        }

        juce::MemoryBlock flacOf (const SourceRecording& recording, int bitsPerSample)
        {
            // The writer owns and deletes its stream, and finishes the FLAC stream as it goes.
            juce::MemoryBlock result;
            auto* out = new juce::MemoryOutputStream (result, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (
                out, recording.sampleRate, (unsigned int) recording.channels.size(), bitsPerSample, {}, 5));
            // A null writer has not taken over the stream, so it is deleted here. The caller then
            // gets an empty block.
            if (writer == nullptr)
            {
                delete out;
                return result;
            }

            std::vector<const int*> channels;
            for (const auto& channel : recording.channels)
                channels.push_back (channel.data());
            // JUCE expects the list of channel pointers to end with a null pointer.
            channels.push_back (nullptr);
            writer->write (channels.data(), (int) recording.lengthInSamples);
            // Destroying the writer also destroys its stream, which trims the result to the bytes
            // really written, so this has to happen before the block is returned.
            writer.reset();
            return result;
        }
    }

    Chunk::Chunk (int32_t chunkId, Flags chunkFlags) : id (chunkId), flags (chunkFlags) {}

    // Signed values keep their two's complement bits: -1 is written as FF FF FF FF.
    Chunk& Chunk::int32 (int32_t value) { appendLittleEndian (payload, (uint32_t) value); return *this; }
    Chunk& Chunk::uint32 (uint32_t value) { appendLittleEndian (payload, value); return *this; }
    Chunk& Chunk::int64 (int64_t value) { appendLittleEndian (payload, (uint64_t) value); return *this; }
    Chunk& Chunk::boolean (bool value) { return byte (value ? 1 : 0); }
    Chunk& Chunk::byte (uint8_t value) { payload.append (&value, 1); return *this; }

    Chunk& Chunk::float32 (float value)
    {
        // The bit pattern is copied, not the value converted: 1.0f is 0x3F800000 and is stored as
        // 00 00 80 3F.
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return uint32 (bits);
    }

    Chunk& Chunk::text (const juce::String& value)
    {
        // An empty string still takes one byte, its terminating zero.
        const auto utf8 = value.toRawUTF8();
        payload.append (utf8, std::strlen (utf8) + 1);
        return *this;
    }

    // Writes no count in front of the values. The frame chunk stores one in a field of its own;
    // for the envelope the length of the chunk is the measure.
    Chunk& Chunk::floats (const float* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            float32 (values[i]);
        return *this;
    }

    Chunk& Chunk::bytes (const void* data, size_t size)
    {
        payload.append (data, size);
        return *this;
    }

    Chunk& Chunk::child (const Chunk& chunk)
    {
        // The child is encoded now, so later changes to it do not reach this payload. If the
        // parent is scrambled or compressed too, the child's bytes go through both.
        appendBlock (payload, chunk.encode());
        return *this;
    }

    // The header takes 14 bytes: id 4, two flag bytes, stored size 8. The stored size counts the
    // decoded length (8 bytes, when compressed) and the start state (4 bytes, when scrambled). A
    // 4-byte payload thus gives 18 bytes plain and 22 bytes scrambled.
    juce::MemoryBlock Chunk::encode() const
    {
        juce::MemoryBlock stored;
        if (flags.compressed)
        {
            appendLittleEndian (stored, (uint64_t) payload.getSize());
            appendBlock (stored, deflate (payload));
        }
        else
        {
            appendBlock (stored, payload);
        }

        if (flags.scrambled)
        {
            // The hash runs over the decoded payload, so the derived state is the same with or
            // without compression.
            const auto storedState = flags.startState.value_or (hashOf (id, payload));
            auto state = LFSR::startStateFrom (storedState);
            LFSR::apply (state, static_cast<uint8_t*> (stored.getData()), stored.getSize());

            // The start state goes in front after scrambling and stays readable, because a reader
            // needs it before it can undo the rest.
            juce::MemoryBlock withState;
            appendLittleEndian (withState, storedState);
            appendBlock (withState, stored);
            stored = std::move (withState);
        }

        juce::MemoryBlock chunk;
        appendLittleEndian (chunk, (uint32_t) id);
        chunk.append (&flags.scrambled, 1);
        chunk.append (&flags.compressed, 1);
        appendLittleEndian (chunk, (uint64_t) stored.getSize());
        appendBlock (chunk, stored);
        return chunk;
    }

    juce::MemoryBlock file (const Chunk& root)
    {
        juce::MemoryBlock result (magic, sizeof (magic));
        appendBlock (result, root.encode());
        return result;
    }

    ChunkStyle ChunkStyle::uniform (Flags flags)
    {
        // One entry per member, in declaration order. A member added to ChunkStyle without an
        // entry here would silently be stored plain.
        return { flags, flags, flags, flags, flags, flags, flags, flags, flags, flags };
    }

    ChunkStyle ChunkStyle::fallback()
    {
        const Flags plain, scrambled { true, false, {} }, both { true, true, {} };
        // Scrambled is the base for whatever is not overridden below, which includes the source
        // audio.
        ChunkStyle style = uniform (scrambled);
        style.root = style.partialSet = style.icon = plain;
        style.envelope = style.frame = both;
        return style;
    }

    Chunk headerChunk (const ToneColor& tone, const Options& options)
    {
        // The id is qualified because the function of the same name hides the constant in this
        // namespace.
        Chunk chunk (MorvellanDataFile::headerChunk, options.style.header);
        chunk.int32 (options.headerVersion).text (tone.name);
        // Version 1 has one more value between the name and the identifier count.
        if (options.headerVersion == 1)
            chunk.int32 (options.headerExtraValue);
        chunk.int32 ((int32_t) options.identifiers.size());
        for (auto identifier : options.identifiers)
            chunk.int32 (identifier);
        return chunk.child (iconChunk (options.iconPng.isEmpty() ? pngOf (tone.icon) : options.iconPng,
                                       options.style.icon));
    }

    Chunk iconChunk (const juce::MemoryBlock& png, Flags flags)
    {
        Chunk chunk (MorvellanDataFile::iconChunk, flags);
        return chunk.bytes (png.getData(), png.getSize());
    }

    // Versions are cumulative: 35 payload bytes for version 1, 39 for version 2 with the frame
    // step, 43 for version 3 with the start frame. The frame count comes from its own field, not
    // from the size of the frame list.
    Chunk analysisChunk (const PartialSet& set, int32_t version, Flags flags)
    {
        Chunk chunk (MorvellanDataFile::analysisChunk, flags);
        chunk.int32 (version).float32 (set.analysisValue).uint32 (set.frameCount)
            .uint32 (set.loopStart).uint32 (set.loopEnd)
            .int32 (set.attackEndFrame).int32 (set.loopMode).boolean (set.releaseLoop)
            .float32 (set.levelDb).boolean (set.releaseJump).boolean (set.loopLevelling);
        if (version >= 2)
            chunk.float32 (set.frameStep);
        if (version >= 3)
            chunk.uint32 (set.startFrame);
        return chunk;
    }

    Chunk windowChunk (const SpectralConfig& config, Flags flags)
    {
        Chunk chunk (MorvellanDataFile::windowChunk, flags);
        return chunk.int32 (1).float32 (config.sampleRate).uint32 (config.fftSize)
            .uint32 (config.windowSize).uint32 (config.hopSize).int32 (config.windowKind);
    }

    Chunk envelopeChunk (const PartialSet& set, Flags flags)
    {
        Chunk chunk (MorvellanDataFile::envelopeChunk, flags);
        return chunk.int32 (1).floats (set.spectralEnvelope.data(), set.spectralEnvelope.size());
    }

    Chunk frameChunk (const SpectralBuffer& frame, Flags flags)
    {
        Chunk chunk (MorvellanDataFile::frameChunk, flags);
        chunk.int32 (1).float32 (frame.fundamental).int32 ((int32_t) frame.count);
        // The four arrays follow one another whole, not interleaved. An array shorter than the
        // count is written as far as it goes, while the count field stays as it is.
        for (const auto* values : { &frame.amplitude, &frame.phase, &frame.omega, &frame.bin })
            chunk.floats (values->data(), juce::jmin ((size_t) frame.count, values->size()));
        return chunk;
    }

    Chunk sourceAudioChunk (const SourceRecording& recording, int bitsPerSample, Flags flags)
    {
        Chunk chunk (MorvellanDataFile::sourceAudioChunk, flags);
        const auto flac = flacOf (recording, bitsPerSample);
        return chunk.int32 (1).int32 (recording.firstValue).int32 (recording.secondValue)
            .bytes (flac.getData(), flac.getSize());
    }

    // The order of the parts is fixed: version, source name and flag, analysis, window, source
    // audio, envelope, frames. Outside the source form the version number alone is written,
    // without name, flag or audio.
    Chunk partialSetChunk (const PartialSet& set, const Options& options)
    {
        const auto& style = options.style;
        Chunk chunk (MorvellanDataFile::partialSetChunk, style.partialSet);
        chunk.int32 (options.partialSetVersion);
        if (options.sourceForm)
        {
            chunk.text (set.sourceName);
            if (options.partialSetVersion == 2)
                chunk.boolean (set.sourceFlag);
        }

        chunk.child (analysisChunk (set, options.analysisVersion, style.analysis))
            .child (windowChunk (set.config, style.window));
        if (options.sourceForm)
            chunk.child (sourceAudioChunk (set.sourceRecording, options.sourceBitsPerSample, style.sourceAudio));
        chunk.child (envelopeChunk (set, style.envelope));
        for (const auto& frame : set.frames)
            chunk.child (frameChunk (frame, style.frame));
        return chunk;
    }

    Chunk zoneTreeChunk (const ToneColor& tone, Flags flags)
    {
        Chunk chunk (MorvellanDataFile::zoneTreeChunk, flags);
        chunk.int32 (1);
        appendZoneNode (chunk, tone.rootZone, tone);
        return chunk;
    }

    Chunk rootChunk (bool sourceForm, const std::vector<Chunk>& children, Flags flags)
    {
        Chunk chunk (sourceForm ? toneSourceFileChunk : toneFileChunk, flags);
        chunk.int32 (1);
        for (const auto& c : children)
            chunk.child (c);
        return chunk;
    }

    Chunk emptyFramesPartialSetChunk (const PartialSet& model, uint32_t frameCount, Flags flags)
    {
        PartialSet claim;
        claim.frameCount = claim.loopEnd = frameCount;
        claim.levelDb = model.levelDb;
        SpectralBuffer empty;
        empty.fundamental = 100.0f;
        // The frames are identical, so one is encoded and its bytes are repeated, which gives the
        // same result as adding each as a child.
        const auto frame = frameChunk (empty, {}).encode();
        juce::MemoryBlock frames (frame.getSize() * frameCount);
        for (uint32_t i = 0; i < frameCount; ++i)
            frames.copyFrom (frame.getData(), (int) (i * frame.getSize()), frame.getSize());

        Chunk chunk (MorvellanDataFile::partialSetChunk, flags);
        chunk.int32 (1).child (analysisChunk (claim, 3, {})).child (windowChunk (model.config, {}))
            .child (envelopeChunk (model, {})).bytes (frames.getData(), frames.getSize());
        return chunk;
    }

    bool claimFlacLength (juce::MemoryBlock& file, uint64_t samples)
    {
        auto* bytes = static_cast<uint8_t*> (file.getData());
        // The highest byte touched below is i + 8 + 17 = i + 25, which the loop bound keeps inside
        // the file.
        for (size_t i = 0; i + 26 < file.getSize(); ++i)
        {
            if (std::memcmp (bytes + i, "fLaC", 4) != 0)
                continue;
            // After the block header: sample rate, channels and bits (28 bits), then the length.
            auto* info = bytes + i + 8;
            // The 36-bit length starts in the low half of byte 13, whose high half belongs to the
            // bits per sample and is kept. 0x123456789 puts 1 there and 23 45 67 89 in the next
            // four bytes.
            info[13] = (uint8_t) ((info[13] & 0xf0) | ((samples >> 32) & 0x0f));
            for (int b = 0; b < 4; ++b)
                info[14 + b] = (uint8_t) (samples >> (24 - 8 * b));
            return true;
        }
        return false;
    }

    juce::MemoryBlock writeToneColor (const ToneColor& tone, const Options& options)
    {
        std::vector<Chunk> children { headerChunk (tone, options) };
        // Zone nodes refer to sets by position, so the sets are written in list order.
        for (const auto& set : tone.partialSets)
            children.push_back (partialSetChunk (*set, options));
        children.push_back (zoneTreeChunk (tone, options.style.zoneTree));
        return file (rootChunk (options.sourceForm, children, options.style.root));
    }

    bool writeToneColor (const ToneColor& tone, const Options& options, const juce::File& destination)
    {
        const auto bytes = writeToneColor (tone, options);
        // The parent folder is created first if needed, and a failure there skips the write. JUCE
        // writes the data to a temporary file and then swaps it in for the destination.
        return destination.getParentDirectory().createDirectory() && destination.replaceWithData (bytes.getData(), bytes.getSize());
    }
}

/*
 * Reads the nested chunks of a tone file, or of its source form, into a ToneColor. The root
 * chunk's payload holds a header with an icon, then a run of partial sets, then a zone tree whose
 * nodes point at the partial sets already read, so the order is fixed. Each container reads its
 * own fields first and then hands the rest of its payload to a ChunkReader for the children.
 * Counts are checked against limits, remaining bytes and the budget before memory is allocated for
 * them. A false result can leave the target partly filled.
 */
#include "engine/datafile/ToneFileReaders.h"

#include "engine/datafile/FlacRecordingDecoder.h"
#include "engine/datafile/IconDecoder.h"
#include "engine/datafile/ToneFileFormat.h"
#include "platform/Utf8Text.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace MorvellanDataFile
{
    namespace
    {
        // Little-endian fields of one payload; any short read makes the whole chunk fail.
        class Fields
        {
        public:
            explicit Fields (juce::InputStream& stream) : in (stream) {}

            // Failure is sticky: after one bad read the later ones leave the stream alone and
            // yield zeros, so a caller can read a whole row of fields and check once, before using
            // any of them.
            bool ok() const noexcept { return good; }

            // The value is assembled from its byte order in the file, so the bytes 2, 1, 0, 0 give
            // 258 on any machine.
            int32_t int32() { return (int32_t) juce::ByteOrder::littleEndianInt (take (4)); }
            uint32_t uint32() { return juce::ByteOrder::littleEndianInt (take (4)); }
            uint8_t byte() { return take (1)[0]; }
            bool boolean() { return byte() != 0; }

            // NaN and infinity fail the chunk, so code behind an ok() check can compare and
            // compute without testing for them again. The offending value is still returned.
            float float32()
            {
                const auto bits = uint32();
                float value;
                std::memcpy (&value, &bits, sizeof (value));
                if (! std::isfinite (value))
                    good = false;
                return value;
            }

            // Zero-terminated UTF-8 of at most maxTextBytes, counted against the budget.
            juce::String text (DecodeBudget& budget)
            {
                char bytes[Limits::maxTextBytes];
                // Reading one byte at a time leaves the stream just behind the terminator, where
                // the next field starts. The terminator must lie within the first 4096 bytes, so
                // the longest text has 4095.
                for (int size = 0; good && size < Limits::maxTextBytes && in.read (bytes + size, 1) == 1; ++size)
                {
                    if (bytes[size] != 0)
                        continue;
                    // Only the bytes before the terminator are charged and converted: a
                    // three-letter ASCII name occupies four bytes and takes 3 from the budget.
                    if (budget.take (size))
                        if (auto valid = Morvellan::Platform::utf8Text (bytes, (size_t) size))
                            return *valid;
                    break;
                }
                // Every outcome but a valid text ends here: an earlier failure, a missing
                // terminator, a refused charge or bytes that are not accepted as UTF-8.
                good = false;
                return {};
            }

            // count little-endian floats straight into values, all finite.
            bool floats (float* values, uint32_t count)
            {
                // The caller must bound count so that the byte size fits an int. The largest
                // spectral envelope has 65536 / 2 + 1 = 32769 floats, or 131076 bytes.
                const auto bytes = (int) (count * sizeof (float));
                // A count of 0 succeeds without touching the stream or the pointer.
                if (! good || (count > 0 && in.read (values, bytes) != bytes))
                    return good = false;
               #if JUCE_BIG_ENDIAN
                for (uint32_t i = 0; i < count; ++i)
                    values[i] = juce::ByteOrder::swapIfBigEndian (values[i]);
               #endif
                for (uint32_t i = 0; i < count; ++i)
                    if (! std::isfinite (values[i]))
                        return good = false;
                return true;
            }

            // The distance must not be negative; the caller checks its count before multiplying.
            bool skip (juce::int64 bytes)
            {
                // The bound is tested beforehand because skipNextBytes returns nothing that would
                // reveal a skip past the end.
                if (! good || bytes > remaining())
                    return good = false;
                in.skipNextBytes (bytes);
                return true;
            }

            juce::int64 remaining()
            {
                const auto total = in.getTotalLength();
                // A stream of unknown length reports the largest value, so size checks against it
                // pass and a short read has to catch missing data.
                return total < 0 ? std::numeric_limits<juce::int64>::max() : total - in.getPosition();
            }

            void fail() noexcept { good = false; }

        private:
            // Returns a pointer into scratch, which the next call overwrites, and can deliver at
            // most the 8 bytes that fit there. Clearing first is what makes reads after a failure
            // yield zeros.
            const uint8_t* take (int bytes)
            {
                std::memset (scratch, 0, sizeof (scratch));
                if (good && in.read (scratch, bytes) != bytes)
                    good = false;
                return scratch;
            }

            // Held by reference, so the stream must outlive this object. Bytes consumed here stay
            // consumed, which lets a second Fields or a child reader carry on at the same place.
            juce::InputStream& in;
            uint8_t scratch[8] {};
            bool good = true;
        };

        bool isOneOf (int32_t version, std::initializer_list<int32_t> accepted)
        {
            for (auto v : accepted)
                if (v == version)
                    return true;
            return false;
        }

        // The payload of the current chunk when it has the given id and an accepted version.
        std::unique_ptr<juce::InputStream> openChunk (ChunkReader& reader, int32_t id,
                                                      std::initializer_list<int32_t> versions, int32_t& version)
        {
            // Moves on only when the current payload was taken. A chunk whose id does not match
            // therefore stays current and can be tried under another id, as happens when the run
            // of partial sets ends at the zone tree.
            if (reader.isPayloadTaken())
                reader.nextChunk();
            if (reader.getChunkId() != id)
                return nullptr;

            auto payload = reader.openPayload();
            if (payload == nullptr)
                return nullptr;

            // Consumes the version, so the returned stream stands at the first byte after it.
            Fields fields (*payload);
            version = fields.int32();
            if (! fields.ok() || ! isOneOf (version, versions))
                return nullptr;
            return payload;
        }

        std::unique_ptr<juce::InputStream> openChunk (ChunkReader& reader, int32_t id,
                                                      std::initializer_list<int32_t> versions)
        {
            int32_t version = 0;
            return openChunk (reader, id, versions, version);
        }

        // The rest of a container's payload, as a reader of its child chunks.
        ChunkReader childrenOf (std::unique_ptr<juce::InputStream> payload, const ChunkReader& container)
        {
            // Ownership of the payload moves into the new reader, so the container's own fields
            // must have been read by now.
            return ChunkReader (std::move (payload), container);
        }

        bool readFrames (ChunkReader& children, PartialSet& partialSet)
        {
            // The number of frames was fixed when the analysis chunk was read; exactly that many
            // frame chunks must follow. Gains are computed last because they need the loaded
            // frames.
            for (auto& frame : partialSet.frames)
                if (! readFrameChunk (children, frame))
                    return false;
            return partialSet.computeGains();
        }

        // An icon's PNG bytes, gathered as they arrive (in a buffer that grows geometrically)
        // rather than sized by the claimed length.
        bool readIconBytes (juce::InputStream& in, juce::MemoryOutputStream& png, DecodeBudget& budget)
        {
            constexpr int step = 1 << 14;
            char part[step];
            for (;;)
            {
                const auto got = in.read (part, step);
                // The end of the payload finishes the icon, and an icon without any bytes is
                // refused.
                if (got <= 0)
                    return png.getDataSize() > 0 && ! budget.isSpent();
                // Checked before the part is appended, so the buffer never holds more than the
                // limit. 256 full parts of 16384 bytes reach 4194304 exactly and pass; one more
                // byte fails.
                if ((juce::int64) png.getDataSize() + got > Limits::maxIconBytes || ! budget.take (got))
                    return false;
                png.write (part, (size_t) got);
            }
        }

        // Reads one node and then, recursively, its children, which follow it depth first in the
        // same payload. A node has 16 bytes: four single-byte bounds and three 32-bit fields.
        bool readZoneNode (juce::InputStream& in, ZoneNode& node, const ToneColor& toneColor, DecodeBudget& budget, int depth)
        {
            Fields fields (in);
            node.keyLow = fields.byte();
            node.keyHigh = fields.byte();
            node.velocityLow = fields.byte();
            node.velocityHigh = fields.byte();
            node.split = fields.int32();
            const auto setIndex = fields.int32();
            const auto childCount = fields.uint32();

            if (! fields.ok())
                return false;
            // Keys and velocities are limited to 0 to 127.
            for (auto bound : { node.keyLow, node.keyHigh, node.velocityLow, node.velocityHigh })
                if (bound >= 128)
                    return false;
            if (node.split < ZoneNode::leaf || node.split > ZoneNode::byVelocity)
                return false;
            // An index of -1 means the node has no partial set. The size is cast to a signed type
            // so that a negative index compares correctly; with 3 sets loaded, -1 to 2 are
            // accepted.
            if (setIndex < -1 || setIndex >= (int64_t) toneColor.partialSets.size())
                return false;
            // The node only borrows the set, which toneColor.partialSets owns, so the sets must be
            // loaded before the tree and outlive it.
            node.partialSet = setIndex < 0 ? nullptr : toneColor.partialSets[(size_t) setIndex].get();

            // The root has depth 0, so a node at depth 24 may exist but cannot have children,
            // which bounds the recursion. Each child needs at least 16 bytes: with 40 bytes left,
            // a count of 3 is refused before anything is allocated.
            if (childCount > 0 && (depth >= Limits::maxZoneDepth
                                   || (juce::int64) childCount * Limits::zoneNodeBytes > fields.remaining()))
                return false;

            for (uint32_t i = 0; i < childCount; ++i)
            {
                // Charged per child as it is reached, because the nodes below it add to the total
                // in their own calls.
                if (! budget.take (sizeof (ZoneNode)))
                    return false;
                auto child = std::make_unique<ZoneNode>();
                if (! readZoneNode (in, *child, toneColor, budget, depth + 1))
                    return false;
                node.addChild (std::move (child));
            }
            // The stored order of the children need not be the sorted one, so sorting waits until
            // all have been added.
            node.sortChildren();
            return true;
        }

        // Shared by both file forms; sourceForm selects the accepted header versions and the
        // partial set layout. The ToneColor should arrive without partial sets, since new ones are
        // appended while the zone tree's indices count from the start of the vector.
        bool readWholeFile (ChunkReader& reader, ToneColor& toneColor, int32_t rootId, bool sourceForm)
        {
            auto payload = openChunk (reader, rootId, { 1 });
            if (payload == nullptr)
                return false;

            auto children = childrenOf (std::move (payload), reader);
            if (! readHeaderChunk (children, toneColor, sourceForm))
                return false;

            // The file stores no count of partial sets: the first chunk with another id ends the
            // run and is left current for the zone tree reader.
            for (;;)
            {
                if (children.isPayloadTaken())
                    children.nextChunk();
                if (children.getChunkId() != partialSetChunk)
                    break;

                if (! reader.getBudget().take (sizeof (PartialSet)))
                    return false;
                // Each set has its own heap allocation, so the reference below and the zones'
                // pointers stay valid when the vector grows.
                toneColor.partialSets.push_back (std::make_unique<PartialSet>());
                auto& partialSet = *toneColor.partialSets.back();
                if (! (sourceForm ? readSourcePartialSetChunk (children, partialSet)
                                  : readPartialSetChunk (children, partialSet)))
                    return false;
            }

            return readZoneTreeChunk (children, toneColor) && ! reader.getBudget().isSpent();
        }

        // Stops after the name and icon, leaving partial sets and zones untouched, which spares a
        // caller who needs only those two from decoding the rest.
        bool readFileHeader (ChunkReader& reader, ToneColor& toneColor, int32_t rootId, bool sourceForm)
        {
            auto payload = openChunk (reader, rootId, { 1 });
            if (payload == nullptr)
                return false;

            auto children = childrenOf (std::move (payload), reader);
            return readHeaderChunk (children, toneColor, sourceForm) && ! reader.getBudget().isSpent();
        }

        // The chain follows the order of the chunks in the file and stops at the first failure.
        // The analysis chunk allocates the frames and the window chunk sizes the spectral
        // envelope, so both must come before the chunks that fill them.
        bool readPartialSetBody (ChunkReader& children, PartialSet& partialSet, bool withSourceAudio)
        {
            return readAnalysisChunk (children, partialSet)
                   && readWindowChunk (children, partialSet)
                   && (! withSourceAudio || readSourceAudioChunk (children, partialSet))
                   && readEnvelopeChunk (children, partialSet)
                   && readFrames (children, partialSet);
        }
    }

    bool readToneFile (ChunkReader& reader, ToneColor& toneColor)
    {
        return readWholeFile (reader, toneColor, toneFileChunk, false);
    }

    // The source form has its own root id, also accepts version 1 headers, and carries a name and
    // a FLAC recording in each partial set.
    bool readToneSourceFile (ChunkReader& reader, ToneColor& toneColor)
    {
        return readWholeFile (reader, toneColor, toneSourceFileChunk, true);
    }

    bool readToneFileHeader (ChunkReader& reader, ToneColor& toneColor)
    {
        return readFileHeader (reader, toneColor, toneFileChunk, false);
    }

    bool readToneSourceFileHeader (ChunkReader& reader, ToneColor& toneColor)
    {
        return readFileHeader (reader, toneColor, toneSourceFileChunk, true);
    }

    bool readHeaderChunk (ChunkReader& reader, ToneColor& toneColor, bool sourceForm)
    {
        int32_t version = 0;
        auto payload = sourceForm ? openChunk (reader, headerChunk, { 1, 2 }, version)
                                  : openChunk (reader, headerChunk, { 2 }, version);
        if (payload == nullptr)
            return false;

        Fields fields (*payload);
        toneColor.name = fields.text (reader.getBudget());
        // Version 1 has an extra 32-bit field between the name and the count; it is read only to
        // get past it.
        if (version == 1)
            fields.int32();

        const auto count = fields.int32();
        // The counted entries are not kept. A count of 3 skips 12 bytes, which brings the stream
        // to the icon chunk; multiplying in 64 bits keeps a large count from overflowing.
        if (! fields.ok() || count < 0 || ! fields.skip ((juce::int64) count * 4))
            return false;

        auto children = childrenOf (std::move (payload), reader);
        return readIconChunk (children, toneColor.icon);
    }

    // Does the steps of openChunk by hand because an icon payload has no version field: its PNG
    // data starts at the first byte. A missing or undecodable icon fails the header that contains
    // it.
    bool readIconChunk (ChunkReader& reader, juce::Image& icon)
    {
        if (reader.isPayloadTaken())
            reader.nextChunk();
        if (reader.getChunkId() != iconChunk)
            return false;

        auto payload = reader.openPayload();
        if (payload == nullptr)
            return false;

        juce::MemoryOutputStream png;
        if (! readIconBytes (*payload, png, reader.getBudget()))
            return false;
        icon = decodeIconPng (png.getData(), png.getDataSize(), Limits::maxIconDimension, reader.getBudget());
        return icon.isValid();
    }

    bool readPartialSetChunk (ChunkReader& reader, PartialSet& partialSet)
    {
        auto payload = openChunk (reader, partialSetChunk, { 1 });
        if (payload == nullptr)
            return false;

        auto children = childrenOf (std::move (payload), reader);
        return readPartialSetBody (children, partialSet, false);
    }

    bool readSourcePartialSetChunk (ChunkReader& reader, PartialSet& partialSet)
    {
        int32_t version = 0;
        auto payload = openChunk (reader, partialSetChunk, { 1, 2 }, version);
        if (payload == nullptr)
            return false;

        Fields fields (*payload);
        // The name and flag lie in front of the child chunks and must be consumed before the
        // payload is handed on. Version 1 has no flag, and partialSet.sourceFlag then keeps its
        // value.
        partialSet.sourceName = fields.text (reader.getBudget());
        if (version == 2)
            partialSet.sourceFlag = fields.boolean();
        if (! fields.ok())
            return false;

        auto children = childrenOf (std::move (payload), reader);
        return readPartialSetBody (children, partialSet, true);
    }

    bool readAnalysisChunk (ChunkReader& reader, PartialSet& partialSet)
    {
        int32_t version = 0;
        auto payload = openChunk (reader, analysisChunk, { 1, 2, 3 }, version);
        if (payload == nullptr)
            return false;

        // Frames follow this chunk in the same container, so what remains of it bounds their number.
        const auto room = reader.getRemainingLength();

        // Everything goes into locals first, so partialSet is unchanged if a check fails. The
        // order of the reads is the file's layout.
        Fields fields (*payload);
        const auto analysisValue = fields.float32();
        const auto frameCount = fields.uint32();
        const auto loopStart = fields.uint32();
        const auto loopEnd = fields.uint32();
        const auto attackEndFrame = fields.int32();
        const auto loopMode = fields.int32();
        const auto releaseLoop = fields.boolean();
        const auto levelDb = fields.float32();
        const auto releaseJump = fields.boolean();
        const auto loopLevelling = fields.boolean();
        // Older versions end before these two fields, so they get a step of 1 and a start at frame
        // 0 instead of reading past their data.
        const auto frameStep = version >= 2 ? fields.float32() : 1.0f;
        const auto startFrame = version >= 3 ? fields.uint32() : 0u;

        // The loop needs at least one frame and may end at frameCount itself: with 10 frames, 2 to
        // 10 is valid and 10 to 10 is not. This also rules out a frameCount of 0. Ten frames need
        // at least 10 * 26 = 260 bytes of room. The budget comes last so that it is charged only
        // when every other check has passed.
        const bool valid = fields.ok()
                           && loopStart < loopEnd && loopEnd <= frameCount
                           && loopMode >= PartialSet::noLoop && loopMode <= PartialSet::pingPongLoop
                           && startFrame < frameCount
                           && attackEndFrame >= 0 && (uint32_t) attackEndFrame <= frameCount
                           && frameCount <= Limits::maxFrames
                           && (juce::int64) frameCount * Limits::minFrameChunkBytes <= room
                           && reader.getBudget().take ((juce::int64) frameCount * (juce::int64) sizeof (SpectralBuffer));
        if (! valid)
            return false;

        partialSet.analysisValue = analysisValue;
        partialSet.loopStart = loopStart;
        partialSet.loopEnd = loopEnd;
        partialSet.attackEndFrame = attackEndFrame;
        partialSet.loopMode = loopMode;
        partialSet.releaseLoop = releaseLoop;
        partialSet.levelDb = levelDb;
        partialSet.releaseJump = releaseJump;
        partialSet.loopLevelling = loopLevelling;
        partialSet.frameStep = frameStep;
        partialSet.startFrame = startFrame;
        // Creates the frames that readFrames later fills one by one.
        partialSet.allocateFrames (frameCount);
        return true;
    }

    bool readWindowChunk (ChunkReader& reader, PartialSet& partialSet)
    {
        auto payload = openChunk (reader, windowChunk, { 1 });
        if (payload == nullptr)
            return false;

        Fields fields (*payload);
        const auto sampleRate = fields.float32();
        const auto fftSize = fields.uint32();
        const auto windowSize = fields.uint32();
        const auto hopSize = fields.uint32();
        const auto windowKind = fields.int32();

        // A nonzero window no larger than the FFT also guarantees a nonzero FFT size. The sample
        // rate, hop size and window kind are passed on to setUp, whose refusal fails the chunk.
        if (! fields.ok() || windowSize == 0 || fftSize < windowSize || fftSize > Limits::maxFftSize)
            return false;

        // One float for each bin from 0 to half the FFT size: an FFT of 1024 gives 513 floats, or
        // 2052 bytes.
        const auto envelopeBytes = (juce::int64) (fftSize / 2 + 1) * (juce::int64) sizeof (float);
        SpectralConfig config;
        // The budget is charged before setUp runs, and the configuration reaches partialSet only
        // after both succeed.
        if (! reader.getBudget().take (envelopeBytes + (juce::int64) windowSize * (juce::int64) sizeof (float))
            || ! config.setUp (sampleRate, fftSize, windowSize, hopSize, windowKind))
            return false;

        partialSet.config = config;
        // This size is what the envelope chunk relies on, since that chunk stores no count of its
        // own.
        partialSet.spectralEnvelope.assign (fftSize / 2 + 1, 0.0f);
        return true;
    }

    bool readEnvelopeChunk (ChunkReader& reader, PartialSet& partialSet)
    {
        auto payload = openChunk (reader, envelopeChunk, { 1 });
        // An empty envelope means that no window chunk has been read yet, so the number of floats
        // is unknown.
        if (payload == nullptr || partialSet.spectralEnvelope.empty())
            return false;

        Fields fields (*payload);
        return fields.floats (partialSet.spectralEnvelope.data(), (uint32_t) partialSet.spectralEnvelope.size());
    }

    bool readFrameChunk (ChunkReader& reader, SpectralBuffer& frame)
    {
        auto payload = openChunk (reader, frameChunk, { 1 });
        if (payload == nullptr)
            return false;

        Fields fields (*payload);
        const auto fundamental = fields.float32();
        const auto count = fields.int32();
        // Each partial takes 16 bytes, four floats, so 3 partials need 48 bytes of remaining
        // payload. The fundamental must be above zero, while a count of 0 is allowed and gives a
        // silent frame.
        if (! fields.ok() || ! (fundamental > 0.0f) || count < 0 || (uint32_t) count > PartialSet::maxPartials
            || (juce::int64) count * 16 > fields.remaining() || ! reader.getBudget().take ((juce::int64) count * 16))
            return false;

        const auto n = (uint32_t) count;
        frame.fundamental = fundamental;
        frame.resize (n);
        // The values are stored as four whole arrays in this order, not partial by partial.
        for (auto* values : { &frame.amplitude, &frame.phase, &frame.omega, &frame.bin })
            if (! fields.floats (values->data(), n))
                return false;

        // Finite amplitudes can still overflow when squared: 1e20 gives 1e40, beyond the range of
        // a float, so the sum is tested again before the frame is accepted.
        float energy = 0.0f;
        for (auto a : frame.amplitude)
            energy += a * a;
        frame.energy = energy;
        return std::isfinite (energy);
    }

    bool readSourceAudioChunk (ChunkReader& reader, PartialSet& partialSet)
    {
        auto payload = openChunk (reader, sourceAudioChunk, { 1 });
        if (payload == nullptr)
            return false;

        Fields fields (*payload);
        const auto firstValue = fields.int32();
        const auto secondValue = fields.int32();
        if (! fields.ok())
            return false;

        auto& recording = partialSet.sourceRecording;
        recording.firstValue = firstValue;
        recording.secondValue = secondValue;
        // The two values have been consumed, so the FLAC stream is everything from here to the end
        // of the payload.
        return decodeFlacRecording (*payload, recording, reader.getBudget());
    }

    bool readZoneTreeChunk (ChunkReader& reader, ToneColor& toneColor)
    {
        auto payload = openChunk (reader, zoneTreeChunk, { 1 });
        if (payload == nullptr)
            return false;

        // Reading a node appends children, so those of an earlier load are dropped first; the
        // root's other fields are overwritten.
        toneColor.rootZone.children.clear();
        return readZoneNode (*payload, toneColor.rootZone, toneColor, reader.getBudget(), 0);
    }
}

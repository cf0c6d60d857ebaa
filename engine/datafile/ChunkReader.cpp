/*
 * Walks a sequence of chunks, each a fixed-size header followed by a payload, and layers streams
 * over a payload to decode it. Opening a reader checks the magic where asked and loads the first
 * header; nextChunk then seeks by the lengths in the headers, however much of a payload was read.
 * The payload streams and the readers of child chunks all read through the same source, so only
 * one of them can be in use at a time. Inflated bytes are charged to the budget shared by a reader
 * and its children.
 */
#include "engine/datafile/ChunkReader.h"

#include "engine/datafile/LFSRDecoderInputStream.h"
#include "platform/RegularFile.h"

#include <limits>

namespace MorvellanDataFile
{
    namespace
    {
        // Four bytes of chunk id, one scrambled flag, one compressed flag and eight bytes of
        // payload length; the numbers are little-endian.
        constexpr int headerBytes = 14;
        constexpr int fileBufferBytes = 1 << 16;

        // Deflate expands at most about 1032:1; a claimed length beyond that is a lie, and
        // believing it would let the counts inside the payload ask for huge allocations.
        constexpr juce::int64 maxInflateRatio = 1032;
        constexpr juce::int64 inflateSlack = 1024;

        std::unique_ptr<juce::InputStream> openFile (const juce::File& file)
        {
            auto stream = Morvellan::Platform::openRegularFile (file, ChunkReader::maxFileBytes);
            if (stream == nullptr)
                return nullptr;
            // Headers are read a few bytes at a time: buffer them instead of a system call each.
            return std::make_unique<juce::BufferedInputStream> (stream.release(), fileBufferBytes, true);
        }

        // Called from the constructors' initialiser lists, which works because source is declared
        // before budget. Without a source the size counts as 0 and leaves just the slack; an
        // unknown length gets the full maxBytes.
        std::shared_ptr<DecodeBudget> budgetFor (juce::InputStream* source)
        {
            return std::make_shared<DecodeBudget> (DecodeBudget::forFileSize (source != nullptr ? source->getTotalLength() : 0));
        }

        // The inflated bytes of a payload, at most its claimed length, each one counted against
        // the budget: a small deflate stream can inflate to a thousand times its size.
        class MeteredStream final : public juce::InputStream
        {
        public:
            MeteredStream (std::unique_ptr<juce::InputStream> sourceToOwn, juce::int64 lengthToAllow, DecodeBudget& budgetToUse)
                : source (std::move (sourceToOwn)), length (lengthToAllow), budget (budgetToUse) {}

            juce::int64 getTotalLength() override { return length; }
            juce::int64 getPosition() override { return position; }
            bool isExhausted() override { return position >= length || budget.isSpent(); }

            int read (void* destination, int maxBytes) override
            {
                // The budget is charged for what is requested, before inflating, and nothing is
                // refunded. With 100 bytes left, a request for 4096 costs 100, even if the
                // inflater then delivers only 60.
                const auto wanted = (int) juce::jmin ((juce::int64) juce::jmax (0, maxBytes), length - position);
                if (wanted <= 0 || ! budget.take (wanted))
                    return 0;
                const auto got = juce::jmax (0, source->read (destination, wanted));
                position += got;
                return got;
            }

            bool setPosition (juce::int64 newPosition) override
            {
                if (newPosition == position)
                    return true;
                if (newPosition < 0 || newPosition > length)
                    return false;
                // The inflater reaches any position by inflating up to it, from the start when moving back.
                if (! budget.take (newPosition > position ? newPosition - position : newPosition)
                    || ! source->setPosition (newPosition))
                    return false;
                position = newPosition;
                return true;
            }

        private:
            std::unique_ptr<juce::InputStream> source;
            const juce::int64 length;
            DecodeBudget& budget;
            juce::int64 position = 0;
        };

        // Starts at the last byte, the most significant one: 2C 01 followed by six zero bytes
        // gives 300. The value is built unsigned so that no shift touches a sign bit.
        juce::int64 readLittleEndianInt64 (const uint8_t* bytes)
        {
            uint64_t value = 0;
            for (int i = 7; i >= 0; --i)
                value = (value << 8) | bytes[i];
            return (juce::int64) value;
        }

        // Each byte is widened to uint32_t first; as a plain int, a top byte of 0x80 or more would
        // be shifted into the sign bit.
        int32_t readLittleEndianInt32 (const uint8_t* bytes)
        {
            return (int32_t) ((uint32_t) bytes[0] | ((uint32_t) bytes[1] << 8) | ((uint32_t) bytes[2] << 16)
                              | ((uint32_t) bytes[3] << 24));
        }
    }

    ChunkReader::ChunkReader (const juce::File& file)
        : source (openFile (file).release()), ownsSource (true), budget (budgetFor (source))
    {
        open (true);
    }

    ChunkReader::ChunkReader (juce::InputStream* sourceToUse, bool ownsSourceToUse, bool checkMagic)
        : source (sourceToUse), ownsSource (ownsSourceToUse), budget (budgetFor (source))
    {
        open (checkMagic);
    }

    // The payload reads through the container's source, so the container must stay open and must
    // not move on while this reader is in use.
    ChunkReader::ChunkReader (std::unique_ptr<juce::InputStream> payload, const ChunkReader& container)
        : source (payload.release()), ownsSource (true), budget (container.budget)
    {
        open (false);
    }

    ChunkReader::~ChunkReader()
    {
        close();
    }

    // May be called repeatedly: the source is set to null after deletion, so the destructor's call
    // does not delete it again.
    void ChunkReader::close()
    {
        if (ownsSource)
            delete source;
        source = nullptr;
        endOfData();
    }

    void ChunkReader::open (bool checkMagic)
    {
        if (source == nullptr)
            return;

        if (checkMagic)
        {
            for (char expected : { 'M', 'v', 'D', 'F' })
            {
                // At the end of a stream readByte gives 0, so a stream shorter than the magic
                // fails here as well.
                if (source->readByte() != expected)
                {
                    close();
                    return;
                }
            }
        }

        // Poses as an empty payload that ends here, so that nextChunk finds the first header at
        // the current position.
        payloadStart = source->getPosition();
        payloadLength = 0;
        nextChunk();
    }

    // Final: nothing resets ended, so every later nextChunk returns at once.
    void ChunkReader::endOfData()
    {
        chunkId = 0;
        scrambled = compressed = false;
        payloadLength = 0;
        payloadTaken = false;
        ended = true;
    }

    void ChunkReader::nextChunk()
    {
        if (source == nullptr || ended)
            return;

        // With the magic at 0 and the first header at 4, the payload starts at 18; a length of 100
        // puts the next header at 118.
        const auto target = payloadStart + payloadLength;
        const auto position = source->getPosition();
        if (position != target && ! source->setPosition (target))
        {
            // A source that cannot seek can still skip forwards, but once it is past the target
            // the next header is out of reach.
            if (target < position)
            {
                endOfData();
                return;
            }
            source->skipNextBytes (target - position);
        }

        uint8_t header[headerBytes];
        // This is also the ordinary end of a file, where no bytes follow the last payload.
        if (source->read (header, headerBytes) != headerBytes)
        {
            endOfData();
            return;
        }

        const auto length = readLittleEndianInt64 (header + 6);
        const auto start = source->getPosition();
        const auto total = source->getTotalLength();
        // Comparing the length with the room left avoids the sum of start and length, which a huge
        // length could overflow. With a total of 1000 and a start of 18, up to 982 bytes are
        // accepted.
        const auto room = total >= 0 ? total - start : std::numeric_limits<juce::int64>::max() - start;
        if (length < 0 || length > room)
        {
            endOfData();
            return;
        }

        // The fields change only after all checks, so they never describe a refused header.
        chunkId = readLittleEndianInt32 (header);
        scrambled = header[4] != 0;
        compressed = header[5] != 0;
        payloadLength = length;
        payloadStart = start;
        payloadTaken = false;
    }

    juce::int64 ChunkReader::getRemainingLength() const
    {
        if (source == nullptr || ended)
            return 0;
        const auto total = source->getTotalLength();
        return total < 0 ? std::numeric_limits<juce::int64>::max() : total - payloadStart;
    }

    // Unscrambling comes before inflating, because the length field and the zlib data are
    // themselves inside the scrambled bytes.
    std::unique_ptr<juce::InputStream> ChunkReader::openPayload()
    {
        if (payloadTaken)
            nextChunk();

        // An empty payload at the very end of the source therefore also gives null, not an empty
        // stream.
        if (source == nullptr || ended || source->isExhausted())
            return nullptr;

        std::unique_ptr<juce::InputStream> stream =
            std::make_unique<juce::SubregionStream> (source, payloadStart, payloadLength, false);

        if (scrambled)
        {
            if (payloadLength < 4)
                return nullptr;
            stream = std::make_unique<LFSRDecoderInputStream> (stream.release());
        }

        if (compressed)
        {
            // A compressed payload begins with its inflated length as eight little-endian bytes.
            uint8_t lengthBytes[8];
            if (stream->read (lengthBytes, 8) != 8)
                return nullptr;

            const auto decodedLength = readLittleEndianInt64 (lengthBytes);
            const auto deflated = stream->getTotalLength() - stream->getPosition();
            // Ten deflated bytes may claim at most 10 * 1032 + 1024 = 11344. For a file within
            // maxFileBytes the product stays far below the 64-bit limit.
            if (decodedLength < 0 || deflated < 0 || decodedLength > deflated * maxInflateRatio + inflateSlack)
                return nullptr;

            auto rest = std::make_unique<juce::SubregionStream> (stream.release(), 8, deflated, true);
            auto inflater = std::make_unique<juce::GZIPDecompressorInputStream> (
                rest.release(), true, juce::GZIPDecompressorInputStream::zlibFormat, decodedLength);
            // Never yields more than the claimed length, however much the zlib stream holds.
            stream = std::make_unique<MeteredStream> (std::move (inflater), decodedLength, *budget);
        }

        // Set only on success. After a null result the same chunk stays current, so a caller that
        // wants to go on has to call nextChunk itself.
        payloadTaken = true;
        return stream;
    }
}

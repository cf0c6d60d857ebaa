/*
 * Checks the layers beneath the tone format: the scrambler's shift register, the stream that
 * undoes the scrambling, and the chunk reader on top of them. Test bytes are built with
 * ToneFileWriter, wrapped as a file and handed to a ChunkReader, whose openPayload gives the
 * decoded content; that stream can in turn be passed to a second reader for the child chunks. A
 * payload's leading fields have to be read before such a reader is made. Wrong magic and false
 * lengths are patched in by hand and must end in chunk id 0 or a null payload.
 */
#include "tests/tonefile/ToneFileTestSupport.h"

#include "engine/datafile/LFSRDecoderInputStream.h"
#include "engine/datafile/LFSRScrambler.h"

#include <numeric>

using namespace ToneFileTestSupport;
using MorvellanDataFile::ChunkReader;
namespace W = ToneFileWriter;
namespace LFSR = MorvellanDataFile::LFSR;

namespace
{
    // As 7 is odd, the values run through all 256 bytes before they repeat (3, 10, 17, ...), so a
    // byte that is lost, doubled or shifted shows up in a comparison.
    juce::MemoryBlock counting (size_t size)
    {
        juce::MemoryBlock bytes (size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) (i * 7 + 3);
        return bytes;
    }

    juce::MemoryBlock readAll (juce::InputStream& in)
    {
        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes);
        return bytes;
    }

    // The multiplicative order of x modulo the register's polynomial is 2^32 - 1 exactly when
    // the register runs through every non-zero state.
    uint64_t multiplyModulo (uint64_t a, uint64_t b, uint64_t polynomial)
    {
        // Bits stand for the coefficients of a polynomial over GF(2), where adding is XOR. This is
        // long multiplication: for each set bit of b, the matching shifted a is added in. Both
        // factors must be below 2^32.
        uint64_t product = 0;
        for (; b != 0; b >>= 1)
        {
            if (b & 1)
                product ^= a;
            a <<= 1;
            // The shift can carry a into bit 32. The polynomial has that bit set too, so the XOR
            // clears it and brings a back below 2^32, ready for the next round.
            if (a & (uint64_t { 1 } << 32))
                a ^= polynomial;
        }
        return product;
    }

    uint64_t powerOfX (uint64_t exponent, uint64_t polynomial)
    {
        // 1 is the constant polynomial and 2, with only bit 1 set, is x. The loop squares and
        // multiplies, so an exponent of 5 (binary 101) becomes x times x^4, and a 32-bit exponent
        // takes at most 32 rounds.
        uint64_t result = 1, base = 2;
        for (; exponent != 0; exponent >>= 1)
        {
            if (exponent & 1)
                result = multiplyModulo (result, base, polynomial);
            base = multiplyModulo (base, base, polynomial);
        }
        return result;
    }
}

TEST (Scrambler, RegisterHasMaximalLength)
{
    // The leading term x^32 isn't among the taps and has to be added; multiplyModulo relies on it
    // for its reduction.
    uint64_t polynomial = uint64_t { 1 } << 32;
    for (auto tap : LFSR::taps)
        polynomial |= uint64_t { 1 } << tap;
    // Tap 0 is the constant term. Without it x would divide the polynomial and no power of x could
    // come back to 1.
    ASSERT_EQ (LFSR::taps.front(), 0u);

    const uint64_t period = 0xffffffffu;
    EXPECT_EQ (powerOfX (period, polynomial), 1u);
    // These are the prime factors of 2^32 - 1. The order of x divides the period, and if it were
    // smaller it would also divide the period over one of these primes, so five checks rule out
    // every shorter cycle.
    for (uint64_t factor : { 3u, 5u, 17u, 257u, 65537u })
        EXPECT_NE (powerOfX (period / factor, polynomial), 1u) << factor;
}

TEST (Scrambler, StepsUndoAndBatchLikeSingleSteps)
{
    // The states cover a lone lowest bit, a lone highest bit, a mixed pattern and the state that
    // files fall back on.
    for (uint32_t state : { 1u, 0x80000000u, 0xdeadbeefu, LFSR::fixedStartState })
    {
        EXPECT_EQ (LFSR::stepBackward (LFSR::stepForward (state)), state);
        EXPECT_EQ (LFSR::stepForward (LFSR::stepBackward (state)), state);
        uint32_t single = state;
        for (int i = 0; i < 8; ++i)
            single = LFSR::stepForward (single);
        EXPECT_EQ (LFSR::stepForwardByte (state), single);
    }
}

// apply takes the keystream eight bytes at a time from longer data; it must be the byte steps' stream.
TEST (Scrambler, ApplyXorsTheByteStepsKeystream)
{
    for (uint32_t start : { 1u, 0x80000000u, 0xdeadbeefu, LFSR::fixedStartState })
        for (size_t size : std::initializer_list<size_t> { 0, 3, 8, 13, 63, 64, 65, 71, 72, 1001 })
        {
            std::vector<uint8_t> data (size), expected (size);
            uint32_t reference = start;
            for (size_t i = 0; i < size; ++i)
            {
                data[i] = (uint8_t) (i * 37);
                // The keystream byte is the low byte of the register before it steps, so the first
                // data byte is combined with the start state itself.
                expected[i] = (uint8_t) (data[i] ^ (uint8_t) reference);
                reference = LFSR::stepForwardByte (reference);
            }
            uint32_t state = start;
            LFSR::apply (state, data.data(), size);
            EXPECT_EQ (data, expected) << start << " " << size;
            // The state left behind matters as much as the data: a later call has to go on from
            // there when a payload is processed in pieces.
            EXPECT_EQ (state, reference) << start << " " << size;
        }
}

TEST (ChunkReader, WrongMagicGivesNoChunk)
{
    for (const char* start : { "MvDG", "mvdf", "Mv", "" })
    {
        juce::MemoryBlock bytes (start, std::strlen (start));
        // The 18 bytes are a complete chunk, 14 of header and 4 of payload, so it is the start of
        // the file and not a lack of data that leaves the reader without a chunk.
        bytes.append (W::Chunk (0x0700).int32 (1).encode().getData(), 18);
        ChunkReader reader (streamOf (bytes).release(), true, true);
        EXPECT_FALSE (reader.hasSource()) << start;
        EXPECT_EQ (reader.getChunkId(), 0) << start;
        EXPECT_EQ (reader.openPayload(), nullptr) << start;
    }
}

TEST (ChunkReader, EveryFlagCombinationDecodes)
{
    const auto payload = counting (1000);
    for (int flags = 0; flags < 4; ++flags)
    {
        // Bit 0 of the counter is scrambling and bit 1 compression, so 0 to 3 run through plain,
        // scrambled, compressed and both.
        const W::Flags f { (flags & 1) != 0, (flags & 2) != 0, {} };
        const auto bytes = W::file (W::Chunk (0x1234, f).bytes (payload.getData(), payload.getSize()));
        ChunkReader reader (streamOf (bytes).release(), true, true);
        EXPECT_EQ (reader.getChunkId(), 0x1234);
        EXPECT_EQ (reader.isScrambled(), f.scrambled);
        EXPECT_EQ (reader.isCompressed(), f.compressed);
        auto stream = reader.openPayload();
        ASSERT_NE (stream, nullptr) << flags;
        // The length is that of the decoded payload, without the start state or the uncompressed
        // length stored in front of it.
        EXPECT_EQ (stream->getTotalLength(), 1000) << flags;
        EXPECT_EQ (readAll (*stream), payload) << flags;
    }
}

TEST (ChunkReader, ZeroStartStateUsesTheFixedState)
{
    const auto payload = counting (64);
    // A shift register at zero would stay there and leave the data unscrambled, so a stored state
    // of 0 stands for the fixed start state.
    const auto bytes = W::file (W::Chunk (0x0100, { true, false, 0u }).bytes (payload.getData(), payload.getSize()));
    // The magic takes 4 bytes and the chunk header 14. The payload follows with its start state in
    // 4 little-endian bytes, so stored[4] is the first scrambled byte.
    const auto* stored = static_cast<const uint8_t*> (bytes.getData()) + 4 + 14;
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (stored), 0u);
    EXPECT_EQ (stored[4], (uint8_t) (payload[0] ^ (uint8_t) LFSR::fixedStartState));

    ChunkReader reader (streamOf (bytes).release(), true, true);
    auto stream = reader.openPayload();
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (readAll (*stream), payload);
}

TEST (LFSRDecoder, AnyPortioningAndSeekingGiveTheSameBytes)
{
    const auto payload = counting (203);
    const auto chunk = W::Chunk (1, { true, false, 0x12345678u }).bytes (payload.getData(), payload.getSize()).encode();
    // The decoder expects the stored payload without its chunk header: 4 bytes of state and 203 of
    // data.
    const juce::MemoryBlock stored (static_cast<const char*> (chunk.getData()) + 14, chunk.getSize() - 14);
    auto decoder = [&stored] { return MorvellanDataFile::LFSRDecoderInputStream (new juce::MemoryInputStream (stored, true)); };

    auto whole = decoder();
    EXPECT_EQ (whole.getTotalLength(), 203);
    EXPECT_EQ (whole.getPosition(), 0);
    EXPECT_EQ (readAll (whole), payload);

    for (int portion : { 1, 2, 3, 4, 7, 64 })
    {
        auto d = decoder();
        juce::MemoryBlock got (payload.getSize());
        int done = 0;
        while (done < (int) payload.getSize())
        {
            // The last request is cut to what is left: with portions of 64 the reads are 64, 64,
            // 64 and 11. The check below also keeps a read that returns nothing from looping for
            // ever.
            const int n = d.read (static_cast<char*> (got.getData()) + done, juce::jmin (portion, (int) payload.getSize() - done));
            ASSERT_GT (n, 0);
            done += n;
        }
        EXPECT_EQ (got, payload) << portion;
    }

    auto seeking = decoder();
    seeking.skipNextBytes (150);
    // From 150 the positions jump back and forth and include the first byte and the last one, 202,
    // so the keystream has to be brought to the right place in both directions.
    for (juce::int64 position : { 17, 0, 149, 5, 202, 100 })
    {
        ASSERT_TRUE (seeking.setPosition (position));
        EXPECT_EQ (seeking.getPosition(), position);
        EXPECT_EQ ((uint8_t) seeking.readByte(), (uint8_t) payload[(size_t) position]) << position;
    }
    EXPECT_FALSE (seeking.setPosition (-1));
    // The refused seek must not move the stream. The loop's last read took byte 100, so 101 comes
    // next.
    EXPECT_EQ ((uint8_t) seeking.readByte(), (uint8_t) payload[101]);

    // Just a start state with no data behind it, whose value doesn't matter: the stream is empty
    // from the beginning.
    juce::MemoryBlock stateOnly (4);
    MorvellanDataFile::LFSRDecoderInputStream empty (new juce::MemoryInputStream (stateOnly, true));
    EXPECT_EQ (empty.getTotalLength(), 0);
    EXPECT_TRUE (empty.isExhausted());
}

TEST (ChunkReader, StepsThroughChunksAndSkipsUnreadBytes)
{
    const auto bytes = W::file (W::Chunk (0x0700).int32 (1)
                                    .child (W::Chunk (0x0A00).bytes ("abcdef", 6))
                                    .child (W::Chunk (0x0B00, { true, true, {} }).int32 (42))
                                    .child (W::Chunk (0x0C00).int32 (43)));
    ChunkReader root (streamOf (bytes).release(), true, true);
    auto payload = root.openPayload();
    ASSERT_NE (payload, nullptr);
    EXPECT_EQ (payload->readInt(), 1);

    // The integer in front of the children has been read, so the stream now stands at the first
    // child header. The new reader owns the stream and expects no magic.
    ChunkReader children (payload.release(), true, false);
    EXPECT_EQ (children.getChunkId(), 0x0A00);
    auto first = children.openPayload();
    EXPECT_EQ (first->readByte(), 'a'); // the rest of this payload is skipped
    first.reset();

    auto second = children.openPayload(); // taken, so this moves on first
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (children.getChunkId(), 0x0B00);
    EXPECT_EQ (second->readInt(), 42);
    second.reset();

    children.nextChunk();
    EXPECT_EQ (children.getChunkId(), 0x0C00);
    EXPECT_EQ (children.openPayload()->readInt(), 43);
    // Moving past the last child isn't an error; the end shows as id 0 and a null payload.
    children.nextChunk();
    EXPECT_EQ (children.getChunkId(), 0);
    EXPECT_EQ (children.openPayload(), nullptr);
}

TEST (ChunkReader, BadLengthsEndTheData)
{
    auto withLength = [] (juce::int64 length)
    {
        auto bytes = W::file (W::Chunk (0x0700).int32 (1).child (W::Chunk (0x0800).int32 (2)));
        // The child starts after the magic (4), the root's header (14) and the root's integer (4).
        // Its length is a little-endian 64-bit number 6 bytes into its header.
        auto* child = static_cast<uint8_t*> (bytes.getData()) + 4 + 14 + 4;
        for (int i = 0; i < 8; ++i)
            child[6 + i] = (uint8_t) ((uint64_t) length >> (8 * i));
        return bytes;
    };

    // The child really has 4 bytes of payload, so 5 is one too many. Negative lengths could lead a
    // reader backwards over chunks it has already seen, and the largest values could overflow when
    // added to a position.
    for (juce::int64 length : { juce::int64 (-1), juce::int64 (-18), juce::int64 (5),
                                std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min() })
    {
        ChunkReader root (streamOf (withLength (length)).release(), true, true);
        auto payload = root.openPayload();
        EXPECT_EQ (payload->readInt(), 1);
        ChunkReader children (payload.release(), true, false);
        EXPECT_EQ (children.getChunkId(), 0) << length;
        EXPECT_EQ (children.openPayload(), nullptr) << length;
        // Once the data has ended, asking for another chunk must not bring the reader back to
        // life.
        children.nextChunk();
        EXPECT_EQ (children.getChunkId(), 0) << length;
    }

    // The same patch with the true length of 4 is read normally, which shows that the refusals
    // above come from the value and not from the patching.
    ChunkReader fits (streamOf (withLength (4)).release(), true, true);
    auto payload = fits.openPayload();
    payload->readInt();
    ChunkReader children (payload.release(), true, false);
    EXPECT_EQ (children.getChunkId(), 0x0800);
}

TEST (ChunkReader, LyingUncompressedLengthsAreRefused)
{
    auto chunk = W::Chunk (0x0500, { false, true, {} }).int32 (1).encode();
    // Since the chunk isn't scrambled, its payload begins right behind the 14 header bytes with
    // the uncompressed length.
    auto* length = static_cast<uint8_t*> (chunk.getData()) + 14;
    // All bits set reads as -1 in a signed number, and 1 << 40 is positive but far more than so
    // few bytes could inflate to.
    for (uint64_t claimed : { ~uint64_t { 0 }, uint64_t { 1 } << 40 })
    {
        for (int i = 0; i < 8; ++i)
            length[i] = (uint8_t) (claimed >> (8 * i));
        ChunkReader reader (streamOf (W::file (W::Chunk (0x0700).bytes (chunk.getData(), chunk.getSize()))).release(), true, true);
        auto rootPayload = reader.openPayload();
        ChunkReader children (rootPayload.release(), true, false);
        // The chunk's own length is true, so its header is accepted and the false claim only comes
        // to light when the payload is opened.
        EXPECT_EQ (children.getChunkId(), 0x0500);
        EXPECT_EQ (children.openPayload(), nullptr) << claimed;
    }
}

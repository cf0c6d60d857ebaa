// Reading a large tone colour (about 26 MB of frames), beside a plain zlib inflate of the same
// frame payloads: the inflate is the floor the reader's unscrambling and parsing add to.
#include "bench/support/BenchTiming.h"
#include "tests/tonefile/ToneFixtures.h"

#include "engine/datafile/ChunkReader.h"
#include "engine/datafile/ToneFileReaders.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace
{
    namespace W = ToneFileWriter;

    // One large tone colour is built in memory and feeds both sides: it is written to file images
    // that the reader parses, and its frame payloads are deflated one by one for the zlib
    // baseline. All of this is prepared before the timed loops, which then touch memory only,
    // never a disk. Throughput on both sides is counted in the same unpacked frame bytes, so the
    // figures compare directly.
    constexpr uint32_t framesPerSet = 2000, partialsPerFrame = 400;

    const ToneColor& largeToneColor()
    {
        // Built on first use and kept until the program ends, so references to it and to its sets
        // stay valid across benchmarks.
        static const auto tone = []
        {
            auto t = std::make_unique<ToneColor>();
            t->name = "large";
            t->icon = ToneFixtures::icon();
            for (float fundamental : { 55.0f, 220.0f })
                t->partialSets.push_back (ToneFixtures::partialSet (framesPerSet, partialsPerFrame, fundamental));
            t->rootZone.partialSet = t->partialSets[0].get();
            return t;
        }();
        return *tone;
    }

    // The cache is keyed by which alone: style counts only on the first call for an index, so each
    // style needs its own index, 0 or 1.
    const juce::MemoryBlock& fileIn (const W::ChunkStyle& style, int which)
    {
        static juce::MemoryBlock files[2];
        if (files[which].isEmpty())
        {
            W::Options options;
            options.style = style;
            files[which] = W::writeToneColor (largeToneColor(), options);
        }
        return files[which];
    }

    // Unpacked size, whatever the file's style: a frame of 400 partials counts 12 + 16 * 400 =
    // 6412 bytes, and two sets of 2000 such frames come to 25,648,000.
    juce::int64 frameBytes()
    {
        juce::int64 total = 0;
        for (const auto& set : largeToneColor().partialSets)
            for (const auto& frame : set->frames)
                total += 12 + 16 * (juce::int64) frame.count;
        return total;
    }

    bool readOnce (const juce::MemoryBlock& bytes)
    {
        // The stream reads the block in place without copying it, so the block must outlive this
        // call.
        juce::MemoryInputStream in (bytes, false);
        MorvellanDataFile::ChunkReader reader (&in, false, true);
        // A fresh tone for each read; its allocation and its destruction on return both fall
        // within the time measured.
        ToneColor tone;
        const bool read = MorvellanDataFile::readToneFile (reader, tone);
        benchmark::DoNotOptimize (tone.partialSets.data());
        return read;
    }

    void readFile (benchmark::State& state, const juce::MemoryBlock& bytes)
    {
        for (auto _ : state)
            if (! readOnce (bytes))
                state.SkipWithError ("the file did not read");
        state.SetBytesProcessed (state.iterations() * frameBytes());
        state.counters["fileMB"] = (double) bytes.getSize() / 1.0e6;
    }

    void ReadScrambledCompressed (benchmark::State& state)
    {
        readFile (state, fileIn (W::ChunkStyle::fallback(), 0));
    }

    void ReadPlain (benchmark::State& state)
    {
        readFile (state, fileIn (W::ChunkStyle::uniform ({}), 1));
    }

    // The baseline: every frame payload deflated on its own, as the file stores them, and
    // inflated with zlib into one reused buffer.
    class FramePayloads
    {
    public:
        FramePayloads()
        {
            uLongf largest = 0;
            for (const auto& set : largeToneColor().partialSets)
                for (const auto& frame : set->frames)
                {
                    const auto payload = W::frameChunk (frame, {}).getPayload();
                    // compressBound gives the worst-case size, so compress2 has room even for data
                    // that does not shrink. packedSize goes in as that capacity and comes back as
                    // the length used, to which the vector is then trimmed.
                    std::vector<Bytef> packed (compressBound ((uLong) payload.getSize()));
                    uLongf packedSize = (uLongf) packed.size();
                    compress2 (packed.data(), &packedSize, static_cast<const Bytef*> (payload.getData()), (uLong) payload.getSize(), 9);
                    packed.resize (packedSize);
                    deflated.push_back (std::move (packed));
                    largest = std::max (largest, (uLongf) payload.getSize());
                }
            // Sized for the largest payload, so that one buffer serves them all and inflate
            // allocates no output memory.
            out.resize (largest);
        }

        bool inflate()
        {
            for (const auto& packed : deflated)
            {
                // Set anew for each payload, because uncompress replaces the capacity with the
                // length it produced; carried over, a short payload would leave too little room
                // for a longer one after it.
                uLongf size = (uLongf) out.size();
                if (uncompress (out.data(), &size, packed.data(), (uLong) packed.size()) != Z_OK)
                    return false;
            }
            benchmark::DoNotOptimize (out.data());
            return true;
        }

    private:
        std::vector<std::vector<Bytef>> deflated;
        std::vector<Bytef> out;
    };

    void InflateFramePayloads (benchmark::State& state)
    {
        FramePayloads payloads;
        for (auto _ : state)
            if (! payloads.inflate())
                state.SkipWithError ("inflate failed");
        state.SetBytesProcessed (state.iterations() * frameBytes());
    }

    // The stored file read and the baseline inflated in turns, so that the machine's load falls
    // on both: "over_inflate" is the reader's time over the inflate's.
    void ReadAgainstInflate (benchmark::State& state)
    {
        // The same cached image that ReadScrambledCompressed reads.
        const auto& bytes = fileIn (W::ChunkStyle::fallback(), 0);
        FramePayloads payloads;
        BenchTiming::Clock::duration readTime {}, inflateTime {};
        for (auto _ : state)
        {
            bool ok = true;
            BenchTiming::timeInto (readTime, [&] { ok = readOnce (bytes); });
            // inflate stands before ok so that it runs even after a failed read; the other way
            // round, && would skip it and the baseline would miss a turn.
            BenchTiming::timeInto (inflateTime, [&] { ok = payloads.inflate() && ok; });
            if (! ok)
                state.SkipWithError ("the file did not read");
        }
        // A ratio of the summed times over all iterations: 30 ms of reading against 20 ms of
        // inflating gives 1.5.
        state.counters["over_inflate"] = BenchTiming::ratio (readTime, inflateTime);
    }
}

BENCHMARK (InflateFramePayloads)->Unit (benchmark::kMillisecond);
BENCHMARK (ReadScrambledCompressed)->Unit (benchmark::kMillisecond);
BENCHMARK (ReadPlain)->Unit (benchmark::kMillisecond);
BENCHMARK (ReadAgainstInflate)->Unit (benchmark::kMillisecond)->UseRealTime();

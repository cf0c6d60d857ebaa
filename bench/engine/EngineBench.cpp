// What the engine adds to the synthesis core, and what an idle engine costs.
//
// EngineOverCore: one engine with 64 held voices; its processBlock and its own core's render
// take turns block by block, each block followed by the floor (the inverse FFTs of one hop), so
// all three share the machine's load. "engine_over_core" is the engine's time over the core's:
// what MIDI splitting, the postponed calls, the mappings and the meters add. With MIDI in every
// block (a note released and struck again, a controller, pitch bend), the core's turn makes the
// same note calls and renders in the same pieces itself.
//
// ToneColourToFirstSound: from asking slot A for a tone colour of an installed pack until a note
// in it first sounds (processBlock keeps running meanwhile, as a host's would), beside reading
// the same file on this thread: what the catalogue's threads and the hand-over add to the load.
// Timed on the wall clock, as the loading happens on other threads.
//
// IdleBlock: no notes, the echoes died away; processBlock beside writing zeros into the same block.
#include "bench/support/BenchTiming.h"
#include "engine/datafile/ChunkReader.h"
#include "engine/datafile/ToneFileReaders.h"
#include "engine/processor/AudioEngine.h"
#include "tests/engine/TestTone.h"
#include "tests/support/TemporaryHome.h"
#include "tools/tonefile/ToneFileWriter.h"

#include <benchmark/benchmark.h>

namespace
{
    using BenchTiming::Clock;

    constexpr int blockSize = 512;
    constexpr int blocksPerIteration = 200;

    struct Environment
    {
        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<ToneColor> tone = makeHarmonicTestTone();
    };

    Environment& environment()
    {
        static Environment env;
        return env;
    }

    std::unique_ptr<AudioEngine> preparedEngine (double rate)
    {
        auto engine = std::make_unique<AudioEngine>();
        engine->prepareToPlay (rate, blockSize);
        for (int slot = 0; slot < 3; ++slot)
            engine->getDSPCore().setToneColor (slot, environment().tone.get());
        return engine;
    }

    void processBlock (AudioEngine& engine, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        const juce::ScopedLock sl (engine.getCallbackLock());
        engine.processBlock (buffer, midi);
    }

    // The events of one block: note `note` released at 100 and struck again at 300, a
    // controller no parameter listens to at 200, pitch bend at 400.
    struct BlockEvents
    {
        int note;
        int bend;
    };

    BlockEvents eventsFor (int block)
    {
        return { 36 + block % 64, 8192 + 100 * (block % 20 - 10) };
    }

    void fillMidi (juce::MidiBuffer& midi, const BlockEvents& e)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (1, e.note), 100);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 85, e.note), 200);
        midi.addEvent (juce::MidiMessage::noteOn (1, e.note, (juce::uint8) 100), 300);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, e.bend), 400);
    }

    // The same work straight on the core: its calls at the events' positions.
    void renderWithCalls (DSPCore& core, juce::AudioBuffer<float>& buffer, const BlockEvents& e)
    {
        core.render (0, 100, buffer);
        core.noteOff (e.note);
        core.render (100, 300, buffer);
        core.noteOn (e.note, 100.0f / 127.0f);
        core.render (300, 400, buffer);
        core.setPitchBend (float (e.bend - 8192) / 8192.0f);
        core.render (400, blockSize, buffer);
    }

    void engineOverCore (benchmark::State& state, bool midiInEveryBlock)
    {
        environment();
        const BenchTiming::SavedPlans plans;
        auto engine = preparedEngine ((double) state.range (0));
        DSPCore& core = engine->getDSPCore();
        for (int n = 0; n < 64; ++n)
            core.noteOn (36 + n, 0.8f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        BenchTiming::FloorTransforms floor;
        Clock::duration engineTime {}, coreTime {}, floorTime {};
        int block = 0;
        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerIteration; b += 2)
            {
                const BlockEvents forEngine = eventsFor (block++), forCore = eventsFor (block++);
                if (midiInEveryBlock)
                    fillMidi (midi, forEngine);
                BenchTiming::timeInto (engineTime, [&] { processBlock (*engine, buffer, midi); });
                BenchTiming::timeInto (floorTime, [&] { floor.runHop(); });
                if (midiInEveryBlock)
                    BenchTiming::timeInto (coreTime, [&] { renderWithCalls (core, buffer, forCore); });
                else
                    BenchTiming::timeInto (coreTime, [&] { core.render (0, blockSize, buffer); });
                BenchTiming::timeInto (floorTime, [&] { floor.runHop(); });
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        const double blocksEach = double (state.iterations()) * blocksPerIteration / 2.0;
        state.counters["voices"] = (double) core.getNumActiveVoices();
        state.counters["engine_us"] = BenchTiming::microseconds (engineTime, blocksEach);
        state.counters["core_us"] = BenchTiming::microseconds (coreTime, blocksEach);
        state.counters["engine_over_core"] = BenchTiming::ratio (engineTime, coreTime);
        state.counters["core_floor_ratio"] = BenchTiming::ratio (coreTime, floorTime / 2);
        core.allNotesOff();
    }

    void EngineOverCore (benchmark::State& state) { engineOverCore (state, false); }
    void EngineOverCoreWithMidi (benchmark::State& state) { engineOverCore (state, true); }

    // Zeros written into every channel (AudioBuffer::clear skips a buffer it knows is clear).
    void clearChannels (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (c), buffer.getNumSamples());
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    void IdleBlock (benchmark::State& state)
    {
        environment();
        auto engine = preparedEngine ((double) state.range (0));
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // A note that has sounded and gone, and the seconds its echoes take to die away.
        engine->getDSPCore().noteOn (60, 0.8f);
        for (int b = 0; b < 40; ++b)
            processBlock (*engine, buffer, midi);
        engine->getDSPCore().allNotesOff();
        for (int b = 0; b < 1000; ++b)
            processBlock (*engine, buffer, midi);

        // Timed a hundred blocks at a time: a block takes less than reading the clock.
        Clock::duration idleTime {}, clearTime {};
        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerIteration; b += 100)
            {
                BenchTiming::timeInto (idleTime, [&] { for (int i = 0; i < 100; ++i) processBlock (*engine, buffer, midi); });
                BenchTiming::timeInto (clearTime, [&] { for (int i = 0; i < 100; ++i) clearChannels (buffer); });
            }
        }
        const double blocks = double (state.iterations()) * blocksPerIteration;
        state.counters["idle_us"] = BenchTiming::microseconds (idleTime, blocks);
        state.counters["clear_us"] = BenchTiming::microseconds (clearTime, blocks);
        state.counters["idle_over_clear"] = BenchTiming::ratio (idleTime, clearTime);
    }
}

namespace
{
    // Two tone files in a pack the catalogue finds; engines made from now on list them.
    juce::Array<juce::File> installPack()
    {
        const auto pack = environment().home.common().getChildFile ("packs/Bench");
        juce::Array<juce::File> files;
        for (int i = 1; i <= 2; ++i)
        {
            auto tone = makeHarmonicTestTone();
            tone->name = "Bench " + juce::String (i);
            tone->icon = juce::Image (juce::Image::ARGB, 4, 4, true);
            files.add (pack.getChildFile ("T" + juce::String (i) + ".tone"));
            pack.createDirectory();
            ToneFileWriter::writeToneColor (*tone, {}, files.getLast());
        }
        const auto list = environment().home.common().getChildFile ("Morvellan/Tonepacks.xml");
        list.getParentDirectory().createDirectory();
        list.replaceWithText ("<TONEPACKS><TONEPACK location=\"" + pack.getFullPathName() + "\"/></TONEPACKS>");
        return files;
    }

    bool readToneFile (const juce::File& file)
    {
        juce::FileInputStream in (file);
        MorvellanDataFile::ChunkReader reader (&in, false, true);
        ToneColor tone;
        return in.openedOk() && MorvellanDataFile::readToneFile (reader, tone);
    }

    void ToneColourToFirstSound (benchmark::State& state)
    {
        using Wall = std::chrono::steady_clock;
        const auto files = installPack();
        auto engine = std::make_unique<AudioEngine>();
        engine->prepareToPlay (44100.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer silence, note;
        juce::MidiBuffer release;
        note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        const auto& slotA = engine->getToneColorSlot (0);
        for (int b = 0; b < 100000 && slotA.isLoading(); ++b)
            processBlock (*engine, buffer, silence);

        Wall::duration toSound {}, reading {};
        int index = 1;
        for (auto _ : state)
        {
            index = 3 - index;
            const auto start = Wall::now();
            engine->setToneColor (index, 0);
            while (slotA.isLoading())
                processBlock (*engine, buffer, silence);
            juce::MidiBuffer struck (note);
            processBlock (*engine, buffer, struck);
            toSound += Wall::now() - start;
            const bool sounded = buffer.getMagnitude (0, 0, blockSize) > 0.0f;

            state.PauseTiming();
            release.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            processBlock (*engine, buffer, release);
            engine->getDSPCore().allNotesOff();
            const auto readStart = Wall::now();
            const bool read = readToneFile (files[index - 1]);
            reading += Wall::now() - readStart;
            if (! read)
                break;
            state.ResumeTiming();
            if (! sounded)
                state.SkipWithError ("the note did not sound");
        }
        const double n = double (state.iterations());
        state.counters["to_sound_us"] = std::chrono::duration<double, std::micro> (toSound).count() / n;
        state.counters["read_us"] = std::chrono::duration<double, std::micro> (reading).count() / n;
        state.counters["over_read"] = double (toSound.count()) / double (reading.count());
    }
}

BENCHMARK (EngineOverCore)->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond);
BENCHMARK (EngineOverCoreWithMidi)->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond);
BENCHMARK (IdleBlock)->Arg (44100)->Arg (48000)->Unit (benchmark::kMicrosecond);
// Last: the pack it installs would fill the other engines' slots.
BENCHMARK (ToneColourToFirstSound)->Unit (benchmark::kMicrosecond)->UseRealTime();

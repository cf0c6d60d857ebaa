// processBlock of the whole engine beside the synthesis core alone, same tone, same 64 voices:
// the difference is what the engine adds (MIDI splitting, postponed calls, mappings, metering).
#include "engine/processor/AudioEngine.h"
#include "tests/engine/TestTone.h"
#include "tests/support/TemporaryHome.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int blockSize = 512;
    constexpr int numVoices = 64;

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

    void startVoices (DSPCore& core)
    {
        for (int n = 0; n < numVoices; ++n)
            core.noteOn (36 + n, 0.8f);
    }

    void coreAlone (benchmark::State& state)
    {
        auto& env = environment();
        DSPCore core;
        core.setSampleRate ((double) state.range (0));
        // The engine's defaults.
        core.setAttack (0.5f);
        core.setRelease (0.5f);
        core.setPercussion (0.5f);
        core.setHarmonicity (0.0f);
        core.setPortamento (0.0f);
        core.setModulationRate (0.1f);
        core.setMasterVolume (0.0f);
        core.setWeights (1.0f, 0.0f, 0.0f);
        for (int slot = 0; slot < 3; ++slot)
            core.setToneColor (slot, env.tone.get());
        startVoices (core);

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (auto _ : state)
        {
            core.render (0, blockSize, buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        core.allNotesOff();
        state.counters["voices"] = (double) numVoices;
    }

    void wholeEngine (benchmark::State& state)
    {
        auto& env = environment();
        AudioEngine engine;
        engine.prepareToPlay ((double) state.range (0), blockSize);
        for (int slot = 0; slot < 3; ++slot)
            engine.getDSPCore().setToneColor (slot, env.tone.get());
        startVoices (engine.getDSPCore());

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            const juce::ScopedLock sl (engine.getCallbackLock());
            engine.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        engine.getDSPCore().allNotesOff();
        state.counters["voices"] = (double) numVoices;
    }
}

BENCHMARK (coreAlone)->Arg (44100)->Arg (48000)->Unit (benchmark::kMicrosecond);
BENCHMARK (wholeEngine)->Arg (44100)->Arg (48000)->Unit (benchmark::kMicrosecond);

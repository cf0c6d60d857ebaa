// Cost of the synthesis core against its floor, the inverse FFTs alone. Each iteration covers
// ten seconds of audio at 44100 Hz; divide by ten for CPU time per second of audio.
#include "engine/dsp/DSPCore.h"
#include "engine/dsp/FastMath.h"
#include "engine/tonecolor/ToneColor.h"
#include "bench/support/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
    constexpr int seconds = 10;
    constexpr int rate = 44100;
    constexpr int hop = 512;
    constexpr int blocks = seconds * rate / hop;
    constexpr int voices = BenchTiming::FloorTransforms::voices;

    // A looping tone colour of `partials` harmonics of f0 whose spectrum drifts from frame to frame.
    std::unique_ptr<ToneColor> makeTone (float f0, uint32_t partials, uint32_t variant)
    {
        auto set = std::make_unique<PartialSet>();
        const uint32_t frames = 64;
        set->allocateFrames (frames);
        for (uint32_t i = 0; i < frames; ++i)
        {
            SpectralBuffer& f = set->frames[i];
            f.resize (partials);
            f.fundamental = f0;
            for (uint32_t h = 0; h < partials; ++h)
            {
                const float hz = f0 * float (h + 1) * (1.0f + 0.0001f * float ((h + variant) % 7));
                f.amplitude[h] = 400.0f / float (h + 1) * (1.0f + 0.1f * std::sin (0.1f * float (i + h + variant)));
                f.phase[h] = 0.1f * float ((h * 13 + variant) % 60);
                f.bin[h] = hz * 8192.0f / 44100.0f;
                f.omega[h] = 6.2831855f * hz / 44100.0f;
            }
        }
        set->loopMode = PartialSet::forwardLoop;
        set->loopStart = 8;
        set->loopEnd = 56;
        set->computeGains(); // as a reader leaves it
        auto tone = std::make_unique<ToneColor>();
        tone->rootZone.partialSet = set.get();
        tone->partialSets.push_back (std::move (set));
        return tone;
    }

    using BenchTiming::FloorTransforms;

    // Renders ten seconds per iteration. Each hop is followed by the floor's transforms of one hop,
    // timed apart, so that the ratio compares the two under the same machine load: "floor_ratio"
    // is the core's time over the floor's.
    void renderHeldVoices (benchmark::State& state, uint32_t partials, float harmonicity)
    {
        const float f0 = 20000.0f / float (partials);
        auto a = makeTone (f0, partials, 0), b = makeTone (f0 * 1.01f, partials, 1), c = makeTone (f0 * 0.99f, partials, 2);
        // VANDRELL_BENCH_LANES=8 runs the core as on a processor with AVX2 but not AVX-512, 4 as on
        // one without AVX2; unset, it takes the widest lanes this processor has.
        const char* lanes = std::getenv ("VANDRELL_BENCH_LANES");
        FastMath::narrowLanesForced() = lanes != nullptr && std::string_view (lanes) == "4";
        FastMath::widestLanesBarred() = lanes != nullptr && std::string_view (lanes) == "8";
        const BenchTiming::SavedPlans plans;
        DSPCore core;
        core.setSampleRate (rate);
        core.reset();
        core.setMasterVolume (0.0f);
        core.setHarmonicity (harmonicity);
        core.setWeights (0.5f, 0.3f, 0.2f);
        core.setToneColor (0, a.get());
        core.setToneColor (1, b.get());
        core.setToneColor (2, c.get());
        // 64 notes, each at its own pitch: the core starts without glide.
        for (int n = 0; n < voices; ++n)
            core.noteOn (40 + n, 0.8f);
        juce::AudioSampleBuffer buffer (2, hop);
        FloorTransforms floor;
        BenchTiming::Clock::duration coreTime {}, floorTime {};
        const juce::ScopedNoDenormals noDenormals; // as in the engine's audio callback
        for (auto _ : state)
        {
            for (int block = 0; block < blocks; ++block)
            {
                BenchTiming::timeInto (coreTime, [&] { core.render (0, hop, buffer); });
                BenchTiming::timeInto (floorTime, [&] { floor.runHop(); });
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        const double iterations = double (state.iterations());
        state.counters["voices"] = double (core.getNumActiveVoices());
        state.counters["core_ms_per_s"] = BenchTiming::microseconds (coreTime, iterations * seconds) / 1000.0;
        state.counters["floor_ratio"] = BenchTiming::ratio (coreTime, floorTime);
    }
}

static void InverseFFTFloor (benchmark::State& state)
{
    FloorTransforms floor;
    for (auto _ : state)
        for (int block = 0; block < blocks; ++block)
            floor.runHop();
}
BENCHMARK (InverseFFTFloor)->Unit (benchmark::kMillisecond)->UseRealTime();

static void CoreNoSpreading (benchmark::State& state) { renderHeldVoices (state, 200, 0.0f); }
static void CoreFullSpreading (benchmark::State& state) { renderHeldVoices (state, 200, 1.0f); }
static void CoreThousandPartials (benchmark::State& state) { renderHeldVoices (state, 1000, 0.0f); }
BENCHMARK (CoreNoSpreading)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (CoreFullSpreading)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (CoreThousandPartials)->Unit (benchmark::kMillisecond)->UseRealTime();

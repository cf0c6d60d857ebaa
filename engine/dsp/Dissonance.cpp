#include "engine/dsp/Dissonance.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/RandomGenerator.h"
#include "engine/dsp/Voice.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;
    constexpr float inverseTwoPi = 0.15915494f;
    constexpr float internalRate = 44100.0f;

    // Reduces phases to within one turn of zero, so a long note keeps its pitch. 2 pi is split
    // in two so that subtracting whole turns stays exact for phases up to 2^15 turns; a phase
    // that has stopped being a number restarts at 0.
    inline FastMath::Vec wrapPhase (FastMath::Vec p) noexcept
    {
        const FastMath::Vec magnitude = FastMath::select (p < 0.0f, -p, p);
        p = FastMath::select (magnitude < 2.0e5f, p, FastMath::splat (0.0f));
        const auto turns = __builtin_convertvector (__builtin_convertvector (p * inverseTwoPi, FastMath::IVec), FastMath::Vec);
        return (p - turns * 6.28125f) - turns * 1.9353071795864769e-3f;
    }
}

void Dissonance::prepare (uint32_t numBins, uint32_t newFftSize, uint32_t newHopSize)
{
    table.assign (numBins, 0.0f);
    RandomGenerator generator (tableSeed);
    for (uint32_t k = 1; k < numBins; ++k)
        table[k] = generator.nextBipolar();
    fftSize = static_cast<float> (newFftSize);
    hopSize = static_cast<float> (newHopSize);
}

void Dissonance::apply (SpectralBuffer& frame, Voice& voice, float amount) const noexcept
{
    const uint32_t count = std::min ({ frame.count, static_cast<uint32_t> (table.size()),
                                       static_cast<uint32_t> (voice.detunePhases.size()) });
    float* running = voice.detunePhases.data();
    if (voice.detunePhasesSeeded < count)
    {
        std::copy (frame.phase.begin() + voice.detunePhasesSeeded, frame.phase.begin() + count,
                   running + voice.detunePhasesSeeded);
        voice.detunePhasesSeeded = count;
    }

    const FastMath::Vec d = FastMath::splat (amount * frame.fundamental * fftSize / internalRate);
    const FastMath::Vec omegaPerBin = FastMath::splat (twoPi / fftSize);
    const FastMath::Vec hop = FastMath::splat (hopSize);
    const float* detune = table.data();
    float* bin = frame.bin.data();
    float* omega = frame.omega.data();
    float* phase = frame.phase.data();
    FastMath::forLanes (count, [&] (uint32_t j, uint32_t n) noexcept
    {
        using FastMath::get;
        using FastMath::put;
        const FastMath::Vec t = get (detune, j, n) * d;
        const FastMath::Vec o = get (omega, j, n) + t * omegaPerBin;
        const FastMath::Vec r = get (running, j, n);
        put (bin, j, n, get (bin, j, n) + t);
        put (omega, j, n, o);
        put (phase, j, n, r);
        put (running, j, n, wrapPhase (r + wrapPhase (hop * o)));
    });
}

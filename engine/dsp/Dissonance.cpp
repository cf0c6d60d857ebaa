#include "engine/dsp/Dissonance.h"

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

    // Reduces a phase to within one turn of zero, so a long note keeps its pitch. 2 pi is split
    // in two so that subtracting whole turns stays exact for phases up to 2^15 turns; a phase
    // that has stopped being a number restarts at 0.
    inline float wrapPhase (float p) noexcept
    {
        p = std::fabs (p) < 2.0e5f ? p : 0.0f;
        const auto turns = static_cast<float> (static_cast<int32_t> (p * inverseTwoPi));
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

    const float d = amount * frame.fundamental * fftSize / internalRate;
    const float* detune = table.data();
    float* bin = frame.bin.data();
    float* omega = frame.omega.data();
    float* phase = frame.phase.data();
    const float omegaPerBin = twoPi / fftSize;
    const float hop = hopSize;
    for (uint32_t j = 0; j < count; ++j)
    {
        const float t = detune[j] * d;
        bin[j] += t;
        omega[j] += t * omegaPerBin;
        phase[j] = running[j];
        running[j] = wrapPhase (running[j] + wrapPhase (hop * omega[j]));
    }
}

/*
 * Shifts each partial's frequency by a fixed random share of the fundamental and swaps its phase
 * for one accumulated in the voice. prepare fills the table and picks the lane width; apply is
 * then meant to run once per hop, since each call moves the phases on by that much. What lasts
 * between calls is kept in the voice, so apply leaves this object unchanged.
 */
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
    template <typename V> FASTMATH_INLINE V wrapPhase (V p) noexcept
    {
        const V magnitude = FastMath::select (p < 0.0f, -p, p);
        // NaN fails the comparison and takes the zero, as do infinities and anything from 2.0e5
        // up. This has to precede the integer conversion below, which has no defined result for
        // such values.
        p = FastMath::select (magnitude < 2.0e5f, p, FastMath::splat<V> (0.0f));
        // The conversion truncates toward zero, so the result keeps the sign of p: 7.0 becomes
        // about 0.717 and -7.0 about -0.717.
        const auto turns = __builtin_convertvector (__builtin_convertvector (p * inverseTwoPi, FastMath::IntOf<V>), V);
        return (p - turns * 6.28125f) - turns * 1.9353071795864769e-3f;
    }

    // Detunes count partials by table * detuneBins and moves their running phases on by one hop.
    // Every array has room for room values.
    template <typename V>
    FASTMATH_INLINE void detune (const float* table, float detuneBins, float fftSize, float hopSize, uint32_t count,
                                 uint32_t room, float* bin, float* omega, float* phase, float* running) noexcept
    {
        using FastMath::get;
        using FastMath::put;
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        const V d = FastMath::splat<V> (detuneBins);
        const V omegaPerBin = FastMath::splat<V> (twoPi / fftSize);
        const V hop = FastMath::splat<V> (hopSize);
        for (uint32_t j = 0; j < count; j += lanes)
        {
            const uint32_t n = std::min (lanes, count - j);
            // A last, partial vector may be loaded whole only if the arrays extend that far. With
            // eight lanes and a count of 10, the second pass has n = 2 and needs room for 16.
            const bool whole = j + lanes <= room;
            const V t = get<V> (table, j, n, whole) * d;
            const V o = get<V> (omega, j, n, whole) + t * omegaPerBin;
            const V r = get<V> (running, j, n, whole);
            put (bin, j, n, get<V> (bin, j, n, whole) + t, whole);
            put (omega, j, n, o, whole);
            // The frame gets the phase from before the step, so the advance below first counts in
            // the next block.
            put (phase, j, n, r, whole);
            // The hop's advance is wrapped on its own first, so that two small numbers are added
            // and less precision is lost.
            put (running, j, n, wrapPhase (r + wrapPhase (hop * o)), whole);
        }
    }

    void detuneNarrow (const float* table, float detuneBins, float fftSize, float hopSize, uint32_t count,
                       uint32_t room, float* bin, float* omega, float* phase, float* running) noexcept
    {
        detune<FastMath::Vec> (table, detuneBins, fftSize, hopSize, count, room, bin, omega, phase, running);
    }

    FASTMATH_WIDE void detuneWide (const float* table, float detuneBins, float fftSize, float hopSize, uint32_t count,
                                   uint32_t room, float* bin, float* omega, float* phase, float* running) noexcept
    {
        detune<FastMath::WideVec> (table, detuneBins, fftSize, hopSize, count, room, bin, omega, phase, running);
    }
}

void Dissonance::prepare (uint32_t numBins, uint32_t newFftSize, uint32_t newHopSize)
{
    table.assign (numBins, 0.0f);
    RandomGenerator generator (tableSeed);
    // Entry 0 stays zero, so the first partial keeps its frequency and only its phase is replaced.
    for (uint32_t k = 1; k < numBins; ++k)
        table[k] = generator.nextBipolar();
    fftSize = static_cast<float> (newFftSize);
    hopSize = static_cast<float> (newHopSize);
    wideLanes = FastMath::wideLanesAvailable();
}

void Dissonance::apply (SpectralBuffer& frame, Voice& voice, float amount) const noexcept
{
    const uint32_t count = std::min ({ frame.count, static_cast<uint32_t> (table.size()),
                                       static_cast<uint32_t> (voice.detunePhases.size()) });
    float* running = voice.detunePhases.data();
    // The seeded count only grows here: with 40 seeded and 55 partials now, just 40 to 54 take the
    // frame's phases. Partials that drop out and return resume from their stored phase.
    if (voice.detunePhasesSeeded < count)
    {
        std::copy (frame.phase.begin() + voice.detunePhasesSeeded, frame.phase.begin() + count,
                   running + voice.detunePhasesSeeded);
        voice.detunePhasesSeeded = count;
    }

    // room can exceed count, which lets detune use whole vectors past the last partial. The factor
    // passed below converts the fundamental from Hz to bins: 441 Hz with an fftSize of 4096 is
    // 40.96 bins.
    const auto room = std::min (static_cast<uint32_t> (std::min (table.size(), voice.detunePhases.size())), frame.room());
    (wideLanes ? detuneWide : detuneNarrow) (table.data(), amount * frame.fundamental * fftSize / internalRate, fftSize,
                                              hopSize, count, room, frame.bin.data(), frame.omega.data(), frame.phase.data(),
                                              running);
}

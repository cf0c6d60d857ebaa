#include "engine/dsp/PartialPlacer.h"

#include "engine/dsp/RandomGenerator.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    constexpr float internalRate = 44100.0f;

    // The bin a partial lands in, or -1 when it lies outside [0, numBins) (or is not a number).
    inline int32_t binIndex (float bin, int32_t numBins) noexcept
    {
        const float x = bin + 0.5f;
        return (x >= 0.0f && x < static_cast<float> (numBins)) ? static_cast<int32_t> (x) : -1;
    }

    // The same without the range limit, for spreading from partials that lie outside it.
    inline bool nearbyBin (float bin, int32_t limit, int32_t& k) noexcept
    {
        const float x = bin + 0.5f;
        if (! (std::fabs (x) < static_cast<float> (limit)))
            return false;
        k = static_cast<int32_t> (x);
        return true;
    }
}

void BinSpectrum::prepare (uint32_t numBins)
{
    amplitude.assign (numBins, 0.0f);
    phase.assign (numBins, 0.0f);
    touched.assign (numBins, 0);
    touchedCount = 0;
    dense = false;
}

void BinSpectrum::clear() noexcept
{
    if (dense)
    {
        std::fill (amplitude.begin(), amplitude.end(), 0.0f);
        std::fill (phase.begin(), phase.end(), 0.0f);
    }
    else
    {
        for (uint32_t i = 0; i < touchedCount; ++i)
        {
            amplitude[touched[i]] = 0.0f;
            phase[touched[i]] = 0.0f;
        }
    }
    touchedCount = 0;
    dense = false;
}

void PartialPlacer::place (const SpectralBuffer& frame, float jitter, float spread,
                           RandomGenerator& generator, BinSpectrum& bins) const noexcept
{
    const auto numBins = static_cast<int32_t> (bins.size());
    const uint32_t count = std::min (frame.count, static_cast<uint32_t> (frame.amplitude.size()));
    const float jitterScale = pi * jitter;

    for (uint32_t j = 0; j < count; ++j)
    {
        const float a = frame.amplitude[j];
        if (a == 0.0f)
            continue;
        const int32_t k = binIndex (frame.bin[j], numBins);
        if (k < 0)
            continue;
        bins.amplitude[static_cast<size_t> (k)] = a;
        const float offset = jitter != 0.0f ? jitterScale * generator.nextBipolar() : 0.0f;
        bins.phase[static_cast<size_t> (k)] = frame.phase[j] + offset;
        if (bins.touchedCount < bins.touched.size())
            bins.touched[bins.touchedCount++] = static_cast<uint32_t> (k);
        else
            bins.dense = true;
    }

    if (spread > 0.0f)
        spreadPartials (frame, spread, generator, bins);
}

void PartialPlacer::spreadPartials (const SpectralBuffer& frame, float spread,
                                    RandomGenerator& generator, BinSpectrum& bins) const noexcept
{
    bins.dense = true;
    const auto numBins = static_cast<int32_t> (bins.size());
    const uint32_t count = std::min (frame.count, static_cast<uint32_t> (frame.amplitude.size()));
    const float fundamentalBins = static_cast<float> (fftSize) * frame.fundamental / internalRate;
    if (! (fundamentalBins >= 1.0f && fundamentalBins < static_cast<float> (numBins)))
        return; // a skirt narrower than one bin spreads nothing, and energy is unchanged

    const auto wholeBins = static_cast<int32_t> (fundamentalBins);
    const float step = 1.0f / (static_cast<float> (wholeBins) * spread);
    if (step < 1.0f)
    {
        float x = step;
        for (int32_t o = 1; x < 1.0f; ++o, x += step)
        {
            const float w = (1.0f + std::cos (twoPi * x)) * 0.5f;
            for (uint32_t j = 0; j < count; ++j)
            {
                if (frame.amplitude[j] == 0.0f)
                    continue;
                int32_t k = 0;
                if (! nearbyBin (frame.bin[j], 2 * numBins, k))
                    continue;
                const float a = frame.amplitude[j] * w;
                for (const int32_t target : { k + o, k - o })
                {
                    if (target < 0 || target >= numBins)
                        continue;
                    bins.amplitude[static_cast<size_t> (target)] += a;
                    bins.phase[static_cast<size_t> (target)] = pi * generator.nextBipolar();
                }
            }
        }
    }

    double partialEnergy = 0.0, binEnergy = 0.0;
    for (uint32_t j = 0; j < count; ++j)
        partialEnergy += static_cast<double> (frame.amplitude[j]) * frame.amplitude[j];
    for (const float a : bins.amplitude)
        binEnergy += static_cast<double> (a) * a;
    if (! (binEnergy > 0.0))
        return;
    const auto scale = static_cast<float> (std::sqrt (partialEnergy / binEnergy));
    if (! std::isfinite (scale))
        return;
    for (float& a : bins.amplitude)
        a *= scale;
}

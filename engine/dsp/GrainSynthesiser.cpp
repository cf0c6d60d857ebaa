#include "engine/dsp/GrainSynthesiser.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/PartialPlacer.h"

#include <algorithm>

namespace
{
    using FastMath::Vec;
    using FastMath::WideVec;

    // Stores (re[0], im[0], re[1], im[1], ...) at x.
    FASTMATH_INLINE void interleave (Vec re, Vec im, float* x) noexcept
    {
        FastMath::store (x, __builtin_shufflevector (re, im, 0, 4, 1, 5));
        FastMath::store (x + 4, __builtin_shufflevector (re, im, 2, 6, 3, 7));
    }

    FASTMATH_INLINE void interleave (WideVec re, WideVec im, float* x) noexcept
    {
        FastMath::store (x, __builtin_shufflevector (re, im, 0, 8, 1, 9, 2, 10, 3, 11));
        FastMath::store (x + 8, __builtin_shufflevector (re, im, 4, 12, 5, 13, 6, 14, 7, 15));
    }

    // x[2k], x[2k + 1] = amplitude[k] * (cos, sin) (phase[k]) for k in [0, n).
    template <typename V>
    FASTMATH_INLINE void polarToComplex (const float* amplitude, const float* phase, float* x, uint32_t n) noexcept
    {
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        uint32_t k = 0;
        for (; k + lanes <= n; k += lanes)
        {
            V s, c;
            FastMath::sinCos (FastMath::load<V> (phase + k), s, c);
            const V a = FastMath::load<V> (amplitude + k);
            interleave (a * c, a * s, x + 2 * k);
        }
        if (k < n)
        {
            V s, c;
            FastMath::sinCos (FastMath::loadPartial<V> (phase + k, n - k), s, c);
            const V a = FastMath::loadPartial<V> (amplitude + k, n - k);
            const V re = a * c, im = a * s;
            for (uint32_t l = 0; l < n - k; ++l)
            {
                x[2 * (k + l)] = re[l];
                x[2 * (k + l) + 1] = im[l];
            }
        }
    }

    void polarToComplexNarrow (const float* amplitude, const float* phase, float* x, uint32_t n) noexcept
    {
        polarToComplex<Vec> (amplitude, phase, x, n);
    }

    FASTMATH_WIDE void polarToComplexWide (const float* amplitude, const float* phase, float* x, uint32_t n) noexcept
    {
        polarToComplex<WideVec> (amplitude, phase, x, n);
    }
}

bool GrainSynthesiser::prepare (uint32_t newFftSize, uint32_t newHopSize, const float* window, uint32_t newWindowSize)
{
    if (window == nullptr || newWindowSize > newFftSize || newHopSize > newWindowSize || ! fft.prepare (newFftSize))
        return false;
    fftSize = newFftSize;
    hopSize = newHopSize;
    windowSize = newWindowSize;
    wideLanes = FastMath::wideLanesAvailable();
    scaledWindow.resize (windowSize);
    const float inverseN = 1.0f / static_cast<float> (fftSize);
    for (uint32_t j = 0; j < windowSize; ++j)
        scaledWindow[j] = window[j] * inverseN;
    return true;
}

void GrainSynthesiser::fillSpectrum (BinSpectrum& bins) noexcept
{
    float* x = fft.spectrum();
    const uint32_t numBins = std::min (bins.size(), fftSize / 2 + 1);
    const float* amplitude = bins.amplitude.data();
    const float* phase = bins.phase.data();
    if (bins.dense)
    {
        const uint32_t low = std::min (bins.low, numBins), high = std::min (bins.high, numBins);
        std::fill (x, x + 2 * low, 0.0f);
        std::fill (x + 2 * std::max (low, high), x + 2 * (fftSize / 2 + 1), 0.0f);
        const uint32_t n = high > low ? high - low : 0;
        (wideLanes ? polarToComplexWide : polarToComplexNarrow) (amplitude + low, phase + low, x + 2 * low, n);
        return;
    }

    std::fill (x, x + 2 * (fftSize / 2 + 1), 0.0f);
    const uint32_t* touched = bins.touched.data();
    FastMath::forLanes (bins.touchedCount, [&] (uint32_t i, uint32_t n) noexcept
    {
        Vec a = FastMath::splat (0.0f), p = a;
        for (uint32_t l = 0; l < n; ++l)
        {
            a[l] = amplitude[touched[i + l]];
            p[l] = phase[touched[i + l]];
        }
        Vec s, c;
        FastMath::sinCos (p, s, c);
        for (uint32_t l = 0; l < n; ++l)
        {
            const uint32_t k = touched[i + l];
            x[2 * k] = a[l] * c[l];
            x[2 * k + 1] = a[l] * s[l];
        }
    });
}

void GrainSynthesiser::synthesise (BinSpectrum& bins, float* overlap, float* out) noexcept
{
    const uint32_t half = windowSize / 2;
    const uint32_t carried = windowSize - hopSize;

    if (bins.isEmpty())
    {
        // A silent grain: the sum just moves on.
        std::copy (overlap, overlap + hopSize, out);
        std::copy (overlap + hopSize, overlap + carried, overlap);
        std::fill (overlap + (carried - hopSize), overlap + carried, 0.0f);
        return;
    }

    fillSpectrum (bins);
    bins.clear();
    fft.perform();
    const float* x = fft.output();
    const float* w = scaledWindow.data();

    // Grain sample j is transform sample (j - half) mod fftSize, windowed. For j in [first, last),
    // which does not straddle half: dest[j - back] = (add ? add[j] : 0) + grain(j).
    auto grain = [&] (uint32_t first, uint32_t last, float* dest, uint32_t back, const float* add) noexcept
    {
        const uint32_t from = first < half ? first + fftSize - half : first - half;
        const float* source = x + from;
        const float* window = w + first;
        float* target = dest + (first - back);
        const float* extra = add != nullptr ? add + first : nullptr;
        const uint32_t n = last - first;
        if (extra != nullptr)
            for (uint32_t j = 0; j < n; ++j)
                target[j] = extra[j] + source[j] * window[j];
        else
            for (uint32_t j = 0; j < n; ++j)
                target[j] = source[j] * window[j];
    };
    // The block: overlap[0, hop) plus grain [0, hop).
    grain (0, hopSize, out, 0, overlap);
    // The new overlap[j - hop]: old overlap[j] plus grain (j) below carried, grain (j) alone above.
    grain (hopSize, half, overlap, hopSize, overlap);
    grain (half, carried, overlap, hopSize, overlap);
    grain (carried, windowSize, overlap, hopSize, nullptr);
}

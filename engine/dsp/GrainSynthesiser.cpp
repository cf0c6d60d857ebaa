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

    // The same for the listed bins only: x[2k], x[2k + 1] for each k in bins[0, n).
    template <typename V>
    FASTMATH_INLINE void listedToComplex (const float* amplitude, const float* phase, const uint32_t* bins, uint32_t n,
                                          float* x) noexcept
    {
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        for (uint32_t i = 0; i < n; i += lanes)
        {
            const uint32_t m = std::min (lanes, n - i);
            V a = FastMath::splat<V> (0.0f), p = a;
            for (uint32_t l = 0; l < m; ++l)
            {
                a[l] = amplitude[bins[i + l]];
                p[l] = phase[bins[i + l]];
            }
            V s, c;
            FastMath::sinCos (p, s, c);
            const V re = a * c, im = a * s;
            for (uint32_t l = 0; l < m; ++l)
            {
                const uint32_t k = bins[i + l];
                x[2 * k] = re[l];
                x[2 * k + 1] = im[l];
            }
        }
    }

    void listedToComplexNarrow (const float* amplitude, const float* phase, const uint32_t* bins, uint32_t n, float* x) noexcept
    {
        listedToComplex<Vec> (amplitude, phase, bins, n, x);
    }

    FASTMATH_WIDE void listedToComplexWide (const float* amplitude, const float* phase, const uint32_t* bins, uint32_t n, float* x) noexcept
    {
        listedToComplex<WideVec> (amplitude, phase, bins, n, x);
    }

    void polarToComplexNarrow (const float* amplitude, const float* phase, float* x, uint32_t n) noexcept
    {
        polarToComplex<Vec> (amplitude, phase, x, n);
    }

    FASTMATH_WIDE void polarToComplexWide (const float* amplitude, const float* phase, float* x, uint32_t n) noexcept
    {
        polarToComplex<WideVec> (amplitude, phase, x, n);
    }

    // Windows the transform output x into a grain and adds it onto overlap, the block's first
    // hop going to out. The loops are left to the vectoriser, built once more for AVX2.
    FASTMATH_AVX2_CLONES
    void overlapAdd (const float* x, const float* w, uint32_t fftSize, uint32_t hopSize, uint32_t windowSize,
                     float* overlap, float* out) noexcept
    {
        const uint32_t half = windowSize / 2;
        const uint32_t carried = windowSize - hopSize;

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
    (wideLanes ? listedToComplexWide : listedToComplexNarrow) (amplitude, phase, bins.touched.data(), bins.touchedCount, x);
}

void GrainSynthesiser::synthesise (BinSpectrum& bins, float* overlap, float* out) noexcept
{
    if (bins.isEmpty())
    {
        // A silent grain: the sum just moves on.
        const uint32_t carried = windowSize - hopSize;
        std::copy (overlap, overlap + hopSize, out);
        std::copy (overlap + hopSize, overlap + carried, overlap);
        std::fill (overlap + (carried - hopSize), overlap + carried, 0.0f);
        return;
    }

    fillSpectrum (bins);
    bins.clear();
    fft.perform();
    overlapAdd (fft.output(), scaledWindow.data(), fftSize, hopSize, windowSize, overlap, out);
}

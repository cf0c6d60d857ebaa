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

    FASTMATH_INLINE void interleave (FastMath::WidestVec re, FastMath::WidestVec im, float* x) noexcept
    {
        FastMath::store (x, __builtin_shufflevector (re, im, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
        FastMath::store (x + 16, __builtin_shufflevector (re, im, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
    }

    // x[2k], x[2k + 1] = amplitude[k] * gain * (cos, sin) (phase[k]) for k in [0, n), and
    // amplitude[k] and phase[k] zero: clearing them as they are read costs no pass of its own.
    template <typename V>
    FASTMATH_INLINE void polarToComplex (float* amplitude, float gain, float* phase, float* x, uint32_t n) noexcept
    {
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        const V zero = FastMath::splat<V> (0.0f);
        uint32_t k = 0;
        for (; k + lanes <= n; k += lanes)
        {
            V s, c;
            FastMath::sinCos (FastMath::load<V> (phase + k), s, c);
            const V a = FastMath::load<V> (amplitude + k) * gain;
            FastMath::store (amplitude + k, zero);
            FastMath::store (phase + k, zero);
            interleave (a * c, a * s, x + 2 * k);
        }
        if (k < n)
        {
            V s, c;
            FastMath::sinCos (FastMath::loadPartial<V> (phase + k, n - k), s, c);
            const V a = FastMath::loadPartial<V> (amplitude + k, n - k) * gain;
            FastMath::storePartial (amplitude + k, zero, n - k);
            FastMath::storePartial (phase + k, zero, n - k);
            const V re = a * c, im = a * s;
            for (uint32_t l = 0; l < n - k; ++l)
            {
                x[2 * (k + l)] = re[l];
                x[2 * (k + l) + 1] = im[l];
            }
        }
    }

    void polarToComplexNarrow (float* amplitude, float gain, float* phase, float* x, uint32_t n) noexcept
    {
        polarToComplex<Vec> (amplitude, gain, phase, x, n);
    }

    FASTMATH_WIDE void polarToComplexWide (float* amplitude, float gain, float* phase, float* x, uint32_t n) noexcept
    {
        polarToComplex<WideVec> (amplitude, gain, phase, x, n);
    }

    FASTMATH_WIDEST void polarToComplexWidest (float* amplitude, float gain, float* phase, float* x, uint32_t n) noexcept
    {
        polarToComplex<FastMath::WidestVec> (amplitude, gain, phase, x, n);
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
    widestLanes = FastMath::widestLanesAvailable();
    scaledWindow.resize (windowSize);
    const float inverseN = 1.0f / static_cast<float> (fftSize);
    for (uint32_t j = 0; j < windowSize; ++j)
        scaledWindow[j] = window[j] * inverseN;
    return true;
}

void GrainSynthesiser::moveOn (float* overlap, float* out) noexcept
{
    const uint32_t carried = windowSize - hopSize;
    std::copy (overlap, overlap + hopSize, out);
    std::copy (overlap + hopSize, overlap + carried, overlap);
    std::fill (overlap + (carried - hopSize), overlap + carried, 0.0f);
}

void GrainSynthesiser::synthesise (BinSpectrum& bins, float* overlap, float* out) noexcept
{
    const uint32_t numBins = std::min (bins.size(), fftSize / 2 + 1);
    const uint32_t low = std::min (bins.low, numBins), high = std::min (bins.high, numBins);
    if (low >= high)
    {
        bins.clear();
        moveOn (overlap, out);
        return;
    }
    float* x = fft.spectrum();
    std::fill (x, x + 2 * low, 0.0f);
    std::fill (x + 2 * high, x + 2 * (fftSize / 2 + 1), 0.0f);
    const auto convert = widestLanes ? polarToComplexWidest : wideLanes ? polarToComplexWide : polarToComplexNarrow;
    convert (bins.amplitude.data() + low, bins.gain, bins.phase.data() + low, x + 2 * low, high - low);
    bins.clearBeside (low, high);
    fft.perform();
    overlapAdd (fft.output(), scaledWindow.data(), fftSize, hopSize, windowSize, overlap, out);
}

float* GrainSynthesiser::clearedSpectrum() noexcept
{
    return fft.clearedSpectrum();
}

void GrainSynthesiser::synthesise (const int32_t* placed, uint32_t count, float* overlap, float* out) noexcept
{
    fft.performSparse (placed, count);
    overlapAdd (fft.output(), scaledWindow.data(), fftSize, hopSize, windowSize, overlap, out);
}

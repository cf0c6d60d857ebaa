#include "engine/dsp/GrainSynthesiser.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/PartialPlacer.h"
#include "platform/HalfSpectrumPacking.h"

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

    template <typename V>
    FASTMATH_INLINE V reversed (V v) noexcept
    {
        if constexpr (FastMath::lanesOf<V> == 4)
            return __builtin_shufflevector (v, v, 3, 2, 1, 0);
        else if constexpr (FastMath::lanesOf<V> == 8)
            return __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
        else
            return __builtin_shufflevector (v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    }

    // p[top], p[top - 1], ... in the first n lanes, the others 0.
    template <typename V>
    FASTMATH_INLINE V getDescending (const float* p, uint32_t top, uint32_t n) noexcept
    {
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        if (n == lanes)
            return reversed (FastMath::load<V> (p + top + 1 - lanes));
        V v = FastMath::splat<V> (0.0f);
        for (uint32_t l = 0; l < n; ++l)
            v[l] = p[top - l];
        return v;
    }

    // The complex values (re[l], im[l]) of the first n lanes at x + 2 * (first + l), or, descending,
    // at x + 2 * (first - l).
    template <bool descending, typename V>
    FASTMATH_INLINE void putComplex (float* x, uint32_t first, uint32_t n, V re, V im) noexcept
    {
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        if (n == lanes && descending)
            interleave (reversed (re), reversed (im), x + 2 * (first + 1 - lanes));
        else if (n == lanes)
            interleave (re, im, x + 2 * first);
        else
            for (uint32_t l = 0; l < n; ++l)
            {
                const uint32_t k = descending ? first - l : first + l;
                x[2 * k] = re[l];
                x[2 * k + 1] = im[l];
            }
    }

    // The half spectrum's bins amplitude[k] * gain * (cos, sin) (phase[k]) for k in [0, half],
    // zero outside a range, as the transform's packed values z: bins k and half - k are converted
    // together, lanes of k ascending and of half - k descending, and packed as they come out, so
    // that the half spectrum is never stored. The amplitudes and phases are set to zero as they
    // are read, which costs no pass of its own.
    struct PolarPacking
    {
        float* amplitude;
        float* phase;
        float gain;
        const float* cosines; // w^k for k in [0, half / 2)
        const float* sines;
        float* z;
        uint32_t half;

        // Bins k ... k + n - 1 and their partners, k >= 1 and k + n <= half / 2.
        template <typename V>
        FASTMATH_INLINE void packPairs (uint32_t k, uint32_t n) const noexcept
        {
            const V zero = FastMath::splat<V> (0.0f);
            const uint32_t top = half - k;
            V xs, xc, ys, yc;
            FastMath::sinCos (FastMath::get<V> (phase, k, n), xs, xc);
            FastMath::sinCos (getDescending<V> (phase, top, n), ys, yc);
            const V xa = FastMath::get<V> (amplitude, k, n) * gain;
            const V ya = getDescending<V> (amplitude, top, n) * gain;
            FastMath::put (amplitude, k, n, zero);
            FastMath::put (phase, k, n, zero);
            FastMath::put (amplitude, top + 1 - n, n, zero);
            FastMath::put (phase, top + 1 - n, n, zero);
            V zr, zi, mr, mi;
            Morvellan::Platform::HalfSpectrumPacking::packPairs (xa * xc, xa * xs, ya * yc, ya * ys, FastMath::get<V> (cosines, k, n),
                                                                 FastMath::get<V> (sines, k, n), zr, zi, mr, mi);
            putComplex<false> (z, k, n, zr, zi);
            putComplex<true> (z, top, n, mr, mi);
        }

        // Bins 0, half / 2 and half, in lanes 0 to 2.
        template <typename V>
        FASTMATH_INLINE void packEnds() const noexcept
        {
            const uint32_t ends[] = { 0, half / 2, half };
            V a = FastMath::splat<V> (0.0f), p = a;
            for (uint32_t l = 0; l < 3; ++l)
            {
                a[l] = amplitude[ends[l]];
                p[l] = phase[ends[l]];
            }
            for (uint32_t bin : ends)
                amplitude[bin] = phase[bin] = 0.0f;
            V s, c;
            FastMath::sinCos (p, s, c);
            a *= gain;
            const V re = a * c, im = a * s;
            Morvellan::Platform::HalfSpectrumPacking::packEnds (re[0], re[2], re[1], im[1], z, half);
        }

        // All of z, from bins that are zero outside [low, high).
        template <typename V>
        FASTMATH_INLINE void pack (uint32_t low, uint32_t high) const noexcept
        {
            constexpr uint32_t lanes = FastMath::lanesOf<V>;
            const uint32_t quarter = half / 2;
            // The pairs [first, end) of [1, quarter) span those with a bin in [low, high), whether
            // the lower one or its partner; the others are zero.
            const uint32_t lowerFirst = std::max (low, 1u), lowerEnd = std::min (high, quarter);
            const uint32_t upperFirst = std::max (half + 1 - high, 1u), upperEnd = std::min (half + 1 - low, quarter);
            uint32_t first = 1, end = 1;
            if (lowerFirst < lowerEnd)
            {
                first = lowerFirst;
                end = lowerEnd;
            }
            if (upperFirst < upperEnd)
            {
                first = first < end ? std::min (first, upperFirst) : upperFirst;
                end = std::max (end, upperEnd);
            }
            std::fill (z + 2, z + 2 * first, 0.0f);
            std::fill (z + 2 * end, z + 2 * (half + 1 - end), 0.0f);
            std::fill (z + 2 * (half + 1 - first), z + 2 * half, 0.0f);
            // Whole blocks, inlined with n = lanes, take no test of n. They work from a copy of
            // this, which no store into the arrays can reach, so that its members stay in registers.
            const PolarPacking local = *this;
            uint32_t k = first;
            for (; k + lanes <= end; k += lanes)
                local.packPairs<V> (k, lanes);
            if (k < end)
                local.packPairs<V> (k, end - k);
            local.packEnds<V>();
        }
    };

    void packNarrow (const PolarPacking& packing, uint32_t low, uint32_t high) noexcept
    {
        packing.pack<Vec> (low, high);
    }

    FASTMATH_WIDE void packWide (const PolarPacking& packing, uint32_t low, uint32_t high) noexcept
    {
        packing.pack<WideVec> (low, high);
    }

    FASTMATH_WIDEST void packWidest (const PolarPacking& packing, uint32_t low, uint32_t high) noexcept
    {
        packing.pack<FastMath::WidestVec> (low, high);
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
    const PolarPacking packing { bins.amplitude.data(), bins.phase.data(), bins.gain, fft.twiddleCos(), fft.twiddleSin(),
                                 fft.packed(), fftSize / 2 };
    (widestLanes ? packWidest : wideLanes ? packWide : packNarrow) (packing, low, high);
    bins.clearBeside (low, high);
    fft.performPacked();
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

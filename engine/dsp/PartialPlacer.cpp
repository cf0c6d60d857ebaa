#include "engine/dsp/PartialPlacer.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/RandomGenerator.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>
#include <cstring>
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

    // Sums of squares of x[0 ... n) in four lanes; four sums at a time, so that the additions
    // need not wait for each other.
    inline FastMath::Vec sumOfSquares (const float* x, uint32_t n) noexcept
    {
        using FastMath::load;
        constexpr uint32_t lanes = FastMath::lanes;
        FastMath::Vec sums[4] = { FastMath::splat (0.0f), FastMath::splat (0.0f), FastMath::splat (0.0f), FastMath::splat (0.0f) };
        uint32_t i = 0;
        for (; i + 4 * lanes <= n; i += 4 * lanes)
            for (uint32_t s = 0; s < 4; ++s)
            {
                const FastMath::Vec v = load (x + i + s * lanes);
                sums[s] += v * v;
            }
        for (; i + lanes <= n; i += lanes)
        {
            const FastMath::Vec v = load (x + i);
            sums[0] += v * v;
        }
        const FastMath::Vec tail = FastMath::loadPartial (x + i, n - i);
        return (sums[0] + sums[1]) + (sums[2] + sums[3]) + tail * tail;
    }

    // amplitude[first ... last] += a * weights[0 ... last - first]; left to the vectoriser, so that
    // it takes the widest lanes the function it is inlined into is built for.
    inline void addSkirt (float* amplitude, int32_t first, int32_t last, const float* weights, float a) noexcept
    {
        if (first > last)
            return;
        float* __restrict target = amplitude + first;
        const float* __restrict w = weights;
        const auto n = static_cast<uint32_t> (last - first + 1);
        for (uint32_t i = 0; i < n; ++i)
            target[i] += a * w[i];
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

    // Puts partials [0, count) into their bins; one loop for each jitter case, so that the
    // common unjittered one has no test in it.
    template <bool jittered>
    void placeEach (const SpectralBuffer& frame, uint32_t count, int32_t numBins, float jitterScale,
                    RandomGenerator& generator, BinSpectrum& bins) noexcept
    {
        // Local copies of the arrays: stores into the float arrays would otherwise make the
        // compiler reload them for every partial.
        const float* partialAmplitude = frame.amplitude.data();
        const float* partialBin = frame.bin.data();
        const float* partialPhase = frame.phase.data();
        float* amplitude = bins.amplitude.data();
        float* phase = bins.phase.data();
        for (uint32_t j = 0; j < count; ++j)
        {
            const float a = partialAmplitude[j];
            if (a == 0.0f)
                continue;
            const int32_t k = binIndex (partialBin[j], numBins);
            if (k < 0)
                continue;
            amplitude[static_cast<size_t> (k)] = a;
            const float offset = jittered ? jitterScale * generator.nextBipolar() : 0.0f;
            phase[static_cast<size_t> (k)] = partialPhase[j] + offset;
            bins.include (static_cast<uint32_t> (k), static_cast<uint32_t> (k) + 1);
        }
    }

    // For partials [0, count): amplitude times (cos, sin) (phase) into re and im, and the bin
    // each one is placed in into k, -1 where it is not placed (silent, or outside the bins).
    template <typename V>
    FASTMATH_INLINE void toComplex (const float* amplitude, const float* phase, const float* bin, uint32_t count,
                                    int32_t numBins, float* re, float* im, int32_t* k) noexcept
    {
        using FastMath::get;
        using FastMath::put;
        using I = FastMath::IntOf<V>;
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        const V limit = FastMath::splat<V> (static_cast<float> (numBins));
        for (uint32_t j = 0; j < count; j += lanes)
        {
            const uint32_t n = std::min (lanes, count - j);
            const V a = get<V> (amplitude, j, n);
            V s, c;
            FastMath::sinCos (get<V> (phase, j, n), s, c);
            put (re, j, n, a * c);
            put (im, j, n, a * s);
            // As binIndex: a bin that is not a number fails both comparisons.
            const V x = get<V> (bin, j, n) + 0.5f;
            const auto placed = (x >= 0.0f) & (x < limit) & (a != 0.0f);
            const I index = __builtin_convertvector (FastMath::select (placed, x, FastMath::splat<V> (0.0f)), I);
            put (k, j, n, FastMath::select (placed, index, I {} - 1));
        }
    }

    void toComplexNarrow (const float* amplitude, const float* phase, const float* bin, uint32_t count, int32_t numBins,
                          float* re, float* im, int32_t* k) noexcept
    {
        toComplex<FastMath::Vec> (amplitude, phase, bin, count, numBins, re, im, k);
    }

    FASTMATH_WIDE void toComplexWide (const float* amplitude, const float* phase, const float* bin, uint32_t count,
                                      int32_t numBins, float* re, float* im, int32_t* k) noexcept
    {
        toComplex<FastMath::WideVec> (amplitude, phase, bin, count, numBins, re, im, k);
    }
}

void BinSpectrum::prepare (uint32_t numBins)
{
    amplitude.assign (numBins, 0.0f);
    phase.assign (numBins, 0.0f);
    low = high = 0;
}

void BinSpectrum::include (uint32_t first, uint32_t end) noexcept
{
    if (first >= end)
        return;
    if (isEmpty())
    {
        low = first;
        high = end;
        return;
    }
    low = std::min (low, first);
    high = std::max (high, end);
}

void BinSpectrum::clear() noexcept
{
    if (! isEmpty())
    {
        std::fill (amplitude.begin() + low, amplitude.begin() + high, 0.0f);
        std::fill (phase.begin() + low, phase.begin() + high, 0.0f);
    }
    low = high = 0;
}

void PartialPlacer::prepare (uint32_t numBins)
{
    skirt.assign (numBins + 1, 0.0f);
    skirtReversed.assign (numBins + 1, 0.0f);
    reached.assign (numBins + 1, 0);
    randomPhases.assign (numBins, 0.0f);
    jitteredPhases.assign (numBins, 0.0f);
    real.assign (numBins, 0.0f);
    imaginary.assign (numBins, 0.0f);
    targetBins.assign (numBins, -1);
    wideLanes = FastMath::wideLanesAvailable();
}

// Its loops are left to the vectoriser, built once more for AVX2 and picked at load time.
FASTMATH_AVX2_CLONES
void PartialPlacer::spreadPartials (const SpectralBuffer& frame, float spread, float leftOutEnergy,
                                    RandomGenerator& generator, BinSpectrum& bins) noexcept
{
    const auto numBins = static_cast<int32_t> (std::min (bins.size(), static_cast<uint32_t> (reached.size()) - 1));
    const uint32_t count = std::min (frame.count, static_cast<uint32_t> (frame.amplitude.size()));
    const float fundamentalBins = static_cast<float> (fftSize) * frame.fundamental / internalRate;
    if (! (fundamentalBins >= 1.0f && fundamentalBins < static_cast<float> (numBins)))
        return; // a skirt narrower than one bin spreads nothing, and energy is unchanged

    // Offsets 1 ... width at steps of 1 / (fundamental in whole bins * spread), while below 1.
    const auto wholeBins = static_cast<int32_t> (fundamentalBins);
    const float step = 1.0f / (static_cast<float> (wholeBins) * spread);
    int32_t width = 0;
    if (step < 1.0f)
        for (float x = step; x < 1.0f && width < numBins; x += step)
            skirt[static_cast<size_t> (++width)] = (1.0f + std::cos (twoPi * x)) * 0.5f;
    for (int32_t i = 0; i < width; ++i)
        skirtReversed[static_cast<size_t> (i)] = skirt[static_cast<size_t> (width - i)];

    float* amplitude = bins.amplitude.data();
    int32_t* mark = reached.data();
    int32_t lowest = numBins, highest = -1;
    if (width > 0)
    {
        for (uint32_t j = 0; j < count; ++j)
        {
            const float a = frame.amplitude[j];
            int32_t k = 0;
            if (a == 0.0f || ! nearbyBin (frame.bin[j], 2 * numBins, k))
                continue;
            const int32_t up0 = std::max (k + 1, 0), up1 = std::min (k + width, numBins - 1);
            const int32_t down0 = std::max (k - width, 0), down1 = std::min (k - 1, numBins - 1);
            addSkirt (amplitude, up0, up1, skirt.data() + (up0 - k), a);
            addSkirt (amplitude, down0, down1, skirtReversed.data() + (down0 - (k - width)), a);
            if (up0 <= up1)
            {
                std::memset (mark + up0, 0xff, sizeof (int32_t) * static_cast<size_t> (up1 - up0 + 1));
                lowest = std::min (lowest, up0);
                highest = std::max (highest, up1);
            }
            if (down0 <= down1)
            {
                std::memset (mark + down0, 0xff, sizeof (int32_t) * static_cast<size_t> (down1 - down0 + 1));
                lowest = std::min (lowest, down0);
                highest = std::max (highest, down1);
            }
        }
    }

    if (lowest <= highest)
        bins.include (static_cast<uint32_t> (lowest), static_cast<uint32_t> (highest) + 1);

    // One random phase per bin from the lowest to the highest reached, kept where a skirt reached.
    if (lowest <= highest)
    {
        const auto span = static_cast<uint32_t> (highest - lowest + 1);
        generator.fillBipolar (randomPhases.data(), span);
        float* phase = bins.phase.data() + lowest;
        const float* r = randomPhases.data();
        const int32_t* reachedSpan = mark + lowest;
        uint32_t i = 0;
        for (; i + FastMath::lanes <= span; i += FastMath::lanes)
        {
            FastMath::IVec m;
            std::memcpy (&m, reachedSpan + i, sizeof m);
            FastMath::store (phase + i, FastMath::select (m != 0, pi * FastMath::load (r + i), FastMath::load (phase + i)));
        }
        for (; i < span; ++i)
            phase[i] = reachedSpan[i] != 0 ? pi * r[i] : phase[i];
        std::memset (mark + lowest, 0, sizeof (int32_t) * span);
    }

    const FastMath::Vec partialEnergy = sumOfSquares (frame.amplitude.data(), count);
    float* range = amplitude + bins.low;
    const uint32_t rangeSize = bins.isEmpty() ? 0 : bins.high - bins.low;
    const FastMath::Vec binEnergy = sumOfSquares (range, rangeSize);
    const float p = partialEnergy[0] + partialEnergy[1] + partialEnergy[2] + partialEnergy[3] + leftOutEnergy;
    const float q = binEnergy[0] + binEnergy[1] + binEnergy[2] + binEnergy[3];
    if (! (q > 0.0f))
        return;
    const float scale = std::sqrt (p / q);
    if (! std::isfinite (scale))
        return;
    for (uint32_t k = 0; k < rangeSize; ++k)
        range[k] *= scale;
}

void PartialPlacer::place (const SpectralBuffer& frame, float jitter, float spread,
                           RandomGenerator& generator, BinSpectrum& bins, float leftOutEnergy) noexcept
{
    const auto numBins = static_cast<int32_t> (bins.size());
    const uint32_t count = std::min (frame.count, static_cast<uint32_t> (frame.amplitude.size()));

    if (jitter != 0.0f)
        placeEach<true> (frame, count, numBins, pi * jitter, generator, bins);
    else
        placeEach<false> (frame, count, numBins, 0.0f, generator, bins);

    if (spread > 0.0f)
        spreadPartials (frame, spread, leftOutEnergy, generator, bins);
}

uint32_t PartialPlacer::placeAsComplex (const SpectralBuffer& frame, float jitter, RandomGenerator& generator, float* x) noexcept
{
    const auto numBins = static_cast<int32_t> (targetBins.size());
    const uint32_t count = std::min ({ frame.count, static_cast<uint32_t> (frame.amplitude.size()), static_cast<uint32_t> (numBins) });
    const float* phase = frame.phase.data();
    if (jitter != 0.0f)
    {
        // One offset per placed partial, drawn in partial order as place() draws them.
        const float scale = pi * jitter;
        for (uint32_t j = 0; j < count; ++j)
        {
            const bool placed = frame.amplitude[j] != 0.0f && binIndex (frame.bin[j], numBins) >= 0;
            jitteredPhases[j] = placed ? phase[j] + scale * generator.nextBipolar() : phase[j];
        }
        phase = jitteredPhases.data();
    }

    (wideLanes ? toComplexWide : toComplexNarrow) (frame.amplitude.data(), phase, frame.bin.data(), count, numBins,
                                                   real.data(), imaginary.data(), targetBins.data());
    uint32_t placed = 0;
    for (uint32_t j = 0; j < count; ++j)
    {
        const int32_t k = targetBins[j];
        if (k < 0)
            continue;
        x[2 * k] = real[j];
        x[2 * k + 1] = imaginary[j];
        ++placed;
    }
    return placed;
}

#include "engine/dsp/PartialPlacer.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/RandomGenerator.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>
#include <utility>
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

    // Whether a partial's bin lies within limit of bin 0, and the bin it is in: for spreading, which
    // reaches into the bins from partials beyond them.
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
    // What spreading works on: the frame's partials, the skirt as kernels (the weight and reach, all
    // bits set, of offset o within the skirt at weights[o] and reach[o], zero for kernelPadding
    // beyond either end), and the bins and their marks.
    struct SpreadJob
    {
        const float* partialAmplitude;
        const float* partialBin;
        uint32_t count;
        int32_t numBins, width;
        const float* weights;
        const int32_t* reach;
        float* amplitude;
        float* phase;
        int32_t* mark;
    };

    // Adds the skirt of every sounding partial onto the bins and marks the bins it reaches, then
    // gives the bins from the lowest to the highest reached one random phase each, kept where a
    // skirt reached. Returns that span, lowest > highest when none. Each bin takes the partials'
    // terms in partial order, as adding the skirts one by one would, whatever addSkirt's lanes.
    //
    // addSkirt (k, a, first, last) adds a partial's skirt, a * weights[b - k] and reach[b - k]
    // for the bins b in [first, last], but may add more: the kernels are zero outside the skirt.
    // What lands beyond the last bin, up to numBins rounded up to whole blocks, is cleared.
    template <typename V, typename AddSkirt>
    FASTMATH_INLINE std::pair<int32_t, int32_t> spreadSkirts (const SpreadJob& job, RandomGenerator& generator,
                                                              AddSkirt&& addSkirt) noexcept
    {
        using I = FastMath::IntOf<V>;
        constexpr auto lanes = static_cast<int32_t> (FastMath::lanesOf<V>);
        const int32_t numBins = job.numBins, width = job.width;
        const auto end = static_cast<int32_t> (BinSpectrum::paddedSize (static_cast<uint32_t> (numBins)));
        const float* const partialAmplitude = job.partialAmplitude;
        const float* const partialBin = job.partialBin;
        const uint32_t count = job.count;
        int32_t lowest = numBins, highest = -1;
        for (uint32_t j = 0; j < count; ++j)
        {
            const float a = partialAmplitude[j];
            int32_t k = 0;
            if (a == 0.0f || ! nearbyBin (partialBin[j], 2 * numBins, k))
                continue;
            const int32_t first = std::max (k - width, 0), last = std::min (k + width, numBins - 1);
            if (first > last || (first == k && last == k))
                continue; // reaches no bin but its own
            lowest = std::min (lowest, first == k ? k + 1 : first);
            highest = std::max (highest, last == k ? k - 1 : last);
            addSkirt (k, a, first, last);
        }
        int32_t* mark = job.mark;
        std::fill (job.amplitude + numBins, job.amplitude + end, 0.0f);
        std::fill (mark + numBins, mark + end, 0);
        if (lowest > highest)
            return { lowest, highest };

        // Each bin of the span takes its draw, kept where a skirt reached it, and its mark is cleared.
        const auto span = static_cast<uint32_t> (highest - lowest + 1);
        float* phase = job.phase + lowest;
        int32_t* reached = mark + lowest;
        generator.drawBipolar<V> (span, [phase, reached, span] (uint32_t i, V draws) noexcept
        {
            const uint32_t n = std::min (static_cast<uint32_t> (lanes), span - i);
            I m {};
            if (n == static_cast<uint32_t> (lanes))
                std::memcpy (&m, reached + i, sizeof m);
            else
                for (uint32_t l = 0; l < n; ++l)
                    m[l] = reached[i + l];
            FastMath::put (phase, i, n, FastMath::select (m != 0, pi * draws, FastMath::get<V> (phase, i, n)));
            FastMath::put (reached, i, n, I {});
        });
        return { lowest, highest };
    }

    // The skirts over whole blocks of bins aligned to the lanes, the same number of blocks for every
    // partial but at the spectrum's ends, so that the loop's length is a constant.
    template <typename V>
    FASTMATH_INLINE std::pair<int32_t, int32_t> spreadSkirtsInBlocks (const SpreadJob& job, RandomGenerator& generator) noexcept
    {
        using I = FastMath::IntOf<V>;
        constexpr auto lanes = static_cast<int32_t> (FastMath::lanesOf<V>);
        const int32_t blocks = 2 * job.width / lanes + 2;
        const auto end = static_cast<int32_t> (BinSpectrum::paddedSize (static_cast<uint32_t> (job.numBins)));
        // Copies of the job's pointers: the stores, made by memcpy, could otherwise change the job
        // for all the compiler knows, and it would load them again for every block.
        const float* const weights = job.weights;
        const int32_t* const reach = job.reach;
        float* const amplitude = job.amplitude;
        int32_t* const mark = job.mark;
        const int32_t width = job.width;
        return spreadSkirts<V> (job, generator, [=] (int32_t k, float a, int32_t, int32_t) noexcept
        {
            const int32_t start = (k - width) & -lanes;
            const int32_t stop = std::min (start + blocks * lanes, end);
            const V height = FastMath::splat<V> (a);
            for (int32_t b = std::max (start, 0); b < stop; b += lanes)
            {
                // Product and sum apart, so that no compiler fuses them: all lane widths round alike.
                const V term = height * FastMath::load<V> (weights + (b - k));
                FastMath::store (amplitude + b, FastMath::load<V> (amplitude + b) + term);
                I m, r;
                std::memcpy (&m, mark + b, sizeof m);
                std::memcpy (&r, reach + (b - k), sizeof r);
                FastMath::store (mark + b, m | r);
            }
        });
    }

    // The four-lane form adds each skirt over just its bins, a loop left to the vectoriser, which
    // blocks of four would take twice as many steps as; the loader picks its AVX2 build where it can.
    FASTMATH_AVX2_CLONES
    std::pair<int32_t, int32_t> spreadSkirtsNarrow (const SpreadJob& job, RandomGenerator& generator) noexcept
    {
        return spreadSkirts<FastMath::Vec> (job, generator, [&job] (int32_t k, float a, int32_t first, int32_t last) noexcept
        {
            float* __restrict amplitude = job.amplitude + first;
            int32_t* __restrict mark = job.mark + first;
            const float* __restrict weights = job.weights + (first - k);
            const int32_t* __restrict reach = job.reach + (first - k);
            const auto n = static_cast<uint32_t> (last - first + 1);
            for (uint32_t i = 0; i < n; ++i)
            {
                const float term = a * weights[i];
                amplitude[i] += term;
                mark[i] |= reach[i];
            }
        });
    }

    // GCC would fuse the skirt terms' products and sums where the lanes have FMA (clang fuses only
    // within one expression), and the lane widths would round apart.
#if defined (__clang__)
 #define UNFUSED
#else
 #define UNFUSED __attribute__ ((optimize ("fp-contract=off")))
#endif

    FASTMATH_WIDE UNFUSED std::pair<int32_t, int32_t> spreadSkirtsWide (const SpreadJob& job, RandomGenerator& generator) noexcept
    {
        return spreadSkirtsInBlocks<FastMath::WideVec> (job, generator);
    }

    FASTMATH_WIDEST UNFUSED std::pair<int32_t, int32_t> spreadSkirtsWidest (const SpreadJob& job, RandomGenerator& generator) noexcept
    {
        return spreadSkirtsInBlocks<FastMath::WidestVec> (job, generator);
    }
}

void BinSpectrum::prepare (uint32_t numBins)
{
    count = numBins;
    amplitude.assign (paddedSize (numBins), 0.0f);
    phase.assign (paddedSize (numBins), 0.0f);
    low = high = 0;
    gain = 1.0f;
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
    gain = 1.0f;
}

void PartialPlacer::prepare (uint32_t numBins)
{
    binCount = numBins;
    skirt.assign (numBins + 1, 0.0f);
    reached.assign (BinSpectrum::paddedSize (numBins), 0);
    kernelCentre = numBins + kernelPadding;
    skirtKernel.assign (2 * kernelCentre + 1, 0.0f);
    reachKernel.assign (2 * kernelCentre + 1, 0);
    jitteredPhases.assign (numBins, 0.0f);
    real.assign (numBins, 0.0f);
    imaginary.assign (numBins, 0.0f);
    targetBins.assign (numBins, -1);
    wideLanes = FastMath::wideLanesAvailable();
    widestLanes = FastMath::widestLanesAvailable();
}

void PartialPlacer::spreadPartials (const SpectralBuffer& frame, float spread, float leftOutEnergy,
                                    RandomGenerator& generator, BinSpectrum& bins) noexcept
{
    const auto numBins = static_cast<int32_t> (binCount);
    const uint32_t count = std::min (frame.count, static_cast<uint32_t> (frame.amplitude.size()));
    if (bins.size() != binCount)
        return;
    const float fundamentalBins = static_cast<float> (fftSize) * frame.fundamental / internalRate;
    if (! (fundamentalBins >= 1.0f && fundamentalBins < static_cast<float> (numBins)))
        return; // a skirt narrower than one bin spreads nothing, and energy is unchanged

    // Offsets 1 ... width at steps of 1 / (fundamental in whole bins * spread), while below 1.
    const auto wholeBins = static_cast<int32_t> (fundamentalBins);
    const float step = 1.0f / (static_cast<float> (wholeBins) * spread);
    int32_t width = 0;
    if (step < 1.0f)
        for (float x = step; x < 1.0f && width < numBins; x += step)
            skirt[static_cast<size_t> (++width)] = x;
    // The raised cosine of each offset's x, four at a time.
    float* weights = skirt.data() + 1;
    FastMath::forLanes (static_cast<uint32_t> (width), [weights] (uint32_t j, uint32_t n) noexcept
    {
        FastMath::Vec s, c;
        FastMath::sinCos (twoPi * FastMath::get (weights, j, n), s, c);
        FastMath::put (weights, j, n, (1.0f + c) * 0.5f);
    });
    if (width > 0)
        spreadSkirts (frame, count, numBins, width, generator, bins);

    const FastMath::Vec partialEnergy = sumOfSquares (frame.amplitude.data(), count);
    float* range = bins.amplitude.data() + bins.low;
    const uint32_t rangeSize = bins.isEmpty() ? 0 : bins.high - bins.low;
    const FastMath::Vec binEnergy = sumOfSquares (range, rangeSize);
    const float p = partialEnergy[0] + partialEnergy[1] + partialEnergy[2] + partialEnergy[3] + leftOutEnergy;
    const float q = binEnergy[0] + binEnergy[1] + binEnergy[2] + binEnergy[3];
    if (! (q > 0.0f))
        return;
    const float scale = std::sqrt (p / q);
    if (! std::isfinite (scale))
        return;
    bins.gain = scale;
}

void PartialPlacer::spreadSkirts (const SpectralBuffer& frame, uint32_t count, int32_t numBins, int32_t width,
                                  RandomGenerator& generator, BinSpectrum& bins) noexcept
{
    float* weights = skirtKernel.data() + kernelCentre;
    int32_t* reach = reachKernel.data() + kernelCentre;
    const int32_t extent = width + static_cast<int32_t> (kernelPadding);
    std::fill (weights - extent, weights + extent + 1, 0.0f);
    std::fill (reach - extent, reach + extent + 1, 0);
    for (int32_t o = 1; o <= width; ++o)
    {
        weights[o] = weights[-o] = skirt[static_cast<size_t> (o)];
        reach[o] = reach[-o] = -1;
    }

    const SpreadJob job { frame.amplitude.data(), frame.bin.data(), count, numBins, width, weights, reach,
                          bins.amplitude.data(), bins.phase.data(), reached.data() };
    const auto spread = widestLanes ? spreadSkirtsWidest : wideLanes ? spreadSkirtsWide : spreadSkirtsNarrow;
    const auto [lowest, highest] = spread (job, generator);
    if (lowest <= highest)
        bins.include (static_cast<uint32_t> (lowest), static_cast<uint32_t> (highest) + 1);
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

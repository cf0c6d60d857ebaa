#include "engine/dsp/PartialPlacer.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/RandomGenerator.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

// Built without fused multiply-adds (engine/CMakeLists.txt), so that the spreading forms of every
// lane width round alike, from the skirt's weights to the terms added into a bin: the narrow ones
// cannot fuse.
namespace
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    constexpr float internalRate = 44100.0f;

    // Kernel entries beyond either end of the skirt: the reach of a block started below the skirt
    // and of the one block more that every partial's loop runs.
    constexpr uint32_t kernelPadding = 2 * BinSpectrum::blockLanes;

    // The bin a partial lands in, or -1 when it lies outside [0, numBins) (or is not a number).
    inline int32_t binIndex (float bin, int32_t numBins) noexcept
    {
        const float x = bin + 0.5f;
        return (x >= 0.0f && x < static_cast<float> (numBins)) ? static_cast<int32_t> (x) : -1;
    }

    // The sum of squares of x[0 ... n), on lanes of V; four sums at a time, so that the additions
    // need not wait for each other.
    template <typename V>
    FASTMATH_INLINE float sumOfSquares (const float* x, uint32_t n) noexcept
    {
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        V sums[4] = { FastMath::splat<V> (0.0f), FastMath::splat<V> (0.0f), FastMath::splat<V> (0.0f), FastMath::splat<V> (0.0f) };
        uint32_t i = 0;
        for (; i + 4 * lanes <= n; i += 4 * lanes)
            for (uint32_t s = 0; s < 4; ++s)
            {
                const V v = FastMath::load<V> (x + i + s * lanes);
                sums[s] += v * v;
            }
        for (; i < n; i += lanes)
        {
            const V v = FastMath::get<V> (x, i, std::min (lanes, n - i));
            sums[0] += v * v;
        }
        const V total = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        float sum = 0.0f;
        for (uint32_t l = 0; l < lanes; ++l)
            sum += total[l];
        return sum;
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
        int32_t low = numBins, high = 0;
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
            low = std::min (low, k);
            high = std::max (high, k + 1);
        }
        if (low < high)
            bins.include (static_cast<uint32_t> (low), static_cast<uint32_t> (high));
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
    // What spreading works on: the frame's partials; the skirt, as its offsets' fractions of its
    // reach at skirt[1 ... width], which become their weights, and as a kernel (the weight of
    // offset o within the skirt at weights[o], +0 outside it, for kernelPadding beyond either end,
    // with room for it); the bins and their marks.
    struct SpreadJob
    {
        const float* partialAmplitude;
        const float* partialBin;
        uint32_t count;
        int32_t numBins, width;
        float* skirt;
        float* weights;
        BinSpectrum* bins;
        int32_t* mark;
    };

    // The skirt's weights, the raised cosine of each offset's fraction, and its kernel. A weight
    // that comes out +0 is kept as -0, which adds the same: a bin's mark, the bits of the weights
    // that reached it, is then set exactly where a skirt reached.
    template <typename V>
    FASTMATH_INLINE void makeKernels (const SpreadJob& job) noexcept
    {
        using I = FastMath::IntOf<V>;
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        float* const x = job.skirt + 1;
        const auto width = static_cast<uint32_t> (job.width);
        for (uint32_t j = 0; j < width; j += lanes)
        {
            const uint32_t n = std::min (lanes, width - j);
            V s, c;
            FastMath::sinCos (twoPi * FastMath::get<V> (x, j, n), s, c);
            const V w = (1.0f + c) * 0.5f;
            const I signBit = (w == 0.0f) & std::numeric_limits<int32_t>::min();
            FastMath::put (x, j, n, (V) ((I) w | signBit));
        }
        float* const weights = job.weights;
        const int32_t extent = job.width + static_cast<int32_t> (kernelPadding);
        std::fill (weights - extent, weights + extent + 1, 0.0f);
        for (int32_t o = 1; o <= job.width; ++o)
            weights[o] = weights[-o] = job.skirt[o];
    }

    // Makes the kernel, adds the skirt of every sounding partial onto the bins and marks the bins
    // it reaches, then gives the bins from the lowest to the highest reached one random phase each,
    // kept where a skirt reached, and widens the bins' range to that span. Returns the energy of
    // the bins' range. Each bin takes the partials' terms in partial order, as adding the skirts
    // one by one would, whatever addSkirt's lanes.
    //
    // addSkirt (k, a, first, last) adds a partial's skirt, a * weights[b - k], and its bits to
    // the marks, for the bins b in [first, last], but may add more: the kernel is +0 outside the skirt.
    // What lands beyond the last bin, up to numBins rounded up to whole blocks, is cleared.
    template <typename V, typename AddSkirt>
    FASTMATH_INLINE float spreadSkirts (const SpreadJob& job, RandomGenerator& generator, AddSkirt&& addSkirt) noexcept
    {
        using I = FastMath::IntOf<V>;
        constexpr auto lanes = static_cast<int32_t> (FastMath::lanesOf<V>);
        makeKernels<V> (job);
        const int32_t numBins = job.numBins, width = job.width;
        const auto end = static_cast<int32_t> (BinSpectrum::paddedSize (static_cast<uint32_t> (numBins)));
        const float* const partialAmplitude = job.partialAmplitude;
        const float* const partialBin = job.partialBin;
        const uint32_t count = job.count;
        int32_t lowest = numBins, highest = -1;
        for (uint32_t j = 0; width > 0 && j < count; ++j)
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
        BinSpectrum& bins = *job.bins;
        int32_t* const mark = job.mark;
        std::fill (bins.amplitude.data() + numBins, bins.amplitude.data() + end, 0.0f);
        std::fill (mark + numBins, mark + end, 0);
        if (lowest <= highest)
        {
            // Each bin of the span takes its draw, kept where a skirt reached it, and its mark is cleared.
            const auto span = static_cast<uint32_t> (highest - lowest + 1);
            float* const phase = bins.phase.data() + lowest;
            int32_t* const reached = mark + lowest;
            generator.drawBipolar<V, FastMath::UnsignedOf<V>> (span, [phase, reached, span] (uint32_t i, V draws) noexcept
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
            bins.include (static_cast<uint32_t> (lowest), static_cast<uint32_t> (highest) + 1);
        }
        return bins.isEmpty() ? 0.0f : sumOfSquares<V> (bins.amplitude.data() + bins.low, bins.high - bins.low);
    }

    // The skirts over whole blocks of bins aligned to the lanes, the same number of blocks for every
    // partial but at the spectrum's ends, so that the loop's length is a constant.
    template <typename V>
    FASTMATH_INLINE float spreadSkirtsInBlocks (const SpreadJob& job, RandomGenerator& generator) noexcept
    {
        using I = FastMath::IntOf<V>;
        constexpr auto lanes = static_cast<int32_t> (FastMath::lanesOf<V>);
        const int32_t blocks = 2 * job.width / lanes + 2;
        const auto end = static_cast<int32_t> (BinSpectrum::paddedSize (static_cast<uint32_t> (job.numBins)));
        // Copies of the job's pointers: the stores, made by memcpy, could otherwise change the job
        // for all the compiler knows, and it would load them again for every block.
        const float* const weights = job.weights;
        float* const amplitude = job.bins->amplitude.data();
        int32_t* const mark = job.mark;
        const int32_t width = job.width;
        return spreadSkirts<V> (job, generator, [=] (int32_t k, float a, int32_t, int32_t) noexcept
        {
            const int32_t start = (k - width) & -lanes;
            const int32_t stop = std::min (start + blocks * lanes, end);
            const V height = FastMath::splat<V> (a);
            for (int32_t b = std::max (start, 0); b < stop; b += lanes)
            {
                const V weight = FastMath::load<V> (weights + (b - k));
                FastMath::store (amplitude + b, FastMath::load<V> (amplitude + b) + height * weight);
                I m;
                std::memcpy (&m, mark + b, sizeof m);
                FastMath::store (mark + b, m | (I) weight);
            }
        });
    }

    // The four-lane form adds each skirt over just its bins, a loop left to the vectoriser, which
    // blocks of four would take twice as many steps as; the loader picks its AVX2 build where it can.
    FASTMATH_AVX2_CLONES
    float spreadSkirtsNarrow (const SpreadJob& job, RandomGenerator& generator) noexcept
    {
        return spreadSkirts<FastMath::Vec> (job, generator, [&job] (int32_t k, float a, int32_t first, int32_t last) noexcept
        {
            float* __restrict amplitude = job.bins->amplitude.data() + first;
            int32_t* __restrict mark = job.mark + first;
            const float* __restrict weights = job.weights + (first - k);
            const auto n = static_cast<uint32_t> (last - first + 1);
            for (uint32_t i = 0; i < n; ++i)
            {
                amplitude[i] += a * weights[i];
                int32_t bits;
                std::memcpy (&bits, weights + i, sizeof bits);
                mark[i] |= bits;
            }
        });
    }

    FASTMATH_WIDE float spreadSkirtsWide (const SpreadJob& job, RandomGenerator& generator) noexcept
    {
        return spreadSkirtsInBlocks<FastMath::WideVec> (job, generator);
    }

    FASTMATH_WIDEST float spreadSkirtsWidest (const SpreadJob& job, RandomGenerator& generator) noexcept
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
    clearBeside (high, high);
}

void BinSpectrum::clearBeside (uint32_t first, uint32_t end) noexcept
{
    if (! isEmpty())
    {
        const uint32_t below = std::clamp (first, low, high), above = std::clamp (end, below, high);
        std::fill (amplitude.begin() + low, amplitude.begin() + below, 0.0f);
        std::fill (amplitude.begin() + above, amplitude.begin() + high, 0.0f);
        std::fill (phase.begin() + low, phase.begin() + below, 0.0f);
        std::fill (phase.begin() + above, phase.begin() + high, 0.0f);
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
    jitteredPhases.assign (numBins, 0.0f);
    real.assign (numBins, 0.0f);
    imaginary.assign (numBins, 0.0f);
    targetBins.assign (numBins, -1);
    targetCount = 0;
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

    const SpreadJob job { frame.amplitude.data(), frame.bin.data(), count, numBins, width, skirt.data(),
                          skirtKernel.data() + kernelCentre, &bins, reached.data() };
    const auto spreadOnLanes = widestLanes ? spreadSkirtsWidest : wideLanes ? spreadSkirtsWide : spreadSkirtsNarrow;
    const float q = spreadOnLanes (job, generator);
    const float p = sumOfSquares<FastMath::Vec> (frame.amplitude.data(), count) + leftOutEnergy;
    if (! (q > 0.0f))
        return;
    const float scale = std::sqrt (p / q);
    if (! std::isfinite (scale))
        return;
    bins.gain = scale;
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
    targetCount = count;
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

#include "engine/dsp/SourceMerger.h"

#include "engine/dsp/FastMath.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>
#include <array>

using FastMath::Vec;

using FastMath::forLanes;
using FastMath::get;
using FastMath::put;

namespace
{
    // Ratios to the first source's value within 1 % of one take the series below, exact to well
    // under a float's precision there.
    constexpr float nearLimit = 0.01f;

    // log (1 + d) for |d| < nearLimit.
    template <typename V> FASTMATH_INLINE V logOfNearOne (V d) noexcept
    {
        return d * (1.0f + d * (-0.5f + d * (0.33333334f - 0.25f * d)));
    }

    // e^y for |y| < nearLimit.
    template <typename V> FASTMATH_INLINE V expOfSmall (V y) noexcept
    {
        return 1.0f + y * (1.0f + y * (0.5f + y * (0.16666667f + y * 0.041666668f)));
    }

    // The room of each entry's frame (SpectralBuffer::room), for whole-vector reads.
    inline std::array<uint32_t, SourceMerger::maxEntries> roomOf (const SourceMerger::Entry* entries, uint32_t n) noexcept
    {
        std::array<uint32_t, SourceMerger::maxEntries> room {};
        for (uint32_t k = 0; k < n; ++k)
            room[k] = entries[k].frame->room();
        return room;
    }

    // Partials [j, j + lanes) of the merge; lanes may be fewer than a vector holds. room[k] is
    // the room of entry k's frame, outRoom that of out. Entries is a fixed count, as its loops unroll, where
    // it is not 0; else n.
    template <typename V, uint32_t Entries>
    FASTMATH_INLINE void mergeLanes (const SourceMerger::Entry* entries, const uint32_t* room, uint32_t variableCount, SpectralBuffer& out,
                                     uint32_t outRoom, uint32_t j, uint32_t lanes) noexcept
    {
        const uint32_t n = Entries != 0 ? Entries : variableCount;
        constexpr uint32_t width = FastMath::lanesOf<V>;
        const V zero = FastMath::splat<V> (0.0f), one = FastMath::splat<V> (1.0f);
        const V logFloor = FastMath::splat<V> (FastMath::log (SourceMerger::floorAmplitude));
        const SpectralBuffer& first = *entries[0].frame;
        // Sums of weight times log amplitude and phase, and of the weight, over the sources in
        // which the partial sounds.
        std::array<V, SourceMerger::maxEntries> weight;
        V la = zero, ph = zero, ws = zero;
        for (uint32_t k = 0; k < n; ++k)
        {
            const SpectralBuffer& f = *entries[k].frame;
            weight[k] = zero;
            if (j >= f.count)
                continue;
            const uint32_t m = std::min (lanes, f.count - j);
            const bool whole = j + width <= room[k];
            const V a = get<V> (f.amplitude.data(), j, m, whole);
            const V w = FastMath::select (a != 0.0f, FastMath::splat<V> (entries[k].weight), zero);
            weight[k] = w;
            la += w * FastMath::log (a);
            ph += w * get<V> (f.phase.data(), j, m, whole);
            ws += w;
        }

        // The same for log bin and log omega. Once transposed to the voice's pitch, a partial's
        // bins and omegas in different sources usually lie within a few per cent of each other:
        // then the logs are taken relative to the first source's values by short series, which
        // keeps full precision; otherwise, or where the first source lacks the partial, in full.
        // The first source's own terms are zero. The differences to its values are exact where
        // they matter (within a factor of two), so only the reciprocal rounds.
        V lb = zero, lo = zero, b0 = one, o0 = one, inverseB0 = one, inverseO0 = one;
        const auto unused = FastMath::lanesFrom<V> (lanes);
        bool relative = j + lanes <= first.count;
        if (relative)
        {
            const bool whole = j + width <= room[0];
            const V a0 = get<V> (first.amplitude.data(), j, lanes, whole);
            relative = FastMath::allLanes ((a0 != 0.0f) | unused);
            b0 = get<V> (first.bin.data(), j, lanes, whole);
            o0 = get<V> (first.omega.data(), j, lanes, whole);
            inverseB0 = one / b0;
            inverseO0 = one / o0;
        }
        for (uint32_t k = 1; k < n && relative; ++k)
        {
            const SpectralBuffer& f = *entries[k].frame;
            if (j >= f.count)
                continue;
            const uint32_t m = std::min (lanes, f.count - j);
            const bool whole = j + width <= room[k];
            const V db = (get<V> (f.bin.data(), j, m, whole) - b0) * inverseB0;
            const V dom = (get<V> (f.omega.data(), j, m, whole) - o0) * inverseO0;
            const auto near = ((db < nearLimit) & (db > -nearLimit) & (dom < nearLimit) & (dom > -nearLimit)) | (weight[k] == 0.0f);
            relative = FastMath::allLanes (near | unused);
            lb += weight[k] * logOfNearOne (db);
            lo += weight[k] * logOfNearOne (dom);
        }
        if (! relative)
        {
            lb = lo = zero;
            for (uint32_t k = 0; k < n; ++k)
            {
                const SpectralBuffer& f = *entries[k].frame;
                if (j >= f.count)
                    continue;
                const uint32_t m = std::min (lanes, f.count - j);
                const bool whole = j + width <= room[k];
                lb += weight[k] * FastMath::log (get<V> (f.bin.data(), j, m, whole));
                lo += weight[k] * FastMath::log (get<V> (f.omega.data(), j, m, whole));
            }
        }

        const auto present = ws != 0.0f;
        const V inverse = one / FastMath::select (present, ws, one);
        const V bin = relative ? b0 * expOfSmall (lb * inverse) : FastMath::exp (lb * inverse);
        const V omega = relative ? o0 * expOfSmall (lo * inverse) : FastMath::exp (lo * inverse);
        const bool whole = j + width <= outRoom;
        put (out.amplitude.data(), j, lanes, FastMath::select (present, FastMath::exp (la + (one - ws) * logFloor), zero), whole);
        put (out.bin.data(), j, lanes, FastMath::select (present, bin, one), whole);
        put (out.omega.data(), j, lanes, FastMath::select (present, omega, one), whole);
        put (out.phase.data(), j, lanes, FastMath::select (present, ph * inverse, zero), whole);
    }

    template <typename V, uint32_t Entries>
    FASTMATH_INLINE void mergeEach (const SourceMerger::Entry* entries, uint32_t n, uint32_t count, SpectralBuffer& out) noexcept
    {
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        const auto room = roomOf (entries, n);
        const uint32_t outRoom = out.room();
        uint32_t j = 0;
        for (; j + lanes <= count; j += lanes)
            mergeLanes<V, Entries> (entries, room.data(), n, out, outRoom, j, lanes);
        if (j < count)
            mergeLanes<V, Entries> (entries, room.data(), n, out, outRoom, j, count - j);
    }

    // The usual counts, one source for each slot, and up to two more where zones cross-fade, with
    // their loops unrolled.
    template <typename V>
    FASTMATH_INLINE void mergeAll (const SourceMerger::Entry* entries, uint32_t n, uint32_t count, SpectralBuffer& out) noexcept
    {
        switch (n)
        {
            case 2: mergeEach<V, 2> (entries, n, count, out); break;
            case 3: mergeEach<V, 3> (entries, n, count, out); break;
            default: mergeEach<V, 0> (entries, n, count, out); break;
        }
    }

    void mergeNarrow (const SourceMerger::Entry* entries, uint32_t n, uint32_t count, SpectralBuffer& out) noexcept
    {
        mergeAll<Vec> (entries, n, count, out);
    }

    FASTMATH_WIDE void mergeWide (const SourceMerger::Entry* entries, uint32_t n, uint32_t count, SpectralBuffer& out) noexcept
    {
        mergeAll<FastMath::WideVec> (entries, n, count, out);
    }

    // The merge's energy over partials [first, count): only its amplitudes, as exp (2 (la + (1 - ws)
    // log floor)) is the squared one.
    template <typename V>
    FASTMATH_INLINE float energyOf (const SourceMerger::Entry* entries, uint32_t n, uint32_t first, uint32_t count) noexcept
    {
        constexpr uint32_t lanes = FastMath::lanesOf<V>;
        const V zero = FastMath::splat<V> (0.0f), one = FastMath::splat<V> (1.0f);
        const V logFloor = FastMath::splat<V> (FastMath::log (SourceMerger::floorAmplitude));
        const auto room = roomOf (entries, n);
        V energy = zero;
        for (uint32_t j = first; j < count; j += lanes)
        {
            V la = zero, ws = zero;
            for (uint32_t k = 0; k < n; ++k)
            {
                const SpectralBuffer& f = *entries[k].frame;
                if (j >= f.count)
                    continue;
                const V a = get<V> (f.amplitude.data(), j, std::min (lanes, f.count - j), j + lanes <= room[k]);
                const V w = FastMath::select (a != 0.0f, FastMath::splat<V> (entries[k].weight), zero);
                la += w * FastMath::log (a);
                ws += w;
            }
            energy += FastMath::select (ws != 0.0f, FastMath::exp (2.0f * (la + (one - ws) * logFloor)), zero);
        }
        float sum = 0.0f;
        for (uint32_t l = 0; l < lanes; ++l)
            sum += energy[l];
        return sum;
    }

    float energyNarrow (const SourceMerger::Entry* entries, uint32_t n, uint32_t first, uint32_t count) noexcept
    {
        return energyOf<Vec> (entries, n, first, count);
    }

    FASTMATH_WIDE float energyWide (const SourceMerger::Entry* entries, uint32_t n, uint32_t first, uint32_t count) noexcept
    {
        return energyOf<FastMath::WideVec> (entries, n, first, count);
    }

    FASTMATH_WIDEST float energyWidest (const SourceMerger::Entry* entries, uint32_t n, uint32_t first, uint32_t count) noexcept
    {
        return energyOf<FastMath::WidestVec> (entries, n, first, count);
    }

    // One past the last partial whose bin is not above limit (a bin that is not a number is above
    // it): whole vectors from the top while all their bins are, then partial by partial.
    uint32_t audibleCount (const SpectralBuffer& f, float limit) noexcept
    {
        const float* bin = f.bin.data();
        uint32_t c = f.count;
        while (c >= FastMath::lanes && FastMath::allLanes (~(FastMath::load (bin + c - FastMath::lanes) <= limit)))
            c -= FastMath::lanes;
        while (c > 0 && ! (bin[c - 1] <= limit))
            --c;
        return c;
    }
}

SourceMerger::SourceMerger() noexcept
    : wideLanes (FastMath::wideLanesAvailable()), widestLanes (FastMath::widestLanesAvailable())
{
}

void SourceMerger::copy (const SpectralBuffer& source, uint32_t count, SpectralBuffer& out) noexcept
{
    out.count = count;
    out.fundamental = source.fundamental;
    const Vec zero = FastMath::splat (0.0f), one = FastMath::splat (1.0f);
    forLanes (count, [&] (uint32_t j, uint32_t n) noexcept
    {
        const Vec a = get (source.amplitude.data(), j, n);
        const auto present = a != 0.0f;
        put (out.amplitude.data(), j, n, a);
        put (out.bin.data(), j, n, FastMath::select (present, get (source.bin.data(), j, n), one));
        put (out.omega.data(), j, n, FastMath::select (present, get (source.omega.data(), j, n), one));
        put (out.phase.data(), j, n, FastMath::select (present, get (source.phase.data(), j, n), zero));
    });
}

void SourceMerger::merge (const Entry* entries, uint32_t n, SpectralBuffer& out, float binLimit) noexcept
{
    uint32_t count = 0;
    for (uint32_t k = 0; k < n; ++k)
        count = std::max (count, audibleCount (*entries[k].frame, binLimit));
    count = std::min (count, static_cast<uint32_t> (out.amplitude.size()));

    if (n == 1 && entries[0].weight == 1.0f)
    {
        copy (*entries[0].frame, count, out);
        return;
    }

    (wideLanes ? mergeWide : mergeNarrow) (entries, n, count, out);
    out.count = count;
    out.fundamental = entries[0].frame->fundamental;
}

float SourceMerger::energyBeyond (const Entry* entries, uint32_t n, uint32_t first) const noexcept
{
    uint32_t count = first;
    for (uint32_t k = 0; k < n; ++k)
        count = std::max (count, entries[k].frame->count);
    return (widestLanes ? energyWidest : wideLanes ? energyWide : energyNarrow) (entries, n, first, count);
}

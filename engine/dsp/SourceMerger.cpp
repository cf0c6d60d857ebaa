#include "engine/dsp/SourceMerger.h"

#include "engine/dsp/FastMath.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>

using FastMath::Vec;

using FastMath::forLanes;
using FastMath::get;
using FastMath::put;

namespace
{
    // One past the last partial whose bin is not above limit.
    uint32_t audibleCount (const SpectralBuffer& f, float limit) noexcept
    {
        uint32_t c = f.count;
        while (c > 0 && ! (f.bin[c - 1] <= limit))
            --c;
        return c;
    }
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

    const Vec zero = FastMath::splat (0.0f), one = FastMath::splat (1.0f);
    const Vec logFloor = FastMath::splat (FastMath::log (floorAmplitude));
    forLanes (count, [&] (uint32_t j, uint32_t lanes) noexcept
    {
        // Sums of weight times log amplitude, log bin, log omega and phase, and of the weight,
        // over the sources in which the partial sounds.
        Vec la = zero, lb = zero, lo = zero, ph = zero, ws = zero;
        for (uint32_t k = 0; k < n; ++k)
        {
            const SpectralBuffer& f = *entries[k].frame;
            if (j >= f.count)
                continue;
            const uint32_t m = std::min (lanes, f.count - j);
            const Vec a = get (f.amplitude.data(), j, m);
            const Vec w = FastMath::select (a != 0.0f, FastMath::splat (entries[k].weight), zero);
            la += w * FastMath::log (a);
            lb += w * FastMath::log (get (f.bin.data(), j, m));
            lo += w * FastMath::log (get (f.omega.data(), j, m));
            ph += w * get (f.phase.data(), j, m);
            ws += w;
        }
        const auto present = ws != 0.0f;
        const Vec inverse = one / FastMath::select (present, ws, one);
        put (out.amplitude.data(), j, lanes, FastMath::select (present, FastMath::exp (la + (one - ws) * logFloor), zero));
        put (out.bin.data(), j, lanes, FastMath::select (present, FastMath::exp (lb * inverse), one));
        put (out.omega.data(), j, lanes, FastMath::select (present, FastMath::exp (lo * inverse), one));
        put (out.phase.data(), j, lanes, FastMath::select (present, ph * inverse, zero));
    });
    out.count = count;
    out.fundamental = entries[0].frame->fundamental;
}

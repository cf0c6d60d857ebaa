#include "engine/dsp/SourceMerger.h"

#include "engine/dsp/FastMath.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>

using FastMath::Vec;

using FastMath::forLanes;
using FastMath::get;
using FastMath::put;

void SourceMerger::prepare (uint32_t maxPartials)
{
    for (auto* v : { &logAmplitude, &logBin, &logOmega, &phaseSum, &weightSum })
        v->assign (maxPartials, 0.0f);
}

void SourceMerger::copy (const SpectralBuffer& source, SpectralBuffer& out) noexcept
{
    const uint32_t count = std::min (source.count, static_cast<uint32_t> (out.amplitude.size()));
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

void SourceMerger::merge (const Entry* entries, uint32_t n, SpectralBuffer& out) noexcept
{
    if (n == 1 && entries[0].weight == 1.0f)
    {
        copy (*entries[0].frame, out);
        return;
    }

    const auto capacity = static_cast<uint32_t> (std::min (weightSum.size(), out.amplitude.size()));
    uint32_t count = 0;
    for (uint32_t k = 0; k < n; ++k)
        count = std::max (count, entries[k].frame->count);
    count = std::min (count, capacity);

    float* la = logAmplitude.data();
    float* lb = logBin.data();
    float* lo = logOmega.data();
    float* ph = phaseSum.data();
    float* ws = weightSum.data();
    for (float* a : { la, lb, lo, ph, ws })
        std::fill (a, a + count, 0.0f);

    const Vec zero = FastMath::splat (0.0f);
    for (uint32_t k = 0; k < n; ++k)
    {
        const SpectralBuffer& f = *entries[k].frame;
        const Vec w = FastMath::splat (entries[k].weight);
        forLanes (std::min (f.count, count), [&] (uint32_t j, uint32_t lanes) noexcept
        {
            const Vec a = get (f.amplitude.data(), j, lanes);
            const Vec wj = FastMath::select (a != 0.0f, w, zero);
            put (la, j, lanes, get (la, j, lanes) + wj * FastMath::log (a));
            put (lb, j, lanes, get (lb, j, lanes) + wj * FastMath::log (get (f.bin.data(), j, lanes)));
            put (lo, j, lanes, get (lo, j, lanes) + wj * FastMath::log (get (f.omega.data(), j, lanes)));
            put (ph, j, lanes, get (ph, j, lanes) + wj * get (f.phase.data(), j, lanes));
            put (ws, j, lanes, get (ws, j, lanes) + wj);
        });
    }

    const float logFloor = FastMath::log (floorAmplitude);
    const Vec one = FastMath::splat (1.0f);
    forLanes (count, [&] (uint32_t j, uint32_t lanes) noexcept
    {
        const Vec sum = get (ws, j, lanes);
        const auto present = sum != 0.0f;
        const Vec inverse = one / FastMath::select (present, sum, one);
        const Vec amplitude = FastMath::exp (get (la, j, lanes) + (one - sum) * logFloor);
        put (out.amplitude.data(), j, lanes, FastMath::select (present, amplitude, zero));
        put (out.bin.data(), j, lanes, FastMath::select (present, FastMath::exp (get (lb, j, lanes) * inverse), one));
        put (out.omega.data(), j, lanes, FastMath::select (present, FastMath::exp (get (lo, j, lanes) * inverse), one));
        put (out.phase.data(), j, lanes, FastMath::select (present, get (ph, j, lanes) * inverse, zero));
    });
    out.count = count;
    out.fundamental = entries[0].frame->fundamental;
}

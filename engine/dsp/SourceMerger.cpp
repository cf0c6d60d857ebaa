#include "engine/dsp/SourceMerger.h"

#include "engine/dsp/FastMath.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>

void SourceMerger::prepare (uint32_t maxPartials)
{
    for (auto* v : { &logAmplitude, &logBin, &logOmega, &phaseSum, &weightSum })
        v->assign (maxPartials, 0.0f);
}

void SourceMerger::copy (const SpectralBuffer& source, SpectralBuffer& out) noexcept
{
    const uint32_t count = source.count;
    out.count = count;
    out.fundamental = source.fundamental;
    const float* amplitude = source.amplitude.data();
    for (uint32_t j = 0; j < count; ++j)
    {
        const bool present = amplitude[j] != 0.0f;
        out.amplitude[j] = present ? amplitude[j] : 0.0f;
        out.bin[j] = present ? source.bin[j] : 1.0f;
        out.omega[j] = present ? source.omega[j] : 1.0f;
        out.phase[j] = present ? source.phase[j] : 0.0f;
    }
}

void SourceMerger::merge (const Entry* entries, uint32_t n, SpectralBuffer& out) noexcept
{
    if (n == 1 && entries[0].weight == 1.0f)
    {
        copy (*entries[0].frame, out);
        return;
    }

    const auto capacity = static_cast<uint32_t> (weightSum.size());
    uint32_t count = 0;
    for (uint32_t k = 0; k < n; ++k)
        count = std::max (count, entries[k].frame->count);
    count = std::min (count, capacity);

    float* la = logAmplitude.data();
    float* lb = logBin.data();
    float* lo = logOmega.data();
    float* ph = phaseSum.data();
    float* ws = weightSum.data();
    std::fill (la, la + count, 0.0f);
    std::fill (lb, lb + count, 0.0f);
    std::fill (lo, lo + count, 0.0f);
    std::fill (ph, ph + count, 0.0f);
    std::fill (ws, ws + count, 0.0f);

    for (uint32_t k = 0; k < n; ++k)
    {
        const SpectralBuffer& f = *entries[k].frame;
        const float w = entries[k].weight;
        const uint32_t c = std::min (f.count, count);
        const float* amplitude = f.amplitude.data();
        const float* bin = f.bin.data();
        const float* omega = f.omega.data();
        const float* phase = f.phase.data();
        for (uint32_t j = 0; j < c; ++j)
        {
            const float wj = amplitude[j] != 0.0f ? w : 0.0f;
            la[j] += wj * FastMath::log (amplitude[j]);
            lb[j] += wj * FastMath::log (bin[j]);
            lo[j] += wj * FastMath::log (omega[j]);
            ph[j] += wj * phase[j];
            ws[j] += wj;
        }
    }

    const float logFloor = FastMath::log (floorAmplitude);
    for (uint32_t j = 0; j < count; ++j)
    {
        const bool present = ws[j] != 0.0f;
        const float inverse = 1.0f / (present ? ws[j] : 1.0f);
        const float amplitude = FastMath::exp (la[j] + (1.0f - ws[j]) * logFloor);
        out.amplitude[j] = present ? amplitude : 0.0f;
        out.bin[j] = present ? FastMath::exp (lb[j] * inverse) : 1.0f;
        out.omega[j] = present ? FastMath::exp (lo[j] * inverse) : 1.0f;
        out.phase[j] = present ? ph[j] * inverse : 0.0f;
    }
    out.count = count;
    out.fundamental = entries[0].frame->fundamental;
}

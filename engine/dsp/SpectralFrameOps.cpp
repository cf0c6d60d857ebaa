#include "engine/dsp/SpectralFrameOps.h"

#include "engine/dsp/FrameCursor.h"
#include "engine/tonecolor/PartialSet.h"

#include <algorithm>
#include <cmath>

namespace SpectralFrameOps
{

void interpolateFrame (const FrameCursor& cursor, SpectralBuffer& out) noexcept
{
    const PartialSet& set = *cursor.partialSet;
    const float p = cursor.position;
    const auto i = static_cast<uint32_t> (p);
    const float d = p - static_cast<float> (i);
    const SpectralBuffer& a = set.frames[i];
    const auto capacity = static_cast<uint32_t> (out.amplitude.size());
    const uint32_t count = std::min (a.count, capacity);
    out.count = count;

    if (d == 0.0f)
    {
        const float g = a.setGain * a.frameGain;
        for (uint32_t n = 0; n < count; ++n)
        {
            out.amplitude[n] = a.amplitude[n] * g;
            out.phase[n] = a.phase[n];
            out.omega[n] = a.omega[n];
            out.bin[n] = a.bin[n];
        }
        out.fundamental = a.fundamental;
        return;
    }

    const SpectralBuffer& b = set.frames[i + 1 < set.frameCount ? i + 1 : 0];
    const float e = 1.0f - d;
    const float g = e * (a.setGain * a.frameGain) + d * (b.setGain * b.frameGain);
    const uint32_t shared = std::min (count, b.count);
    for (uint32_t n = 0; n < shared; ++n)
    {
        out.amplitude[n] = (e * a.amplitude[n] + d * b.amplitude[n]) * g;
        out.phase[n] = e * a.phase[n] + d * b.phase[n];
        out.omega[n] = e * a.omega[n] + d * b.omega[n];
        out.bin[n] = e * a.bin[n] + d * b.bin[n];
    }
    for (uint32_t n = shared; n < count; ++n)
    {
        out.amplitude[n] = e * a.amplitude[n] * g;
        out.phase[n] = a.phase[n];
        out.omega[n] = a.omega[n];
        out.bin[n] = a.bin[n];
    }
    out.fundamental = e * a.fundamental + d * b.fundamental;
}

void transposeFrame (const SpectralBuffer& source, float frequency, SpectralBuffer& out) noexcept
{
    const float ratio = frequency / source.fundamental;
    out.fundamental = frequency;
    if (! (source.fundamental > 0.0f) || ! std::isfinite (ratio))
    {
        out.count = 0;
        return;
    }
    const uint32_t count = std::min (source.count, static_cast<uint32_t> (out.amplitude.size()));
    out.count = count;
    for (uint32_t n = 0; n < count; ++n)
    {
        out.amplitude[n] = source.amplitude[n];
        out.phase[n] = source.phase[n];
        out.omega[n] = source.omega[n] * ratio;
        out.bin[n] = source.bin[n] * ratio;
    }
}

} // namespace SpectralFrameOps

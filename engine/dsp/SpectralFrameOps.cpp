#include "engine/dsp/SpectralFrameOps.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/FrameCursor.h"
#include "engine/tonecolor/PartialSet.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The partials a stored frame really holds, should its count and arrays disagree.
    uint32_t heldPartials (const SpectralBuffer& f) noexcept
    {
        return std::min (f.count, f.room());
    }

    // The array loops, one array at a time, are left to the vectoriser, built once more for AVX2
    // (without FMA, so that both builds round alike). out[j] = x[j] * scale for j < n:
    FASTMATH_AVX2_CLONES
    void scaled (const float* __restrict x, float scale, float* __restrict out, uint32_t n) noexcept
    {
        for (uint32_t j = 0; j < n; ++j)
            out[j] = x[j] * scale;
    }

    // out[j] = (e x[j] + d y[j]) * scale for j < n; a scale of 1 changes nothing.
    FASTMATH_AVX2_CLONES
    void blended (const float* __restrict x, const float* __restrict y, float e, float d, float scale,
                  float* __restrict out, uint32_t n) noexcept
    {
        for (uint32_t j = 0; j < n; ++j)
            out[j] = (e * x[j] + d * y[j]) * scale;
    }

    // The first of the first count partials whose bin is above limit, in a frame whose bins ascend.
    uint32_t firstAbove (const SpectralBuffer& f, uint32_t count, float limit) noexcept
    {
        return static_cast<uint32_t> (std::upper_bound (f.bin.data(), f.bin.data() + count, limit) - f.bin.data());
    }
}

namespace SpectralFrameOps
{

void interpolateFrame (const FrameCursor& cursor, SpectralBuffer& out, std::optional<float> frequency, float binLimit) noexcept
{
    const PartialSet& set = *cursor.partialSet;
    const float p = cursor.position;
    const auto i = static_cast<uint32_t> (p);
    const float d = p - static_cast<float> (i);
    const float e = 1.0f - d;
    const SpectralBuffer& a = set.frames[i];
    const SpectralBuffer& b = set.frames[i + 1 < set.frameCount ? i + 1 : 0];
    const float fundamental = d == 0.0f ? a.fundamental : e * a.fundamental + d * b.fundamental;

    float ratio = 1.0f;
    if (frequency.has_value())
    {
        ratio = *frequency / fundamental;
        out.fundamental = *frequency;
        if (! (fundamental > 0.0f && std::isfinite (ratio)))
        {
            out.count = 0;
            return;
        }
    }
    else
        out.fundamental = fundamental;

    uint32_t count = std::min ({ heldPartials (a), PartialSet::maxPartials, static_cast<uint32_t> (out.amplitude.size()) });
    const uint32_t shared = d == 0.0f ? count : std::min (count, heldPartials (b));
    // A partial lies above the limit once both frames put it there, with a margin for rounding;
    // past the shared partials only frame a counts.
    if (frequency.has_value() && binLimit < std::numeric_limits<float>::infinity()
        && a.binsAscend && (d == 0.0f || b.binsAscend))
    {
        const float limit = binLimit / ratio * 1.001f;
        const uint32_t fromB = d == 0.0f ? 0 : firstAbove (b, shared, limit);
        count = std::max (firstAbove (a, count, limit), std::min (fromB, shared));
    }
    out.count = count;
    float* amp = out.amplitude.data();
    float* phase = out.phase.data();
    float* omega = out.omega.data();
    float* bin = out.bin.data();

    if (d == 0.0f)
    {
        scaled (a.amplitude.data(), a.setGain * a.frameGain, amp, count);
        std::copy (a.phase.data(), a.phase.data() + count, phase);
        scaled (a.omega.data(), ratio, omega, count);
        scaled (a.bin.data(), ratio, bin, count);
        return;
    }

    const float gain = e * (a.setGain * a.frameGain) + d * (b.setGain * b.frameGain);
    const uint32_t common = std::min (count, shared);
    blended (a.amplitude.data(), b.amplitude.data(), e, d, gain, amp, common);
    blended (a.phase.data(), b.phase.data(), e, d, 1.0f, phase, common);
    blended (a.omega.data(), b.omega.data(), e, d, ratio, omega, common);
    blended (a.bin.data(), b.bin.data(), e, d, ratio, bin, common);
    // Partials the next frame lacks fade toward silence at this frame's frequency.
    const float* aAmp = a.amplitude.data();
    const float* aPhase = a.phase.data();
    const float* aOmega = a.omega.data();
    const float* aBin = a.bin.data();
    for (uint32_t j = common; j < count; ++j)
    {
        amp[j] = e * aAmp[j] * gain;
        phase[j] = aPhase[j];
        omega[j] = aOmega[j] * ratio;
        bin[j] = aBin[j] * ratio;
    }
}

} // namespace SpectralFrameOps

#include "engine/dsp/SpectralFrameOps.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/FrameCursor.h"
#include "engine/tonecolor/PartialSet.h"

#include <algorithm>
#include <cmath>

using FastMath::forLanes;
using FastMath::get;
using FastMath::put;
using FastMath::Vec;

namespace
{
    // The partials a stored frame really holds, should its count and arrays disagree.
    uint32_t heldPartials (const SpectralBuffer& f) noexcept
    {
        const size_t held = std::min ({ f.amplitude.size(), f.phase.size(), f.omega.size(), f.bin.size() });
        return static_cast<uint32_t> (std::min (static_cast<size_t> (f.count), held));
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
    const float* aAmp = a.amplitude.data();
    const float* aPhase = a.phase.data();
    const float* aOmega = a.omega.data();
    const float* aBin = a.bin.data();
    float* amp = out.amplitude.data();
    float* phase = out.phase.data();
    float* omega = out.omega.data();
    float* bin = out.bin.data();
    const Vec r = FastMath::splat (ratio);

    if (d == 0.0f)
    {
        const Vec g = FastMath::splat (a.setGain * a.frameGain);
        forLanes (count, [&] (uint32_t j, uint32_t n) noexcept
        {
            put (amp, j, n, get (aAmp, j, n) * g);
            put (phase, j, n, get (aPhase, j, n));
            put (omega, j, n, get (aOmega, j, n) * r);
            put (bin, j, n, get (aBin, j, n) * r);
        });
        return;
    }

    const float gain = e * (a.setGain * a.frameGain) + d * (b.setGain * b.frameGain);
    const Vec ve = FastMath::splat (e), vd = FastMath::splat (d), g = FastMath::splat (gain);
    const uint32_t common = std::min (count, shared);
    const float* bAmp = b.amplitude.data();
    const float* bPhase = b.phase.data();
    const float* bOmega = b.omega.data();
    const float* bBin = b.bin.data();
    forLanes (common, [&] (uint32_t j, uint32_t n) noexcept
    {
        put (amp, j, n, (ve * get (aAmp, j, n) + vd * get (bAmp, j, n)) * g);
        put (phase, j, n, ve * get (aPhase, j, n) + vd * get (bPhase, j, n));
        put (omega, j, n, (ve * get (aOmega, j, n) + vd * get (bOmega, j, n)) * r);
        put (bin, j, n, (ve * get (aBin, j, n) + vd * get (bBin, j, n)) * r);
    });
    // Partials the next frame lacks fade toward silence at this frame's frequency.
    for (uint32_t j = common; j < count; ++j)
    {
        amp[j] = e * aAmp[j] * gain;
        phase[j] = aPhase[j];
        omega[j] = aOmega[j] * ratio;
        bin[j] = aBin[j] * ratio;
    }
}

} // namespace SpectralFrameOps

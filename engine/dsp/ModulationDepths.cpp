/*
 * Both depths follow two straight pieces meeting at 0.5, where tremolo dips about 6 dB and vibrato
 * is 1 semitone.
 */
#include "engine/dsp/ModulationDepths.h"

#include <cmath>

ModulationDepths ModulationDepths::fromIntensity (float x) noexcept
{
    const float y = x < 0.5f ? -12.0f * x : 28.0f - 68.0f * x;
    ModulationDepths d;
    d.tremolo = x == 1.0f ? 0.995f : 0.995f * (1.0f - std::pow (10.0f, y / 20.0f));
    d.vibrato = x < 0.5f ? 2.0f * x : 22.0f * x - 10.0f;
    return d;
}

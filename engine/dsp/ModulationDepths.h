#pragma once

// Tremolo and vibrato depths from the ModulationIntensity parameter: tremolo as the fraction of
// the level the tremolo takes away at its trough, vibrato in semitones.
struct ModulationDepths
{
    float tremolo = 0.0f;
    float vibrato = 0.0f;

    // x from 0 to 1.
    static ModulationDepths fromIntensity (float x) noexcept;
};

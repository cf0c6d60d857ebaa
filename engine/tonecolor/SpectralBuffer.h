#pragma once

#include <cstdint>
#include <vector>

// One frame of partials, expressed for the synthesis FFT (8192 points at 44100 Hz): a partial
// of f Hz has bin f * 8192 / 44100 and omega 2 pi f / 44100. The four arrays each hold count
// values. Also the working buffer type of the synthesis, which sizes it before rendering.
struct SpectralBuffer
{
    std::vector<float> amplitude; // linear
    std::vector<float> phase;     // radians
    std::vector<float> omega;     // phase advance, radians per sample
    std::vector<float> bin;       // fractional bins of the synthesis FFT
    float fundamental = 0.0f;     // Hz
    uint32_t count = 0;
    float energy = 1.0f;          // sum of the squared amplitudes
    float frameGain = 1.0f;
    float setGain = 1.0f;         // the amplitude a frame contributes is amplitude * frameGain * setGain
    bool binsAscend = false;      // every bin finite and none below the one before (PartialSet::computeGains)

    // count = n and four arrays of n values (contents unspecified).
    void resize (uint32_t n);

    // How many partials from 0 all four arrays have room for, whatever count says.
    uint32_t room() const noexcept;
};

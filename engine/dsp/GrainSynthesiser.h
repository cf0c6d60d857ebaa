#pragma once

#include "platform/InverseRealFFT.h"

#include <cstdint>
#include <vector>

struct BinSpectrum;

// Turns a spectrum into one windowed grain by inverse FFT and overlap-adds it onto a voice's
// running sum: the grain is the transform's period centred on sample 0, Hann-windowed, and the
// first hop of the sum is the block's output.
class GrainSynthesiser
{
public:
    // Plans the transform and folds 1/fftSize into a copy of the window; off the audio thread.
    bool prepare (uint32_t fftSize, uint32_t hopSize, const float* window, uint32_t windowSize);

    // The next grain's transform input, set to zero: fftSize / 2 + 1 bins of (re, im).
    float* clearedSpectrum() noexcept;

    // Each writes hopSize samples to out and moves overlap (windowSize floats) on by one hop.
    // From clearedSpectrum() as the caller filled it, in just the count bins listed in placed
    // (entries below 0 skipped), which the transform sets to zero again, so that the next
    // clearedSpectrum() need not clear them all:
    void synthesise (const int32_t* placed, uint32_t count, float* overlap, float* out) noexcept;
    // From a bin spectrum, its amplitudes times its gain, which it clears:
    void synthesise (BinSpectrum& bins, float* overlap, float* out) noexcept;
    // From silence, without a transform:
    void moveOn (float* overlap, float* out) noexcept;

private:
    Morvellan::Platform::InverseRealFFT fft;
    std::vector<float> scaledWindow;
    uint32_t fftSize = 0, hopSize = 0, windowSize = 0;
    bool wideLanes = false;   // AVX2 available: bins converted eight pairs at a time
    bool widestLanes = false; // AVX-512 available: sixteen
};

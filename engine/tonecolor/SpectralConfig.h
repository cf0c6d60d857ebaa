#pragma once

#include <cstdint>

// The FFT set-up of a partial set or of the synthesis core. A record that holds a window holds
// exactly one reference to it in the shared WindowCache, taken and given back with the record.
struct SpectralConfig
{
    float sampleRate = 0.0f;
    uint32_t fftSize = 0;
    uint32_t windowSize = 0;
    uint32_t hopSize = 0;
    int32_t windowKind = 0;     // 0 is the Hann window
    const float* window = nullptr; // windowSize values, or null

    SpectralConfig() = default;
    SpectralConfig (const SpectralConfig& other);
    SpectralConfig& operator= (const SpectralConfig& other);
    ~SpectralConfig();

    // False without any change when fftSize < windowSize; otherwise stores the values, takes
    // the window for (windowKind, windowSize) and returns whether there was one.
    bool setUp (float newSampleRate, uint32_t newFftSize, uint32_t newWindowSize,
                uint32_t newHopSize, int32_t newWindowKind);

private:
    void releaseWindow();
};

#pragma once

#include <cstdint>

namespace Morvellan::Platform
{

// Unscaled inverse real FFT of a Hermitian half spectrum (N/2 + 1 complex values, interleaved
// re, im) into N real samples: x[n] = sum over the full spectrum of X[k] e^(2 pi i k n / N).
// Planning happens in prepare(), serialised across the process; perform() is real-time safe.
class InverseRealFFT
{
public:
    InverseRealFFT() = default;
    ~InverseRealFFT();
    InverseRealFFT (const InverseRealFFT&) = delete;
    InverseRealFFT& operator= (const InverseRealFFT&) = delete;

    // Allocates aligned buffers and plans a transform of `size` points (a power of two).
    // Call off the audio thread. Returns false and holds nothing when it fails.
    bool prepare (uint32_t size);
    void release();

    bool isPrepared() const noexcept { return plan != nullptr; }
    uint32_t getSize() const noexcept { return size; }

    // The half spectrum to fill before perform(): 2 * (size / 2 + 1) floats, re then im per bin.
    // perform() may overwrite it, so it must be filled completely before every call.
    float* spectrum() noexcept { return spectrumData; }
    // The size real samples that perform() writes.
    const float* output() const noexcept { return outputData; }

    void perform() noexcept;

private:
    uint32_t size = 0;
    float* spectrumData = nullptr;
    float* outputData = nullptr;
    void* plan = nullptr;
};

} // namespace Morvellan::Platform

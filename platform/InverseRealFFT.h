#pragma once

#include <cstdint>

namespace Morvellan::Platform
{

// Unscaled inverse real FFT of a Hermitian half spectrum (N/2 + 1 complex values, interleaved
// re, im) into N real samples: x[n] = sum over the full spectrum of X[k] e^(2 pi i k n / N).
// The half spectrum is packed into N/2 complex values whose complex inverse FFT is the samples,
// two to a value (HalfSpectrumPacking.h): FFTW's own real transform does that step in code for
// SSE2, which took about two fifths of its time at 8192 points.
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

    // The half spectrum to fill before perform(): 2 * (size / 2 + 1) floats, re then im per bin;
    // perform() leaves it as it is. The imaginary parts of bins 0 and size / 2 are ignored.
    // Handed out for writing, it is no longer known to be zero.
    float* spectrum() noexcept
    {
        spectrumClear = false;
        return spectrumData;
    }
    // The same, all zero: cleared unless performSparse() left it so since it was last written.
    float* clearedSpectrum() noexcept;
    // The size real samples that perform() writes.
    const float* output() const noexcept { return outputData; }

    void perform() noexcept;
    // The same for a half spectrum that is zero but at the count bins listed (entries outside
    // [0, size / 2] skipped, repeats allowed), which it packs alone and sets to zero again
    // afterwards: for spectra of few bins, filled from clearedSpectrum().
    void performSparse (const int32_t* bins, uint32_t count) noexcept;

    // For a caller that packs its half spectrum itself, as it computes it: the size / 2 packed
    // values (re, im each), to be filled whole; w^k = (twiddleCos()[k], twiddleSin()[k]) for k in
    // [0, size / 4); and their transform, which leaves them as they are.
    float* packed() noexcept
    {
        packedClear = false;
        return packedData;
    }
    const float* twiddleCos() const noexcept { return cosineData; }
    const float* twiddleSin() const noexcept { return sineData; }
    void performPacked() noexcept;

private:
    uint32_t size = 0;
    float* spectrumData = nullptr;
    float* packedData = nullptr;  // size / 2 complex values, the complex transform's input
    float* outputData = nullptr;  // size / 2 complex values, read as size samples
    float* cosineData = nullptr;  // cos and sin (2 pi k / size) for k in [0, size / 4)
    float* sineData = nullptr;
    void* plan = nullptr;
    bool wide = false;            // AVX2 available: the packing four pairs at a time
    bool packedClear = false;     // the packed values all zero, as performSparse() leaves them
    bool spectrumClear = false;   // the half spectrum all zero, as performSparse() leaves it
};

} // namespace Morvellan::Platform

#pragma once

#include "engine/misc/AlignedAllocator.h"

#include <cstdint>
#include <vector>

class RandomGenerator;
struct SpectralBuffer;

// Amplitude and phase per FFT bin, with the range of bins that may be set, so that a spectrum
// can be turned into a transform input and cleared without touching every bin. The arrays run on
// to whole blocks of the widest vector lanes, for spreading, which leaves the bins past size() zero,
// and start on a cache line, so that each block lies in one line.
struct BinSpectrum
{
    static constexpr uint32_t blockLanes = 16;
    static constexpr uint32_t paddedSize (uint32_t numBins) noexcept { return (numBins + blockLanes - 1) / blockLanes * blockLanes; }

    AlignedVector<float> amplitude;
    AlignedVector<float> phase;
    uint32_t low = 0, high = 0; // the bins that may be set, high exclusive; empty when low >= high
    float gain = 1.0f;          // what every amplitude is to be multiplied by, once, on conversion

    // Widens the range to take in [first, end).
    void include (uint32_t first, uint32_t end) noexcept;

    void prepare (uint32_t numBins);
    uint32_t size() const noexcept { return count; }
    bool isEmpty() const noexcept { return low >= high; }
    // All amplitudes and phases zero, and gain 1.
    void clear() noexcept;
    // The same, where those of the bins [first, end) are zero already.
    void clearBeside (uint32_t first, uint32_t end) noexcept;

private:
    uint32_t count = 0;
};

// Harmonicity: puts a frame's partials into FFT bins with a random phase jitter, and optionally
// spreads each partial into its neighbouring bins (a raised-cosine skirt a fraction of the
// fundamental wide), rescaled to keep the partials' energy. Every bin a skirt reaches takes a
// random phase, drawn once per bin in bin order.
class PartialPlacer
{
public:
    explicit PartialPlacer (uint32_t transformSize = 8192) : fftSize (transformSize) {}

    // Sizes the scratch arrays for numBins bins; off the audio thread.
    void prepare (uint32_t numBins);

    // jitter scales the random phase offsets (0 to 1); spread widens the skirt (0 for none).
    // Silent partials are not placed. bins must be clear and, to spread, prepared for the placer's
    // number of bins. Spreading sets the bins' gain, which rescales them to the frame's energy plus
    // leftOutEnergy, that of merged partials the frame no longer holds because they lie beyond any
    // bin's reach (SourceMerger::energyBeyond).
    void place (const SpectralBuffer& frame, float jitter, float spread,
                RandomGenerator& generator, BinSpectrum& bins, float leftOutEnergy = 0.0f) noexcept;

    // Without spreading, straight into a transform input x (re, im for each of the numBins bins
    // given to prepare(), zero where nothing is placed): a placed partial in bin k sets x[2k], x[2k + 1] to amplitude times
    // (cos, sin) of its jittered phase, a later partial in the same bin replacing an earlier one,
    // exactly as place() followed by the conversion would. Returns how many were placed.
    uint32_t placeAsComplex (const SpectralBuffer& frame, float jitter, RandomGenerator& generator, float* x) noexcept;
    // The bins the last placeAsComplex() set: one entry for each partial it looked at, below 0 for
    // those it did not place.
    const int32_t* lastTargets() const noexcept { return targetBins.data(); }
    uint32_t lastTargetCount() const noexcept { return targetCount; }

private:
    void spreadPartials (const SpectralBuffer& frame, float spread, float leftOutEnergy,
                         RandomGenerator& generator, BinSpectrum& bins) noexcept;

    uint32_t fftSize;
    uint32_t binCount = 0;
    std::vector<float> skirt;       // offset o's fraction of the skirt's reach, then its weight, at skirt[o]
    AlignedVector<int32_t> reached; // not zero where a skirt reaches the bin, cleared after use
    // Weight of offset o within the skirt at kernelCentre + o (never +0), else +0.
    std::vector<float> skirtKernel;
    uint32_t kernelCentre = 0;
    // placeAsComplex's per-partial scratch: jittered phases, the complex values and target bins.
    std::vector<float> jitteredPhases, real, imaginary;
    std::vector<int32_t> targetBins;
    uint32_t targetCount = 0;
    bool wideLanes = false;   // AVX2 available: eight partials at a time
    bool widestLanes = false; // AVX-512 available: skirts sixteen bins at a time
};

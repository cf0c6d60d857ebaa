#pragma once

#include <cstdint>
#include <vector>

class RandomGenerator;
struct SpectralBuffer;

// Amplitude and phase per FFT bin, with a record of which bins are set so that a sparse
// spectrum can be turned into a transform input and cleared without touching every bin.
struct BinSpectrum
{
    std::vector<float> amplitude;
    std::vector<float> phase;
    std::vector<uint32_t> touched; // bins set since the last clear, possibly repeated
    uint32_t touchedCount = 0;
    bool dense = false;            // too many to list: walk every bin from low to high
    uint32_t low = 0, high = 0;    // with dense: the range of bins that may be set, high exclusive

    void markDense (uint32_t first, uint32_t end) noexcept;

    void prepare (uint32_t numBins);
    uint32_t size() const noexcept { return static_cast<uint32_t> (amplitude.size()); }
    bool isEmpty() const noexcept { return ! dense && touchedCount == 0; }
    void clear() noexcept;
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
    // Silent partials are not placed. bins must be clear.
    void place (const SpectralBuffer& frame, float jitter, float spread,
                RandomGenerator& generator, BinSpectrum& bins) noexcept;

private:
    void spreadPartials (const SpectralBuffer& frame, float spread,
                         RandomGenerator& generator, BinSpectrum& bins) noexcept;

    uint32_t fftSize;
    std::vector<float> skirt;         // weight of offset o at skirt[o]
    std::vector<float> skirtReversed; // skirt[width - i] at i
    std::vector<int32_t> reached;     // all bits set where a skirt reaches the bin, cleared after use
    std::vector<float> randomPhases;
};

#pragma once

#include <cstdint>
#include <limits>

struct SpectralBuffer;

// Blends the transposed frames of a voice's sources into one frame, partial by partial:
// amplitudes as a weighted geometric mean in which weight missing from a partial counts as the
// floor amplitude (about -96 dB), bins and omegas as a geometric mean over the weight present,
// phases as the weighted arithmetic mean. Works in the log domain on whole arrays.
class SourceMerger
{
public:
    struct Entry
    {
        const SpectralBuffer* frame = nullptr;
        float weight = 0.0f;
    };

    static constexpr float floorAmplitude = 1.5258e-05f;
    static constexpr uint32_t maxEntries = 36;

    // Picks the widest vector lanes this processor runs.
    SourceMerger() noexcept;

    // Merges 1 <= n <= maxEntries entries into destination; its fundamental is the first entry's.
    // A single entry of weight 1 is a copy. Partials without any weight come out silent with bin
    // and omega 1 and phase 0. The trailing partials whose bin lies above binLimit in every entry
    // (so that the merged bin does too) are left out.
    void merge (const Entry* entries, uint32_t n, SpectralBuffer& destination,
                float binLimit = std::numeric_limits<float>::infinity()) noexcept;

    // The energy (sum of squared amplitudes) that merging the same entries gives partials first
    // onward, up to the largest count: what merge() left out above its bin limit when first is
    // the count it gave.
    float energyBeyond (const Entry* entries, uint32_t n, uint32_t first) const noexcept;

private:
    void copy (const SpectralBuffer& source, uint32_t count, SpectralBuffer& destination) noexcept;

    bool wideLanes;   // AVX2 available: merges and energies eight partials at a time
    bool widestLanes; // AVX-512 available: energies sixteen, where the merge of few partials does not gain
};

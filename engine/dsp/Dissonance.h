#pragma once

#include <cstdint>
#include <vector>

struct SpectralBuffer;
struct Voice;

// Dissonance: a fixed pseudo-random detuning of the partials, scaled by the fundamental, and
// the running phases that make every partial continuous across blocks at its current frequency.
class Dissonance
{
public:
    static constexpr uint32_t tableSeed = 16242;

    // Builds the detune table for numBins bins of an fftSize-point transform; off the audio thread.
    void prepare (uint32_t numBins, uint32_t fftSize, uint32_t hopSize);

    // Detunes the frame's partials by amount (the Dissonance value) and replaces their phases
    // with the voice's running phases, seeding those from the frame the first time a partial
    // appears in the note, then advances the running phases by one hop.
    void apply (SpectralBuffer& frame, Voice& voice, float amount) const noexcept;

    const std::vector<float>& getTable() const noexcept { return table; }

private:
    std::vector<float> table;
    float fftSize = 0.0f;
    float hopSize = 0.0f;
    bool wideLanes = false; // AVX2 available: eight partials at a time
};

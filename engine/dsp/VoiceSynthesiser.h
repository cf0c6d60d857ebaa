#pragma once

#include "engine/dsp/Dissonance.h"
#include "engine/dsp/GrainSynthesiser.h"
#include "engine/dsp/PartialPlacer.h"
#include "engine/dsp/RandomGenerator.h"
#include "engine/dsp/SourceMerger.h"
#include "engine/dsp/Voice.h"
#include "engine/tonecolor/SpectralBuffer.h"

#include <array>
#include <cstdint>

// The sound-shaping values one voice block reads, taken as one snapshot per block.
struct SynthesisParameters
{
    std::array<float, 3> weights { 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f }; // morph weights of the slots
    float dissonance = 0.0f;
    float harmonicityJitter = 0.0f;
    float harmonicitySpread = 0.0f;
};

// Produces the next hop of one voice at the internal rate: interpolates and transposes each
// source's frame, merges the sources by their morph and zone weights, applies Dissonance and
// Harmonicity and resynthesises by inverse FFT and overlap-add. Owns the working buffers, so it
// allocates only in prepare().
class VoiceSynthesiser
{
public:
    static constexpr uint32_t fftSize = 8192;
    static constexpr uint32_t windowSize = 2048;
    static constexpr uint32_t hopSize = 512;
    static constexpr uint32_t numBins = fftSize / 2 + 1;

    VoiceSynthesiser();

    // window: windowSize values. Off the audio thread; false when the transform cannot be made.
    bool prepare (const float* window);
    bool isPrepared() const noexcept { return prepared; }

    // Renders hopSize samples into out and advances the voice's cursors, phases and overlap.
    // A block that came out not finite is replaced by silence and the voice's state restarted.
    void renderBlock (Voice& voice, const SynthesisParameters& parameters, float* out) noexcept;

private:
    std::array<SpectralBuffer, Voice::maxSources> sourceFrames;
    SpectralBuffer workFrame;
    SourceMerger merger;
    Dissonance dissonance;
    PartialPlacer placer { fftSize };
    BinSpectrum bins;
    GrainSynthesiser grain;
    RandomGenerator generator;
    bool prepared = false;
};

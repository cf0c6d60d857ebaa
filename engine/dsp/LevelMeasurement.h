#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// Follows the level of the first two output channels for the level meters: a decaying peak of
// the squared sample and a clip light held for two seconds. A silent block costs one scan: its
// decay is taken in one step, and a peak below the smallest normal float reads 0. Written by the
// audio thread, read by the meters on the message thread; each value is one word, stored and
// loaded whole.
class LevelMeasurement
{
public:
    static constexpr uint32_t numChannels = 2;

    // The peak falls with a time constant of 0.15 s; clears peaks and clip lights.
    void setSampleRate (float rate) noexcept;

    // Once per host block, after rendering.
    void process (const juce::AudioSampleBuffer& buffer) noexcept;

    // The squared peak of a channel (0 for a channel that is not measured).
    float getPeak (uint32_t channel) const noexcept;
    // Samples the clip light of a channel stays on; 0 when it is off.
    int32_t getClipCounter (uint32_t channel) const noexcept;

    float getDecay() const noexcept { return decay; }
    int32_t getHoldSamples() const noexcept { return holdSamples; }

private:
    float decay = 0.0f;
    int32_t holdSamples = 0;
    int blockLength = 0;     // the block length blockDecay is for
    float blockDecay = 1.0f; // decay to the power of blockLength
    std::array<std::atomic<float>, numChannels> peak {};
    std::array<std::atomic<int32_t>, numChannels> clipCounter {};
};

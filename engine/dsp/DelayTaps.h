#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The output echoes: four fed-back delay taps per channel, one set for even and one for odd
// channels, so that every channel carries y[k] = x[k] + sum of gain * y[k - delay] over its set.
// Each set keeps its own output history, so the result does not depend on how the host splits
// its blocks, and channels of the same parity (which carry the same signal) share it. Once both
// histories hold only zeros, a silent block passes untouched.
class DelayTaps
{
public:
    struct Tap
    {
        uint32_t delay = 0; // host samples
        float gain = 0.0f;
    };

    static constexpr int numSets = 2;
    static constexpr int tapsPerSet = 4;

    // Scales the tap delays to the host rate and clears the histories; off the audio thread.
    void setSampleRate (double rate);

    // Adds the echoes to numSamples samples from start of channels 0 ... numChannels - 1, every
    // one of which holds the same dry signal on entry. One channel carries the dry signal only.
    void process (float* const* channels, int numChannels, int start, int numSamples) noexcept;

    const std::array<Tap, tapsPerSet>& getTaps (int set) const noexcept { return taps[static_cast<std::size_t> (set)]; }
    uint32_t getMaxTapDelay() const noexcept { return maxTapDelay; }

private:
    std::array<std::array<Tap, tapsPerSet>, numSets> taps {};
    std::array<std::vector<float>, numSets> history; // past output per set, a ring of mask + 1
    uint32_t mask = 0;
    uint32_t writeIndex = 0;
    uint32_t quietSamples = 0; // newest history entries that are zero in both sets, up to the ring's size
    uint32_t maxTapDelay = 0;
};

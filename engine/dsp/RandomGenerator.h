#pragma once

#include <cstdint>

// The classic linear congruential generator (state * 214013 + 2531011, 15-bit output). The
// detune table depends on its exact sequence; each user owns its own state, so the audio thread
// never shares one with another thread.
class RandomGenerator
{
public:
    explicit RandomGenerator (uint32_t seed = 1) noexcept : state (seed) {}

    // 0 to 32767.
    int32_t next() noexcept
    {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t> ((state >> 16) & 0x7fffu);
    }

    // -1 to 1, as 2 * (r / 32767) - 1 in single precision.
    float nextBipolar() noexcept
    {
        return 2.0f * (static_cast<float> (next()) * 3.0518509e-05f) - 1.0f;
    }

private:
    uint32_t state;
};

#pragma once

#include <cstdint>
#include <cstring>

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

    // The next n values of nextBipolar(), in order, sixteen at a time: one vector of sixteen
    // states, each jumping sixteen steps ahead, which the compiler splits into as many registers
    // as the function it is inlined into needs.
    void fillBipolar (float* out, uint32_t n) noexcept
    {
        constexpr uint32_t group = 16;
        typedef uint32_t Lanes __attribute__ ((vector_size (4 * group)));
        typedef int32_t SignedLanes __attribute__ ((vector_size (4 * group)));
        typedef float Values __attribute__ ((vector_size (4 * group)));
        if (n == 0)
            return;

        // k + 1 steps from state s give multiplier[k] * s + increment[k] (mod 2^32).
        Lanes multiplier, increment;
        uint32_t m = 1u, c = 0u;
        for (uint32_t k = 0; k < group; ++k)
        {
            m *= 214013u;
            c = c * 214013u + 2531011u;
            multiplier[k] = m;
            increment[k] = c;
        }
        Lanes lanes = multiplier * state + increment;
        uint32_t i = 0;
        for (; i + group <= n; i += group)
        {
            // 15-bit values: converting them as signed is exact and has a vector instruction.
            const SignedLanes r = (SignedLanes) ((lanes >> 16) & 0x7fffu);
            const Values v = 2.0f * (__builtin_convertvector (r, Values) * 3.0518509e-05f) - 1.0f;
            std::memcpy (out + i, &v, sizeof v);
            state = lanes[group - 1];
            lanes = lanes * m + c;
        }
        for (; i < n; ++i)
            out[i] = nextBipolar();
    }

private:
    uint32_t state;
};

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

    // The next n values of nextBipolar(), in order, sixteen at a time: four vectors of four
    // states, each jumping sixteen steps ahead, so that no vector waits for another.
    void fillBipolar (float* out, uint32_t n) noexcept
    {
        typedef uint32_t Lanes __attribute__ ((vector_size (16)));
        typedef int32_t SignedLanes __attribute__ ((vector_size (16)));
        typedef float Values __attribute__ ((vector_size (16)));
        constexpr uint32_t group = 16;

        // k + 1 steps from state s give multiplier[k] * s + increment[k] (mod 2^32).
        Lanes multiplier[4], increment[4];
        uint32_t m = 1u, c = 0u;
        for (uint32_t k = 0; k < group; ++k)
        {
            m *= 214013u;
            c = c * 214013u + 2531011u;
            multiplier[k / 4][k % 4] = m;
            increment[k / 4][k % 4] = c;
        }
        Lanes lanes[4];
        for (uint32_t q = 0; q < 4; ++q)
            lanes[q] = multiplier[q] * state + increment[q];

        for (uint32_t i = 0; i < n; i += group)
        {
            Values v[4];
            for (uint32_t q = 0; q < 4; ++q)
            {
                // 15-bit values: converting them as signed is exact and has a vector instruction.
                const SignedLanes r = (SignedLanes) ((lanes[q] >> 16) & 0x7fffu);
                v[q] = 2.0f * (__builtin_convertvector (r, Values) * 3.0518509e-05f) - 1.0f;
            }
            const uint32_t count = n - i < group ? n - i : group;
            if (count == group) // vector by vector: one wide copy of all four would stall on their stores
                for (uint32_t q = 0; q < 4; ++q)
                    std::memcpy (out + i + 4 * q, &v[q], sizeof v[q]);
            else
                for (uint32_t l = 0; l < count; ++l)
                    out[i + l] = v[l / 4][l % 4];
            state = lanes[(count - 1) / 4][(count - 1) % 4];
            for (uint32_t q = 0; q < 4; ++q)
                lanes[q] = lanes[q] * m + c;
        }
    }

private:
    uint32_t state;
};

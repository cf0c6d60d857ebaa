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

    // The next n values of nextBipolar(), in order, computed four at a time.
    void fillBipolar (float* out, uint32_t n) noexcept
    {
        typedef uint32_t Lanes __attribute__ ((vector_size (16)));
        typedef int32_t SignedLanes __attribute__ ((vector_size (16)));
        typedef float Values __attribute__ ((vector_size (16)));
        constexpr uint32_t a = 214013u, c = 2531011u;
        constexpr uint32_t a2 = a * a, a3 = a2 * a, a4 = a3 * a;
        Lanes lanes { a * state + c, a2 * state + c * (a + 1u), a3 * state + c * (a2 + a + 1u),
                      a4 * state + c * (a3 + a2 + a + 1u) };
        const Lanes step { a4, a4, a4, a4 };
        const uint32_t c4 = c * (a3 + a2 + a + 1u);
        uint32_t i = 0;
        for (; i < n; i += 4)
        {
            // 15-bit values: converting them as signed is exact and has a vector instruction.
            const SignedLanes r = (SignedLanes) ((lanes >> 16) & 0x7fffu);
            const Values v = 2.0f * (__builtin_convertvector (r, Values) * 3.0518509e-05f) - 1.0f;
            const uint32_t m = n - i < 4 ? n - i : 4;
            if (m == 4)
                std::memcpy (out + i, &v, sizeof v);
            else
                for (uint32_t l = 0; l < m; ++l)
                    out[i + l] = v[l];
            state = lanes[m - 1];
            lanes = lanes * step + c4;
        }
    }

private:
    uint32_t state;
};

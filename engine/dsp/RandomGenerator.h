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

    // The next n values of nextBipolar(), in order, a vector at a time for a loop that uses them as
    // they come: body (i, values) for i = 0, L, 2L ... below n, lane l of values being value i + l,
    // where Values is a vector of L floats and States one of L uint32_t (GCC vector extensions).
    // Lanes from n on are drawn but not taken: the state moves on by n. One vector of states
    // jumping L steps ahead, so that a build for wide lanes takes a whole vector of draws in one
    // multiply.
    template <typename Values, typename States, typename Body>
    void drawBipolar (uint32_t n, Body&& body) noexcept
    {
        constexpr uint32_t lanes = sizeof (Values) / sizeof (float);
        static_assert (sizeof (States) == sizeof (Values), "one state for each value");
        using SignedStates = decltype (Values {} < Values {}); // a comparison's lanes are signed

        // Lane l: l + 1 steps from state s give multiplier[l] * s + increment[l] (mod 2^32).
        States multiplier {}, increment {};
        uint32_t m = 1u, c = 0u;
        for (uint32_t l = 0; l < lanes; ++l)
        {
            m *= 214013u;
            c = c * 214013u + 2531011u;
            multiplier[l] = m;
            increment[l] = c;
        }
        States states = multiplier * state + increment;
        auto values = [] (States s) noexcept
        {
            // 15-bit values: converting them as signed is exact and has a vector instruction.
            const SignedStates r = (SignedStates) ((s >> 16) & 0x7fffu);
            return 2.0f * (__builtin_convertvector (r, Values) * 3.0518509e-05f) - 1.0f;
        };
        uint32_t i = 0;
        for (; i + lanes < n; i += lanes)
        {
            body (i, values (states));
            states = states * m + c;
        }
        if (i < n)
        {
            body (i, values (states));
            state = states[n - i - 1];
        }
    }

private:
    uint32_t state;
};

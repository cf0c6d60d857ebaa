#include "engine/dsp/Silence.h"

#include "engine/dsp/FastMath.h"

#include <cstring>

namespace
{
    // ORing the bit patterns together leaves only sign bits exactly when every sample is zero.
    // Built for AVX2 too; kept inside this file, where every call sees the clones' declaration.
    FASTMATH_AVX2_CLONES
    bool allZero (const float* x, uint32_t n) noexcept
    {
        uint32_t bits = 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            uint32_t b;
            std::memcpy (&b, x + i, sizeof b);
            bits |= b;
        }
        return (bits & 0x7fffffffu) == 0;
    }
}

bool isSilent (const float* x, uint32_t n) noexcept
{
    return allZero (x, n);
}

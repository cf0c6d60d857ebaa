#pragma once

#include <cstdint>
#include <cstring>

// Branch-free single-precision log, exp and sine/cosine that the compiler can vectorise inside
// the per-partial loops (the C library's versions cannot be inlined there). Relative error is a
// few units in the last place over the ranges the synthesis uses.
namespace FastMath
{
    inline float bitsToFloat (int32_t i) noexcept { float f; std::memcpy (&f, &i, sizeof f); return f; }
    inline int32_t floatToBits (float f) noexcept { int32_t i; std::memcpy (&i, &f, sizeof i); return i; }

    // Natural logarithm of a positive, finite x. Zero, negative and non-finite input give some
    // finite value; callers mask such partials out.
    inline float log (float x) noexcept
    {
        int32_t bits = floatToBits (x);
        int32_t exponent = ((bits >> 23) & 0xff) - 126;
        float m = bitsToFloat ((bits & 0x007fffff) | 0x3f000000); // mantissa in [0.5, 1)
        const bool small = m < 0.70710678f;
        exponent -= small ? 1 : 0;
        m = small ? m + m : m;
        const float f = m - 1.0f;
        const float z = f * f;
        float p = 7.0376836292e-2f;
        p = p * f - 1.1514610310e-1f;
        p = p * f + 1.1676998740e-1f;
        p = p * f - 1.2420140846e-1f;
        p = p * f + 1.4249322787e-1f;
        p = p * f - 1.6668057665e-1f;
        p = p * f + 2.0000714765e-1f;
        p = p * f - 2.4999993993e-1f;
        p = p * f + 3.3333331174e-1f;
        const float e = static_cast<float> (exponent);
        float y = p * f * z;
        y += -2.12194440e-4f * e;
        y += -0.5f * z;
        return f + y + 0.693359375f * e;
    }

    // e^x, with x clamped to the range whose result is a normal float.
    inline float exp (float x) noexcept
    {
        x = x > 88.0f ? 88.0f : x;
        x = x < -87.0f ? -87.0f : x;
        const float n = static_cast<float> (static_cast<int32_t> (x * 1.44269504089f + (x >= 0.0f ? 0.5f : -0.5f)));
        float r = x - n * 0.693359375f;
        r -= n * -2.12194440e-4f;
        float p = 1.9875691500e-4f;
        p = p * r + 1.3981999507e-3f;
        p = p * r + 8.3334519073e-3f;
        p = p * r + 4.1665795894e-2f;
        p = p * r + 1.6666665459e-1f;
        p = p * r + 5.0000001201e-1f;
        const float y = p * r * r + r + 1.0f;
        return y * bitsToFloat ((static_cast<int32_t> (n) + 127) << 23);
    }

    // sin and cos of x for |x| up to a few thousand radians.
    inline void sinCos (float x, float& s, float& c) noexcept
    {
        const float q = x * 0.636619772f; // 2/pi
        const int32_t j = static_cast<int32_t> (q + (q >= 0.0f ? 0.5f : -0.5f));
        const float fj = static_cast<float> (j);
        float r = x - fj * 1.5703125f;
        r -= fj * 4.837512969970703125e-4f;
        r -= fj * 7.54978995489e-8f;
        const float z = r * r;
        float ps = -1.9515295891e-4f;
        ps = ps * z + 8.3321608736e-3f;
        ps = ps * z - 1.6666654611e-1f;
        const float sr = ps * z * r + r;
        float pc = 2.443315711809948e-5f;
        pc = pc * z - 1.388731625493765e-3f;
        pc = pc * z + 4.166664568298827e-2f;
        const float cr = pc * z * z - 0.5f * z + 1.0f;
        const bool swap = (j & 1) != 0;
        const float sv = swap ? cr : sr;
        const float cv = swap ? sr : cr;
        s = (j & 2) != 0 ? -sv : sv;
        c = ((j + 1) & 2) != 0 ? -cv : cv;
    }
}

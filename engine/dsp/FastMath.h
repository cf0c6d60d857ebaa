#pragma once

#include <cstdint>
#include <cstring>

// Single-precision log, exp and sine/cosine on four lanes at once (GCC vector extensions, SSE2
// and up), for the per-partial loops: the C library's versions neither inline nor vectorise
// there. Relative error is a few units in the last place over the ranges the synthesis uses.
// The scalar forms run the same code on one lane, so both give identical results.
namespace FastMath
{
    typedef float Vec __attribute__ ((vector_size (16)));
    typedef int32_t IVec __attribute__ ((vector_size (16)));
    constexpr int lanes = 4;

    inline Vec splat (float x) noexcept { return Vec { x, x, x, x }; }
    inline Vec load (const float* p) noexcept { Vec v; std::memcpy (&v, p, sizeof v); return v; }
    inline void store (float* p, Vec v) noexcept { std::memcpy (p, &v, sizeof v); }
    inline Vec select (IVec mask, Vec a, Vec b) noexcept { return mask ? a : b; }

    // The first n < lanes values, the other lanes 0; and the matching partial store.
    inline Vec loadPartial (const float* p, uint32_t n) noexcept
    {
        Vec v = splat (0.0f);
        for (uint32_t l = 0; l < n; ++l)
            v[l] = p[l];
        return v;
    }
    inline void storePartial (float* p, Vec v, uint32_t n) noexcept
    {
        for (uint32_t l = 0; l < n; ++l)
            p[l] = v[l];
    }

    // Runs body (first index, lane count) over [0, count) four lanes at a time; the last call
    // may cover fewer lanes. get and put read and write that many lanes.
    template <typename Body>
    inline void forLanes (uint32_t count, Body&& body) noexcept
    {
        uint32_t j = 0;
        for (; j + lanes <= count; j += lanes)
            body (j, static_cast<uint32_t> (lanes));
        if (j < count)
            body (j, count - j);
    }

    inline Vec get (const float* p, uint32_t j, uint32_t n) noexcept
    {
        return n == lanes ? load (p + j) : loadPartial (p + j, n);
    }

    inline void put (float* p, uint32_t j, uint32_t n, Vec v) noexcept
    {
        if (n == lanes)
            store (p + j, v);
        else
            storePartial (p + j, v, n);
    }

    // Mask of the lanes whose index from `first` lies below `end`.
    inline IVec lanesBelow (uint32_t first, uint32_t end) noexcept
    {
        const auto f = static_cast<int32_t> (first), e = static_cast<int32_t> (end);
        return (IVec { f, f + 1, f + 2, f + 3 }) < (IVec { e, e, e, e });
    }

    // Rounds to the nearest integer, halves away from zero.
    inline IVec roundToInt (Vec x) noexcept
    {
        return __builtin_convertvector (x + select (x >= 0.0f, splat (0.5f), splat (-0.5f)), IVec);
    }

    // Natural logarithm of positive, finite x. Zero, negative and non-finite input give some
    // finite value; callers mask such partials out.
    inline Vec log (Vec x) noexcept
    {
        const IVec bits = (IVec) x;
        IVec exponent = ((bits >> 23) & 0xff) - 126;
        const IVec mantissaBits = (bits & 0x007fffff) | 0x3f000000; // mantissa in [0.5, 1)
        Vec m = (Vec) mantissaBits;
        const IVec small = m < 0.70710678f;
        exponent += small; // -1 where small
        m = select (small, m + m, m);
        const Vec f = m - 1.0f;
        const Vec z = f * f;
        Vec p = splat (7.0376836292e-2f);
        p = p * f - 1.1514610310e-1f;
        p = p * f + 1.1676998740e-1f;
        p = p * f - 1.2420140846e-1f;
        p = p * f + 1.4249322787e-1f;
        p = p * f - 1.6668057665e-1f;
        p = p * f + 2.0000714765e-1f;
        p = p * f - 2.4999993993e-1f;
        p = p * f + 3.3333331174e-1f;
        const Vec e = __builtin_convertvector (exponent, Vec);
        Vec y = p * f * z;
        y += -2.12194440e-4f * e;
        y += -0.5f * z;
        return f + y + 0.693359375f * e;
    }

    // e^x, with x clamped to the range whose result is a normal float.
    inline Vec exp (Vec x) noexcept
    {
        x = select (x > 88.0f, splat (88.0f), x);
        x = select (x < -87.0f, splat (-87.0f), x);
        const IVec ni = roundToInt (x * 1.44269504089f);
        const Vec n = __builtin_convertvector (ni, Vec);
        Vec r = x - n * 0.693359375f;
        r -= n * -2.12194440e-4f;
        Vec p = splat (1.9875691500e-4f);
        p = p * r + 1.3981999507e-3f;
        p = p * r + 8.3334519073e-3f;
        p = p * r + 4.1665795894e-2f;
        p = p * r + 1.6666665459e-1f;
        p = p * r + 5.0000001201e-1f;
        const Vec y = p * r * r + r + 1.0f;
        const IVec scaleBits = (ni + 127) << 23;
        return y * (Vec) scaleBits;
    }

    // sin and cos of x for |x| up to a few thousand radians.
    inline void sinCos (Vec x, Vec& s, Vec& c) noexcept
    {
        const IVec j = roundToInt (x * 0.636619772f); // quadrant, x * 2 / pi
        const Vec fj = __builtin_convertvector (j, Vec);
        Vec r = x - fj * 1.5703125f;
        r -= fj * 4.837512969970703125e-4f;
        r -= fj * 7.54978995489e-8f;
        const Vec z = r * r;
        Vec ps = splat (-1.9515295891e-4f);
        ps = ps * z + 8.3321608736e-3f;
        ps = ps * z - 1.6666654611e-1f;
        const Vec sr = ps * z * r + r;
        Vec pc = splat (2.443315711809948e-5f);
        pc = pc * z - 1.388731625493765e-3f;
        pc = pc * z + 4.166664568298827e-2f;
        const Vec cr = pc * z * z - 0.5f * z + 1.0f;
        const IVec swap = (j & 1) != 0;
        const Vec sv = select (swap, cr, sr);
        const Vec cv = select (swap, sr, cr);
        s = select ((j & 2) != 0, -sv, sv);
        c = select (((j + 1) & 2) != 0, -cv, cv);
    }

    inline float log (float x) noexcept { return log (splat (x))[0]; }
    inline float exp (float x) noexcept { return exp (splat (x))[0]; }
    inline void sinCos (float x, float& s, float& c) noexcept
    {
        Vec vs, vc;
        sinCos (splat (x), vs, vc);
        s = vs[0];
        c = vc[0];
    }
}

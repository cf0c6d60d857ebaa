#pragma once

#include <cstdint>
#include <cstring>

// Single-precision log, exp and sine/cosine on four lanes at once (GCC vector extensions, SSE2
// and up), for the per-partial loops: the C library's versions neither inline nor vectorise
// there. Relative error is a few units in the last place over the ranges the synthesis uses.
// The scalar forms run the same code on one lane, so both give identical results.
//
// Every function also takes eight-lane vectors (WideVec): a loop written for any width and
// inlined into a function built for AVX2 runs on 256-bit registers there. wideLanesAvailable()
// tells whether this processor can run such a function; widestLanesAvailable() the same for
// sixteen lanes (WidestVec) and AVX-512.
namespace FastMath
{
    typedef float Vec __attribute__ ((vector_size (16)));
    typedef int32_t IVec __attribute__ ((vector_size (16)));
    typedef float WideVec __attribute__ ((vector_size (32)));
    typedef int32_t WideIVec __attribute__ ((vector_size (32)));
    typedef float WidestVec __attribute__ ((vector_size (64)));
    typedef int32_t WidestIVec __attribute__ ((vector_size (64)));
    typedef uint32_t UVec __attribute__ ((vector_size (16)));
    typedef uint32_t WideUVec __attribute__ ((vector_size (32)));
    typedef uint32_t WidestUVec __attribute__ ((vector_size (64)));
    constexpr int lanes = 4;

    template <typename V> struct LaneTraits;
    template <> struct LaneTraits<Vec> { using Int = IVec; using Unsigned = UVec; static constexpr uint32_t count = 4; };
    template <> struct LaneTraits<WideVec> { using Int = WideIVec; using Unsigned = WideUVec; static constexpr uint32_t count = 8; };
    template <> struct LaneTraits<IVec> { using Int = IVec; using Unsigned = UVec; static constexpr uint32_t count = 4; };
    template <> struct LaneTraits<WideIVec> { using Int = WideIVec; using Unsigned = WideUVec; static constexpr uint32_t count = 8; };
    template <> struct LaneTraits<WidestVec> { using Int = WidestIVec; using Unsigned = WidestUVec; static constexpr uint32_t count = 16; };
    template <> struct LaneTraits<WidestIVec> { using Int = WidestIVec; using Unsigned = WidestUVec; static constexpr uint32_t count = 16; };
    template <typename V> using IntOf = typename LaneTraits<V>::Int;
    template <typename V> using UnsignedOf = typename LaneTraits<V>::Unsigned;
    template <typename V> constexpr uint32_t lanesOf = LaneTraits<V>::count;

    // Set, wideLanesAvailable() answers false, so that tests can check the four-lane forms on
    // any processor. Read when synthesis objects are made or prepared, never on the audio thread.
    inline bool& narrowLanesForced() noexcept
    {
        static bool forced = false;
        return forced;
    }

    // Set, widestLanesAvailable() answers false, so that tests can check the eight-lane forms on a
    // processor with AVX-512; read as narrowLanesForced() is.
    inline bool& widestLanesBarred() noexcept
    {
        static bool barred = false;
        return barred;
    }

    // The build targets plain x86-64; wide-lane functions are built for AVX2 and FMA besides.
    inline bool wideLanesAvailable() noexcept
    {
        __builtin_cpu_init();
        return ! narrowLanesForced() && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }

    // Sixteen lanes (WidestVec), for the few loops that gain from them, in FASTMATH_WIDEST functions.
    inline bool widestLanesAvailable() noexcept
    {
        return wideLanesAvailable() && ! widestLanesBarred() && __builtin_cpu_supports ("avx512f");
    }

// Wide-lane code is always inlined into FASTMATH_WIDE functions, so no 256-bit value ever
// crosses a call between code built with and without AVX: the ABI warning does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#define FASTMATH_INLINE inline __attribute__ ((always_inline))
#define FASTMATH_WIDE __attribute__ ((target ("avx2,fma")))
#define FASTMATH_WIDEST __attribute__ ((target ("avx512f,avx2,fma")))

// A function built twice, for AVX2 and plain x86-64, picked by the loader. ThreadSanitizer cannot
// run the loader's picker (it runs before the sanitizer starts), so its builds keep one version.
#if defined (__SANITIZE_THREAD__)
 #define FASTMATH_AVX2_CLONES
#else
 #define FASTMATH_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
#endif

    template <typename V = Vec> FASTMATH_INLINE V splat (float x) noexcept { return V {} + x; }
    template <typename V = Vec> FASTMATH_INLINE V load (const float* p) noexcept { V v; std::memcpy (&v, p, sizeof v); return v; }
    template <typename T, typename V> FASTMATH_INLINE void store (T* p, V v) noexcept { std::memcpy (p, &v, sizeof v); }
    template <typename M, typename V> FASTMATH_INLINE V select (M mask, V a, V b) noexcept { return mask ? a : b; }

    // The first n < lanes values, the other lanes 0; and the matching partial store.
    template <typename V = Vec> FASTMATH_INLINE V loadPartial (const float* p, uint32_t n) noexcept
    {
        V v = splat<V> (0.0f);
        for (uint32_t l = 0; l < n; ++l)
            v[l] = p[l];
        return v;
    }
    template <typename T, typename V> FASTMATH_INLINE void storePartial (T* p, V v, uint32_t n) noexcept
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

    template <typename V = Vec> FASTMATH_INLINE V get (const float* p, uint32_t j, uint32_t n) noexcept
    {
        return n == lanesOf<V> ? load<V> (p + j) : loadPartial<V> (p + j, n);
    }

    template <typename T, typename V> FASTMATH_INLINE void put (T* p, uint32_t j, uint32_t n, V v) noexcept
    {
        if (n == lanesOf<V>)
            store (p + j, v);
        else
            storePartial (p + j, v, n);
    }

    // Whether every lane of a comparison mask is set.
    FASTMATH_INLINE bool allLanes (IVec m) noexcept
    {
        const IVec h = m & __builtin_shufflevector (m, m, 2, 3, 0, 1);
        return (h[0] & h[1]) != 0;
    }
    FASTMATH_INLINE bool allLanes (WideIVec m) noexcept
    {
        return allLanes (__builtin_shufflevector (m, m, 0, 1, 2, 3) & __builtin_shufflevector (m, m, 4, 5, 6, 7));
    }

    // Mask of the lanes from n on.
    template <typename V> FASTMATH_INLINE IntOf<V> lanesFrom (uint32_t n) noexcept
    {
        IntOf<V> index;
        for (uint32_t l = 0; l < lanesOf<V>; ++l)
            index[l] = static_cast<int32_t> (l);
        return index >= static_cast<int32_t> (n);
    }

    // As get and put, but where whole says that p has room for a whole vector from j, a partial
    // vector takes one load (and store) of all lanes, those from n on masked, instead of a step per
    // lane. The lanes from n on read as zero and keep what p held.
    template <typename V> FASTMATH_INLINE V get (const float* p, uint32_t j, uint32_t n, bool whole) noexcept
    {
        if (n == lanesOf<V>)
            return load<V> (p + j);
        return whole ? select (lanesFrom<V> (n), splat<V> (0.0f), load<V> (p + j)) : loadPartial<V> (p + j, n);
    }

    template <typename V> FASTMATH_INLINE void put (float* p, uint32_t j, uint32_t n, V v, bool whole) noexcept
    {
        if (n == lanesOf<V>)
            store (p + j, v);
        else if (whole)
            store (p + j, select (lanesFrom<V> (n), load<V> (p + j), v));
        else
            storePartial (p + j, v, n);
    }

    // Rounds to the nearest integer, halves away from zero.
    template <typename V> FASTMATH_INLINE IntOf<V> roundToInt (V x) noexcept
    {
        return __builtin_convertvector (x + select (x >= 0.0f, splat<V> (0.5f), splat<V> (-0.5f)), IntOf<V>);
    }

    // Natural logarithm of positive, finite x. Zero, negative and non-finite input give some
    // finite value; callers mask such partials out.
    template <typename V> FASTMATH_INLINE V log (V x) noexcept
    {
        using I = IntOf<V>;
        const I bits = (I) x;
        I exponent = ((bits >> 23) & 0xff) - 126;
        const I mantissaBits = (bits & 0x007fffff) | 0x3f000000; // mantissa in [0.5, 1)
        V m = (V) mantissaBits;
        const I small = m < 0.70710678f;
        exponent += small; // -1 where small
        m = select (small, m + m, m);
        const V f = m - 1.0f;
        const V z = f * f;
        V p = splat<V> (7.0376836292e-2f);
        p = p * f - 1.1514610310e-1f;
        p = p * f + 1.1676998740e-1f;
        p = p * f - 1.2420140846e-1f;
        p = p * f + 1.4249322787e-1f;
        p = p * f - 1.6668057665e-1f;
        p = p * f + 2.0000714765e-1f;
        p = p * f - 2.4999993993e-1f;
        p = p * f + 3.3333331174e-1f;
        const V e = __builtin_convertvector (exponent, V);
        V y = p * f * z;
        y += -2.12194440e-4f * e;
        y += -0.5f * z;
        return f + y + 0.693359375f * e;
    }

    // e^x, with x clamped to the range whose result is a normal float.
    template <typename V> FASTMATH_INLINE V exp (V x) noexcept
    {
        using I = IntOf<V>;
        x = select (x > 88.0f, splat<V> (88.0f), x);
        x = select (x < -87.0f, splat<V> (-87.0f), x);
        const I ni = roundToInt (x * 1.44269504089f);
        const V n = __builtin_convertvector (ni, V);
        V r = x - n * 0.693359375f;
        r -= n * -2.12194440e-4f;
        V p = splat<V> (1.9875691500e-4f);
        p = p * r + 1.3981999507e-3f;
        p = p * r + 8.3334519073e-3f;
        p = p * r + 4.1665795894e-2f;
        p = p * r + 1.6666665459e-1f;
        p = p * r + 5.0000001201e-1f;
        const V y = p * r * r + r + 1.0f;
        const I scaleBits = (ni + 127) << 23;
        return y * (V) scaleBits;
    }

    // sin and cos of x for |x| up to a few thousand radians.
    template <typename V> FASTMATH_INLINE void sinCos (V x, V& s, V& c) noexcept
    {
        using I = IntOf<V>;
        const I j = roundToInt (x * 0.636619772f); // quadrant, x * 2 / pi
        const V fj = __builtin_convertvector (j, V);
        V r = x - fj * 1.5703125f;
        r -= fj * 4.837512969970703125e-4f;
        r -= fj * 7.54978995489e-8f;
        const V z = r * r;
        V ps = splat<V> (-1.9515295891e-4f);
        ps = ps * z + 8.3321608736e-3f;
        ps = ps * z - 1.6666654611e-1f;
        const V sr = ps * z * r + r;
        V pc = splat<V> (2.443315711809948e-5f);
        pc = pc * z - 1.388731625493765e-3f;
        pc = pc * z + 4.166664568298827e-2f;
        const V cr = pc * z * z - 0.5f * z + 1.0f;
        // Bits tested for being set rather than clear: without AVX-512, "not equal" takes one step more.
        const I swap = (j & 1) == 1;
        const V sv = select (swap, cr, sr);
        const V cv = select (swap, sr, cr);
        s = select ((j & 2) == 2, -sv, sv);
        c = select (((j + 1) & 2) == 2, -cv, cv);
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

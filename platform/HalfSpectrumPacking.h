#pragma once

#include <cstdint>

// How a Hermitian half spectrum X[0 ... N/2] becomes the N/2 complex values Z whose unscaled
// inverse complex FFT is the N real samples, two to a value: z[m] = x[2m] + i x[2m + 1]. For k in
// [1, N/4), Z[k] = A + i B and Z[N/2 - k] = conj (A) + i conj (B), where A = X[k] + conj (X[N/2 - k])
// and B = (X[k] - conj (X[N/2 - k])) w^k, w = e^(2 pi i / N): bins k and N/2 - k are packed
// together. Bins 0, N/4 and N/2 have no partner but themselves.
namespace Morvellan::Platform::HalfSpectrumPacking
{

// Pairs of bins, V a float or a vector of them, one pair to a lane: X[k] = (xr, xi),
// X[N/2 - k] = (yr, yi) and w^k = (c, s) in, Z[k] = (zr, zi) and Z[N/2 - k] = (mr, mi) out.
// Always inlined, so that vectors take the instructions of the function built for their width.
template <typename V>
inline __attribute__ ((always_inline)) void packPairs (V xr, V xi, V yr, V yi, V c, V s, V& zr, V& zi, V& mr, V& mi) noexcept
{
    const V ar = xr + yr, ai = xi - yi, dr = xr - yr, di = xi + yi;
    const V br = dr * c - di * s, bi = dr * s + di * c;
    zr = ar - bi;
    zi = ai + br;
    mr = ar + bi;
    mi = br - ai;
}

// Z[0] from the real parts of X[0] and X[N/2] (a real transform ignores their imaginary parts),
// and Z[N/4] from X[N/4] = (qr, qi) where N >= 4; z holds Z interleaved, re then im.
inline void packEnds (float first, float last, float qr, float qi, float* z, uint32_t half) noexcept
{
    z[0] = first + last;
    z[1] = first - last;
    if (half >= 2)
    {
        z[half] = 2.0f * qr; // Z[N/4] starts at float 2 * (N/4)
        z[half + 1] = -2.0f * qi;
    }
}

} // namespace Morvellan::Platform::HalfSpectrumPacking

#include "platform/InverseRealFFT.h"

#include "platform/HalfSpectrumPacking.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Morvellan::Platform
{

namespace
{
    // FFTW's planner is not thread-safe: every plan made or destroyed in the process goes through this.
    std::mutex& plannerMutex()
    {
        static std::mutex m;
        return m;
    }

    // One pair, k and N/2 - k, of the half spectrum x into z.
    inline void packPair (const float* x, const float* cosines, const float* sines, float* z, uint32_t half, uint32_t k) noexcept
    {
        const uint32_t m = half - k;
        HalfSpectrumPacking::packPairs (x[2 * k], x[2 * k + 1], x[2 * m], x[2 * m + 1], cosines[k], sines[k], z[2 * k], z[2 * k + 1], z[2 * m], z[2 * m + 1]);
    }

    inline void packEnds (const float* x, float* z, uint32_t half) noexcept
    {
        HalfSpectrumPacking::packEnds (x[0], x[2 * half], x[half], x[half + 1], z, half);
    }

    // The packed values that bin k of the half spectrum goes into, those of k and N/2 - k, which
    // take their values from both bins: set from them, or set to zero.
    inline void packBin (const float* x, const float* cosines, const float* sines, float* z, uint32_t half, uint32_t k) noexcept
    {
        const uint32_t p = std::min (k, half - k);
        if (p == 0 || 2 * p == half)
            packEnds (x, z, half); // only bins 0, N/2 and N/4 lie there
        else
            packPair (x, cosines, sines, z, half, p);
    }

    inline void clearPackedBin (float* z, uint32_t half, uint32_t k) noexcept
    {
        const uint32_t p = std::min (k, half - k);
        const uint32_t mirror = p == 0 ? 0 : half - p;
        z[2 * p] = z[2 * p + 1] = z[2 * mirror] = z[2 * mirror + 1] = 0.0f;
    }

    void packScalar (const float* x, const float* cosines, const float* sines, float* z, uint32_t half) noexcept
    {
        packEnds (x, z, half);
        for (uint32_t k = 1; k < half / 2; ++k)
            packPair (x, cosines, sines, z, half, k);
    }

    typedef float Floats8 __attribute__ ((vector_size (32)));
    typedef float Floats4 __attribute__ ((vector_size (16)));

    // Four pairs at a time on AVX2, packPairs on the values as they lie, each complex value a pair
    // of lanes: bins k ... k + 3 and, reversed, N/2 - k - 3 ... N/2 - k.
    __attribute__ ((target ("avx2,fma"))) void packWide (const float* x, const float* cosines, const float* sines, float* z, uint32_t half) noexcept
    {
        packEnds (x, z, half);
        const uint32_t quarter = half / 2;
        const Floats8 sign = { 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };
        uint32_t k = 1;
        for (; k + 4 <= quarter; k += 4)
        {
            const uint32_t m = half - k - 3;
            Floats8 a, y;
            Floats4 cosine, sine;
            std::memcpy (&a, x + 2 * k, sizeof a);
            std::memcpy (&y, x + 2 * m, sizeof y);
            std::memcpy (&cosine, cosines + k, sizeof cosine);
            std::memcpy (&sine, sines + k, sizeof sine);
            y = __builtin_shufflevector (y, y, 6, 7, 4, 5, 2, 3, 0, 1); // now X[N/2 - k - j] in pair j
            const Floats8 conjugate = y * sign;
            const Floats8 sum = a + conjugate, difference = a - conjugate;
            const Floats8 c = __builtin_shufflevector (cosine, cosine, 0, 0, 1, 1, 2, 2, 3, 3);
            const Floats8 s = __builtin_shufflevector (sine, sine, 0, 0, 1, 1, 2, 2, 3, 3);
            const Floats8 swapped = __builtin_shufflevector (difference, difference, 1, 0, 3, 2, 5, 4, 7, 6);
            // B = (dr c - di s, dr s + di c); in pair order, with i B = (-bi, br) and swap (B) = (bi, br).
            const Floats8 b = difference * c - swapped * s * sign;
            const Floats8 bSwapped = __builtin_shufflevector (b, b, 1, 0, 3, 2, 5, 4, 7, 6);
            const Floats8 low = sum - bSwapped * sign;                 // (ar - bi, ai + br)
            Floats8 high = sum * sign + bSwapped;                      // (ar + bi, br - ai)
            high = __builtin_shufflevector (high, high, 6, 7, 4, 5, 2, 3, 0, 1);
            std::memcpy (z + 2 * k, &low, sizeof low);
            std::memcpy (z + 2 * m, &high, sizeof high);
        }
        for (; k < quarter; ++k)
            packPair (x, cosines, sines, z, half, k);
    }
}

InverseRealFFT::~InverseRealFFT()
{
    release();
}

bool InverseRealFFT::prepare (uint32_t newSize)
{
    release();
    if (newSize < 2 || (newSize & (newSize - 1)) != 0)
        return false;

    const uint32_t half = newSize / 2;
    spectrumData = static_cast<float*> (fftwf_malloc (sizeof (fftwf_complex) * (half + 1)));
    packedData = static_cast<float*> (fftwf_malloc (sizeof (fftwf_complex) * half));
    outputData = static_cast<float*> (fftwf_malloc (sizeof (float) * newSize));
    const uint32_t quarter = half / 2;
    cosineData = static_cast<float*> (fftwf_malloc (sizeof (float) * std::max (quarter, 1u)));
    sineData = static_cast<float*> (fftwf_malloc (sizeof (float) * std::max (quarter, 1u)));
    if (spectrumData == nullptr || packedData == nullptr || outputData == nullptr || cosineData == nullptr || sineData == nullptr)
    {
        release();
        return false;
    }

    {
        const std::lock_guard<std::mutex> lock (plannerMutex());
        plan = fftwf_plan_dft_1d (static_cast<int> (half), reinterpret_cast<fftwf_complex*> (packedData),
                                  reinterpret_cast<fftwf_complex*> (outputData), FFTW_BACKWARD,
                                  FFTW_MEASURE | FFTW_PRESERVE_INPUT);
    }
    if (plan == nullptr)
    {
        release();
        return false;
    }
    size = newSize;
    for (uint32_t i = 0; i < 2 * (half + 1); ++i)
        spectrumData[i] = 0.0f;
    for (uint32_t k = 0; k < quarter; ++k)
    {
        const double angle = 2.0 * M_PI * double (k) / double (newSize);
        cosineData[k] = static_cast<float> (std::cos (angle));
        sineData[k] = static_cast<float> (std::sin (angle));
    }
    __builtin_cpu_init();
    wide = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return true;
}

void InverseRealFFT::release()
{
    if (plan != nullptr)
    {
        const std::lock_guard<std::mutex> lock (plannerMutex());
        fftwf_destroy_plan (static_cast<fftwf_plan> (plan));
        plan = nullptr;
    }
    for (float** data : { &spectrumData, &packedData, &outputData, &cosineData, &sineData })
    {
        fftwf_free (*data);
        *data = nullptr;
    }
    size = 0;
    packedClear = spectrumClear = false;
}

void InverseRealFFT::perform() noexcept
{
    (wide ? packWide : packScalar) (spectrumData, cosineData, sineData, packedData, size / 2);
    packedClear = spectrumClear = false; // whatever the caller wrote into clearedSpectrum() is still there
    performPacked();
}

void InverseRealFFT::performSparse (const int32_t* bins, uint32_t count) noexcept
{
    const uint32_t half = size / 2;
    auto forEachListed = [bins, count, half] (auto&& body) noexcept
    {
        for (uint32_t j = 0; j < count; ++j)
            if (bins[j] >= 0 && static_cast<uint32_t> (bins[j]) <= half)
                body (static_cast<uint32_t> (bins[j]));
    };
    if (! packedClear)
        std::fill (packedData, packedData + 2 * half, 0.0f);
    forEachListed ([this, half] (uint32_t k) noexcept { packBin (spectrumData, cosineData, sineData, packedData, half, k); });
    performPacked();
    forEachListed ([this, half] (uint32_t k) noexcept
    {
        clearPackedBin (packedData, half, k);
        spectrumData[2 * k] = spectrumData[2 * k + 1] = 0.0f;
    });
    packedClear = spectrumClear = true;
}

float* InverseRealFFT::clearedSpectrum() noexcept
{
    if (! spectrumClear)
        std::fill (spectrumData, spectrumData + 2 * (size / 2 + 1), 0.0f);
    spectrumClear = true;
    return spectrumData;
}

void InverseRealFFT::performPacked() noexcept
{
    // Out of place, the complex transform leaves its input as it was.
    fftwf_execute_dft (static_cast<fftwf_plan> (plan), reinterpret_cast<fftwf_complex*> (packedData),
                       reinterpret_cast<fftwf_complex*> (outputData));
}

} // namespace Morvellan::Platform

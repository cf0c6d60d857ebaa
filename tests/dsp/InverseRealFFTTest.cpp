#include "platform/InverseRealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Morvellan::Platform::InverseRealFFT;

TEST (InverseRealFFT, IsTheUnscaledInverseOfAHermitianHalfSpectrum)
{
    // The smallest sizes have no pair of bins to pack but the ends; 8192 packs four pairs at a time.
    for (uint32_t n : { 2u, 4u, 8u, 16u, 64u, 8192u })
    {
        InverseRealFFT fft;
        ASSERT_TRUE (fft.prepare (n));
        EXPECT_EQ (fft.getSize(), n);
        const uint32_t bins = n / 2 + 1;
        std::vector<float> spectrum (2 * bins);
        for (uint32_t k = 0; k < bins; ++k)
        {
            spectrum[2 * k] = std::cos (0.3f * float (k)) / float (k + 1);
            spectrum[2 * k + 1] = std::sin (0.7f * float (k)) / float (k + 1); // ignored at 0 and n/2
        }
        std::copy (spectrum.begin(), spectrum.end(), fft.spectrum());
        fft.perform();
        // Every sample of the small sizes, and of both parities in the large one.
        for (uint32_t i = 0; i < n; i += n <= 64 ? 1 : n / 16 + 1)
        {
            double x = spectrum[0] + (i % 2 == 0 ? 1.0 : -1.0) * spectrum[2 * (n / 2)];
            for (uint32_t k = 1; k < n / 2; ++k)
            {
                const double a = 2.0 * M_PI * double (k) * i / n;
                x += 2.0 * (spectrum[2 * k] * std::cos (a) - spectrum[2 * k + 1] * std::sin (a));
            }
            EXPECT_NEAR (fft.output()[i], x, 1e-3 * std::sqrt (double (n))) << n << " sample " << i;
        }
    }
}

TEST (InverseRealFFT, RefusesSizesThatAreNotPowersOfTwo)
{
    InverseRealFFT fft;
    for (uint32_t n : { 0u, 1u, 12u, 8191u })
    {
        EXPECT_FALSE (fft.prepare (n)) << n;
        EXPECT_FALSE (fft.isPrepared());
    }
}

// A spectrum of listed bins, packed alone, transforms as the whole spectrum does: the ends, the
// middle bin, pairs of mirrored bins, repeats and entries outside the spectrum, one after another
// and after whole spectra, so that what one leaves packed, or in the half spectrum, must not reach
// the next.
TEST (InverseRealFFT, ASpectrumOfListedBinsTransformsAsTheWholeOne)
{
    for (uint32_t n : { 2u, 4u, 16u, 8192u })
    {
        const int32_t half = int32_t (n / 2), quarter = half / 2;
        const std::vector<std::vector<int32_t>> lists {
            { 0 }, { half }, { quarter }, { 1, half - 1 }, { half - 1, 0, half - 1 },
            { -1, 3 % (half + 1), half + 1, 3 % (half + 1), half }, { 1, 2 % (half + 1), quarter + 1 },
        };
        InverseRealFFT whole, sparse;
        ASSERT_TRUE (whole.prepare (n));
        ASSERT_TRUE (sparse.prepare (n));
        for (int round = 0; round < 2; ++round)
            for (size_t c = 0; c < lists.size(); ++c)
            {
                const std::vector<int32_t>& bins = lists[c];
                if (round == 1)
                {
                    // A whole spectrum of every bin in between.
                    std::fill (sparse.spectrum(), sparse.spectrum() + n + 2, 1.0f);
                    sparse.perform();
                }
                float* const spectra[] = { whole.clearedSpectrum(), sparse.clearedSpectrum() };
                for (int32_t k : bins)
                    if (k >= 0 && k <= half)
                        for (float* x : spectra)
                        {
                            x[2 * k] = 1.0f + 0.25f * float (k);
                            x[2 * k + 1] = 0.5f - 0.125f * float (k);
                        }
                whole.perform();
                sparse.performSparse (bins.data(), uint32_t (bins.size()));
                for (uint32_t i = 0; i < n; ++i)
                    ASSERT_NEAR (sparse.output()[i], whole.output()[i], 1e-5f * float (n)) << n << ", list " << c << ", sample " << i;
            }
    }
}

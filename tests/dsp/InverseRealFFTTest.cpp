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

#include "engine/dsp/GrainSynthesiser.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/PartialPlacer.h"

#include <algorithm>

bool GrainSynthesiser::prepare (uint32_t newFftSize, uint32_t newHopSize, const float* window, uint32_t newWindowSize)
{
    if (window == nullptr || newWindowSize > newFftSize || newHopSize > newWindowSize || ! fft.prepare (newFftSize))
        return false;
    fftSize = newFftSize;
    hopSize = newHopSize;
    windowSize = newWindowSize;
    scaledWindow.resize (windowSize);
    const float inverseN = 1.0f / static_cast<float> (fftSize);
    for (uint32_t j = 0; j < windowSize; ++j)
        scaledWindow[j] = window[j] * inverseN;
    return true;
}

void GrainSynthesiser::fillSpectrum (BinSpectrum& bins) noexcept
{
    float* x = fft.spectrum();
    const uint32_t numBins = std::min (bins.size(), fftSize / 2 + 1);
    const float* amplitude = bins.amplitude.data();
    const float* phase = bins.phase.data();
    if (bins.dense)
    {
        for (uint32_t k = 0; k < numBins; ++k)
        {
            float s, c;
            FastMath::sinCos (phase[k], s, c);
            x[2 * k] = amplitude[k] * c;
            x[2 * k + 1] = amplitude[k] * s;
        }
        return;
    }
    std::fill (x, x + 2 * (fftSize / 2 + 1), 0.0f);
    for (uint32_t i = 0; i < bins.touchedCount; ++i)
    {
        const uint32_t k = bins.touched[i];
        float s, c;
        FastMath::sinCos (phase[k], s, c);
        x[2 * k] = amplitude[k] * c;
        x[2 * k + 1] = amplitude[k] * s;
    }
}

void GrainSynthesiser::synthesise (BinSpectrum& bins, float* overlap, float* out) noexcept
{
    const uint32_t half = windowSize / 2;
    const uint32_t carried = windowSize - hopSize;

    if (bins.isEmpty())
    {
        // A silent grain: the sum just moves on.
        std::copy (overlap, overlap + hopSize, out);
        std::copy (overlap + hopSize, overlap + carried, overlap);
        std::fill (overlap + (carried - hopSize), overlap + carried, 0.0f);
        return;
    }

    fillSpectrum (bins);
    bins.clear();
    fft.perform();
    const float* x = fft.output();
    const float* w = scaledWindow.data();

    // Grain sample j is transform sample (j - half) mod fftSize.
    auto grain = [&] (uint32_t j) noexcept { return x[j < half ? fftSize - half + j : j - half] * w[j]; };

    for (uint32_t j = 0; j < hopSize; ++j)
        out[j] = overlap[j] + grain (j);
    for (uint32_t j = 0; j + hopSize < carried; ++j)
        overlap[j] = overlap[j + hopSize] + grain (j + hopSize);
    for (uint32_t j = carried - hopSize; j < carried; ++j)
        overlap[j] = grain (j + hopSize);
}

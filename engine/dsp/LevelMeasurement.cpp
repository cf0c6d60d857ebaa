/*
 * Squares each sample into a peak that rises at once and falls exponentially, while a sample at
 * full scale restarts a countdown in samples. setSampleRate() has to come first, since decay and
 * hold time are 0 until then. process() works on local copies and stores them once per channel, so
 * the getters see only values from the end of a block.
 */
#include "engine/dsp/LevelMeasurement.h"

#include "engine/dsp/Silence.h"

#include <algorithm>
#include <cmath>
#include <limits>

void LevelMeasurement::setSampleRate (float rate) noexcept
{
    // Applies to squares, so the amplitude itself takes 0.3 s to fall to 1/e.
    decay = std::exp (-1.0f / (rate * 0.15f));
    holdSamples = static_cast<int32_t> (rate * 2.0f);
    // Length 0 with factor 1 fits any decay, and makes the next non-empty block derive its factor
    // from the new rate.
    blockLength = 0;
    blockDecay = 1.0f;
    for (uint32_t c = 0; c < numChannels; ++c)
    {
        peak[c].store (0.0f, std::memory_order_relaxed);
        clipCounter[c].store (0, std::memory_order_relaxed);
    }
}

void LevelMeasurement::process (const juce::AudioSampleBuffer& buffer) noexcept
{
    const auto channels = std::min (numChannels, static_cast<uint32_t> (std::max (0, buffer.getNumChannels())));
    const int n = buffer.getNumSamples();
    if (n != blockLength)
    {
        blockLength = n;
        blockDecay = std::pow (decay, static_cast<float> (n));
    }

    for (uint32_t c = 0; c < channels; ++c)
    {
        const float* x = buffer.getReadPointer (static_cast<int> (c));
        float p = peak[c].load (std::memory_order_relaxed);
        int32_t clip = clipCounter[c].load (std::memory_order_relaxed);
        if (isSilent (x, static_cast<uint32_t> (std::max (0, n))))
        {
            // A silent block only decays: the same as sample by sample, in one step.
            p *= blockDecay;
            // The block may outlast the hold: 100 left minus 512 gives 0, not -412.
            clip = std::max (0, clip - n);
        }
        else
            for (int i = 0; i < n; ++i)
            {
                const float s = x[i] * x[i];
                p *= decay;
                if (s > p)
                    p = s;
                if (s >= 1.0f)
                    clip = holdSamples;
                else if (clip > 0)
                    --clip;
            }

        // Decaying by multiplication alone would stop at a denormal and stay there.
        if (p < std::numeric_limits<float>::min())
            p = 0.0f;
        peak[c].store (p, std::memory_order_relaxed);
        clipCounter[c].store (clip, std::memory_order_relaxed);
    }
}

float LevelMeasurement::getPeak (uint32_t channel) const noexcept
{
    return channel < numChannels ? peak[channel].load (std::memory_order_relaxed) : 0.0f;
}

int32_t LevelMeasurement::getClipCounter (uint32_t channel) const noexcept
{
    return channel < numChannels ? clipCounter[channel].load (std::memory_order_relaxed) : 0;
}

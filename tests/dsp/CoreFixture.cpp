/*
 * Sets up a DSPCore with its controls at rest, renders it in host-sized blocks into one buffer,
 * and measures a sine's level by correlating it with a cosine and a sine.
 */
#include "CoreFixture.h"

#include <cmath>

CoreFixture::CoreFixture (double rate)
{
    core->setSampleRate (rate);
    core->reset();
    core->setAttack (0.0f);
    core->setRelease (0.0f);
    core->setPercussion (0.0f);
    core->setMasterVolume (0.0f);
    core->setHarmonicity (0.0f);
    core->setPortamento (0.0f);
}

void CoreFixture::install (ToneColor* tone)
{
    install (tone, tone, tone);
}

void CoreFixture::install (ToneColor* a, ToneColor* b, ToneColor* c)
{
    core->setToneColor (0, a);
    core->setToneColor (1, b);
    core->setToneColor (2, c);
}

juce::AudioSampleBuffer CoreFixture::render (int numSamples, int channels, int blockSize)
{
    juce::AudioSampleBuffer buffer (channels, numSamples);
    buffer.clear();
    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The block shares buffer's memory, so the core writes straight into the result; 1000
        // samples at blockSize 512 give blocks of 512 and 488.
        juce::AudioSampleBuffer block (buffer.getArrayOfWritePointers(), channels, start, std::min (blockSize, numSamples - start));
        core->render (0, block.getNumSamples(), block);
    }
    return buffer;
}

double amplitudeAt (const float* x, int n, double f, double rate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double a = 2.0 * M_PI * f * i / rate;
        re += x[i] * std::cos (a);
        im += x[i] * std::sin (a);
    }
    // A sine of amplitude A sums to about A * n / 2, whatever its phase.
    return 2.0 * std::sqrt (re * re + im * im) / n;
}

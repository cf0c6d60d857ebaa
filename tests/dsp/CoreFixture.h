#pragma once

#include "ToneFixtures.h"

#include "engine/dsp/DSPCore.h"

#include <memory>
#include <vector>

// A synthesis core prepared at a rate, with quick envelope settings and 0 dB output, and
// helpers to install tone colours and render.
struct CoreFixture
{
    explicit CoreFixture (double rate = 44100.0);

    // Installs tone into all three slots (or a, b, c separately).
    void install (ToneColor* tone);
    void install (ToneColor* a, ToneColor* b, ToneColor* c);

    // Renders numSamples on `channels` channels in host blocks of blockSize.
    juce::AudioSampleBuffer render (int numSamples, int channels = 1, int blockSize = 512);

    std::unique_ptr<DSPCore> core = std::make_unique<DSPCore>();
};

// The amplitude of the component of x at frequency f (Hz at rate), by projection.
double amplitudeAt (const float* x, int n, double f, double rate);

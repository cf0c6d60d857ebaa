/*
 * Builds a steady tone by hand from 16 identical frames of six harmonics, so that tests need no
 * tone file. The partial set is filled first and then handed to the tone colour, whose root zone
 * points to it.
 */
#include "tests/engine/TestTone.h"

std::unique_ptr<ToneColor> makeHarmonicTestTone()
{
    constexpr uint32_t frames = 16;
    auto set = std::make_unique<PartialSet>();
    set->config.setUp (44100.0f, 8192, 2048, 512, 0);
    // One value for each bin from zero to half the FFT size, 4097 in all; 1 everywhere leaves the
    // spectrum flat.
    set->spectralEnvelope.assign (8192 / 2 + 1, 1.0f);
    set->allocateFrames (frames);
    set->frameCount = frames;
    set->loopStart = 4;
    set->loopEnd = frames;
    set->loopMode = PartialSet::forwardLoop;

    for (uint32_t f = 0; f < frames; ++f)
    {
        auto& frame = set->frames[f];
        constexpr uint32_t harmonics = 6;
        frame.resize (harmonics);
        frame.fundamental = 220.0f;
        float energy = 0.0f;
        for (uint32_t h = 0; h < harmonics; ++h)
        {
            const float hz = 220.0f * (float) (h + 1);
            // By that scale the fundamental comes out at about 0.2, the sixth harmonic at a sixth
            // of it.
            frame.amplitude[h] = 800.0f / (float) (h + 1);   // 2048 gives about 0.5 at the output
            frame.phase[h] = 0.3f * (float) h;
            // A fractional bin: 220 Hz falls at 220 * 8192 / 44100 = 40.87.
            frame.bin[h] = hz * 8192.0f / 44100.0f;
            // The same frequency in radians per sample.
            frame.omega[h] = 6.2831855f * hz / 44100.0f;
            energy += frame.amplitude[h] * frame.amplitude[h];
        }
        frame.energy = energy;
    }

    auto toneColor = std::make_unique<ToneColor>();
    toneColor->name = "Test Tone";
    // Take the raw pointer before the move empties set. The object itself stays where it is on the
    // heap, so the zone's pointer remains valid as long as partialSets owns it.
    toneColor->rootZone.partialSet = set.get();
    toneColor->partialSets.push_back (std::move (set));
    return toneColor;
}


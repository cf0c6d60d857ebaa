#pragma once

#include "engine/tonecolor/ToneColor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

// Plays one note of up to three tone colours through the synthesis core, offline, so that the
// factory sounds can be heard and measured.
namespace ToneRender
{
    struct Note
    {
        int key = 60;
        float velocity = 0.8f;
        double heldSeconds = 1.5;
        double releaseSeconds = 0.8;
        std::array<float, 3> weights { 1.0f, 0.0f, 0.0f };
    };

    // Mono, 44100 Hz. Slots without a tone colour take slot A's.
    juce::AudioBuffer<float> render (const std::array<ToneColor*, 3>& slots, const Note& note);

    // A few measures of a rendering, for telling sounds apart.
    struct Features
    {
        float peak = 0.0f;
        float rmsHeld = 0.0f;         // while the key is held
        float attackSeconds = 0.0f;   // until the level first reaches 70 % of its held maximum
        float heldDecayDb = 0.0f;     // level at the end of the hold against its maximum
        float centroidHz = 0.0f;      // spectral centroid over the held part
        float flatness = 0.0f;        // spectral flatness over the held part: 0 tonal, 1 noise
        bool finite = true;
    };

    Features measure (const juce::AudioBuffer<float>& audio, const Note& note);

    bool writeWav (const juce::AudioBuffer<float>& audio, const juce::File& file);
}

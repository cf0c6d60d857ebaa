#pragma once

#include <cstdint>

struct Voice;

// The coefficients of the voices' envelope, derived together from the three envelope
// parameters so that the audio thread only ever sees a matching set. Times are at the
// internal rate of 44100 Hz.
struct EnvelopeSettings
{
    float attackStep = 0.0f;          // level added per sample during the attack
    float decayCoefficient = 0.0f;    // decay toward the sustain level; shares the release time
    float sustainLevel = 0.0f;
    float releaseCoefficient = 0.0f;

    // attack and release are 0 to 1; percussion is the mapped value (see mapPercussion).
    static EnvelopeSettings fromParameters (float attack, float release, float percussion) noexcept;

    // The Percussion knob (0 to 1) to the value the envelope uses: 0.4 x below 0.5, else 1.6 x - 0.6.
    static float mapPercussion (float knob) noexcept;
};

// n internal samples of a voice's envelope: moves its level and state one sample at a time and
// writes the level after each step to levels.
void renderEnvelope (Voice& voice, const EnvelopeSettings& settings, float cutCoefficient,
                     float* levels, uint32_t n) noexcept;

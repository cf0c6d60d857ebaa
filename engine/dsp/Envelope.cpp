/*
 * Turns the envelope parameters into per-sample coefficients and uses them to write a voice's
 * level. The attack is a straight ramp, and the other states approach a target exponentially.
 * renderEnvelope takes level and state from the voice and stores them back, so successive calls
 * join up; the one state change it makes itself is from attack to decay.
 */
#include "engine/dsp/Envelope.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/Voice.h"

#include <cmath>

namespace
{
    constexpr float internalRate = 44100.0f;
    constexpr float antiDenormal = 1e-15f;

    float timeMs (float a, float x) noexcept
    {
        // The exponent is in decibels over one millisecond: with a = 1, x runs from 5 dB (1.78 ms)
        // to 75 dB (about 5623 ms).
        return std::pow (10.0f, (70.0f * a * x + 5.0f) * 0.05f);
    }
}

float EnvelopeSettings::mapPercussion (float knob) noexcept
{
    // Both pieces give 0.2 at 0.5, so the curve has no jump there.
    return knob < 0.5f ? 0.4f * knob : 1.6f * knob - 0.6f;
}

EnvelopeSettings EnvelopeSettings::fromParameters (float attack, float release, float percussion) noexcept
{
    // Percussion shortens both times: at 1, the longest falls from about 5623 ms to 955 ms.
    const float a = 1.0f - 0.22f * percussion;
    const float attackMs = timeMs (a, attack);
    const float releaseMs = timeMs (a, release);
    const float floorLevel = std::pow (10.0f, -3.8f);
    EnvelopeSettings s;
    s.attackStep = 1000.0f / (attackMs * internalRate);
    // After releaseMs the distance to the target has shrunk to 1/e, about 37 percent.
    s.decayCoefficient = 1.0f - std::exp (-1000.0f / (internalRate * releaseMs));
    s.releaseCoefficient = s.decayCoefficient;
    // Subtracting the floor and rescaling makes sustain exactly 1 at percussion 0 and exactly 0 at
    // percussion 1.
    s.sustainLevel = (std::pow (10.0f, -3.8f * percussion) - floorLevel) / (1.0f - floorLevel);
    return s;
}

void renderEnvelope (Voice& voice, const EnvelopeSettings& s, float cutCoefficient, float* levels, uint32_t n) noexcept
{
    float level = voice.level;
    uint32_t i = 0;
    // Toward target by coefficient per sample, kept off denormal values: level' = a level + b,
    // sixteen samples at a time from the closed forms of 1 to 16 steps, so that only one
    // multiply-add per sixteen samples waits for the one before.
    auto fade = [&] (float target, float coefficient) noexcept
    {
        constexpr uint32_t steps = 4 * FastMath::lanes;
        // The added constant makes the level settle at target + antiDenormal / coefficient, so a
        // fade to zero stops just above it.
        const float a = 1.0f - coefficient, b = target * coefficient + antiDenormal;
        FastMath::Vec powers[4], offsets[4];
        float power = 1.0f, offset = 0.0f;
        for (uint32_t q = 0; q < steps; ++q)
        {
            offset += b * power; // b (1 + a + ... + a^q)
            power *= a;
            powers[q / 4][q % 4] = power;
            offsets[q / 4][q % 4] = offset;
        }
        for (; i + steps <= n; i += steps)
        {
            FastMath::Vec next[4];
            for (uint32_t q = 0; q < 4; ++q)
            {
                next[q] = powers[q] * level + offsets[q];
                FastMath::store (levels + i + 4 * q, next[q]);
            }
            level = next[3][3];
        }
        for (; i < n; ++i)
        {
            level = a * level + b;
            levels[i] = level;
        }
    };
    // A fade runs to the end of the block, so a second pass happens only when the attack ends
    // early.
    while (i < n)
    {
        switch (voice.state)
        {
            case EnvelopeState::attack:
                for (; i < n && voice.state == EnvelopeState::attack; ++i)
                {
                    level += s.attackStep;
                    if (level >= 1.0f)
                    {
                        level = 1.0f;
                        // The peak sample is still written as 1; the decay starts with the next
                        // one.
                        voice.state = EnvelopeState::decay;
                    }
                    levels[i] = level;
                }
                break;
            case EnvelopeState::decay:
                fade (s.sustainLevel, s.decayCoefficient);
                break;
            case EnvelopeState::release:
                fade (0.0f, s.releaseCoefficient);
                break;
            case EnvelopeState::cut:
            case EnvelopeState::idle:
                fade (0.0f, cutCoefficient);
                break;
        }
    }
    voice.level = level;
}

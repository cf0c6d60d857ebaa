#include "engine/dsp/Envelope.h"

#include "engine/dsp/Voice.h"

#include <cmath>

namespace
{
    constexpr float internalRate = 44100.0f;
    constexpr float antiDenormal = 1e-15f;

    float timeMs (float a, float x) noexcept
    {
        return std::pow (10.0f, (70.0f * a * x + 5.0f) * 0.05f);
    }
}

float EnvelopeSettings::mapPercussion (float knob) noexcept
{
    return knob < 0.5f ? 0.4f * knob : 1.6f * knob - 0.6f;
}

EnvelopeSettings EnvelopeSettings::fromParameters (float attack, float release, float percussion) noexcept
{
    const float a = 1.0f - 0.22f * percussion;
    const float attackMs = timeMs (a, attack);
    const float releaseMs = timeMs (a, release);
    const float floorLevel = std::pow (10.0f, -3.8f);
    EnvelopeSettings s;
    s.attackStep = 1000.0f / (attackMs * internalRate);
    s.decayCoefficient = 1.0f - std::exp (-1000.0f / (internalRate * releaseMs));
    s.releaseCoefficient = s.decayCoefficient;
    s.sustainLevel = (std::pow (10.0f, -3.8f * percussion) - floorLevel) / (1.0f - floorLevel);
    return s;
}

float stepEnvelope (Voice& voice, const EnvelopeSettings& s, float cutCoefficient) noexcept
{
    float level = voice.level;
    switch (voice.state)
    {
        case EnvelopeState::attack:
            level += s.attackStep;
            if (level >= 1.0f)
            {
                level = 1.0f;
                voice.state = EnvelopeState::decay;
            }
            break;
        case EnvelopeState::decay:
            level += (s.sustainLevel - level) * s.decayCoefficient + antiDenormal;
            break;
        case EnvelopeState::release:
            level += (0.0f - level) * s.releaseCoefficient + antiDenormal;
            break;
        case EnvelopeState::cut:
        case EnvelopeState::idle:
            level += (0.0f - level) * cutCoefficient + antiDenormal;
            break;
    }
    voice.level = level;
    return level;
}

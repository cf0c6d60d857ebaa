#pragma once

#include "engine/dsp/FrameCursor.h"
#include "engine/tonecolor/ZoneNode.h"

#include <array>
#include <cstdint>
#include <vector>

struct ToneColor;

enum class EnvelopeState
{
    idle,    // never sounded
    attack,
    decay,   // toward the sustain level
    release,
    cut      // the fast fade of monophonic mode
};

// One of the synthesis core's voices: its note and envelope, the tone colours it is bound to,
// and the synthesis state carried from block to block (cursors, running phases, overlap).
struct Voice
{
    static constexpr uint32_t maxSources = ZoneSourceList::capacity;

    int note = -1;
    bool keyDown = false;
    float level = 0.0f;
    float currentPitch = 0.0f;   // MIDI note numbers
    float targetPitch = 0.0f;
    float velocityGain = 0.0f;   // velocity squared
    uint32_t samplesLeft = 0;    // samples of the last block still ahead in the mix
    std::array<ToneColor*, 3> toneColors {}; // slots A, B, C as bound at note start
    EnvelopeState state = EnvelopeState::idle;

    ZoneSourceList sources;
    std::array<FrameCursor, maxSources> cursors {};
    float frequency = 0.0f;      // Hz, for the next block

    // Running phase of each partial, kept within one turn. Partials below detunePhasesSeeded
    // have been seeded from the analysis phases; 0 means not seeded since the note started.
    std::vector<float> detunePhases;
    uint32_t detunePhasesSeeded = 0;
    std::vector<float> overlap;  // overlap-add sum of earlier grains

    Voice (uint32_t maxPartials, uint32_t windowSize);

    bool isSounding() const noexcept { return state == EnvelopeState::attack || state == EnvelopeState::decay; }
    bool isFading() const noexcept { return state == EnvelopeState::release || state == EnvelopeState::cut; }

    // Every source is out of its loop and at its last frame.
    bool sourcesFinished() const noexcept;

    // Leaves the loops of the sources as a note release asks (see FrameCursor::release).
    void releaseSources() noexcept;
};

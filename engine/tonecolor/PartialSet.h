#pragma once

#include "engine/tonecolor/SpectralBuffer.h"
#include "engine/tonecolor/SpectralConfig.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The recording a ".tonesrc" partial set was analysed from; kept with it, not synthesised.
struct SourceRecording
{
    std::vector<std::vector<int32_t>> channels; // one array of 32-bit samples per channel
    uint32_t lengthInSamples = 0;
    uint32_t channelCount = 0;
    uint32_t bitsPerSample = 0;
    int32_t firstValue = 0;  // the two values stored beside the FLAC stream
    int32_t secondValue = 0;
    double sampleRate = 0.0;
};

// The analysis of one source sound: its frames in time order, loop and level data. Readers
// fill it and then run computeGains; afterwards it is read-only.
// Invariants the synthesis relies on (the readers enforce them): loopStart < loopEnd <= frameCount,
// startFrame < frameCount, at most maxPartials partials per frame.
struct PartialSet
{
    static constexpr uint32_t maxPartials = 4097; // fftSize / 2 + 1 of the synthesis FFT

    enum LoopMode : int32_t { noLoop = 0, forwardLoop = 1, pingPongLoop = 2 };

    SpectralConfig config;
    std::vector<SpectralBuffer> frames;   // frameCount frames
    std::vector<float> spectralEnvelope;  // config.fftSize / 2 + 1 values; kept, not synthesised
    float analysisValue = 0.0f;           // kept, not used
    uint32_t frameCount = 0;
    uint32_t loopStart = 0;               // where a forward loop returns; lower turn of a ping-pong loop
    uint32_t loopEnd = 0;                 // where a loop wraps or turns
    uint32_t startFrame = 0;              // where a voice starts this source
    int32_t attackEndFrame = 0;           // leading frames that computeGains levels
    int32_t loopMode = noLoop;
    bool releaseLoop = false;             // the loop keeps running through the release
    bool releaseJump = true;              // on release (without releaseLoop) move to loopEnd
    bool loopLevelling = true;
    float levelDb = 0.0f;                 // target level of the set gain
    float frameStep = 1.0f;               // frames advanced per synthesis block
    SourceRecording sourceRecording;
    juce::String sourceName;
    bool sourceFlag = false;

    // Replaces the frames by n frames in their constructed state.
    void allocateFrames (uint32_t n);

    // Sets every frame's frameGain (attack levelling, then loop levelling) and the setGain
    // that brings the loudest frame to levelDb, and notes which frames' bins ascend. Zero
    // energies give a gain of 1 rather than a division by zero; frame gains that would not be
    // finite are 1. False, when levelDb asks for a level or a set gain that is not finite:
    // such a set cannot be played.
    bool computeGains();
};

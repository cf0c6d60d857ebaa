#pragma once

#include "engine/processor/AudioEngine.h"
#include "tests/engine/TestTone.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

// A fresh home and machine folder, JUCE's message thread objects, and an engine whose three core
// slots play a small looping harmonic tone built in memory.
class EngineFixture : public ::testing::Test
{
protected:
    EngineFixture();
    ~EngineFixture() override;

    void installTestTone (AudioEngine& target);

    // Renders numBlocks blocks of blockSize at the engine's prepared rate; `events` are
    // (absolute sample, message) pairs, handed to each block as a host would.
    juce::AudioBuffer<float> render (AudioEngine& target, int totalSamples, int blockSize,
                                     const std::vector<std::pair<int, juce::MidiMessage>>& events,
                                     int channels = 2);

    static float peak (const juce::AudioBuffer<float>& buffer, int start, int end);
    static bool allFinite (const juce::AudioBuffer<float>& buffer);

    std::vector<uint8_t> stateOf (AudioEngine& target);

    Morvellan::Testing::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<ToneColor> tone = makeHarmonicTestTone();
    std::unique_ptr<AudioEngine> engine;
};

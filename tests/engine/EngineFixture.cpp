/*
 * Builds a prepared engine that plays a known tone held in memory, and gives tests the means to
 * drive it and measure what comes out. The constructor prepares the engine and then hands the same
 * tone to each core slot, so render can follow at once. Since render and installTestTone take the
 * engine as a parameter, they also work on one a test makes itself.
 */
#include "tests/engine/EngineFixture.h"

#include <cmath>

EngineFixture::EngineFixture()
    : engine (std::make_unique<AudioEngine>())
{
    engine->prepareToPlay (44100.0, 512);
    installTestTone (*engine);
}

EngineFixture::~EngineFixture()
{
    // The slots were given the raw pointer from tone.get(), so the engine has to go while tone is
    // still alive.
    engine.reset();
}

void EngineFixture::installTestTone (AudioEngine& target)
{
    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
        target.getDSPCore().setToneColor (slot, tone.get());
}

juce::AudioBuffer<float> EngineFixture::render (AudioEngine& target, int totalSamples, int blockSize,
                                                const std::vector<std::pair<int, juce::MidiMessage>>& events,
                                                int channels)
{
    juce::AudioBuffer<float> out (channels, totalSamples);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const int length = std::min (blockSize, totalSamples - start);
        // The last block may be shorter: 1000 samples in blocks of 512 give 512 and then 488.
        block.setSize (channels, length, false, false, true);
        midi.clear();
        // Absolute times become offsets in the block: with blocks of 512, an event at 600 reaches
        // the second one at 88. Events at or after totalSamples are not sent.
        for (const auto& [time, message] : events)
            if (time >= start && time < start + length)
                midi.addEvent (message, time - start);

        {
            const juce::ScopedLock sl (target.getCallbackLock());
            target.processBlock (block, midi);
        }
        EXPECT_TRUE (midi.isEmpty());

        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, start, block, c, 0, length);
    }

    return out;
}

float EngineFixture::peak (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    float result = 0.0f;
    // The end is exclusive, and a NaN never replaces the result in std::max, so only allFinite can
    // detect one.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < end; ++i)
            result = std::max (result, std::abs (buffer.getSample (c, i)));
    return result;
}

bool EngineFixture::allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

std::vector<uint8_t> EngineFixture::stateOf (AudioEngine& target)
{
    juce::MemoryBlock block;
    target.getStateInformation (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

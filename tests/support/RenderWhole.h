#pragma once

// Gathers what OfflineRenderer hands out block after block into one buffer, checking each block's
// shape on the way, for tests that look at a render as a whole.
#include "tools/render/OfflineRenderer.h"

#include <gtest/gtest.h>

namespace Morvellan::Testing
{
    inline juce::AudioBuffer<float> renderWhole (AudioEngine& engine, const OfflineRenderer::Settings& settings,
                                                 const juce::MidiMessageSequence& sequence)
    {
        juce::AudioBuffer<float> whole (settings.channels, 0);
        const auto ok = OfflineRenderer (engine, settings).render (sequence, [&] (const juce::AudioBuffer<float>& block)
        {
            EXPECT_EQ (block.getNumChannels(), settings.channels);
            EXPECT_LE (block.getNumSamples(), settings.blockSize);
            const auto start = whole.getNumSamples();
            whole.setSize (settings.channels, start + block.getNumSamples(), true);
            for (int c = 0; c < settings.channels; ++c)
                whole.copyFrom (c, start, block, c, 0, block.getNumSamples());
            return true;
        });
        EXPECT_TRUE (ok);
        return whole;
    }
}

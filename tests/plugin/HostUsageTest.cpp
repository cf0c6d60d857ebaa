// The instrument as hosts use it, through the factory the VST3 and LV2 wrappers call, in process:
// instances made and deleted on two threads while others render, the editor opened and closed
// while audio runs, state restored while audio runs, rates and block sizes switched. Unlike the
// module tests this builds in every preset, so the sanitizers watch the plug-in's own code.
#include "engine/processor/AudioEngine.h"
#include "tests/support/TemporaryHome.h"

#include "MessagePump.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace
{
    class HostUsage : public ::testing::Test
    {
    protected:
        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI gui;
    };

    // Blocks with a note held, as a host's audio thread renders; false when a sample is not finite.
    bool renderBlocks (juce::AudioProcessor& processor, int blockSize, int numBlocks, float& peak)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            buffer.clear();
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float s = buffer.getSample (c, i);
                    if (! std::isfinite (s))
                        return false;
                    peak = std::max (peak, std::abs (s));
                }
        }
        return true;
    }

    std::vector<char> stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return { static_cast<const char*> (block.getData()), static_cast<const char*> (block.getData()) + block.getSize() };
    }
}

// Each thread makes, restores, plays and deletes instances of one wrapper type in turn; making,
// restoring and deleting are serialised between the threads as hosts serialise them, blocks are not.
TEST_F (HostUsage, InstancesComeAndGoOnTwoThreadsWhileOthersRender)
{
    juce::MemoryBlock saved;
    {
        const auto source = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_VST3);
        source->setParameter (0, 0.125f);
        source->getStateInformation (saved);
    }

    std::mutex hostLock;
    std::atomic<int> problems { 0 };
    auto work = [&] (juce::AudioProcessor::WrapperType type, int thread)
    {
        struct Setting { double rate; int block; };
        const Setting settings[] = { { 44100.0, 512 }, { 96000.0, 4096 }, { 48000.0, 1 }, { 22050.0, 17 } };
        for (int round = 0; round < 6; ++round)
        {
            const auto setting = settings[(size_t) (round + thread) % std::size (settings)];
            std::unique_ptr<juce::AudioProcessor> instance;
            {
                const std::lock_guard<std::mutex> lock (hostLock);
                instance = juce::createPluginFilterOfType (type);
                instance->setRateAndBufferSizeDetails (setting.rate, setting.block);
                instance->prepareToPlay (setting.rate, setting.block);
                instance->setStateInformation (saved.getData(), (int) saved.getSize());
            }
            if (instance->getParameter (0) != 0.125f)
                ++problems;

            float peak = 0.0f;
            const int blocks = std::max (1, (int) (0.1 * setting.rate) / setting.block);
            if (! renderBlocks (*instance, setting.block, blocks, peak) || peak <= 1.0e-4f)
                ++problems;

            const std::lock_guard<std::mutex> lock (hostLock);
            instance->releaseResources();
            instance.reset();
        }
    };
    std::thread other (work, juce::AudioProcessor::wrapperType_LV2, 1);
    work (juce::AudioProcessor::wrapperType_VST3, 0);
    other.join();
    EXPECT_EQ (problems.load(), 0);
}

// The plug-in window opened and closed again and again on the message thread, and the state
// restored there, while the audio thread keeps rendering; then rates and block sizes switch.
TEST_F (HostUsage, EditorAndStateOnTheMessageThreadWhileAudioRuns)
{
    const auto source = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_VST3);
    source->setParameter (6, 0.25f);
    juce::MemoryBlock saved;
    source->getStateInformation (saved);

    const auto instance = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_VST3);
    instance->prepareToPlay (48000.0, 256);
    std::atomic<bool> done { false };
    std::atomic<int> badBlocks { 0 };
    std::thread audio ([&] {
        float peak = 0.0f;
        while (! done)
            if (! renderBlocks (*instance, 256, 4, peak))
                ++badBlocks;
    });

    for (int opening = 0; opening < 6; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        MessagePump::forMilliseconds (30);
        instance->setStateInformation (saved.getData(), (int) saved.getSize());
        MessagePump::forMilliseconds (30);
        instance->editorBeingDeleted (editor.get());
    }
    done = true;
    audio.join();
    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_EQ (stateOf (*instance), stateOf (*source));

    for (const auto [rate, block] : { std::pair { 96000.0, 4096 }, std::pair { 44100.0, 1 }, std::pair { 22050.0, 333 } })
    {
        instance->releaseResources();
        instance->prepareToPlay (rate, block);
        float peak = 0.0f;
        EXPECT_TRUE (renderBlocks (*instance, block, std::max (1, 2048 / block), peak)) << rate << " Hz, " << block;
    }
}

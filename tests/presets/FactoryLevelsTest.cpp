#include "engine/processor/AudioEngine.h"
#include "tests/support/TemporaryHome.h"
#include "tools/presetpack/FactoryPresetBuilder.h"
#include "tests/support/RenderWhole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

// The factory presets as a user plays them: each loaded into an engine at its default master
// volume, over the built tone pack, and a chord played through processBlock.
namespace
{
    const juce::File source (VANDRELL_FACTORY_PRESET_SOURCE);
    const juce::File builtPack (VANDRELL_FACTORY_PACK_DIR);

    constexpr double heldSeconds = 2.0;

    float decibels (float gain) { return 20.0f * std::log10 (gain); }

    class FactoryLevels : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto list = home.common().getChildFile ("Morvellan/Tonepacks.xml");
            ASSERT_TRUE (list.getParentDirectory().createDirectory());
            ASSERT_TRUE (list.replaceWithText ("<TONEPACKS><TONEPACK location=\"" + builtPack.getFullPathName() + "\"/></TONEPACKS>"));

            // The tone colours' identifiers name the pack where this test finds it.
            juce::String error;
            presets = FactoryPresetBuilder::parse (source.loadFileAsString(), builtPack, builtPack, error);
            ASSERT_GE (presets.size(), 5u) << error;
            ASSERT_TRUE (FactoryPresetBuilder::writeAll (presets, folder(), error)) << error;
        }

        juce::File folder() const { return home.home().getChildFile ("presets"); }

        // Stereo at 44100 Hz: keys held for heldSeconds from the start, then one second of tail.
        juce::AudioBuffer<float> play (const FactoryPresetBuilder::Preset& preset, const std::vector<int>& keys, int velocity)
        {
            juce::MemoryBlock data;
            const auto file = (preset.folder.isEmpty() ? folder() : folder().getChildFile (preset.folder)).getChildFile (preset.name + ".prs");
            EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();

            auto engine = std::make_unique<AudioEngine>();
            engine->loadPresetData (data);
            for (int waited = 0; waited < 30000; waited += 10)
            {
                bool loading = false;
                for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
                    loading = loading || engine->getToneColorSlot (slot).isLoading();
                if (! loading)
                    break;
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
                EXPECT_EQ (engine->getCatalogue().getToneColorId (engine->getToneColorSlot (slot).loadedIndex.load()),
                           preset.patch.toneColorIds[(size_t) slot]) << preset.name << " slot " << slot;

            juce::MidiMessageSequence sequence;
            for (const int key : keys)
            {
                sequence.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), 0.0);
                sequence.addEvent (juce::MidiMessage::noteOff (1, key), heldSeconds);
            }
            OfflineRenderer::Settings settings;
            settings.tailSeconds = 1.0;
            return Morvellan::Testing::renderWhole (*engine, settings, sequence);
        }

        // The loudest 400 ms of the held chord and its release, as RMS over both channels.
        static float loudness (const juce::AudioBuffer<float>& audio)
        {
            const int window = 17640, hop = 4410;
            float loudest = 0.0f;
            for (int start = 0; start + window <= audio.getNumSamples(); start += hop)
            {
                double sum = 0.0;
                for (int c = 0; c < audio.getNumChannels(); ++c)
                    for (int i = start; i < start + window; ++i)
                        sum += double (audio.getSample (c, i)) * audio.getSample (c, i);
                loudest = std::max (loudest, float (std::sqrt (sum / (window * audio.getNumChannels()))));
            }
            return loudest;
        }

        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI juce;
        std::vector<FactoryPresetBuilder::Preset> presets;
    };
}

TEST_F (FactoryLevels, SixteenLoudNotesStayBelowFullScale)
{
    // Four octaves of C major at full velocity: the octaves' partials meet in phase.
    const std::vector<int> keys { 36, 40, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79, 84, 88, 91, 96 };
    for (const auto& preset : presets)
    {
        const auto audio = play (preset, keys, 127);
        const float peak = audio.getMagnitude (0, audio.getNumSamples());
        EXPECT_LT (decibels (peak), -1.0f) << preset.name;
    }
}

TEST_F (FactoryLevels, PresetsSoundEquallyLoudOnOneChord)
{
    const std::vector<int> chord { 48, 55, 60, 64 };
    std::vector<float> levels;
    for (const auto& preset : presets)
        levels.push_back (decibels (loudness (play (preset, chord, 100))));
    // A monophonic preset plays one note of the chord, and must hold its own all the same.
    const auto [quietest, loudest] = std::minmax_element (levels.begin(), levels.end());
    const float centre = 0.5f * (*quietest + *loudest);
    for (size_t i = 0; i < presets.size(); ++i)
        EXPECT_NEAR (levels[i], centre, 3.0f) << presets[i].name << ", the quietest " << *quietest << " dB, the loudest " << *loudest << " dB";
}

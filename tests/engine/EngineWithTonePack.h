/*
 * Sets up an audio engine that finds its tone files in a temporary home directory. The constructor
 * writes the tone files, then the list that points to their folder, and builds and prepares the
 * engine last, so that the whole pack is on disk before the engine exists. Tests can then wait on
 * a slot and compare its requested index with its loaded one.
 */
#pragma once

#include "engine/datafile/ToneFileFormat.h"
#include "engine/processor/AudioEngine.h"
#include "tests/engine/TestTone.h"
#include "tests/support/TemporaryHome.h"
#include "tools/tonefile/ToneFileWriter.h"

#include <gtest/gtest.h>

#include <thread>

// An engine over a small installed tone pack: five tone colours and one whose file breaks
// after its header, so the catalogue lists it but cannot load it.
class EngineWithTonePack : public ::testing::Test
{
protected:
    static constexpr int numTones = 5;
    // Index 6, right after the good tones. The file name T6.tone is spelled out in the
    // constructor, so a change of numTones has to change it too.
    static constexpr int broken = numTones + 1;

    // The engine makes its editor with the factory, if one is given.
    explicit EngineWithTonePack (AudioEngine::EditorFactory editorFactory = nullptr)
    {
        const auto pack = home.common().getChildFile ("packs/Test");
        for (int i = 1; i <= numTones; ++i)
            EXPECT_TRUE (writeTone (pack.getChildFile ("T" + juce::String (i) + ".tone"), "Tone " + juce::String (i)));

        // GoogleTest's ASSERT macros return from the function and do not compile in a constructor,
        // so a failed write is reported here and the set-up goes on.
        EXPECT_TRUE (writeBrokenTone (pack.getChildFile ("T6.tone")));

        const auto list = home.common().getChildFile ("Morvellan/Tonepacks.xml");
        list.getParentDirectory().createDirectory();
        list.replaceWithText ("<TONEPACKS><TONEPACK location=\"" + pack.getFullPathName() + "\"/></TONEPACKS>");

        engine = std::make_unique<AudioEngine> (editorFactory);
        engine->prepareToPlay (44100.0, 512);
    }

    ~EngineWithTonePack() override { engine.reset(); }

    static bool writeTone (const juce::File& file, const juce::String& name)
    {
        auto tone = makeHarmonicTestTone();
        tone->name = name;
        tone->icon = juce::Image (juce::Image::ARGB, 4, 4, true);
        file.getParentDirectory().createDirectory();
        return ToneFileWriter::writeToneColor (*tone, {}, file);
    }

    // A good header whose zone tree names a partial set that is not there.
    static bool writeBrokenTone (const juce::File& file)
    {
        auto tone = makeHarmonicTestTone();
        tone->name = "Broken";
        tone->icon = juce::Image (juce::Image::ARGB, 4, 4, true);
        const ToneFileWriter::Options options;
        ToneFileWriter::Chunk zones (MorvellanDataFile::zoneTreeChunk);
        // One partial set goes into this file, so the 7 has nothing to refer to.
        zones.int32 (1).byte (0).byte (127).byte (0).byte (127).int32 (0).int32 (7).uint32 (0);
        const auto root = ToneFileWriter::rootChunk (false, { ToneFileWriter::headerChunk (*tone, options),
                                                              ToneFileWriter::partialSetChunk (*tone->partialSets[0], options),
                                                              zones }, {});
        const auto bytes = ToneFileWriter::file (root);
        return file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Polls up to 500 times, 10 ms apart, and returns false after about 5 s. True means that the
    // slot is not loading, not that a load succeeded.
    bool waitUntilLoaded (int slot)
    {
        for (int i = 0; i < 500 && engine->getToneColorSlot (slot).isLoading(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return ! engine->getToneColorSlot (slot).isLoading();
    }

    int requested (int slot) const { return engine->getToneColorSlot (slot).requestedIndex.load(); }
    int loaded (int slot) const    { return engine->getToneColorSlot (slot).loadedIndex.load(); }

    // Destroyed in reverse order, so the home outlives both JUCE and the engine.
    Morvellan::Testing::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<AudioEngine> engine;
};


#include "tests/engine/EngineFixture.h"

#include "engine/datafile/ToneFileFormat.h"
#include "tools/tonefile/ToneFileWriter.h"

#include <thread>

// An engine over a small installed tone pack: five tone colours and one whose file breaks
// after its header, so the catalogue lists it but cannot load it.
class EngineWithTonePack : public ::testing::Test
{
protected:
    static constexpr int numTones = 5;
    static constexpr int broken = numTones + 1;

    EngineWithTonePack()
    {
        const auto pack = home.common().getChildFile ("packs/Test");
        for (int i = 1; i <= numTones; ++i)
            EXPECT_TRUE (writeTone (pack.getChildFile ("T" + juce::String (i) + ".tone"), "Tone " + juce::String (i)));

        EXPECT_TRUE (writeBrokenTone (pack.getChildFile ("T6.tone")));

        const auto list = home.common().getChildFile ("Morvellan/Tonepacks.xml");
        list.getParentDirectory().createDirectory();
        list.replaceWithText ("<TONEPACKS><TONEPACK location=\"" + pack.getFullPathName() + "\"/></TONEPACKS>");

        engine = std::make_unique<AudioEngine>();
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
        zones.int32 (1).byte (0).byte (127).byte (0).byte (127).int32 (0).int32 (7).uint32 (0);
        const auto root = ToneFileWriter::rootChunk (false, { ToneFileWriter::headerChunk (*tone, options),
                                                              ToneFileWriter::partialSetChunk (*tone->partialSets[0], options),
                                                              zones }, {});
        const auto bytes = ToneFileWriter::file (root);
        return file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    bool waitUntilLoaded (int slot)
    {
        for (int i = 0; i < 500 && engine->getToneColorSlot (slot).isLoading(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return ! engine->getToneColorSlot (slot).isLoading();
    }

    int requested (int slot) const { return engine->getToneColorSlot (slot).requestedIndex.load(); }
    int loaded (int slot) const    { return engine->getToneColorSlot (slot).loadedIndex.load(); }

    Morvellan::Testing::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<AudioEngine> engine;
};

TEST_F (EngineWithTonePack, StartsWithTheFirstThreeEntriesRequested)
{
    ASSERT_EQ (engine->getCatalogue().getNumEntries(), numTones + 1);
    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
    {
        EXPECT_EQ (requested (slot), slot + 1);
        ASSERT_TRUE (waitUntilLoaded (slot));
        EXPECT_NE (engine->getDSPCore().getToneColor (slot), nullptr);
    }
}

TEST_F (EngineWithTonePack, RequestsAndSubstitutes)
{
    auto& presets = engine->getPresetManager();

    engine->setToneColor (5, 1);
    EXPECT_EQ (requested (1), 5);
    presets.setPresetChanged (false);
    engine->setToneColor (5, 1);   // the same again: nothing
    EXPECT_FALSE (presets.isPresetChanged());

    engine->setToneColor (99, 2);  // no such entry: slot C's default, the third entry
    EXPECT_EQ (requested (2), 3);
    engine->setToneColor (-4, 0);
    EXPECT_EQ (requested (0), 1);
    engine->setToneColor (0, 0);   // the fallback is always accepted
    EXPECT_EQ (requested (0), 0);
    EXPECT_TRUE (presets.isPresetChanged());

    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
        EXPECT_TRUE (waitUntilLoaded (slot));
    EXPECT_EQ (loaded (1), 5);
}

TEST_F (EngineWithTonePack, AToneColorThatCannotLoadLeavesTheSlotAsItWas)
{
    ASSERT_TRUE (waitUntilLoaded (0));
    auto* before = engine->getDSPCore().getToneColor (0);

    engine->setToneColor (broken, 0);
    EXPECT_TRUE (waitUntilLoaded (0)) << "the slot must not stay loading";
    EXPECT_EQ (loaded (0), 1);
    EXPECT_EQ (requested (0), 1);
    EXPECT_EQ (engine->getDSPCore().getToneColor (0), before);
}

TEST_F (EngineWithTonePack, PatchRoundTripRestoresTheToneColours)
{
    engine->setToneColor (4, 0);
    engine->setToneColor (0, 1);
    engine->setToneColor (2, 2);
    EXPECT_EQ (engine->getNewPresetName(), "Tone 4 " + engine->getCatalogue().getToneColorName (0) + " Tone 2");

    juce::MemoryBlock patch;
    engine->getPresetData (patch);
    engine->setToneColor (1, 0);
    engine->setToneColor (3, 1);
    engine->setToneColor (5, 2);
    engine->loadPresetData (patch);

    EXPECT_EQ (requested (0), 4);
    EXPECT_EQ (requested (1), 0);
    EXPECT_EQ (requested (2), 2);
    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
        EXPECT_TRUE (waitUntilLoaded (slot));
}

TEST_F (EngineWithTonePack, PlaysTheInstalledToneColours)
{
    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
        ASSERT_TRUE (waitUntilLoaded (slot));

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
    float loudest = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        const juce::ScopedLock sl (engine->getCallbackLock());
        engine->processBlock (block, midi);
        loudest = std::max (loudest, block.getMagnitude (0, 512));
    }
    EXPECT_GT (loudest, 0.01f);
}

TEST_F (EngineWithTonePack, CanBeDestroyedWhileToneColoursLoad)
{
    for (int round = 0; round < 10; ++round)
    {
        for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
            engine->setToneColor (1 + (round + slot) % numTones, slot);
        engine.reset();   // deliveries may still be on their way
        engine = std::make_unique<AudioEngine>();
    }

    auto other = std::make_unique<AudioEngine>();
    other->setToneColor (5, 0);
    engine.reset();       // the other keeps the catalogue alive
    for (int i = 0; i < 200 && other->getToneColorSlot (0).isLoading(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_FALSE (other->getToneColorSlot (0).isLoading());
    other.reset();
}

/*
 * Checks how an engine's slots take up tone colours from the catalogue and give them back.
 * setToneColor changes the requested entry at once, while the tone colour arrives later from
 * another thread, so the tests wait for a slot before they look at what is loaded. The later tests
 * destroy engines during loading or beside a second engine, and use the catalogue's user counts to
 * see that entries are released.
 */
#include "tests/engine/EngineWithTonePack.h"

#include <thread>

TEST_F (EngineWithTonePack, StartsWithTheFirstThreeEntriesRequested)
{
    // The extra entry is number 0, the fallback, so the first three tones are entries 1 to 3.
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
    // The flag is cleared first, so that it can only be set again by the repeated request.
    presets.setPresetChanged (false);
    engine->setToneColor (5, 1);   // the same again: nothing
    EXPECT_FALSE (presets.isPresetChanged());

    engine->setToneColor (99, 2);  // no such entry: slot C's default, the third entry
    EXPECT_EQ (requested (2), 3);
    // A negative entry is replaced in the same way, here by slot 0's default, entry 1.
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
    // The address is kept to show that the slot still holds the very same object, not another
    // copy.
    auto* before = engine->getDSPCore().getToneColor (0);

    engine->setToneColor (broken, 0);
    EXPECT_TRUE (waitUntilLoaded (0)) << "the slot must not stay loading";
    // Waiting succeeded although the load failed, so it only says that loading has ended; the
    // loaded and requested entries show that the slot went back to 1.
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
    // Each slot is moved away from the saved choice (4, 0, 2 become 1, 3, 5), so the patch has to
    // restore all three.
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
    // The note is added once, before the loop; as in the fixture's render, processBlock is
    // expected to empty the buffer. The peak is taken over all 40 blocks, so the tone may take
    // time to rise.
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
        // The entry stays within 1 to numTones, so the fallback is never asked for; round 0
        // requests 1, 2 and 3.
        for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
            engine->setToneColor (1 + (round + slot) % numTones, slot);
        engine.reset();   // deliveries may still be on their way
        engine = std::make_unique<AudioEngine>();
    }

    auto other = std::make_unique<AudioEngine>();
    other->setToneColor (5, 0);
    engine.reset();       // the other keeps the catalogue alive
    // Polls for up to 200 * 10 ms, about two seconds, and stops as soon as the slot has finished.
    for (int i = 0; i < 200 && other->getToneColorSlot (0).isLoading(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_FALSE (other->getToneColorSlot (0).isLoading());
    other.reset();
}

TEST_F (EngineWithTonePack, AGoneEngineHasGivenBackItsToneColours)
{
    engine->setToneColor (4, 0);
    ASSERT_TRUE (waitUntilLoaded (0));

    auto second = std::make_unique<AudioEngine>();
    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
        for (int i = 0; i < 500 && second->getToneColorSlot (slot).isLoading(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // The reference comes from the second engine because the first is destroyed before the last
    // counts are read.
    auto& catalogue = second->getCatalogue();
    EXPECT_EQ (catalogue.getSlotUsers (4), 1);
    EXPECT_EQ (catalogue.getSlotUsers (2), 2);   // slot B of both

    engine.reset();
    // Only the first engine used entry 4, so its count drops to 0; entry 2 keeps the second engine
    // as its user.
    EXPECT_EQ (catalogue.getSlotUsers (4), 0);
    EXPECT_EQ (catalogue.getSlotUsers (2), 1);
    EXPECT_EQ (catalogue.getSlotUsers (1), 1);
}

TEST_F (EngineWithTonePack, AToneColorPickedOverBeforeItLoadedNeverStays)
{
    for (int slot = 0; slot < AudioEngine::numSlots; ++slot)
        ASSERT_TRUE (waitUntilLoaded (slot));

    // There is no wait between the two requests, so 4 may still be loading when 5 replaces it.
    engine->setToneColor (4, 0);
    engine->setToneColor (5, 0);
    ASSERT_TRUE (waitUntilLoaded (0));
    std::this_thread::sleep_for (std::chrono::milliseconds (50));   // a late delivery of 4 too

    EXPECT_EQ (loaded (0), 5);
    auto& catalogue = engine->getCatalogue();
    EXPECT_EQ (catalogue.getSlotUsers (4), 0);
    EXPECT_EQ (catalogue.getSlotUsers (5), 1);
    EXPECT_EQ (catalogue.getSlotUsers (1), 0);   // slot A's previous tone colour was given back
}

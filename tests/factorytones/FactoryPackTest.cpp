/*
 * Loads the factory pack through the catalogue and measures how its tones sound. The fixture
 * writes the pack list before it creates the catalogue, and load turns the catalogue's callback
 * into a plain return value. One test checks names, icons and groups; the others render notes and
 * compare features such as level, attack, decay and brightness, first for single tones and then
 * for morphs of three.
 */
#include "engine/catalogue/ToneColorManager.h"
#include "tests/catalogue/RecordingCallback.h"
#include "tests/support/TemporaryHome.h"
#include "tools/factorytones/ToneRender.h"

#include <gtest/gtest.h>

// The factory tone pack as a user's machine sees it once installed: listed in "Tonepacks.xml",
// scanned into groups, loaded, and played. Its sounds must be real and clearly different.
namespace
{
    class FactoryPack : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto list = home.common().getChildFile ("Morvellan/Tonepacks.xml");
            ASSERT_TRUE (list.getParentDirectory().createDirectory());
            // The macro is joined to its neighbours by the compiler, so the build has to define it
            // as a quoted string.
            ASSERT_TRUE (list.replaceWithText ("<TONEPACKS><TONEPACK location=\"" VANDRELL_FACTORY_PACK "\"/></TONEPACKS>"));
            catalogue = std::make_unique<ToneColorManager>();
        }

        // Requests a tone and blocks, up to a limit, until the callback has signalled the record.
        // The result may be null and is not owned by the caller.
        ToneColor* load (int index)
        {
            DeliveryRecord record;
            catalogue->requestToneColor (index, std::make_unique<RecordingCallback> (record));
            record.done.wait (10000);
            return record.delivered.load();
        }

        // Declared first and so destroyed last, after the catalogue and JUCE.
        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI juce;
        std::unique_ptr<ToneColorManager> catalogue;
    };

    // In catalogue order. The catalogue counts from 1 and this array from 0, hence the i - 1 in
    // the tests.
    const juce::StringArray expectedNames { "Bowed String", "Plucked String", "Sung Ah", "Breathy Flute", "Pipe Organ", "Struck Bell" };
    const juce::StringArray percussive { "Plucked String", "Struck Bell" };
}

TEST_F (FactoryPack, IsCataloguedInItsGroupsWithIcons)
{
    ASSERT_EQ (catalogue->getNumEntries(), expectedNames.size());
    for (int i = 1; i <= catalogue->getNumEntries(); ++i)
    {
        EXPECT_EQ (catalogue->getToneColorName (i), expectedNames[i - 1]);
        EXPECT_TRUE (catalogue->getToneColorIcon (i).isValid()) << i;
        EXPECT_EQ (catalogue->findToneColorByLegacyId (i), i);
    }

    const auto& root = catalogue->getRootGroup();
    ASSERT_EQ (root.subGroups.size(), 1u);
    const auto& factory = *root.subGroups[0];
    EXPECT_EQ (factory.name, "Vandrell Factory");
    EXPECT_TRUE (factory.icon.isValid());
    // Three sections of two entries make up the six tones.
    ASSERT_EQ (factory.subGroups.size(), 3u);
    for (const auto& section : factory.subGroups)
    {
        EXPECT_TRUE (section->isSection) << section->name;
        EXPECT_TRUE (section->icon.isValid()) << section->name;
        EXPECT_EQ (section->entries.size(), 2u) << section->name;
    }
}

TEST_F (FactoryPack, EverySoundPlaysAndEachIsDistinct)
{
    struct Measured
    {
        juce::String name;
        ToneRender::Features features;
    };
    std::vector<Measured> sounds;
    ToneRender::Note note;
    for (int i = 1; i <= catalogue->getNumEntries(); ++i)
    {
        auto* toneColor = load (i);
        ASSERT_NE (toneColor, nullptr) << i;
        for (const auto key : { 36, 60, 84 })
        {
            note.key = key;
            // The same tone in all three places, so the morph weights cannot mix in another sound.
            const auto f = ToneRender::measure (ToneRender::render ({ toneColor, toneColor, toneColor }, note), note);
            EXPECT_TRUE (f.finite) << expectedNames[i - 1] << " " << key;
            EXPECT_GT (f.rmsHeld, 0.01f) << expectedNames[i - 1] << " " << key;
            EXPECT_LT (f.peak, 0.8f) << expectedNames[i - 1] << " " << key;
        }
        // The loop leaves the key at 84. The features kept for comparison come from key 60 for
        // each tone, so a difference between two tones is not one of pitch.
        note.key = 60;
        sounds.push_back ({ expectedNames[i - 1], ToneRender::measure (ToneRender::render ({ toneColor, toneColor, toneColor }, note), note) });
    }

    for (const auto& sound : sounds)
    {
        const auto struck = percussive.contains (sound.name);
        // Works in both directions: a percussive tone has to fall by more than 10 dB while held,
        // and any other tone must not.
        EXPECT_EQ (sound.features.heldDecayDb < -10.0f, struck) << sound.name << " " << sound.features.heldDecayDb;
        // The organ starts as fast as the struck sounds but does not decay, so it appears in this
        // condition only.
        EXPECT_EQ (sound.features.attackSeconds < 0.03f, struck || sound.name == "Pipe Organ") << sound.name;
    }

    // Brightness, onset and decay together tell every pair apart.
    const auto distance = [] (const ToneRender::Features& a, const ToneRender::Features& b)
    {
        // Each term is scaled so that 1 is a clear difference: an octave of spectral centroid, 0.1
        // s of attack or 10 dB of decay. The limit of 0.25 is thus reached by a quarter octave, 25
        // ms or 2.5 dB alone, or by smaller differences together.
        const auto brightness = std::log2 (a.centroidHz / b.centroidHz);
        const auto onset = 10.0f * (a.attackSeconds - b.attackSeconds);
        const auto decay = (a.heldDecayDb - b.heldDecayDb) / 10.0f;
        return std::sqrt (brightness * brightness + onset * onset + decay * decay);
    };
    // Starting j after i compares each pair once: 15 pairs for six tones.
    for (size_t i = 0; i < sounds.size(); ++i)
        for (size_t j = i + 1; j < sounds.size(); ++j)
            EXPECT_GT (distance (sounds[i].features, sounds[j].features), 0.25f) << sounds[i].name << " / " << sounds[j].name;
}

TEST_F (FactoryPack, MorphsBetweenTheSoundsStayFinite)
{
    std::vector<ToneColor*> tones;
    for (int i = 1; i <= catalogue->getNumEntries(); ++i)
        tones.push_back (load (i));
    ToneRender::Note note;
    note.weights = { 0.4f, 0.35f, 0.25f };
    // Neighbouring triples, four for six tones. Writing i + 2 on the left avoids the unsigned
    // wrap-around that size() - 2 would have with fewer than two tones.
    for (size_t i = 0; i + 2 < tones.size(); ++i)
    {
        const auto f = ToneRender::measure (ToneRender::render ({ tones[i], tones[i + 1], tones[i + 2] }, note), note);
        EXPECT_TRUE (f.finite) << i;
        EXPECT_GT (f.rmsHeld, 0.005f) << i;
        EXPECT_LT (f.peak, 0.8f) << i;
    }
}

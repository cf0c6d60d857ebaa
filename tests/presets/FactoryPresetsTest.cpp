/*
 * Checks the factory presets in three steps: as files on disk, as items in the preset browser, and
 * as JSON source with faults in it. The built .prs files are decoded through BinaryXml and Patch
 * and compared with a fresh parse of the source they were made from. The browser test copies those
 * files into the fixture's factory folder and lets a manager find them. The paths come from build
 * definitions, so the presets must have been built before these tests run.
 */
#include "PresetFixture.h"
#include "engine/state/BinaryXml.h"
#include "tools/presetpack/FactoryPresetBuilder.h"

namespace
{
    const juce::File source (VANDRELL_FACTORY_PRESET_SOURCE);
    const juce::File builtPack (VANDRELL_FACTORY_PACK_DIR);
    const juce::File builtPresets (VANDRELL_FACTORY_PRESETS_DIR);
    const juce::File installedPack ("/opt/Morvellan/TonePacks/Factory");

    // The tone identifiers compared below carry the installed path, not the build path, so
    // installedPack has to match the one the presets were built with.
    std::vector<FactoryPresetBuilder::Preset> parseSource (juce::String& error)
    {
        return FactoryPresetBuilder::parse (source.loadFileAsString(), builtPack, installedPack, error);
    }
}

TEST (FactoryPresets, EveryBuiltPresetReadsBackAsItsSource)
{
    juce::String error;
    const auto presets = parseSource (error);
    ASSERT_FALSE (presets.empty()) << error;
    // The loop below would pass on a short list without checking much, hence the lower bound.
    ASSERT_GE (presets.size(), 5u);

    const auto names = FactoryPresetBuilder::parameterNames();
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        const auto file = (preset.folder.isEmpty() ? builtPresets : builtPresets.getChildFile (preset.folder)).getChildFile (preset.name + ".prs");
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        const auto element = BinaryXml::read (data.getData(), data.getSize());
        ASSERT_NE (element, nullptr);
        const auto patch = Patch::fromXml (*element, Patch(), names);
        ASSERT_TRUE (patch.has_value());
        EXPECT_EQ (patch->parameters, preset.patch.parameters);
        EXPECT_EQ (patch->toneColorIds, preset.patch.toneColorIds);
        EXPECT_EQ (patch->monophonic, preset.patch.monophonic);
        // An identifier is the tone file's path without its leading slash and with "*" between the
        // parts, so /opt/Morvellan/TonePacks/Factory becomes "opt*Morvellan*TonePacks*Factory*".
        for (const auto& id : patch->toneColorIds)
            EXPECT_TRUE (id.startsWith ("opt*Morvellan*TonePacks*Factory*") && id.endsWith (".tone")) << id;
    }
}

TEST_F (PresetFixture, FactoryPresetsAppearInTheFactoryFolder)
{
    // The copy comes before the manager is made, because getFactoryFolderItem gives null when
    // there is no factory content to show.
    ASSERT_TRUE (builtPresets.copyDirectoryTo (factoryFolder()));
    auto manager = makeManager();
    ASSERT_NE (manager->getFactoryFolderItem(), nullptr);
    // No user preset is written in this test, so the preset chosen here has to come from the
    // factory folder.
    manager->restoreCurrentPreset ("*");
    ASSERT_NE (manager->getCurrentPreset(), nullptr);
    EXPECT_TRUE (manager->getCurrentPresetId().startsWith (factoryRoot + "/"));

    auto* current = dynamic_cast<PresetManager::FileItem*> (manager->getCurrentPreset());
    ASSERT_NE (current, nullptr);
    juce::MemoryBlock data;
    ASSERT_TRUE (current->getFile().loadFileAsData (data));
    const auto element = BinaryXml::read (data.getData(), data.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Vandrell_Parameters");
}

TEST (FactoryPresets, SourceErrorsAreReported)
{
    // Each error is only a fragment of the expected message, enough to show that it names the
    // offending part. "Atack" fails by its spelling, for instance, and "Attack" by its value of
    // 1.5.
    const struct { const char* json; const char* error; } rows[] = {
        { "{}", "no \"presets\"" },
        { "{ \"presets\": [ { \"name\": \"A\", \"tones\": [\"SungAh\", \"SungAh\"] } ] }", "three tones" },
        { "{ \"presets\": [ { \"name\": \"A\", \"tones\": [\"SungAh\", \"SungAh\", \"Nothing\"] } ] }", "no Nothing.tone" },
        { "{ \"presets\": [ { \"name\": \"A\", \"tones\": [\"SungAh\", \"SungAh\", \"../SungAh\"] } ] }", "no ../SungAh.tone" },
        { "{ \"presets\": [ { \"name\": \"../A\", \"tones\": [\"SungAh\", \"SungAh\", \"SungAh\"] } ] }", "plain file names" },
        { "{ \"presets\": [ { \"name\": \"A\", \"folder\": \"~x\", \"tones\": [\"SungAh\", \"SungAh\", \"SungAh\"] } ] }", "plain file names" },
        { "{ \"presets\": [ { \"name\": \"A\", \"tones\": [\"SungAh\", \"SungAh\", \"SungAh\"], \"parameters\": { \"Atack\": 0.5 } } ] }", "\"Atack\"" },
        { "{ \"presets\": [ { \"name\": \"A\", \"tones\": [\"SungAh\", \"SungAh\", \"SungAh\"], \"parameters\": { \"MasterVolume\": 0.5 } } ] }", "\"MasterVolume\"" },
        { "{ \"presets\": [ { \"name\": \"A\", \"tones\": [\"SungAh\", \"SungAh\", \"SungAh\"], \"parameters\": { \"Attack\": 1.5 } } ] }", "\"Attack\"" },
    };
    for (const auto& row : rows)
    {
        juce::String error;
        // One fault empties the whole result; no partial list of presets comes back.
        EXPECT_TRUE (FactoryPresetBuilder::parse (row.json, builtPack, installedPack, error).empty()) << row.json;
        EXPECT_TRUE (error.contains (row.error)) << row.json << " -> " << error;
    }
}

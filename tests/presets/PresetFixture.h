#pragma once

#include "presets/manager/PresetTreeItems.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <stdexcept>

using Morvellan::Misc::PresetManager;

// Stands in for the engine: the bytes of a loaded preset are recorded as text, and loading marks
// the sound as changed the way the engine's setters do. Bytes containing "refused" (a file of that
// name holds its own path) are refused, as the engine refuses what is not a patch.
struct FakeClient : PresetManager::PresetClient
{
    juce::String dataToSave = "saved sound";
    juce::String newPresetName = "Piano Strings Pad";
    juce::StringArray loaded;

    void getPresetData (juce::MemoryBlock& destination) override
    {
        destination.replaceAll (dataToSave.toRawUTF8(), dataToSave.getNumBytesAsUTF8());
    }
    bool loadPresetData (const juce::MemoryBlock& bytes) override
    {
        if (bytes.toString().contains ("refused"))
            return false;
        loaded.add (bytes.toString());
        if (presetManager != nullptr)
            presetManager->setPresetChanged (true);
        return true;
    }
    juce::String getNewPresetName() override { return newPresetName; }
};

struct RecordingNotifier : Morvellan::Misc::WarningNotifier
{
    juce::StringArray warnings;
    void showWarning (const juce::String& title, const juce::String& message) override { warnings.add (title + ": " + message); }
};

struct RecordingNameEditorHost : PresetManager::NameEditorHost
{
    juce::StringArray opened;
    void openNameEditor (PresetManager::FileRepresentingItem& item) override { opened.add (item.getItemIdentifierString()); }
};

// A temporary HOME and common folder with preset trees written from relative paths: a path
// ending in "/" is a folder, anything else a file whose content is its own path.
class PresetFixture : public ::testing::Test
{
public:
    juce::ScopedJuceInitialiser_GUI gui;
    Morvellan::Testing::TemporaryHome home;
    FakeClient client;
    RecordingNotifier notifier;
    RecordingNameEditorHost nameEditors;

    juce::File factoryFolder() const { return home.common().getChildFile ("Morvellan/Presets/Vandrell"); }
    juce::File userFolder() const { return home.home().getChildFile (".config/Morvellan/Presets/Vandrell"); }

    static void write (const juce::File& root, std::initializer_list<const char*> paths)
    {
        ASSERT_TRUE (root.createDirectory().wasOk());
        for (juce::String path : paths)
        {
            auto file = root.getChildFile (path);
            if (path.endsWithChar ('/'))
                ASSERT_TRUE (file.createDirectory().wasOk());
            else
                ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (path));
        }
    }

    std::unique_ptr<PresetManager> makeManager()
    {
        auto manager = std::make_unique<PresetManager> (client, "Vandrell");
        manager->setWarningNotifier (&notifier);
        manager->setNameEditorHost (&nameEditors);
        return manager;
    }

    // Every item's identifier in tree order.
    static juce::StringArray describe (juce::TreeViewItem& root)
    {
        juce::StringArray ids;
        for (int i = 0; i < root.getNumSubItems(); ++i)
        {
            ids.add (root.getSubItem (i)->getItemIdentifierString());
            ids.addArray (describe (*root.getSubItem (i)));
        }
        return ids;
    }

    template <typename Type = PresetManager::PresetTreeItemBase>
    static Type& itemAs (PresetManager& manager, const juce::String& id)
    {
        auto* typed = dynamic_cast<Type*> (manager.findItemById (id));
        if (typed == nullptr)
            throw std::runtime_error (("no such item: " + id).toStdString());
        return *typed;
    }

    static juce::StringArray ids (std::initializer_list<juce::String> list)
    {
        juce::StringArray result;
        for (const auto& s : list)
            result.add (s);
        return result;
    }

    juce::String lastLoaded() const { return client.loaded.isEmpty() ? juce::String() : client.loaded[client.loaded.size() - 1]; }
};

inline const juce::String userRoot = "/PresetFiles/User Presets";
inline const juce::String factoryRoot = "/PresetFiles/Factory Presets";

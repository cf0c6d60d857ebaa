// Feeds arbitrary text to what the preset manager takes from saved states and documents: the
// favourites document, restored identifiers and names typed by the user. No file may ever appear
// outside the user preset folder.
#include "platform/SafeXml.h"
#include "platform/Utf8Text.h"
#include "presets/manager/PresetTreeItems.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/FuzzSeeds.h"

#include <cstdlib>
#include <filesystem>

using Morvellan::Misc::PresetManager;

namespace
{
    struct NullClient : PresetManager::PresetClient
    {
        void getPresetData (juce::MemoryBlock& destination) override { destination.replaceAll ("x", 1); }
        bool loadPresetData (const juce::MemoryBlock&) override { return true; }
        juce::String getNewPresetName() override { return "p"; }
    };

    struct Silent : Morvellan::Misc::WarningNotifier
    {
        void showWarning (const juce::String&, const juce::String&) override {}
    };

    struct World
    {
        Morvellan::Testing::TemporaryHome home;
        NullClient client;
        Silent silent;

        juce::File userFolder() const { return home.home().getChildFile (".config/Morvellan/Presets/Vandrell"); }

        // Everything below HOME and the common folder, except the user preset folder's contents.
        int filesOutsideUserFolder() const
        {
            int count = 0;
            for (const auto& root : { home.home(), home.common() })
                for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
                    if (! f.isAChildOf (userFolder()))
                        ++count;
            return count;
        }
    };

    // Never destroyed, so that nothing of JUCE runs during static destruction. Only the
    // temporary folders are removed at exit.
    std::string temporaryRoot;

    World& world()
    {
        static World* w = [] {
            auto* created = new World();
            temporaryRoot = created->home.home().getParentDirectory().getFullPathName().toStdString();
            std::atexit ([] { std::error_code ignored; std::filesystem::remove_all (temporaryRoot, ignored); });
            return created;
        }();
        return *w;
    }

    void writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        folder.getChildFile ("favourites").replaceWithText (
            "<FAVORITES><FAVLIST name=\"Default\" type=\"Presets\"><Preset id=\"/PresetFiles/User Presets/A/a\"/></FAVLIST></FAVORITES>\n"
            "/PresetFiles/User Presets/A/a\n/PresetFiles/User Presets/A\nNew Name\n");
        folder.getChildFile ("names").replaceWithText ("<x/>\n../up\n~user\n.\n/Favorites/a\n");
    }
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    Morvellan::Testing::writeSeedsIfAsked (*argc, *argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The favourites document reaches this code only as parsed XML, read from well-formed text.
    const auto text = Morvellan::Platform::utf8Text ((const char*) data, size);
    if (! text.has_value())
        return 0;

    auto& w = world();
    w.userFolder().deleteRecursively();
    w.userFolder().getChildFile ("A").createDirectory();
    w.userFolder().getChildFile ("A/a.prs").replaceWithText ("a");
    w.userFolder().getChildFile ("b.prs").replaceWithText ("b");
    const int outsideBefore = w.filesOutsideUserFolder();

    {
        PresetManager manager (w.client, "Vandrell");
        manager.setWarningNotifier (&w.silent);

        const auto lines = juce::StringArray::fromLines (*text);
        if (auto document = Morvellan::Platform::parseXmlText (lines[0]))
            manager.getFavoriteList().loadFromXml (*document);

        for (int i = 1; i < lines.size(); ++i)
        {
            manager.restoreCurrentPreset (lines[i]);
            manager.restoreActiveUserFolder (lines[i]);
            if (auto* item = dynamic_cast<PresetManager::FileRepresentingItem*> (manager.findItemById ("/PresetFiles/User Presets/b")))
                item->rename (lines[i]);
            if (auto* item = dynamic_cast<PresetManager::FileRepresentingItem*> (manager.findItemById ("/PresetFiles/User Presets/A")))
                item->rename (lines[i]);
            manager.saveNewPreset();
        }

        juce::XmlElement document ("FAVORITES");
        manager.getFavoriteList().saveToXml (document);
    }

    if (w.filesOutsideUserFolder() != outsideBefore)
        std::abort();
    return 0;
}

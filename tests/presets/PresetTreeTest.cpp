/*
 * Checks how preset folders on disk become a tree of items, and how items are found by identifier,
 * walked with next and previous, and loaded. Tests write files, links or special files first, make
 * the manager, then compare the identifiers from describe() or the bytes that the fake client
 * recorded. Order in the tree matters throughout: it decides which item an ambiguous identifier
 * finds, where a walk goes next and which preset is first at start-up.
 */
#include "PresetFixture.h"

#include <fstream>
#include <functional>
#include <sys/stat.h>

using FileItem = PresetManager::FileItem;
using DirectoryItem = PresetManager::DirectoryItem;

TEST_F (PresetFixture, ScanListsFoldersFirstThenPresetsByCodePoint)
{
    // Deep.PRS shows that the extension is matched without regard to case, and readme.txt is left
    // out. Identifiers drop the text from the dot on, for folders too, so My.Folder becomes My,
    // while a file named just .prs keeps its name.
    write (factoryFolder(), { "Bass/Warm.prs", "Bass/Deep.PRS", "Piano/", "Piano.prs", "readme.txt", "b.prs", "A.prs", ".hidden.prs", ".prs" });
    write (userFolder(), { "My.Folder/x.prs" });
    auto manager = makeManager();

    // By code point the dot (0x2e) sorts before A (0x41), and P (0x50) before b (0x62), so
    // capitals come ahead of small letters.
    EXPECT_EQ (describe (manager->getRootItem()), ids ({
        factoryRoot,
        factoryRoot + "/Bass", factoryRoot + "/Bass/Deep", factoryRoot + "/Bass/Warm",
        factoryRoot + "/Piano",
        factoryRoot + "/.hidden", factoryRoot + "/.prs", factoryRoot + "/A", factoryRoot + "/Piano", factoryRoot + "/b",
        userRoot, userRoot + "/My", userRoot + "/My/x" }));

    // The folder Piano comes before the preset Piano, so its identifier finds the folder.
    EXPECT_NE (dynamic_cast<DirectoryItem*> (manager->findItemById (factoryRoot + "/Piano")), nullptr);
    EXPECT_EQ (manager->getFactoryFolderItem()->getSubItem (0)->getUniqueName(), "Bass");
    EXPECT_TRUE (itemAs<FileItem> (*manager, factoryRoot + "/b").isReadOnly());
    EXPECT_FALSE (itemAs<FileItem> (*manager, userRoot + "/My/x").isReadOnly());
}

TEST_F (PresetFixture, MissingFoldersAndLinkLoops)
{
    write (userFolder(), { "Sub/a.prs" });
    // Sub/Loop points back at the user folder and Self at itself. A scan that kept following the
    // first would descend through Sub/Loop/Sub/Loop again and again.
    ASSERT_TRUE (userFolder().createSymbolicLink (userFolder().getChildFile ("Sub/Loop"), false));
    const auto self = userFolder().getChildFile ("Self");
    ASSERT_TRUE (juce::File::createSymbolicLink (self, self.getFullPathName(), false));
    auto manager = makeManager();

    EXPECT_EQ (manager->getFactoryFolderItem(), nullptr);
    EXPECT_EQ (manager->getRootItem().getNumSubItems(), 1);
    EXPECT_EQ (describe (manager->getRootItem()), ids ({ userRoot, userRoot + "/Sub", userRoot + "/Sub/a" }));
}

TEST_F (PresetFixture, EntriesWhoseNamesAreNotTextAreSkipped)
{
    // Found by fuzzing: JUCE's folder listing overflowed the heap on overlong UTF-8 in a name.
    const std::string overlong = "\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc\xc0\xbc";
    write (userFolder(), { "a.prs", "Sub/b.prs" });
    // These names are made from raw bytes with the standard library and mkdir, because write()
    // would pass them through juce::String. The badly named folder holds a preset, which must be
    // left out with it.
    const auto user = userFolder().getFullPathName().toStdString() + "/";
    std::ofstream (user + "x" + overlong + ".prs") << "x";
    ASSERT_EQ (mkdir ((user + "f" + overlong).c_str(), 0755), 0);
    std::ofstream (user + "f" + overlong + "/c.prs") << "c";
    auto manager = makeManager();

    EXPECT_EQ (describe (manager->getRootItem()), ids ({ userRoot, userRoot + "/Sub", userRoot + "/Sub/b", userRoot + "/a" }));
}

TEST_F (PresetFixture, UserFolderIsCreatedWhenMissing)
{
    auto manager = makeManager();
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_EQ (&manager->getActiveUserFolder(), &manager->getUserFolderItem());
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot);
    // The client's back pointer is set while the manager lives and cleared when it goes. The
    // client outlives the manager, and FakeClient uses the pointer in its next load unless it is
    // null.
    EXPECT_EQ (client.presetManager, manager.get());
    manager.reset();
    EXPECT_EQ (client.presetManager, nullptr);
}

TEST_F (PresetFixture, FindItemById)
{
    write (userFolder(), { "Bass/Warm.prs", "Lead.prs" });
    auto manager = makeManager();
    itemAs<FileItem> (*manager, userRoot + "/Lead").setFavorite (true);

    // An empty "found" means no item. The top names /PresetFiles and /Favorites find nothing by
    // themselves, a preset has nothing below it, and a top name must match whole, so /PresetFilesX
    // fails.
    const struct { juce::String id; juce::String found; } rows[] = {
        { userRoot + "/Bass/Warm", userRoot + "/Bass/Warm" },
        { userRoot + "/Bass", userRoot + "/Bass" },
        { "/Favorites/Lead", "/Favorites/Lead" },
        { userRoot + "/bass/Warm", {} },     // names are case-sensitive
        { userRoot + "/Bass/Warm/x", {} },
        { userRoot + "/Bass/Cold", {} },
        { "/PresetFiles", {} },
        { "/PresetFilesX/User Presets", {} },
        { "/Favorites", {} },
        { "PresetFiles/User Presets/Lead", {} },
        { "", {} },
    };
    for (const auto& row : rows)
    {
        auto* found = manager->findItemById (row.id);
        EXPECT_EQ (found != nullptr ? found->getItemIdentifierString() : juce::String(), row.found) << row.id;
    }
}

// Factory: E (empty), F/x, y. User: U/z, w. Presets in tree order: x, y, z, w.
TEST_F (PresetFixture, WalkWrapsAcrossFoldersAndSkipsEmptyOnes)
{
    write (factoryFolder(), { "E/", "F/x.prs", "y.prs" });
    write (userFolder(), { "U/z.prs", "w.prs" });
    auto manager = makeManager();

    // From w forwards the walk wraps to the factory tree, passes the empty E and loads F/x. From y
    // it enters U before it reaches w, as folders come first.
    const struct { juce::String start; bool backwards; juce::String loaded; } rows[] = {
        { factoryRoot + "/F/x", false, "y.prs" },
        { factoryRoot + "/y", false, "U/z.prs" },
        { userRoot + "/w", false, "F/x.prs" },
        { factoryRoot + "/F/x", true, "w.prs" },
        { userRoot + "/U/z", true, "y.prs" },
        { factoryRoot + "/y", true, "F/x.prs" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.start + (row.backwards ? " backwards" : " forwards"));
        ASSERT_TRUE (itemAs (*manager, row.start).activate());
        ASSERT_TRUE (manager->getCurrentPreset()->activateNextPreset (row.backwards));
        EXPECT_EQ (lastLoaded(), row.loaded);
    }

    // Loading a user preset makes its folder the active one; a factory preset leaves it.
    itemAs (*manager, userRoot + "/U/z").activate();
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot + "/U");
    itemAs (*manager, factoryRoot + "/y").activate();
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot + "/U");
}

TEST_F (PresetFixture, WalkInTheFavouritesStaysThereAndASinglePresetReloadsItself)
{
    write (userFolder(), { "a.prs", "b.prs", "c.prs" });
    auto manager = makeManager();
    itemAs<FileItem> (*manager, userRoot + "/c").setFavorite (true);
    itemAs<FileItem> (*manager, userRoot + "/a").setFavorite (true);

    // In the user tree c and a are also neighbours by wrapping, so the loaded bytes alone could
    // not tell the two walks apart; the /Favorites identifiers can.
    ASSERT_TRUE (itemAs (*manager, "/Favorites/c").activate());
    manager->getCurrentPreset()->activateNextPreset (false);
    EXPECT_EQ (manager->getCurrentPresetId(), "/Favorites/a");
    manager->getCurrentPreset()->activateNextPreset (true);
    EXPECT_EQ (manager->getCurrentPresetId(), "/Favorites/c");
    EXPECT_EQ (lastLoaded(), "c.prs");

    itemAs<FileItem> (*manager, userRoot + "/a").setFavorite (false);
    client.loaded.clear();
    // c is the only favourite left, so the walk comes round to its start and loads it once more.
    manager->getCurrentPreset()->activateNextPreset (false);
    EXPECT_EQ (client.loaded, ids ({ "c.prs" }));
}

TEST_F (PresetFixture, FirstPresetAtStartUp)
{
    struct Row
    {
        const char* name;
        std::function<void (PresetFixture&)> makeTree;
        juce::String loaded;
    };
    // A missing factory folder, or one with only empty folders in it, lets the search go on to the
    // user's u.prs. A factory folder with nothing in it gives no preset, even though u.prs exists.
    const Row rows[] = {
        { "no factory folder", [] (PresetFixture& f) { write (f.userFolder(), { "u.prs" }); }, "u.prs" },
        { "factory holds only empty folders",
          [] (PresetFixture& f) { write (f.factoryFolder(), { "A/", "B/C/" }); write (f.userFolder(), { "u.prs" }); }, "u.prs" },
        { "empty factory folder", [] (PresetFixture& f) { write (f.factoryFolder(), {}); write (f.userFolder(), { "u.prs" }); }, {} },
        { "folders but no preset anywhere",
          [] (PresetFixture& f) { write (f.factoryFolder(), { "A/B/", "C/" }); write (f.userFolder(), { "D/" }); }, {} },
        { "factory presets first", [] (PresetFixture& f) { write (f.factoryFolder(), { "Z/f.prs" }); write (f.userFolder(), { "u.prs" }); }, "Z/f.prs" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        factoryFolder().deleteRecursively();
        userFolder().deleteRecursively();
        client.loaded.clear();
        row.makeTree (*this);

        auto manager = makeManager();
        juce::Label label;
        struct Buttons : PresetManager::ControlButtonSet
        {
            juce::Label* l;
            juce::Button* getControlButton (int) override { return nullptr; }
            juce::Label* getPresetNameLabel() override { return l; }
        } buttons;
        // The label must be set first, since handing over the controls already writes to it.
        buttons.l = &label;
        manager->setControlButtonSet (&buttons);

        manager->restoreCurrentPreset ("*");
        EXPECT_EQ (lastLoaded(), row.loaded);
        EXPECT_EQ (manager->getCurrentPreset() != nullptr, row.loaded.isNotEmpty());
        EXPECT_FALSE (manager->isPresetChanged());
        if (row.loaded.isEmpty())
        {
            // The star comes from having no current preset, since the mark was just found clear.
            EXPECT_EQ (label.getText(), "*");
        }
    }
}

TEST_F (PresetFixture, PresetsThatAreNoRegularFilesAreNotRead)
{
    write (userFolder(), { "good.prs" });
    // Each file would trouble a plain read in its own way: a pipe without a writer blocks,
    // /dev/zero never ends, and big.prs is a regular file of 17 MiB.
    ASSERT_EQ (mkfifo (userFolder().getChildFile ("pipe.prs").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (userFolder().getChildFile ("zero.prs"), false));
    ASSERT_TRUE (userFolder().getChildFile ("big.prs").replaceWithText (juce::String::repeatedString ("x", 17 * 1024 * 1024)));
    auto manager = makeManager();
    itemAs (*manager, userRoot + "/good").activate();

    for (const char* name : { "pipe", "zero", "big" })
    {
        auto* item = manager->findItemById (userRoot + "/" + name);
        if (item == nullptr)
            continue; // not listed at all is fine too
        EXPECT_FALSE (item->activate()) << name;
        EXPECT_EQ (manager->getCurrentPresetId(), userRoot + "/good");
    }
    // FakeClient would have accepted and recorded such bytes, so the manager itself must refuse
    // them before the client is asked.
    EXPECT_EQ (client.loaded, ids ({ "good.prs" }));
}

/*
 * Runs the operations that change preset files on disk: saving, overwriting, renaming, deleting,
 * moving and creating folders. The tests write a small tree, make a manager over it, act through
 * its items, and then compare the disk with the item tree, the current preset and the active
 * folder. These have to agree after a success and stay as they were after a refusal. Activating an
 * item matters to the set-up, as it decides which folder is active and so where the next save
 * goes. Table-driven tests that alter the disk rebuild the tree for each row.
 */
#include "PresetFixture.h"

#include <functional>

using FileItem = PresetManager::FileItem;
using DirectoryItem = PresetManager::DirectoryItem;

TEST_F (PresetFixture, SavingNumbersRepeatedNamesAndLoadsTheNewPreset)
{
    write (userFolder(), { "Sub/first.prs" });
    auto manager = makeManager();

    manager->saveNewPreset(); // no current preset and nothing remembered
    // With no name to go by, the file is just the extension, and here the identifier keeps ".prs",
    // which it drops for other presets.
    EXPECT_TRUE (userFolder().getChildFile (".prs").existsAsFile());
    EXPECT_EQ (manager->getCurrentPresetId(), userRoot + "/.prs");

    itemAs (*manager, userRoot + "/Sub/first").activate(); // Sub becomes the active folder
    // The first save takes the plain name and numbering starts at 2. Sub stays the active folder
    // throughout, so the three names collide with one another there.
    for (const juce::String expected : { "Piano Strings Pad", "Piano Strings Pad(2)", "Piano Strings Pad(3)" })
    {
        // The mark is set before each save so that finding it cleared afterwards proves something.
        manager->setPresetChanged (true);
        manager->saveNewPreset();
        EXPECT_EQ (userFolder().getChildFile ("Sub/" + expected + ".prs").loadFileAsString(), "saved sound") << expected;
        EXPECT_EQ (manager->getCurrentPresetId(), userRoot + "/Sub/" + expected);
        EXPECT_FALSE (manager->isPresetChanged());
        // Each save opens a name editor, so the newest one is the last in the list.
        EXPECT_EQ (nameEditors.opened[nameEditors.opened.size() - 1], userRoot + "/Sub/" + expected);
    }
    // The client's last load is the saved content, so the new preset was loaded after it was
    // written.
    EXPECT_EQ (lastLoaded(), "saved sound");
    EXPECT_TRUE (notifier.warnings.isEmpty());
}

TEST_F (PresetFixture, SavedNamesStayInsideTheActiveFolder)
{
    write (userFolder(), { "a.prs" });
    auto manager = makeManager();
    itemAs (*manager, userRoot + "/a").activate();

    // Separators turn into "-" and a leading "~" is dropped before ".prs" is added: "../escape"
    // becomes "..-escape.prs". A proposed ".." ends up as the ordinary file name "...prs".
    const struct { const char* proposed; const char* file; } rows[] = {
        { "../escape", "..-escape.prs" },
        { "~root", "root.prs" },
        { "a/b\\c", "a-b-c.prs" },
        { "..", "...prs" },
    };
    for (const auto& row : rows)
    {
        client.newPresetName = row.proposed;
        manager->saveNewPreset();
        EXPECT_TRUE (userFolder().getChildFile (row.file).existsAsFile()) << row.proposed;
    }
    // Five is a.prs plus the four saved files. The search is recursive and includes hidden files,
    // so a stray sub-folder would raise the count and the names that begin with a dot are not
    // missed.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 5);
    EXPECT_FALSE (userFolder().getParentDirectory().getChildFile ("escape.prs").exists());
}

// A failed save reports the error and leaves the tree, the current preset and the mark alone.
TEST_F (PresetFixture, FailedSaveChangesNothing)
{
    // One way to make a save fail, applied once the tree stands and a preset is current.
    struct Row
    {
        const char* name;
        std::function<bool (PresetFixture&)> breakIt; // false when the fault cannot be made here
    };
    const Row rows[] = {
        { "empty preset data", [] (PresetFixture& f) { f.client.dataToSave = {}; return true; } },
        { "folder gone and replaced by a file",
          [] (PresetFixture& f) { f.userFolder().getChildFile ("Sub").deleteRecursively(); return f.userFolder().getChildFile ("Sub").replaceWithText ("x"); } },
        { "read-only folder", [] (PresetFixture& f) {
              const auto sub = f.userFolder().getChildFile ("Sub");
              return sub.setReadOnly (true) && ! sub.hasWriteAccess(); // permissions do not stop root
          } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Write permission comes back first, because files inside a read-only folder cannot be
        // deleted. This keeps the rows independent of their order.
        userFolder().getChildFile ("Sub").setReadOnly (false);
        userFolder().deleteRecursively();
        write (userFolder(), { "Sub/kept.prs" });
        // The row with empty preset data clears this, so it is set again for the others.
        client.dataToSave = "saved sound";
        notifier.warnings.clear();
        auto manager = makeManager();
        // Makes Sub the active folder, which is the one the rows break.
        itemAs (*manager, userRoot + "/Sub/kept").activate();
        manager->setPresetChanged (true);
        // Taken before the fault is made, so it describes the tree as the manager knew it.
        const auto treeBefore = describe (manager->getRootItem());

        if (! row.breakIt (*this))
            continue;
        manager->saveNewPreset();

        EXPECT_EQ (notifier.warnings, ids ({ "Write Error: File could not be written!" }));
        EXPECT_EQ (describe (manager->getRootItem()), treeBefore);
        EXPECT_EQ (manager->getCurrentPresetId(), userRoot + "/Sub/kept");
        EXPECT_TRUE (manager->isPresetChanged());
        EXPECT_FALSE (userFolder().getChildFile ("Sub/Piano Strings Pad.prs").exists());
    }
    // The last row can leave Sub read-only, which would stand in the way of removing its contents
    // later.
    userFolder().getChildFile ("Sub").setReadOnly (false);
}

TEST_F (PresetFixture, WritingReplacesTheFileWhole)
{
    write (userFolder(), { "p.prs" });
    auto manager = makeManager();
    auto& preset = itemAs<FileItem> (*manager, userRoot + "/p");

    client.dataToSave = "new content";
    EXPECT_TRUE (preset.writePresetFile());
    EXPECT_EQ (userFolder().getChildFile ("p.prs").loadFileAsString(), "new content");

    client.dataToSave = {};
    // Having nothing to write counts as a failure, and the content from the previous write
    // survives it.
    EXPECT_FALSE (preset.writePresetFile());
    EXPECT_EQ (userFolder().getChildFile ("p.prs").loadFileAsString(), "new content") << "empty data must not delete the file";
    // Hidden files are counted as well, so a temporary file whose name starts with a dot would
    // show up here.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 1)
        << "no temporary file is left behind";
}

TEST_F (PresetFixture, RenameKeepsTheExtensionAndRefusesNamesOutsideTheFolder)
{
    // A null result means the name is refused. In "a.b" the part from the dot on gives way to the
    // preset's own extension, and "Other" is taken, so it gets a number. "lead" differs from the
    // present name in case alone and is accepted, while "Lead" is no change and is refused.
    const struct { const char* newName; const char* result; } rows[] = {
        { "New", "New.prs" },
        { "a.b", "a.prs" },
        { "Other", "Other(2).prs" },
        { "lead", "lead.prs" },
        { "Lead", nullptr },
        { "", nullptr },
        { ".", nullptr },
        { "..", nullptr },
        { "../x", nullptr },
        { "a\\b", nullptr },
        { "~", nullptr },
        { "~evil", nullptr },
        { "/tmp/x", nullptr },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.newName);
        // An accepted rename alters both disk and tree, so each row starts from fresh files and a
        // new manager.
        userFolder().deleteRecursively();
        write (userFolder(), { "Sub/Lead.prs", "Sub/Other.prs" });
        auto manager = makeManager();
        auto& lead = itemAs<FileItem> (*manager, userRoot + "/Sub/Lead");
        const auto filesBefore = userFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size();

        EXPECT_EQ (lead.rename (row.newName), row.result != nullptr);
        if (row.result != nullptr)
        {
            EXPECT_EQ (lead.getFile(), userFolder().getChildFile ("Sub").getChildFile (row.result));
            EXPECT_FALSE (userFolder().getChildFile ("Sub/Lead.prs").exists());
        }
        else
        {
            EXPECT_EQ (lead.getFile(), userFolder().getChildFile ("Sub/Lead.prs"));
        }
        EXPECT_TRUE (lead.getFile().existsAsFile());
        // Sub and its two presets make three entries. An unchanged count shows that a rename
        // neither left a copy behind nor overwrote Other.prs; the line after it looks for files
        // that landed above the user folder.
        EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
        EXPECT_EQ (userFolder().getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 0);
    }
}

TEST_F (PresetFixture, RenamingAFolderRebasesItsPresetsAndResorts)
{
    // A name ending in "/" makes a folder. The item for My.Folder is called "My", and the ending
    // stays on disk through the rename, giving Abc.Folder.
    write (userFolder(), { "My.Folder/x.prs", "B/", "Z/" });
    write (factoryFolder(), { "f.prs" });
    auto manager = makeManager();
    auto& folder = itemAs<DirectoryItem> (*manager, userRoot + "/My");
    itemAs (*manager, userRoot + "/My/x").activate();

    ASSERT_TRUE (folder.rename ("Abc"));
    EXPECT_TRUE (userFolder().getChildFile ("Abc.Folder/x.prs").existsAsFile());
    EXPECT_EQ (itemAs<FileItem> (*manager, userRoot + "/Abc/x").getFile(), userFolder().getChildFile ("Abc.Folder/x.prs"));
    // The current preset and the active folder are checked by identifier, as both contain the
    // renamed folder's name and have to follow it.
    EXPECT_EQ (manager->getCurrentPresetId(), userRoot + "/Abc/x");
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot + "/Abc");
    // The folders stood as B, My, Z; under its new name the renamed one has to move to the front.
    EXPECT_EQ (manager->getUserFolderItem().getSubItem (0)->getUniqueName(), "Abc");
    // Activation reads the file, so it succeeds only if the preset's path was rebased along with
    // its folder.
    ASSERT_TRUE (itemAs (*manager, userRoot + "/Abc/x").activate());

    // Neither the top folders nor anything in the factory folder can be renamed.
    EXPECT_FALSE (manager->getUserFolderItem().rename ("Mine"));
    EXPECT_FALSE (itemAs<FileItem> (*manager, factoryRoot + "/f").rename ("g"));
    EXPECT_TRUE (factoryFolder().getChildFile ("f.prs").existsAsFile());
}

TEST_F (PresetFixture, DeletingHandsTheCurrentPresetOn)
{
    struct Row
    {
        const char* name;
        std::initializer_list<const char*> tree;
        const char* current;    // activated before the delete
        const char* deleted;
        std::function<void (PresetFixture&)> beforeDelete;
        juce::String currentAfter; // empty: no current preset
    };
    // The successor is the next preset in the tree, or the first when the last is deleted: with a
    // and b, deleting a leads to b and deleting b leads back to a. Where b's file has vanished,
    // its item is still in the tree but cannot be loaded, so no preset is current.
    const Row rows[] = {
        { "next preset takes over", { "a.prs", "b.prs" }, "/a", "/a", {}, userRoot + "/b" },
        { "wraps to the first", { "a.prs", "b.prs" }, "/b", "/b", {}, userRoot + "/a" },
        { "the only preset", { "a.prs" }, "/a", "/a", {}, {} },
        { "successor cannot be loaded", { "a.prs", "b.prs" }, "/a", "/a",
          [] (PresetFixture& f) { f.userFolder().getChildFile ("b.prs").deleteFile(); }, {} },
        { "another preset", { "a.prs", "b.prs" }, "/a", "/b", {}, userRoot + "/a" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        userFolder().deleteRecursively();
        write (userFolder(), row.tree);
        auto manager = makeManager();
        ASSERT_TRUE (itemAs (*manager, userRoot + row.current).activate());
        if (row.beforeDelete)
            row.beforeDelete (*this);

        // The delete itself succeeds in each row, even when no successor can be loaded.
        ASSERT_TRUE (itemAs<FileItem> (*manager, userRoot + row.deleted).deleteItem());
        // The row's path starts with a slash, which is cut off to get a file name relative to the
        // user folder: "/a" becomes "a.prs".
        EXPECT_FALSE (userFolder().getChildFile (juce::String (row.deleted).substring (1) + ".prs").exists());
        EXPECT_EQ (manager->findItemById (userRoot + row.deleted), nullptr);
        if (row.currentAfter.isEmpty())
        {
            EXPECT_EQ (manager->getCurrentPreset(), nullptr);
        }
        else
        {
            EXPECT_EQ (manager->getCurrentPresetId(), row.currentAfter);
        }
    }
}

TEST_F (PresetFixture, DeletingFoldersAndWhatCannotBeDeleted)
{
    write (userFolder(), { "A/B/", "A/notes.txt", "Empty/" });
    write (factoryFolder(), { "f.prs" });
    auto manager = makeManager();
    // B becomes the active folder, so deleting it has to pass that role to its parent A.
    itemAs (*manager, userRoot + "/A/B").activate();

    ASSERT_TRUE (itemAs<DirectoryItem> (*manager, userRoot + "/A/B").deleteItem());
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot + "/A");

    // A holds a file that is no preset, so the folder stays on disk and in the tree.
    EXPECT_FALSE (itemAs<DirectoryItem> (*manager, userRoot + "/A").deleteItem());
    EXPECT_NE (manager->findItemById (userRoot + "/A"), nullptr);
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot + "/A");

    EXPECT_FALSE (itemAs<FileItem> (*manager, factoryRoot + "/f").deleteItem());
    EXPECT_FALSE (manager->getUserFolderItem().deleteItem());
    EXPECT_TRUE (factoryFolder().getChildFile ("f.prs").existsAsFile());
    // An empty folder can go, in contrast to A, which the text file holds in place.
    EXPECT_TRUE (itemAs<DirectoryItem> (*manager, userRoot + "/Empty").deleteItem());
    EXPECT_FALSE (userFolder().getChildFile ("Empty").exists());
}

TEST_F (PresetFixture, MovingKeepsIdentityAndNumbersCollisions)
{
    write (userFolder(), { "A/Lead.prs", "A/Sub/", "B/Lead.prs" });
    write (factoryFolder(), { "F/" });
    auto manager = makeManager();
    // These references are used across the moves below, which works only because a move keeps the
    // same item objects and changes their paths.
    auto& lead = itemAs<FileItem> (*manager, userRoot + "/A/Lead");
    auto& a = itemAs<DirectoryItem> (*manager, userRoot + "/A");
    auto& b = itemAs<DirectoryItem> (*manager, userRoot + "/B");
    auto& sub = itemAs<DirectoryItem> (*manager, userRoot + "/A/Sub");
    lead.activate(); // A is now active

    // B already has a Lead, so the moved file becomes Lead(2). The preset stays current, under its
    // new identifier.
    ASSERT_TRUE (lead.moveTo (b));
    EXPECT_TRUE (userFolder().getChildFile ("B/Lead(2).prs").existsAsFile());
    EXPECT_EQ (manager->getCurrentPreset(), &lead);
    EXPECT_EQ (manager->getCurrentPresetId(), userRoot + "/B/Lead(2)");

    // With Sub active, moving its parent A shows that the active folder is followed through a move
    // of something above it.
    sub.activate();
    ASSERT_TRUE (a.moveTo (b));
    EXPECT_EQ (&manager->getActiveUserFolder(), &sub);
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot + "/B/A/Sub");
    EXPECT_EQ (sub.getFile(), userFolder().getChildFile ("B/A/Sub"));
    EXPECT_TRUE (userFolder().getChildFile ("B/A/Sub").isDirectory());

    // The rows rely on the moves above: A now lies in B with Sub still inside it, so B is the
    // folder A is already in and Sub lies beneath A.
    const struct { const char* name; PresetManager::FileRepresentingItem* moved; DirectoryItem* destination; } refused[] = {
        { "into its own sub-folder", &a, &sub },
        { "into itself", &a, &a },
        { "into the folder it is in", &a, &b },
        { "into the factory folder", &lead, manager->getFactoryFolderItem() },
        { "a top folder", &manager->getUserFolderItem(), &itemAs<DirectoryItem> (*manager, factoryRoot + "/F") },
    };
    const auto treeBefore = describe (manager->getRootItem());
    for (const auto& row : refused)
        EXPECT_FALSE (row.moved->moveTo (*row.destination)) << row.name;
    EXPECT_EQ (describe (manager->getRootItem()), treeBefore);
}

TEST_F (PresetFixture, CreatingAFolderMakesItActive)
{
    // The default name is taken in advance, which forces the new folder to be numbered.
    write (userFolder(), { "New Folder/" });
    auto manager = makeManager();

    auto* created = manager->getUserFolderItem().createSubFolder();
    ASSERT_NE (created, nullptr);
    EXPECT_TRUE (userFolder().getChildFile ("New Folder(2)").isDirectory());
    // The same object is expected, not just an equal name, so the next save would go into the new
    // folder.
    EXPECT_EQ (&manager->getActiveUserFolder(), created);
    EXPECT_EQ (nameEditors.opened, ids ({ userRoot + "/New Folder(2)" }));
    // Nothing was written to the factory folder here, so there is no item for it.
    EXPECT_EQ (manager->getFactoryFolderItem(), nullptr);
}

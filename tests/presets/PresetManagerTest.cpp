/*
 * Checks that the preset manager keeps its current preset, changed mark, control buttons and
 * active user folder in step. Tests that need presets write them before makeManager, then act
 * through the tree, the buttons or the restore calls. The fake client records the bytes it
 * accepts, so loading a written preset shows up as that file's relative path. Controls declared
 * after the manager are destroyed before it, so those tests also end by taking the controls from a
 * living manager.
 */
#include "PresetFixture.h"

#include <thread>

using FileItem = PresetManager::FileItem;

namespace
{
    // The index order is reload, previous, next, save; an index outside 0 to 3 gives nullptr
    // instead of reading past the array.
    struct EditorControls : PresetManager::ControlButtonSet
    {
        juce::TextButton reload, previous, next, save;
        juce::Label label;
        juce::Button* getControlButton (int index) override
        {
            juce::Button* buttons[] = { &reload, &previous, &next, &save };
            return juce::isPositiveAndBelow (index, 4) ? buttons[index] : nullptr;
        }
        juce::Label* getPresetNameLabel() override { return &label; }
    };
}

TEST_F (PresetFixture, LabelAndReloadFollowTheCurrentPresetAndMark)
{
    write (userFolder(), { "a.prs", "b.prs" });
    auto manager = makeManager();
    EditorControls controls;
    manager->setControlButtonSet (&controls);
    EXPECT_EQ (manager->getPresetNameLabel(), &controls.label);
    EXPECT_EQ (controls.label.getText(), "*");
    EXPECT_FALSE (controls.reload.isEnabled());

    itemAs (*manager, userRoot + "/a").activate();
    EXPECT_EQ (controls.label.getText(), "a");
    EXPECT_FALSE (controls.reload.isEnabled());

    // From another thread the mark is only stored; the label follows on the next refresh.
    std::thread audio ([&] { manager->setPresetChanged (true); });
    // The join finishes the store before the checks, so the unchanged label shows that the thread
    // did not touch it, not that it had yet to run.
    audio.join();
    EXPECT_TRUE (manager->isPresetChanged());
    EXPECT_EQ (controls.label.getText(), "a");
    manager->refreshControls();
    EXPECT_EQ (controls.label.getText(), "*a");
    EXPECT_TRUE (controls.reload.isEnabled());

    // Buttons: Next, Previous, Reload (reloads and clears the mark), Save.
    const struct { juce::Button* button; const char* loaded; const char* current; } clicks[] = {
        { &controls.next, "b.prs", "b" },
        { &controls.previous, "a.prs", "a" },
        { &controls.reload, "a.prs", "a" },
        { &controls.save, "saved sound", "Piano Strings Pad" },
    };
    // The rows build on each other: from a, Next gives b, Previous returns to a and Reload keeps
    // a. Save writes the client's bytes and loads the new file, hence "saved sound".
    for (const auto& click : clicks)
    {
        manager->setPresetChanged (true);
        manager->buttonClicked (click.button);
        EXPECT_EQ (lastLoaded(), click.loaded);
        EXPECT_EQ (controls.label.getText(), click.current);
        // FakeClient sets the mark while it loads, so a clear mark here means the manager clears
        // it after the load, not just before.
        EXPECT_FALSE (manager->isPresetChanged());
    }

    // The editor may go away before the manager.
    {
        EditorControls shortLived;
        manager->setControlButtonSet (&shortLived);
    }
    EXPECT_EQ (manager->getPresetNameLabel(), nullptr);
    manager->setPresetChanged (true);
    manager->refreshControls();
}

// A file its client refuses never becomes current: the label, the mark, Reload and the preset
// that the state stores stay as they were, whether it is chosen in the tree or by Next.
TEST_F (PresetFixture, ARefusedPresetChangesNothing)
{
    write (userFolder(), { "a.prs", "b refused.prs" });
    auto manager = makeManager();
    EditorControls controls;
    manager->setControlButtonSet (&controls);
    ASSERT_TRUE (itemAs (*manager, userRoot + "/a").activate());
    manager->setPresetChanged (true);
    manager->refreshControls();

    // The refused file is the only other preset, so Next must try it. A click returns nothing, so
    // that entry returns false to fit the shared check.
    const std::function<bool()> choices[] = {
        [&] { return itemAs (*manager, userRoot + "/b refused").activate(); },
        [&] { manager->buttonClicked (&controls.next); return false; },
    };
    for (const auto& choose : choices)
    {
        EXPECT_FALSE (choose());
        manager->refreshControls();
        EXPECT_EQ (manager->getCurrentPresetId(), userRoot + "/a");
        EXPECT_TRUE (manager->isPresetChanged());
        EXPECT_EQ (controls.label.getText(), "*a");
        EXPECT_TRUE (controls.reload.isEnabled());
        EXPECT_EQ (client.loaded, ids ({ "a.prs" }));
    }
}

TEST_F (PresetFixture, ButtonsDoNothingWithoutACurrentPresetExceptSave)
{
    write (userFolder(), { "a.prs" });
    auto manager = makeManager();
    EditorControls controls;
    manager->setControlButtonSet (&controls);
    for (auto* button : { (juce::Button*) &controls.reload, (juce::Button*) &controls.previous, (juce::Button*) &controls.next })
        manager->buttonClicked (button);
    EXPECT_TRUE (client.loaded.isEmpty());
    manager->buttonClicked (&controls.save);
    // With nothing current the remembered name is used. It is empty here, so the file name is the
    // bare extension.
    EXPECT_TRUE (userFolder().getChildFile (".prs").existsAsFile());
}

TEST_F (PresetFixture, RestoringTheCurrentPreset)
{
    write (userFolder(), { "Bass/Warm.prs" });
    auto manager = makeManager();
    EditorControls controls;
    manager->setControlButtonSet (&controls);

    manager->restoreCurrentPreset (userRoot + "/Bass/Warm");
    EXPECT_EQ (lastLoaded(), "Bass/Warm.prs");
    EXPECT_EQ (manager->getCurrentPresetId(), userRoot + "/Bass/Warm");

    // None of these names a preset, so the text after the last slash is kept as the name:
    // "/PresetFiles/../../etc/passwd" leaves "passwd", and text without a slash stays whole.
    // getCurrentPresetId then returns that name, not a path.
    const struct { juce::String id; const char* remembered; } rows[] = {
        { userRoot + "/Bass/Gone", "Gone" },
        { userRoot + "/Bass", "Bass" },        // a folder is not a preset
        { "Plain name", "Plain name" },
        { "/PresetFiles/../../etc/passwd", "passwd" },
    };
    for (const auto& row : rows)
    {
        client.loaded.clear();
        manager->restoreCurrentPreset (row.id);
        EXPECT_TRUE (client.loaded.isEmpty()) << row.id;
        EXPECT_EQ (manager->getCurrentPreset(), nullptr);
        EXPECT_EQ (manager->getCurrentPresetId(), row.remembered);
        EXPECT_EQ (controls.label.getText(), "*" + juce::String (row.remembered));
    }

    // Saving now uses the remembered name.
    manager->saveNewPreset();
    // Loading Bass/Warm made Bass the active user folder and the failed restores left it so, hence
    // Bass/passwd.prs.
    EXPECT_TRUE (userFolder().getChildFile ("Bass/passwd.prs").existsAsFile());
}

TEST_F (PresetFixture, RestoringTheActiveUserFolder)
{
    write (userFolder(), { "a/", "ab/x/" });
    write (factoryFolder(), { "F/" });
    auto manager = makeManager();

    // Order matters: the missing folder is asked for while ab/x is active and gives ab, its
    // nearest existing parent, which the next two rows must leave in place.
    const struct { juce::String id; juce::String active; } rows[] = {
        { userRoot + "/ab", userRoot + "/ab" },
        { userRoot + "/a", userRoot + "/a" },
        { userRoot + "/ab/x", userRoot + "/ab/x" },
        { userRoot + "/ab/missing", userRoot + "/ab" },
        { factoryRoot + "/F", userRoot + "/ab" },     // read-only: unchanged
        { "/elsewhere", userRoot + "/ab" },
        { userRoot, userRoot },
    };
    for (const auto& row : rows)
    {
        manager->restoreActiveUserFolder (row.id);
        EXPECT_EQ (manager->getActiveUserFolderId(), row.active) << row.id;
    }
}

TEST_F (PresetFixture, ChangedMarkSurvivesConcurrentWriters)
{
    auto manager = makeManager();
    std::atomic<bool> stop { false };
    std::thread audio ([&] { while (! stop) manager->setPresetChanged (true); });
    // The mark's value during the race depends on timing, so it is checked only after the writer
    // has been joined.
    for (int i = 0; i < 1000; ++i)
    {
        manager->setPresetChanged (false);
        manager->refreshControls();
    }
    stop = true;
    audio.join();
    manager->setPresetChanged (true);
    EXPECT_TRUE (manager->isPresetChanged());
}

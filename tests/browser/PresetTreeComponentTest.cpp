/*
 * Checks the browser's layout, key handling, selection and lifetime without a window or a running
 * message loop: keys, mouse events and commands are passed to the components by direct calls. The
 * manager holds the items and the current preset, while the browser shows them in two trees,
 * favourites above and presets below. Activating an item changes the current preset at once, but
 * the tests send command 0 before they look at the selected rows. The last tests delete browser
 * and manager in either order.
 */
#include "BrowserFixture.h"

namespace
{
    juce::Image titleImage (int height) { return juce::Image (juce::Image::ARGB, 200, height, true); }
}

TEST_F (BrowserFixture, TwoTreesUnderTitlesShareTheHeightAroundTheDivider)
{
    auto& favorites = browser->getFavoriteTree();
    auto& presets = browser->getPresetTree();
    EXPECT_EQ (favorites.getName(), "FavoriteTree");
    EXPECT_EQ (presets.getName(), "PresetTree");
    EXPECT_EQ (favorites.getRootItem(), &manager->getFavoriteList());
    EXPECT_EQ (presets.getRootItem(), &manager->getRootItem());
    EXPECT_FALSE (presets.isRootItemVisible());
    EXPECT_FALSE (presets.areOpenCloseButtonsVisible());
    // Children 0 and 3 are the titles and child 2 is the divider; the checks below and the drag
    // test rely on these positions.
    EXPECT_EQ (browser->getNumChildComponents(), 5);

    // Without title images the titles take no height.
    browser->resized();
    // The divider takes 7 of the 400 pixels. The remaining 393 are halved to 196 and 197, the odd
    // pixel going to the presets.
    EXPECT_EQ (favorites.getBounds(), juce::Rectangle<int> (0, 0, 200, 196));
    EXPECT_EQ (presets.getBounds(), juce::Rectangle<int> (0, 203, 200, 197));

    // Titles of 20 and 30 and the divider leave 400 - 57 = 343 pixels, split into 171 and 172.
    browser->setPaneTitleImages (titleImage (20), titleImage (30));
    EXPECT_EQ (browser->getChildComponent (0)->getBounds(), juce::Rectangle<int> (0, 0, 200, 20));
    EXPECT_EQ (favorites.getBounds(), juce::Rectangle<int> (0, 20, 200, 171));
    EXPECT_EQ (browser->getChildComponent (2)->getBounds(), juce::Rectangle<int> (0, 191, 200, 7));
    EXPECT_EQ (browser->getChildComponent (3)->getBounds(), juce::Rectangle<int> (0, 198, 200, 30));
    EXPECT_EQ (presets.getBounds(), juce::Rectangle<int> (0, 228, 200, 172));
}

TEST_F (BrowserFixture, DividerDraggedToTheTopLeavesOnePixelOfFavourites)
{
    browser->setPaneTitleImages (titleImage (20), titleImage (20));
    auto& divider = *browser->getChildComponent (2);
    // Read before the drag, since the divider moves during it.
    const auto startY = divider.getY();

    divider.mouseDown (mouse (divider, leftButton()));
    // The press was at y = 5, so this moves up by startY + 100, which is 100 pixels past the
    // browser's top edge. The divider has to stop at 21: the 20 pixel title plus the one pixel
    // left to the favourites.
    divider.mouseDrag (mouse (divider, leftButton(), { 5.0f, 5.0f - (float) startY - 100.0f }));

    EXPECT_EQ (browser->getFavoriteTree().getBounds(), juce::Rectangle<int> (0, 20, 200, 1));
    EXPECT_EQ (divider.getY(), 21);
    EXPECT_EQ (browser->getPresetTree().getBottom(), 400);
}

TEST_F (BrowserFixture, ArrowKeysStepThroughPresetsAndOthersPassOn)
{
    item (userRoot + "/Leads/Saw").activate();
    auto& tree = browser->getPresetTree();

    // Each step starts from the preset the one before it left current. Right and left act as down
    // and up, and stepping crosses folder borders, from Leads/Square to Pad. An arrow with a
    // modifier is reported as unused and changes nothing.
    const struct { juce::KeyPress key; bool used; const char* current; } steps[] = {
        { juce::KeyPress (juce::KeyPress::downKey), true, "/Leads/Square" },
        { juce::KeyPress (juce::KeyPress::rightKey), true, "/Pad" },
        { juce::KeyPress (juce::KeyPress::upKey), true, "/Leads/Square" },
        { juce::KeyPress (juce::KeyPress::leftKey), true, "/Leads/Saw" },
        { juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), false, "/Leads/Saw" },
        { juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier, 0), false, "/Leads/Saw" },
        { juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0), false, "/Leads/Saw" },
        { juce::KeyPress ('a'), false, "/Leads/Saw" },
    };
    for (const auto& step : steps)
    {
        // A key pressed in a tree goes to the browser, never to the tree's own selection.
        EXPECT_EQ (tree.keyPressed (step.key), step.used) << step.key.getTextDescription();
        EXPECT_EQ (manager->getCurrentPresetId(), userRoot + step.current) << step.key.getTextDescription();
    }

    // An unknown id leaves no current preset. The arrow still counts as used, though there is
    // nothing to step from.
    manager->restoreCurrentPreset ("/nowhere/Gone");
    EXPECT_TRUE (browser->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (manager->getCurrentPreset(), nullptr);
}

TEST_F (BrowserFixture, ArrowsWithAFavouriteCurrentStayInTheFavourites)
{
    item<FileItem> (userRoot + "/Pad").setFavorite (true);
    item<FileItem> (factoryRoot + "/Organ").setFavorite (true);
    item ("/Favorites/Pad").activate();

    // With two favourites, one of these two steps has to wrap round the end of the list. The ids
    // stay under /Favorites although both presets also exist in their own folders.
    EXPECT_TRUE (browser->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (manager->getCurrentPresetId(), "/Favorites/Organ");
    EXPECT_TRUE (browser->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (manager->getCurrentPresetId(), "/Favorites/Pad");
}

TEST_F (BrowserFixture, CurrentPresetIsTheOnlySelectedRow)
{
    item<FileItem> (userRoot + "/Pad").setFavorite (true);
    auto& saw = item (userRoot + "/Leads/Saw");
    auto& pad = item (userRoot + "/Pad");
    auto& padEntry = item ("/Favorites/Pad");

    saw.activate();
    // Command 0 brings the selection in line with the current preset; the direct call stands in
    // for its delivery by the message loop.
    browser->handleCommandMessage (0);
    EXPECT_TRUE (saw.isSelected());
    // Selecting a preset also opens the folder it lies in, as its row could not show otherwise.
    EXPECT_TRUE (saw.getParentItem()->isOpen());

    // A favourite and its preset are separate items, so only the one that was activated becomes
    // selected.
    padEntry.activate();
    browser->handleCommandMessage (0);
    EXPECT_FALSE (saw.isSelected());
    EXPECT_FALSE (pad.isSelected());
    EXPECT_TRUE (padEntry.isSelected());

    manager->restoreCurrentPreset ("/nowhere/Gone");
    browser->handleCommandMessage (0);
    EXPECT_FALSE (padEntry.isSelected());

    // Other commands leave the selection alone.
    saw.setSelected (true, false);
    browser->handleCommandMessage (7);
    EXPECT_TRUE (saw.isSelected());
}

TEST_F (BrowserFixture, TreesOutliveTheirBrowser)
{
    browser.reset();
    // The items belong to the manager, so deleting the browser merely detaches them from their
    // view. The three user items are Leads, Empty and Pad.
    EXPECT_EQ (manager->getRootItem().getOwnerView(), nullptr);
    EXPECT_EQ (manager->getUserFolderItem().getNumSubItems(), 3);

    // Once the old browser is gone the manager makes a new one and attaches the same root to it.
    browser.reset (manager->getPresetTreeComponent());
    EXPECT_EQ (manager->getRootItem().getOwnerView(), &browser->getPresetTree());
}

TEST_F (BrowserFixture, TheManagerKeepsOneBrowserAndTakesItWithItWhenItGoesFirst)
{
    EXPECT_EQ (manager->getPresetTreeComponent(), browser.get());

    // Owned by its parent, as the editor owns it; the manager goes before the parent.
    juce::Component parent;
    // The fixture must give up ownership, because the manager will delete the browser and TearDown
    // would then do so again. The safe pointer turns null when that happens.
    juce::Component::SafePointer<Browser> shown (browser.release());
    parent.addAndMakeVisible (shown.getComponent());
    manager.reset();
    EXPECT_EQ (shown.getComponent(), nullptr);
    // The deleted browser has also removed itself from its parent, which keeps no pointer to it.
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

/*
 * Drives single rows of the preset tree and checks what they show and what they do to the preset
 * manager. A test takes an item by its id from the fixture, gets a row for it with rowFor, and
 * calls the row's own mouse, button or drag handlers directly, so no window or real input is
 * involved. The outcome is then read from the manager, from the client's list of loaded presets,
 * or from the files on disk. Painting is checked on off-screen images, and menus by their texts
 * without being shown.
 */
#include "BrowserFixture.h"

namespace
{
    // The image starts fully transparent and takes its size from the row, so whatever is opaque
    // afterwards was drawn by the row or its children. The row must have its bounds before this is
    // called.
    juce::Image paintRow (Row& row)
    {
        juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
        juce::Graphics g (image);
        row.paintEntireComponent (g, true);
        return image;
    }

    // The right and bottom edges are exclusive: { 0, 0, 20, 20 } checks x and y from 0 to 19. An
    // empty area gives false.
    bool anyPixelDrawn (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! image.getPixelAt (x, y).isTransparent())
                    return true;
        return false;
    }

    // Clicks the star the way a click does: flip the shared value and deliver its change now.
    void clickStar (Row& row)
    {
        auto& star = *row.getButton();
        star.setToggleState (! star.getToggleState(), juce::sendNotificationSync);
        // A juce::Value normally tells its listeners later, from the message loop. Passing true
        // delivers the change before this returns, so the test can check the manager on the next
        // line.
        star.getToggleStateValue().getValueSource().sendChangeMessage (true);
    }

    // Turns each entry into "id text", with a suffix for disabled ones, as in "2 Delete
    // (disabled)". That lets a whole menu, including its order, be compared as one list.
    juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isEnabled ? "" : " (disabled)"));
        return texts;
    }
}

TEST_F (BrowserFixture, RowsGetAStarForPresetsAFolderButtonForFolders)
{
    const struct { juce::String id; int kind; } rows[] = {
        { userRoot, Row::ItemButton::folderButton },
        { userRoot + "/Leads", Row::ItemButton::folderButton },
        { userRoot + "/Pad", Row::ItemButton::favoriteStar },
        { factoryRoot + "/Organ", Row::ItemButton::favoriteStar },
    };
    for (const auto& r : rows)
    {
        auto row = rowFor (item (r.id));
        // Must be an ASSERT, because the lines below dereference the button.
        ASSERT_NE (row->getButton(), nullptr) << r.id;
        EXPECT_EQ (row->getButton()->getKind(), r.kind) << r.id;
        EXPECT_EQ (row->getButton()->getName(), "FavoriteButton");
        EXPECT_EQ (row->getButton()->getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
        // The button takes the first 20 pixels of the 180 pixel wide row and the text area the
        // remaining 160.
        EXPECT_EQ (row->getTextArea(), juce::Rectangle<int> (20, 0, 160, 20));
        EXPECT_EQ (row->getTooltip(), item (r.id).getUniqueName());
        // The item must also know its row, so the link is checked from both sides.
        EXPECT_EQ (item (r.id).getRow(), row.get());
    }
    // The root item itself has no row; only the items below it are shown.
    EXPECT_EQ (manager->getRootItem().createItemComponent(), nullptr);
}

TEST_F (BrowserFixture, StarsOfAPresetAndItsFavouriteShareOneMark)
{
    auto presetRow = rowFor (item (userRoot + "/Pad"));
    clickStar (*presetRow);
    ASSERT_EQ (describe (manager->getFavoriteList()), ids ({ "/Favorites/Pad" }));

    // This row is made after the click, because the favourite entry does not exist until the
    // preset's star is set.
    auto entryRow = rowFor (item ("/Favorites/Pad"));
    EXPECT_TRUE (entryRow->getButton()->getToggleState());
    // Clearing the star on the favourite must remove the entry and also reset the mark of the
    // preset it stands for.
    clickStar (*entryRow);
    EXPECT_EQ (manager->getFavoriteList().getNumSubItems(), 0);
    EXPECT_FALSE ((bool) item (userRoot + "/Pad").getFavoriteValue()->getValue());
}

TEST_F (BrowserFixture, FolderButtonOpensAndClosesItsFolder)
{
    auto& leads = item (userRoot + "/Leads");
    auto row = rowFor (leads);
    // Starts from a known closed state, so the first click has to open the folder and the second
    // has to close it.
    leads.setOpen (false);
    row->buttonClicked (row->getButton());
    EXPECT_TRUE (leads.isOpen());
    row->buttonClicked (row->getButton());
    EXPECT_FALSE (leads.isOpen());
}

TEST_F (BrowserFixture, RowsDrawButtonsAndTheActiveFolderMarkThroughTheDrawingObject)
{
    auto leads = rowFor (item (userRoot + "/Leads"));
    auto empty = rowFor (item (userRoot + "/Empty"));
    auto pad = rowFor (item (userRoot + "/Pad"));

    // Without a drawing object nothing but the name is drawn: the button's square stays empty.
    browser->setColour (Browser::textColourId, juce::Colours::white);
    item (userRoot + "/Leads").activate(); // the active folder, which would get a mark
    const auto plain = paintRow (*leads);
    EXPECT_FALSE (anyPixelDrawn (plain, { 0, 0, 20, 20 }));
    // Starts at x 22, inside the text area that begins at 20, so the button's square cannot make
    // this pass.
    EXPECT_TRUE (anyPixelDrawn (plain, { 22, 0, 60, 20 }));

    juce::StringArray calls;
    browser->setTreeLookAndFeel (new RecordingTreeLookAndFeel (calls));
    // The three rows are set up to cover an open folder, a closed empty one and a star that is on.
    item (userRoot + "/Leads").setOpen (true);
    item (userRoot + "/Leads").activate();
    item<FileItem> (userRoot + "/Pad").setFavorite (true);
    for (auto* row : { leads.get(), empty.get(), pad.get() })
        paintRow (*row);

    // The order matters: the rows are painted one after the other, and the mark spans the full 180
    // pixels and comes before the button so that it lies beneath it. Only Leads gets a mark, as it
    // is the active folder.
    EXPECT_EQ (calls, ids ({ "mark 0 0 180 20", "folder 0 0 20 20 open",
                             "folder 0 0 20 20 closed empty",
                             "star 0 0 20 20 on" }));
}

TEST_F (BrowserFixture, HighlightedRowsUseTheHighlightColours)
{
    browser->setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::red);
    browser->setColour (Browser::textColourId, juce::Colours::white);
    browser->setColour (Browser::highlightedTextColourId, juce::Colours::black);
    auto& pad = item (userRoot + "/Pad");
    auto row = rowFor (pad, 20);
    // Widened so that x 300, sampled below, lies far to the right of the short name and shows the
    // background alone.
    row->setBounds (0, 0, 400, 20);

    // Renders afresh on each call, so a snapshot reflects the selection at that moment.
    auto snapshot = [&row] { return row->createComponentSnapshot (row->getLocalBounds()); };
    EXPECT_TRUE (snapshot().getPixelAt (300, 10).isTransparent());

    pad.setSelected (true, true);
    EXPECT_EQ (snapshot().getPixelAt (300, 10), juce::Colours::red);

    // The name is drawn in the highlighted text colour over the highlight.
    bool anyBlack = false;
    const auto image = snapshot();
    // Red and white both have a brightness of 1.0, so a value below 0.2 over the highlight has to
    // come from the black text. The search stops at the first such pixel.
    for (int x = 22; x < 60 && ! anyBlack; ++x)
        for (int y = 0; y < 20 && ! anyBlack; ++y)
            anyBlack = image.getPixelAt (x, y).getBrightness() < 0.2f;
    EXPECT_TRUE (anyBlack);
}

TEST_F (BrowserFixture, ClicksActivateButContextClicksDoNot)
{
    auto& pad = item (userRoot + "/Pad");
    auto row = rowFor (pad);

    row->mouseDown (mouse (*row, leftButton()));
    row->mouseUp (mouse (*row, leftButton()));
    EXPECT_EQ (manager->getCurrentPreset(), &pad);
    EXPECT_EQ (lastLoaded(), "Pad.prs");

    // Emptied so that anything found in the loop below was loaded by a context click.
    client.loaded.clear();
    // Left button with ctrl held has to count as a context click just like the right button.
    for (auto mods : { rightButton(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier) })
    {
        row->mouseUp (mouse (*row, mods));
        EXPECT_TRUE (client.loaded.isEmpty());
    }

    // A click on a writable folder makes it the active user folder; a factory folder does not.
    auto leads = rowFor (item (userRoot + "/Leads"));
    // A release alone is enough here: activation happens in mouseUp, unless a drag came before it.
    leads->mouseUp (mouse (*leads, leftButton()));
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot + "/Leads");
    auto bass = rowFor (item (factoryRoot + "/Bass"));
    bass->mouseUp (mouse (*bass, leftButton()));
    // Still Leads from the click before, so clicking the factory folder neither replaced nor
    // cleared the active user folder.
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot + "/Leads");
}

TEST_F (BrowserFixture, ADraggedRowIsNotActivatedOnRelease)
{
    auto& pad = item (userRoot + "/Pad");
    auto row = rowFor (pad);
    row->mouseDown (mouse (*row, leftButton()));
    // After this drag the release must not count as a click, or dropping a preset somewhere would
    // also load it.
    row->mouseDrag (mouse (*row, leftButton(), { 30.0f, 5.0f }));
    row->mouseUp (mouse (*row, leftButton(), { 30.0f, 5.0f }));
    EXPECT_EQ (manager->getCurrentPreset(), nullptr);

    // The next press starts afresh.
    row->mouseDown (mouse (*row, leftButton()));
    row->mouseUp (mouse (*row, leftButton()));
    EXPECT_EQ (manager->getCurrentPreset(), &pad);
}

TEST_F (BrowserFixture, ContextMenuOffersWhatTheItemAllows)
{
    // The tree was read before this folder was made, so the manager has no item for it. Empty is
    // still expected to offer an enabled Delete.
    ASSERT_TRUE (userFolder().getChildFile ("Empty/New").createDirectory().wasOk()); // on disk only
    // The user root can take new folders but cannot be renamed or deleted. Leads has content, so
    // its Delete is shown but disabled. A preset offers no new folder, and factory items get an
    // empty menu.
    const struct { juce::String id; juce::StringArray texts; } menus[] = {
        { userRoot, ids ({ "3 Create new Folder" }) },
        { userRoot + "/Leads", ids ({ "3 Create new Folder", "1 Rename", "2 Delete (disabled)" }) },
        { userRoot + "/Empty", ids ({ "3 Create new Folder", "1 Rename", "2 Delete" }) },
        { userRoot + "/Leads/Saw", ids ({ "1 Rename", "2 Delete" }) },
        { factoryRoot, {} },
        { factoryRoot + "/Bass", {} },
        { factoryRoot + "/Organ", {} },
    };
    for (const auto& m : menus)
        EXPECT_EQ (menuTexts (PresetContextMenu::build (item<PresetManager::FileRepresentingItem> (m.id))), m.texts) << m.id;
}

TEST_F (BrowserFixture, ContextMenuCommandsRenameDeleteAndCreateFolders)
{
    // Renaming only opens a name editor here; the file keeps its name, which is why the next
    // command can still find the item under the same id.
    PresetContextMenu::perform (item<PresetManager::FileRepresentingItem> (userRoot + "/Leads/Saw"), PresetContextMenu::rename);
    EXPECT_EQ (nameEditors.opened, ids ({ userRoot + "/Leads/Saw" }));

    PresetContextMenu::perform (item<PresetManager::FileRepresentingItem> (userRoot + "/Leads/Saw"), PresetContextMenu::remove);
    EXPECT_FALSE (userFolder().getChildFile ("Leads/Saw.prs").exists());
    EXPECT_EQ (manager->findItemById (userRoot + "/Leads/Saw"), nullptr);

    // Creating a folder does three things: it makes the directory, makes it the active user
    // folder, and opens a name editor for it. That editor is the second one opened, after the
    // rename above.
    PresetContextMenu::perform (item<PresetManager::FileRepresentingItem> (userRoot + "/Leads"), PresetContextMenu::createFolder);
    EXPECT_TRUE (userFolder().getChildFile ("Leads/New Folder").isDirectory());
    EXPECT_EQ (manager->getActiveUserFolderId(), userRoot + "/Leads/New Folder");
    EXPECT_EQ (nameEditors.opened[1], userRoot + "/Leads/New Folder");

    // Dismissing the menu, or an unknown id, does nothing.
    const auto before = describe (manager->getRootItem());
    // A juce::PopupMenu reports 0 when it is closed without a choice.
    PresetContextMenu::perform (item<PresetManager::FileRepresentingItem> (userRoot + "/Leads"), 0);
    PresetContextMenu::perform (item<PresetManager::FileRepresentingItem> (userRoot + "/Leads"), 99);
    EXPECT_EQ (describe (manager->getRootItem()), before);
}

TEST_F (BrowserFixture, DropTargetsAreOtherWritableFoldersOutsideTheSource)
{
    // Has to be on disk before the new manager is made, as the current one has already read its
    // folders.
    write (userFolder(), { "Leads/Soft/Deeper/" });
    // The browser was obtained from the manager, so it goes first; the old manager is then gone
    // before its replacement reads the same folders.
    browser = nullptr;
    manager = nullptr;
    manager = makeManager();
    browser.reset (manager->getPresetTreeComponent());

    // Sources are given relative to the user root, targets as full ids. The last case moves a
    // folder up to an ancestor that is not its direct parent, which is allowed.
    const struct { const char* source; juce::String target; bool interested; } cases[] = {
        { "/Pad", userRoot + "/Leads", true },
        { "/Pad", userRoot, false },                       // already lives there
        { "/Pad", userRoot + "/Leads/Saw", false },        // not a folder
        { "/Pad", factoryRoot + "/Bass", false },          // read-only
        { "/Pad", factoryRoot, false },
        { "/Leads/Soft", userRoot + "/Empty", true },
        { "/Leads/Soft", userRoot + "/Leads/Soft", false },        // itself
        { "/Leads/Soft", userRoot + "/Leads/Soft/Deeper", false }, // its own sub-folder
        { "/Leads/Soft/Deeper", userRoot, true },
    };
    for (const auto& c : cases)
    {
        auto source = rowFor (item (userRoot + c.source));
        auto target = rowFor (item (c.target));
        const juce::DragAndDropTarget::SourceDetails details (Row::dragDescription, source.get(), {});
        EXPECT_EQ (target->isInterestedInDragSource (details), c.interested) << c.source << " onto " << c.target;
    }

    auto pad = rowFor (item (userRoot + "/Pad"));
    auto leads = rowFor (item (userRoot + "/Leads"));
    juce::Label notARow;
    // Pad onto Leads is an accepted pair in the table above, so each refusal here is due to the
    // one detail that differs: the description, a component that is not a row, or no component at
    // all.
    for (const auto& details : { juce::DragAndDropTarget::SourceDetails ("SomethingElse", pad.get(), {}),
                                 juce::DragAndDropTarget::SourceDetails (Row::dragDescription, &notARow, {}),
                                 juce::DragAndDropTarget::SourceDetails (Row::dragDescription, nullptr, {}) })
        EXPECT_FALSE (leads->isInterestedInDragSource (details));
}

TEST_F (BrowserFixture, DroppingMovesThePresetAndClearsTheHighlight)
{
    auto pad = rowFor (item (userRoot + "/Pad"));
    auto leads = rowFor (item (userRoot + "/Leads"));
    const juce::DragAndDropTarget::SourceDetails details (Row::dragDescription, pad.get(), {});

    leads->itemDragEnter (details);
    EXPECT_TRUE (leads->isDragOver());
    leads->itemDragExit (details);
    EXPECT_FALSE (leads->isDragOver());

    leads->itemDragEnter (details);
    // JUCE sends no itemDragExit when something is dropped, so itemDropped has to clear the
    // highlight itself.
    leads->itemDropped (details);
    EXPECT_FALSE (leads->isDragOver());
    // Both the file and the tree are checked, since the move must reach the disk and the manager's
    // items alike.
    EXPECT_TRUE (userFolder().getChildFile ("Leads/Pad.prs").existsAsFile());
    EXPECT_NE (manager->findItemById (userRoot + "/Leads/Pad"), nullptr);
}

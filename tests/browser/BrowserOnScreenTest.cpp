#include "BrowserFixture.h"

#include "SyntheticMouse.h"
#include "MessagePump.h"
#include "RealInput.h"

namespace
{
    juce::Component* menuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    }

    juce::TextEditor* nameEditorIn (juce::Component* target)
    {
        if (target != nullptr)
            for (auto* c : target->getChildren())
                if (c->getName() == "NameQuestioner" && c->isVisible())
                    return dynamic_cast<juce::TextEditor*> (c);
        return nullptr;
    }
}

// The browser in a focused window of its own, with its rows laid out.
class BrowserOnScreen : public BrowserFixture
{
public:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        item (userRoot).setOpen (true);
        item (userRoot + "/Leads").setOpen (true);
        browser->setWantsKeyboardFocus (true);
        browser->setBounds (100, 100, 240, 400);
        browser->addToDesktop (0);
        browser->setVisible (true);
        browser->grabKeyboardFocus();
        ASSERT_TRUE (MessagePump::until ([] { return juce::Process::isForegroundProcess(); }));
        ASSERT_TRUE (MessagePump::until ([this] { return rowOf (userRoot + "/Leads/Saw") != nullptr; }));
    }

    Row* rowOf (const juce::String& id) { return dynamic_cast<Row*> (item (id).getRow()); }

    // Right-clicks the row and picks the menu's entry at that position (1 = first).
    void chooseFromMenu (const juce::String& id, int position)
    {
        auto* row = rowOf (id);
        ASSERT_NE (row, nullptr);
        row->mouseDown (SyntheticMouse::event (*row, { 30.0f, 5.0f }, SyntheticMouse::right()));
        ASSERT_TRUE (MessagePump::until ([] { return menuWindow() != nullptr; }));
        for (int i = 0; i < position; ++i)
            menuWindow()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menuWindow()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (MessagePump::until ([] { return menuWindow() == nullptr; }));
        MessagePump::until ([] { return false; }, 50); // the menu's answer comes through the loop
    }
};

TEST_F (BrowserOnScreen, MenuCommandsReachTheItem)
{
    chooseFromMenu (userRoot + "/Leads", 1); // "Create new Folder"
    EXPECT_TRUE (userFolder().getChildFile ("Leads/New Folder").isDirectory());

    chooseFromMenu (userRoot + "/Pad", 2); // "Delete"
    EXPECT_FALSE (userFolder().getChildFile ("Pad.prs").exists());
    EXPECT_EQ (manager->findItemById (userRoot + "/Pad"), nullptr);
}

TEST_F (BrowserOnScreen, ReadOnlyRowsOpenNoMenuAndTheRowIsNotActivatedByTheRightButton)
{
    item (factoryRoot).setOpen (true);
    ASSERT_TRUE (MessagePump::until ([this] { return rowOf (factoryRoot + "/Organ") != nullptr; }));
    auto* row = rowOf (factoryRoot + "/Organ");
    row->mouseDown (SyntheticMouse::event (*row, { 30.0f, 5.0f }, SyntheticMouse::right()));
    row->mouseUp (SyntheticMouse::event (*row, { 30.0f, 5.0f }, SyntheticMouse::right()));
    MessagePump::until ([] { return false; }, 100);
    EXPECT_EQ (menuWindow(), nullptr);
    EXPECT_EQ (manager->getCurrentPreset(), nullptr);
}

TEST_F (BrowserOnScreen, AnItemDeletedWhileItsMenuIsOpenIsLeftAlone)
{
    auto* row = rowOf (userRoot + "/Pad");
    row->mouseDown (SyntheticMouse::event (*row, { 30.0f, 5.0f }, SyntheticMouse::right()));
    ASSERT_TRUE (MessagePump::until ([] { return menuWindow() != nullptr; }));
    ASSERT_TRUE (item<PresetManager::FileRepresentingItem> (userRoot + "/Pad").deleteItem());
    MessagePump::until ([] { return false; }, 50);

    // The menu stays open; choosing "Delete" from it afterwards must not touch the deleted item.
    auto* menu = menuWindow();
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (MessagePump::until ([] { return menuWindow() == nullptr; }));
    MessagePump::forMilliseconds (100);
    EXPECT_EQ (describe (manager->getUserFolderItem()).size(), 4); // Empty, Leads, Saw, Square
}

TEST_F (BrowserOnScreen, TheNameEditorCoversAShowingRow)
{
    manager->setNameEditorHost (&PresetManager::inPlaceNameEditor());
    auto& saw = item<PresetManager::FileRepresentingItem> (userRoot + "/Leads/Saw");
    saw.openNameEditor();
    auto* row = rowOf (userRoot + "/Leads/Saw");
    ASSERT_TRUE (MessagePump::until ([row] { return nameEditorIn (row) != nullptr; }));
    auto* editor = nameEditorIn (row);
    EXPECT_EQ (editor->getBounds(), row->getTextArea());
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_EQ (editor->getHighlightedText(), "Saw");

    // Typing and Return, through the editor's own key handling and the message loop.
    editor->insertTextAtCaret ("Sharp");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (MessagePump::until ([this] { return userFolder().getChildFile ("Leads/Sharp.prs").existsAsFile(); }));
}

namespace
{
    // The editor's preset buttons and name label as the manager sees them.
    struct ControlBar : juce::Component, PresetManager::ControlButtonSet
    {
        juce::TextButton reload { "Reload" }, previous { "Previous" }, next { "Next" }, save { "Save" };
        juce::Label name;

        ControlBar()
        {
            int x = 0;
            for (auto* b : { &reload, &previous, &next, &save })
            {
                b->setWantsKeyboardFocus (false);
                b->setBounds (x, 0, 60, 24);
                addAndMakeVisible (b);
                x += 60;
            }
            name.setBounds (x, 0, 160, 24);
            addAndMakeVisible (name);
        }
        juce::Button* getControlButton (int index) override
        {
            juce::Button* buttons[] = { &reload, &previous, &next, &save };
            return index >= 0 && index < 4 ? buttons[index] : nullptr;
        }
        juce::Label* getPresetNameLabel() override { return &name; }
    };
}

// A window with the preset buttons above a browser whose folder "Many" holds 200 presets, far
// more rows than the browser's height shows; the input comes from the X server.
class ManyPresetsOnScreen : public BrowserFixture
{
public:
    juce::Component window;
    ControlBar bar;
    const juce::String many = userRoot + "/Many";

    void SetUp() override
    {
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE (userFolder().getChildFile ("Many/P" + juce::String (i).paddedLeft ('0', 3) + ".prs").create().wasOk());
        BrowserFixture::SetUp();
        manager->setNameEditorHost (&PresetManager::inPlaceNameEditor());
        manager->setControlButtonSet (&bar);

        window.setBounds (100, 100, 480, 430);
        bar.setBounds (0, 0, 480, 24);
        browser->setBounds (0, 30, 240, 400);
        browser->setWantsKeyboardFocus (true);
        window.addAndMakeVisible (bar);
        window.addAndMakeVisible (*browser);
        window.addToDesktop (0);
        window.setVisible (true);
        browser->grabKeyboardFocus();
        ASSERT_TRUE (MessagePump::until ([] { return juce::Process::isForegroundProcess(); }));
        item (userRoot).setOpen (true);
        MessagePump::forMilliseconds (100);
    }

    void TearDown() override
    {
        browser.reset();
        window.removeFromDesktop();
        BrowserFixture::TearDown();
    }

    Row* rowOf (const juce::String& id)
    {
        auto* found = manager->findItemById (id);
        return found != nullptr ? dynamic_cast<Row*> (found->getRow()) : nullptr;
    }

    // The row shows whole inside the visible part of the preset tree.
    bool showsWhole (const juce::String& id)
    {
        auto* row = rowOf (id);
        auto* viewport = browser->getPresetTree().getViewport();
        return row != nullptr && row->isShowing()
            && viewport->getScreenBounds().contains (row->getScreenBounds());
    }

    void snapshot (const char* name)
    {
        if (auto* folder = std::getenv ("VANDRELL_SNAPSHOT_DIR"))
            std::system (("import -window root " + juce::File (folder).getChildFile (name).getFullPathName().quoted()).toRawUTF8());
    }
};

TEST_F (ManyPresetsOnScreen, ASavedPresetIsNamedInAnEditorOverItsNewRow)
{
    manager->restoreCurrentPreset (many + "/P020");
    manager->setActiveUserFolder (item<DirectoryItem> (many));
    ASSERT_TRUE (MessagePump::until ([this] { return showsWhole (many + "/P020"); }));

    // The new preset sorts after P199, out of view.
    RealInput::clickOn (bar.save);
    const auto saved = many + "/Piano Strings Pad";
    ASSERT_TRUE (MessagePump::until ([&] { return nameEditorIn (rowOf (saved)) != nullptr; }));
    EXPECT_TRUE (showsWhole (saved));
    EXPECT_EQ (nameEditorIn (&bar.name), nullptr);
    EXPECT_TRUE (nameEditorIn (rowOf (saved))->hasKeyboardFocus (false));
    snapshot ("saved.png");

    RealInput::type ("Fresh");
    RealInput::key ("Return");
    EXPECT_TRUE (MessagePump::until ([this] { return userFolder().getChildFile ("Many/Fresh.prs").existsAsFile(); }));
    EXPECT_FALSE (userFolder().getChildFile ("Many/Piano Strings Pad.prs").exists());
    EXPECT_EQ (manager->getCurrentPresetId(), many + "/Fresh");
}

TEST_F (ManyPresetsOnScreen, ANewFolderIsNamedInAnEditorOverItsNewRow)
{
    ASSERT_TRUE (MessagePump::until ([this] { return rowOf (many) != nullptr; }));
    RealInput::clickOn (*rowOf (many), juce::Point<int> (60, 8), 3);
    ASSERT_TRUE (MessagePump::until ([] { return menuWindow() != nullptr; }));
    auto* firstEntry = menuWindow()->getChildComponent (0);
    ASSERT_NE (firstEntry, nullptr);
    MessagePump::forMilliseconds (300); // a menu takes no clicks in its first moments
    RealInput::clickOn (*firstEntry); // "Create new Folder"

    const auto created = many + "/New Folder";
    ASSERT_TRUE (MessagePump::until ([this] { return userFolder().getChildFile ("Many/New Folder").isDirectory(); }));
    ASSERT_TRUE (MessagePump::until ([&] { return nameEditorIn (rowOf (created)) != nullptr; }));
    EXPECT_TRUE (showsWhole (created));
    snapshot ("folder.png");

    // The menu's window had the focus; the name editor takes it once the browser's window has it back.
    const auto editorHasFocus = [&]
    {
        auto* e = nameEditorIn (rowOf (created));
        return e != nullptr && e->hasKeyboardFocus (false) && window.getPeer()->isFocused();
    };
    EXPECT_TRUE (MessagePump::until (editorHasFocus));

    // Without a window manager the server may leave its focus where the closed menu sent it; a
    // click into the field brings it back, as a user would.
    RealInput::clickOn (*nameEditorIn (rowOf (created)));
    RealInput::key ("ctrl+a");
    RealInput::type ("Drums");
    RealInput::key ("Return");
    EXPECT_TRUE (MessagePump::until ([this] { return userFolder().getChildFile ("Many/Drums").isDirectory(); }));
    EXPECT_FALSE (userFolder().getChildFile ("Many/New Folder").exists());
}

TEST_F (ManyPresetsOnScreen, TheCurrentPresetIsScrolledIntoViewInsideAFolderThatWasClosed)
{
    // Restored as a saved state restores it: "Many" has never been laid out open.
    manager->restoreCurrentPreset (many + "/P150");
    ASSERT_TRUE (MessagePump::until ([this] { return showsWhole (many + "/P150"); }));

    // Down steps on, through the browser's key handling.
    item (many).setOpen (false);
    browser->getPresetTree().getViewport()->setViewPosition (0, 0);
    RealInput::key ("Down");
    EXPECT_EQ (manager->getCurrentPresetId(), many + "/P151");
    EXPECT_TRUE (MessagePump::until ([this] { return showsWhole (many + "/P151"); }));
}

TEST_F (ManyPresetsOnScreen, DraggingARowOntoAFolderMovesThePreset)
{
    ASSERT_TRUE (MessagePump::until ([this] { return rowOf (userRoot + "/Pad") != nullptr && rowOf (userRoot + "/Leads") != nullptr; }));
    auto* pad = rowOf (userRoot + "/Pad");
    juce::var description;
    RealInput::drag (*pad, *rowOf (userRoot + "/Leads"), [&] { description = browser->getCurrentDragDescription(); });
    EXPECT_EQ (description.toString(), Row::dragDescription);
    EXPECT_TRUE (MessagePump::until ([this] { return userFolder().getChildFile ("Leads/Pad.prs").existsAsFile(); }));
    EXPECT_FALSE (userFolder().getChildFile ("Pad.prs").exists());
    EXPECT_EQ (manager->getCurrentPreset(), nullptr) << "a drag does not load the preset";
}

TEST_F (ManyPresetsOnScreen, AFailedSaveShowsAWriteErrorAlert)
{
    manager->setWarningNotifier (nullptr); // the product's own alert window
    manager->setActiveUserFolder (item<DirectoryItem> (userRoot + "/Leads"));
    ASSERT_TRUE (userFolder().getChildFile ("Leads").deleteRecursively());

    RealInput::clickOn (bar.save);
    auto alert = [] () -> juce::AlertWindow*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); w != nullptr && w->isShowing())
                return w;
        return nullptr;
    };
    ASSERT_TRUE (MessagePump::until ([&] { return alert() != nullptr; }));
    EXPECT_EQ (alert()->getName(), "Write Error");
    EXPECT_EQ (alert()->getNumButtons(), 1);
    snapshot ("alert.png");

    RealInput::key ("Return");
    EXPECT_TRUE (MessagePump::until ([&] { return alert() == nullptr; }));
    EXPECT_EQ (describe (item (userRoot + "/Leads")).size(), 2) << "the tree is as before";
}

TEST_F (BrowserOnScreen, TheNameEditorTakesBackAFocusTheWindowHandsElsewhere)
{
    // A menu took the window's focus while a row's button had it; the name editor opens before
    // the window has the focus back, and the window then hands it to that button without telling
    // the editor.
    manager->setNameEditorHost (&PresetManager::inPlaceNameEditor());
    auto* peer = browser->getPeer();
    auto* button = rowOf (userRoot + "/Leads")->getButton();
    button->grabKeyboardFocus();
    ASSERT_TRUE (button->hasKeyboardFocus (false));
    peer->handleFocusLoss();

    item<PresetManager::FileRepresentingItem> (userRoot + "/Leads/Saw").openNameEditor();
    auto* row = rowOf (userRoot + "/Leads/Saw");
    ASSERT_TRUE (MessagePump::until ([row] { return nameEditorIn (row) != nullptr; }));
    peer->handleFocusGain();
    EXPECT_TRUE (MessagePump::until ([row] { auto* e = nameEditorIn (row); return e != nullptr && e->hasKeyboardFocus (false); }));

    // A loss it is told of still ends it, and the name stays.
    browser->grabKeyboardFocus();
    EXPECT_TRUE (MessagePump::until ([row] { return nameEditorIn (row) == nullptr; }));
    EXPECT_TRUE (userFolder().getChildFile ("Leads/Saw.prs").existsAsFile());
}

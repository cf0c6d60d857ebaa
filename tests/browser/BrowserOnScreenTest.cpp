#include "BrowserFixture.h"

#include "SyntheticMouse.h"
#include "MessagePump.h"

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

    if (auto* menu = menuWindow())
    {
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
    juce::PopupMenu::dismissAllActiveMenus();
    MessagePump::until ([] { return false; }, 100);
    EXPECT_EQ (describe (manager->getUserFolderItem()).size(), 4); // Empty, Leads, Saw, Square
}

TEST_F (BrowserOnScreen, TheNameEditorCoversAShowingRow)
{
    manager->setNameEditorHost (&PresetManager::inPlaceNameEditor());
    auto& saw = item<PresetManager::FileRepresentingItem> (userRoot + "/Leads/Saw");
    saw.openNameEditor();
    auto* row = rowOf (userRoot + "/Leads/Saw");
    juce::TextEditor* editor = nullptr;
    for (auto* c : row->getChildren())
        if (c->getName() == "NameQuestioner")
            editor = dynamic_cast<juce::TextEditor*> (c);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), row->getTextArea());
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_EQ (editor->getHighlightedText(), "Saw");

    // Typing and Return, through the editor's own key handling and the message loop.
    editor->insertTextAtCaret ("Sharp");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (MessagePump::until ([this] { return userFolder().getChildFile ("Leads/Sharp.prs").existsAsFile(); }));
}

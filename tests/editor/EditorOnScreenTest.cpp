#include "EditorFixture.h"
#include "gui/options/AudioSetupDialog.h"
#include "MessagePump.h"
#include "RealInput.h"
#include "presets/manager/PresetTreeItems.h"

#include <cstdlib>

class EditorOnScreen : public EditorFixture
{
public:
    void SetUp() override
    {
        openEditor();
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        MessagePump::until ([] { return false; }, 50);
    }
};

TEST_F (EditorOnScreen, SettingsAndTheProductLogoOpenTheOptionsDialog)
{
    for (auto* name : { "SettingsButton", "LogoButtonVandrell" })
    {
        editor->buttonClicked (child<juce::Button> (name));
        auto* dialog = dynamic_cast<AudioSetupDialog*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr) << name;
        EXPECT_TRUE (dialog->isShowing());
        juce::Component::SafePointer<juce::Component> watched (dialog);
        dialog->closeButtonPressed();
        EXPECT_TRUE (MessagePump::until ([&] { return watched == nullptr; })) << "the dialog goes when closed";
    }
}

TEST_F (EditorOnScreen, MakersLogoOpensTheAboutScreenOverTheEditor)
{
    editor->buttonClicked (child<juce::Button> ("LogoButtonMorvellan"));
    auto* about = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (about, nullptr);
    EXPECT_TRUE (editor->isParentOf (about) || about->isOnDesktop());
}

TEST_F (EditorOnScreen, TheStoredLockIndicationDecidesWhetherLockingShowsTheDisplay)
{
    for (bool indicate : { false, true })
    {
        SCOPED_TRACE (indicate ? "on" : "off");
        writeSetting ("EnableLockIndication", indicate);
        openEditor();
        editor->addToDesktop (0);
        editor->setVisible (true);
        auto& redirector = editor->getMorphPad()->getMouseLockRedirector();
        redirector.lock();
        EXPECT_EQ (child ("MouseLockDisplay")->isVisible(), indicate);
        redirector.unlock();
        EXPECT_FALSE (child ("MouseLockDisplay")->isVisible());
    }
}

// While the mouse is locked, typed keys play the keyboard that the lock holds; with receive
// channel 3 chosen in the options, they must reach the engine on channel 3 (it ignores others).
TEST_F (EditorOnScreen, KeysTypedWhileTheMouseIsLockedPlayOnTheReceiveChannel)
{
    engine->setMidiReceiveChannel (3, true);
    editor->setKeyboardMidiChannel (3);
    auto& redirector = editor->getMorphPad()->getMouseLockRedirector();
    redirector.lock();
    ASSERT_TRUE (MessagePump::until ([&] { return redirector.hasKeyboardFocus (false); }));

    auto heldNote = [&]
    {
        for (int note = 0; note < 128; ++note)
            if (engine->keyboardState.isNoteOn (3, note))
                return note;
        return -1;
    };
    ASSERT_EQ (std::system ("xdotool keydown a"), 0);
    const bool played = MessagePump::until ([&] { return heldNote() >= 0; });
    ASSERT_EQ (std::system ("xdotool keyup a"), 0);
    EXPECT_TRUE (MessagePump::until ([&] { return heldNote() < 0; }));
    redirector.unlock();

    EXPECT_TRUE (played);
}

// The browser button as a user meets it: each real click turns the browser over, the editor's
// width follows, and the engine keeps the flag that its saved state carries.
TEST_F (EditorOnScreen, RealClicksOnTheBrowserButtonOpenAndCloseTheBrowser)
{
    engine->presetBrowserVisible = false;
    openEditor();
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (MessagePump::until ([this] { return editor->isShowing(); }));
    ASSERT_EQ (editor->getWidth(), 740);

    struct Step { bool shown; int width; juce::Point<int> at; };
    // Two points on the button: xdotool's synced move waits seconds for a move it need not make.
    for (const auto [shown, width, at] : { Step { true, 1000, { 7, 7 } }, Step { false, 740, { 5, 5 } } })
    {
        SCOPED_TRACE (shown ? "first click" : "second click");
        RealInput::clickOn (*child ("PresetTreeButton"), at);
        // A reset that comes later through the message loop would undo the click: give it time.
        MessagePump::forMilliseconds (200);
        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_EQ (child ("PresetTree")->isShowing(), shown);
        EXPECT_EQ (child<juce::Button> ("PresetTreeButton")->getToggleState(), shown);
        EXPECT_EQ (engine->presetBrowserVisible, shown);
    }
}

// Save as a user meets it in the editor: the browser opened with its button, a real click saves,
// and the name is typed into the editor over the new row of the browser.
TEST_F (EditorOnScreen, SaveNamesTheNewPresetInAnEditorOverItsRow)
{
    engine->presetBrowserVisible = false;
    openEditor();
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->grabKeyboardFocus();
    ASSERT_TRUE (MessagePump::until ([this] { return juce::Process::isForegroundProcess() && editor->isShowing(); }));
    RealInput::clickOn (*child ("PresetTreeButton"));
    ASSERT_TRUE (MessagePump::until ([this] { return child ("PresetTree")->isShowing(); }));
    RealInput::clickOn (*editor->getControlButton (3));

    auto& userFolder = engine->getPresetManager().getUserFolderItem();
    const auto nameEditor = [&userFolder] () -> juce::TextEditor*
    {
        auto* saved = userFolder.getNumSubItems() > 0
                        ? dynamic_cast<Morvellan::Misc::PresetManager::PresetTreeItemBase*> (userFolder.getSubItem (0)) : nullptr;
        if (auto* row = saved != nullptr ? saved->getRow() : nullptr)
            for (auto* c : row->getChildren())
                if (c->getName() == "NameQuestioner" && c->isShowing())
                    return dynamic_cast<juce::TextEditor*> (c);
        return nullptr;
    };
    ASSERT_TRUE (MessagePump::until ([&] { return nameEditor() != nullptr && nameEditor()->hasKeyboardFocus (false); }));

    RealInput::type ("Mine");
    RealInput::key ("Return");
    const auto saved = home.home().getChildFile (".config/Morvellan/Presets/Vandrell/Mine.prs");
    EXPECT_TRUE (MessagePump::until ([&] { return saved.existsAsFile(); }));
    EXPECT_EQ (engine->getPresetManager().getCurrentPresetId(), "/PresetFiles/User Presets/Mine");
}

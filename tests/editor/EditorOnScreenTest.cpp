#include "EditorFixture.h"
#include "gui/options/AudioSetupDialog.h"
#include "MessagePump.h"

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

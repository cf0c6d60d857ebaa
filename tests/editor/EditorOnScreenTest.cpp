#include "EditorFixture.h"
#include "gui/options/AudioSetupDialog.h"

namespace juce
{
    // The message loop's single step; tests cannot run modal loops.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }
}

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
        pumpUntil ([] { return false; }, 50);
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
        EXPECT_TRUE (pumpUntil ([&] { return watched == nullptr; })) << "the dialog goes when closed";
    }
}

TEST_F (EditorOnScreen, MakersLogoOpensTheAboutScreenOverTheEditor)
{
    editor->buttonClicked (child<juce::Button> ("LogoButtonMorvellan"));
    auto* about = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (about, nullptr);
    EXPECT_TRUE (editor->isParentOf (about) || about->isOnDesktop());
}

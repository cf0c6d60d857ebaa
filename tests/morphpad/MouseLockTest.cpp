#include "gui/morphpad/TriangularMorphPad.h"

#include "SyntheticMouse.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

using Morvellan::GUI::TriangularMorphPad;

namespace
{
    // A child of the redirector that takes one key, like the on-screen keyboard does.
    struct KeyTaker : juce::Component
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key.getKeyCode() != 'a')
                return false;
            ++taken;
            return true;
        }
        bool keyStateChanged (bool) override { ++stateChanges; return true; }
        int taken = 0, stateChanges = 0;
    };

    class MouseLockTest : public testing::Test
    {
    protected:
        MouseLockTest()
        {
            pad.setBounds (0, 0, 200, 170);
            pad.setTriangle (100.0f, 10.0f, 10.0f, 160.0f, 190.0f, 160.0f);
            redirector.setLockDisplay (&lockDisplay);
            lockDisplay.setVisible (false);
            redirector.addAndMakeVisible (keyTaker = new KeyTaker());
        }

        juce::ScopedJuceInitialiser_GUI gui;
        TriangularMorphPad pad;
        TriangularMorphPad::MouseLockRedirector& redirector = pad.getMouseLockRedirector();
        juce::Component lockDisplay;
        KeyTaker* keyTaker = nullptr; // owned by the redirector
    };
}

TEST_F (MouseLockTest, LockCoversEveryDisplayAndShowsTheLockDisplay)
{
    redirector.lock();
    EXPECT_TRUE (redirector.isLocked());
    EXPECT_EQ (redirector.getScreenBounds(), juce::Desktop::getInstance().getDisplays().getTotalBounds (false));
    EXPECT_TRUE (lockDisplay.isVisible());
    EXPECT_EQ (redirector.getName(), "MouseLockRedirector");

    redirector.unlock();
    EXPECT_FALSE (redirector.isLocked());
    EXPECT_FALSE (lockDisplay.isVisible());
}

TEST_F (MouseLockTest, EscapeUnlocksOnlyWithoutShiftControlOrAlt)
{
    redirector.lock();
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        EXPECT_FALSE (redirector.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
        EXPECT_TRUE (redirector.isLocked());
    }
    EXPECT_TRUE (redirector.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (redirector.isLocked());
}

TEST_F (MouseLockTest, DoubleClickUnlocks)
{
    redirector.lock();
    redirector.mouseDoubleClick (SyntheticMouse::event (redirector, { 5.0f, 5.0f }, SyntheticMouse::left(), 2));
    EXPECT_FALSE (redirector.isLocked());
}

TEST_F (MouseLockTest, OtherKeysGoToTheChildren)
{
    redirector.lock();
    EXPECT_TRUE (redirector.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (redirector.keyPressed (juce::KeyPress ('b')));
    EXPECT_TRUE (redirector.keyStateChanged (true));
    EXPECT_EQ (keyTaker->taken, 1);
    EXPECT_EQ (keyTaker->stateChanges, 1);
    EXPECT_TRUE (redirector.isLocked());
}

TEST_F (MouseLockTest, MouseMovesSteerTheGemByATenthWithoutGestures)
{
    struct Counter : TriangularMorphPad::Listener
    {
        void morphPadMoved (TriangularMorphPad&) override { ++moves; }
        void morphPadDragStarted (TriangularMorphPad&) override { ++gestures; }
        void morphPadDragEnded (TriangularMorphPad&) override { ++gestures; }
        int moves = 0, gestures = 0;
    } counter;
    pad.addListener (&counter);

    redirector.lock();
    auto origin = redirector.getScreenPosition().toFloat();
    auto before = pad.getWeightedPoint();
    // The pad's centre on screen is (100, 85); the mouse went 50 right and 20 down from it.
    redirector.mouseMove (SyntheticMouse::event (redirector, juce::Point<float> (150.0f, 105.0f) - origin, {}));

    auto moved = pad.getWeightedPoint() - before;
    EXPECT_NEAR (moved.x, 5.0f, 1.0e-3f);
    EXPECT_NEAR (moved.y, 2.0f, 1.0e-3f);
    EXPECT_EQ (counter.moves, 1);
    EXPECT_EQ (counter.gestures, 0);

    // Clicks while locked do nothing.
    redirector.mouseDown (SyntheticMouse::event (redirector, { 0.0f, 0.0f }));
    redirector.mouseUp (SyntheticMouse::event (redirector, { 0.0f, 0.0f }));
    EXPECT_EQ (counter.moves, 1);
}

TEST_F (MouseLockTest, RightClickOffersTheLock)
{
    // Menus close while the process has no focused window; this one stands in for the editor's.
    juce::Component window;
    window.setWantsKeyboardFocus (true);
    window.setBounds (600, 600, 100, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    window.grabKeyboardFocus();
    ASSERT_TRUE (MessagePump::until ([] { return juce::Process::isForegroundProcess(); }));

    pad.mouseDown (SyntheticMouse::event (pad, { 100.0f, 100.0f }, SyntheticMouse::right()));
    juce::Component* menu = nullptr;
    ASSERT_TRUE (MessagePump::until ([&]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent (i) != &window && desktop.getComponent (i)->isShowing())
                menu = desktop.getComponent (i);
        return menu != nullptr;
    }));
    EXPECT_FALSE (redirector.isLocked());
    EXPECT_FALSE (pad.isDragging());

    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (MessagePump::until ([&] { return redirector.isLocked(); }));
    redirector.unlock();
}

/*
 * Tests the locked state of the morph pad, in which a redirector window covers the pad, takes
 * mouse and keys and steers the gem at a tenth of the mouse's speed. The fixture puts the pad in
 * an opaque desktop window and gives the redirector a lock display and a key-taking child. Some
 * tests send real input through xdotool and pump messages until its effect arrives; others call
 * the redirector's handlers directly with synthetic events. The real-input tests need the X focus,
 * which the fixture waits for before each test.
 */
#include "gui/morphpad/TriangularMorphPad.h"

#include "SyntheticMouse.h"
#include "MessagePump.h"
#include "RealInput.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>


using Morvellan::GUI::TriangularMorphPad;

namespace
{
    // A child of the redirector that takes one key, like the on-screen keyboard does.
    struct KeyTaker : juce::Component
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            // Reports every key but 'a' as unused, so a test can see both answers come back
            // through the redirector.
            if (key.getKeyCode() != 'a')
                return false;
            ++taken;
            return true;
        }
        bool keyStateChanged (bool) override { ++stateChanges; return true; }
        int taken = 0, stateChanges = 0;
    };

    // An opaque window that holds the pad, as the editor's does.
    struct Backdrop : juce::Component
    {
        // Being opaque, the window's pixels never depend on what lies behind it, so a snapshot can
        // be compared with the screen. It must want the focus for grabKeyboardFocus in the fixture
        // to work.
        Backdrop() { setOpaque (true); setWantsKeyboardFocus (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (colour)); }
        static constexpr juce::uint32 colour = 0xff3366cc;
    };

    // With the window at (200, 150) and the pad at (50, 40) inside it, the 200 x 170 pad starts at
    // (250, 190) on the screen and its centre is (350, 275).
    class MouseLockTest : public testing::Test
    {
    protected:
        MouseLockTest()
        {
            window.setBounds (200, 150, 300, 250);
            window.addAndMakeVisible (pad);
            pad.setBounds (50, 40, 200, 170);
            pad.setTriangle (100.0f, 10.0f, 10.0f, 160.0f, 190.0f, 160.0f);
            redirector.setLockDisplay (&lockDisplay);
            // The display has no parent and is never drawn; the tests only look at its visible
            // flag, which has to start as false.
            lockDisplay.setVisible (false);
            redirector.addAndMakeVisible (keyTaker = new KeyTaker());

            // Menus close, and keys go nowhere, while the process has no focused window.
            window.addToDesktop (0);
            window.setVisible (true);
            window.grabKeyboardFocus();
        }

        void SetUp() override
        {
            // A fatal assertion has to return from its function, which a constructor does not
            // allow, so the wait is here. If it fails, gtest does not run the test body.
            ASSERT_TRUE (MessagePump::until ([] { return juce::Process::isForegroundProcess(); }));
        }

        // A test that stopped at a failed ASSERT may still be locked. Unlocking here runs before
        // any member is destroyed; lockDisplay goes before the pad, whose redirector was given a
        // pointer to it.
        ~MouseLockTest() override { redirector.unlock(); }

        juce::Point<int> padCentre() const { return pad.getScreenBounds().getCentre(); }

        juce::ScopedJuceInitialiser_GUI gui;
        Backdrop window;
        TriangularMorphPad pad;
        // Bound from the pad, so it must be declared after it.
        TriangularMorphPad::MouseLockRedirector& redirector = pad.getMouseLockRedirector();
        juce::Component lockDisplay;
        KeyTaker* keyTaker = nullptr; // owned by the redirector
    };

    // The pixels of a component's window as they should look on screen.
    ScreenPixels::Area painted (juce::Component& window)
    {
        // The snapshot paints the component into an image of its own and does not read the screen,
        // so it can serve as the expected value.
        auto image = window.createComponentSnapshot (window.getLocalBounds());
        auto area = window.getScreenBounds();
        ScreenPixels::Area pixels { area.getX(), area.getY(), area.getWidth(), area.getHeight(), {} };
        // Row by row and without alpha, the same layout that ScreenPixels::read returns, so the
        // two areas can be compared with ==.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                pixels.rgb.push_back (image.getPixelAt (x, y).getARGB() & 0xffffffu);
        return pixels;
    }

    ScreenPixels::Area onScreen (juce::Rectangle<int> area)
    {
        return ScreenPixels::read (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }
}

TEST_F (MouseLockTest, LockCoversThePadAndShowsTheLockDisplay)
{
    redirector.lock();
    EXPECT_TRUE (redirector.isLocked());
    EXPECT_EQ (redirector.getScreenBounds(), pad.getScreenBounds());
    EXPECT_TRUE (lockDisplay.isVisible());
    EXPECT_EQ (redirector.getName(), "MouseLockRedirector");

    redirector.unlock();
    EXPECT_FALSE (redirector.isLocked());
    EXPECT_FALSE (lockDisplay.isVisible());
}

TEST_F (MouseLockTest, TheScreenStaysAsItWasWhileLocked)
{
    // False asks for the whole displays, not only the part that panels leave free.
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
    // Until the window has been painted on the screen, the picture taken next could hold a
    // half-drawn window.
    ASSERT_TRUE (MessagePump::until ([&] { return onScreen (window.getScreenBounds()) == painted (window); }));
    const auto before = onScreen (screen);

    redirector.lock();
    ASSERT_TRUE (MessagePump::until ([&] { return redirector.isShowing(); }));
    // A real move steers the gem, so only a window that paints a live copy shows it moved.
    const auto startedAt = pad.getWeightedPoint();
    RealInput::xdotool ("mousemove_relative -- 40 0");
    ASSERT_TRUE (MessagePump::until ([&] { return pad.getWeightedPoint() != startedAt; }));

    // Expected is the old screen with only the window's rectangle replaced by its new painting, so
    // a change anywhere else fails. The index y * width + x relies on the screen area starting at
    // (0, 0).
    auto expected = before;
    const auto shown = painted (window);
    for (int y = shown.y; y < shown.y + shown.height; ++y)
        for (int x = shown.x; x < shown.x + shown.width; ++x)
            expected.rgb[(size_t) (y * expected.width + x)] = shown.at (x, y);
    // Without a visible change, the last check would also pass for a window that shows a stale
    // copy.
    ASSERT_NE (expected, before);
    EXPECT_TRUE (MessagePump::until ([&] { return onScreen (screen) == expected; }));
}

TEST_F (MouseLockTest, RealMovesSteerByATenthAndThePointerReturnsToThePadCentre)
{
    redirector.lock();
    ASSERT_TRUE (MessagePump::until ([&] { return redirector.isShowing(); }));
    // The distance is measured from the pad's centre, so the pointer must have arrived there
    // before the relative move is sent.
    ASSERT_TRUE (MessagePump::until ([&] { return juce::Desktop::getMousePosition() == padCentre(); }));

    const auto startedAt = pad.getWeightedPoint();
    // The bare -- ends xdotool's options, so that -20 is read as a distance.
    RealInput::xdotool ("mousemove_relative -- 30 -20");
    ASSERT_TRUE (MessagePump::until ([&] { return pad.getWeightedPoint() != startedAt; }));
    EXPECT_TRUE (MessagePump::until ([&] { return juce::Desktop::getMousePosition() == padCentre(); }));
    // Leaves time for events caused by the pointer's jump back to the centre. If they steered the
    // gem too, the distance below would no longer be a tenth of 30 and -20.
    MessagePump::forMilliseconds (100);
    const auto moved = pad.getWeightedPoint() - startedAt;
    EXPECT_NEAR (moved.x, 3.0f, 1.0e-3f);
    EXPECT_NEAR (moved.y, -2.0f, 1.0e-3f);
    EXPECT_EQ (juce::Desktop::getMousePosition(), padCentre());
}

TEST_F (MouseLockTest, EscapeOnTheKeyboardUnlocksAndTheFocusComesBack)
{
    // JUCE hands out the native window as a pointer; as a number it can be compared with the X
    // focus window.
    auto windowHandle = [] (juce::Component& c) { return (unsigned long) (juce::pointer_sized_int) c.getWindowHandle(); };
    // X keeps the focus per window and JUCE per component, so both are checked: the window must
    // have the X focus in each case, the component only when it had it before locking.
    auto focusIsBack = [&] (bool onTheComponentToo)
    {
        return ScreenPixels::focusedWindow() == windowHandle (window)
            && window.hasKeyboardFocus (false) == onTheComponentToo;
    };

    // First with a focused component in the pad's window, then with none (the window alone).
    for (bool componentFocused : { true, false })
    {
        SCOPED_TRACE (componentFocused ? "component focused" : "nothing focused");
        if (! componentFocused)
        {
            // The window must stop wanting the focus before it gives it away, and it stays that
            // way, so this case has to come second.
            window.setWantsKeyboardFocus (false);
            window.giveAwayKeyboardFocus();
        }
        ASSERT_TRUE (MessagePump::until ([&] { return focusIsBack (componentFocused); }));

        redirector.lock();
        // xdotool's key goes to the window that has the X focus, so Escape may only be sent once
        // the redirector has it.
        ASSERT_TRUE (MessagePump::until ([&]
        {
            return redirector.hasKeyboardFocus (false) && ScreenPixels::focusedWindow() == windowHandle (redirector);
        }));

        RealInput::xdotool ("key Escape");
        ASSERT_TRUE (MessagePump::until ([&] { return ! redirector.isLocked(); }));
        EXPECT_TRUE (MessagePump::until ([&] { return focusIsBack (componentFocused); }));
    }
}

TEST_F (MouseLockTest, EscapeUnlocksOnlyWithoutShiftControlOrAlt)
{
    redirector.lock();
    // The lock is taken once and has to survive all three refused presses before plain Escape ends
    // it.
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
    // Starts and ends share one counter, so zero gestures means that neither was reported.
    struct Counter : TriangularMorphPad::Listener
    {
        void morphPadMoved (TriangularMorphPad&) override { ++moves; }
        void morphPadDragStarted (TriangularMorphPad&) override { ++gestures; }
        void morphPadDragEnded (TriangularMorphPad&) override { ++gestures; }
        int moves = 0, gestures = 0;
    } counter;
    pad.addListener (&counter);

    redirector.lock();
    // Events carry positions relative to the redirector. The target (400, 295) on the screen less
    // the origin (250, 190) gives (150, 105).
    auto origin = redirector.getScreenPosition().toFloat();
    auto before = pad.getWeightedPoint();
    // The mouse went 50 right and 20 down from the pad's centre.
    auto to = padCentre().toFloat() + juce::Point<float> (50.0f, 20.0f);
    redirector.mouseMove (SyntheticMouse::event (redirector, to - origin, {}));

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
    // The press opens a menu in a desktop window of its own, which is found below as a showing
    // desktop component other than the test's window.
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
    // The press alone neither locks nor starts a drag; the lock only comes with the chosen item.
    EXPECT_FALSE (redirector.isLocked());
    EXPECT_FALSE (pad.isDragging());

    // Down highlights the first item and Return picks it. The result arrives through the message
    // loop, hence the wait.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (MessagePump::until ([&] { return redirector.isLocked(); }));
}

#pragma once

#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

// Real pointer and key events, sent through the X server by xdotool as a user's hand would.
namespace RealInput
{
    inline void xdotool (const std::string& arguments)
    {
        ASSERT_EQ (std::system (("xdotool " + arguments).c_str()), 0) << arguments;
    }

    inline void moveTo (juce::Point<int> screen)
    {
        xdotool ("mousemove " + std::to_string (screen.x) + " " + std::to_string (screen.y));
    }

    inline void click() { xdotool ("click 1"); }

    // The steps below let the message loop take each event in before the next one.
    inline void step (const std::string& arguments)
    {
        xdotool (arguments);
        MessagePump::forMilliseconds (80);
    }

    inline std::string at (juce::Point<int> screen) { return std::to_string (screen.x) + " " + std::to_string (screen.y); }

    // A point of a component, in its own coordinates (its centre when not given).
    inline void moveOnto (const juce::Component& c, std::optional<juce::Point<int>> local = {})
    {
        step ("mousemove --sync " + at (c.localPointToGlobal (local.value_or (c.getLocalBounds().getCentre()))));
    }

    // button: 1 left, 3 right. Held as long as a hand holds it: menus watch the button's state
    // on a timer and miss a press shorter than that.
    inline void clickOn (const juce::Component& c, std::optional<juce::Point<int>> local = {}, int button = 1)
    {
        moveOnto (c, local);
        step ("mousedown " + std::to_string (button));
        step ("mouseup " + std::to_string (button));
    }

    // Presses on one component, moves in steps onto another and releases there; whileHeld runs
    // just before the release.
    inline void drag (const juce::Component& from, const juce::Component& to, const std::function<void()>& whileHeld = {})
    {
        const auto start = from.localPointToGlobal (from.getLocalBounds().getCentre());
        const auto end = to.localPointToGlobal (to.getLocalBounds().getCentre());
        moveOnto (from);
        step ("mousedown 1");
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i)
            step ("mousemove --sync " + at (start + (end - start) * i / steps));
        if (whileHeld)
            whileHeld();
        step ("mouseup 1");
    }

    // Text typed into the focused window, and keys by their X names ("Return", "ctrl+a").
    inline void type (const std::string& text) { step ("type --delay 20 '" + text + "'"); }
    inline void key (const std::string& names) { step ("key " + names); }
}

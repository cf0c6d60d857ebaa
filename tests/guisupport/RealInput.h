#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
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
}

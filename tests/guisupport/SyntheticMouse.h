/*
 * Builds juce::MouseEvent objects in memory, so a test can call a component's mouse handlers
 * without moving a pointer or running the message loop.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events made up for a component's handlers, at positions in its own coordinates.
namespace SyntheticMouse
{
    // downAt stays at the origin unless given, so drag distances are measured from there and not
    // from position.
    inline juce::MouseEvent event (juce::Component& target, juce::Point<float> position,
                                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                   int clicks = 1, juce::Point<float> downAt = {})
    {
        auto now = juce::Time::getCurrentTime();
        // One time serves as event and press time, and the final false says the mouse was not
        // dragged.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, downAt, now, clicks, false);
    }

    inline juce::ModifierKeys left() { return juce::ModifierKeys::leftButtonModifier; }
    inline juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }
}

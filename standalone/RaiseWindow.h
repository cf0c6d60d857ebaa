#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Puts a window on the desktop above its siblings in the X server's stacking order. JUCE's own
// toFront only asks a window manager to do that, so without one a window mapped later covers a
// window JUCE keeps on top, while JUCE still hands the pointer over it to the one it keeps on top.
// Message thread only; does nothing for a component not on the desktop.
void raiseWindow (juce::Component& window);

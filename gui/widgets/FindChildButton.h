#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{

/** The first direct child of that name if it is a button; null when there is none, when it is some
    other component, or for a null parent. */
juce::Button* findChildButton (juce::Component* parent, const juce::String& name);

} // namespace Morvellan::GUI

/*
 * Shows a warning in a JUCE alert window and returns without waiting for the user's answer.
 */
#include "presets/manager/WarningNotifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::Misc
{
void AlertWindowWarningNotifier::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}
}

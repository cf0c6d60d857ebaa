/*
 * Each warning gets a fresh box whose one button has index 1; whether the box or the fallback
 * shows it is decided per call, as the SafePointer turns null once the parent is deleted.
 */
#include "gui/messagebox/MessageBoxWarningNotifier.h"

#include "gui/messagebox/VandrellMessageBox.h"

namespace Morvellan::GUI
{

MessageBoxWarningNotifier::MessageBoxWarningNotifier (juce::Component& parentToUse) : parent (&parentToUse) {}

void MessageBoxWarningNotifier::showWarning (const juce::String& title, const juce::String& message)
{
    if (parent == nullptr)
    {
        fallback.showWarning (title, message);
        return;
    }

    auto* box = new VandrellMessageBox();
    box->setTitle (title);
    box->setMessage (message);
    box->setButton (1, "OK");
    box->showModal (parent.getComponent(), nullptr);
}

} // namespace Morvellan::GUI

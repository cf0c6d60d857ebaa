// JUCE's own display connection is reached through its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "standalone/RaiseWindow.h"

void raiseWindow (juce::Component& window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr || ! window.isOnDesktop())
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XRaiseWindow (display, (::Window) (juce::pointer_sized_uint) window.getWindowHandle());
    XFlush (display);
}

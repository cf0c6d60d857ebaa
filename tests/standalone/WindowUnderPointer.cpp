/*
 * Asks the X server over a short-lived connection which child of the root window holds the
 * pointer, giving 0 when no display opens or no child is there.
 */
#include "WindowUnderPointer.h"

#include <X11/Xlib.h>

unsigned long windowUnderPointer()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &buttons);
    XCloseDisplay (display);
    return child;
}

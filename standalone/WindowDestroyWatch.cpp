// JUCE's own display connection is reached through its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "standalone/WindowDestroyWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    void ignoreLostConnection (Display*, void*) {}
}

WindowDestroyWatch::WindowDestroyWatch (unsigned long nativeWindow, std::function<void()> windowGone)
    : window (nativeWindow), onGone (std::move (windowGone))
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    // Xlib ends the process once the I/O error handler returns unless this exit handler returns
    // instead; the display is dead from then on, each later call on it returning at once.
    juceDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    if (juceDisplay != nullptr)
        XSetIOErrorExitHandler (juceDisplay, connectionLost, this);
    XSetIOErrorExitHandler (display, connectionLost, this);

    XSelectInput (display, window, StructureNotifyMask);
    // A window that is already gone fails here (JUCE's error handler keeps quiet about it).
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        gone = true;

    juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { readEvents(); });
    listening = true;
    if (gone)
        triggerAsyncUpdate();
}

WindowDestroyWatch::~WindowDestroyWatch()
{
    cancelPendingUpdate();
    if (display == nullptr)
        return;

    stopListening();
    // JUCE still calls on a dead connection while it shuts down, and Xlib's default would end
    // the process there: it keeps a handler that returns, one that no longer points at this watch.
    if (juceDisplay != nullptr)
        XSetIOErrorExitHandler (juceDisplay, juceDisplayLost ? ignoreLostConnection : nullptr, nullptr);
    XCloseDisplay (display);
}

void WindowDestroyWatch::connectionLost (Display* broken, void* watchPointer)
{
    auto& watch = *static_cast<WindowDestroyWatch*> (watchPointer);
    if (broken == watch.juceDisplay)
        watch.juceDisplayLost = true;
    watch.gone = true;
    watch.triggerAsyncUpdate();
}

void WindowDestroyWatch::readEvents()
{
    while (! gone && XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            gone = true;
    }

    if (gone)
        triggerAsyncUpdate();
}

void WindowDestroyWatch::stopListening()
{
    if (listening)
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
    listening = false;
}

void WindowDestroyWatch::handleAsyncUpdate()
{
    // A dead connection stays readable.
    stopListening();
    onGone();
}

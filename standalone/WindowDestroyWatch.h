#pragma once

#include <juce_events/juce_events.h>

#include <functional>

struct _XDisplay;

// Ends the program's life with its window. Watches one top-level window of this process through
// a connection of its own to the X server and calls back when the window is destroyed from
// outside (by another client, or by the server when it drops the program's connection) or when
// a connection to the server is lost. JUCE ignores the first and lets Xlib end the process at
// the second; while a watch exists, a lost connection returns to the message loop instead (JUCE
// then stops the loop), so that the program quits through its shutdown. Message thread only;
// one watch at a time; destroy it before the window.
class WindowDestroyWatch : private juce::AsyncUpdater
{
public:
    // windowGone runs on the message thread, once, unless the message loop ends first. Without
    // a connection of its own (the server refused it) nothing is watched.
    WindowDestroyWatch (unsigned long nativeWindow, std::function<void()> windowGone);
    ~WindowDestroyWatch() override;

private:
    static void connectionLost (_XDisplay* broken, void* watch);
    void readEvents();
    void stopListening();
    void handleAsyncUpdate() override;

    _XDisplay* display = nullptr;       // ours
    _XDisplay* juceDisplay = nullptr;   // the one JUCE draws through
    unsigned long window;
    std::function<void()> onGone;
    bool gone = false, listening = false, juceDisplayLost = false;

    JUCE_DECLARE_NON_COPYABLE (WindowDestroyWatch)
};

#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
    // The message loop's single step; tests cannot run modal loops.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace MessagePump
{
    // Dispatches messages until done() holds; false when it still does not after timeoutMs.
    inline bool until (const std::function<bool()>& done, int timeoutMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }

    // Dispatches messages for ms milliseconds.
    inline void forMilliseconds (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        until ([end] { return juce::Time::getMillisecondCounter() > end; }, ms + 100);
    }

    // Dispatches everything already queued.
    inline void pending()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }
}

#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    // Read by the handler, on whichever thread the signal lands; set while an instance exists.
    std::atomic<int> writeEnd { -1 };
    static_assert (std::atomic<int>::is_always_lock_free, "the handler reads it");

    extern "C" void writeWakeUp (int)
    {
        const auto savedErrno = errno;
        const char byte = 1;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] const auto written = ::write (writeEnd.load(), &byte, 1);
        errno = savedErrno;
    }
}

QuitSignals::QuitSignals (std::function<void()> quitRequested)
    : onQuit (std::move (quitRequested))
{
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    writeEnd.store (ends[1]);
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { drain(); });

    struct sigaction action {};
    action.sa_handler = writeWakeUp;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size (signals); ++i)
        sigaction (signals[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;

    for (size_t i = 0; i < std::size (signals); ++i)
        sigaction (signals[i], &previous[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    // No handler writes to the number once it is closed and perhaps reused.
    ::close (writeEnd.exchange (-1));
    ::close (readEnd);
}

void QuitSignals::drain()
{
    char bytes[64];
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
    {
    }
    onQuit();
}

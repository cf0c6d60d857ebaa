#pragma once

#include <csignal>
#include <functional>
#include <iterator>

// Turns SIGTERM, SIGINT and SIGHUP into one call on the message thread, so that a logout, a
// Ctrl+C or a kill ends the program through its ordinary quit. The handler only writes a byte to
// a pipe that the message loop watches; a signal before the loop runs waits there for it. One
// instance at a time, made and destroyed on the message thread. The destructor puts back the
// handlers that were there before.
class QuitSignals
{
public:
    // quitRequested runs on the message thread, once per batch of signals that arrived. Without
    // a pipe (none could be made) the signals keep their old handlers.
    explicit QuitSignals (std::function<void()> quitRequested);
    ~QuitSignals();

private:
    static constexpr int signals[] = { SIGTERM, SIGINT, SIGHUP };

    void drain();

    std::function<void()> onQuit;
    int readEnd = -1;
    struct sigaction previous[std::size (signals)] {};

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;
};

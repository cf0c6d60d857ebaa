#pragma once

#include <csignal>
#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP into one call on the message thread, so that a logout, a
// Ctrl+C or a kill ends the program through its ordinary quit. The handler only writes a byte to
// a pipe that the message loop watches. One instance at a time; construct and destroy on the
// message thread, with the message loop running in between. The destructor puts the handlers
// back that were there before.
class QuitSignals
{
public:
    static constexpr int signals[] = { SIGTERM, SIGINT, SIGHUP };

    // quitRequested runs on the message thread, once per batch of signals that arrived.
    explicit QuitSignals (std::function<void()> quitRequested);
    ~QuitSignals();

    // False when the pipe could not be made: the signals then keep their old handlers.
    bool isInstalled() const noexcept { return readEnd >= 0; }

private:
    void drain();

    std::function<void()> onQuit;
    int readEnd = -1;
    struct sigaction previous[std::size (signals)] {};

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;
};

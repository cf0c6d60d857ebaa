#pragma once

#include "standalone/CpuLoadWatch.h"
#include "standalone/QuitSignals.h"
#include "standalone/SplashScreenVandrell.h"
#include "standalone/WindowDestroyWatch.h"

#include <juce_audio_utils/juce_audio_utils.h>

class AudioEngine;
class MainWindow;

// The standalone program: one engine played on the audio device through an AudioProcessorPlayer
// (no inputs, two outputs) with the MIDI inputs ticked in the device settings, the main window,
// the keyboard commands and the CPU-load watch. The device settings ("AudioSettings") and the
// instrument state ("LastState") are kept in the settings file between runs. One instance per
// user: a second one ends at once and leaves the settings alone.
// SIGTERM, SIGINT and SIGHUP quit as the window's close button does, and so does the end of the
// window from outside (destroyed by another client, the display connection lost).
// Message thread only; the player calls the engine on the device threads.
class StandaloneApplication : public juce::JUCEApplication,
                              private juce::Timer,
                              private juce::ChangeListener
{
public:
    enum CommandIds
    {
        preferences = 1,
        about = 2,
        quickloadFirst = 42000,   // + digit 0..9
    };

    StandaloneApplication();
    ~StandaloneApplication() override;

    const juce::String getApplicationName() override { return "Vandrell"; }
    const juce::String getApplicationVersion() override { return "1.2.4"; }
    // JUCE's own single-instance lock is one per machine; ours (below) is one per user.
    bool moreThanOneInstanceAllowed() override { return true; }
    // The lock is named after the user's settings folder, so a run with another HOME (a test)
    // neither meets nor blocks the user's program.
    static juce::String instanceLockName();
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // Loads "<digit>.prs" from the working directory into the engine; a missing or unreadable
    // file changes nothing.
    void quickload (int digit);

    AudioEngine* getEngine() const noexcept { return engine.get(); }
    juce::AudioDeviceManager* getDeviceManager() const noexcept { return deviceManager.get(); }
    juce::ApplicationCommandManager* getCommandManager() const noexcept { return commandManager.get(); }
    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    const CpuLoadWatch& getCpuLoadWatch() const noexcept { return cpuLoadWatch; }

    // The CPU-load watch, every 20 ms: the device's load goes to showCpuLoad.
    void timerCallback() override;
    // Moves the watch's state with one load reading and, at a change of state, shows the
    // editor's CPU images for it while the editor's CPU warning is on.
    void showCpuLoad (double load);

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void registerMidiInputCallbacks();
    void removeMidiInputCallbacks();
    void showOptions();
    void showAbout();

    juce::Component::SafePointer<SplashScreenVandrell> splashScreen;
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    std::unique_ptr<juce::AudioProcessorPlayer> player;
    std::unique_ptr<MainWindow> mainWindow;
    juce::Component::SafePointer<juce::Component> editor;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    CpuLoadWatch cpuLoadWatch;
    juce::InterProcessLock instanceLock { instanceLockName() };
    bool ownsInstanceLock = false;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<WindowDestroyWatch> windowWatch;

    JUCE_DECLARE_NON_COPYABLE (StandaloneApplication)
};

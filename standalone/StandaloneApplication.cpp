/*
 * Starts, runs and ends the standalone program. initialise takes the per-user lock, restores the
 * stored settings into the engine and the audio device, then builds the commands and the window on
 * top of them. While it runs, commands arrive through perform, device changes re-register the MIDI
 * inputs, and a timer feeds the CPU display. shutdown stores the state first and then takes the
 * objects down so that each goes before what it points to. The lock is given up last, after the
 * settings are written.
 */
#include "standalone/StandaloneApplication.h"

#include "engine/processor/AudioEngine.h"
#include "gui/about/AboutScreen.h"
#include "gui/options/AudioSetupDialog.h"
#include "gui/options/CpuDisplays.h"
#include "gui/options/EditorOptions.h"
#include "layouts/ResourceManager.h"
#include "platform/AppFolders.h"
#include "platform/RegularFile.h"
#include "presets/manager/PresetManager.h"
#include "presets/ApplicationPropertiesUser.h"
#include "standalone/MainWindow.h"
#include "standalone/RaiseWindow.h"
#include "standalone/SplashScreenVandrell.h"
#include "standalone/StoredAudioSettings.h"

namespace
{
    namespace Keys = Morvellan::Misc::SettingsKeys;
    using Morvellan::Resources::ResourceManager;

    // The format the engine gets before a device is open; the player prepares it again with the
    // device's own rate and block size when one starts.
    constexpr double playSampleRate = 44100.0;
    constexpr int playBlockSize = 512;
    constexpr int numInputs = 0, numOutputs = 2;
    constexpr int cpuWatchIntervalMs = 20;
    constexpr double splashMinimumSeconds = 2.0;

    std::unique_ptr<AudioEngine> createStandaloneEngine()
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
        // The AudioProcessor constructor reads this type, so it is set just before the engine is
        // made and reset after, or processors made later would also count as standalone.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        if (auto* audioEngine = dynamic_cast<AudioEngine*> (processor.get()))
        {
            // Ownership moves only after the cast has succeeded; otherwise the processor is
            // deleted on return and the caller gets null.
            processor.release();
            return std::unique_ptr<AudioEngine> (audioEngine);
        }
        return nullptr;
    }
}

StandaloneApplication::StandaloneApplication()
{
    // Held for the application's whole life, beyond the use that the splash screen gives back when
    // it goes.
    ResourceManager::acquireSharedInstance();
}

StandaloneApplication::~StandaloneApplication()
{
    ResourceManager::releaseSharedInstance();
}

//==================================================================================================
juce::String StandaloneApplication::instanceLockName()
{
    // Hashing the path gives a name of hex digits only, without the path's separators.
    return "Vandrell_" + juce::String::toHexString (Morvellan::Platform::userMakerFolder().getFullPathName().hashCode64());
}

void StandaloneApplication::initialise (const juce::String&)
{
    // A timeout of 0 tries once and does not wait for the other instance to end.
    ownsInstanceLock = instanceLock.enter (0);
    if (! ownsInstanceLock)
    {
        // quit only asks the message loop to end; shutdown still runs, and finds ownsInstanceLock
        // false.
        quit();
        return;
    }

    // Kept to the end of shutdown: a second signal meanwhile must not cut the settings' write.
    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

    // Deletes itself once shown long enough; shutdown deletes it when the program ends sooner.
    auto* splash = new SplashScreenVandrell();
    // Becomes null when the splash deletes itself, so the delete in shutdown then does nothing.
    splashScreen = splash;

    engine = createStandaloneEngine();

    {
        Morvellan::Misc::ApplicationPropertiesUser settings ("Vandrell");
        const auto audioSettings = StoredAudioSettings::read (settings, Keys::audioSettings);
        const auto lastState = settings.getValue (Keys::lastState);

        if (engine != nullptr)
        {
            engine->setPlayConfigDetails (numInputs, numOutputs, playSampleRate, playBlockSize);

            // With nothing stored, as on a first run, the engine keeps the state it was created
            // with.
            if (lastState.isNotEmpty())
            {
                juce::MemoryBlock state;
                state.loadFromHexString (lastState);
                engine->setCurrentProgramStateInformation (state.getData(), (int) state.getSize());
            }

            player = std::make_unique<juce::AudioProcessorPlayer>();
            player->setProcessor (engine.get());
            deviceManager = std::make_unique<juce::AudioDeviceManager>();
            // Added before the device opens, so that the player is told of its sample rate and
            // block size as it starts.
            deviceManager->addAudioCallback (player.get());
            // With no stored setup, or one that cannot be opened, the true lets JUCE fall back to
            // a default device.
            deviceManager->initialise (engine->getTotalNumInputChannels(), engine->getTotalNumOutputChannels(),
                                       audioSettings.get(), true, {}, nullptr);

            registerMidiInputCallbacks();
            deviceManager->addChangeListener (this);
            startTimer (cpuWatchIntervalMs);

            commandManager = std::make_unique<juce::ApplicationCommandManager>();
            commandManager->setFirstCommandTarget (this);
            // Registers the ids and default keys through getAllCommands and getCommandInfo; the
            // main window then listens with the resulting key mappings.
            commandManager->registerAllCommandsForTarget (this);

            // Both pointers are set before the main window exists, because its constructor creates
            // the editor. The engine does not own them, and shutdown clears each before its object
            // goes.
            engine->commandManager = commandManager.get();
            engine->deviceManager = deviceManager.get();

            mainWindow = std::make_unique<MainWindow> (*engine, *commandManager);
            mainWindow->setVisible (true);
            // The splash stays on top while it lasts, as JUCE, which sends the pointer over it to
            // the splash, takes it to be: otherwise the main window would show there but take no clicks.
            raiseWindow (*splash);
            windowWatch = std::make_unique<WindowDestroyWatch> ((unsigned long) (juce::pointer_sized_uint) mainWindow->getWindowHandle(),
                                                                [this] { systemRequestedQuit(); });
            editor = mainWindow->getContentComponent();
            if (editor != nullptr)
                editor->grabKeyboardFocus();
        }
    }

    // There is no command manager only when createStandaloneEngine gave no engine, and then there
    // is nothing to run.
    if (commandManager == nullptr)
        quit();

    // The time counts from the splash's creation, so a start that took 1.5 s leaves about 0.5 s; a
    // mouse click ends it sooner.
    splash->deleteAfterDelay (juce::RelativeTime::seconds (splashMinimumSeconds), true);
}

void StandaloneApplication::shutdown()
{
    // A second instance built nothing, and writing here would overwrite the settings of the one
    // that is running.
    if (! ownsInstanceLock)
        return;
    stopTimer();
    // Its window must go while the display connection is still open.
    delete splashScreen.getComponent();
    // An open options dialog works on the device manager, and its settings, written when it
    // goes, must not overwrite what is stored here.
    if (engine != nullptr)
        engine->closeOptionsDialog();
    Morvellan::Misc::ApplicationPropertiesUser settings ("Vandrell");

    if (engine != nullptr)
    {
        juce::MemoryBlock state;
        engine->getStateInformation (state);
        // Group size 0 writes the digits without spaces; initialise turns them back into bytes
        // with loadFromHexString.
        settings.setValue (Keys::lastState, juce::String::toHexString (state.getData(), (int) state.getSize(), 0));
    }

    // JUCE gives null when no device setup was explicitly chosen; the stored value then stays as
    // it was.
    if (deviceManager != nullptr)
        if (auto audioSettings = deviceManager->createStateXml())
            settings.setValue (Keys::audioSettings, audioSettings.get());

    // Goes before the window, whose own destruction it would otherwise report as a reason to quit.
    windowWatch = nullptr;
    // The window's destructor uses both the engine and the command manager's key mappings, so it
    // must run while they exist.
    mainWindow = nullptr;
    editor = nullptr;
    if (engine != nullptr)
        engine->commandManager = nullptr;
    commandManager = nullptr;

    if (deviceManager != nullptr)
    {
        // The device must stop calling the player before it is deleted, and the MIDI callbacks are
        // removed by the player's address, so this comes before player is reset.
        deviceManager->removeAudioCallback (player.get());
        deviceManager->removeChangeListener (this);
        removeMidiInputCallbacks();
    }

    // The player detaches from its processor as it is destroyed, so it goes before the engine.
    player = nullptr;
    if (engine != nullptr)
        engine->deviceManager = nullptr;
    deviceManager = nullptr;
    engine = nullptr;

    // Written before the lock is released, so that the next instance to start reads the finished
    // settings.
    settings.saveIfNeeded();
    quitSignals = nullptr;
    instanceLock.exit();
    ownsInstanceLock = false;
}

//==================================================================================================
void StandaloneApplication::registerMidiInputCallbacks()
{
    // The device manager calls back only for the inputs enabled in its settings.
    for (const auto& input : juce::MidiInput::getAvailableDevices())
    {
        // This runs again at each device change; without the removal the player would be
        // registered twice and get each message twice.
        deviceManager->removeMidiInputDeviceCallback (input.identifier, player.get());
        deviceManager->addMidiInputDeviceCallback (input.identifier, player.get());
    }
}

void StandaloneApplication::removeMidiInputCallbacks()
{
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        deviceManager->removeMidiInputDeviceCallback (input.identifier, player.get());
}

void StandaloneApplication::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (deviceManager != nullptr && source == deviceManager.get())
        registerMidiInputCallbacks();
}

void StandaloneApplication::timerCallback()
{
    if (deviceManager == nullptr)
        return;

    showCpuLoad (deviceManager->getCpuUsage());
}

void StandaloneApplication::showCpuLoad (double load)
{
    // Without an editor the reading is dropped and the watch keeps its state.
    if (editor == nullptr)
        return;

    // The state moves even while the warning is switched off, so switching it on shows nothing
    // until the next change.
    const auto displays = cpuLoadWatch.update (load);
    if (! displays.has_value())
        return;

    auto* options = dynamic_cast<Morvellan::GUI::EditorOptions*> (editor.getComponent());
    if (options != nullptr && options->isCpuWarningEnabled())
        Morvellan::GUI::CpuDisplays::show (*editor, displays->warning, displays->overload);
}

//==================================================================================================
void StandaloneApplication::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (int digit = 0; digit <= 9; ++digit)
        commands.add (quickloadFirst + digit);
    commands.add (preferences);
    commands.add (about);
    commands.add (juce::StandardApplicationCommandIDs::quit);
}

void StandaloneApplication::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Id 42007, for example, is digit 7: it loads 7.prs and has the default key Ctrl+7.
    if (commandID >= quickloadFirst && commandID <= quickloadFirst + 9)
    {
        const auto digit = commandID - quickloadFirst;
        result.setInfo ("Quickload Preset " + juce::String (digit), "Loads " + juce::String (digit) + ".prs", "File", 0);
        result.addDefaultKeypress ('0' + digit, juce::ModifierKeys::ctrlModifier);
    }
    else if (commandID == preferences)
    {
        result.setInfo ("Preferences ...", "Opens the Options Dialog", "Options", 0);
    }
    else if (commandID == about)
    {
        result.setInfo ("About Vandrell", "Shows the about screen", "Options", 0);
    }
    else
    {
        // JUCE's base class describes the quit command, the one listed id not handled above.
        juce::JUCEApplication::getCommandInfo (commandID, result);
    }
}

// Returning false tells the command manager that the id was not handled here.
bool StandaloneApplication::perform (const InvocationInfo& info)
{
    const auto id = info.commandID;
    if (id >= quickloadFirst && id <= quickloadFirst + 9)
        quickload (id - quickloadFirst);
    else if (id == preferences)
        showOptions();
    else if (id == about)
        showAbout();
    else if (id == juce::StandardApplicationCommandIDs::quit)
        quit();
    else
        return false;
    return true;
}

void StandaloneApplication::quickload (int digit)
{
    if (engine == nullptr)
        return;

    juce::MemoryBlock data;
    // The file is looked up where the program was started from, not in a preset folder.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (digit) + ".prs");
    if (Morvellan::Platform::readRegularFile (file, Morvellan::Misc::PresetManager::maxPresetFileSize, data))
        engine->setStateInformation (data.getData(), (int) data.getSize());
}

void StandaloneApplication::showOptions()
{
    // The dialog gets the live device manager, so a device change made there comes back through
    // changeListenerCallback.
    if (engine != nullptr)
        runModalCentred (std::make_unique<AudioSetupDialog> (deviceManager.get(), *engine));
}

void StandaloneApplication::showAbout()
{
    AboutScreen::show (mainWindow.get(), Morvellan::PluginForm::standalone);
}

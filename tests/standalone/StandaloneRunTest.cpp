// The standalone program run in process, as a user starts it twice: the first run clicks through
// the welcome window onto the browser button, opens the audio device saved in the settings
// (JACK), loads quickload files by command and key, opens the options and quits by its own
// command; the second run must come back with the state of the first, and opens the browser with
// a real click on its button. A start of the real program meanwhile finds this one and ends at
// once. A "fresh" run starts without settings or audio server and quits with the options dialog
// open. Needs a display (run-with-display.sh) and, but for the fresh run, a JACK server
// (with-jack.sh); quits by itself.
//   vandrell_standalone_run_test first|second|fresh HOME_DIR PROGRAM
#include "engine/processor/AudioEngine.h"
#include "engine/state/BinaryXml.h"
#include "gui/options/AudioSetupDialog.h"
#include "gui/options/CpuDisplays.h"
#include "gui/options/EditorOptions.h"
#include "layouts/ResourceManager.h"
#include "presets/ApplicationPropertiesUser.h"
#include "standalone/MainWindow.h"
#include "standalone/StandaloneApplication.h"
#include "WindowUnderPointer.h"

#include <cstdlib>
#include <iostream>

#include <sys/stat.h>

namespace
{
    namespace Keys = Morvellan::Misc::SettingsKeys;
    namespace CpuDisplays = Morvellan::GUI::CpuDisplays;

    int failures = 0;
    juce::String phase;
    juce::File program;
    bool started = false;

    void check (bool condition, const juce::String& what)
    {
        std::cout << (condition ? "  ok   " : "  FAIL ") << what << std::endl;
        if (! condition)
            ++failures;
    }

    constexpr int attack = 0, masterVolume = 11;
    constexpr float firstRunVolume = 0.3f, freshRunAttack = 0.7f;

    // The patch's Attack in a stored state, or -1.
    float storedAttack (const juce::String& hexState)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (hexState);
        const auto state = BinaryXml::read (bytes.getData(), bytes.getSize());
        const auto* patch = state != nullptr ? state->getChildByName ("Vandrell_Parameters") : nullptr;
        return patch != nullptr ? (float) patch->getDoubleAttribute ("Attack", -1.0) : -1.0f;
    }

    // Drives the running program from its message loop, one step per tick.
    class Script : private juce::Timer
    {
    public:
        explicit Script (StandaloneApplication& appToDrive) : app (appToDrive) { startTimer (50); }

    private:
        void timerCallback() override
        {
            if (++ticks > 400)   // 20 s
            {
                check (false, "the script finished in time (stuck at step " + juce::String (step) + ")");
                finish();
                return;
            }

            auto* device = app.getDeviceManager() != nullptr ? app.getDeviceManager()->getCurrentAudioDevice() : nullptr;
            if (phase == "fresh")
            {
                freshRun();
                return;
            }
            if (phase == "first" && ! welcomeDone)
            {
                clickThroughWelcome();
                return;
            }
            if (step == 0)
            {
                if (device == nullptr || ! device->isPlaying())
                    return;
                check (device->getTypeName() == "JACK", "the saved device type is opened: " + device->getTypeName());
                check (device->getActiveOutputChannels().countNumberOfSetBits() == 2, "two outputs are active");
                check (app.getEngine()->getTotalNumInputChannels() == 0, "the engine takes no inputs");
                check (app.getMainWindow() != nullptr && app.getMainWindow()->isOnDesktop(), "the main window is shown");
                check (app.getMainWindow()->getName() == "Vandrell", "the window is titled Vandrell");
                checkSecondInstanceEnds();
                checkEditor();
                if (phase == "first")
                {
                    firstRun();
                    step = 1;
                }
                else
                {
                    secondRun();
                    step = browserClickStep;
                }
            }
            else if (step == browserClickStep)
            {
                // One input event a tick, as a hand gives the loop time between them; a reset that
                // came after the click shows by the last tick.
                ++ticksSinceClick;
                if (ticksSinceClick == 2)
                    xdotool ("mousedown 1");
                else if (ticksSinceClick == 4)
                    xdotool ("mouseup 1");
                if (ticksSinceClick < 10)
                    return;
                checkBrowserShown (true, "a click on the browser button opens the browser, and the window follows");
                app.getCommandManager()->invokeDirectly (StandaloneApplication::preferences, false);
                step = 1;
            }
            else if (step == 1)
            {
                // The options dialog opened by the command is modal; the hardware page comes first.
                auto* dialog = dynamic_cast<AudioSetupDialog*> (juce::Component::getCurrentlyModalComponent());
                check (dialog != nullptr, "the options dialog is modal");
                if (dialog != nullptr)
                {
                    auto* tabs = dynamic_cast<juce::TabbedComponent*> (
                        Morvellan::Resources::findChildByName (dialog->getContentComponent(), "OptionTabs"));
                    check (tabs != nullptr && tabs->getCurrentTabName() == AudioSetupDialog::hardwareTabName,
                           "the dialog opens on the hardware page");
                    if (tabs != nullptr)
                        switchCpuWarningOffInTheDialog (*tabs);
                    dialog->closeButtonPressed();
                }
                step = 2;
            }
            else if (step == 2)
            {
                check (juce::Component::getCurrentlyModalComponent() == nullptr, "closing the dialog ends its modal state");
                app.getCommandManager()->invokeDirectly (StandaloneApplication::about, false);
                step = 3;
            }
            else if (step == 3)
            {
                auto* about = juce::Component::getCurrentlyModalComponent();
                check (about != nullptr && about->isShowing(), "the about screen is shown modally");
                if (about != nullptr)
                    about->exitModalState (0);
                step = 4;
            }
            else
            {
                // The first run quits by its command, the second by the window's close button.
                stopTimer();
                if (phase == "first")
                    app.getCommandManager()->invokeDirectly (juce::StandardApplicationCommandIDs::quit, false);
                else
                    app.getMainWindow()->closeButtonPressed();
            }
        }

        void checkBrowserShown (bool shown, const juce::String& what)
        {
            auto* window = app.getMainWindow();
            auto* editor = window->getContentComponent();
            const auto width = shown ? 1000 : 740;
            check (app.getEngine()->presetBrowserVisible == shown && editor->getWidth() == width
                       && window->getContentComponentBorder().getLeftAndRight() + width == window->getWidth(),
                   what);
        }

        static juce::Component* findWelcomeWindow()
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); dynamic_cast<juce::SplashScreen*> (c) != nullptr)
                    return c;
            return nullptr;
        }

        // The welcome window shows over the main window until a click or its time ends it. Where
        // it covers the browser button, the display shows it under the pointer, so the click
        // there is its own and only ends it; the next click reaches the button.
        void clickThroughWelcome()
        {
            ++welcomeTicks;
            if (welcomeTicks == 1)
            {
                welcome = findWelcomeWindow();
                auto* button = Morvellan::Resources::findChildByName (app.getMainWindow()->getContentComponent(), "PresetTreeButton");
                check (welcome != nullptr && button != nullptr, "the first start shows the welcome window over the editor");
                if (welcome == nullptr || button == nullptr)
                {
                    welcomeDone = true;
                    return;
                }
                // Kept until the click, however slowly this machine reaches it.
                if (auto* splash = dynamic_cast<juce::SplashScreen*> (welcome.getComponent()))
                    splash->deleteAfterDelay (juce::RelativeTime::seconds (60.0), true);
                const auto covered = button->getScreenBounds().getIntersection (welcome->getScreenBounds());
                check (! covered.isEmpty(), "the welcome window covers part of the browser button");
                welcomeTarget = covered.getCentre();
                browserShownAtStart = app.getEngine()->presetBrowserVisible;
                // From elsewhere, so that the server reports the move.
                xdotool ("mousemove 1 1");
            }
            else if (welcomeTicks == 2)
                xdotool ("mousemove " + juce::String (welcomeTarget.x) + " " + juce::String (welcomeTarget.y));
            else if (welcomeTicks == 4)
            {
                const auto shown = windowUnderPointer();
                auto* topLevel = juce::Desktop::getInstance().findComponentAt (welcomeTarget);
                const auto routed = topLevel != nullptr ? (unsigned long) (juce::pointer_sized_uint) topLevel->getTopLevelComponent()->getWindowHandle() : 0ul;
                check (welcome != nullptr && shown == (unsigned long) (juce::pointer_sized_uint) welcome->getWindowHandle() && shown == routed,
                       "the display shows the welcome window under the pointer, and the program takes it to be there");
                xdotool ("mousedown 1");
            }
            else if (welcomeTicks == 6)
                xdotool ("mouseup 1");
            else if (welcomeTicks == 12)
            {
                check (welcome == nullptr, "the click ends the welcome window");
                checkBrowserShown (browserShownAtStart, "and leaves the browser as it was");
                xdotool ("mousedown 1");
            }
            else if (welcomeTicks == 14)
                xdotool ("mouseup 1");
            else if (welcomeTicks == 20)
            {
                checkBrowserShown (! browserShownAtStart, "the next click on the browser button toggles the browser, and the window follows");
                welcomeDone = true;
            }
        }

        Morvellan::GUI::EditorOptions* editorOptions() const
        {
            return dynamic_cast<Morvellan::GUI::EditorOptions*> (app.getMainWindow()->getContentComponent());
        }

        bool cpuDisplayShown (const char* name) const
        {
            auto* display = Morvellan::Resources::findChildByName (app.getMainWindow()->getContentComponent(), name);
            return display != nullptr && display->isVisible();
        }

        bool cpuDisplaysShow (bool warning, bool overload) const
        {
            return cpuDisplayShown (CpuDisplays::warningName) == warning && cpuDisplayShown (CpuDisplays::overloadName) == overload;
        }

        void checkEditor()
        {
            auto* window = app.getMainWindow();
            auto* editor = window->getContentComponent();
            check (editor != nullptr && editorOptions() != nullptr, "the window shows the engine's editor");
            if (editor == nullptr || editorOptions() == nullptr)
                return;
            check (editor->getHeight() == 433 && (editor->getWidth() == 740 || editor->getWidth() == 1000)
                       && window->getContentComponentBorder().getTopAndBottom() + editor->getHeight() == window->getHeight(),
                   "the window fits the editor");

            // The watch moves the images at each change of state, only while the switch is on.
            auto& options = *editorOptions();
            options.setCpuWarningEnabled (true);
            app.showCpuLoad (0.8);
            check (cpuDisplaysShow (true, false), "a load of 0.8 shows the warning");
            app.showCpuLoad (1.0);
            check (cpuDisplaysShow (false, true), "a full load shows the overload");
            app.showCpuLoad (0.5);
            check (cpuDisplaysShow (false, false), "a load of 0.5 shows neither");
            options.setCpuWarningEnabled (false);
            app.showCpuLoad (1.0);
            check (cpuDisplaysShow (false, false) && app.getCpuLoadWatch().getState() == CpuLoadWatch::overload,
                   "with the switch off the state moves and nothing is shown");
            options.setCpuWarningEnabled (true);
        }

        void switchCpuWarningOffInTheDialog (juce::TabbedComponent& tabs)
        {
            const auto index = tabs.getTabNames().indexOf ("Miscellaneous");
            auto* toggle = dynamic_cast<juce::ToggleButton*> (
                Morvellan::Resources::findChildByName (tabs.getTabContentComponent (index), "EnableCPUWarn"));
            if (toggle == nullptr || editorOptions() == nullptr)
                return;
            // The device's own readings reach the watch between ticks: set the warning up now.
            app.showCpuLoad (0.5);
            app.showCpuLoad (0.8);
            check (cpuDisplaysShow (true, false), "a warning is shown before the dialog's switch");
            toggle->setToggleState (false, juce::sendNotificationSync);
            check (cpuDisplaysShow (false, false) && ! editorOptions()->isCpuWarningEnabled(),
                   "switching the warning off in the dialog hides it at once");
            toggle->setToggleState (true, juce::sendNotificationSync);
            check (editorOptions()->isCpuWarningEnabled() && cpuDisplaysShow (false, false),
                   "switching it on shows nothing until the state changes");
        }

        static void checkSecondInstanceEnds()
        {
            juce::ChildProcess second;
            const auto launched = second.start (program.getFullPathName(), 0);
            const auto ended = launched && second.waitForProcessToFinish (10000);
            check (ended, "a second start of the program ends by itself");
            if (launched && ! ended)
                second.kill();
        }

        // No settings and no sound card: the program runs, silent if no default device opens. The
        // user opens the options, switches the lock display off there, changes Attack and quits
        // by the window's close button with the dialog still open.
        void freshRun()
        {
            if (step == 0)
            {
                check (app.getEngine() != nullptr && app.getMainWindow() != nullptr && app.getMainWindow()->isOnDesktop(),
                       "a first start without settings shows the window");
                app.getCommandManager()->invokeDirectly (StandaloneApplication::preferences, false);
                step = 1;
                return;
            }

            stopTimer();
            auto* dialog = dynamic_cast<AudioSetupDialog*> (juce::Component::getCurrentlyModalComponent());
            check (dialog != nullptr, "the options dialog is modal");
            if (dialog != nullptr)
                if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (
                        Morvellan::Resources::findChildByName (dialog->getContentComponent(), "OptionTabs")))
                    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (Morvellan::Resources::findChildByName (
                            tabs->getTabContentComponent (tabs->getTabNames().indexOf ("Miscellaneous")), "EnableLockIndication")))
                        toggle->setToggleState (false, juce::sendNotificationSync);
            app.getEngine()->setParameter (attack, freshRunAttack);
            app.getMainWindow()->closeButtonPressed();
        }

        void firstRun()
        {
            auto& engine = *app.getEngine();
            auto& commands = *app.getCommandManager();

            juce::Array<juce::CommandID> ids;
            app.getAllCommands (ids);
            check (ids.size() == 13, "thirteen commands");

            // A quickload file holds a bare patch, as a preset file does.
            engine.setParameter (attack, 0.9f);
            juce::MemoryBlock patch;
            engine.getPresetData (patch);
            juce::File::getCurrentWorkingDirectory().getChildFile ("3.prs").replaceWithData (patch.getData(), patch.getSize());
            engine.setParameter (attack, 0.1f);

            check (commands.invokeDirectly (StandaloneApplication::quickloadFirst + 5, false), "a quickload without its file is handled");
            check (std::abs (engine.getParameter (attack) - 0.1f) < 1.0e-4f, "and changes nothing");

            // Opening a FIFO for reading waits for a writer that never comes.
            const auto fifo = juce::File::getCurrentWorkingDirectory().getChildFile ("4.prs");
            fifo.deleteFile();
            check (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600) == 0, "a FIFO named 4.prs is made");
            check (commands.invokeDirectly (StandaloneApplication::quickloadFirst + 4, false), "a quickload of a FIFO returns");
            check (std::abs (engine.getParameter (attack) - 0.1f) < 1.0e-4f, "and changes nothing either");
            fifo.deleteFile();

            // Ctrl+3 as the window receives it: the focused component first, then its parents, and
            // the window's key mappings last.
            const juce::KeyPress ctrl3 ('3', juce::ModifierKeys::ctrlModifier, 0);
            auto* peer = app.getMainWindow()->getPeer();
            check (peer != nullptr, "the window has a peer");
            if (auto* editor = app.getMainWindow()->getContentComponent(); editor != nullptr && peer != nullptr)
            {
                editor->grabKeyboardFocus();
                peer->handleKeyPress (ctrl3);
                check (std::abs (engine.getParameter (attack) - 0.1f) < 1.0e-4f, "the editor keeps Ctrl+3 while it has the focus");
            }
            juce::Component::unfocusAllComponents();
            check (peer != nullptr && peer->handleKeyPress (ctrl3), "Ctrl+3 outside the editor is used");
            check (std::abs (engine.getParameter (attack) - 0.9f) < 1.0e-4f, "and loads 3.prs");

            engine.setParameter (masterVolume, firstRunVolume);
            engine.presetBrowserVisible = false;   // however the start left it, the second run begins closed
            commands.invokeDirectly (StandaloneApplication::preferences, false);
        }

        // The pointer onto the browser button; the timer clicks it.
        void pointAtBrowserButton()
        {
            auto* button = Morvellan::Resources::findChildByName (app.getMainWindow()->getContentComponent(), "PresetTreeButton");
            check (button != nullptr, "the editor has its browser button");
            if (button == nullptr)
                return;
            const auto at = button->getScreenBounds().getCentre();
            xdotool ("mousemove " + juce::String (at.x) + " " + juce::String (at.y));
        }

        static void xdotool (const juce::String& arguments)
        {
            check (std::system (("xdotool " + arguments).toRawUTF8()) == 0, "xdotool " + arguments);
        }

        void secondRun()
        {
            auto& engine = *app.getEngine();
            check (std::abs (engine.getParameter (masterVolume) - firstRunVolume) < 1.0e-4f, "the last state comes back");
            check (std::abs (engine.getParameter (attack) - 0.9f) < 1.0e-4f, "with the patch of the first run");
            check (! engine.presetBrowserVisible && app.getMainWindow()->getContentComponent() != nullptr
                       && app.getMainWindow()->getContentComponent()->getWidth() == 740,
                   "and the editor opens without the preset browser");
            pointAtBrowserButton();
        }

        void finish()
        {
            stopTimer();
            juce::JUCEApplication::quit();
        }

        StandaloneApplication& app;
        static constexpr int browserClickStep = 10;   // the second run's, before the options
        int ticks = 0, step = 0, ticksSinceClick = 0, welcomeTicks = 0;
        bool welcomeDone = false, browserShownAtStart = false;
        juce::Component::SafePointer<juce::Component> welcome;
        juce::Point<int> welcomeTarget;
    };

    class ScriptedApplication : public StandaloneApplication
    {
    public:
        void initialise (const juce::String& commandLine) override
        {
            StandaloneApplication::initialise (commandLine);
            started = true;
            script = std::make_unique<Script> (*this);
        }

        void shutdown() override
        {
            script = nullptr;
            StandaloneApplication::shutdown();
        }

    private:
        std::unique_ptr<Script> script;
    };

    // A run over the same home may still be ending; only one instance per user can run.
    void waitForOtherInstances()
    {
        juce::InterProcessLock lock (StandaloneApplication::instanceLockName());
        for (int attempt = 0; attempt < 300 && ! lock.enter (0); ++attempt)
            juce::Thread::sleep (100);
        lock.exit();
    }

    // The device the first run finds saved: JACK with two outputs.
    void saveJackDeviceSettings()
    {
        Morvellan::Misc::ApplicationPropertiesUser settings ("Vandrell");
        juce::XmlElement audio ("DEVICESETUP");
        audio.setAttribute ("deviceType", "JACK");
        audio.setAttribute ("audioOutputDeviceName", "system");
        settings.setValue (Keys::audioSettings, &audio);
    }
}

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " first|second|fresh HOME_DIR PROGRAM" << std::endl;
        return 2;
    }
    phase = argv[1];
    program = juce::File (juce::String (argv[3]));
    // As if the user had the program open: it holds the lock of the user's own home, and the
    // machine-wide one JUCE would take for "Vandrell".
    juce::InterProcessLock usersProgram (StandaloneApplication::instanceLockName()), machineWide ("juceAppLock_Vandrell");
    usersProgram.enter (0);
    machineWide.enter (0);
    const juce::File home { juce::String (argv[2]) };
    if (phase != "second")
        home.deleteRecursively();
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    home.setAsCurrentWorkingDirectory();
    if (phase == "first")
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        saveJackDeviceSettings();
    }

    std::cout << phase << " run" << std::endl;
    waitForOtherInstances();
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new ScriptedApplication(); };
    const auto exitCode = juce::JUCEApplicationBase::main();
    check (started, "the program started");
    check (exitCode == 0, "the program exits with 0");

    Morvellan::Misc::ApplicationPropertiesUser settings ("Vandrell");
    const auto state = settings.getValue (Keys::lastState);
    check (state.isNotEmpty() && state.containsOnly ("0123456789abcdef") && state.length() % 2 == 0,
           "quitting stores the last state as lower-case hexadecimal");
    const auto audio = settings.getXmlValue (Keys::audioSettings);
    if (phase == "fresh")
    {
        check (audio == nullptr, "a device nobody chose is not stored");
        check (std::abs (storedAttack (state) - freshRunAttack) < 1.0e-4f, "quitting with the options open keeps the last Attack");
        check (! settings.getBoolValue (Keys::enableLockIndication, true), "and what was chosen in the dialog");
    }
    else
        check (audio != nullptr && audio->getStringAttribute ("deviceType") == "JACK", "and the device settings");

    std::cout << phase << " run: " << (failures == 0 ? "every check passed" : juce::String (failures) + " checks failed") << std::endl;
    return failures == 0 ? 0 : 1;
}

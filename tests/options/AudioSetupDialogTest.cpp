// The options dialog on a real desktop (on its own virtual display): what it shows, what it stores
// and what it changes in the engine.
#include "engine/processor/AudioEngine.h"
#include "gui/options/AudioSetupDialog.h"
#include "gui/morphpad/TriangularMorphPad.h"
#include "gui/options/EditorOptions.h"
#include "gui/editor/MainEditorComponent.h"
#include "gui/lookandfeel/VandrellLookAndFeel.h"
#include "layouts/ResourceManager.h"
#include "presets/ApplicationPropertiesUser.h"
#include "tests/support/TemporaryHome.h"

#include "DrawnText.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
    namespace Keys = Morvellan::Misc::SettingsKeys;
    using Morvellan::Misc::ApplicationPropertiesUser;
    using Morvellan::Resources::findChildByName;

    // Controls are found by component name on the dialog's tab pages. A dialog writes its settings
    // when it is destroyed, so tests that check the file keep the dialog in an inner scope and
    // read after the scope has ended.
    class AudioSetupDialogTest : public ::testing::Test
    {
    protected:
        template <typename Type>
        static Type& child (juce::Component* parent, const juce::String& name)
        {
            // A component of another type counts as missing too. The exception makes gtest fail
            // the test with the name, so callers can use the reference without a null check.
            auto* found = dynamic_cast<Type*> (findChildByName (parent, name));
            if (found == nullptr)
                throw std::runtime_error (("no " + name).toStdString());
            return *found;
        }

        static juce::TabbedComponent& tabsOf (AudioSetupDialog& dialog)
        {
            return child<juce::TabbedComponent> (dialog.getContentComponent(), "OptionTabs");
        }

        // Looked up by tab name because positions shift: "MIDI Control" is tab 0 without a device
        // manager and tab 1 with one. Returns null for a name that no tab has.
        static juce::Component* page (AudioSetupDialog& dialog, const juce::String& tabName)
        {
            auto& tabs = tabsOf (dialog);
            const auto index = tabs.getTabNames().indexOf (tabName);
            return index < 0 ? nullptr : tabs.getTabContentComponent (index);
        }

        static juce::ComboBox& midiCombo (AudioSetupDialog& dialog, const juce::String& name)
        {
            return child<juce::ComboBox> (page (dialog, "MIDI Control"), name);
        }

        static juce::ToggleButton& toggle (AudioSetupDialog& dialog, const juce::String& name)
        {
            return child<juce::ToggleButton> (page (dialog, "Miscellaneous"), name);
        }

        // What the settings file holds now, read afresh (the dialog writes its changes when it goes).
        static std::unique_ptr<juce::XmlElement> storedSettings()
        {
            // Null when there is no file or it cannot be parsed, so callers have to check.
            return juce::XmlDocument::parse (ApplicationPropertiesUser::settingsFile ("Vandrell"));
        }

        // Uses a settings object of its own that is gone on return. Call it before the dialog is
        // made, since that is when the dialog's controls are filled.
        static void store (const juce::String& key, const juce::var& value)
        {
            ApplicationPropertiesUser settings ("Vandrell");
            settings.setValue (key, value);
        }

        // The fallback comes back when the key is missing, so a test should pass one that differs
        // from the value it expects.
        static int storedInt (const juce::String& key, int fallback)
        {
            ApplicationPropertiesUser settings ("Vandrell");
            return settings.getIntValue (key, fallback);
        }

        // The order matters: home directory and JUCE are in place before the engine is created,
        // and the engine is destroyed before either of them.
        Morvellan::Testing::TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        // createPluginFilter returns a new processor that the caller owns, here always an
        // AudioEngine.
        std::unique_ptr<AudioEngine> engine { static_cast<AudioEngine*> (createPluginFilter()) };
    };
}

TEST_F (AudioSetupDialogTest, PagesWithAndWithoutADeviceManager)
{
    {
        AudioSetupDialog dialog (nullptr, *engine);
        EXPECT_EQ (dialog.getName(), "Options");
        EXPECT_EQ (dialog.getContentComponent()->getWidth(), 400);
        EXPECT_EQ (dialog.getContentComponent()->getHeight(), 465);
        EXPECT_EQ (tabsOf (dialog).getTabNames(), juce::StringArray ({ "MIDI Control", "Miscellaneous" }));
        EXPECT_EQ (tabsOf (dialog).getCurrentTabIndex(), 0);
    }
    {
        // Declared before the dialog that is given a pointer to it, so it is destroyed after it.
        juce::AudioDeviceManager devices;
        AudioSetupDialog dialog (&devices, *engine);
        EXPECT_EQ (tabsOf (dialog).getTabNames(),
                   juce::StringArray ({ AudioSetupDialog::hardwareTabName, "MIDI Control", "Miscellaneous" }));
        EXPECT_EQ (tabsOf (dialog).getCurrentTabIndex(), 0);
        // With a device manager, JUCE's device selector becomes the first page and the other two
        // move up by one.
        EXPECT_NE (dynamic_cast<juce::AudioDeviceSelectorComponent*> (tabsOf (dialog).getTabContentComponent (0)), nullptr);
    }
}

// Filling the controls and a toggle's state notifications (the mouse passing over it) store
// nothing the user did not choose.
TEST_F (AudioSetupDialogTest, OpeningAndClosingChangesNoSetting)
{
    {
        AudioSetupDialog dialog (nullptr, *engine);
        auto& cpuWarning = toggle (dialog, "EnableCPUWarn");
        EXPECT_TRUE (cpuWarning.getToggleState());
        // Moves the button into and out of its hover state, which notifies its listeners although
        // the toggle stays as it is.
        cpuWarning.setState (juce::Button::buttonOver);
        cpuWarning.setState (juce::Button::buttonNormal);
        dialog.closeButtonPressed();
    }
    auto stored = storedSettings();
    // No file at all is a pass. If there is one, the only entry accepted is the CPU warning at its
    // default, on.
    if (stored != nullptr)
        for (auto* value : stored->getChildIterator())
        {
            const auto key = value->getStringAttribute ("name");
            EXPECT_EQ (key, Keys::enableCpuWarning) << "stored " << key;
            EXPECT_EQ (value->getStringAttribute ("val"), "1");
        }
}

TEST_F (AudioSetupDialogTest, ShowsStoredValuesOutsideTheirRangeAsOmniOrOff)
{
    // Combo ids are one higher than the controller number, because JUCE keeps id 0 for "nothing
    // selected": controller 0 is id 1 and 127 is id 128. Off and Omni have the id -1. Channels run
    // from 1 to 16, so 0 and 17 show as Omni, and the controllers -2 and 128 show as Off.
    struct Case { int storedChannel; int shownChannel; int storedController; int shownControllerId; };
    for (const auto c : { Case { 0, -1, -2, -1 }, Case { 17, -1, 128, -1 }, Case { 5, 5, 0, 1 }, Case { 16, 16, 127, 128 } })
    {
        // Stored anew in each round, before that round's dialog is created.
        store (Keys::midiReceiveChannel, c.storedChannel);
        store ("MIDICCAttack", c.storedController);
        AudioSetupDialog dialog (nullptr, *engine);
        EXPECT_EQ (midiCombo (dialog, "MIDIChannel").getSelectedId(), c.shownChannel) << c.storedChannel;
        EXPECT_EQ (midiCombo (dialog, "Attack").getSelectedId(), c.shownControllerId) << c.storedController;
    }
}

TEST_F (AudioSetupDialogTest, EveryControllerComboShowsItsDefault)
{
    AudioSetupDialog dialog (nullptr, *engine);
    for (const auto& controller : Keys::midiControllers)
    {
        // The combo is named after the settings key without its prefix, so "MIDICCAttack" belongs
        // to the combo "Attack".
        const auto name = juce::String (controller.key).fromFirstOccurrenceOf ("MIDICC", false, false);
        auto& combo = midiCombo (dialog, name);
        // 128 controllers and "Off".
        EXPECT_EQ (combo.getNumItems(), 129) << name;
        EXPECT_EQ (combo.getSelectedId(), controller.defaultController + 1) << name;
    }
}

TEST_F (AudioSetupDialogTest, ChoosingAControllerStoresItAndRemapsTheParameter)
{
    // The index of the parameter whose mapping is checked, not a controller number.
    constexpr int attack = 0;
    {
        AudioSetupDialog dialog (nullptr, *engine);
        // With the synchronous notification the listeners have run when the call returns, so the
        // engine can be checked on the next line, while the dialog is still open.
        midiCombo (dialog, "Attack").setSelectedId (-1, juce::sendNotificationSync);   // "Off"
        EXPECT_EQ (engine->getMidiControllerAssignments().getMapping (attack), nullptr);
    }
    EXPECT_EQ (storedInt ("MIDICCAttack", 0), Keys::controllerOff);
    {
        AudioSetupDialog dialog (nullptr, *engine);
        // A new dialog has to read "Off" back from the settings before it is changed again.
        EXPECT_EQ (midiCombo (dialog, "Attack").getSelectedId(), -1);
        // Id 21 stands for controller 20, which is the number expected in the mapping and in the
        // settings.
        midiCombo (dialog, "Attack").setSelectedId (21, juce::sendNotificationSync);
        const auto* mapping = engine->getMidiControllerAssignments().getMapping (attack);
        ASSERT_NE (mapping, nullptr);
        EXPECT_EQ (mapping->number, 20);
        EXPECT_EQ (mapping->type, Morvellan::Parameter::MidiMapping::controlChange);
    }
    EXPECT_EQ (storedInt ("MIDICCAttack", 0), 20);
}

TEST_F (AudioSetupDialogTest, ChoosingAChannelStoresItAndRetunesTheEngine)
{
    {
        AudioSetupDialog dialog (nullptr, *engine);
        midiCombo (dialog, "MIDIChannel").setSelectedId (3, juce::sendNotificationSync);
        EXPECT_EQ (engine->getMidiReceiveChannel(), 3);
        // The mapping of another parameter is checked too, because the channel belongs to each
        // mapping and not only to the engine.
        EXPECT_EQ (engine->getMidiControllerAssignments().getMapping (1)->channel, 3);
    }
    EXPECT_EQ (storedInt (Keys::midiReceiveChannel, 0), 3);
    {
        AudioSetupDialog dialog (nullptr, *engine);
        midiCombo (dialog, "MIDIChannel").setSelectedId (-1, juce::sendNotificationSync);   // "Omni"
        // Omni is 0 in the engine but -1 as a combo id, so the dialog has to translate it.
        EXPECT_EQ (engine->getMidiReceiveChannel(), 0);
    }
    EXPECT_EQ (storedInt (Keys::midiReceiveChannel, 0), Keys::omniChannel);
}

// Switched by mouse (state changes) or by keyboard (a click without one), the stored value
// follows the toggle.
TEST_F (AudioSetupDialogTest, TogglesStoreTheirState)
{
    {
        AudioSetupDialog dialog (nullptr, *engine);
        toggle (dialog, "EnableCPUWarn").setToggleState (false, juce::sendNotificationSync);
        // Set without a notification, so the change of state on the next line is the only thing
        // that can make the dialog store the new value.
        toggle (dialog, "EnableLockIndication").setToggleState (false, juce::dontSendNotification);
        toggle (dialog, "EnableLockIndication").setState (juce::Button::buttonOver);
    }
    {
        ApplicationPropertiesUser settings ("Vandrell");
        // The fallback is true, so a key that was never written fails here.
        EXPECT_FALSE (settings.getBoolValue (Keys::enableCpuWarning, true));
        EXPECT_FALSE (settings.getBoolValue (Keys::enableLockIndication, true));
    }
    // The stored values must also reach the toggles of a dialog opened later.
    AudioSetupDialog dialog (nullptr, *engine);
    EXPECT_FALSE (toggle (dialog, "EnableCPUWarn").getToggleState());
    EXPECT_FALSE (toggle (dialog, "EnableLockIndication").getToggleState());
}

TEST_F (AudioSetupDialogTest, EscapeWithAnyModifierAndOkEndTheModalState)
{
    struct Case { const char* what; std::function<void (AudioSetupDialog&)> close; };
    const Case cases[] {
        { "Escape", [] (AudioSetupDialog& d) { EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "Shift+Escape", [] (AudioSetupDialog& d)
          { EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0))); } },
        { "OK", [] (AudioSetupDialog& d)
          { // What triggerClick posts, delivered at once.
            constexpr int buttonClickMessage = 0x2f3f4f99;
            // Button does not make this handler public but Component does, hence the cast.
            // Delivering the message directly saves running the message loop.
            static_cast<juce::Component&> (child<juce::TextButton> (d.getContentComponent(), "OKButton"))
                .handleCommandMessage (buttonClickMessage); } },
        { "close button", [] (AudioSetupDialog& d) { d.closeButtonPressed(); } },
    };
    for (const auto& c : cases)
    {
        // Each way of closing gets a new dialog. It lives on the stack, so closing ends only its
        // modal state, and it can still be asked about another key afterwards.
        AudioSetupDialog dialog (nullptr, *engine);
        dialog.setVisible (true);
        dialog.enterModalState (false);
        ASSERT_TRUE (dialog.isCurrentlyModal());
        c.close (dialog);
        EXPECT_FALSE (dialog.isCurrentlyModal()) << c.what;
        EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('a'))) << "other keys are not used";
    }
}

// With the engine's editor open, the channel reaches its on-screen keyboard and switching the CPU
// warning off reaches its switch and hides its images.
TEST_F (AudioSetupDialogTest, ChoicesReachTheOpenEditor)
{
    // The engine remembers this editor as its active one, which is how choices in the dialog can
    // reach it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (engine->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto& keyboard = child<juce::MidiKeyboardComponent> (editor.get(), "Keyboard");
    auto* options = dynamic_cast<Morvellan::GUI::EditorOptions*> (editor.get());
    ASSERT_NE (options, nullptr);
    auto& warning = child<juce::Component> (editor.get(), "CPUWarnDisplay");
    {
        AudioSetupDialog dialog (nullptr, *engine);
        midiCombo (dialog, "MIDIChannel").setSelectedId (5, juce::sendNotificationSync);
        EXPECT_EQ (keyboard.getMidiChannel(), 5);
        midiCombo (dialog, "MIDIChannel").setSelectedId (-1, juce::sendNotificationSync);
        // The on-screen keyboard sends on one channel from 1 to 16 and cannot be set to Omni, so
        // it goes back to 1.
        EXPECT_EQ (keyboard.getMidiChannel(), 1);

        // Shown first, so that the toggle has something to hide.
        warning.setVisible (true);
        toggle (dialog, "EnableCPUWarn").setToggleState (false, juce::sendNotificationSync);
        EXPECT_FALSE (options->isCpuWarningEnabled());
        EXPECT_FALSE (warning.isVisible());

        // Whether locking the mouse shows the editor's lock display.
        auto& redirector = child<Morvellan::GUI::TriangularMorphPad> (editor.get(), "MorphPad").getMouseLockRedirector();
        auto& lockDisplay = child<juce::Component> (editor.get(), "MouseLockDisplay");
        // Both settings go through a full lock and unlock, and the display must end hidden in
        // either case. The toggle acts on the open editor at once, without a new dialog.
        for (bool indicate : { false, true })
        {
            SCOPED_TRACE (indicate ? "on" : "off");
            toggle (dialog, "EnableLockIndication").setToggleState (indicate, juce::sendNotificationSync);
            redirector.lock();
            EXPECT_EQ (lockDisplay.isVisible(), indicate);
            redirector.unlock();
            EXPECT_FALSE (lockDisplay.isVisible());
        }
    }
    // The engine must be told before the editor is destroyed, or it would keep a pointer to it.
    // The editor goes at the end of this test, before the fixture's engine.
    engine->editorBeingDeleted (editor.get());
}

// Every label, combo, toggle, tab and caption of every page shows its whole text on one line
// inside its bounds, in the product typeface that the editor makes the default.
TEST_F (AudioSetupDialogTest, EveryTextShowsWholeInsideItsBounds)
{
    // Held outside the inner scope, so the look and feel outlives the dialog that draws with it.
    auto look = VandrellLookAndFeel::getSharedInstance();
    juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    // Drops typefaces cached under the previous default, which would otherwise be measured in
    // place of the product's.
    juce::Typeface::clearTypefaceCache();
    {
        AudioSetupDialog dialog (nullptr, *engine);
        // The combos at their longest or default entries.
        midiCombo (dialog, "MIDIChannel").setSelectedId (-1, juce::dontSendNotification);
        // Id 128 reads "127", which is looked for below together with "Omni". Without a
        // notification, neither the engine nor the settings change.
        midiCombo (dialog, "Harmonicity").setSelectedId (128, juce::dontSendNotification);

        auto& tabs = tabsOf (dialog);
        // Collects the texts that were really examined. Without the list at the end, a check that
        // found no text at all would pass.
        juce::StringArray checked;
        for (int i = 0; i < tabs.getNumTabs(); ++i)
        {
            // A tabbed component shows only the page of its current tab, so each has to be
            // selected before its texts can be checked.
            tabs.setCurrentTabIndex (i);
            for (const auto& finding : DrawnText::check (*dialog.getContentComponent(), look->getProductFont (15.0f)))
            {
                EXPECT_TRUE (finding.problem.isEmpty()) << finding.name << " \"" << finding.text << "\" " << finding.problem;
                checked.addIfNotAlreadyThere (finding.text.trim());
            }
        }
        for (auto* text : { "Omni", "127", "Harmonicity", "Dissonance", "Portamento", "Tone Color A", "MIDI Channel",
                            "Enable Mouse Lock Indicator", "MIDI Control", "Miscellaneous", "Controllers (CC)", "OK" })
            EXPECT_TRUE (checked.contains (text)) << text << " was not checked";
    }
    // Other tests in the process must not inherit this look and feel or its cached typefaces, so
    // both are put back.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

// A host removes the instance while its options are open: the editor goes first, then the engine,
// which takes the dialog with it. Nothing is left that points at either (ASan build).
TEST_F (AudioSetupDialogTest, AnEngineDeletedWithItsDialogOpenDeletesTheDialog)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (engine->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* mainEditor = dynamic_cast<MainEditorComponent*> (editor.get());
    ASSERT_NE (mainEditor, nullptr);
    // Calls the editor's button handler directly. It returns with the dialog open and modal, so
    // the test can go on while the dialog is up.
    mainEditor->buttonClicked (&child<juce::Button> (editor.get(), "SettingsButton"));
    // A SafePointer turns null when its component is deleted, so it can be asked about the dialog
    // after the engine is gone.
    juce::Component::SafePointer<juce::Component> dialog (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dynamic_cast<AudioSetupDialog*> (dialog.getComponent()), nullptr);

    engine->editorBeingDeleted (editor.get());
    editor.reset();
    engine.reset();
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    MessagePump::forMilliseconds (50);   // the modal manager's deferred step finds nothing to delete
}

// Whoever ends the engine's device manager closes the dialog first, as the standalone's shutdown does.
TEST_F (AudioSetupDialogTest, ClosingTheEnginesDialogEndsItBeforeTheDeviceManagerGoes)
{
    // Held by a unique_ptr so that the test can destroy it at a chosen point, after the dialog.
    auto devices = std::make_unique<juce::AudioDeviceManager>();
    // The dialog is handed over here and stays open as the modal component. The test keeps only a
    // SafePointer and does not delete it.
    runModalCentred (std::make_unique<AudioSetupDialog> (devices.get(), *engine));
    juce::Component::SafePointer<juce::Component> dialog (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);

    engine->closeOptionsDialog();
    // Checked without running the message loop: the dialog has to be gone when the call returns,
    // because its device page uses the manager that is destroyed next.
    EXPECT_EQ (dialog, nullptr);
    devices.reset();
    MessagePump::forMilliseconds (50);
    engine->closeOptionsDialog();   // nothing left to close
}

/*
 * Builds the options window from a layout and applies each change the moment it is made. The
 * constructor fills the pages from the stored settings and attaches itself as listener; the
 * callbacks then find the control by its name, write the setting and pass the value to the engine
 * or to the open editor. OK and closing only end the modal state, with 1 or 0, and undo nothing.
 * runModalCentred, at the end, shows a component modally and leaves its deletion to the framework.
 */
#include "gui/options/AudioSetupDialog.h"

#include "engine/processor/AudioEngine.h"
#include "gui/options/CpuDisplays.h"
#include "gui/options/EditorOptions.h"
#include "layouts/ResourceManager.h"

namespace
{
    namespace Keys = Morvellan::Misc::SettingsKeys;
    using Morvellan::Resources::findChildByName;

    const juce::Colour dialogBackground (95, 96, 98);
    const juce::Colour currentTabText (0, 175, 219);
    constexpr const char* controllerKeyPrefix = "MIDICC";
    // Used as an item id: JUCE combo boxes reserve 0 for "nothing selected", so the off entries
    // need another value.
    constexpr int offId = -1;

    // The layouts' children are created by the loader and handed to their parent.
    struct OptionsContent : juce::Component
    {
        OptionsContent() : juce::Component ("OptionsDialog") {}
        ~OptionsContent() override { deleteAllChildren(); }
    };

    struct ControllerCombo
    {
        juce::String comboName;
        const char* key;
        int parameterIndex;
        int defaultController;
    };

    // Each controller combo is named after its settings key without the prefix.
    const std::vector<ControllerCombo>& controllerCombos()
    {
        // Built once, on first use, by matching the two tables on the key text. A key found in
        // only one of them gets no entry.
        static const auto combos = []
        {
            std::vector<ControllerCombo> list;
            for (const auto& assignment : Morvellan::Parameter::MidiControllerAssignments::controllerKeys)
                for (const auto& key : Keys::midiControllers)
                    if (juce::String (key.key) == assignment.key)
                        list.push_back ({ juce::String (key.key).fromFirstOccurrenceOf (controllerKeyPrefix, false, false),
                                          key.key, assignment.parameterIndex, key.defaultController });
            return list;
        }();
        return combos;
    }

    // The pointer leads into the static list, which is not changed after it is built, so it stays
    // valid. An unknown name gives null.
    const ControllerCombo* findControllerCombo (const juce::String& comboName)
    {
        for (const auto& combo : controllerCombos())
            if (combo.comboName == comboName)
                return &combo;
        return nullptr;
    }

    // Gives null when the child found is not a Type, so a layout lacking a control merely leaves
    // that option out.
    template <typename Type>
    Type* findChild (juce::Component* parent, const juce::String& name)
    {
        return dynamic_cast<Type*> (findChildByName (parent, name));
    }

    // Null when no editor is open or the open one does not implement EditorOptions, so callers
    // check before use.
    Morvellan::GUI::EditorOptions* activeEditorOptions (AudioEngine& engine)
    {
        return dynamic_cast<Morvellan::GUI::EditorOptions*> (engine.getActiveEditor());
    }
}

//==================================================================================================
AudioSetupDialog::AudioSetupDialog (juce::AudioDeviceManager* deviceManager, AudioEngine& engineToUse)
    : juce::DialogWindow ("Options", dialogBackground, true, true),
      engine (engineToUse),
      resources (Morvellan::Resources::ResourceManager::acquireSharedInstance())
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);

    auto content = std::make_unique<OptionsContent>();
    resources.loadComponent (*content, "OptionsDialog");
    auto* layoutRoot = content.get();

    setUsingNativeTitleBar (true);
    // The window takes ownership and resizes itself to the content, which is why the next line can
    // centre it with its own width and height. layoutRoot stays valid as long as the window holds
    // the content.
    setContentOwned (content.release(), true);
    centreWithSize (getWidth(), getHeight());
    setResizable (false, false);

    if (auto* tabs = findChild<juce::TabbedComponent> (layoutRoot, "OptionTabs"))
    {
        // These indices are those of the layout. addHardwarePage inserts its tab at index 0 and
        // moves both pages up by one, so it has to run after them.
        if (auto* page = tabs->getTabContentComponent (0))
            setUpMidiPage (*page);
        if (auto* page = tabs->getTabContentComponent (1))
            setUpMiscPage (*page);
        if (deviceManager != nullptr)
            addHardwarePage (*tabs, *deviceManager);
        // Selects the hardware page if it was added, otherwise the MIDI page.
        tabs->setCurrentTabIndex (0, true);
    }

    if (auto* ok = findChild<juce::TextButton> (layoutRoot, "OKButton"))
        ok->addListener (this);

    engine.setOptionsDialog (this);
}

AudioSetupDialog::~AudioSetupDialog()
{
    // Deletes the controls while the shared resource manager is still held; left to the base
    // class, they would go after the release below.
    clearContentComponent();
    Morvellan::Resources::ResourceManager::releaseSharedInstance();
}

void AudioSetupDialog::setUpMidiPage (juce::Component& page)
{
    if (auto* channel = findChild<juce::ComboBox> (&page, "MIDIChannel"))
    {
        channel->addListener (this);
        channel->addItem ("Omni", offId);
        for (int c = 1; c <= 16; ++c)
            channel->addItem (juce::String (c), c);
        const auto stored = Keys::storedNumber (settings, Keys::midiReceiveChannel, Keys::defaultMidiReceiveChannel);
        // A channel is its own item id, and a stored value that is not a single channel shows as
        // "Omni". The listener is already attached, so without dontSendNotification opening the
        // dialog could run applyReceiveChannel and cut off sounding notes.
        channel->setSelectedId (Keys::isSingleChannel (stored) ? stored : offId, juce::dontSendNotification);
    }

    for (const auto& controller : controllerCombos())
        if (auto* combo = findChild<juce::ComboBox> (&page, controller.comboName))
        {
            combo->addListener (this);
            fillControllerCombo (*combo, settings, controller.key, controller.defaultController);
        }
}

void AudioSetupDialog::setUpMiscPage (juce::Component& page)
{
    struct Toggle { const char* name; const char* key; bool defaultState; };
    const Toggle toggles[] {
        { "EnableCPUWarn", Keys::enableCpuWarning, Keys::defaultEnableCpuWarning },
        { "EnableLockIndication", Keys::enableLockIndication, Keys::defaultEnableLockIndication },
    };
    for (const auto& [name, key, defaultState] : toggles)
        if (auto* toggle = findChild<juce::ToggleButton> (&page, name))
        {
            toggle->setToggleState (settings.getBoolValue (key, defaultState), juce::dontSendNotification);
            // Attached after the state is set, so that the initial state is not taken for a change
            // by the user.
            toggle->addListener (this);
        }
}

void AudioSetupDialog::addHardwarePage (juce::TabbedComponent& tabs, juce::AudioDeviceManager& deviceManager)
{
    tabs.getTabbedButtonBar().setColour (juce::TabbedButtonBar::frontTextColourId, currentTabText);
    const auto inputs = engine.getTotalNumInputChannels();
    const auto outputs = engine.getTotalNumOutputChannels();
    // Minimum and maximum are the same, so the selector asks for exactly the engine's channel
    // counts. The flags show the MIDI inputs, leave out the MIDI output, list channels as stereo
    // pairs and keep the advanced options in view.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, inputs, inputs, outputs, outputs,
                                                                          true, false, true, false);
    tabs.addTab (hardwareTabName, dialogBackground, selector.release(), true, 0);
}

void AudioSetupDialog::fillControllerCombo (juce::ComboBox& combo, const juce::PropertySet& settings,
                                            const juce::String& key, int defaultController)
{
    combo.addItem ("Off", offId);
    // Ids are shifted by one because controller 0 cannot use id 0: controller 0 has id 1 and
    // controller 7 has id 8. comboBoxChanged subtracts the one again.
    for (int controller = 0; controller <= 127; ++controller)
        combo.addItem (juce::String (controller), controller + 1);

    auto stored = Keys::storedNumber (settings, key, defaultController);
    if (! Keys::isValidController (stored))
        stored = Keys::controllerOff;
    combo.setSelectedId (stored + 1, juce::dontSendNotification);
}

//==================================================================================================
void AudioSetupDialog::closeButtonPressed()
{
    // Only ends the modal state; the window is deleted afterwards if it was entered with that
    // option, as runModalCentred does.
    exitModalState (0);
}

bool AudioSetupDialog::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    closeButtonPressed();
    return true;
}

void AudioSetupDialog::buttonClicked (juce::Button* button)
{
    if (button->getName() == "OKButton")
        exitModalState (1);
    else
        applyToggle (*button);   // a toggle switched from the keyboard changes no button state
}

// JUCE also reports hovering and pressing here, for the OK button too. applyToggle therefore has
// to tolerate repeated calls with an unchanged state, and it ignores names it does not know.
void AudioSetupDialog::buttonStateChanged (juce::Button* button)
{
    applyToggle (*button);
}

void AudioSetupDialog::applyToggle (juce::Button& button)
{
    const auto name = button.getName();
    const auto state = button.getToggleState();
    auto* editor = activeEditorOptions (engine);

    if (name == "EnableCPUWarn")
    {
        settings.setValue (Keys::enableCpuWarning, state);
        if (editor != nullptr)
        {
            editor->setCpuWarningEnabled (state);
            // EditorOptions is reached as a separate interface, so the component behind it needs a
            // cross-cast.
            if (! state)
                if (auto* component = dynamic_cast<juce::Component*> (editor))
                    Morvellan::GUI::CpuDisplays::show (*component, false, false);
        }
    }
    else if (name == "EnableLockIndication")
    {
        settings.setValue (Keys::enableLockIndication, state);
        if (editor != nullptr)
            editor->setLockIndicationEnabled (state);
    }
}

void AudioSetupDialog::comboBoxChanged (juce::ComboBox* combo)
{
    const auto name = combo->getName();
    if (name == "MIDIChannel")
        applyReceiveChannel (combo->getSelectedId());
    else
        applyController (name, combo->getSelectedId() - 1);
}

void AudioSetupDialog::applyReceiveChannel (int channel)
{
    settings.setValue (Keys::midiReceiveChannel, channel);
    // Comes before the switch: notes held on the old channel might not receive their note-offs
    // once the engine listens to another.
    engine.allNotesOff();
    engine.setMidiReceiveChannel (channel, true);
    if (auto* editor = activeEditorOptions (engine))
        editor->setKeyboardMidiChannel (channel);
}

void AudioSetupDialog::applyController (const juce::String& comboName, int controller)
{
    if (const auto* combo = findControllerCombo (comboName))
    {
        settings.setValue (combo->key, controller);
        engine.setMidiControllerMapping (controller, combo->parameterIndex);
    }
}

//==================================================================================================
void runModalCentred (std::unique_ptr<juce::Component> component, std::function<void (int)> onDone)
{
    // Ownership passes to the modal manager, which deletes the component on dismissal because of
    // the last argument to enterModalState.
    auto* c = component.release();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = c->getParentComponent() != nullptr ? c->getParentComponent()->getLocalBounds()
                      : display != nullptr               ? display->userArea
                                                         : c->getBounds();
    // In an area centred on 960, 540 a component of 400 by 300 lands at 760, 390. With neither
    // parent nor display the area is its own bounds, and it stays where it is.
    c->setBounds (area.getCentreX() - c->getWidth() / 2, area.getCentreY() - c->getHeight() / 2,
                  c->getWidth(), c->getHeight());
    c->setVisible (true);
    // Returns at once; the result reaches onDone later, and an empty onDone is skipped.
    c->enterModalState (true, juce::ModalCallbackFunction::create ([onDone = std::move (onDone)] (int result)
                                                                   { if (onDone) onDone (result); }),
                        true);
}

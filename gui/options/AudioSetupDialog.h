#pragma once

#include "presets/ApplicationPropertiesUser.h"

#include <juce_audio_utils/juce_audio_utils.h>

class AudioEngine;

namespace Morvellan::Resources { class ResourceManager; }

// The dialog "Options": the MIDI receive channel, a controller (or none) for each of fourteen
// parameters and two interface switches, built from the layouts "OptionsDialog", "MIDIOptions"
// and "MiscOptions"; with a device manager (the standalone program) also the device page
// "Hardware Setup", shown first. Every change is stored in the settings file and applied to the
// engine and its open editor at once; there is no cancel. Message thread only.
class AudioSetupDialog : public juce::DialogWindow,
                         private juce::Button::Listener,
                         private juce::ComboBox::Listener
{
public:
    static constexpr const char* hardwareTabName = "Hardware Setup";

    // Builds the dialog on the desktop without showing it and registers it with the engine, which
    // deletes it if the engine goes first (AudioEngine::setOptionsDialog). The device manager may
    // be null; its owner deletes the dialog before it (AudioEngine::closeOptionsDialog).
    AudioSetupDialog (juce::AudioDeviceManager* deviceManager, AudioEngine& engine);
    ~AudioSetupDialog() override;

    // Ends the modal state with result 0.
    void closeButtonPressed() override;
    // Escape, with any modifiers, closes the dialog.
    bool keyPressed (const juce::KeyPress& key) override;

    // Fills a controller combo with "Off" (id -1) and "0".."127" (ids 1..128) and selects the
    // stored controller without notification; a stored value outside 0..127 shows "Off".
    static void fillControllerCombo (juce::ComboBox& combo, const juce::PropertySet& settings,
                                     const juce::String& key, int defaultController);

private:
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;
    // Stores and applies the state of the two interface switches; other buttons are ignored.
    void applyToggle (juce::Button& button);
    void comboBoxChanged (juce::ComboBox*) override;

    void setUpMidiPage (juce::Component& page);
    void setUpMiscPage (juce::Component& page);
    void addHardwarePage (juce::TabbedComponent& tabs, juce::AudioDeviceManager& deviceManager);
    void applyReceiveChannel (int channel);
    void applyController (const juce::String& comboName, int controller);

    Morvellan::Misc::ApplicationPropertiesUser settings { "Vandrell" };
    AudioEngine& engine;
    Morvellan::Resources::ResourceManager& resources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSetupDialog)
};

// Centres the component in its parent (or the main display's user area), shows it and makes it
// modal; it is deleted when its modal state ends, after onDone (if any) gets the result.
void runModalCentred (std::unique_ptr<juce::Component> component, std::function<void (int)> onDone = {});

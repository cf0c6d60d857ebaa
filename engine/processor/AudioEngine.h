#pragma once

#include "engine/catalogue/ToneColorManager.h"
#include "engine/dsp/DSPCore.h"
#include "engine/dsp/LevelMeasurement.h"
#include "engine/misc/AudioThreadCalls.h"
#include "engine/parameters/HostParameter.h"
#include "engine/parameters/MidiControllerAssignments.h"
#include "engine/parameters/MidiMappingRegistry.h"
#include "engine/parameters/ParameterSet.h"
#include "engine/processor/AudioProcessorWithParameterDirtyCheck.h"
#include "engine/processor/PluginForm.h"
#include "engine/processor/ToneColorSlot.h"
#include "engine/state/Patch.h"
#include "presets/manager/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace juce { class AudioDeviceManager; }

// The synthesizer as an audio processor: one per instrument instance. It owns the parameters and
// their MIDI controller mappings, the keyboard state that receives notes, the synthesis core, the
// level measurement, the three tone-colour slots with the morph weights, the calls handed to the
// audio thread and the preset manager; it holds one use of the shared catalogue and of the shared
// resource manager for its whole life.
//
// Threads: everything runs on the message thread (the creating thread) except processBlock and
// processBlockBypassed, which run on the audio thread; notes and all-notes-off from other threads never overlap a
// render (see AudioThreadCalls).
class AudioEngine : public Morvellan::Parameter::AudioProcessorWithParameterDirtyCheck,
                    public juce::MidiKeyboardState::Listener,
                    public Morvellan::Misc::PresetManager::PresetClient,
                    private Morvellan::Parameter::HostParameterTarget
{
public:
    class SlotLoadCallback;

    static constexpr int numSlots = 3;
    static constexpr int allNotesOffTimeoutMs = 5000;

    // Makes the editor of an engine (message thread); the caller owns it.
    using EditorFactory = juce::AudioProcessorEditor* (*) (AudioEngine&);

    // Without an editor factory the engine has no editor (tools, engine tests).
    explicit AudioEngine (EditorFactory editorFactory = nullptr);

    // The form the next engine made on the calling thread is in, as JUCE's setTypeOfNextNewPlugin
    // does for its wrapper types; while undefined, an engine takes the form of its JUCE wrapper type.
    static void setFormOfNextNewEngine (Morvellan::PluginForm) noexcept;
    Morvellan::PluginForm getPluginForm() const noexcept { return pluginForm; }
    ~AudioEngine() override;

    //==============================================================================================
    const juce::String getName() const override { return "Vandrell"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    // Both release the voices of every key the keyboard states hold (their note-offs would
    // otherwise be lost with the states' reset).
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // Silence out; note-offs, the sustain pedal and mapped controllers still take effect, new
    // notes do not start.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool silenceInProducesSilenceOut() const override { return false; }
    void reset() override {}

    // The editor factory's editor; null without a factory.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    const juce::String getInputChannelName (int index) const override  { return juce::String (index + 1); }
    const juce::String getOutputChannelName (int index) const override { return juce::String (index + 1); }
    bool isInputChannelStereoPair (int) const override { return false; }
    bool isOutputChannelStereoPair (int index) const override { return index == 0 || index == 1; }

    //==============================================================================================
    // Parameters by index: 0..11 are the host's; see ParameterSet for neutral results.
    using juce::AudioProcessor::getParameterName;   // the variants with a maximum length
    using juce::AudioProcessor::getParameterText;
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameterDefaultValue (int index) override;
    bool isParameterAutomatable (int index) const override;
    bool isMetaParameter (int) const override { return false; }
    // Applies a changed value; marks the current preset as changed except for "MasterVolume".
    // Does not notify the host.
    void setParameter (int index, float value) override;
    bool isParameterDirty (int index) override;

    //==============================================================================================
    // State: the instrument state "Vandrell_Plugin_State", or a bare patch.
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // The same, saying whether the data was applied: false, with nothing changed, when it is not
    // binary XML, its text is refused, or it is neither a state nor a patch.
    bool restoreState (const void* data, int sizeInBytes);

    // The preset manager's client: the patch "Vandrell_Parameters".
    void getPresetData (juce::MemoryBlock& destination) override;
    // False, changing nothing, unless the bytes hold a patch.
    bool loadPresetData (const juce::MemoryBlock& data) override;

    // How many states and presets have been taken so far; a host binding that reports the values
    // itself compares it (from any thread) to report every parameter again after a load.
    std::uint32_t getLoadCount() const noexcept { return loadCount.load (std::memory_order_acquire); }
    // The requested tone colours' names of slots A, B and C, joined by single blanks.
    juce::String getNewPresetName() override;

    //==============================================================================================
    // Notes from the keyboard state; notes on channels other than the receive channel are ignored.
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    // Silences every voice; from the message thread while audio runs it waits (up to 5 s) for
    // the audio thread to do it.
    void allNotesOff();

    void setMonophonic (bool shouldBeMonophonic);
    bool isMonophonic() const noexcept { return monophonic; }

    void setMidiReceiveChannel (int channel, bool rebuildMappings);
    int getMidiReceiveChannel() const noexcept { return midiAssignments.getMidiReceiveChannel(); }
    void setMidiControllerMapping (int controller, int parameterIndex);
    // The receive channel and each parameter's mapping, for the options dialog.
    const Morvellan::Parameter::MidiControllerAssignments& getMidiControllerAssignments() const noexcept { return midiAssignments; }

    //==============================================================================================
    // Requests a catalogue index for a slot (0..2); an index naming no entry is replaced by the
    // slot's default entry. Marks the current preset as changed.
    void setToneColor (int index, int slot);
    const ToneColorSlot& getToneColorSlot (int slot) const { return toneColorSlots[(size_t) slot]; }

    // Morph parameter setters (parameters 8..10) and pad coordinates (12, 13).
    void setMorphingA (float value);
    void setMorphingB (float value);
    void setMorphingC (float value);
    void setMorphX (float value);
    void setMorphY (float value);

    // The editor writes the weights (setWeights), then asks for the knob values that give them.
    void setWeights (float a, float b, float c);
    void updateMorphingFromWeights();
    std::array<float, 3> getWeights() const noexcept;
    std::array<float, 3> getMorphing() const noexcept;

    //==============================================================================================
    // The on-screen keyboards play into this one (message thread). MIDI from the host or device
    // goes through a second state that only the audio thread touches: JUCE's listener lists
    // must not be walked by two threads at once.
    juce::MidiKeyboardState keyboardState;
    LevelMeasurement levelMeasurement;
    bool presetBrowserVisible = true;
    juce::ApplicationCommandManager* commandManager = nullptr;   // set by the standalone program
    juce::AudioDeviceManager* deviceManager = nullptr;           // set by the standalone program

    // The options dialog open on this engine, if any (one at a time: a new one deletes the old).
    // It works on the engine and on the device manager, so whoever ends either deletes it first:
    // the engine's destructor, the standalone program's shutdown. The dialog lives on the heap,
    // as runModalCentred leaves it; its own deletion clears the entry.
    void setOptionsDialog (juce::Component* dialog);
    void closeOptionsDialog();

    DSPCore& getDSPCore() noexcept { return dspCore; }
    Morvellan::Misc::PresetManager& getPresetManager() noexcept { return *ownedPresetManager; }
    Morvellan::Parameter::ParameterSet& getParameterSet() noexcept { return parameters; }
    ToneColorManager& getCatalogue() noexcept { return catalogue; }

private:
    void setParameterFromHost (int index, float value) override { setParameter (index, value); }

    bool canQueueForAudioThread() const noexcept { return ! isSuspended() && ! isNonRealtime(); }
    // Audio thread: the block's MIDI in order, rendering between events unless bypassed.
    void handleBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void releaseHeldNotes();
    void stopAllVoices() noexcept { dspCore.allNotesOff(); }
    void markPresetChanged() noexcept;
    // Takes the patch's values, if the element is one, and tells the editor; false when it is not.
    bool loadPatch (const juce::XmlElement& element);
    void applyPatch (const Patch& patch);
    Patch currentPatch() const;
    void applyWeights (const std::array<float, 3>& weights);
    void updateWeightsFromMorphing();
    void updateWeightsFromMorphPosition();
    void applyMasterVolume (float value);
    void requestToneColor (int index, int slot);
    void postToEditor (int commandId);
    void readFavorites();
    void writeFavorites();
    void giveBackToneColors();

    const EditorFactory editorFactory;
    const Morvellan::PluginForm pluginForm;
    ToneColorManager& catalogue;
    juce::MidiKeyboardState midiInputState;
    DSPCore dspCore;
    MidiMappingRegistry midiMappingRegistry;
    Morvellan::Parameter::ParameterSet parameters;
    Morvellan::Parameter::MidiControllerAssignments midiAssignments;
    std::array<ToneColorSlot, numSlots> toneColorSlots;
    std::unique_ptr<Morvellan::Misc::PresetManager> ownedPresetManager;
    Morvellan::Misc::AudioThreadCalls audioThreadCalls;
    juce::Component::SafePointer<juce::Component> optionsDialog;

    double currentSampleRate = 1.0;
    // Written by the message thread and, through MIDI controllers, by the audio thread.
    std::atomic<float> morphingA { 0.0f }, morphingB { 0.0f }, morphingC { 0.0f };
    std::atomic<float> morphX { 0.0f }, morphY { 0.0f };
    std::atomic<float> weightA { 1.0f / 3.0f }, weightB { 1.0f / 3.0f }, weightC { 1.0f / 3.0f };
    bool monophonic = false;
    std::atomic<std::uint32_t> loadCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioEngine)
};


/*
 * Runs one synthesizer instance: it turns MIDI and parameter changes into calls on the synthesis
 * core, renders blocks, and saves and restores patches and whole states. Notes go through a
 * keyboard state to the note handlers and from there, by way of audioThreadCalls, to the core. A
 * tone colour is requested by storing the wanted index in its slot and asking the catalogue; a
 * callback installs it later if the slot still wants it. Patches pass through the same setters as
 * single edits, so the preset's changed flag has to be restored after them.
 */
#include "engine/processor/AudioEngine.h"

#include "engine/morph/MorphWeights.h"
#include "engine/processor/FavoritesFile.h"
#include "engine/state/BinaryXml.h"
#include "engine/state/InstrumentState.h"
#include "layouts/ResourceManager.h"
#include "presets/ApplicationPropertiesUser.h"
#include "presets/manager/PresetTreeItems.h"

namespace ParameterIndex = Morvellan::Parameter::Index;

namespace
{
    // Command messages to the editor.
    constexpr int refreshAfterPresetCommand = 2;
    constexpr int showPresetBrowserCommand = 3;
    constexpr int hidePresetBrowserCommand = 4;

    // A bare patch given as a state sets -6 dB, as quick-loaded patches always have.
    constexpr float bareStateMasterVolume = 27.0f / 35.0f;

    // Position i holds the name of parameter i, the same order in which currentPatch and
    // applyPatch walk the values.
    Patch::ParameterNames patchParameterNames()
    {
        Patch::ParameterNames names;
        for (int i = 0; i < Patch::numParameters; ++i)
            names[(size_t) i] = Morvellan::Parameter::getParameterInfo (i).name;
        return names;
    }

    const Patch::ParameterNames& parameterNames()
    {
        // Built on first use and shared by all engines; the language makes this initialisation
        // safe when several threads create instances at once.
        static const auto names = patchParameterNames();
        return names;
    }
}

//==================================================================================================
// Installs a delivered tone colour into its slot, unless the slot has meanwhile asked for another.
class AudioEngine::SlotLoadCallback final : public GuardedToneColorLoadCallback
{
public:
    // Copies the slot's shared guard, so the callback can still ask it whether the engine is there
    // after the engine has been destroyed.
    SlotLoadCallback (AudioEngine& e, int slotIndex, int requestedIndex)
        : GuardedToneColorLoadCallback (e.toneColorSlots[(size_t) slotIndex].guard, e.catalogue, requestedIndex),
          engine (e), slot (slotIndex), guard (e.toneColorSlots[(size_t) slotIndex].guard) {}

    // A request that ends without a delivery (the file could not be loaded) leaves the slot on
    // what it had, so it does not show "loading" for ever.
    ~SlotLoadCallback() override
    {
        // Without a delivery the wanted index falls back to the loaded one, but only while it is
        // still this request's index. With 0 loaded and 5 failing, the slot returns to 0; if 7 has
        // been requested in between, the exchange fails and 7 stays wanted.
        if (! delivered)
            guard->runIfPresent ([this]
            {
                auto& record = engine.toneColorSlots[(size_t) slot];
                int expected = index;
                record.requestedIndex.compare_exchange_strong (expected, record.loadedIndex.load());
            });
    }

private:
    void deliver (ToneColor* toneColor) override
    {
        // Set even when the tone colour is turned away below: the destructor may only undo
        // requests that never arrived.
        delivered = true;
        auto& record = engine.toneColorSlots[(size_t) slot];

        // A newer request has replaced this one. The use that came with the delivery is given back
        // here, since the slot will not keep it.
        if (index != record.requestedIndex.load())
        {
            manager.releaseToneColor (index);
            return;
        }

        // The slot holds one use of its loaded index. Read it before the switch, as it names the
        // use to give back once the new tone colour is in.
        const int previous = record.loadedIndex.load();
        handOverToneColor ([&] { engine.dspCore.setToneColor (slot, toneColor); },
                           engine.getCallbackLock(),
                           [&] { manager.releaseToneColor (previous); });
        // From here on the slot owns the use of the new index, which the next delivery or
        // giveBackToneColors releases.
        record.loadedIndex = index;
    }

    bool stillWanted() override
    {
        // The same test as in deliver, so a request can be recognised as outdated before its tone
        // colour arrives.
        return index == engine.toneColorSlots[(size_t) slot].requestedIndex.load();
    }

    AudioEngine& engine;
    const int slot;
    const std::shared_ptr<ToneColorRequesterGuard> guard;
    bool delivered = false;
};

//==================================================================================================
namespace
{
    // Per thread: hosts make instances on threads of their own at the same time.
    thread_local Morvellan::PluginForm formOfNextNewEngine = Morvellan::PluginForm::undefined;
}

// The value stays set for this thread until it is changed again; the constructor reads it but does
// not reset it.
void AudioEngine::setFormOfNextNewEngine (Morvellan::PluginForm form) noexcept
{
    formOfNextNewEngine = form;
}

// Builds the engine in dependency order: the core before the parameter records that act on it, the
// registry and parameters before the MIDI assignments that refer to both. The shared catalogue and
// resource manager acquired here are each released once in the destructor. The preset manager
// comes first in the body, because favourites and the current preset are read through it at the
// end.
AudioEngine::AudioEngine (EditorFactory factory)
    : AudioProcessorWithParameterDirtyCheck (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      editorFactory (factory),
      pluginForm (formOfNextNewEngine != Morvellan::PluginForm::undefined ? formOfNextNewEngine
                                                                          : Morvellan::pluginFormOf (wrapperType)),
      catalogue (ToneColorManager::acquireSharedInstance()),
      parameters (Morvellan::Parameter::makeParameterRecords (dspCore, *this)),
      midiAssignments (midiMappingRegistry, parameters),
      audioThreadCalls (getCallbackLock())
{
    ownedPresetManager = std::make_unique<Morvellan::Misc::PresetManager> (*this, getName());
    Morvellan::Resources::ResourceManager::acquireSharedInstance();
    keyboardState.addListener (this);
    midiInputState.addListener (this);

    // addParameter takes ownership and numbers the parameters in the order they are added.
    // applyPatch and applyMasterVolume look them up by that index, so the order must match the
    // parameter indices.
    for (auto& parameter : Morvellan::Parameter::HostParameter::makeAll (parameters, *this))
        addParameter (parameter.release());

    {
        Morvellan::Misc::ApplicationPropertiesUser settings ("Vandrell");
        midiAssignments.buildFromSettings (settings);
    }

    // The fallback is always loaded: every slot sounds from the start, whatever comes later.
    for (int slot = 0; slot < numSlots; ++slot)
        requestToneColor (0, slot);

    for (int i = 0; i < Morvellan::Parameter::numHostParameters; ++i)
        setParameter (i, parameters.getParameterDefaultValue (i));

    // Slots 0, 1 and 2 ask for entries 1, 2 and 3; setToneColor substitutes the slot's default
    // entry if the catalogue has no such index.
    for (int slot = 0; slot < numSlots; ++slot)
        setToneColor (slot + 1, slot);

    readFavorites();
    ownedPresetManager->restoreCurrentPreset ("*");
}

// Shuts down from the outside in: first the dialog that works on the engine, then the note
// sources, then the voices and their tone colours. Favourites are written while the preset manager
// still exists, and the catalogue is released last because the steps before it use it.
AudioEngine::~AudioEngine()
{
    closeOptionsDialog();
    keyboardState.removeListener (this);
    midiInputState.removeListener (this);
    writeFavorites();

    {
        // Keeps the audio callback out while the voices are stopped.
        const juce::ScopedLock sl (getCallbackLock());
        dspCore.allNotesOff();
    }
    giveBackToneColors();

    Morvellan::Resources::ResourceManager::releaseSharedInstance();
    ownedPresetManager.reset();
    ToneColorManager::releaseSharedInstance();
}

// Order matters within each slot: the guard is revoked first so that no delivery can refill the
// slot, then the core lets go of the tone colour, and only then is its use released. The other way
// round, the core could point to a tone colour it no longer holds.
void AudioEngine::giveBackToneColors()
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& record = toneColorSlots[(size_t) slot];
        record.guard->revoke();   // late deliveries now give their use straight back
        dspCore.setToneColor (slot, nullptr);
        catalogue.releaseToneColor (record.loadedIndex.exchange (0));
    }
}

//==================================================================================================
bool AudioEngine::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // An instrument without any input bus; the main output may be mono or stereo.
    const auto output = layouts.getMainOutputChannelSet();
    return layouts.inputBuses.isEmpty()
        && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

void AudioEngine::prepareToPlay (double sampleRate, int)
{
    // Must come before releaseHeldNotes: the note-offs sent there go through audioThreadCalls,
    // which has to know that no block will come to pick them up. It also makes it possible to
    // touch midiInputState from this thread.
    audioThreadCalls.renderingStopped();
    releaseHeldNotes();

    const juce::ScopedLock sl (getCallbackLock());
    // currentSampleRate starts at 1.0, so the first real rate is passed to the core; preparing
    // again at the same rate skips this.
    if (sampleRate != currentSampleRate)
    {
        dspCore.setSampleRate (sampleRate);
        currentSampleRate = sampleRate;
    }

    dspCore.reset();
    // Host parameters are applied after the reset, so that the reset cannot undo them.
    parameters.reapplyHostParameters();
    levelMeasurement.setSampleRate ((float) sampleRate);
}

void AudioEngine::releaseResources()
{
    audioThreadCalls.renderingStopped();
    releaseHeldNotes();
}

// Hosts re-prepare or release without sending the note-offs of held keys, and a key's note-off
// arriving later would find its state cleared and be dropped: each held key is released now,
// through the listener, so that voices and states stay in step.
void AudioEngine::releaseHeldNotes()
{
    // Channel 0 stands for all 16 channels in JUCE. Only keys that are down produce a note-off.
    keyboardState.allNotesOff (0);
    midiInputState.allNotesOff (0);
}

void AudioEngine::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    handleBlock (buffer, midi, false);
}

void AudioEngine::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    handleBlock (buffer, midi, true);
}

// Splits the block at its MIDI events so that each takes effect at its own sample. With 512
// samples and events at 100, 100 and 300, it renders 0..100, 100..300 and 300..512; the second
// event at 100 needs no render of its own. When bypassed, nothing is rendered and last stays 0.
void AudioEngine::handleBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    audioThreadCalls.beginBlock();

    const int numSamples = buffer.getNumSamples();
    int last = 0;

    for (const auto metadata : midi)
    {
        // Long messages (sysex) carry nothing for us, and copying one would allocate; a short
        // message cut off or padded is not read past its bytes.
        if (metadata.numBytes <= 0 || metadata.numBytes > 3
             || metadata.numBytes != juce::MidiMessage::getMessageLengthFromFirstByte (metadata.data[0]))
            continue;

        // An event placed outside the block is pulled to its nearest edge: 600 in a block of 512
        // becomes 512, and the whole block is then rendered before it acts.
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition);
        // An event earlier than what is already rendered takes effect at last, as samples are not
        // rendered twice.
        if (position > last && ! bypassed)
        {
            dspCore.render (last, position, buffer);
            last = position;
        }

        // A note-on with velocity 0 is a note-off to JUCE's isNoteOn, so it gets past the bypass
        // test below and still releases its key.
        const juce::MidiMessage message (metadata.data, metadata.numBytes, (double) position);
        if (bypassed && message.isNoteOn())
            continue;
        // Calls handleNoteOn or handleNoteOff through the listener, on this thread and before the
        // next stretch is rendered.
        midiInputState.processNextMidiEvent (message);
        midiMappingRegistry.handleMidiMessage (message);
    }

    if (bypassed)
        buffer.clear();
    else if (last < numSamples)
        dspCore.render (last, numSamples, buffer);

    // The engine produces no MIDI, so the incoming events must not stay in the buffer as output.
    midi.clear();
    // Measures the finished block; a bypassed one counts as silence.
    levelMeasurement.process (buffer);
    audioThreadCalls.endBlock();
}

//==================================================================================================
int AudioEngine::getNumParameters()                        { return parameters.getNumParameters(); }
const juce::String AudioEngine::getParameterName (int i)   { return parameters.getParameterName (i); }
float AudioEngine::getParameter (int i)                    { return parameters.getParameter (i); }
const juce::String AudioEngine::getParameterText (int i)   { return parameters.getParameterText (i); }
float AudioEngine::getParameterDefaultValue (int i)        { return parameters.getParameterDefaultValue (i); }
bool AudioEngine::isParameterAutomatable (int i) const     { return parameters.isParameterAutomatable (i); }
bool AudioEngine::isParameterDirty (int i)                 { return parameters.isParameterDirty (i); }

void AudioEngine::setParameter (int index, float value)
{
    // The set reports whether this change concerns the preset; only then is the preset marked.
    if (parameters.setParameter (index, value))
        markPresetChanged();
}

void AudioEngine::markPresetChanged() noexcept
{
    // The manager does not exist yet at the start of construction and is gone at the end of
    // destruction.
    if (ownedPresetManager != nullptr)
        ownedPresetManager->setPresetChanged (true);
}

//==================================================================================================
void AudioEngine::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    // Receive channel 0 accepts every channel. With 3 set, a note on channel 1 is dropped.
    const int receiveChannel = getMidiReceiveChannel();
    if (receiveChannel != 0 && channel != receiveChannel)
        return;

    // Queuing is only offered while the engine is neither suspended nor rendering offline.
    audioThreadCalls.call (canQueueForAudioThread(), &dspCore, &DSPCore::noteOn, note, velocity);
}

void AudioEngine::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float)
{
    const int receiveChannel = getMidiReceiveChannel();
    if (receiveChannel != 0 && channel != receiveChannel)
        return;

    audioThreadCalls.call (canQueueForAudioThread(), &dspCore, &DSPCore::noteOff, note);
}

void AudioEngine::allNotesOff()
{
    audioThreadCalls.callAndWait (canQueueForAudioThread(), this, &AudioEngine::stopAllVoices, allNotesOffTimeoutMs);
}

void AudioEngine::setMonophonic (bool shouldBeMonophonic)
{
    // Leaving early keeps a repeated setting from marking the preset as changed.
    if (shouldBeMonophonic == monophonic)
        return;

    monophonic = shouldBeMonophonic;
    dspCore.setMonophonic (shouldBeMonophonic);
    markPresetChanged();
}

void AudioEngine::setMidiReceiveChannel (int channel, bool rebuildMappings)
{
    midiAssignments.setMidiReceiveChannel (channel, rebuildMappings);
}

void AudioEngine::setMidiControllerMapping (int controller, int parameterIndex)
{
    midiAssignments.setMidiControllerMapping (controller, parameterIndex);
}

//==================================================================================================
void AudioEngine::setToneColor (int index, int slot)
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    auto& record = toneColorSlots[(size_t) slot];
    // Compares with the wanted index, not the loaded one, so asking again while the same tone
    // colour is loading starts no second request.
    if (index == record.requestedIndex.load())
        return;

    // Index 0, the fallback, is accepted without asking the catalogue.
    if (index != 0 && (! catalogue.isValidIndex (index) || index < 0))
        index = catalogue.getNthToneColor (slot);

    // Must be stored before the request: a delivery is compared with this value and would be
    // turned away if it still held the old index.
    record.requestedIndex = index;
    requestToneColor (index, slot);
    markPresetChanged();
    updateHostDisplay();
}

void AudioEngine::requestToneColor (int index, int slot)
{
    catalogue.requestToneColor (index, std::make_unique<SlotLoadCallback> (*this, slot, index));
}

//==================================================================================================
void AudioEngine::setMorphingA (float value)
{
    // The exchange stores the value and tells whether it differs. An unchanged value computes
    // nothing, which also ends the chain started by updateWeightsFromMorphPosition.
    if (morphingA.exchange (value) != value)
        updateWeightsFromMorphing();
}

void AudioEngine::setMorphingB (float value)
{
    if (morphingB.exchange (value) != value)
        updateWeightsFromMorphing();
}

void AudioEngine::setMorphingC (float value)
{
    if (morphingC.exchange (value) != value)
        updateWeightsFromMorphing();
}

void AudioEngine::setMorphX (float value)
{
    if (morphX.exchange (value) != value)
        updateWeightsFromMorphPosition();
}

void AudioEngine::setMorphY (float value)
{
    if (morphY.exchange (value) != value)
        updateWeightsFromMorphPosition();
}

std::array<float, 3> AudioEngine::getWeights() const noexcept
{
    return { weightA.load(), weightB.load(), weightC.load() };
}

std::array<float, 3> AudioEngine::getMorphing() const noexcept
{
    return { morphingA.load(), morphingB.load(), morphingC.load() };
}

// The stored weights are for readers such as the editor; the core gets its own copy in the same
// step, so both stay equal.
void AudioEngine::applyWeights (const std::array<float, 3>& weights)
{
    weightA = weights[0];
    weightB = weights[1];
    weightC = weights[2];
    dspCore.setWeights (weights[0], weights[1], weights[2]);
}

void AudioEngine::setWeights (float a, float b, float c)
{
    applyWeights ({ a, b, c });
}

void AudioEngine::updateWeightsFromMorphing()
{
    applyWeights (MorphWeights::fromMorphing (getMorphing()));
}

// Writes the knob values directly, not through setMorphingA and its siblings: those would compute
// the weights again and replace the ones just set.
void AudioEngine::updateMorphingFromWeights()
{
    const auto knobs = MorphWeights::toMorphing (getWeights());
    morphingA = knobs[0];
    morphingB = knobs[1];
    morphingC = knobs[2];
}

// A pad position sets the weights, the weights give the knob values, and the knob values go to the
// parameters.
void AudioEngine::updateWeightsFromMorphPosition()
{
    applyWeights (MorphWeights::fromPosition (morphX.load(), morphY.load()));
    // Has to precede the setParameter calls: the morph setters then find their value already
    // stored and leave the weights from the pad alone.
    updateMorphingFromWeights();

    const auto knobs = getMorphing();
    setParameter (ParameterIndex::morphingA, knobs[0]);
    setParameter (ParameterIndex::morphingB, knobs[1]);
    setParameter (ParameterIndex::morphingC, knobs[2]);
}

//==================================================================================================
Patch AudioEngine::currentPatch() const
{
    Patch patch;
    for (int i = 0; i < Patch::numParameters; ++i)
        patch.parameters[(size_t) i] = parameters.getRecord (i)->value.load();

    // Takes the wanted index, so a patch saved during loading names the tone colour that was asked
    // for. Ids are stored because indices only have meaning within the catalogue.
    for (int slot = 0; slot < numSlots; ++slot)
        patch.toneColorIds[(size_t) slot] = catalogue.getToneColorId (toneColorSlots[(size_t) slot].requestedIndex.load());

    patch.monophonic = monophonic;
    return patch;
}

void AudioEngine::getPresetData (juce::MemoryBlock& destination)
{
    BinaryXml::write (*currentPatch().toXml (parameterNames()), destination);
}

bool AudioEngine::loadPresetData (const juce::MemoryBlock& data)
{
    const auto element = BinaryXml::read (data.getData(), data.getSize());
    if (element == nullptr || ! loadPatch (*element))
        return false;
    // Counted only after the values are in place; the release order pairs with the acquire in
    // getLoadCount, so a thread that sees the new count also sees those values.
    loadCount.fetch_add (1, std::memory_order_release);
    return true;
}

bool AudioEngine::loadPatch (const juce::XmlElement& element)
{
    const auto patch = Patch::fromXml (element, currentPatch(), parameterNames());
    if (patch.has_value())
        applyPatch (*patch);

    // Sent even if the element was refused.
    postToEditor (refreshAfterPresetCommand);
    return patch.has_value();
}

// Applies a patch as a series of edits: parameters first, then tone colours, then the voice mode.
// These steps can mark the preset as changed, so a caller that wants another flag sets it
// afterwards, as restoreState does.
void AudioEngine::applyPatch (const Patch& patch)
{
    for (int i = 0; i < Patch::numParameters; ++i)
    {
        const float value = patch.parameters[(size_t) i];
        parameters.getRecord (i)->apply (value);

        // Every parameter is announced, changed or not, so hosts and controls follow the preset.
        auto* hostParameter = getParameters()[i];
        // The gesture brackets the change so that hosts treat it like a user's edit. The lookup
        // relies on the patch having no more parameters than the host list, as JUCE returns null
        // beyond its end.
        hostParameter->beginChangeGesture();
        setParameter (i, value);
        hostParameter->sendValueChangedMessageToListeners (value);
        hostParameter->endChangeGesture();
    }

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const int index = patch.usesLegacyIds
                              ? catalogue.findToneColorByLegacyId (patch.legacyToneColorIds[(size_t) slot])
                              : catalogue.findToneColorById (patch.toneColorIds[(size_t) slot]);
        // An index that names no entry becomes the slot's default in setToneColor.
        setToneColor (index, slot);
    }

    if (patch.monophonic != monophonic)
    {
        monophonic = patch.monophonic;
        dspCore.setMonophonic (monophonic);
        markPresetChanged();
    }
}

juce::String AudioEngine::getNewPresetName()
{
    juce::StringArray names;
    for (const auto& slot : toneColorSlots)
        names.add (catalogue.getToneColorName (slot.requestedIndex.load()));
    return names.joinIntoString (" ");
}

//==================================================================================================
void AudioEngine::getStateInformation (juce::MemoryBlock& destination)
{
    InstrumentState state;
    state.masterVolume = parameters.getParameter (ParameterIndex::masterVolume);
    // Saved beside the patch, so a restored session knows whether its preset had unsaved edits.
    state.presetChanged = ownedPresetManager->isPresetChanged();
    state.presetBrowserVisible = presetBrowserVisible;
    state.presetId = ownedPresetManager->getCurrentPresetId();
    state.activeUserFolderId = ownedPresetManager->getActiveUserFolderId();
    state.patch = currentPatch().toXml (parameterNames());
    state.browserOpenness = ownedPresetManager->getRootItem().getOpennessState();

    BinaryXml::write (*state.toXml(), destination);
}

// Goes through the record, not setParameter, and reads the value back, so listeners hear what the
// parameter really holds.
void AudioEngine::applyMasterVolume (float value)
{
    parameters.getRecord (ParameterIndex::masterVolume)->apply (value);
    getParameters()[ParameterIndex::masterVolume]->sendValueChangedMessageToListeners (parameters.getParameter (ParameterIndex::masterVolume));
}

void AudioEngine::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

// Accepts two forms, a full state or a bare patch, and leaves everything as it was if the data is
// neither.
bool AudioEngine::restoreState (const void* data, int sizeInBytes)
{
    // Also keeps a negative size from turning into a huge one in the cast to size_t below.
    if (sizeInBytes <= 0)
        return false;

    const auto element = BinaryXml::read (data, (size_t) sizeInBytes);
    if (element == nullptr)
        return false;

    const float masterVolume = parameters.getParameter (ParameterIndex::masterVolume);

    if (auto state = InstrumentState::fromXml (*element, masterVolume, presetBrowserVisible))
    {
        if (state->browserOpenness != nullptr)
            ownedPresetManager->getRootItem().restoreOpennessState (*state->browserOpenness);

        // The preset is restored before the patch is loaded, so the patch's values, which include
        // unsaved edits, have the last word.
        ownedPresetManager->restoreCurrentPreset (state->presetId);
        ownedPresetManager->restoreActiveUserFolder (state->activeUserFolderId);
        applyMasterVolume (state->masterVolume);
        presetBrowserVisible = state->presetBrowserVisible;

        // Taken from the element itself: JUCE cannot write back every element it parsed (text
        // before a nested element makes it write a null line break).
        if (state->patch != nullptr)
            loadPatch (*state->patch);

        // Comes last because loading the patch marks the preset as changed; set earlier, the saved
        // flag would be lost.
        ownedPresetManager->setPresetChanged (state->presetChanged);
    }
    else if (element->getTagName().equalsIgnoreCase (Patch::tagName))
    {
        loadPatch (*element);
        // Without the attribute, 27/35 gives 70 * 27 / 35 - 60 = -6 dB.
        applyMasterVolume (readNormalisedAttribute (*element, "MasterVolume", bareStateMasterVolume));
    }
    else
    {
        return false;
    }

    loadCount.fetch_add (1, std::memory_order_release);
    postToEditor (presetBrowserVisible ? showPresetBrowserCommand : hidePresetBrowserCommand);
    postToEditor (refreshAfterPresetCommand);
    return true;
}

juce::AudioProcessorEditor* AudioEngine::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

void AudioEngine::postToEditor (int commandId)
{
    // Does nothing while no editor is open. The command is posted, so the editor handles it later,
    // after the current call has returned.
    if (auto* editor = getActiveEditor())
        editor->postCommandMessage (commandId);
}

void AudioEngine::setOptionsDialog (juce::Component* dialog)
{
    // Registering the same dialog again must not delete it.
    if (dialog != optionsDialog.getComponent())
        closeOptionsDialog();
    optionsDialog = dialog;
}

// A modal dialog deleted here ends its modal state without being deleted again (JUCE watches it).
void AudioEngine::closeOptionsDialog()
{
    // The pointer is null if the dialog has already deleted itself. The entry is cleared before
    // the dialog dies at the end of the scope, so a call made during its destruction finds nothing
    // to delete.
    std::unique_ptr<juce::Component> dialog (optionsDialog.getComponent());
    optionsDialog = nullptr;
}

//==================================================================================================
void AudioEngine::readFavorites()
{
    // Without a readable document, the catalogue and the preset list keep what they have.
    if (const auto document = FavoritesFile::read())
    {
        catalogue.readFavorites (*document);
        ownedPresetManager->getFavoriteList().loadFromXml (*document);
    }
}

// Tone-colour and preset favourites share one document, so both write into it before it is saved
// once.
void AudioEngine::writeFavorites()
{
    const auto document = FavoritesFile::readForUpdate();
    catalogue.writeFavorites (*document);
    ownedPresetManager->getFavoriteList().saveToXml (*document);
    FavoritesFile::write (*document);
}

/*
 * Keeps one mapping slot per parameter index and mirrors the slots in the registry, which holds
 * plain pointers to them. buildFromSettings stores the receive channel first, empties the slots,
 * then fills them from the stored controller numbers and adds the two fixed mappings. Later
 * changes build a new mapping object, because a mapping takes its channel when it is created. Slot
 * changes go through replaceMapping, which keeps registration and deletion in the right order.
 */
#include "engine/parameters/MidiControllerAssignments.h"
#include "presets/ApplicationPropertiesUser.h"

namespace Morvellan::Parameter
{
using namespace Index;

namespace
{
    constexpr int sustainController = 64;

    int defaultControllerFor (const char* key)
    {
        for (const auto& entry : Misc::SettingsKeys::midiControllers)
            if (juce::String (entry.key) == key)
                return entry.defaultController;
        // A key that is in controllerKeys but not in the settings table stops a debug build here;
        // a release build treats its controller as off.
        jassertfalse;
        return Misc::SettingsKeys::controllerOff;
    }
}

const std::array<MidiControllerAssignments::SettingsKey, 14> MidiControllerAssignments::controllerKeys { {
    { "MIDICCAttack", attack },
    { "MIDICCRelease", release },
    { "MIDICCPercussion", percussion },
    { "MIDICCDissonance", dissonance },
    { "MIDICCHarmonicity", harmonicity },
    { "MIDICCRate", modulationRate },
    { "MIDICCIntensity", modulationIntensity },
    { "MIDICCPortamento", portamento },
    { "MIDICCToneColorA", morphingA },
    { "MIDICCToneColorB", morphingB },
    { "MIDICCToneColorC", morphingC },
    { "MIDICCXCoordinate", morphX },
    { "MIDICCYCoordinate", morphY },
    { "MIDICCMasterVolume", masterVolume },
} };

MidiControllerAssignments::MidiControllerAssignments (MidiMappingRegistry& registryToUse, ParameterSet& parametersToDrive)
    : registry (registryToUse), parameters (parametersToDrive)
{
}

MidiControllerAssignments::~MidiControllerAssignments()
{
    // The slots delete their mappings after this body has run, so the registry must have dropped
    // its pointers by then.
    for (auto& mapping : midiMappings)
        registry.removeMapping (mapping.get());
}

void MidiControllerAssignments::buildFromSettings (const juce::PropertySet& settings)
{
    // No rebuild is requested, since the steps below recreate the mappings; the channel has to be
    // stored before them because each new mapping copies it.
    setMidiReceiveChannel (Misc::SettingsKeys::storedNumber (settings, Misc::SettingsKeys::midiReceiveChannel, Misc::SettingsKeys::defaultMidiReceiveChannel), false);
    for (int i = 0; i < numParameters; ++i)
        replaceMapping (i, nullptr);

    // Mappings that share a controller are driven in the order they are registered, so the fixed
    // ones come last: with Attack stored on controller 64, one message drives Attack and then
    // SustainPedal.
    for (const auto& entry : controllerKeys)
        setMidiControllerMapping (Misc::SettingsKeys::storedNumber (settings, entry.key, defaultControllerFor (entry.key)), entry.parameterIndex);
    makeFixedMappings();
}

void MidiControllerAssignments::setMidiReceiveChannel (int channel, bool rebuildMappings)
{
    // Channels 1 to 16 are kept, while 0, -1 or 17 all end up as 0.
    receiveChannel.store (juce::isPositiveAndNotGreaterThan (channel, 16) ? channel : 0, std::memory_order_relaxed);
    if (! rebuildMappings)
        return;

    // Slots without a mapping stay empty. The number is passed by value, so it survives the
    // deletion of the old mapping inside the call. The loop stops at morphY because the two slots
    // after it are remade by makeFixedMappings.
    for (int i = 0; i <= morphY; ++i)
        if (auto* mapping = midiMappings[(size_t) i].get())
            setMidiControllerMapping (mapping->number, i);
    makeFixedMappings();
}

void MidiControllerAssignments::setMidiControllerMapping (int controller, int parameterIndex)
{
    auto* target = parameters.getRecord (parameterIndex);
    if (target == nullptr)
        return;

    std::unique_ptr<MidiMapping> mapping;
    // Controller 0 is valid; for 128 or -1 the pointer stays null, and replaceMapping then just
    // empties the slot.
    if (juce::isPositiveAndNotGreaterThan (controller, 127))
    {
        if (parameterIndex <= percussion)
            mapping = std::make_unique<MidiMappingWithCenterCatch> (MidiMapping::controlChange, controller, getMidiReceiveChannel(),
                                                                    MidiMapping::fourteenBitMax, target);
        else
            mapping = std::make_unique<MidiMapping> (MidiMapping::controlChange, controller, getMidiReceiveChannel(),
                                                     MidiMapping::fourteenBitMax, target);
    }
    replaceMapping (parameterIndex, std::move (mapping));
}

void MidiControllerAssignments::makeFixedMappings()
{
    replaceMapping (pitchBend, std::make_unique<MidiMapping> (MidiMapping::pitchBend, 0, getMidiReceiveChannel(),
                                                              MidiMapping::fourteenBitMax, parameters.getRecord (pitchBend)));
    replaceMapping (sustainPedal, std::make_unique<MidiMapping> (MidiMapping::controlChange, sustainController, getMidiReceiveChannel(),
                                                                 MidiMapping::fourteenBitMax, parameters.getRecord (sustainPedal)));
}

void MidiControllerAssignments::replaceMapping (int parameterIndex, std::unique_ptr<MidiMapping> mapping)
{
    auto& slot = midiMappings[(size_t) parameterIndex];
    // Unregister before the assignment below deletes the old mapping. removeMapping waits for the
    // registry's lock, so the audio thread is no longer using the mapping once it returns. A null
    // slot is ignored by both registry calls.
    registry.removeMapping (slot.get());
    slot = std::move (mapping);
    registry.addMapping (slot.get());
}

const MidiMapping* MidiControllerAssignments::getMapping (int parameterIndex) const noexcept
{
    return juce::isPositiveAndBelow (parameterIndex, (int) numParameters) ? midiMappings[(size_t) parameterIndex].get() : nullptr;
}
}

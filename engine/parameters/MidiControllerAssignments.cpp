#include "engine/parameters/MidiControllerAssignments.h"

namespace Morvellan::Parameter
{
namespace
{
    constexpr int sustainController = 64;
}

const std::array<MidiControllerAssignments::SettingsKey, 14> MidiControllerAssignments::controllerKeys { {
    { "MIDICCAttack", attack, 3 },
    { "MIDICCRelease", release, 4 },
    { "MIDICCPercussion", percussion, 5 },
    { "MIDICCDissonance", dissonance, 1 },
    { "MIDICCHarmonicity", harmonicity, 2 },
    { "MIDICCRate", modulationRate, 6 },
    { "MIDICCIntensity", modulationIntensity, 14 },
    { "MIDICCPortamento", portamento, 8 },
    { "MIDICCToneColorA", morphingA, 9 },
    { "MIDICCToneColorB", morphingB, 10 },
    { "MIDICCToneColorC", morphingC, 11 },
    { "MIDICCXCoordinate", morphX, 12 },
    { "MIDICCYCoordinate", morphY, 13 },
    { "MIDICCMasterVolume", masterVolume, 7 },
} };

MidiControllerAssignments::MidiControllerAssignments (MidiMappingRegistry& registryToUse, ParameterSet& parametersToDrive)
    : registry (registryToUse), parameters (parametersToDrive)
{
}

MidiControllerAssignments::~MidiControllerAssignments()
{
    for (auto& mapping : midiMappings)
        registry.removeMapping (mapping.get());
}

void MidiControllerAssignments::buildFromSettings (const juce::PropertySet& settings)
{
    setMidiReceiveChannel (settings.getIntValue (receiveChannelKey, -1), false);
    for (int i = 0; i < numParameters; ++i)
        replaceMapping (i, nullptr);

    for (const auto& entry : controllerKeys)
        setMidiControllerMapping (settings.getIntValue (entry.key, entry.defaultController), entry.parameterIndex);
    makeFixedMappings();
}

void MidiControllerAssignments::setMidiReceiveChannel (int channel, bool rebuildMappings)
{
    receiveChannel = juce::isPositiveAndNotGreaterThan (channel, 16) ? channel : 0;
    if (! rebuildMappings)
        return;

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
    if (juce::isPositiveAndNotGreaterThan (controller, 127))
    {
        if (parameterIndex <= percussion)
            mapping = std::make_unique<MidiMappingWithCenterCatch> (MidiMapping::controlChange, controller, receiveChannel,
                                                                    MidiMapping::fourteenBitMax, target);
        else
            mapping = std::make_unique<MidiMapping> (MidiMapping::controlChange, controller, receiveChannel,
                                                     MidiMapping::fourteenBitMax, target);
    }
    replaceMapping (parameterIndex, std::move (mapping));
}

void MidiControllerAssignments::makeFixedMappings()
{
    replaceMapping (pitchBend, std::make_unique<MidiMapping> (MidiMapping::pitchBend, 0, receiveChannel,
                                                              MidiMapping::fourteenBitMax, parameters.getRecord (pitchBend)));
    replaceMapping (sustainPedal, std::make_unique<MidiMapping> (MidiMapping::controlChange, sustainController, receiveChannel,
                                                                 MidiMapping::fourteenBitMax, parameters.getRecord (sustainPedal)));
}

void MidiControllerAssignments::replaceMapping (int parameterIndex, std::unique_ptr<MidiMapping> mapping)
{
    auto& slot = midiMappings[(size_t) parameterIndex];
    registry.removeMapping (slot.get());
    slot = std::move (mapping);
    registry.addMapping (slot.get());
}

const MidiMapping* MidiControllerAssignments::getMapping (int parameterIndex) const noexcept
{
    return juce::isPositiveAndBelow (parameterIndex, (int) numParameters) ? midiMappings[(size_t) parameterIndex].get() : nullptr;
}
}

/*
 * Presents the engine's parameters to the host as JUCE parameters that hold no value of their own.
 * Reads go to the shared ParameterSet by index, while host changes go out through the target, so a
 * new value shows in getValue only once it has reached the set. Text conversion depends on the
 * parameter's unit, chosen by index.
 */
#include "engine/parameters/HostParameter.h"

namespace Morvellan::Parameter
{
using namespace Index;

namespace
{
    juce::AudioProcessorParameterWithIDAttributes attributesFor (int index)
    {
        // Automatable parameters occupy the lowest indices; those from numAutomatableParameters on
        // are still host parameters, but not offered for automation.
        return juce::AudioProcessorParameterWithIDAttributes().withAutomatable (index < numAutomatableParameters);
    }
}

// The name doubles as the parameter ID, by which hosts recognise a parameter, so renaming one can
// break its link to saved automation.
HostParameter::HostParameter (const ParameterSet& parametersToRead, int indexToUse, HostParameterTarget& targetToUse)
    : AudioProcessorParameterWithID (juce::ParameterID (getParameterInfo (indexToUse).name, 1),
                                     getParameterInfo (indexToUse).name, attributesFor (indexToUse)),
      parameters (parametersToRead), index (indexToUse), target (targetToUse)
{
    jassert (juce::isPositiveAndBelow (indexToUse, numHostParameters));
}

std::vector<std::unique_ptr<HostParameter>> HostParameter::makeAll (const ParameterSet& parameters, HostParameterTarget& target)
{
    std::vector<std::unique_ptr<HostParameter>> all;
    // Position in the vector equals the parameter index, so the order must stay as it is.
    for (int i = 0; i < numHostParameters; ++i)
        all.push_back (std::make_unique<HostParameter> (parameters, i, target));
    return all;
}

float HostParameter::getValue() const
{
    return parameters.getParameter (index);
}

void HostParameter::setValue (float newValue)
{
    target.setParameterFromHost (index, newValue);
}

float HostParameter::getDefaultValue() const
{
    return parameters.getParameterDefaultValue (index);
}

juce::String HostParameter::getName (int maximumStringLength) const
{
    // A negative length is raised to 0 and gives an empty name.
    return parameters.getParameterName (index).substring (0, juce::jmax (0, maximumStringLength));
}

juce::String HostParameter::getLabel() const
{
    // Must agree with the cases in getValueForText, or typed values would be read in another unit
    // than the one displayed.
    switch (index)
    {
        case portamento:     return "ms/Oct";
        case modulationRate: return "Hz";
        case masterVolume:   return "dB";
        default:             return "%";
    }
}

juce::String HostParameter::getText (float normalisedValue, int maximumStringLength) const
{
    // A value that sanitise rejects gives empty text, as does a record without a text function.
    if (! ParameterRecord::sanitise (normalisedValue))
        return {};
    const auto* record = parameters.getRecord (index);
    const auto text = record->textFunction != nullptr ? record->textFunction (normalisedValue) : juce::String();
    // Here a length of 0 or less means no limit, unlike in getName, where it leaves nothing.
    return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
}

float HostParameter::getValueForText (const juce::String& text) const
{
    switch (index)
    {
        case portamento:     return Units::valueForPortamentoText (text);
        case modulationRate: return Units::valueForModulationRateText (text);
        case masterVolume:   return Units::valueForMasterVolumeText (text);
        default:             return Units::valueForPercentText (text);
    }
}
}

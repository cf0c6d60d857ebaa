#pragma once

#include "engine/state/Patch.h"

#include <vector>

// Turns the readable source of the factory presets into preset files: each entry names a folder,
// a preset name, the three tone colours (files of the factory tone pack without ".tone"), an
// optional monophonic mode and the parameters that differ from their defaults.
namespace FactoryPresetBuilder
{
    struct Preset
    {
        juce::String folder; // "" for the top folder
        juce::String name;
        Patch patch;
    };

    // builtPack is where the tone files are now (each named tone must exist there); installedPack
    // is where the program will find them, which gives the tone colours' identifiers. On error
    // the result is empty and error says why.
    std::vector<Preset> parse (const juce::String& sourceJson, const juce::File& builtPack,
                               const juce::File& installedPack, juce::String& error);

    // The names of parameters 0 to 10 as the patch stores them.
    Patch::ParameterNames parameterNames();

    // Writes every preset as <output>/<folder>/<name>.prs, replacing what output held. False
    // with error set when a file cannot be written.
    bool writeAll (const std::vector<Preset>& presets, const juce::File& output, juce::String& error);
}

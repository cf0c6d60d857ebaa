#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>

// The sound of one preset: the eleven automatable parameters, the tone colour of each slot and
// the monophonic mode. It is the whole content of a preset file and part of the saved state.
struct Patch
{
    static constexpr int numParameters = 11;
    static constexpr int numSlots = 3;
    static constexpr int currentVersion = 2;
    static constexpr const char* tagName = "Vandrell_Parameters";

    using ParameterNames = std::array<juce::String, numParameters>;

    std::array<float, numParameters> parameters {};   // normalised, 0..1
    // Identifier texts of the slots' tone colours; empty for the fallback tone colour.
    std::array<juce::String, numSlots> toneColorIds;
    // Version-1 patches name tone colours by legacy number instead; then usesLegacyIds is set.
    std::array<int, numSlots> legacyToneColorIds {};
    bool usesLegacyIds = false;
    bool monophonic = false;

    // The patch element, attributes in the order the file format has always had them.
    std::unique_ptr<juce::XmlElement> toXml (const ParameterNames& names) const;

    // Reads a patch element (tag compared ignoring case). Numbers are read as JUCE reads them
    // (platform/NumberText.h). Every parameter that is missing or not a finite double keeps its
    // value from `current`; others are clamped to 0..1. Integers out of int's range read as 0. A missing
    // tone colour means the fallback, a missing monophonic mode means off. Any other tag: nothing.
    static std::optional<Patch> fromXml (const juce::XmlElement& element, const Patch& current,
                                         const ParameterNames& names);
};

// A normalised value read from an attribute: the fallback when it is absent or its number is not
// a finite double (however long its exponent), otherwise clamped to 0..1.
float readNormalisedAttribute (const juce::XmlElement& element, const juce::String& name, float fallback);

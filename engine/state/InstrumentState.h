#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// What the host (or the standalone program's settings) keeps of an instrument: the patch, the
// master volume, and the state of the preset manager and its browser.
struct InstrumentState
{
    static constexpr int currentVersion = 1;
    static constexpr const char* tagName = "Vandrell_Plugin_State";

    float masterVolume = 0.0f;       // normalised
    bool presetChanged = false;
    bool presetBrowserVisible = true;
    juce::String presetId;
    juce::String activeUserFolderId;
    std::unique_ptr<juce::XmlElement> patch;            // "Vandrell_Parameters", may be absent
    std::unique_ptr<juce::XmlElement> browserOpenness;  // the preset tree's openness, may be absent

    std::unique_ptr<juce::XmlElement> toXml() const;

    // Reads a state element (tag compared ignoring case; any other tag gives nothing). A missing
    // or unusable master volume or browser flag keeps the value given; a missing changed mark
    // means not changed. The patch and openness elements are copied out unchecked.
    static std::optional<InstrumentState> fromXml (const juce::XmlElement& element,
                                                   float currentMasterVolume,
                                                   bool currentBrowserVisible);
};

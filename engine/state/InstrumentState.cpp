/*
 * Converts the saved state between its struct and an XML tree whose attributes hold the scalar
 * values and whose children hold the patch and the browser's openness. Both directions deep-copy
 * those children, so struct and tree never share a node and either may be destroyed first. Reading
 * accepts an element by its root tag alone: the version is written but not checked.
 */
#include "engine/state/InstrumentState.h"

#include "engine/state/Patch.h"

namespace
{
    constexpr const char* browserStateTag = "BrowserState";
}

std::unique_ptr<juce::XmlElement> InstrumentState::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (tagName);
    element->setAttribute ("Version", currentVersion);
    element->setAttribute ("MasterVolume", (double) masterVolume);
    element->setAttribute ("PresetChangedState", presetChanged ? 1 : 0);
    element->setAttribute ("PresetBrowserVisible", presetBrowserVisible ? 1 : 0);
    element->setAttribute ("Preset", presetId);
    element->setAttribute ("ActiveUserFolder", activeUserFolderId);

    // addChildElement takes ownership of the raw pointer, while patch stays with this state, hence
    // the copy.
    if (patch != nullptr)
        element->addChildElement (new juce::XmlElement (*patch));

    // Written even when there is no openness; it then stays empty and reads back as null.
    auto* browser = element->createNewChildElement (browserStateTag);
    if (browserOpenness != nullptr)
        browser->addChildElement (new juce::XmlElement (*browserOpenness));

    return element;
}

std::optional<InstrumentState> InstrumentState::fromXml (const juce::XmlElement& element,
                                                         float currentMasterVolume,
                                                         bool currentBrowserVisible)
{
    if (! element.getTagName().equalsIgnoreCase (tagName))
        return std::nullopt;

    InstrumentState state;
    state.masterVolume = readNormalisedAttribute (element, "MasterVolume", currentMasterVolume);
    state.presetChanged = element.getBoolAttribute ("PresetChangedState", false);
    state.presetBrowserVisible = element.getBoolAttribute ("PresetBrowserVisible", currentBrowserVisible);
    state.presetId = element.getStringAttribute ("Preset");
    state.activeUserFolderId = element.getStringAttribute ("ActiveUserFolder");

    if (auto* patch = element.getChildByName (Patch::tagName))
        state.patch = std::make_unique<juce::XmlElement> (*patch);

    if (auto* browser = element.getChildByName (browserStateTag))
    {
        for (auto* child : browser->getChildIterator())
        {
            // Text between the tags is skipped; the first real element wins and later ones are
            // ignored.
            if (! child->isTextElement())
            {
                state.browserOpenness = std::make_unique<juce::XmlElement> (*child);
                break;
            }
        }
    }

    return state;
}

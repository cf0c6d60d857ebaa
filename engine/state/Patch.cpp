/*
 * Converts a patch to and from the attributes of one XML element. The caller supplies the
 * parameter names, and the index joins each name to its value, so saving and loading need the same
 * names in the same order. The version decides how the slots' attributes are read: as legacy
 * numbers for 1, as identifier texts otherwise.
 */
#include "engine/state/Patch.h"

#include "platform/NumberText.h"


namespace
{
    juce::String slotAttribute (int slot)
    {
        // Slots count from 0, giving Patch0, Patch1 and Patch2.
        return "Patch" + juce::String (slot);
    }

    // As XmlElement::getIntAttribute reads, but 0 when the number is out of int's range.
    int readInteger (const juce::XmlElement& element, const juce::String& name)
    {
        return Morvellan::Platform::parseLeadingInteger (element.getStringAttribute (name)).value_or (0);
    }
}

float readNormalisedAttribute (const juce::XmlElement& element, const juce::String& name, float fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    const auto value = Morvellan::Platform::parseLeadingNumber (element.getStringAttribute (name));
    if (! value.has_value())
        return fallback;

    // Clamped as a double before narrowing, so 1e300 gives 1 rather than overflowing float.
    return (float) juce::jlimit (0.0, 1.0, *value);
}

std::unique_ptr<juce::XmlElement> Patch::toXml (const ParameterNames& names) const
{
    auto element = std::make_unique<juce::XmlElement> (tagName);
    element->setAttribute ("Version", currentVersion);

    for (int i = 0; i < numParameters; ++i)
        element->setAttribute (names[(size_t) i], (double) parameters[(size_t) i]);

    for (int slot = 0; slot < numSlots; ++slot)
        element->setAttribute (slotAttribute (slot), toneColorIds[(size_t) slot]);

    element->setAttribute ("MonophonMode", monophonic ? 1 : 0);
    return element;
}

std::optional<Patch> Patch::fromXml (const juce::XmlElement& element, const Patch& current,
                                     const ParameterNames& names)
{
    if (! element.getTagName().equalsIgnoreCase (tagName))
        return std::nullopt;

    // Starts from defaults, not from current, so that an identifier text absent from the element
    // comes out empty instead of keeping the old tone colour.
    Patch patch;

    for (int i = 0; i < numParameters; ++i)
        patch.parameters[(size_t) i] = readNormalisedAttribute (element, names[(size_t) i],
                                                                current.parameters[(size_t) i]);

    // A missing version reads as 0, so the slots are then taken as identifier texts.
    patch.usesLegacyIds = readInteger (element, "Version") == 1;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (patch.usesLegacyIds)
            patch.legacyToneColorIds[(size_t) slot] = readInteger (element, slotAttribute (slot));
        else
            patch.toneColorIds[(size_t) slot] = element.getStringAttribute (slotAttribute (slot));
    }

    patch.monophonic = element.getBoolAttribute ("MonophonMode", false);
    return patch;
}

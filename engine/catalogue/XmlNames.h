#pragma once

#include <juce_core/juce_core.h>

// Tags and attribute names of the catalogue's XML files are matched ignoring case; values are
// used as they stand.
namespace XmlNames
{
    inline bool hasTag (const juce::XmlElement& element, juce::StringRef tag)
    {
        return element.getTagName().equalsIgnoreCase (tag);
    }

    // The index of the attribute of that name, or -1.
    inline int findAttribute (const juce::XmlElement& element, juce::StringRef name)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (element.getAttributeName (i).equalsIgnoreCase (name))
                return i;
        return -1;
    }

    inline bool hasAttribute (const juce::XmlElement& element, juce::StringRef name)
    {
        return findAttribute (element, name) >= 0;
    }

    inline juce::String attribute (const juce::XmlElement& element, juce::StringRef name,
                                   const juce::String& fallback = {})
    {
        const auto i = findAttribute (element, name);
        return i >= 0 ? element.getAttributeValue (i) : fallback;
    }

    // As XmlElement::getBoolAttribute reads a value.
    inline bool boolAttribute (const juce::XmlElement& element, juce::StringRef name, bool fallback)
    {
        if (! hasAttribute (element, name))
            return fallback;
        const auto first = attribute (element, name).trimStart()[0];
        return first == '1' || first == 't' || first == 'y' || first == 'T' || first == 'Y';
    }
}

#pragma once

#include <juce_core/juce_core.h>

// JUCE's XmlDocument trusts its input in ways that hostile files break: it recurses once per
// nesting level, and it never returns from a processing instruction followed by text inside an
// element ("<a><?p?>x</a>"). These parsers screen the text first and refuse such documents.
namespace Morvellan::Platform
{
    constexpr int maxXmlNestingDepth = 256;

    // Largest XML file that parseXmlFile reads.
    constexpr juce::int64 maxXmlFileSize = 16 * 1024 * 1024;

    // The document element of the text, or null when the text is not well-formed, nests deeper
    // than maxXmlNestingDepth, has a processing instruction after its first element starts, or
    // declares entities (which JUCE would expand without limit).
    std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

    // The same for a regular file of valid UTF-8 text no larger than maxXmlFileSize; null otherwise.
    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

    // Moves an existing file to "<name>.unreadable<extension>" beside it, so that what the user
    // had survives whoever writes the file anew.
    void setAsideUnreadable (const juce::File& file);
}

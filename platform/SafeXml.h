#pragma once

#include <juce_core/juce_core.h>

// JUCE's XmlDocument trusts its input in ways that hostile files break: it recurses once per
// nesting level, never returns from a processing instruction followed by text inside an element
// ("<a><?p?>x</a>") and reads past the end of an unterminated character reference. These parsers
// screen the text first (platform/XmlScreen.h) and refuse such documents. Any thread.
namespace Morvellan::Platform
{
    constexpr int maxXmlNestingDepth = 256;

    // Largest XML file that parseXmlFile reads.
    constexpr juce::int64 maxXmlFileSize = 16 * 1024 * 1024;

    // The document element of the text, or null when the text does not pass the screen (which
    // also refuses nesting deeper than maxXmlNestingDepth), is not valid UTF-8 or declares
    // entities (which JUCE would expand without limit).
    std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

    // The same for a regular file of valid UTF-8 text no larger than maxXmlFileSize; null otherwise.
    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

    // Moves an existing file to "<name>.unreadable<extension>" beside it, so that what the user
    // had survives whoever writes the file anew.
    void setAsideUnreadable (const juce::File& file);
}

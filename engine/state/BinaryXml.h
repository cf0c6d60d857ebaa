#pragma once

#include "platform/SafeXml.h"

#include <memory>

// XML as the engine stores it: plain text for the favourites file, and the processor's binary
// form (a magic number, a length, UTF-8 text) for patches and saved states. Both readers refuse
// documents nested deeper than any the engine writes, document type declarations, which the engine
// never writes, and what JUCE's parser would hang on.
namespace BinaryXml
{
    constexpr int maxNestingDepth = Morvellan::Platform::maxXmlNestingDepth;

    // The element of a binary XML block, or null when the block is not one (wrong magic, shorter
    // than its length field says, malformed UTF-8, unparsable or too deeply nested text). Bytes
    // after the stated length are ignored.
    std::unique_ptr<juce::XmlElement> read (const void* data, size_t sizeInBytes);

    // Replaces the block's content with the binary form of the element: the magic 0x21324356 and
    // the text's length in bytes (both 32-bit little-endian), the element as one line of UTF-8
    // text without an XML declaration, a closing zero byte. read also takes a declaration.
    void write (const juce::XmlElement& element, juce::MemoryBlock& destination);

    // The element of an XML text, or null when it is not valid UTF-8, unparsable, too deeply
    // nested or declares a document type.
    std::unique_ptr<juce::XmlElement> parseText (const juce::String& text);
}

#include "engine/state/BinaryXml.h"

#include "platform/SafeXml.h"
#include "platform/Utf8Text.h"

#include <juce_core/juce_core.h>

namespace BinaryXml
{
    namespace
    {
        constexpr juce::uint32 magic = 0x21324356;
        constexpr size_t headerSize = 8;
    }

    std::unique_ptr<juce::XmlElement> read (const void* data, size_t sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= headerSize
             || sizeInBytes > (size_t) std::numeric_limits<int>::max()
             || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        // A block shorter than its length field says was cut off: JUCE's parser would take a start
        // tag cut inside its attributes as a whole element, with the rest missing.
        const auto length = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (length > sizeInBytes - headerSize)
            return {};
        const auto* text = static_cast<const char*> (data) + headerSize;
        // JUCE's UTF-8 walk trusts the lead bytes: a broken sequence at the end reads past the block.
        const auto valid = length == 0 ? std::nullopt : Morvellan::Platform::utf8Text (text, length);
        return valid.has_value() ? parseText (*valid) : nullptr;
    }

    // The processor's own writer puts an XML declaration before the element; the stored text
    // starts with the root element instead. The length counts the text without its closing zero.
    void write (const juce::XmlElement& element, juce::MemoryBlock& destination)
    {
        const auto text = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        const auto length = text.getNumBytesAsUTF8();

        juce::MemoryOutputStream out (destination, false);
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        out.write (text.toRawUTF8(), length);
        out.writeByte (0);
    }

    std::unique_ptr<juce::XmlElement> parseText (const juce::String& text)
    {
        // The engine never writes a document type declaration; refusing any keeps DTD tricks out.
        if (text.containsIgnoreCase ("<!DOCTYPE"))
            return {};

        return Morvellan::Platform::parseXmlText (text);
    }
}

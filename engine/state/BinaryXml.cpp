#include "engine/state/BinaryXml.h"

#include "platform/SafeXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

        const auto declaredLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        const auto length = std::min (declaredLength, sizeInBytes - headerSize);
        const auto* text = static_cast<const char*> (data) + headerSize;
        // JUCE's UTF-8 walk trusts the lead bytes: a broken sequence at the end reads past the block.
        if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text, (int) length))
            return {};

        return parseText (juce::String::fromUTF8 (text, (int) length));
    }

    void write (const juce::XmlElement& element, juce::MemoryBlock& destination)
    {
        juce::AudioProcessor::copyXmlToBinary (element, destination);
    }

    std::unique_ptr<juce::XmlElement> parseText (const juce::String& text)
    {
        // The engine never writes a document type declaration; refusing any keeps DTD tricks out.
        if (text.containsIgnoreCase ("<!DOCTYPE"))
            return {};

        return Morvellan::Platform::parseXmlText (text);
    }
}

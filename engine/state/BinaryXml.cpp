#include "engine/state/BinaryXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace BinaryXml
{
    namespace
    {
        constexpr juce::uint32 magic = 0x21324356;
        constexpr size_t headerSize = 8;

        // An upper bound of the element nesting: every "<name" opens, "</" and "/>" close.
        // Declarations, comments and CDATA never close, so the bound only errs on the high side.
        bool isShallowEnough (const juce::String& text)
        {
            // Bytes, not characters: the markup is ASCII, and a malformed multi-byte sequence
            // must not carry a character walk past the end.
            const auto* bytes = text.toRawUTF8();
            const auto size = text.getNumBytesAsUTF8();
            int depth = 0;

            for (size_t i = 0; i < size; ++i)
            {
                const char next = i + 1 < size ? bytes[i + 1] : 0;
                if (bytes[i] == '<')
                {
                    if (next == '/')
                        --depth;
                    else if (next != '?' && next != '!' && ++depth > maxNestingDepth)
                        return false;
                }
                else if (bytes[i] == '/' && next == '>')
                {
                    --depth;
                }
            }

            return true;
        }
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
        // JUCE's parser walks characters and would step past the end of a malformed sequence.
        if (text.isEmpty()
             || ! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())
             || ! isShallowEnough (text))
            return {};

        return juce::XmlDocument::parse (text);
    }
}

#include "platform/SafeXml.h"

#include "platform/RegularFile.h"

namespace Morvellan::Platform
{
namespace
{
    // Walks bytes, not characters: the markup is ASCII, and a malformed multi-byte sequence must
    // not carry a character walk past the end. Every "<name" opens, "</" and "/>" close;
    // comments and CDATA never close, so the depth only errs on the high side.
    bool isSafeToParse (const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        const auto size = text.getNumBytesAsUTF8();
        int depth = 0;
        bool insideElement = false;

        for (size_t i = 0; i < size; ++i)
        {
            const char next = i + 1 < size ? bytes[i + 1] : 0;
            if (bytes[i] == '<')
            {
                if (next == '/')
                {
                    --depth;
                }
                else if (next == '?')
                {
                    if (insideElement)
                        return false;
                }
                else if (next != '!')
                {
                    insideElement = true;
                    if (++depth > maxXmlNestingDepth)
                        return false;
                }
            }
            else if (bytes[i] == '/' && next == '>')
            {
                --depth;
            }
        }

        return true;
    }
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    // JUCE's parser walks characters and would step past the end of a malformed sequence.
    if (text.isEmpty()
         || ! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())
         || ! isSafeToParse (text)
         || text.containsIgnoreCase ("<!ENTITY"))   // JUCE expands declared entities without limit
        return {};

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, maxXmlFileSize, bytes) || bytes.isEmpty())
        return {};

    // Checked before JUCE turns the bytes into a String, which trusts them too.
    const auto* text = static_cast<const char*> (bytes.getData());
    if (! juce::CharPointer_UTF8::isValidString (text, (int) bytes.getSize()))
        return {};

    return parseXmlText (juce::String::fromUTF8 (text, (int) bytes.getSize()));
}

void setAsideUnreadable (const juce::File& file)
{
    if (file.existsAsFile())
        file.moveFileTo (file.getSiblingFile (file.getFileNameWithoutExtension() + ".unreadable" + file.getFileExtension()));
}

}

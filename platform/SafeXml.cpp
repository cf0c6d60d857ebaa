#include "platform/SafeXml.h"

#include "platform/RegularFile.h"
#include "platform/Utf8Text.h"
#include "platform/XmlScreen.h"

namespace Morvellan::Platform
{
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    // JUCE's parser walks characters and would step past the end of a malformed sequence.
    if (text.isEmpty()
         || ! isWellFormedUtf8 (text)
         || ! passesXmlScreen (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxXmlNestingDepth)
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
    const auto text = utf8Text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return text.has_value() ? parseXmlText (*text) : nullptr;
}

void setAsideUnreadable (const juce::File& file)
{
    if (file.existsAsFile())
        file.moveFileTo (file.getSiblingFile (file.getFileNameWithoutExtension() + ".unreadable" + file.getFileExtension()));
}

}

#include "layouts/LayoutReader.h"

namespace Morvellan::Resources
{

bool LayoutReader::has (int numBytes)
{
    if (! failed && bytesRemaining() >= numBytes)
        return true;

    failed = true;
    return false;
}

juce::int64 LayoutReader::bytesRemaining() const
{
    return juce::jmax ((juce::int64) 0, stream.getNumBytesRemaining());
}

bool LayoutReader::isExhausted() const
{
    return failed || stream.isExhausted();
}

int LayoutReader::readInt()
{
    return has (4) ? stream.readInt() : 0;
}

float LayoutReader::readFloat()
{
    return has (4) ? stream.readFloat() : 0.0f;
}

double LayoutReader::readDouble()
{
    return has (8) ? stream.readDouble() : 0.0;
}

bool LayoutReader::readBool()
{
    return has (1) ? stream.readBool() : false;
}

juce::String LayoutReader::readString()
{
    if (failed)
        return {};

    juce::MemoryOutputStream bytes;

    for (;;)
    {
        if (stream.isExhausted())
        {
            failed = true;
            return {};
        }

        const auto c = stream.readByte();

        if (c == 0)
            break;

        bytes.writeByte (c);
    }

    const auto* text = static_cast<const char*> (bytes.getData());
    if (! juce::CharPointer_UTF8::isValidString (text, (int) bytes.getDataSize()))
    {
        failed = true;
        return {};
    }

    return juce::String::fromUTF8 (text, (int) bytes.getDataSize());
}

} // namespace Morvellan::Resources

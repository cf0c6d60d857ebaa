/*
 * Reads layout fields one by one from a borrowed stream, with one failure flag shared by all
 * reads. Numeric reads ask has() for their full width first, while strings are checked byte by
 * byte. Once the flag is set, later reads return their default without touching the stream.
 */
#include "layouts/LayoutReader.h"

#include "platform/Utf8Text.h"

namespace Morvellan::Resources
{

bool LayoutReader::has (int numBytes)
{
    if (! failed && bytesRemaining() >= numBytes)
        return true;

    // A field that does not fit consumes nothing: with 3 bytes left, readInt() returns 0 and
    // leaves them there.
    failed = true;
    return false;
}

juce::int64 LayoutReader::bytesRemaining() const
{
    // A stream of unknown length reports a negative count, taken here as nothing left.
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

    const auto text = Morvellan::Platform::utf8Text (static_cast<const char*> (bytes.getData()), bytes.getDataSize());
    failed = ! text.has_value();
    return text.value_or (juce::String());
}

} // namespace Morvellan::Resources

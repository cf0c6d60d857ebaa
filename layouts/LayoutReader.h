#pragma once

#include <juce_core/juce_core.h>

namespace Morvellan::Resources
{

/** Reads the little-endian fields of a binary layout from a stream.

    Every read checks that the stream still holds the whole field; a read past the end, or a
    string that is not valid UTF-8, marks the reader as failed and yields 0, false, 0.0 or an
    empty string, like a bare stream. */
class LayoutReader
{
public:
    explicit LayoutReader (juce::InputStream& source) : stream (source) {}

    int readInt();
    float readFloat();
    double readDouble();
    bool readBool();
    /** UTF-8 bytes up to a zero byte; data that ends before the zero byte, or bytes that are not
        valid UTF-8 (which JUCE's String would read past its end), fail the reader. */
    juce::String readString();

    bool isExhausted() const;
    bool hasFailed() const noexcept { return failed; }
    juce::int64 bytesRemaining() const;

private:
    bool has (int numBytes);

    juce::InputStream& stream;
    bool failed = false;
};

} // namespace Morvellan::Resources

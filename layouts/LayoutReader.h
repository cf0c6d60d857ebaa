#pragma once

#include <juce_core/juce_core.h>

namespace Morvellan::Resources
{

/** Reads the little-endian fields of a binary layout from a stream.

    Every read checks that the stream still holds the whole field; a read past the end marks
    the reader as truncated and yields 0, false, 0.0 or an empty string, like a bare stream. */
class LayoutReader
{
public:
    explicit LayoutReader (juce::InputStream& source) : stream (source) {}

    int readInt();
    float readFloat();
    double readDouble();
    bool readBool();
    /** UTF-8 bytes up to a zero byte; data that ends before the zero byte counts as truncated. */
    juce::String readString();

    bool isExhausted() const;
    bool isTruncated() const noexcept { return truncated; }
    juce::int64 bytesRemaining() const;

private:
    bool has (int numBytes);

    juce::InputStream& stream;
    bool truncated = false;
};

} // namespace Morvellan::Resources

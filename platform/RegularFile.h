#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Files from outside (tone packs, settings, presets, the tools' inputs) are read only when they
// are regular files of bounded size. Opening a FIFO or a device for reading can block for ever
// or never end, and a file's size decides how much a reader may allocate for it. Any thread.
namespace Morvellan::Platform
{
    // Whether the file (after following links) is a regular file of at most maxBytes.
    // Nothing is opened, so a FIFO or device is never touched.
    bool isRegularFileWithin (const juce::File& file, juce::int64 maxBytes);

    // A stream over the file when it is a regular file of at most maxBytes, else null. The check
    // is made again on the opened file, so a file swapped in between is refused too. The stream
    // sees the length the file had when opened, however it grows later.
    std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file, juce::int64 maxBytes);

    // The whole content under the same conditions; false (and bytes left empty) otherwise.
    bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

    // The same for a text file, which must also be valid UTF-8 (JUCE's String trusts its bytes).
    bool readRegularTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text);
}

#pragma once

#include "engine/datafile/DecodeBudget.h"

#include <juce_graphics/juce_graphics.h>

namespace MorvellanDataFile
{
    // Decodes the PNG of an icon into an ARGB image, or a null image when the bytes are not a
    // PNG, claim more than maxDimension pixels either way, or their pixels do not fit the budget
    // (charged before they are allocated). Safe on any input: JUCE's own PNG reader crashes on
    // corrupt data when built against the system libpng.
    juce::Image decodeIconPng (const void* data, size_t size, int maxDimension, DecodeBudget& budget);

    // The same for a PNG file, which must be a regular file of at most Limits::maxIconBytes;
    // its budget follows its size as a tone file's does.
    juce::Image readIconFile (const juce::File& file);
}

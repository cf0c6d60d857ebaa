#pragma once

#include <juce_graphics/juce_graphics.h>

namespace MorvellanDataFile
{
    // Decodes the PNG of an icon chunk into an ARGB image, or a null image when the bytes are
    // not a PNG or claim more than maxDimension pixels either way. Safe on any input: JUCE's own
    // PNG reader crashes on corrupt data when built against the system libpng.
    juce::Image decodeIconPng (const void* data, size_t size, int maxDimension);
}

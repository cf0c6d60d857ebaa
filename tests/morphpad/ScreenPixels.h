#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What the X server shows, read through a connection of its own (so JUCE's is left alone).
namespace ScreenPixels
{
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint32_t> rgb; // 0xRRGGBB, row after row

        std::uint32_t at (int px, int py) const { return rgb[(std::size_t) ((py - y) * width + (px - x))]; }
        bool operator== (const Area& o) const
        {
            return x == o.x && y == o.y && width == o.width && height == o.height && rgb == o.rgb;
        }
        bool operator!= (const Area& o) const { return ! (*this == o); }
    };

    // The screen's pixels in the given rectangle of the root window; empty when it cannot be read.
    Area read (int x, int y, int width, int height);

    // The window that holds the X input focus, as a native window handle.
    unsigned long focusedWindow();
}

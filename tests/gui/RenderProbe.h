/*
 * Draws into in-memory images and answers questions about their pixels, so that widget tests can
 * check painting without a screen. A test passes its drawing code to render() and hands the
 * returned image to the predicates or to centreOfColour(). Nothing is shared between calls.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace WidgetTesting
{

/** What a drawing call leaves on a transparent ARGB canvas. */
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image canvas (juce::Image::ARGB, width, height, true);
    juce::Graphics g (canvas);
    draw (g);
    return canvas;
}

inline bool isOpaque (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() == 255; }
inline bool isBlank (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() == 0; }

// Allows for blended edges: each channel may differ by up to 39 and alpha must exceed 200. Against
// pure red, a red value of 220 is near (35 away), while 215 is not (40 away).
inline bool isNear (juce::Colour a, juce::Colour b)
{
    return a.getAlpha() > 200 && std::abs (a.getRed() - b.getRed()) < 40 && std::abs (a.getGreen() - b.getGreen()) < 40
           && std::abs (a.getBlue() - b.getBlue()) < 40;
}

inline bool isNear (const juce::Image& image, int x, int y, juce::Colour colour) { return isNear (image.getPixelAt (x, y), colour); }

inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! isBlank (image, x, y))
                return false;
    return true;
}

/** Horizontal centre of the pixels near the given colour, or -1 when there are none. */
inline float centreOfColour (const juce::Image& image, juce::Colour colour)
{
    // Averages column indices, so marks in columns 9, 10 and 11 give 10. The result cannot be
    // negative when a pixel matched, which keeps -1 unambiguous.
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (isNear (image, x, y, colour))
            {
                sum += x;
                ++count;
            }
        }
    return count == 0 ? -1.0f : (float) (sum / count);
}

inline juce::Image solid (int width, int height, juce::Colour colour)
{
    // The pixels start uninitialised, which is fine because clear() then writes the whole area.
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

} // namespace WidgetTesting

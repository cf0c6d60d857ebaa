/*
 * Recolours artwork to a given hue and saturation while keeping each pixel's brightness and
 * transparency, and derives such a colour from three blend weights. tintImage reads the untouched
 * source and writes to the tinted copy, so repeated tints never build up. The pixel format decides
 * which per-pixel rule runs.
 */
#include "gui/editor/TintableImage.h"

#include <algorithm>
#include <cmath>

namespace Morvellan::GUI
{
namespace
{
    juce::uint8 roundedByte (float x) { return (juce::uint8) (int) (x + 0.5f); }

    // A pixel's own value and relative saturation in the hue h (0..1), by the hexcone rule.
    void hexcone (float hue, float saturation, juce::uint8 value, juce::uint8& red, juce::uint8& green, juce::uint8& blue)
    {
        const float h = hue * 6.0f + 0.00001f; // a hue on a sector border falls into the upper sector
        const float f = h - std::floor (h);
        const float v = (float) value;
        const auto p = roundedByte (v * (1.0f - saturation));
        const auto q = roundedByte (v * (1.0f - saturation * f));
        const auto t = roundedByte (v * (1.0f - saturation * (1.0f - f)));

        if (h < 1.0f)      { red = value; green = t;     blue = p; }
        else if (h < 2.0f) { red = q;     green = value; blue = p; }
        else if (h < 3.0f) { red = p;     green = value; blue = t; }
        else if (h < 4.0f) { red = p;     green = q;     blue = value; }
        else if (h < 5.0f) { red = t;     green = p;     blue = value; }
        else               { red = value; green = p;     blue = q; }
    }

    // Works directly on JUCE's premultiplied pixels: alpha scales all channels alike, so relative
    // saturation is unaffected, and no channel can exceed the old maximum. For example, opaque
    // (200, 100, 100) has saturation 0.5; tinted with hue 1/3 and saturation 1 it becomes (100,
    // 200, 100). Grey pixels stay grey.
    void tintARGB (juce::PixelARGB& out, const juce::PixelARGB& in, float hue, float saturation)
    {
        const auto alpha = in.getAlpha();
        if (alpha == 0)
            return;

        const auto value = std::max ({ in.getRed(), in.getGreen(), in.getBlue() });
        const auto lowest = std::min ({ in.getRed(), in.getGreen(), in.getBlue() });
        // Black has no saturation, and testing for it avoids dividing by zero.
        const float own = value == 0 ? 0.0f : (float) (value - lowest) / (float) value;
        const float u = own * saturation;

        juce::uint8 red = value, green = value, blue = value;
        if (u > 0.0f)
            hexcone (hue, u, value, red, green, blue);
        out.setARGB (alpha, red, green, blue);
    }

    void tintRGB (juce::PixelRGB& out, const juce::PixelRGB& in, float hue, float saturation)
    {
        const auto original = juce::Colour (in.getRed(), in.getGreen(), in.getBlue());
        const auto tinted = juce::Colour::fromHSV (hue, std::min (original.getSaturation() * saturation, 1.0f),
                                                   original.getBrightness(), 1.0f);
        out.setARGB (255, tinted.getRed(), tinted.getGreen(), tinted.getBlue());
    }

    // Pixel must match the real format of both bitmaps, and out must be at least as large as in;
    // tintImage checks this first.
    template <typename Pixel, typename Rule>
    void forEachPixel (const juce::Image::BitmapData& in, juce::Image::BitmapData& out, Rule&& rule)
    {
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
                rule (*reinterpret_cast<Pixel*> (out.getPixelPointer (x, y)),
                      *reinterpret_cast<const Pixel*> (in.getPixelPointer (x, y)));
    }

    juce::uint8 toByte (float x)
    {
        if (x <= 0.0f)
            return 0;
        if (x >= 1.0f)
            return 255;
        // The factor just under 256 gives the 256 byte values nearly equal shares of the range
        // after truncation, so 0.5 becomes 127.
        return (juce::uint8) (int) (x * 255.996f);
    }
}

void tintImage (TintableImage& image, juce::Colour colour)
{
    auto& source = image.source;
    auto& tinted = image.tinted;
    if (! source.isValid() || ! tinted.isValid() || source.getBounds() != tinted.getBounds()
        || source.getFormat() != tinted.getFormat())
        return;

    const float hue = colour.getHue();
    const float saturation = colour.getSaturation();
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    // Opened for reading too, because fully transparent source pixels are skipped and must keep
    // what the tinted image already holds.
    juce::Image::BitmapData out (tinted, juce::Image::BitmapData::readWrite);

    switch (source.getFormat())
    {
        case juce::Image::ARGB:
            forEachPixel<juce::PixelARGB> (in, out, [=] (auto& o, const auto& i) { tintARGB (o, i, hue, saturation); });
            break;
        case juce::Image::RGB:
            forEachPixel<juce::PixelRGB> (in, out, [=] (auto& o, const auto& i) { tintRGB (o, i, hue, saturation); });
            break;
        // An alpha-only image has no colour to change, so its non-zero pixels are copied as they
        // are.
        case juce::Image::SingleChannel:
            forEachPixel<juce::PixelAlpha> (in, out, [] (auto& o, const auto& i) { if (i.getAlpha() != 0) o = i; });
            break;
        case juce::Image::UnknownFormat:
        default:
            break;
    }
}

// Dividing by the largest weight brings the strongest channel to 255. Note the order: a drives
// red, c green and b blue. Weights 0.5, 0.25, 0.25 give (255, 127, 127).
juce::Colour morphColourFor (float a, float b, float c)
{
    float m = a >= b ? a : b;
    if (c > m)
        m = c;
    if (! (m > 0.0f))
        return juce::Colours::white; // weights summing to 1 never get here; all-equal blends are white
    return juce::Colour (toByte (a / m), toByte (c / m), toByte (b / m), (juce::uint8) 255);
}
}

#include "gui/editor/TintableImage.h"

#include <gtest/gtest.h>

using Morvellan::GUI::TintableImage;
using Morvellan::GUI::morphColourFor;
using Morvellan::GUI::tintImage;

namespace
{
    // A one-row ARGB image of the given premultiplied pixels.
    juce::Image row (std::initializer_list<juce::uint32> argb)
    {
        juce::Image image (juce::Image::ARGB, (int) argb.size(), 1, true, juce::SoftwareImageType());
        int x = 0;
        for (auto value : argb)
        {
            juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x++, 0));
            pixel->setARGB ((juce::uint8) (value >> 24), (juce::uint8) (value >> 16), (juce::uint8) (value >> 8), (juce::uint8) value);
        }
        return image;
    }

    juce::uint32 rawPixel (const juce::Image& image, int x)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, 0));
        return ((juce::uint32) p->getAlpha() << 24) | ((juce::uint32) p->getRed() << 16) | ((juce::uint32) p->getGreen() << 8) | p->getBlue();
    }
}

TEST (MorphColour, DominantSlotIsFullAndOthersScaleByIt)
{
    const struct { float a, b, c; juce::uint32 argb; } cases[] = {
        { 1.0f, 0.0f, 0.0f, 0xffff0000 },
        { 0.0f, 1.0f, 0.0f, 0xff0000ff },
        { 0.0f, 0.0f, 1.0f, 0xff00ff00 },
        { 0.5f, 0.5f, 0.0f, 0xffff00ff },
        { 0.5f, 0.0f, 0.5f, 0xffffff00 },
        { 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 0xffffffff },
        { 0.999f, 0.001f, 0.0f, 0xffff0000 },  // below one step of blue
        { 0.5f, 0.25f, 0.25f, 0xffff7f7f },    // 0.5 * 255.996 keeps its integer part
    };
    for (const auto& c : cases)
        EXPECT_EQ (morphColourFor (c.a, c.b, c.c).getARGB(), c.argb) << c.a << " " << c.b << " " << c.c;
}

TEST (Tinting, PixelsKeepTheirValueInTheNewHue)
{
    TintableImage image (row ({
        0xffff0000,   // saturated red
        0xff808080,   // grey
        0x00123456,   // transparent: untouched
        0x80800000,   // half-transparent red, premultiplied
        0xffff8080,   // pale red: relative saturation 0.5
    }));

    tintImage (image, juce::Colours::blue);
    EXPECT_EQ (rawPixel (image.tinted, 0), 0xff0000ffu);
    EXPECT_EQ (rawPixel (image.tinted, 1), 0xff808080u);
    EXPECT_EQ (rawPixel (image.tinted, 2), 0x00123456u);
    EXPECT_EQ (rawPixel (image.tinted, 3), 0x80000080u);
    EXPECT_EQ (rawPixel (image.tinted, 4), 0xff8080ffu);

    // Green sits on a sector border (hue 1/3) and falls into the sector above it.
    tintImage (image, juce::Colour (0xff00ff00));
    EXPECT_EQ (rawPixel (image.tinted, 0), 0xff00ff00u);

    // A white blend has no saturation: every pixel turns grey of its own value.
    tintImage (image, juce::Colours::white);
    EXPECT_EQ (rawPixel (image.tinted, 0), 0xffffffffu);
    EXPECT_EQ (rawPixel (image.tinted, 4), 0xffffffffu);

    // A half-saturated blend halves each pixel's own saturation.
    tintImage (image, juce::Colour (0xffff8080));
    EXPECT_EQ (rawPixel (image.tinted, 0), 0xffff8080u);
}

TEST (Tinting, AlwaysStartsFromTheSourceAndSharesPixelsWithItsViewers)
{
    TintableImage image (row ({ 0xffff0000, 0xff00ff00 }));
    const auto source = rawPixel (image.source, 1);
    const juce::Image viewer = image.tinted; // a component showing the copy holds this handle

    tintImage (image, juce::Colours::blue);
    const auto once = rawPixel (image.tinted, 1);
    tintImage (image, juce::Colours::blue);
    EXPECT_EQ (rawPixel (image.tinted, 1), once);
    EXPECT_EQ (rawPixel (viewer, 1), once);
    EXPECT_EQ (rawPixel (image.source, 1), source);
}

TEST (Tinting, OtherFormatsAndMismatchedImages)
{
    juce::Image rgb (juce::Image::RGB, 1, 1, true, juce::SoftwareImageType());
    rgb.setPixelAt (0, 0, juce::Colour (0xffc00000));
    TintableImage rgbPair (rgb);
    tintImage (rgbPair, juce::Colours::blue);
    EXPECT_EQ (rgbPair.tinted.getPixelAt (0, 0).getARGB(), 0xff0000c0u);

    juce::Image mask (juce::Image::SingleChannel, 2, 1, true, juce::SoftwareImageType());
    mask.setPixelAt (1, 0, juce::Colour (0x80ffffff));
    TintableImage maskPair (mask);
    tintImage (maskPair, juce::Colours::blue);
    EXPECT_EQ (maskPair.tinted.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (maskPair.tinted.getPixelAt (1, 0).getAlpha(), mask.getPixelAt (1, 0).getAlpha());

    // A copy of another size is left alone rather than overrun; an empty pair is harmless.
    TintableImage mismatched (row ({ 0xffff0000, 0xffff0000 }));
    mismatched.tinted = row ({ 0xff00ff00 });
    tintImage (mismatched, juce::Colours::blue);
    EXPECT_EQ (rawPixel (mismatched.tinted, 0), 0xff00ff00u);
    TintableImage empty;
    tintImage (empty, juce::Colours::blue);
}

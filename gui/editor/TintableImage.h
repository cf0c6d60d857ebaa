#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{
    // An image from the resource cache and a private copy of it that is re-coloured in place.
    // Components that show the copy share its pixels, so a new tint reaches them without handing
    // the image out again.
    struct TintableImage
    {
        TintableImage() = default;
        explicit TintableImage (const juce::Image& sourceImage)
            : tinted (sourceImage.createCopy()), source (sourceImage) {}

        // Declared in this order so that the copy is released before the source.
        juce::Image tinted;
        juce::Image source;
    };

    // Rewrites the copy from the source with the colour's hue and saturation: each pixel keeps its
    // own brightness and relative saturation. Transparent pixels are left as the copy had them.
    // Does not repaint.
    void tintImage (TintableImage& image, juce::Colour colour);

    // The colour of a blend of the three slots' colours (A red, B blue, C green) weighted by the
    // morph weights; the dominant slot's channel is always full.
    juce::Colour morphColourFor (float weightA, float weightB, float weightC);
}

/*
 * Adds a text layer to an image button: the base class paints the image for the current state,
 * then the text goes into one of two stored rectangles. Both setImages and setTextArea write those
 * rectangles, so the order of the calls matters.
 */
#include "gui/widgets/ImageTextButton.h"

namespace Morvellan::GUI
{

ImageTextButton::ImageTextButton() = default;

ImageTextButton::~ImageTextButton() = default;

void ImageTextButton::setImages (const juce::Image& normalImage, float normalOpacity, juce::Colour normalOverlay,
                                 const juce::Image& overImage, float overOpacity, juce::Colour overOverlay,
                                 const juce::Image& downImage, float downOpacity, juce::Colour downOverlay,
                                 float hitTestAlphaThreshold)
{
    juce::ImageButton::setImages (false, false, true,
                                  normalImage, normalOpacity, normalOverlay,
                                  overImage, overOpacity, overOverlay,
                                  downImage, downOpacity, downOverlay,
                                  hitTestAlphaThreshold);
    // Only the sizes change and the positions stay, so a text area set earlier loses its size: (5,
    // 5, 30, 10) becomes (5, 5, 40, 20) after a 40 by 20 image. Call setTextArea after setImages
    // to keep a custom area.
    normalTextArea.setSize (normalImage.getWidth(), normalImage.getHeight());
    overTextArea.setSize (overImage.getWidth(), overImage.getHeight());
}

void ImageTextButton::setTextArea (const juce::Rectangle<int>& area)
{
    normalTextArea = area;
    overTextArea = area;
}

void ImageTextButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    juce::ImageButton::paintButton (g, isMouseOver, isButtonDown);

    g.setColour (findColour (isButtonDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    // The text height follows the button, not the text area: a button 50 pixels high gets 20-pixel
    // text.
    g.setFont (juce::LookAndFeel::getDefaultLookAndFeel().getPopupMenuFont().withHeight ((float) getHeight() * 0.4f));
    // A pressed button uses the normal area even with the mouse over it.
    g.drawText (getButtonText(), isMouseOver && ! isButtonDown ? overTextArea : normalTextArea,
                juce::Justification::centred, false);
}

} // namespace Morvellan::GUI

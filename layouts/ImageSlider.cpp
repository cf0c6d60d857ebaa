/*
 * Draws a slider as one frame of a film strip image, chosen by the slider's value. The value is
 * mapped through the frame range to an index, the index to a rectangle of the strip, and that part
 * is painted in the space beside the text box. Until a strip is set, it paints as an ordinary
 * slider.
 */
#include "layouts/ImageSlider.h"

namespace Morvellan::GUI
{

ImageSlider::ImageSlider() : juce::Slider (juce::String())
{
    setFrameRange (getMinimum(), getMaximum());
}

ImageSlider::~ImageSlider() = default;

void ImageSlider::setFrameRange (double minimum, double maximum)
{
    rangeMinimum = minimum;
    // An empty range shows the first frame rather than dividing by zero.
    rangeReciprocal = maximum != minimum ? 1.0 / (maximum - minimum) : 0.0;
}

void ImageSlider::setFilmstrip (const juce::Image& image, unsigned int count, bool horizontal)
{
    filmstrip = image;
    filmstripSet = true;
    frameCount = count;
    horizontalStrip = horizontal;

    const auto width = (unsigned int) juce::jmax (0, image.getWidth());
    const auto height = (unsigned int) juce::jmax (0, image.getHeight());
    const auto divisor = juce::jmax (1u, count);

    // Integer division drops the remainder: 1000 pixels over 64 frames give 15 each, and the last
    // 40 are not shown.
    frameWidth = (int) (horizontal ? width / divisor : width);
    frameHeight = (int) (horizontal ? height : height / divisor);
    repaint();
}

int ImageSlider::getFrameIndex() const
{
    if (frameCount == 0)
        return 0;

    const auto proportion = (getValue() - rangeMinimum) * rangeReciprocal;
    // Adding 0.5 rounds to the nearest frame: with 128 frames, half way gives 63.5 + 0.5, frame
    // 64. The top gives 127.5, which is limited to 127 below.
    const auto position = proportion * (double) (frameCount - 1u) + 0.5;

    if (! std::isfinite (position) || position < 0.0)
        return 0;

    return (int) juce::jmin (position, (double) (frameCount - 1u));
}

juce::Rectangle<int> ImageSlider::getFrameArea() const
{
    const auto offset = getFrameIndex();
    return horizontalStrip ? juce::Rectangle<int> (offset * frameWidth, 0, frameWidth, frameHeight)
                           : juce::Rectangle<int> (0, offset * frameHeight, frameWidth, frameHeight);
}

juce::Rectangle<int> ImageSlider::getTargetArea() const
{
    auto area = getLocalBounds();

    switch (getTextBoxPosition())
    {
        case TextBoxLeft:  area.removeFromLeft (getTextBoxWidth()); break;
        case TextBoxRight: area.removeFromRight (getTextBoxWidth()); break;
        case TextBoxAbove: area.removeFromTop (getTextBoxHeight()); break;
        case TextBoxBelow: area.removeFromBottom (getTextBoxHeight()); break;
        case NoTextBox:    break;
    }

    return area;
}

void ImageSlider::paint (juce::Graphics& g)
{
    if (! filmstripSet)
    {
        juce::Slider::paint (g);
        return;
    }

    if (filmstrip.isNull())
    {
        g.fillAll (juce::Colour (0xffff0000));
        juce::Slider::paint (g);
        return;
    }

    const auto frame = getFrameArea();

    // Happens when the strip has fewer pixels than frames, such as 50 over 64.
    if (frame.isEmpty())
        return;

    g.setOpacity (1.0f);
    // Both resize limits together forbid any scaling, so a 40 by 40 frame in a 100 by 60 area is
    // drawn at its own size, 30 from the left and 10 from the top.
    g.drawImageWithin (filmstrip.getClippedImage (frame),
                       getTargetArea().getX(), getTargetArea().getY(),
                       getTargetArea().getWidth(), getTargetArea().getHeight(),
                       juce::RectanglePlacement (juce::RectanglePlacement::xMid
                                                 | juce::RectanglePlacement::yMid
                                                 | juce::RectanglePlacement::onlyReduceInSize
                                                 | juce::RectanglePlacement::onlyIncreaseInSize));
}

} // namespace Morvellan::GUI

/*
 * Replaces the base class's drawing for the two plain linear styles and forwards the other styles
 * to it unchanged. The thumb image's size decides both where the thumb is drawn and the radius
 * reported to the slider, so the two stay in agreement.
 */
#include "gui/widgets/BitmapSliderSkin.h"

namespace Morvellan::GUI
{

namespace
{
    // Both drawing methods use this one test, so a style cannot get the base class's track with
    // the image thumb, or the reverse.
    bool isPlainLinear (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical;
    }
}

BitmapSliderSkin::BitmapSliderSkin (const juce::Image& thumbImage) : thumb (thumbImage) {}

BitmapSliderSkin::~BitmapSliderSkin() = default;

void BitmapSliderSkin::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                   float sliderPos, float minSliderPos, float maxSliderPos,
                                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (! isPlainLinear (style))
        juce::LookAndFeel_V2::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos,
                                                          maxSliderPos, style, slider);
}

void BitmapSliderSkin::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float minSliderPos, float maxSliderPos,
                                              juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (! isPlainLinear (style))
    {
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos,
                                                     maxSliderPos, style, slider);
        return;
    }

    const int iw = thumb.getWidth();
    const int ih = thumb.getHeight();
    // The slider position marks the thumb's centre, so half the image is taken off. A 20 by 10
    // thumb at position 50.7 on a horizontal slider with y 0 and height 24 is drawn at x 50 - 10 =
    // 40 and y 14 / 2 = 7.
    const int position = (int) sliderPos;

    const auto topLeft = style == juce::Slider::LinearHorizontal
                             ? juce::Point<int> (position - (iw >> 1), y + ((height - ih) >> 1))
                             : juce::Point<int> (x + ((width - iw) >> 1), position - (ih >> 1));

    if (thumb.isValid())
        g.drawImageAt (thumb, topLeft.x, topLeft.y);
}

int BitmapSliderSkin::getSliderThumbRadius (juce::Slider& slider)
{
    // Styles other than vertical use half the width, including those whose thumb the base class
    // draws.
    return slider.getSliderStyle() == juce::Slider::LinearVertical ? thumb.getHeight() >> 1
                                                                   : thumb.getWidth() >> 1;
}

} // namespace Morvellan::GUI

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{

/** Draws the thumb of a horizontal or vertical linear slider as an image at its own size, centred
    across the track, and draws no track (the artwork behind the slider shows it). Other slider
    styles are drawn as LookAndFeel_V2 draws them. */
class BitmapSliderSkin : public juce::LookAndFeel_V2
{
public:
    explicit BitmapSliderSkin (const juce::Image& thumbImage);
    ~BitmapSliderSkin() override;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;

    /** Half the thumb's extent along the track, so the thumb's centre reaches both ends. */
    int getSliderThumbRadius (juce::Slider&) override;

private:
    const juce::Image thumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BitmapSliderSkin)
};

} // namespace Morvellan::GUI

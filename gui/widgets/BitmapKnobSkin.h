#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{

/** Draws a rotary slider as a fixed knob image with a pointer image turned over it about the
    pointer's centre. Both images sit at the slider's origin at their own size: they are made at the
    knob's size. Either may be empty, and is then not drawn. */
class BitmapKnobSkin : public juce::LookAndFeel_V2
{
public:
    BitmapKnobSkin (const juce::Image& knobImage, const juce::Image& pointerImage);
    ~BitmapKnobSkin() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    const juce::Image knob;
    const juce::Image pointer;
    const float pivotX;
    const float pivotY;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BitmapKnobSkin)
};

} // namespace Morvellan::GUI

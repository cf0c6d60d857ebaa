/*
 * Paints a rotary slider from two images in a fixed order, knob first and pointer on top, ignoring
 * the slider's bounds. The pivot is computed once from the pointer image, whose size cannot change
 * afterwards.
 */
#include "gui/widgets/BitmapKnobSkin.h"

namespace Morvellan::GUI
{

BitmapKnobSkin::BitmapKnobSkin (const juce::Image& knobImage, const juce::Image& pointerImage)
    : knob (knobImage),
      pointer (pointerImage),
      pivotX ((float) pointerImage.getWidth() * 0.5f),
      pivotY ((float) pointerImage.getHeight() * 0.5f)
{
}

BitmapKnobSkin::~BitmapKnobSkin() = default;

void BitmapKnobSkin::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional,
                                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // Position 0 gives the start angle and 1 the end angle; with angles 1 and 5 radians, position
    // 0.5 turns the pointer by 3.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    if (knob.isValid())
        g.drawImageTransformed (knob, juce::AffineTransform());

    if (pointer.isValid())
        g.drawImageTransformed (pointer, juce::AffineTransform::rotation (angle, pivotX, pivotY));
}

} // namespace Morvellan::GUI

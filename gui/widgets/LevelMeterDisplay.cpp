/*
 * Turns a measured level into a bar length at paint time, with the bar's two colours prepared
 * beforehand as an image fill. Size and colour changes rebuild that fill, while the timer only
 * asks for a repaint.
 */
#include "gui/widgets/LevelMeterDisplay.h"

#include <cmath>

namespace Morvellan::GUI
{

LevelMeterDisplay::LevelMeterDisplay (const juce::String& name, LevelMeasurement* measurementToShow,
                                      int channelToShow)
    : juce::Component (name),
      measurement (measurementToShow),
      channel (channelToShow)
{
    // The component has no size yet, so the rebuild that a colour change triggers returns early; a
    // later resize makes the fill.
    setColour (backgroundColourId, juce::Colours::black);
    setColour (levelColourId, juce::Colours::white);
    setColour (topLevelColourId, juce::Colours::orange);
    setColour (clipColourId, juce::Colours::red);
    startTimer (30);
}

LevelMeterDisplay::~LevelMeterDisplay() = default;

void LevelMeterDisplay::resized() { rebuildLevelFill(); }

void LevelMeterDisplay::colourChanged() { rebuildLevelFill(); }

void LevelMeterDisplay::rebuildLevelFill()
{
    const int length = getBarLength();
    const int height = getHeight();
    // A meter too short for its clip light has no bar to fill.
    if (length <= 0 || height <= 0)
        return;

    juce::Image bar (juce::Image::ARGB, length, height, false);
    bar.clear (bar.getBounds(), findColour (levelColourId));
    // The image spans the full bar and paint uncovers part of it. On a wide bar of length 100 the
    // second colour starts at pixel 90, so it shows only above -6 dB.
    const int topStart = (int) ((float) length * 0.9f);
    bar.clear ({ topStart, 0, length - topStart, height }, findColour (topLevelColourId));
    levelFill = juce::FillType (bar, juce::AffineTransform());
}

void LevelMeterDisplay::paint (juce::Graphics& g)
{
    // The sign is tested before the cast, which would turn a negative channel into a large
    // unsigned number.
    const bool measured = measurement != nullptr && channel >= 0 && (uint32_t) channel < LevelMeasurement::numChannels;
    const float level = measured ? measurement->getPeak ((uint32_t) channel) : 0.0f;
    const bool clipped = measured && measurement->getClipCounter ((uint32_t) channel) > 0;

    // The floor avoids the logarithm of zero: a level of 0 gives -100 dB, which the clamp below
    // turns into an empty bar. A level of 0.001 gives -30 dB and a proportion of 0.5.
    const float dB = 10.0f * std::log10 (std::max (level, 1.0e-10f));
    const float proportion = juce::jlimit (0.0f, 1.0f, (dB + 60.0f) * 0.016666668f);

    const auto length = (float) getBarLength();
    const auto height = (float) getHeight();
    const float corner = 0.5f * std::min (height, length);

    if (length > 0.0f)
    {
        g.setColour (findColour (backgroundColourId, true));
        g.fillRoundedRectangle (0.0f, 0.0f, length, height, corner);

        g.setFillType (levelFill);
        if (length >= height)
            g.fillRoundedRectangle (0.0f, 0.0f, length * proportion, height, corner);
        else
            g.fillRoundedRectangle (0.0f, 0.0f, length, height * proportion, corner);
    }

    if (clipped)
    {
        g.setColour (findColour (clipColourId));
        // At width 111 and height 10 the bar is 100 long and the light starts at 101, one pixel
        // after the bar's end.
        g.fillEllipse ((float) (getWidth() - getHeight()), 0.0f, height, height);
    }
}

void LevelMeterDisplay::timerCallback() { repaint(); }

} // namespace Morvellan::GUI

#pragma once

#include "engine/dsp/LevelMeasurement.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{

/** One channel's level as a bar on a scale of -60 to 0 dB, its top tenth in a second colour, with a
    round clip light at the right end. The bar takes the component's width less its height and one
    pixel; the light is a circle of the component's height. It repaints every 30 ms and reads the
    measurement at each paint. A channel the measurement does not have shows an empty bar. */
class LevelMeterDisplay : public juce::Component, private juce::Timer
{
public:
    enum ColourIds
    {
        backgroundColourId = 0,
        levelColourId = 1,
        topLevelColourId = 2,
        clipColourId = 3
    };

    /** The measurement is not owned and must outlive the meter. */
    LevelMeterDisplay (const juce::String& name, LevelMeasurement* measurement, int channel);
    ~LevelMeterDisplay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;

private:
    void timerCallback() override;
    void rebuildLevelFill();
    int getBarLength() const noexcept { return getWidth() - getHeight() - 1; }

    LevelMeasurement* const measurement;
    const int channel;
    juce::FillType levelFill { juce::Colours::black };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterDisplay)
};

} // namespace Morvellan::GUI

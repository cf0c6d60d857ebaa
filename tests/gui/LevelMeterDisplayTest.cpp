/*
 * Paints a level meter into an image and checks single pixels for the bar, its upper part and the
 * clip light. Tests feed the shared measurement one sample of known level, create a meter for one
 * of its channels and take a snapshot. Strong, distinct colours tell the parts apart, and the
 * probed row 2 is the middle of a meter five pixels high.
 */
#include "gui/widgets/LevelMeterDisplay.h"
#include "tests/gui/RenderProbe.h"

#include <gtest/gtest.h>

using Morvellan::GUI::LevelMeterDisplay;
using WidgetTesting::isBlank;
using WidgetTesting::isNear;

namespace
{
const auto background = juce::Colours::blue;
const auto lowerBar = juce::Colours::white;
const auto upperBar = juce::Colours::orange;
const auto clipLight = juce::Colours::red;

// A measurement whose channel 0 holds the given squared peak (one sample of its square root).
struct MeterFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    LevelMeasurement measurement;

    MeterFixture() { measurement.setSampleRate (44100.0f); }

    // Takes the squared peak because that is the scale of the cases below; the sample is its root.
    // Channel 1 stays silent, which the test for missing channels relies on.
    void feed (float squaredPeak)
    {
        measurement.setSampleRate (44100.0f);
        juce::AudioSampleBuffer block (2, 1);
        block.setSample (0, 0, std::sqrt (squaredPeak));
        block.setSample (1, 0, 0.0f);
        measurement.process (block);
    }

    juce::Image snapshot (LevelMeterDisplay& meter)
    {
        // A colour of its own for the empty bar lets tests tell an unfilled part from one that was
        // not painted.
        meter.setColour (LevelMeterDisplay::backgroundColourId, background);
        return meter.createComponentSnapshot (meter.getLocalBounds(), false);
    }
};
}

TEST_F (MeterFixture, BarColoursItsTopTenthAndLightsTheClipCircle)
{
    LevelMeterDisplay meter ("Meter", &measurement, 0);
    meter.setSize (122, 5);   // bar 116, light of diameter 5 at x 117
    // A squared peak above 1 both fills the bar and lights the clip circle.
    feed (2.0f);
    const auto drawn = snapshot (meter);

    // The colour changes at nine tenths of the bar: 0.9 * 116 = 104.4.
    for (int x = 3; x <= 103; ++x)
        ASSERT_TRUE (isNear (drawn, x, 2, lowerBar)) << x;
    for (int x = 104; x <= 113; ++x)
        ASSERT_TRUE (isNear (drawn, x, 2, upperBar)) << x;
    EXPECT_TRUE (isBlank (drawn, 116, 2)) << "gap between bar and light";
    EXPECT_TRUE (isNear (drawn, 119, 2, clipLight));
    // The corner of the light's bounding square, which a circle does not reach.
    EXPECT_FALSE (isNear (drawn, 117, 0, clipLight)) << "the light is round";
}

TEST_F (MeterFixture, LevelFillsTheBarOnASixtyDecibelScale)
{
    // The level in dB is 10 * log10 of the squared peak, and -60 to 0 dB spans 116 pixels. 1.0e-4
    // is -40 dB: 20 / 60 * 116 = 38.7, so pixel 38 is the last one. 0.25 is -6.02 dB: 53.98 / 60 *
    // 116 = 104.4, so 103. A lastFilled of -1 stands for an empty bar.
    const struct { float squaredPeak; int lastFilled; bool clipped; } cases[] = {
        { 1.0e-3f, 57, false },     // -30 dB: half of 116
        { 1.0e-4f, 38, false },     // -40 dB: a third
        { 0.25f, 103, false },      // -6 dB
        { 2.0f, 113, true },
        { 1.0e-7f, -1, false },     // below -60 dB
        { 0.0f, -1, false },
    };
    for (const auto& c : cases)
    {
        LevelMeterDisplay meter ("Meter", &measurement, 0);
        meter.setSize (122, 5);
        feed (c.squaredPeak);
        const auto drawn = snapshot (meter);
        // Probes one pixel inside the filled part and, below, three pixels past its end, so a
        // blended edge does not decide the result.
        if (c.lastFilled >= 3)
        {
            EXPECT_FALSE (isNear (drawn, c.lastFilled - 1, 2, background)) << c.squaredPeak;
        }
        const int firstEmpty = std::max (3, c.lastFilled + 3);
        // Leaves out the full bar, which has no empty pixel to probe.
        if (firstEmpty < 113)
        {
            EXPECT_TRUE (isNear (drawn, firstEmpty, 2, background)) << c.squaredPeak;
        }
        EXPECT_EQ (isNear (drawn, 119, 2, clipLight), c.clipped) << c.squaredPeak;
    }
}

TEST_F (MeterFixture, ColourChangesRebuildTheBar)
{
    LevelMeterDisplay meter ("Meter", &measurement, 0);
    meter.setSize (122, 5);
    // Just below full scale: the bar is full to the eye, so both of its colours can be seen.
    feed (1.0f - 1.0e-6f);
    // Set after the meter has its size, so a bar prepared in the old colours would fail here.
    meter.setColour (LevelMeterDisplay::levelColourId, juce::Colours::lime);
    meter.setColour (LevelMeterDisplay::topLevelColourId, juce::Colours::magenta);
    const auto drawn = snapshot (meter);
    EXPECT_TRUE (isNear (drawn, 50, 2, juce::Colours::lime));
    EXPECT_TRUE (isNear (drawn, 110, 2, juce::Colours::magenta));
}

TEST_F (MeterFixture, MissingChannelOrMeasurementShowsAnEmptyBar)
{
    // Channel 0 is over full scale, so a meter that fell back to it would show a full bar and a
    // lit light.
    feed (2.0f);
    LevelMeterDisplay otherChannel ("Meter", &measurement, 1);
    LevelMeterDisplay outOfRange ("Meter", &measurement, 7);
    LevelMeterDisplay negative ("Meter", &measurement, -1);
    LevelMeterDisplay unmeasured ("Meter", nullptr, 0);
    for (auto* meter : { &otherChannel, &outOfRange, &negative, &unmeasured })
    {
        meter->setSize (122, 5);
        const auto drawn = snapshot (*meter);
        EXPECT_TRUE (isNear (drawn, 50, 2, background));
        EXPECT_FALSE (isNear (drawn, 119, 2, clipLight));
    }
}

TEST_F (MeterFixture, MeterShorterThanItsLightPaintsWithoutABar)
{
    feed (2.0f);
    // Four pixels are narrower than the light; six leave 6 - 5 - 1 = 0 for the bar. The sizes with
    // a zero are only set, not painted, since there is no area to take a picture of.
    for (auto [w, h] : { std::pair { 4, 5 }, { 6, 5 }, { 0, 5 }, { 10, 0 } })
    {
        LevelMeterDisplay meter ("Meter", &measurement, 0);
        meter.setSize (w, h);
        if (w > 0 && h > 0)
        {
            EXPECT_TRUE (isNear (snapshot (meter), w - 2, h / 2, clipLight)) << w;
        }
    }
}

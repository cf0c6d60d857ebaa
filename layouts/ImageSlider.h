#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{

/** A slider drawn as one frame of a filmstrip image: the frame that matches the value, at its own
    pixel size, centred in the area beside the text box. */
class ImageSlider : public juce::Slider
{
public:
    ImageSlider();
    ~ImageSlider() override;

    /** Splits the image into frameCount equal frames, side by side or stacked. */
    void setFilmstrip (const juce::Image& image, unsigned int frameCount, bool horizontal);

    /** The range the frame index is taken from; the layout loader sets it with the slider's range. */
    void setFrameRange (double minimum, double maximum);

    /** Index of the frame shown for the current value. */
    int getFrameIndex() const;
    juce::Rectangle<int> getFrameArea() const;

    void paint (juce::Graphics&) override;

private:
    juce::Rectangle<int> getTargetArea() const;

    juce::Image filmstrip;
    bool filmstripSet = false;
    unsigned int frameCount = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool horizontalStrip = false;
    double rangeMinimum = 0.0;
    double rangeReciprocal = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageSlider)
};

} // namespace Morvellan::GUI

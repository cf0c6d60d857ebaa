#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{

/** An image button with its text drawn over the image, centred in a text area: one area while the
    mouse is over the button and not pressing it, another otherwise. The text is the button text;
    its colours are the button's own TextButton::textColourOffId and textColourOnId (pressed). */
class ImageTextButton : public juce::ImageButton
{
public:
    ImageTextButton();
    ~ImageTextButton() override;

    /** Sets the images as they are (the button keeps its size and the images theirs); the normal
        text area then takes the normal image's size, the mouse-over text area the over image's. */
    void setImages (const juce::Image& normalImage, float normalOpacity, juce::Colour normalOverlay,
                    const juce::Image& overImage, float overOpacity, juce::Colour overOverlay,
                    const juce::Image& downImage, float downOpacity, juce::Colour downOverlay,
                    float hitTestAlphaThreshold);

    /** Both text areas become this rectangle. */
    void setTextArea (const juce::Rectangle<int>& area);

    juce::Rectangle<int> getNormalTextArea() const noexcept { return normalTextArea; }
    juce::Rectangle<int> getOverTextArea() const noexcept { return overTextArea; }

protected:
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Rectangle<int> normalTextArea;
    juce::Rectangle<int> overTextArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageTextButton)
};

} // namespace Morvellan::GUI

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{

/** A slider on which a right-button drag acts as a ctrl + left-button drag, so that it adjusts in
    the other of the slider's two drag modes (absolute and velocity, the fine one) than a plain
    drag does. */
template <typename SliderClass>
class SliderWithFineRightDrag : public SliderClass
{
public:
    explicit SliderWithFineRightDrag (const juce::String& name) : SliderClass (name) {}
    ~SliderWithFineRightDrag() override = default;

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! this->isEnabled())
            return;

        if (! e.mods.isRightButtonDown())
        {
            SliderClass::mouseDrag (e);
            return;
        }

        const auto mods = e.mods.withoutFlags (juce::ModifierKeys::rightButtonModifier)
                              .withFlags (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
        const juce::MouseEvent asFineDrag (e.source, e.position, mods, e.pressure, e.orientation, e.rotation,
                                           e.tiltX, e.tiltY, e.eventComponent, e.originalComponent, e.eventTime,
                                           e.mouseDownPosition, e.mouseDownTime, e.getNumberOfClicks(), true);
        SliderClass::mouseDrag (asFineDrag);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithFineRightDrag)
};

} // namespace Morvellan::GUI

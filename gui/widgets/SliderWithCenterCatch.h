#pragma once

#include "gui/widgets/SliderWithFineRightDrag.h"

namespace Morvellan::GUI
{

/** A 0-to-1 slider that holds at 0.5 over the band 0.45 to 0.55 while it is dragged; the two outer
    parts are stretched so that 0 and 1 are still reached. Values that are not dragged (text entry,
    programmatic changes) are taken as they are. */
template <typename SliderClass>
class SliderWithCenterCatch : public SliderClass
{
public:
    explicit SliderWithCenterCatch (const juce::String& name) : SliderClass (name) {}
    ~SliderWithCenterCatch() override = default;

    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override
    {
        constexpr double stretch = 0.5 / 0.45;

        if (dragMode == juce::Slider::notDragging)
            return attemptedValue;
        if (attemptedValue < 0.45)
            return attemptedValue * stretch;
        if (attemptedValue > 0.55)
            return 1.0 - (1.0 - attemptedValue) * stretch;
        return 0.5;
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithCenterCatch)
};

} // namespace Morvellan::GUI

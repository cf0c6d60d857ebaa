/*
 * Carries values both ways between controls and parameters through a pair of maps that link fills
 * together. A slider move runs through sliderValueChanged, which sets the parameter and then
 * updates the other controls and the callbacks. A change made elsewhere is picked up by
 * timerCallback and shown through the same refresh methods. Refreshes are silent, so showing a
 * value does not count as a slider move.
 */
#include "gui/parameters/ParameterGUILinker.h"

namespace Morvellan::Parameter
{
    ParameterGUILinker::ParameterGUILinker (AudioProcessorWithParameterDirtyCheck& p)
        : processor (p)
    {
        startTimer (25);
    }

    // Nothing here unregisters this object from the sliders, so their listener lists still point
    // at it; this is why the linked components have to be deleted first.
    ParameterGUILinker::~ParameterGUILinker()
    {
        stopTimer();
    }

    juce::AudioProcessorParameter* ParameterGUILinker::parameterAt (int index) const
    {
        // The range check turns the -1 that indexOf gives for an unlinked slider into null, which
        // makes the drag handlers do nothing for it.
        const auto& parameters = processor.getParameters();
        return juce::isPositiveAndBelow (index, parameters.size()) ? parameters.getUnchecked (index) : nullptr;
    }

    float ParameterGUILinker::valueOf (int index) const
    {
        auto* parameter = parameterAt (index);
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }

    void ParameterGUILinker::link (juce::Component* component, int parameterIndex)
    {
        if (component == nullptr)
            return;

        // This adds to earlier links while the assignment below replaces them: a slider linked to
        // 3 and then to 7 shows changes of both but writes only to 7.
        indexToComponents.emplace (parameterIndex, component);
        componentToIndex[component] = parameterIndex;

        if (auto* slider = dynamic_cast<juce::Slider*> (component))
        {
            slider->addListener (this);
            auto* parameter = parameterAt (parameterIndex);
            // No modifier: a single alt-click must not reset the control.
            slider->setDoubleClickReturnValue (true, parameter != nullptr ? parameter->getDefaultValue() : 0.0, juce::ModifierKeys());
        }

        refreshComponent (component, parameterIndex);
    }

    void ParameterGUILinker::addCallback (ParameterChangeCallback* callback, int parameterIndex)
    {
        if (callback == nullptr)
            return;

        indexToCallbacks.emplace (parameterIndex, callback);
        callback->parameterChanged (parameterIndex, valueOf (parameterIndex));
    }

    void ParameterGUILinker::refreshComponent (juce::Component* component, int parameterIndex)
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (component))
        {
            // The slider limits the value to its own range, which link does not set, so the range
            // must be 0 to 1 before linking. A notification here would send the value back through
            // sliderValueChanged into the parameter.
            slider->setValue (valueOf (parameterIndex), juce::dontSendNotification);
        }
        else if (auto* label = dynamic_cast<juce::Label*> (component))
        {
            auto* parameter = parameterAt (parameterIndex);
            label->setText (parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String(), juce::dontSendNotification);
        }
    }

    void ParameterGUILinker::notifyCallbacks (int parameterIndex, float value)
    {
        auto [first, last] = indexToCallbacks.equal_range (parameterIndex);
        for (auto it = first; it != last; ++it)
            it->second->parameterChanged (parameterIndex, value);
    }

    int ParameterGUILinker::indexOf (juce::Slider* slider) const
    {
        auto found = componentToIndex.find (slider);
        return found != componentToIndex.end() ? found->second : -1;
    }

    void ParameterGUILinker::sliderValueChanged (juce::Slider* slider)
    {
        auto found = componentToIndex.find (slider);
        if (found == componentToIndex.end())
            return;

        auto index = found->second;
        // The parameter is set first because refreshComponent reads from it: when a slider moves
        // to 0.5, a label on the same parameter must find the new value there.
        if (auto* parameter = parameterAt (index))
            parameter->setValueNotifyingHost ((float) slider->getValue());

        auto [first, last] = indexToComponents.equal_range (index);
        for (auto it = first; it != last; ++it)
            if (it->second != slider)
                refreshComponent (it->second, index);

        notifyCallbacks (index, (float) slider->getValue());
    }

    void ParameterGUILinker::sliderDragStarted (juce::Slider* slider)
    {
        // The start and end gestures bracket a drag, so the host can treat its many value changes
        // as one edit.
        if (auto* parameter = parameterAt (indexOf (slider)))
            parameter->beginChangeGesture();
    }

    void ParameterGUILinker::sliderDragEnded (juce::Slider* slider)
    {
        if (auto* parameter = parameterAt (indexOf (slider)))
            parameter->endChangeGesture();
    }

    void ParameterGUILinker::timerCallback()
    {
        auto count = processor.getParameters().size();
        for (int index = 0; index < count; ++index)
        {
            if (! processor.isParameterDirty (index))
                continue;

            // Values are read now, not when they changed, so several changes between two ticks
            // appear as one update with the latest value.
            auto [first, last] = indexToComponents.equal_range (index);
            for (auto it = first; it != last; ++it)
                refreshComponent (it->second, index);
            notifyCallbacks (index, valueOf (index));
        }
    }
}

#pragma once

#include "engine/processor/AudioProcessorWithParameterDirtyCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace Morvellan::Parameter
{
    // Keeps on-screen controls and a processor's parameters in step. A linked slider that the
    // user moves sets its parameter with host notification and change gestures; a parameter that
    // changes elsewhere (host, preset, MIDI controller) is found by polling the processor's
    // changed flags every 25 ms and shown on every control linked to it. Linked sliders work in
    // normalised units (0..1); linked labels show the parameter's text; other components are
    // linked but never updated. Objects that are not controls register a callback instead.
    //
    // Owns none of the components or callbacks; its owner deletes the linked components first.
    // Message thread only.
    class ParameterGUILinker : public juce::Slider::Listener,
                               private juce::Timer
    {
    public:
        using AudioProcessorWithParameterDirtyCheck = Morvellan::Parameter::AudioProcessorWithParameterDirtyCheck;

        class ParameterChangeCallback
        {
        public:
            virtual ~ParameterChangeCallback() = default;
            virtual void parameterChanged (int parameterIndex, float newValue) = 0;
        };

        // The processor outlives the linker. Starts the 25 ms poll.
        explicit ParameterGUILinker (AudioProcessorWithParameterDirtyCheck& processor);
        ~ParameterGUILinker() override;

        // Links the component to the parameter and shows the parameter's value on it at once. A
        // slider also gets the parameter's default as its double-click value. A component linked
        // twice stays linked to both parameters for display; its moves go to the newer one.
        void link (juce::Component* component, int parameterIndex);

        // Registers the callback and calls it at once with the parameter's current value.
        void addCallback (ParameterChangeCallback* callback, int parameterIndex);

        void sliderValueChanged (juce::Slider* slider) override;
        void sliderDragStarted (juce::Slider* slider) override;
        void sliderDragEnded (juce::Slider* slider) override;

        // The poll: shows every parameter whose changed flag was set.
        void timerCallback() override;

    private:
        juce::AudioProcessorParameter* parameterAt (int index) const;
        float valueOf (int index) const;
        void refreshComponent (juce::Component* component, int parameterIndex);
        void notifyCallbacks (int parameterIndex, float value);
        int indexOf (juce::Slider* slider) const;

        std::map<juce::Component*, int> componentToIndex;
        std::multimap<int, juce::Component*> indexToComponents;
        std::multimap<int, ParameterChangeCallback*> indexToCallbacks;
        AudioProcessorWithParameterDirtyCheck& processor;

        JUCE_DECLARE_NON_COPYABLE (ParameterGUILinker)
    };
}

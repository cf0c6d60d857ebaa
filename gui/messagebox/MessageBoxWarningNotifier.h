#pragma once

#include "presets/manager/WarningNotifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{

/** Shows the preset manager's warnings in the product's message box over the given component,
    with one "OK" button; once that component is gone, as the framework's alert window. The owner
    hands it to PresetManager::setWarningNotifier and takes it back (null) before it goes. */
class MessageBoxWarningNotifier final : public Morvellan::Misc::WarningNotifier
{
public:
    explicit MessageBoxWarningNotifier (juce::Component& parent);

    void showWarning (const juce::String& title, const juce::String& message) override;

private:
    juce::Component::SafePointer<juce::Component> parent;
    Morvellan::Misc::AlertWindowWarningNotifier fallback;
};

} // namespace Morvellan::GUI

#pragma once

#include <juce_core/juce_core.h>

namespace Morvellan::Misc
{
    // Shows a warning to the user. The preset manager reports a failed save through it.
    class WarningNotifier
    {
    public:
        virtual ~WarningNotifier() = default;
        virtual void showWarning (const juce::String& title, const juce::String& message) = 0;
    };

    // The product's form: an asynchronous alert window with a warning icon and one OK button.
    class AlertWindowWarningNotifier final : public WarningNotifier
    {
    public:
        void showWarning (const juce::String& title, const juce::String& message) override;
    };
}

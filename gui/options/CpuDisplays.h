#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{
    // The editor's two CPU-load images, reached by name among its children.
    namespace CpuDisplays
    {
        inline constexpr const char* warningName = "CPUWarnDisplay";
        inline constexpr const char* overloadName = "CPUOverDisplay";

        // Shows or hides each image; a missing image is skipped.
        void show (juce::Component& editor, bool warning, bool overload);
    }
}

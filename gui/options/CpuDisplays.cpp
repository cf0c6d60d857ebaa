/*
 * Sets the visibility of two child images, looking each up by name on every call, so no pointer to
 * them is kept.
 */
#include "gui/options/CpuDisplays.h"

#include "layouts/ResourceManager.h"

namespace Morvellan::GUI::CpuDisplays
{
    void show (juce::Component& editor, bool warning, bool overload)
    {
        if (auto* image = Resources::findChildByName (&editor, warningName))
            image->setVisible (warning);
        if (auto* image = Resources::findChildByName (&editor, overloadName))
            image->setVisible (overload);
    }
}

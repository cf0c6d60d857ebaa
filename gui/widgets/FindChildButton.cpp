/*
 * Casts the result of a lookup by name, so a miss and a non-button both give null.
 */
#include "gui/widgets/FindChildButton.h"

#include "layouts/ResourceManager.h"

namespace Morvellan::GUI
{

juce::Button* findChildButton (juce::Component* parent, const juce::String& name)
{
    return dynamic_cast<juce::Button*> (Morvellan::Resources::findChildByName (parent, name));
}

} // namespace Morvellan::GUI

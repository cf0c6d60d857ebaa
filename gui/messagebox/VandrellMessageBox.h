#pragma once

#include "gui/messagebox/MessageBox.h"

namespace Morvellan::Resources { class ResourceManager; }

/** The product's message box: the "MessageBackground" image, image buttons with text, and the
    popup-menu font of the default look-and-feel. Without its background image it keeps the
    default size and colour, so that it can still be seen and dismissed. */
class VandrellMessageBox : public Morvellan::GUI::MessageBox
{
public:
    VandrellMessageBox();
    ~VandrellMessageBox() override;

protected:
    std::unique_ptr<juce::Button> createButton (int index) override;

private:
    Morvellan::Resources::ResourceManager& resources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrellMessageBox)
};

#pragma once

#include "presets/browser/PresetTreeComponent.h"

namespace Morvellan::GUI
{
    // The preset browser's stars, folder buttons and active-folder mark, drawn from the product's
    // artwork, each centred in its area at its own size.
    class PresetManagerLookAndFeel final : public Morvellan::Misc::PresetManager::PresetTreeComponent::LookAndFeel
    {
    public:
        PresetManagerLookAndFeel();
        ~PresetManagerLookAndFeel() override;

        void drawFolderButton (juce::Graphics&, juce::Rectangle<int> area, bool isOpen, bool hasNoSubItems, bool isMouseOver) override;
        void drawActiveFolderMark (juce::Graphics&, juce::Rectangle<int> rowArea) override;
        void drawFavoriteButton (juce::Graphics&, juce::Rectangle<int> area, bool isFavorite, bool isMouseOver) override;

    private:
        juce::Image favoriteOn, favoriteOnHover, favoriteOff, favoriteOffHover, folderOpen, folderClosed, activeFolderMark;

        JUCE_DECLARE_NON_COPYABLE (PresetManagerLookAndFeel)
    };
}

#pragma once

#include "presets/manager/PresetTreeItems.h"

namespace Morvellan::Misc
{
    // The preset browser: the favourites tree above the preset tree, each under a title image,
    // with a divider the user drags to share the height. Arrow keys step through the presets.
    class PresetManager::PresetTreeComponent : public juce::Component, public juce::DragAndDropContainer
    {
    public:
        // Colour ids of the row texts.
        enum ColourIds
        {
            textColourId = 0,
            highlightedTextColourId = 1
        };

        // How the rows draw their buttons and the active-folder mark; the editor supplies it.
        class LookAndFeel
        {
        public:
            virtual ~LookAndFeel() = default;
            virtual void drawFolderButton (juce::Graphics&, juce::Rectangle<int> area, bool isOpen,
                                           bool hasNoSubItems, bool isMouseOver) = 0;
            virtual void drawActiveFolderMark (juce::Graphics&, juce::Rectangle<int> rowArea) = 0;
            virtual void drawFavoriteButton (juce::Graphics&, juce::Rectangle<int> area, bool isFavorite,
                                             bool isMouseOver) = 0;
        };

        class ItemComponent;

        // Hands every key to the browser, so the arrows step through presets instead of moving
        // the tree's selection.
        class PresetTreeView : public juce::TreeView
        {
        public:
            using juce::TreeView::TreeView;
            bool keyPressed (const juce::KeyPress& key) override;
        };

        class ResizerBar : public juce::StretchableLayoutResizerBar
        {
        public:
            ResizerBar (juce::StretchableLayoutManager* layout, int layoutItem);
            void hasBeenMoved() override;
        };

        explicit PresetTreeComponent (PresetManager* manager);
        ~PresetTreeComponent() override;

        // Takes ownership.
        void setTreeLookAndFeel (LookAndFeel* newLookAndFeel);
        LookAndFeel* getTreeLookAndFeel() const noexcept { return treeLookAndFeel.get(); }

        // The panes' titles; each fixes the height of its layout item.
        void setPaneTitleImages (const juce::Image& favoritesTitle, const juce::Image& presetsTitle);

        PresetManager& getManager() const noexcept { return *manager; }
        PresetTreeView& getFavoriteTree() noexcept { return favoriteTree; }
        PresetTreeView& getPresetTree() noexcept { return presetTree; }

        void resized() override;
        bool keyPressed (const juce::KeyPress& key) override;
        // Command 0: the current preset changed; select and reveal exactly its row.
        void handleCommandMessage (int command) override;

    private:
        void layOut (bool revealCurrent);

        std::unique_ptr<LookAndFeel> treeLookAndFeel;
        PresetManager* manager;
        PresetTreeView favoriteTree { "FavoriteTree" };
        PresetTreeView presetTree { "PresetTree" };
        juce::ImageComponent favoritesTitle, presetsTitle;
        juce::StretchableLayoutManager layout;
        ResizerBar divider { &layout, 2 };

        JUCE_DECLARE_NON_COPYABLE (PresetTreeComponent)
    };
}

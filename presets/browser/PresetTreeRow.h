#pragma once

#include "presets/browser/PresetTreeComponent.h"

namespace Morvellan::Misc
{
    // One row of a browser tree: the item's name with a favourite star (presets) or a folder
    // button (folders). Opens the context menu, starts and takes drags, activates on click.
    class PresetManager::PresetTreeComponent::ItemComponent : public juce::Component,
                                                              public juce::DragAndDropTarget,
                                                              public juce::TooltipClient,
                                                              public juce::Button::Listener
    {
    public:
        static constexpr const char* dragDescription = "PresetTreeItem";

        // Draws itself through the browser's drawing object. Kind 0: favourite star, 1: folder.
        class ItemButton : public juce::Button
        {
        public:
            enum Kind { favoriteStar = 0, folderButton = 1 };

            explicit ItemButton (int kind);
            int getKind() const noexcept { return kind; }
            void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

        private:
            int kind;
        };

        explicit ItemComponent (PresetTreeItemBase& item);
        ~ItemComponent() override;

        PresetTreeItemBase& getItem() const noexcept { return item; }
        ItemButton* getButton() const noexcept { return button.get(); }
        bool isDragOver() const noexcept { return dragOver; }
        // Where the name is shown: the row less its button.
        juce::Rectangle<int> getTextArea() const;

        void resized() override;
        void paint (juce::Graphics&) override;
        juce::String getTooltip() override;
        void buttonClicked (juce::Button*) override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        bool isInterestedInDragSource (const SourceDetails&) override;
        void itemDragEnter (const SourceDetails&) override;
        void itemDragMove (const SourceDetails&) override {}
        void itemDragExit (const SourceDetails&) override;
        void itemDropped (const SourceDetails&) override;

    private:
        void setDragOver (bool isOver);

        PresetTreeItemBase& item;
        bool dragOver = false;
        bool dragStarted = false;
        std::unique_ptr<ItemButton> button;

        JUCE_DECLARE_NON_COPYABLE (ItemComponent)
    };
}

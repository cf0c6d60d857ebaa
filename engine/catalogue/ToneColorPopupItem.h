#pragma once

#include "engine/catalogue/ToneColorManager.h"
#include "layouts/ResourceManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One tone colour in the tone-colour menu: a favourite star, the tone colour's icon and its name.
// A press on the star toggles the favourite and leaves the menu open; a release right of the
// star column chooses the tone colour. The star lights up while the mouse is over it, tracked by
// one hover helper shared by all items, which listens to every mouse move on the desktop.
// Message thread only.
class ToneColorManager::ToneColorPopupItem : public juce::PopupMenu::CustomComponent
{
public:
    // The catalogue outlives the item.
    ToneColorPopupItem (int index, ToneColorManager* catalogue);
    ~ToneColorPopupItem() override;

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int getToneColorIndex() const { return index; }
    // The square at the left that holds the star, in the item's coordinates.
    juce::Rectangle<int> getStarArea() const { return { 1, 1, getHeight() - 2, getHeight() - 2 }; }
    bool isMouseOverStar() const;

    // Tracks which item's star the mouse is over. Exists while any item exists.
    class FavoriteHoverHelper : public juce::MouseListener
    {
    public:
        void mouseMove (const juce::MouseEvent& e) override;

        static FavoriteHoverHelper* getInstance() { return instance; }

    private:
        friend class ToneColorPopupItem;
        bool overStar = false;
        ToneColorPopupItem* item = nullptr;

        static FavoriteHoverHelper* instance;
        static int users;
    };

private:
    bool isValidEntry() const;
    const juce::String& starImageName() const;

    const int index;
    ToneColorManager* const catalogue;
    Morvellan::Resources::ResourceManager& resources; // one use held for the item's life

    JUCE_DECLARE_NON_COPYABLE (ToneColorPopupItem)
};

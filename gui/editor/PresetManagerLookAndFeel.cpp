/*
 * Draws the preset browser's icons from images fetched once at construction. Each draw method
 * picks an image by state and passes it to drawCentred, which places it unscaled.
 */
#include "gui/editor/PresetManagerLookAndFeel.h"
#include "layouts/ResourceManager.h"

namespace Morvellan::GUI
{
namespace
{
    // With doNotResize a 16 by 16 image in a 24 by 20 area lands 4 pixels in and 2 down; a larger
    // one overhangs evenly.
    void drawCentred (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
    {
        g.drawImageWithin (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                           juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::doNotResize),
                           false);
    }
}

PresetManagerLookAndFeel::PresetManagerLookAndFeel()
{
    // The manager can be released straight away because each Image member keeps its own reference
    // to the pixels.
    auto& resources = Resources::ResourceManager::acquireSharedInstance();
    favoriteOn = resources.getImage ("FavButtonOn");
    favoriteOnHover = resources.getImage ("FavButtonOnHover");
    favoriteOff = resources.getImage ("FavButtonOff");
    favoriteOffHover = resources.getImage ("FavButtonOffHover");
    folderOpen = resources.getImage ("PresetFolderOpen");
    folderClosed = resources.getImage ("PresetFolderClosed");
    activeFolderMark = resources.getImage ("SavePresetButton");
    Resources::ResourceManager::releaseSharedInstance();
}

PresetManagerLookAndFeel::~PresetManagerLookAndFeel() = default;

// Hovering and having no sub-items do not change the picture.
void PresetManagerLookAndFeel::drawFolderButton (juce::Graphics& g, juce::Rectangle<int> area, bool isOpen, bool, bool)
{
    drawCentred (g, isOpen ? folderOpen : folderClosed, area);
}

void PresetManagerLookAndFeel::drawActiveFolderMark (juce::Graphics& g, juce::Rectangle<int> rowArea)
{
    // The mark fills a square at the row's right end: 200 by 20 gives x = 180. Coordinates are
    // relative to the row's own origin.
    const int side = rowArea.getHeight();
    drawCentred (g, activeFolderMark, { rowArea.getWidth() - side, 0, side, side });
}

void PresetManagerLookAndFeel::drawFavoriteButton (juce::Graphics& g, juce::Rectangle<int> area, bool isFavorite, bool isMouseOver)
{
    const auto& image = isFavorite ? (isMouseOver ? favoriteOnHover : favoriteOn)
                                   : (isMouseOver ? favoriteOffHover : favoriteOff);
    drawCentred (g, image, area);
}
}

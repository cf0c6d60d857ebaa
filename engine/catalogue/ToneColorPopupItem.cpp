/*
 * Draws one row of the tone-colour menu, with star, icon and name side by side, and divides its
 * mouse input between star and name. A press on the star toggles the favourite and leaves the menu
 * open; a release to the right of it chooses the tone colour. Hovering is tracked by one helper
 * shared by all rows, which listens to the whole desktop and exists while at least one row does.
 */
#include "engine/catalogue/ToneColorPopupItem.h"

using Morvellan::Resources::ResourceManager;

ToneColorManager::ToneColorPopupItem::FavoriteHoverHelper* ToneColorManager::ToneColorPopupItem::FavoriteHoverHelper::instance = nullptr;
int ToneColorManager::ToneColorPopupItem::FavoriteHoverHelper::users = 0;

// Passing false keeps the menu from triggering the item on a click, so mouseUp has to do it.
ToneColorManager::ToneColorPopupItem::ToneColorPopupItem (int toneColorIndex, ToneColorManager* owner)
    : juce::PopupMenu::CustomComponent (false),
      index (toneColorIndex),
      catalogue (owner),
      resources (ResourceManager::acquireSharedInstance())
{
    if (FavoriteHoverHelper::users++ == 0)
    {
        FavoriteHoverHelper::instance = new FavoriteHoverHelper();
        juce::Desktop::getInstance().addGlobalMouseListener (FavoriteHoverHelper::instance);
    }
}

ToneColorManager::ToneColorPopupItem::~ToneColorPopupItem()
{
    auto* helper = FavoriteHoverHelper::instance;
    if (helper->item == this)
        helper->item = nullptr; // another item may be built at this address

    if (--FavoriteHoverHelper::users == 0)
    {
        // Unregistered before it is deleted, or the desktop would go on calling a dead listener.
        juce::Desktop::getInstance().removeGlobalMouseListener (helper);
        delete helper;
        FavoriteHoverHelper::instance = nullptr;
    }
    ResourceManager::releaseSharedInstance();
}

bool ToneColorManager::ToneColorPopupItem::isValidEntry() const
{
    // The fallback tone colour (0) is never offered.
    return index > 0 && catalogue->isValidIndex (index);
}

bool ToneColorManager::ToneColorPopupItem::isMouseOverStar() const
{
    auto* helper = FavoriteHoverHelper::instance;
    // overStar belongs to the row the helper last found, so it says nothing about other rows.
    return helper->item == this && helper->overStar;
}

void ToneColorManager::ToneColorPopupItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    auto& defaultLookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    auto standardHeight = (int) defaultLookAndFeel.getPopupMenuFont().getHeight() + 4;
    defaultLookAndFeel.getIdealPopupMenuItemSize (catalogue->getToneColorName (index), false, standardHeight,
                                           idealWidth, idealHeight);
    idealWidth += idealHeight; // the star's square
}

const juce::String& ToneColorManager::ToneColorPopupItem::starImageName() const
{
    static const juce::String names[] = { "FavButtonOff", "FavButtonOffHover", "FavButtonOn", "FavButtonOnHover" };
    auto favorite = isValidEntry() && catalogue->isFavorite (index);
    // The names are ordered so that a favourite adds 2 and hovering adds 1: a favourite with the
    // pointer on its star gives 3, "FavButtonOnHover".
    return names[(favorite ? 2 : 0) + (isMouseOverStar() ? 1 : 0)];
}

void ToneColorManager::ToneColorPopupItem::paint (juce::Graphics& g)
{
    // The row is laid out in squares of its height. With h 20 and w 200, the star is centred in
    // the first 20 pixels, the icon starts at 20 and is at most 18 wide, and the name starts at 41
    // with a width of 156.
    auto w = getWidth(), h = getHeight();
    auto highlighted = isItemHighlighted();

    if (highlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (1, 1, w - 2, h - 2);
    }

    auto& star = resources.getImage (starImageName());
    if (star.isValid())
        g.drawImageAt (star, (h - star.getWidth()) / 2, (h - star.getHeight()) / 2);

    g.setColour (findColour (highlighted ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId));

    const auto& icon = catalogue->getToneColorIcon (index);
    if (icon.isValid())
        g.drawImageWithin (icon, h, 1, h - 2, h - 2, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

    auto font = getLookAndFeel().getPopupMenuFont();
    // Shrinks the font to suit a low row but does not enlarge it: a height of 20 allows about
    // 13.8.
    auto fittedHeight = (float) (h - 2) * 0.7692308f;
    if (fittedHeight < font.getHeight())
        font.setHeight (fittedHeight);
    g.setFont (font);
    g.drawFittedText (catalogue->getToneColorName (index), 2 * h + 1, 1, w - 2 * h - 4, h - 2,
                      juce::Justification::centredLeft, 1, 0.7f);
}

void ToneColorManager::ToneColorPopupItem::mouseDown (const juce::MouseEvent& e)
{
    auto h = getHeight();
    // A one-pixel rim of the star's square does not count: with a height of 20, positions 1 to 18
    // do, in both directions.
    if (! isValidEntry() || e.x < 1 || e.x > h - 2 || e.y < 1 || e.y > h - 2)
        return;

    catalogue->setFavorite (index, ! catalogue->isFavorite (index));
    repaint();
}

void ToneColorManager::ToneColorPopupItem::mouseUp (const juce::MouseEvent& e)
{
    if (! isValidEntry() || e.x <= getHeight())
        return;

    // Closing the menu may drop the window's hold on this item.
    juce::ReferenceCountedObjectPtr<ToneColorPopupItem> keepAlive (this);
    triggerMenuItem();
    setHighlighted (false);
    repaint();
}

void ToneColorManager::ToneColorPopupItem::FavoriteHoverHelper::mouseMove (const juce::MouseEvent& e)
{
    auto screenPosition = e.getScreenPosition();
    // Desktop-wide events can come from any component, so the row is looked up by screen position.
    // The cast gives null over anything that is not a row.
    item = dynamic_cast<ToneColorPopupItem*> (juce::Desktop::getInstance().findComponentAt (screenPosition));
    if (item == nullptr || ! item->isValidEntry())
        return;

    auto star = item->localAreaToGlobal (item->getStarArea());
    auto over = star.contains (screenPosition);
    if (over != overStar)
    {
        overStar = over;
        item->repaint();
    }
}

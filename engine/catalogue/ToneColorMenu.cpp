/*
 * Builds the popup menu from the favourites and the group tree, and keeps it until something marks
 * it dirty. Groups are filled recursively, and each call reports whether it added anything, so
 * that a sub-menu without items is left out. Separators are requested freely, as PopupMenu ignores
 * one that would come first or follow another.
 */
#include "engine/catalogue/ToneColorManager.h"
#include "engine/catalogue/ToneColorPopupItem.h"

void ToneColorManager::addToneColorItem (juce::PopupMenu& menu, int index)
{
    juce::PopupMenu::Item item;
    item.itemID = index;
    item.customComponent = new ToneColorPopupItem (index, this);
    menu.addItem (std::move (item));
}

bool ToneColorManager::fillMenu (juce::PopupMenu& menu, const ToneColorGroup& group)
{
    auto addedGroups = false;
    for (const auto& sub : group.subGroups)
    {
        if (sub->isEmpty())
            continue;

        if (sub->isSection)
        {
            menu.addSeparator();
            menu.addSectionHeader (sub->name);
            fillMenu (menu, *sub);
            menu.addSeparator();
            addedGroups = true;
        }
        else
        {
            juce::PopupMenu subMenu;
            if (fillMenu (subMenu, *sub))
            {
                menu.addSubMenu (sub->name, std::move (subMenu), true, sub->icon); // an invalid icon shows none
                addedGroups = true;
            }
        }
    }

    if (addedGroups)
        menu.addSeparator();

    auto addedEntries = false;
    for (auto index : group.entries)
    {
        // isValidIndex accepts 0, but a popup menu reports 0 when nothing was chosen, so it cannot
        // serve as an item id.
        if (index > 0 && isValidIndex (index))
        {
            addToneColorItem (menu, index);
            addedEntries = true;
        }
    }
    return addedGroups || addedEntries;
}

juce::PopupMenu& ToneColorManager::getPopupMenu()
{
    if (! menuDirty)
        return popupMenu;

    popupMenu = juce::PopupMenu();
    for (auto index : favorites)
        addToneColorItem (popupMenu, index);
    popupMenu.addSeparator();

    const ToneColorGroup* start = rootGroup.get();
    // Skips outer levels that hold nothing but one group: if the root has just A, and A has B and
    // C, the menu opens with B and C.
    while (start->entries.empty() && start->subGroups.size() == 1)
        start = start->subGroups.front().get();

    fillMenu (popupMenu, *start);
    menuDirty = false;
    return popupMenu;
}

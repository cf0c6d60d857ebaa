/*
 * Builds the menu for a preset item, shows it without blocking and runs the chosen command later.
 * The choice arrives in a callback, when the tree may have changed, so the item is looked up again
 * before perform uses it.
 */
#include "presets/browser/PresetContextMenu.h"

namespace Morvellan::Misc
{
juce::PopupMenu PresetContextMenu::build (PresetManager::FileRepresentingItem& item)
{
    juce::PopupMenu menu;
    if (item.isReadOnly())
        return menu;

    if (! item.isFile())
        menu.addItem (createFolder, "Create new Folder");
    // An item at the top of a tree has no such parent and can be neither renamed nor deleted.
    if (dynamic_cast<PresetManager::PresetTreeItemBase*> (item.getParentItem()) != nullptr)
    {
        menu.addItem (rename, "Rename");
        // A folder that still has sub-items shows Delete greyed out.
        menu.addItem (remove, "Delete", item.isFile() || item.getNumSubItems() == 0);
    }
    return menu;
}

void PresetContextMenu::perform (PresetManager::FileRepresentingItem& item, int command)
{
    switch (command)
    {
        case rename:
            item.openNameEditor();
            break;
        case remove:
            item.deleteItem();
            break;
        case createFolder:
            if (auto* folder = dynamic_cast<PresetManager::DirectoryItem*> (&item))
                folder->createSubFolder();
            break;
        default:
            break;
    }
}

void PresetManager::FileRepresentingItem::showContextMenu()
{
    auto* manager = findPresetManager (this);
    auto menu = PresetContextMenu::build (*this);
    if (manager == nullptr || menu.getNumItems() == 0)
        return;

    // The item may be deleted before the menu is answered; it is only used while still in a tree.
    auto* self = this;
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [manager, self, row = juce::Component::SafePointer<juce::Component> (getRow())] (int command)
                        {
                            // Command 0 means the menu was dismissed. isInTree only compares the
                            // address of self, so an item deleted meanwhile is not dereferenced.
                            if (command != 0 && row != nullptr && PresetContextMenu::isInTree (*manager, self))
                                PresetContextMenu::perform (*self, command);
                        });
}
}

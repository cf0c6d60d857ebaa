#pragma once

#include "presets/manager/PresetTreeItems.h"

namespace Morvellan::Misc
{
    // The context menu of a file or folder item: ids and what they run.
    namespace PresetContextMenu
    {
        enum Command { rename = 1, remove = 2, createFolder = 3 };

        // Empty for read-only items.
        juce::PopupMenu build (PresetManager::FileRepresentingItem& item);
        void perform (PresetManager::FileRepresentingItem& item, int command);

        // True while the item is still inside one of the manager's trees (it may have been
        // deleted while a menu or an editor was open).
        bool isInTree (PresetManager& manager, const PresetManager::PresetTreeItemBase* item);
    }
}

#pragma once

#include "presets/manager/PresetTreeItems.h"

// Presets in tree order (depth first, as the sub-items are sorted), wrapping at the root of the
// tree the item belongs to. Each search visits every item at most once, so it ends in a tree
// that holds no preset.
namespace Morvellan::Misc::TreeWalk
{
    using Item = PresetManager::PresetTreeItemBase;

    // The first preset at or inside item (backwards: the last inside it, then before it).
    Item* firstPreset (juce::TreeViewItem& item, bool backwards);
    // The first preset after item and its sub-items (backwards: before it); item itself when it
    // is the only preset.
    Item* nextPreset (juce::TreeViewItem& item, bool backwards);
    // The next preset forwards that is neither item nor inside it, or null.
    Item* nextPresetOutside (juce::TreeViewItem& item);
}

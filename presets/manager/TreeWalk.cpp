/*
 * Finds presets by flattening the item's whole tree into a depth-first list and scanning that list
 * cyclically. Each public search builds a new TreeOrder, looks up the item's position and gives
 * findPreset a start chosen for the direction. Nothing is kept between calls, so a change to the
 * tree needs no update here. The root itself is not listed, so a search from it gives null.
 */
#include "presets/manager/TreeWalk.h"

#include <vector>

namespace Morvellan::Misc::TreeWalk
{
namespace
{
    // Every item below the root in tree order, and for each the position after its sub-items.
    struct TreeOrder
    {
        explicit TreeOrder (juce::TreeViewItem& item)
        {
            auto* root = &item;
            while (root->getParentItem() != nullptr)
                root = root->getParentItem();
            for (int i = 0; i < root->getNumSubItems(); ++i)
                collect (*root->getSubItem (i));
        }

        int positionOf (const juce::TreeViewItem& item) const
        {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == &item)
                    return (int) i;
            return -1;
        }

        // Starting at start and moving by one step each time, wrapping; skips [skipBegin, skipEnd).
        Item* findPreset (int start, bool backwards, int skipBegin = 0, int skipEnd = 0) const
        {
            const int n = (int) items.size();
            for (int step = 0; step < n; ++step)
            {
                // The remainder keeps the sign of a negative number, so n is added before the
                // second one: with n = 5, position -1 becomes 4 and position 5 becomes 0.
                const int i = ((backwards ? start - step : start + step) % n + n) % n;
                if (i >= skipBegin && i < skipEnd)
                    continue;
                if (auto* candidate = dynamic_cast<Item*> (items[(size_t) i]); candidate != nullptr && candidate->isFile())
                    return candidate;
            }
            return nullptr;
        }

        std::vector<juce::TreeViewItem*> items;
        std::vector<int> subtreeEnd;

    private:
        void collect (juce::TreeViewItem& item)
        {
            const auto index = items.size();
            items.push_back (&item);
            // Holds the place until the recursion below has shown where the sub-items end: a
            // folder at 0 with presets at 1 and 2 gets 3, a leaf at 1 gets 2.
            subtreeEnd.push_back (0);
            for (int i = 0; i < item.getNumSubItems(); ++i)
                collect (*item.getSubItem (i));
            subtreeEnd[index] = (int) items.size();
        }
    };
}

Item* firstPreset (juce::TreeViewItem& item, bool backwards)
{
    const TreeOrder order (item);
    const int pos = order.positionOf (item);
    if (pos < 0)
        return nullptr;
    // Without sub-items the end is pos + 1, so the backwards search also starts at item itself.
    return order.findPreset (backwards ? order.subtreeEnd[(size_t) pos] - 1 : pos, backwards);
}

Item* nextPreset (juce::TreeViewItem& item, bool backwards)
{
    const TreeOrder order (item);
    const int pos = order.positionOf (item);
    if (pos < 0)
        return nullptr;
    return order.findPreset (backwards ? pos - 1 : order.subtreeEnd[(size_t) pos], backwards);
}

Item* nextPresetOutside (juce::TreeViewItem& item)
{
    const TreeOrder order (item);
    const int pos = order.positionOf (item);
    if (pos < 0)
        return nullptr;
    const int end = order.subtreeEnd[(size_t) pos];
    // Leaving out [pos, end) keeps the wrapped scan from coming back to item, as nextPreset may.
    return order.findPreset (end, false, pos, end);
}
}

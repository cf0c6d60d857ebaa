#pragma once

#include "engine/tonecolor/ToneColor.h"

#include <juce_graphics/juce_graphics.h>
#include <memory>
#include <vector>

// One installed tone colour of the catalogue. Name, file, icon and identifier never change after
// the scan; loaded and slotUsers are guarded by the catalogue's lock.
struct ToneColorEntry
{
    juce::String name;
    juce::File file;
    juce::Image icon;
    juce::String identifier;
    bool favorite = false;                // message thread only
    std::unique_ptr<ToneColor> loaded;    // null while the sound data is not loaded
    int slotUsers = 0;                    // deliveries not given back yet
};

// A node of the group tree that shapes the tone-colour menu: a sub-menu, or a section shown
// inline under a header. Groups with neither sub-groups nor entries are never kept.
struct ToneColorGroup
{
    juce::String name;
    juce::Image icon;
    bool isSection = false;
    std::vector<std::unique_ptr<ToneColorGroup>> subGroups;
    std::vector<int> entries; // catalogue indices

    bool isEmpty() const { return subGroups.empty() && entries.empty(); }
};

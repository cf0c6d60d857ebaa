#pragma once

#include "engine/tonecolor/PartialSet.h"
#include "engine/tonecolor/ZoneNode.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// A loaded tone colour: its source sounds (partial sets) and the zone tree whose leaves point
// into them. Filled by a reader on a loader thread and read-only once handed to the engine,
// except voiceCount, which the audio thread changes while other threads read it.
struct ToneColor
{
    std::vector<std::unique_ptr<PartialSet>> partialSets; // file order; zone leaves point here
    juce::String name;
    juce::Image icon;
    ZoneNode rootZone;                      // keys 0-127, velocities 0-127, a leaf without source
    std::atomic<int32_t> voiceCount { 0 };  // voices of the synthesis core bound to this colour

    ToneColor() = default;
    ToneColor (const ToneColor&) = delete;
    ToneColor& operator= (const ToneColor&) = delete;

    // Members go in reverse order: the zone tree, then icon and name, then the partial sets.
    ~ToneColor() = default;
};

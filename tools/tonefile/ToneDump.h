#pragma once

#include "engine/tonecolor/ToneColor.h"

#include <juce_core/juce_core.h>

// A tone colour's contents as JSON, for inspecting files by hand: the header, each partial set's
// analysis and window fields with its frame count and partial range, and the zone tree.
namespace ToneDump
{
    juce::var describe (const ToneColor& toneColor, bool sourceForm);
}

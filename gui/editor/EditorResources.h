#pragma once

#include "layouts/ResourceManager.h"

// Names and figures that the editor's construction and behaviour share.
namespace MainEditorResources
{
    inline constexpr const char* morphKnobNames[] = { "MorphA", "MorphB", "MorphC" };
    inline constexpr const char* morphDisplayNames[] = { "MorphADisplay", "MorphBDisplay", "MorphCDisplay" };

    // The gem's triangle inside its image: corners A, B, C as x, y pairs.
    inline constexpr float gemTriangle[] = { 18.0f, 21.0f, 76.0f, 21.0f, 44.0f, 68.0f };

    // A handle on the cached image; the engine's use of the resource manager keeps the cache.
    inline juce::Image artwork (const char* name)
    {
        auto& resources = Morvellan::Resources::ResourceManager::acquireSharedInstance();
        juce::Image result = resources.getImage (name);
        Morvellan::Resources::ResourceManager::releaseSharedInstance();
        return result;
    }
}

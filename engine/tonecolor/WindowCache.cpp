/*
 * Builds Hann tables on demand and shares them by counting references in a map. acquire finds or
 * makes an entry, release drops it at zero, and one mutex covers map and counts, so two threads
 * asking for the same key at once get one table.
 */
#include "engine/tonecolor/WindowCache.h"

#include <cmath>
#include <new>

namespace
{
    float* makeHannWindow (uint32_t size)
    {
        auto* window = new (std::nothrow) float[size];
        if (window == nullptr)
            return nullptr;

        if (size == 1)
        {
            window[0] = 1.0f; // the symmetric formula divides by size - 1
            return window;
        }

        const double twoPi = 6.283185307179586476925286766559;
        // Rises from 0 to 1 and falls back to 0: for size 5 the values are 0, 0.5, 1, 0.5, 0.
        for (uint32_t i = 0; i < size; ++i)
            window[i] = (float) (0.5 * (1.0 - std::cos (twoPi * (double) i / (double) (size - 1))));
        return window;
    }
}

WindowCache& WindowCache::getInstance()
{
    static auto* instance = new WindowCache();
    return *instance;
}

WindowCache::~WindowCache()
{
    for (auto& entry : entries)
        delete[] entry.second.window;
}

const float* WindowCache::acquire (int32_t kind, uint32_t size)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto found = entries.find ({ kind, size });
    if (found != entries.end())
    {
        ++found->second.references;
        return found->second.window;
    }

    // Only tables that exist get an entry, so odd keys from files never pile up in the map.
    if (kind != 0 || size == 0)
        return nullptr;

    auto* window = makeHannWindow (size);
    // A failed allocation leaves no entry, so a later acquire tries again.
    if (window != nullptr)
        entries[{ kind, size }] = Entry { window, 1 };
    return window;
}

void WindowCache::release (int32_t kind, uint32_t size)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto found = entries.find ({ kind, size });
    if (found == entries.end())
        return;

    // A key acquired twice survives the first release, 2 to 1, and goes with the second.
    if (--found->second.references == 0)
    {
        delete[] found->second.window;
        entries.erase (found);
    }
}

int32_t WindowCache::getReferenceCount (int32_t kind, uint32_t size) const
{
    const std::lock_guard<std::mutex> guard (lock);
    auto found = entries.find ({ kind, size });
    return found == entries.end() ? 0 : found->second.references;
}

#pragma once

#include "engine/catalogue/GuardedToneColorLoadCallback.h"

#include <atomic>
#include <memory>

// The engine's record of one tone-colour slot (A, B or C): which catalogue index is requested and
// which is installed in the synthesis core. While the two differ the slot is loading.
// The guard serialises deliveries into the slot and lets the engine go before late deliveries.
struct ToneColorSlot
{
    std::atomic<int> loadedIndex { 0 };
    std::atomic<int> requestedIndex { 0 };
    std::shared_ptr<ToneColorRequesterGuard> guard = std::make_shared<ToneColorRequesterGuard>();

    bool isLoading() const noexcept { return loadedIndex.load() != requestedIndex.load(); }
};

#pragma once

#include "engine/catalogue/ToneColorManager.h"

#include <memory>

// Shared between a requester and the callbacks of its pending requests, so that the requester
// may go first: once it has revoked the guard, a late delivery gives its use straight back
// instead of calling into it. Deliveries through one guard are serialised, which also makes each
// delivery's test, installation and release one step.
class ToneColorRequesterGuard
{
public:
    // Runs f unless the requester has gone; false when it has.
    template <typename Function>
    bool runIfPresent (Function&& f)
    {
        const juce::ScopedLock sl (lock);
        if (revoked)
            return false;
        f();
        return true;
    }

    // Called by the requester before it goes (and before it gives back its use of the catalogue,
    // whose shutdown may still deliver); waits for a delivery in progress to finish.
    void revoke()
    {
        const juce::ScopedLock sl (lock);
        revoked = true;
    }

private:
    juce::CriticalSection lock;
    bool revoked = false;
};

// A load callback that reaches its requester only through a guard.
class GuardedToneColorLoadCallback : public ToneColorManager::ToneColorLoadCallback
{
public:
    GuardedToneColorLoadCallback (std::shared_ptr<ToneColorRequesterGuard> requesterGuard, ToneColorManager& catalogue, int requestedIndex)
        : manager (catalogue), index (requestedIndex), guard (std::move (requesterGuard)) {}

    void toneColorLoaded (ToneColor* toneColor) final
    {
        if (! guard->runIfPresent ([&] { deliver (toneColor); }))
            manager.releaseToneColor (index);
    }

    bool isStillWanted() final
    {
        bool wanted = false;
        guard->runIfPresent ([&] { wanted = stillWanted(); });
        return wanted;
    }

protected:
    // Called under the guard while the requester exists. The receiver owns the delivered use.
    virtual void deliver (ToneColor* toneColor) = 0;
    virtual bool stillWanted() = 0;

    ToneColorManager& manager;
    const int index;

private:
    std::shared_ptr<ToneColorRequesterGuard> guard;
};

// How a delivery replaces the tone colour that the audio thread reads: publish the new one
// (a release store), pass the audio callback's lock once, so that a block that may have bound a
// voice to the old one has ended and counted that voice, and only then give the old one back.
template <typename Publish, typename GiveBack>
void handOverToneColor (Publish&& publishNew, const juce::CriticalSection& audioCallbackLock, GiveBack&& giveBackOld)
{
    publishNew();
    {
        const juce::ScopedLock passOnce (audioCallbackLock);
    }
    giveBackOld();
}

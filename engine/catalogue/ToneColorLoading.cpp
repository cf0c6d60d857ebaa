/*
 * Brings sound data into catalogue entries, hands it out and takes it away again. A request is
 * answered at once from loaded data, or joins the one pending loader of its entry, which parses
 * the file on a pool thread and delivers to all that joined. Parsing and the calls to receivers
 * run outside the lock. Data is freed when its slot uses and its voice count are both zero, on the
 * last release or in a later collector pass.
 */
#include "engine/catalogue/ToneColorManager.h"

#include "engine/catalogue/ToneFileAccess.h"

#include <list>

// Parses one entry's tone file for every request attached to it, then delivers it to each.
class ToneColorManager::ToneColorLoader : public juce::ThreadPoolJob
{
public:
    ToneColorLoader (ToneColorManager& owner, ToneColorEntry& entryToLoad)
        : juce::ThreadPoolJob ("Load Tone Color " + entryToLoad.name), manager (owner), entry (entryToLoad) {}

    // A job removed before it ran drops its requests undelivered.
    ~ToneColorLoader() override
    {
        const juce::ScopedLock sl (manager.lock);
        forgetPending();
    }

    // Under the catalogue's lock.
    void attach (std::unique_ptr<ToneColorLoadCallback> callback) { callbacks.push_back (std::move (callback)); }

    JobStatus runJob() override
    {
        if (! anyStillWanted())
            return finishUndelivered();

        // Parsed into a local object without the lock, so other threads never see it half read.
        auto toneColor = std::make_unique<ToneColor>();
        if (! ToneFileAccess::readToneColor (entry.file, *toneColor, [this] { return shouldExit(); }))
            return finishUndelivered();

        ToneColor* delivered = nullptr;
        std::list<std::unique_ptr<ToneColorLoadCallback>> receivers;
        {
            const juce::ScopedLock sl (manager.lock);
            jassert (entry.loaded == nullptr);
            entry.loaded = std::move (toneColor);
            // Counted before the lock is released, so the collector cannot free the data ahead of
            // its delivery; three attached requests add 3. Leaving the pending map under the same
            // lock means a new request finds either this loader or the loaded data, and starts no
            // second load.
            entry.slotUsers += (int) callbacks.size();
            delivered = entry.loaded.get();
            receivers.swap (callbacks);
            forgetPending();
        }
        for (auto& receiver : receivers)
        {
            receiver->toneColorLoaded (delivered);
            receiver.reset();
        }
        return jobHasFinished;
    }

private:
    // Asks the attached requests, outside the lock, until one still wants the data; requests
    // attached meanwhile are asked too. When none does, the loader is no longer pending.
    bool anyStillWanted()
    {
        // Callbacks are appended while the loader is pending, so those already asked keep their
        // place. If two decline and a third joins meanwhile, the next round starts at position 2
        // and asks just that one. The pointers stay valid without the lock because this loader
        // alone empties the list.
        size_t asked = 0;
        for (;;)
        {
            std::vector<ToneColorLoadCallback*> toAsk;
            {
                const juce::ScopedLock sl (manager.lock);
                if (asked == callbacks.size())
                {
                    forgetPending();
                    return false;
                }
                auto it = std::next (callbacks.begin(), (std::ptrdiff_t) asked);
                for (; it != callbacks.end(); ++it)
                    toAsk.push_back (it->get());
                asked = callbacks.size();
            }
            for (auto* callback : toAsk)
                if (callback->isStillWanted())
                    return true;
        }
    }

    JobStatus finishUndelivered()
    {
        // Declared outside the locked block, so the callbacks are destroyed after the lock is
        // released.
        std::list<std::unique_ptr<ToneColorLoadCallback>> dropped;
        {
            const juce::ScopedLock sl (manager.lock);
            forgetPending();
            dropped.swap (callbacks);
        }
        return jobHasFinished;
    }

    // Under the catalogue's lock.
    void forgetPending()
    {
        // Once this loader has left the map, a later request may register a new one for the same
        // entry. The destructor comes through here again and must leave that one alone.
        if (const auto found = manager.pendingLoaders.find (&entry);
            found != manager.pendingLoaders.end() && found->second == this)
            manager.pendingLoaders.erase (found);
    }

    ToneColorManager& manager;
    ToneColorEntry& entry;
    std::list<std::unique_ptr<ToneColorLoadCallback>> callbacks; // guarded by the catalogue's lock
};

// Frees, in passes one second apart, loaded tone colours that no slot and no voice uses.
class ToneColorManager::GarbageCollector : public juce::Thread
{
public:
    explicit GarbageCollector (ToneColorManager& owner) : juce::Thread ("GarbageCollector"), manager (owner) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            for (auto& entry : manager.entries)
            {
                manager.freeUnused (*entry);
                if (threadShouldExit())
                    return;
            }
            wait (1000);
        }
    }

private:
    ToneColorManager& manager;
};

//==============================================================================================
ToneColorManager::ToneColorManager()
    : loaderPool (std::make_unique<juce::ThreadPool> (3))
{
    // The scan fills the entries before the collector starts, since that thread walks them without
    // taking the lock.
    scanTonePacks();
    garbageCollector = std::make_unique<GarbageCollector> (*this);
    garbageCollector->startThread (juce::Thread::Priority::background);
    readFallbackToneColor();
}

ToneColorManager::~ToneColorManager()
{
    // Running loaders see their stream end and fail at once, so waiting for them is short; they
    // are never killed mid-parse, and none outlives the catalogue.
    while (! loaderPool->removeAllJobs (true, 10000))
        jassertfalse;
    loaderPool.reset();
    garbageCollector->stopThread (5000);
    garbageCollector.reset();
}

void ToneColorManager::requestToneColor (int index, std::unique_ptr<ToneColorLoadCallback> callback)
{
    if (callback == nullptr)
        return;
    // The fallback carries no counted use, and releasing index 0 does nothing, so receivers can
    // treat it like the others.
    if (index == 0)
    {
        callback->toneColorLoaded (&fallbackToneColor);
        return;
    }
    auto* entry = entryAt (index);
    if (entry == nullptr)
        return;

    ToneColor* ready = nullptr;
    {
        const juce::ScopedLock sl (lock);
        if (entry->loaded != nullptr)
        {
            ++entry->slotUsers;
            ready = entry->loaded.get();
        }
        else
        {
            auto& loader = pendingLoaders[entry];
            if (loader == nullptr)
            {
                // The pool owns the job and may start it at once. It then waits for the lock held
                // here, so its first callback is attached before it looks at the list.
                loader = new ToneColorLoader (*this, *entry);
                loaderPool->addJob (loader, true);
            }
            loader->attach (std::move (callback));
        }
    }
    if (ready != nullptr)
        callback->toneColorLoaded (ready);
}

void ToneColorManager::releaseToneColor (int index)
{
    auto* entry = entryAt (index);
    if (entry == nullptr)
        return;

    std::unique_ptr<ToneColor> unused;
    {
        const juce::ScopedLock sl (lock);
        // A surplus release changes nothing. With two uses, the first release leaves 1 and keeps
        // the data; the second frees it, unless a voice still uses it, in which case the collector
        // does so later.
        if (entry->slotUsers <= 0)
            return;
        if (--entry->slotUsers == 0 && entry->loaded != nullptr && entry->loaded->voiceCount.load() == 0)
            unused = std::move (entry->loaded);
    }
}

void ToneColorManager::freeUnused (ToneColorEntry& entry)
{
    // Declared ahead of the lock and so destroyed after it: the data is freed with the lock
    // already released.
    std::unique_ptr<ToneColor> unused;
    const juce::ScopedLock sl (lock);
    if (entry.slotUsers == 0 && entry.loaded != nullptr && entry.loaded->voiceCount.load() == 0)
        unused = std::move (entry.loaded);
}

bool ToneColorManager::isToneColorLoaded (int index) const
{
    const auto* entry = entryAt (index);
    const juce::ScopedLock sl (lock);
    return entry != nullptr && entry->loaded != nullptr;
}

int ToneColorManager::getSlotUsers (int index) const
{
    const auto* entry = entryAt (index);
    const juce::ScopedLock sl (lock);
    return entry != nullptr ? entry->slotUsers : 0;
}

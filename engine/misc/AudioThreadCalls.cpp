/*
 * Keeps calls into the synthesis core apart from rendering. beginBlock and endBlock bracket a
 * block and leave a thread ID, a start time and a flag, from which isInsideBlock and isLive judge
 * the situation. A queued call runs in the next beginBlock; queueAndWait polls a counter for it
 * and falls back to the render lock.
 */
#include "engine/misc/AudioThreadCalls.h"

namespace Morvellan::Misc
{
    namespace
    {
        // Longer than any audio block, short enough that a stopped device is noticed at once.
        constexpr juce::uint32 liveTimeoutMs = 500;
        constexpr int pollIntervalMs = 1;
    }

    AudioThreadCalls::AudioThreadCalls (const juce::CriticalSection& lock)
        : renderLock (lock), creatorThread (juce::Thread::getCurrentThreadId())
    {
    }

    void AudioThreadCalls::beginBlock() noexcept
    {
        renderingThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        lastBlockStart.store (juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
        // Pairs with the acquire in isLive: a thread that sees true also sees a start time at
        // least this recent.
        rendering.store (true, std::memory_order_release);
        postponer.runPending();
    }

    void AudioThreadCalls::endBlock() noexcept
    {
        renderingThread.store (nullptr, std::memory_order_relaxed);
    }

    void AudioThreadCalls::renderingStopped() noexcept
    {
        rendering.store (false, std::memory_order_release);
    }

    bool AudioThreadCalls::isInsideBlock() const noexcept
    {
        return renderingThread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

    bool AudioThreadCalls::isLive() const noexcept
    {
        // The unsigned difference stays right when the millisecond counter wraps.
        return rendering.load (std::memory_order_acquire)
            && juce::Time::getMillisecondCounter() - lastBlockStart.load (std::memory_order_relaxed) < liveTimeoutMs;
    }

    bool AudioThreadCalls::shouldQueue (bool liveAllowed) const noexcept
    {
        return liveAllowed && juce::Thread::getCurrentThreadId() == creatorThread && isLive();
    }

    void AudioThreadCalls::queueAndWait (std::unique_ptr<FunctionCallPostponer::PostponeFunctorBase> functor,
                                         int timeoutMs)
    {
        // Read before queueing, or a call that ran at once would be missed.
        const auto target = completed.load (std::memory_order_acquire) + 1;
        postponer.addFunctor (std::move (functor));

        const auto start = juce::Time::getMillisecondCounter();
        // The signed difference survives wrapping: 4294967295 completed calls give target 0 and a
        // difference of -1, so the wait goes on.
        while ((juce::int32) (completed.load (std::memory_order_acquire) - target) < 0)
        {
            juce::Thread::sleep (pollIntervalMs);

            if (! isLive() || (int) (juce::Time::getMillisecondCounter() - start) >= timeoutMs)
            {
                // Waits out a running block, then runs the call if it is still queued.
                runUnderLock ([] {});
                return;
            }
        }
    }
}

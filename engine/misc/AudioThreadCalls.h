#pragma once

#include "engine/misc/FunctionCallPostponer.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace Morvellan::Misc
{
    // Decides where a call that touches the synthesis core runs, so that it never overlaps a
    // render and calls made in one order take effect in that order:
    //  - inside a block, on the rendering thread: at once;
    //  - on the creating (message) thread while audio runs live: queued for the next block;
    //  - otherwise (offline rendering, no device, a stopped host, another thread): at once under
    //    the render lock, after any calls still queued.
    class AudioThreadCalls
    {
    public:
        // renderLock is held around every block (the processor's callback lock).
        explicit AudioThreadCalls (const juce::CriticalSection& renderLock);

        // Rendering thread, first and last thing of every block; beginBlock runs the queue.
        void beginBlock() noexcept;
        void endBlock() noexcept;

        // Blocks have stopped coming (resources released, device restarting).
        void renderingStopped() noexcept;

        // liveAllowed: the processor is neither suspended nor rendering offline.
        template <class Object, class... Params, class... Args>
        void call (bool liveAllowed, Object* object, void (Object::*method) (Params...), Args&&... args)
        {
            if (isInsideBlock())
                (object->*method) (std::forward<Args> (args)...);
            else if (shouldQueue (liveAllowed))
                postponer.addMethodCall (object, method, std::forward<Args> (args)...);
            else
                runUnderLock ([&] { (object->*method) (std::forward<Args> (args)...); });
        }

        // As call, but a queued call is waited for: until the audio thread has run it, or until
        // audio stops or timeoutMs pass, when it is run here under the render lock instead.
        template <class Object>
        void callAndWait (bool liveAllowed, Object* object, void (Object::*method)(), int timeoutMs)
        {
            if (isInsideBlock())
                (object->*method)();
            else if (shouldQueue (liveAllowed))
                queueAndWait (std::make_unique<SignallingCall<Object>> (object, method, completed), timeoutMs);
            else
                runUnderLock ([&] { (object->*method)(); });
        }

        bool hasQueuedCalls() const noexcept { return postponer.hasPending(); }

    private:
        // Counts its completion in a plain atomic: signalling an event would take a lock on the
        // audio thread.
        template <class Object>
        struct SignallingCall final : FunctionCallPostponer::PostponeFunctorBase
        {
            SignallingCall (Object* o, void (Object::*m)(), std::atomic<juce::uint32>& c) : object (o), method (m), counter (c) {}
            void operator()() override { (object->*method)(); counter.fetch_add (1, std::memory_order_release); }
            Object* object;
            void (Object::*method)();
            std::atomic<juce::uint32>& counter;
        };

        bool isInsideBlock() const noexcept;
        bool isLive() const noexcept;
        bool shouldQueue (bool liveAllowed) const noexcept;
        void queueAndWait (std::unique_ptr<FunctionCallPostponer::PostponeFunctorBase>, int timeoutMs);

        template <class Function>
        void runUnderLock (Function&& function)
        {
            const juce::ScopedLock sl (renderLock);
            postponer.runPending();
            function();
        }

        FunctionCallPostponer postponer;
        const juce::CriticalSection& renderLock;
        std::atomic<juce::uint32> completed { 0 };   // waited-for calls that have run
        const juce::Thread::ThreadID creatorThread;
        std::atomic<juce::Thread::ThreadID> renderingThread { nullptr };
        std::atomic<juce::uint32> lastBlockStart { 0 };
        std::atomic<bool> rendering { false };
    };
}

#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Morvellan::Misc
{
    // Hands member-function calls from one producer thread (the message thread) to one consumer
    // thread (the audio thread), which runs them at the start of its next block.
    //
    // The calls form a queue that only ever grows at its tail, so they run exactly in the order
    // in which they were added: a note-off never overtakes its note-on. Nodes whose call has run
    // are recycled by the producer from the front of the chain, so the consumer never allocates
    // or frees anything, and a functor is destroyed only on the producer's side.
    class FunctionCallPostponer
    {
    public:
        class PostponeFunctorBase
        {
        public:
            virtual void operator()() = 0;
            virtual ~PostponeFunctorBase() = default;
        };

        FunctionCallPostponer();
        // Deletes every node with its functor; calls still queued are dropped.
        ~FunctionCallPostponer();

        FunctionCallPostponer (const FunctionCallPostponer&) = delete;
        FunctionCallPostponer& operator= (const FunctionCallPostponer&) = delete;

        // Queues object->method (args...). Producer thread only; allocates the functor (and a
        // node when none is free).
        template <class Object, class... Params, class... Args>
        void addMethodCall (Object* object, void (Object::*method) (Params...), Args&&... args)
        {
            addFunctor (std::make_unique<PostponeFunctor<Object, Params...>> (object, method,
                                                                               std::forward<Args> (args)...));
        }

        // Queues a functor; ownership passes to the postponer. Producer thread only.
        void addFunctor (std::unique_ptr<PostponeFunctorBase> functor);

        // Runs every queued call in queue order. Consumer only: one thread at a time, never
        // re-entered from a call it runs. Allocates nothing and takes no lock.
        void runPending() noexcept;

        // Whether calls are queued that have not run yet. Producer thread.
        bool hasPending() const noexcept;

        // Nodes held for reuse and in use (the most calls ever pending at once, plus one).
        size_t getNumNodes() const noexcept;

    private:
        template <class Object, class... Params>
        class PostponeFunctor final : public PostponeFunctorBase
        {
        public:
            template <class... Args>
            PostponeFunctor (Object* o, void (Object::*m) (Params...), Args&&... args)
                : object (o), method (m), arguments (std::forward<Args> (args)...) {}

            void operator()() override
            {
                std::apply ([this] (auto&... a) { (object->*method) (a...); }, arguments);
            }

        private:
            Object* object;
            void (Object::*method) (Params...);
            std::tuple<std::decay_t<Params>...> arguments;
        };

        struct Node
        {
            std::unique_ptr<PostponeFunctorBase> functor;
            std::atomic<Node*> next { nullptr };
        };

        Node* takeNode();

        // The chain runs firstFree -> ... -> lastRun -> ... -> tail. lastRun is the node whose
        // call ran last (or the initial empty node); the nodes before it are free.
        std::atomic<Node*> lastRun { nullptr };   // written by the consumer
        Node* tail = nullptr;                      // producer only
        Node* firstFree = nullptr;                 // producer only
        Node* lastRunSeen = nullptr;               // producer's copy of lastRun
        size_t numNodes = 0;                       // producer only
    };
}

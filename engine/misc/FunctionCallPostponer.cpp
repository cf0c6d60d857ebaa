/*
 * Passes calls through a linked chain without locks: addFunctor links a node behind tail,
 * runPending walks from lastRun towards it, and takeNode recycles nodes that lastRun has passed.
 * The producer changes only the two ends, and lastRun is the consumer's sole report of progress.
 */
#include "engine/misc/FunctionCallPostponer.h"

namespace Morvellan::Misc
{
    FunctionCallPostponer::FunctionCallPostponer()
    {
        auto* first = new Node();
        numNodes = 1;
        tail = firstFree = lastRunSeen = first;
        lastRun.store (first, std::memory_order_relaxed);
    }

    FunctionCallPostponer::~FunctionCallPostponer()
    {
        for (auto* node = firstFree; node != nullptr;)
        {
            auto* next = node->next.load (std::memory_order_relaxed);
            delete node;
            node = next;
        }
    }

    FunctionCallPostponer::Node* FunctionCallPostponer::takeNode()
    {
        // The shared pointer is read again only when the nodes known to be free are used up, which
        // spares most calls an access to the consumer's variable.
        if (firstFree == lastRunSeen)
            lastRunSeen = lastRun.load (std::memory_order_acquire);

        if (firstFree != lastRunSeen)
        {
            // Strictly before the consumer's position: its call has run and returned.
            auto* node = firstFree;
            // The node at lastRun is never taken, because the consumer still needs its next link
            // to find later calls.
            firstFree = node->next.load (std::memory_order_relaxed);
            node->next.store (nullptr, std::memory_order_relaxed);
            return node;
        }

        ++numNodes;
        return new Node();
    }

    void FunctionCallPostponer::addFunctor (std::unique_ptr<PostponeFunctorBase> functor)
    {
        if (functor == nullptr)
            return;

        auto* node = takeNode();
        node->functor = std::move (functor);   // deletes the functor of the call that ran in it
        // Release publishes the functor together with the link, so the consumer cannot reach a
        // half-filled node.
        tail->next.store (node, std::memory_order_release);
        tail = node;
    }

    void FunctionCallPostponer::runPending() noexcept
    {
        auto* current = lastRun.load (std::memory_order_acquire);

        while (auto* next = current->next.load (std::memory_order_acquire))
        {
            (*next->functor)();
            // Stored only after the call returns; earlier, the producer could replace the functor
            // while it runs.
            lastRun.store (next, std::memory_order_release);
            current = next;
        }
    }

    bool FunctionCallPostponer::hasPending() const noexcept
    {
        return lastRun.load (std::memory_order_acquire) != tail;
    }

    size_t FunctionCallPostponer::getNumNodes() const noexcept
    {
        return numNodes;
    }
}

/*
 * Checks a queue that stores calls and runs them later, when runPending is called. The
 * single-threaded tests cover order, reuse of nodes and what happens to calls still queued at
 * destruction. The last test has one thread add calls while another runs them. Recorder turns each
 * executed call into numbers in a vector, so a lost, repeated or misplaced call shows up as a
 * wrong sequence.
 */
#include "engine/misc/FunctionCallPostponer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Morvellan::Misc::FunctionCallPostponer;

namespace
{
    // Records the calls it receives, as a note-on/note-off pair of a voice would.
    struct Recorder
    {
        // Has no lock: in the threaded test the consumer alone appends, and the main thread reads
        // after join.
        std::vector<int> seen;
        void record (int value)          { seen.push_back (value); }
        void recordPair (int a, float b) { seen.push_back (a); seen.push_back ((int) b); }
    };
}

TEST (FunctionCallPostponer, RunsQueuedCallsOnceInQueueOrder)
{
    FunctionCallPostponer postponer;
    Recorder recorder;

    for (int i = 0; i < 10; ++i)
        postponer.addMethodCall (&recorder, &Recorder::record, i);
    // Ten single calls and this pair are 11 calls but 12 recorded values, 0 to 11.
    postponer.addMethodCall (&recorder, &Recorder::recordPair, 10, 11.0f);

    EXPECT_TRUE (postponer.hasPending());
    EXPECT_TRUE (recorder.seen.empty());

    postponer.runPending();
    EXPECT_EQ (recorder.seen, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_FALSE (postponer.hasPending());

    postponer.runPending();
    EXPECT_EQ (recorder.seen.size(), 12u);
}

TEST (FunctionCallPostponer, ReusesNodesOnceTheirCallsHaveRun)
{
    FunctionCallPostponer postponer;
    Recorder recorder;

    for (int i = 0; i < 10; ++i)
        postponer.addMethodCall (&recorder, &Recorder::record, i);
    postponer.runPending();
    const auto nodesAfterBurst = postponer.getNumNodes();

    // Nine calls a round stay below the first burst of ten, so nodes freed by that burst are
    // enough. Five rounds add 45 values.
    for (int round = 0; round < 5; ++round)
    {
        for (int i = 0; i < 9; ++i)
            postponer.addMethodCall (&recorder, &Recorder::record, i);
        postponer.runPending();
    }

    EXPECT_EQ (postponer.getNumNodes(), nodesAfterBurst);
    EXPECT_EQ (recorder.seen.size(), 10u + 45u);
}

TEST (FunctionCallPostponer, DropsQueuedCallsWhenDestroyed)
{
    // A functor that counts its own destruction: queued calls are freed, never run.
    struct Counted : FunctionCallPostponer::PostponeFunctorBase
    {
        Counted (int& r, int& d) : runs (r), deaths (d) {}
        ~Counted() override { ++deaths; }
        void operator()() override { ++runs; }
        int& runs;
        int& deaths;
    };

    // Declared outside the inner scope, because the functors still count into them while the
    // postponer is being destroyed. The first functor runs and dies, the second dies unrun and the
    // null adds nothing: one run, two deaths.
    int runs = 0, deaths = 0;
    {
        FunctionCallPostponer postponer;
        postponer.addFunctor (std::make_unique<Counted> (runs, deaths));
        postponer.runPending();
        postponer.addFunctor (std::make_unique<Counted> (runs, deaths));
        postponer.addFunctor (nullptr);
    }

    EXPECT_EQ (runs, 1);
    EXPECT_EQ (deaths, 2);
}

// The producer queues note-on/note-off pairs while the consumer drains concurrently: every call
// must run exactly once and in order, however the two threads interleave with node reuse.
TEST (FunctionCallPostponer, KeepsOrderBetweenTwoThreads)
{
    FunctionCallPostponer postponer;
    Recorder recorder;
    constexpr int numCalls = 200000;
    std::atomic<bool> producing { true };

    std::thread consumer ([&]
    {
        while (producing.load())
            postponer.runPending();
        // Calls may arrive between the last drain in the loop and the moment the flag is seen
        // cleared; this drain picks them up.
        postponer.runPending();
    });

    for (int i = 0; i < numCalls; ++i)
    {
        postponer.addMethodCall (&recorder, &Recorder::record, i);
        // Gives the consumer a chance to run, so that nodes come free while calls are still being
        // added.
        if (i % 64 == 0)
            std::this_thread::yield();
    }

    // Cleared after the last call is queued, so the consumer's final drain finds whatever is left.
    producing = false;
    consumer.join();

    // The size has to match before the loop indexes the vector.
    ASSERT_EQ ((int) recorder.seen.size(), numCalls);
    for (int i = 0; i < numCalls; ++i)
        ASSERT_EQ (recorder.seen[(size_t) i], i) << "call " << i << " ran out of order";

    EXPECT_LT (postponer.getNumNodes(), (size_t) numCalls);
}

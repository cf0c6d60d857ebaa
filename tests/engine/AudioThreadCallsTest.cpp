/*
 * Checks when and on which thread AudioThreadCalls runs the member calls handed to it, and that
 * they keep their order. A fake core logs each note with the thread that delivered it and counts
 * deliveries made while its rendering flag is up. A fake device runs blocks on its own thread,
 * under the same lock that the AudioThreadCalls object was built with. Tests with a device stop it
 * before reading the log, because joining its thread is what makes the plain vectors readable.
 */
#include "engine/misc/AudioThreadCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Morvellan::Misc::AudioThreadCalls;

namespace
{
    // Stands in for the synthesis core: it notices a call that overlaps a render.
    struct FakeCore
    {
        std::atomic<bool> rendering { false };
        std::atomic<int> overlaps { 0 };
        // Filled in step with threads, so equal indices describe the same call. Neither vector has
        // a lock, so calls must arrive one at a time.
        std::vector<int> notes;
        std::vector<std::thread::id> threads;

        void noteOn (int note)
        {
            if (rendering.load())
                ++overlaps;
            notes.push_back (note);
            threads.push_back (std::this_thread::get_id());
        }

        // Logged as -1, which can't be mistaken for a test note, as those are 0 or higher.
        void allNotesOff() { noteOn (-1); }
    };

    // A device callback: blocks under the render lock until told to stop.
    struct FakeDevice
    {
        FakeDevice (AudioThreadCalls& c, juce::CriticalSection& l, FakeCore& core)
            : calls (c), lock (l), thread ([this, &core]
              {
                  while (running.load())
                  {
                      {
                          const juce::ScopedLock sl (lock);
                          // Checked again under the lock, since running may have been cleared
                          // while this thread waited for it. Without this, one more block could
                          // start after a lock holder had ended the audio.
                          if (! running.load())
                              break;
                          calls.beginBlock();
                          // Raised after beginBlock and lowered before endBlock, so calls made
                          // inside either of those don't count as overlaps.
                          core.rendering = true;
                          std::this_thread::sleep_for (std::chrono::microseconds (300));
                          core.rendering = false;
                          calls.endBlock();
                      }
                      ++blocks;
                      std::this_thread::sleep_for (std::chrono::microseconds (200));
                  }
              })
        {
            // Returns only after two full blocks, so a test starts with audio already running.
            while (blocks.load() < 2)
                std::this_thread::yield();
        }

        ~FakeDevice() { stop(); }

        // Can be called twice, as the destructor does after an explicit stop: a joined thread is
        // no longer joinable. Don't call it while holding the lock, because the device thread may
        // be waiting for it and the join would never return.
        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        AudioThreadCalls& calls;
        juce::CriticalSection& lock;
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        // Must stay the last member: members are initialised in declaration order, and the new
        // thread uses calls, lock, running and blocks straight away.
        std::thread thread;
    };
}

TEST (AudioThreadCalls, RunAtOnceWhileNothingRenders)
{
    juce::CriticalSection lock;
    AudioThreadCalls calls (lock);
    FakeCore core;

    calls.call (true, &core, &FakeCore::noteOn, 60);
    EXPECT_EQ (core.notes, std::vector<int> { 60 });

    const auto start = juce::Time::getMillisecondCounter();
    calls.callAndWait (true, &core, &FakeCore::allNotesOff, 5000);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
    EXPECT_EQ (core.notes, (std::vector<int> { 60, -1 }));
}

TEST (AudioThreadCalls, RunAtOnceInsideABlockOnTheRenderingThread)
{
    juce::CriticalSection lock;
    AudioThreadCalls calls (lock);
    FakeCore core;

    const juce::ScopedLock sl (lock);
    calls.beginBlock();
    calls.call (true, &core, &FakeCore::noteOn, 61);
    EXPECT_EQ (core.notes, std::vector<int> { 61 });
    EXPECT_FALSE (calls.hasQueuedCalls());
    calls.endBlock();
}

TEST (AudioThreadCalls, QueueForTheAudioThreadWhileAudioRuns)
{
    juce::CriticalSection lock;
    AudioThreadCalls calls (lock);
    FakeCore core;
    FakeDevice device (calls, lock, core);
    const auto audioThread = device.thread.get_id();

    for (int i = 0; i < 500; ++i)
        calls.call (true, &core, &FakeCore::noteOn, i);
    calls.callAndWait (true, &core, &FakeCore::allNotesOff, 5000);
    device.stop();

    // Notes 0 to 499 plus the closing -1 make 501 entries.
    ASSERT_EQ (core.notes.size(), 501u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ (core.notes[(size_t) i], i);
    EXPECT_EQ (core.notes.back(), -1);
    for (auto id : core.threads)
        EXPECT_EQ (id, audioThread);
    EXPECT_EQ (core.overlaps.load(), 0);
}

TEST (AudioThreadCalls, OfflineAndForeignCallsNeverOverlapARender)
{
    juce::CriticalSection lock;
    AudioThreadCalls calls (lock);
    FakeCore core;
    FakeDevice device (calls, lock, core);

    for (int i = 0; i < 200; ++i)
        calls.call (false, &core, &FakeCore::noteOn, i);   // offline: direct, under the lock

    std::thread other ([&] { for (int i = 200; i < 400; ++i) calls.call (true, &core, &FakeCore::noteOn, i); });
    // The second thread starts after the first loop and is joined here, so 0 to 199 must precede
    // 200 to 399.
    other.join();
    device.stop();

    ASSERT_EQ (core.notes.size(), 400u);
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ (core.notes[(size_t) i], i);
    EXPECT_EQ (core.overlaps.load(), 0);
}

TEST (AudioThreadCalls, WaitEndsSoonWhenAudioStopsAndKeepsOrder)
{
    juce::CriticalSection lock;
    AudioThreadCalls calls (lock);
    FakeCore core;
    FakeDevice device (calls, lock, core);

    {
        // Hold the device off so the calls stay queued, then stop it for good.
        const juce::ScopedLock sl (lock);
        calls.call (true, &core, &FakeCore::noteOn, 1);
        calls.call (true, &core, &FakeCore::noteOn, 2);
        // Cleared with the lock still held, so the device's check under the lock fails and no
        // later block can pick up notes 1 and 2.
        device.running = false;
    }
    device.stop();
    ASSERT_TRUE (calls.hasQueuedCalls());

    const auto start = juce::Time::getMillisecondCounter();
    calls.callAndWait (true, &core, &FakeCore::allNotesOff, 5000);
    // Far below the 5000 passed in, so a wait that sat out that whole time would fail.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    EXPECT_EQ (core.notes, (std::vector<int> { 1, 2, -1 }));
    EXPECT_FALSE (calls.hasQueuedCalls());
}

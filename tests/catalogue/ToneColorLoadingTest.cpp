/*
 * Requests tone colours from a ToneColorManager built over the fixture's packs and follows them
 * through parsing, delivery, use counting and freeing. A request hands the manager a callback,
 * which reports into a DeliveryRecord; a delivery adds one slot use and releaseToneColor takes one
 * back. Data goes once no slot uses it and no voice plays it. Two further parts cover requesters
 * that disappear before delivery and the exchange of a tone colour while an audio block runs.
 */
#include "engine/catalogue/GuardedToneColorLoadCallback.h"
#include "platform/ResourceTable.h"
#include "tests/catalogue/RecordingCallback.h"
#include "tests/catalogue/TonePackFixture.h"

#include <thread>

namespace
{
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
             juce::Time::getMillisecondCounter() < end;)
        {
            if (condition())
                return true;
            juce::Thread::sleep (5);
        }
        return condition();
    }

    void request (ToneColorManager& catalogue, int index, DeliveryRecord& record)
    {
        catalogue.requestToneColor (index, std::make_unique<RecordingCallback> (record));
    }

    // Waits for done before reading deleted, so the result is true only when the callback has also
    // been destroyed. That holds for failed and unwanted requests too, which deliver nothing.
    bool finished (DeliveryRecord& record) { return record.done.wait (5000) && record.deleted; }

    using Loading = TonePackFixture;
}

TEST_F (Loading, TwoRequestsShareOneParseAndBothAreDelivered)
{
    ToneColorManager catalogue;
    DeliveryRecord first, second;
    request (catalogue, bee, first);
    request (catalogue, bee, second);
    ASSERT_TRUE (finished (first));
    ASSERT_TRUE (finished (second));

    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    ASSERT_NE (first.delivered.load(), nullptr);
    // The same pointer for both shows that one parsed object is shared, while the slot count still
    // rises once per delivery: 2 here, 3 after the third request.
    EXPECT_EQ (first.delivered.load(), second.delivered.load());
    EXPECT_EQ (first.delivered.load()->name, "Bee");
    EXPECT_EQ (first.delivered.load()->partialSets.size(), 1u);
    EXPECT_EQ (catalogue.getSlotUsers (bee), 2);

    // Loaded data is handed out at once, without a parse.
    DeliveryRecord third;
    request (catalogue, bee, third);
    EXPECT_EQ (third.calls, 1);
    EXPECT_TRUE (third.onRequestingThread);
    EXPECT_EQ (third.delivered.load(), first.delivered.load());
    EXPECT_EQ (catalogue.getSlotUsers (bee), 3);
}

TEST_F (Loading, EachKindOfFileLoads)
{
    ToneColorManager catalogue;
    for (const auto index : { violin, recording, sea })
    {
        DeliveryRecord record;
        request (catalogue, index, record);
        ASSERT_TRUE (finished (record)) << index;
        EXPECT_EQ (record.calls, 1) << index;
        EXPECT_TRUE (catalogue.isToneColorLoaded (index)) << index;
    }
}

TEST_F (Loading, AFailedLoadDeliversNothingAndIsTriedAgainLater)
{
    ToneColorManager catalogue;
    // The zone fault passes the scan, so the entry has an index, and shows up only when the file
    // is parsed. The second round proves that a failure leaves neither loaded data nor a slot use
    // behind and that a repeated request still ends.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        DeliveryRecord record;
        request (catalogue, zones, record);
        ASSERT_TRUE (finished (record));
        EXPECT_EQ (record.calls, 0);
        EXPECT_FALSE (catalogue.isToneColorLoaded (zones));
        EXPECT_EQ (catalogue.getSlotUsers (zones), 0);
    }

    // Deleted after the scan, so the index is still there but the file behind it is gone.
    ASSERT_TRUE (plain().getChildFile ("A.TONE").deleteFile());
    DeliveryRecord removed;
    request (catalogue, ay, removed);
    ASSERT_TRUE (finished (removed));
    EXPECT_EQ (removed.calls, 0);
}

TEST_F (Loading, UnwantedRequestIsNotParsed)
{
    ToneColorManager catalogue;
    DeliveryRecord record;
    record.wanted = false;
    request (catalogue, violin, record);
    ASSERT_TRUE (finished (record));
    EXPECT_EQ (record.calls, 0);
    EXPECT_FALSE (catalogue.isToneColorLoaded (violin));
}

TEST_F (Loading, DataStaysWhileAVoiceUsesItAndIsCollectedAfterwards)
{
    ToneColorManager catalogue;
    DeliveryRecord record;
    request (catalogue, cello, record);
    ASSERT_TRUE (finished (record));
    auto* toneColor = record.delivered.load();
    ASSERT_NE (toneColor, nullptr);

    // Set before the release: with no voice playing, the last release would free the data on the
    // spot and leave toneColor dangling.
    toneColor->voiceCount = 1;
    catalogue.releaseToneColor (cello);
    catalogue.releaseToneColor (cello); // one use too many: ignored
    EXPECT_EQ (catalogue.getSlotUsers (cello), 0);
    juce::Thread::sleep (1200); // a collector pass must not free it either
    EXPECT_TRUE (catalogue.isToneColorLoaded (cello));

    toneColor->voiceCount = 0;
    EXPECT_TRUE (waitUntil ([&] { return ! catalogue.isToneColorLoaded (cello); }, 3000));
}

TEST_F (Loading, LastSlotUseFreesAtOnceWhenNoVoicePlays)
{
    ToneColorManager catalogue;
    DeliveryRecord record;
    request (catalogue, viola, record);
    ASSERT_TRUE (finished (record));
    catalogue.releaseToneColor (viola);
    EXPECT_FALSE (catalogue.isToneColorLoaded (viola));
}

namespace
{
    // A requester that keeps the delivered tone colour until it goes.
    struct FakeSlot
    {
        explicit FakeSlot (ToneColorManager& c) : catalogue (c) {}
        // The guard is revoked while the slot's members still exist. Callbacks under way hold a
        // reference to this slot and must not use it afterwards.
        ~FakeSlot() { guard->revoke(); }

        struct Callback : GuardedToneColorLoadCallback
        {
            Callback (FakeSlot& s, int toneColorIndex) : GuardedToneColorLoadCallback (s.guard, s.catalogue, toneColorIndex), slot (s) {}
            void deliver (ToneColor* toneColor) override { slot.held = toneColor; ++slot.deliveries; }
            bool stillWanted() override { return true; }
            FakeSlot& slot;
        };

        void request (int index) { catalogue.requestToneColor (index, std::make_unique<Callback> (*this, index)); }

        ToneColorManager& catalogue;
        std::shared_ptr<ToneColorRequesterGuard> guard = std::make_shared<ToneColorRequesterGuard>();
        std::atomic<ToneColor*> held { nullptr };
        std::atomic<int> deliveries { 0 };
    };
}

TEST_F (Loading, ADeliveryForARequesterThatHasGoneGivesItsUseBack)
{
    ToneColorManager catalogue;
    DeliveryRecord keeper; // keeps the load going after the requester has gone
    {
        FakeSlot slot (catalogue);
        // Revoked before the request, so the outcome does not depend on how fast the file loads.
        slot.guard->revoke();
        request (catalogue, bee, keeper);
        slot.request (bee);
    }
    ASSERT_TRUE (finished (keeper));
    // Both requests add a use and the revoked one gives its own back, which leaves the keeper's 1.
    // That may happen after the keeper is done, so the count is waited for.
    EXPECT_TRUE (waitUntil ([&] { return catalogue.getSlotUsers (bee) == 1; }));

    FakeSlot present (catalogue);
    present.request (bee); // loaded: delivered at once
    EXPECT_EQ (present.deliveries, 1);
    EXPECT_EQ (catalogue.getSlotUsers (bee), 2);
}

TEST (HandOver, OldToneColorIsGivenBackOnlyAfterTheAudioBlockEnds)
{
    juce::CriticalSection audioCallbackLock;
    std::atomic<int> step { 0 };
    std::atomic<bool> published { false }, givenBack { false };
    juce::WaitableEvent blockStarted, blockMayEnd;

    std::thread audio ([&]
    {
        const juce::ScopedLock block (audioCallbackLock);
        blockStarted.signal();
        blockMayEnd.wait (5000);
        step = 1;
    });
    // The audio thread must own the lock before delivery starts, or the hand-over could pass
    // before the block begins.
    blockStarted.wait (5000);

    std::thread delivery ([&]
    {
        handOverToneColor ([&] { published = true; }, audioCallbackLock, [&] { givenBack = step.load() == 1; });
    });
    EXPECT_TRUE (waitUntil ([&] { return published.load(); }));
    // Gives a hand-over that ignores the lock time to give back too early: step would still be 0
    // and givenBack would stay false.
    juce::Thread::sleep (50);
    blockMayEnd.signal();
    audio.join();
    delivery.join();
    EXPECT_TRUE (givenBack);
}

TEST_F (Loading, ShutdownWithLoadsPendingEndsCleanly)
{
    // Outlives the catalogue, because callbacks may be deleted during its shutdown and report
    // here. Each record has its own allocation, so its address stays put while the vector grows to
    // 3 x 8 = 24.
    std::vector<std::unique_ptr<DeliveryRecord>> records;
    {
        ToneColorManager catalogue;
        for (int round = 0; round < 3; ++round)
            for (int index = 1; index <= count; ++index)
            {
                records.push_back (std::make_unique<DeliveryRecord>());
                request (catalogue, index, *records.back());
            }
    }
    for (auto& record : records)
        EXPECT_TRUE (record->deleted);
}

TEST_F (Loading, FallbackComesFromTheResources)
{
    ToneColorManager catalogue;
    DeliveryRecord record;
    request (catalogue, 0, record);
    // Checked without waiting, as index 0 is delivered inside the request. A tone colour must
    // arrive even when the resource is missing; only its contents are checked after the skip.
    ASSERT_NE (record.delivered.load(), nullptr);
    if (! Morvellan::Platform::findResource ("BINARY", "FallbackToneColor"))
        GTEST_SKIP() << "no fallback resource in this build";
    EXPECT_FALSE (catalogue.getToneColorName (0).isEmpty());
    EXPECT_FALSE (record.delivered.load()->partialSets.empty());
    EXPECT_TRUE (catalogue.getToneColorIcon (0).isValid());
}

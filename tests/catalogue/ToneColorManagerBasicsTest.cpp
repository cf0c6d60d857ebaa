/*
 * Covers what a ToneColorManager does with no tone packs listed: index 0, the fallback, is the
 * only valid entry, and lookups that find nothing answer with it. Other tests check listener order
 * and the counted shared instance. The menu-dirty flag serves as a probe: building a catalogue
 * sets it, as does notifying listeners, so clearing it makes the next such event visible.
 */
#include "engine/catalogue/ToneColorManager.h"
#include "tests/catalogue/RecordingCallback.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    class EmptyCatalogue : public ::testing::Test
    {
    protected:
        Morvellan::Testing::TemporaryHome home; // no "Tonepacks.xml"
        juce::ScopedJuceInitialiser_GUI juce;
    };

    struct OrderListener : ToneColorManager::Listener
    {
        OrderListener (std::vector<int>& calls, int listenerId) : log (calls), id (listenerId) {}
        void toneColorsChanged() override
        {
            // Logged before onCall, so a listener that removes itself is still on record.
            log.push_back (id);
            if (onCall)
                onCall();
        }
        std::vector<int>& log;
        int id;
        std::function<void()> onCall;
    };
}

TEST_F (EmptyCatalogue, HoldsOnlyTheFallback)
{
    ToneColorManager catalogue;
    EXPECT_EQ (catalogue.getNumEntries(), 0);
    EXPECT_TRUE (catalogue.getRootGroup().isEmpty());
    EXPECT_TRUE (catalogue.isMenuDirty()); // the scan ends by telling the (absent) listeners

    struct Query { int index; bool valid; };
    for (const auto& q : { Query { 0, true }, Query { 1, false }, Query { -1, false } })
    {
        EXPECT_EQ (catalogue.isValidIndex (q.index), q.valid) << q.index;
        EXPECT_TRUE (catalogue.getToneColorId (q.index).isEmpty()) << q.index;
        EXPECT_FALSE (catalogue.isFavorite (q.index)) << q.index;
        // Favourites are refused for the fallback as well as for invalid indices, so the next
        // check still reads false.
        catalogue.setFavorite (q.index, true);
        EXPECT_FALSE (catalogue.isFavorite (q.index)) << q.index;
        catalogue.releaseToneColor (q.index); // nothing to give back
    }
    EXPECT_EQ (catalogue.getNthToneColor (0), 0);
    EXPECT_EQ (catalogue.findToneColorById ({}), 0);
    EXPECT_EQ (catalogue.findToneColorByLegacyId (7), 0);
    EXPECT_FALSE (catalogue.getToneColorIcon (5).isValid());
}

TEST_F (EmptyCatalogue, FallbackIsDeliveredAtOnceOnTheRequestingThread)
{
    ToneColorManager catalogue;
    DeliveryRecord record;
    catalogue.requestToneColor (0, std::make_unique<RecordingCallback> (record));
    EXPECT_EQ (record.calls, 1);
    EXPECT_TRUE (record.onRequestingThread);
    EXPECT_NE (record.delivered.load(), nullptr);
    EXPECT_TRUE (record.deleted);

    DeliveryRecord invalid;
    // An invalid index delivers nothing, not even the fallback, but the callback is still consumed
    // and destroyed.
    catalogue.requestToneColor (3, std::make_unique<RecordingCallback> (invalid));
    EXPECT_EQ (invalid.calls, 0);
    EXPECT_TRUE (invalid.deleted);
}

TEST_F (EmptyCatalogue, ListenersAreToldLastAddedFirstAndMayLeaveDuringTheCall)
{
    ToneColorManager catalogue;
    std::vector<int> calls;
    OrderListener first (calls, 1), second (calls, 2), third (calls, 3);
    catalogue.addListener (&first);
    catalogue.addListener (&second);
    // Added twice on purpose: the single removal in third's callback must be enough to silence it,
    // so the log reads 3, 1.
    catalogue.addListener (&second);
    catalogue.addListener (&third);
    third.onCall = [&] { catalogue.removeListener (&third); catalogue.removeListener (&second); };

    catalogue.setMenuDirty (false);
    catalogue.notifyListeners();
    EXPECT_TRUE (catalogue.isMenuDirty());
    EXPECT_EQ (calls, (std::vector<int> { 3, 1 }));

    calls.clear();
    catalogue.notifyListeners();
    EXPECT_EQ (calls, (std::vector<int> { 1 }));
    // The listeners are destroyed before the catalogue, so the one still registered is taken out
    // by hand.
    catalogue.removeListener (&first);
}

TEST_F (EmptyCatalogue, SharedInstanceIsBuiltByTheFirstUserAndDestroyedByTheLast)
{
    auto& first = ToneColorManager::acquireSharedInstance();
    first.setMenuDirty (false); // a rebuilt catalogue would be dirty again
    // This comparison also takes a second use, which is why two releases follow: the first leaves
    // the instance alive, the second destroys it.
    EXPECT_EQ (&ToneColorManager::acquireSharedInstance(), &first);
    EXPECT_FALSE (first.isMenuDirty());
    ToneColorManager::releaseSharedInstance();
    EXPECT_FALSE (first.isMenuDirty()); // still the same, still alive
    ToneColorManager::releaseSharedInstance();

    auto& next = ToneColorManager::acquireSharedInstance();
    // A new object may land at the old address, so the flag rather than the pointer shows that it
    // was rebuilt.
    EXPECT_TRUE (next.isMenuDirty());
    ToneColorManager::releaseSharedInstance();
}

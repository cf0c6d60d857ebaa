/*
 * Two writer threads keep publishing triples (x, 2x, 3x) while the main thread reads, so a triple
 * mixed from two publications shows up as a broken ratio.
 */
#include "engine/dsp/PublishedSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    struct Triple
    {
        float a, b, c;
    };
}

TEST (PublishedSet, ReaderNeverSeesHalfAPublication)
{
    PublishedSet<Triple> set (Triple { 0.0f, 0.0f, 0.0f });
    std::atomic<bool> stop { false };
    auto writer = [&] (float base)
    {
        for (int i = 1; ! stop.load(); ++i)
        {
            // Whole numbers up to 3 * 1099999 are exact in a float, so the reader can compare the
            // multiples for plain equality.
            const float x = base + float (i % 100000);
            set.publish ({ x, 2.0f * x, 3.0f * x });
        }
    };
    std::thread first (writer, 0.0f), second (writer, 1.0e6f);
    int changes = 0, torn = 0;
    float last = -1.0f;
    for (int i = 0; i < 2000000; ++i)
    {
        const Triple t = set.read();
        torn += (t.b != 2.0f * t.a || t.c != 3.0f * t.a) ? 1 : 0;
        changes += t.a != last ? 1 : 0;
        last = t.a;
    }
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (changes, 1);
    set.publish ({ 5.0f, 10.0f, 15.0f });
    EXPECT_EQ (set.read().c, 15.0f);
}

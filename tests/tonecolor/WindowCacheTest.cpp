/*
 * Checks how WindowCache shares Hann tables by reference count and how SpectralConfig holds them.
 * A successful setUp or a copy takes a reference; reassigning or destroying the config gives it
 * back. The cache is one instance for the whole process, so the tests that count references use
 * window sizes of their own and end with the count at 0. The last test repeats this from four
 * threads at once.
 */
#include "engine/tonecolor/SpectralConfig.h"
#include "engine/tonecolor/WindowCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    auto& cache() { return WindowCache::getInstance(); }
}

TEST (WindowCache, HannWindowIsSymmetricWithZeroEnds)
{
    const float* w = cache().acquire (0, 2048);
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w[0], 0.0f);
    EXPECT_EQ (w[2047], 0.0f);
    // The window is symmetric over 2047 steps, so its peak falls between samples 1023 and 1024 and
    // neither reaches 1.
    EXPECT_FLOAT_EQ (w[1023], 0.99999940f);
    EXPECT_FLOAT_EQ (w[1024], 0.99999940f);
    // Four points 512 apart would add up to exactly 2 for a window with period 2048. Dividing by
    // 2047 instead shifts the sum to 1.99923.
    EXPECT_NEAR (w[0] + w[512] + w[1024] + w[1536], 1.99923, 1e-5);
    cache().release (0, 2048);
}

TEST (WindowCache, OnlyHannWindowsExist)
{
    EXPECT_EQ (cache().acquire (1, 2048), nullptr);
    EXPECT_EQ (cache().acquire (-1, 512), nullptr);
    EXPECT_EQ (cache().acquire (0, 0), nullptr);
    // A refused acquire takes no reference, so there is nothing to release.
    EXPECT_EQ (cache().getReferenceCount (1, 2048), 0);

    // With one sample the usual divisor, size - 1, would be 0, so this size needs a value of its
    // own.
    const float* single = cache().acquire (0, 1);
    ASSERT_NE (single, nullptr);
    EXPECT_EQ (single[0], 1.0f);
    cache().release (0, 1);
}

TEST (WindowCache, HoldersShareOneTableUntilTheLastLetsGo)
{
    constexpr uint32_t size = 1234; // a size no other test holds
    SpectralConfig core, first;
    auto second = std::make_unique<SpectralConfig>();
    ASSERT_TRUE (core.setUp (44100.0f, 8192, size, 512, 0));
    ASSERT_TRUE (first.setUp (44100.0f, 8192, size, 512, 0));
    *second = first;

    EXPECT_EQ (first.window, core.window);
    EXPECT_EQ (second->window, core.window);
    // One reference each for core, first and second; assigning first to second took the third.
    EXPECT_EQ (cache().getReferenceCount (0, size), 3);

    first = SpectralConfig();
    EXPECT_EQ (first.window, nullptr);
    second.reset();
    EXPECT_EQ (cache().getReferenceCount (0, size), 1);

    core = SpectralConfig();
    EXPECT_EQ (cache().getReferenceCount (0, size), 0);
}

TEST (SpectralConfig, AssigningAKindWithoutWindowGivesBackTheOldOne)
{
    constexpr uint32_t size = 1236;
    SpectralConfig held;
    ASSERT_TRUE (held.setUp (44100.0f, 8192, size, 512, 0));

    SpectralConfig otherKind;
    // The call fails but still records the kind, unlike a window that is too large, which leaves
    // the config untouched.
    EXPECT_FALSE (otherKind.setUp (44100.0f, 8192, size, 512, 1));
    EXPECT_EQ (otherKind.windowKind, 1);

    held = otherKind;
    EXPECT_EQ (held.window, nullptr);
    EXPECT_EQ (held.windowKind, 1);
    EXPECT_EQ (cache().getReferenceCount (0, size), 0);
}

TEST (SpectralConfig, SetUpRefusesAWindowLargerThanTheFft)
{
    SpectralConfig config;
    ASSERT_TRUE (config.setUp (44100.0f, 8192, 2048, 512, 0));
    const float* before = config.window;

    // 2048 samples do not fit an FFT of 1024. The refusal must come before any field changes, so
    // the earlier setup stays usable.
    EXPECT_FALSE (config.setUp (48000.0f, 1024, 2048, 256, 0));
    EXPECT_EQ (config.sampleRate, 44100.0f);
    EXPECT_EQ (config.fftSize, 8192u);
    EXPECT_EQ (config.window, before);
}

TEST (SpectralConfig, CopyTakesItsOwnReference)
{
    constexpr uint32_t size = 1238;
    {
        SpectralConfig original;
        ASSERT_TRUE (original.setUp (44100.0f, 8192, size, 512, 0));
        SpectralConfig copy (original);
        EXPECT_EQ (copy.window, original.window);
        EXPECT_EQ (cache().getReferenceCount (0, size), 2);
    }
    EXPECT_EQ (cache().getReferenceCount (0, size), 0);
}

TEST (WindowCache, ConcurrentHoldersAgreeOnOneTable)
{
    constexpr uint32_t size = 1240;
    const float* anchor = cache().acquire (0, size); // keeps the table alive so all threads see it
    std::vector<std::thread> threads;
    // Threads count mismatches here, and the main thread checks the total after joining them.
    std::atomic<int> mismatches { 0 };
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                SpectralConfig config;
                config.setUp (44100.0f, 4096, size, 512, 0);
                if (config.window != anchor)
                    ++mismatches;
                SpectralConfig other;
                // Drops the hold on the shared table and takes size 1241, 1242 or 1243 in turn.
                // Nothing anchors these, so threads race to create and free them.
                config.setUp (44100.0f, 4096, size + 1 + (uint32_t) (i % 3), 512, 0); // made and freed repeatedly
                other = config;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (mismatches.load(), 0);
    // Just the anchor's reference is left; a higher count would mean a leaked hold, a lower one a
    // double release.
    EXPECT_EQ (cache().getReferenceCount (0, size), 1);
    for (uint32_t extra = 1; extra <= 3; ++extra)
        EXPECT_EQ (cache().getReferenceCount (0, size + extra), 0);
    cache().release (0, size);
    EXPECT_EQ (cache().getReferenceCount (0, size), 0);
}

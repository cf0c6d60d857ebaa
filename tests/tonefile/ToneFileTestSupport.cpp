/*
 * Compares two tone colours through GoogleTest expectations and keeps JUCE initialised while the
 * tests run. A comparison goes from the name and icon to the partial sets in order, then each
 * set's frames, and last the zone tree. An ASSERT in a helper leaves that helper alone: the
 * failure is recorded, but the caller carries on with the next set, frame or zone. That is why
 * each function checks the sizes it is about to index by.
 */
#include "tests/tonefile/ToneFileTestSupport.h"

namespace ToneFileTestSupport
{
    namespace
    {
        // Zones point into their own tone colour's sets, so the pointers of two tone colours never
        // match and positions are compared instead. The result is -1 both for a null pointer and
        // for a set the tone colour does not hold.
        int indexOf (const ToneColor& tone, const PartialSet* set)
        {
            for (size_t i = 0; i < tone.partialSets.size(); ++i)
                if (tone.partialSets[i].get() == set)
                    return (int) i;
            return -1;
        }

        // Walks both trees in step, so children must be in the same order. The child count is
        // asserted before the loop because the loop indexes both lists by the expected size.
        void expectSameZones (const ToneColor& expectedTone, const ZoneNode& expected,
                              const ToneColor& actualTone, const ZoneNode& actual)
        {
            EXPECT_EQ (expected.keyLow, actual.keyLow);
            EXPECT_EQ (expected.keyHigh, actual.keyHigh);
            EXPECT_EQ (expected.velocityLow, actual.velocityLow);
            EXPECT_EQ (expected.velocityHigh, actual.velocityHigh);
            EXPECT_EQ (expected.split, actual.split);
            EXPECT_EQ (indexOf (expectedTone, expected.partialSet), indexOf (actualTone, actual.partialSet));
            ASSERT_EQ (expected.children.size(), actual.children.size());
            for (size_t i = 0; i < expected.children.size(); ++i)
                expectSameZones (expectedTone, *expected.children[i], actualTone, *actual.children[i]);
        }

        // Stored partial data must match exactly. Energy and the two gains are results of float
        // arithmetic, so they may differ by the few units in the last place that EXPECT_FLOAT_EQ
        // allows.
        void expectSameFrame (const SpectralBuffer& expected, const SpectralBuffer& actual)
        {
            EXPECT_EQ (expected.fundamental, actual.fundamental);
            ASSERT_EQ (expected.count, actual.count);
            EXPECT_EQ (expected.amplitude, actual.amplitude);
            EXPECT_EQ (expected.phase, actual.phase);
            EXPECT_EQ (expected.omega, actual.omega);
            EXPECT_EQ (expected.bin, actual.bin);
            EXPECT_FLOAT_EQ (expected.energy, actual.energy);
            EXPECT_FLOAT_EQ (expected.frameGain, actual.frameGain);
            EXPECT_FLOAT_EQ (expected.setGain, actual.setGain);
        }

        void expectSameSet (const PartialSet& expected, const PartialSet& actual, bool withRecording)
        {
            EXPECT_EQ (expected.config.sampleRate, actual.config.sampleRate);
            EXPECT_EQ (expected.config.fftSize, actual.config.fftSize);
            EXPECT_EQ (expected.config.windowSize, actual.config.windowSize);
            EXPECT_EQ (expected.config.hopSize, actual.config.hopSize);
            EXPECT_EQ (expected.config.windowKind, actual.config.windowKind);
            EXPECT_EQ (expected.config.window, actual.config.window);
            EXPECT_EQ (expected.spectralEnvelope, actual.spectralEnvelope);
            EXPECT_EQ (expected.analysisValue, actual.analysisValue);
            EXPECT_EQ (expected.frameCount, actual.frameCount);
            EXPECT_EQ (expected.loopStart, actual.loopStart);
            EXPECT_EQ (expected.loopEnd, actual.loopEnd);
            EXPECT_EQ (expected.startFrame, actual.startFrame);
            EXPECT_EQ (expected.attackEndFrame, actual.attackEndFrame);
            EXPECT_EQ (expected.loopMode, actual.loopMode);
            EXPECT_EQ (expected.releaseLoop, actual.releaseLoop);
            EXPECT_EQ (expected.releaseJump, actual.releaseJump);
            EXPECT_EQ (expected.loopLevelling, actual.loopLevelling);
            EXPECT_EQ (expected.levelDb, actual.levelDb);
            EXPECT_EQ (expected.frameStep, actual.frameStep);
            ASSERT_EQ (expected.frames.size(), actual.frames.size());
            for (size_t i = 0; i < expected.frames.size(); ++i)
                expectSameFrame (expected.frames[i], actual.frames[i]);

            // The source name, flag and recording are compared just for the source form; callers
            // pass false for files read as plain tone files.
            if (! withRecording)
                return;
            EXPECT_EQ (expected.sourceName, actual.sourceName);
            EXPECT_EQ (expected.sourceFlag, actual.sourceFlag);
            const auto& a = expected.sourceRecording;
            const auto& b = actual.sourceRecording;
            EXPECT_EQ (a.sampleRate, b.sampleRate);
            EXPECT_EQ (a.channelCount, b.channelCount);
            EXPECT_EQ (a.bitsPerSample, b.bitsPerSample);
            EXPECT_EQ (a.lengthInSamples, b.lengthInSamples);
            EXPECT_EQ (a.firstValue, b.firstValue);
            EXPECT_EQ (a.secondValue, b.secondValue);
            EXPECT_EQ (a.channels, b.channels);
        }
    }

    void expectSameToneColor (const ToneColor& expected, const ToneColor& actual, bool withRecording)
    {
        EXPECT_EQ (expected.name, actual.name);
        ASSERT_TRUE (actual.icon.isValid());
        EXPECT_EQ (expected.icon.getWidth(), actual.icon.getWidth());
        // Off the diagonal on purpose of coverage: in the fixture icon (3, 2) has red 180 and
        // green 120, so swapped axes would give 120 and 180.
        EXPECT_EQ (expected.icon.getPixelAt (3, 2), actual.icon.getPixelAt (3, 2));
        ASSERT_EQ (expected.partialSets.size(), actual.partialSets.size());
        for (size_t i = 0; i < expected.partialSets.size(); ++i)
            expectSameSet (*expected.partialSets[i], *actual.partialSets[i], withRecording);
        // Comes after the sets because zones are matched by set position, which means little until
        // the sets themselves have been paired.
        expectSameZones (expected, expected.rootZone, actual, actual.rootZone);
    }
}

namespace
{
    // Icons are drawn and coded with JUCE's graphics, whose shared caches need an initialised JUCE.
    struct JuceEnvironment : ::testing::Environment
    {
        // Created when the test run starts and released in TearDown, which keeps JUCE's start and
        // shutdown out of static initialisation and destruction.
        void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { juce.reset(); }
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };

    // Registration happens before main, as a side effect of initialising this constant. GoogleTest
    // takes ownership of the environment, so nothing here deletes it.
    [[maybe_unused]] const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
}

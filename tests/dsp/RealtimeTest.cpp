/*
 * Runs notes, setters and rendering inside a region that ends the process on a real-time violation
 * such as malloc, so the long test passes by reaching its end. The short test shows that the guard
 * does fire, without which that survival would prove nothing.
 */
#include "CoreFixture.h"

#include "ScopedRealtimeRegion.h"
#include "engine/dsp/LevelMeasurement.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ToneFixtures;

TEST (RealtimeCheck, CatchesAnAllocationInsideTheRegion)
{
    EXPECT_DEATH (
        {
            ScopedRealtimeRegion region;
            void* volatile p = std::malloc (64);
            std::free (p);
        },
        "Real-time violation");
}

TEST (RealtimeCheck, NotesSettersAndRenderingNeitherAllocateNorLock)
{
    // Slot A crossfades so often around key 65 that notes near it fill the slot.
    std::vector<std::unique_ptr<ToneColor>> tones;
    for (float f : { 110.0f, 220.0f, 330.0f })
    {
        auto set = makeHarmonicSet (f, 60, 40, [] (uint32_t i, uint32_t h) { return 100.0f / float (h + 1) + float (i); });
        set->loopMode = PartialSet::forwardLoop;
        set->loopStart = 5;
        set->loopEnd = 30;
        tones.push_back (tones.empty() ? makeNestedGaps (std::move (set), 65, 5) : makeSingleZone (std::move (set)));
    }
    CoreFixture f;
    f.install (tones[0].get(), tones[1].get(), tones[2].get());
    juce::AudioSampleBuffer buffer (2, 1024);
    LevelMeasurement meter;
    meter.setSampleRate (44100.0f);

    auto storm = [&] (int round)
    {
        ScopedRealtimeRegion region;
        f.core->setSustainPedal (true);
        for (int n = 0; n < 64; ++n)
        {
            // Steps of 7 modulo 70 come round after ten notes: round 0 plays 30, 37 and so on to
            // 93, with key 65 among them, so held keys are struck again and again.
            f.core->noteOn (30 + (n * 7 + round) % 70, 0.2f + 0.01f * float (n));
            if (n % 5 == 0)
                f.core->noteOff (30 + (n * 3) % 70);
            if (n % 16 == 0)
                f.core->setMonophonic (n % 32 == 0);
            // Block lengths grow from 37 to 100 samples, so block edges do not fall into a fixed
            // pattern.
            f.core->render (0, 37 + n, buffer);
        }
        f.core->setAttack (0.3f);
        f.core->setRelease (0.1f);
        f.core->setPercussion (0.7f);
        f.core->setPortamento (50.0f);
        f.core->setHarmonicity (0.9f);
        f.core->setDissonance (0.4f);
        f.core->setModulationRate (4.0f);
        f.core->setModulationIntensity (0.8f);
        f.core->setPitchBend (-0.5f);
        f.core->setMasterVolume (-6.0f);
        f.core->setWeights (0.2f, 0.3f, 0.5f);
        f.core->noteOn (100, 1.0f); // steals
        for (int b = 0; b < 8; ++b)
            f.core->render (0, 1024, buffer);
        f.core->setSustainPedal (false);
        f.core->setMonophonic (false);
        f.core->render (100, 900, buffer);
        f.core->reset();
        f.core->allNotesOff();
        f.core->render (0, 512, buffer);
        // Seconds of silence without tremolo, until the echoes, the resampler and the meter rest.
        f.core->setModulationIntensity (0.0f);
        // 400 blocks of 512 samples last about 4.6 seconds at 44.1 kHz and 2.1 at 96 kHz.
        for (int b = 0; b < 400; ++b)
        {
            f.core->render (0, 512, buffer);
            meter.process (buffer);
        }
    };

    storm (0);
    f.core->setSampleRate (48000.0); // rate changes happen outside the audio callback
    storm (1);
    f.core->setSampleRate (96000.0);
    storm (2);
    // A violation would have ended the process before this point.
    SUCCEED();
}

/*
 * Builds small, fully determined tone colours, so that what a test reads back can be compared with
 * known values. harmonicFrame fills one spectrum, partialSet stacks such frames into a looped set,
 * and the two larger builders add an icon and a zone tree. Values differ between frames, sets,
 * channels and pixels so that a swap or a shift shows up. Zones hold plain pointers into the tone
 * colour's own sets, so a set is stored before a zone refers to it.
 */
#include "tests/tonefile/ToneFixtures.h"

#include <cmath>

namespace ToneFixtures
{
    // Partial i lies at (i + 1) times the fundamental, and each is brightness times as loud as the
    // one before. omega is in radians per sample and bin is a fractional index into an 8192-point
    // FFT at 44100 Hz: 110 Hz falls at bin 20.43. Nothing stops partials above half the sample
    // rate, so callers keep count times fundamental below 22050.
    SpectralBuffer harmonicFrame (float fundamental, uint32_t count, float brightness)
    {
        SpectralBuffer frame;
        frame.fundamental = fundamental;
        frame.resize (count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const float f = fundamental * (float) (i + 1);
            frame.amplitude[i] = 0.5f * std::pow (brightness, (float) i);
            frame.phase[i] = 0.1f * (float) i;
            frame.omega[i] = 6.2831853f * f / 44100.0f;
            frame.bin[i] = f * 8192.0f / 44100.0f;
        }
        frame.energy = 0.0f;
        for (auto a : frame.amplitude)
            frame.energy += a * a;
        return frame;
    }

    std::unique_ptr<PartialSet> partialSet (uint32_t frameCount, uint32_t partials, float fundamental)
    {
        auto set = std::make_unique<PartialSet>();
        set->config.setUp (44100.0f, 8192, 2048, 512, 0);
        // A real 8192-point FFT has 4097 distinct bins, from zero up to and including half the
        // sample rate.
        set->spectralEnvelope.resize (8192 / 2 + 1);
        for (size_t i = 0; i < set->spectralEnvelope.size(); ++i)
            set->spectralEnvelope[i] = 1.0f / (1.0f + (float) i);

        set->allocateFrames (frameCount);
        // Brightness climbs from 0.5 towards 0.9, for 6 frames up to 0.83, so no two frames are
        // alike.
        for (uint32_t i = 0; i < frameCount; ++i)
            set->frames[i] = harmonicFrame (fundamental, partials, 0.5f + 0.4f * (float) i / (float) frameCount);

        set->analysisValue = 0.25f;
        // Six frames loop over 3 to 6, and a single frame over 0 to 1. frameCount must be at least
        // 1, or the loop is empty.
        set->loopStart = frameCount / 2;
        set->loopEnd = frameCount;
        set->attackEndFrame = (int32_t) juce::jmin (2u, frameCount);
        set->loopMode = PartialSet::forwardLoop;
        set->levelDb = -6.0f;
        set->frameStep = 0.75f;
        // Non-zero where possible, so a test can tell a stored start from the default 0, yet still
        // below frameCount.
        set->startFrame = frameCount > 1 ? 1 : 0;
        set->computeGains();
        return set;
    }

    juce::Image icon()
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixelAt (x, y, juce::Colour ((uint8_t) (x * 60), (uint8_t) (y * 60), 200, (uint8_t) 255));
        return image;
    }

    std::unique_ptr<ToneColor> twoSetToneColor (bool withRecording)
    {
        auto tone = std::make_unique<ToneColor>();
        tone->name = juce::String::fromUTF8 ("Two sets \xc3\xa9");
        tone->icon = icon();
        tone->partialSets.push_back (partialSet (6, 5, 110.0f));
        tone->partialSets.push_back (partialSet (4, 3, 440.0f));
        tone->partialSets[1]->releaseJump = false;
        tone->partialSets[1]->releaseLoop = true;
        tone->partialSets[1]->loopLevelling = false;
        tone->partialSets[1]->loopMode = PartialSet::pingPongLoop;
        // partialSet computed the gains before the loop settings above were changed, so they are
        // computed again.
        tone->partialSets[1]->computeGains();

        if (withRecording)
        {
            for (size_t s = 0; s < tone->partialSets.size(); ++s)
            {
                auto& set = *tone->partialSets[s];
                set.sourceName = "source " + juce::String ((int) s);
                set.sourceFlag = s == 1;
                auto& recording = set.sourceRecording;
                recording.sampleRate = 44100.0;
                recording.channelCount = 2;
                recording.bitsPerSample = 16;
                recording.lengthInSamples = 300;
                recording.firstValue = 7;
                recording.secondValue = -3;
                recording.channels.assign (2, std::vector<int32_t> (300));
                // Values run from -1000 to 999 and are shifted into the upper 16 bits, which fits
                // an int32_t. The channels are 11 steps apart, so exchanging them would be
                // noticed.
                for (uint32_t i = 0; i < 300; ++i)
                    for (uint32_t c = 0; c < 2; ++c)
                        recording.channels[c][i] = ((int32_t) ((i * 37 + c * 11) % 2000) - 1000) * 65536;
            }
        }

        // The zones leave gaps: keys 60 to 63 and, from key 64 up, velocities 64 to 99. The first
        // set serves two zones, so zones and sets are not paired one to one.
        auto& root = tone->rootZone;
        root.split = ZoneNode::byKey;
        auto low = std::make_unique<ZoneNode>();
        low->keyHigh = 59;
        low->partialSet = tone->partialSets[0].get();
        auto high = std::make_unique<ZoneNode>();
        high->keyLow = 64;
        high->split = ZoneNode::byVelocity;
        auto soft = std::make_unique<ZoneNode>();
        soft->keyLow = 64;
        soft->velocityHigh = 63;
        soft->partialSet = tone->partialSets[0].get();
        auto loud = std::make_unique<ZoneNode>();
        loud->keyLow = 64;
        loud->velocityLow = 100;
        loud->partialSet = tone->partialSets[1].get();
        high->addChild (std::move (soft));
        high->addChild (std::move (loud));
        root.addChild (std::move (low));
        root.addChild (std::move (high));
        return tone;
    }

    juce::MemoryBlock smallToneFile (const ToneFileWriter::ChunkStyle& style, bool sourceForm)
    {
        ToneColor tone;
        tone.name = "small";
        tone.icon = icon();
        auto set = partialSet (3, 2, 220.0f);
        set->config.setUp (44100.0f, 64, 64, 16, 0);
        // The smaller 64-point setup replaces the one from partialSet, so the envelope has to
        // shrink with it to 64 / 2 + 1 = 33 values.
        set->spectralEnvelope.assign (33, 0.5f);
        if (sourceForm)
        {
            auto& r = set->sourceRecording;
            r.sampleRate = 44100.0;
            r.lengthInSamples = 64;
            r.channels.assign (1, std::vector<int32_t> (64));
            for (int i = 0; i < 64; ++i)
                r.channels[0][(size_t) i] = (i % 16 - 8) * (1 << 24);
        }
        tone.partialSets.push_back (std::move (set));
        tone.rootZone.split = ZoneNode::byKey;
        auto child = std::make_unique<ZoneNode>();
        child->keyHigh = 80;
        // Taken from the vector because set is null after the move.
        child->partialSet = tone.partialSets[0].get();
        tone.rootZone.addChild (std::move (child));

        ToneFileWriter::Options options;
        options.style = style;
        options.sourceForm = sourceForm;
        options.partialSetVersion = sourceForm ? 2 : 1;
        return ToneFileWriter::writeToneColor (tone, options);
    }
}

/*
 * Turns a loaded tone into a tree of juce::var objects that can be written as JSON. describe()
 * lists the partial sets in order and then walks the zone tree from its root. Zones name their set
 * by its index in that list, so the sets' order in the output has to stay that of the tone.
 * Per-frame data is reduced to ranges and a first value rather than listed.
 */
#include "tools/tonefile/ToneDump.h"

#include <algorithm>

namespace ToneDump
{
    namespace
    {
        using Object = juce::DynamicObject;

        juce::var pair (int low, int high) { return juce::Array<juce::var> { low, high }; }

        juce::var describeWindow (const SpectralConfig& config)
        {
            // The juce::var made from this pointer on return holds it by reference count, so
            // nothing here deletes it.
            auto* window = new Object();
            window->setProperty ("sampleRate", config.sampleRate);
            window->setProperty ("fftSize", (int) config.fftSize);
            window->setProperty ("windowSize", (int) config.windowSize);
            window->setProperty ("hopSize", (int) config.hopSize);
            window->setProperty ("windowKind", config.windowKind);
            return window;
        }

        juce::var describeSet (const PartialSet& set, size_t index, bool sourceForm)
        {
            static const char* loopModes[] = { "none", "forward", "pingpong" };
            auto* o = new Object();
            o->setProperty ("index", (int) index);
            o->setProperty ("analysisValue", set.analysisValue);
            // The casts choose a number type that juce::var can hold; the 64-bit one leaves room
            // for large counts.
            o->setProperty ("frameCount", (juce::int64) set.frameCount);
            // A mode outside the table is shown as "?" instead of being used as an index.
            o->setProperty ("loopMode", set.loopMode >= 0 && set.loopMode <= 2 ? loopModes[set.loopMode] : "?");
            o->setProperty ("loopStart", (juce::int64) set.loopStart);
            o->setProperty ("loopEnd", (juce::int64) set.loopEnd);
            o->setProperty ("startFrame", (juce::int64) set.startFrame);
            o->setProperty ("attackEndFrame", set.attackEndFrame);
            o->setProperty ("releaseLoop", set.releaseLoop);
            o->setProperty ("releaseJump", set.releaseJump);
            o->setProperty ("loopLevelling", set.loopLevelling);
            o->setProperty ("levelDb", set.levelDb);
            o->setProperty ("frameStep", set.frameStep);
            o->setProperty ("window", describeWindow (set.config));

            // Without frames there is no first frame to start from, so partialsPerFrame,
            // fundamentalHz and setGain are left out.
            if (! set.frames.empty())
            {
                // fewest starts at the largest value so that the first frame replaces it; counts
                // of 40, 52 and 38 end as [38, 52].
                uint32_t fewest = ~0u, most = 0;
                float lowest = set.frames.front().fundamental, highest = lowest;
                for (const auto& frame : set.frames)
                {
                    fewest = std::min (fewest, frame.count);
                    most = std::max (most, frame.count);
                    lowest = std::min (lowest, frame.fundamental);
                    highest = std::max (highest, frame.fundamental);
                }
                o->setProperty ("partialsPerFrame", pair ((int) fewest, (int) most));
                o->setProperty ("fundamentalHz", juce::Array<juce::var> { lowest, highest });
                // Taken from the first frame only; the others are not compared with it.
                o->setProperty ("setGain", set.frames.front().setGain);
            }

            // Recording details are written only for the source form; the plain form has no source
            // key.
            if (sourceForm)
            {
                auto* source = new Object();
                const auto& r = set.sourceRecording;
                source->setProperty ("name", set.sourceName);
                source->setProperty ("flag", set.sourceFlag);
                source->setProperty ("sampleRate", r.sampleRate);
                source->setProperty ("channels", (int) r.channelCount);
                source->setProperty ("bitsPerSample", (int) r.bitsPerSample);
                source->setProperty ("lengthInSamples", (juce::int64) r.lengthInSamples);
                source->setProperty ("values", juce::Array<juce::var> { r.firstValue, r.secondValue });
                o->setProperty ("source", source);
            }
            return o;
        }

        juce::var describeZone (const ZoneNode& node, const ToneColor& tone)
        {
            static const char* splits[] = { "none", "key", "velocity" };
            auto* o = new Object();
            o->setProperty ("keys", pair (node.keyLow, node.keyHigh));
            o->setProperty ("velocities", pair (node.velocityLow, node.velocityHigh));
            o->setProperty ("split", node.split >= 0 && node.split <= 2 ? splits[node.split] : "?");

            // Finds the zone's set by comparing addresses. A zone whose set is not in the list
            // keeps the empty var, which JSON shows as null.
            juce::var set;
            for (size_t i = 0; i < tone.partialSets.size(); ++i)
                if (tone.partialSets[i].get() == node.partialSet)
                    set = (int) i;
            o->setProperty ("set", set);

            // Children nest to the tree's full depth through recursion; a zone without any has no
            // children key.
            if (! node.children.empty())
            {
                juce::Array<juce::var> children;
                for (const auto& child : node.children)
                    children.add (describeZone (*child, tone));
                o->setProperty ("children", children);
            }
            return o;
        }
    }

    juce::var describe (const ToneColor& tone, bool sourceForm)
    {
        auto* o = new Object();
        o->setProperty ("format", sourceForm ? "tonesrc" : "tone");
        o->setProperty ("name", tone.name);
        auto* icon = new Object();
        icon->setProperty ("width", tone.icon.getWidth());
        icon->setProperty ("height", tone.icon.getHeight());
        o->setProperty ("icon", icon);

        juce::Array<juce::var> sets;
        // describeSet takes a reference, so each entry must point to a set.
        for (size_t i = 0; i < tone.partialSets.size(); ++i)
            sets.add (describeSet (*tone.partialSets[i], i, sourceForm));
        o->setProperty ("partialSets", sets);
        o->setProperty ("zones", describeZone (tone.rootZone, tone));
        return o;
    }
}

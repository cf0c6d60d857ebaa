/*
 * Builds spectral frames, partial sets and whole tones in memory. Each tone builder hands its sets
 * to the tone's partialSets, which own them, while the zones hold only raw pointers, so a set has
 * to stay in that list for as long as its zones are used. makeSine is makeHarmonicSet with one
 * partial and a fixed amplitude, wrapped by makeSingleZone.
 */
#include "ToneFixtures.h"

namespace ToneFixtures
{

SpectralBuffer makeFrame (float fundamental, const std::vector<Partial>& partials)
{
    SpectralBuffer frame;
    frame.resize (static_cast<uint32_t> (partials.size()));
    frame.fundamental = fundamental;
    float energy = 0.0f;
    for (size_t j = 0; j < partials.size(); ++j)
    {
        frame.amplitude[j] = partials[j].amplitude;
        frame.phase[j] = partials[j].phase;
        // The bin is fractional: 441 Hz gives 441 * 8192 / 44100 = 81.92. The omega below is in
        // radians per sample, about 0.0628 for the same partial.
        frame.bin[j] = partials[j].frequency * 8192.0f / 44100.0f;
        frame.omega[j] = 6.2831855f * partials[j].frequency / 44100.0f;
        energy += partials[j].amplitude * partials[j].amplitude;
    }
    frame.energy = energy;
    return frame;
}

std::unique_ptr<PartialSet> makeHarmonicSet (float f0, uint32_t partials, uint32_t frameCount,
                                             const std::function<float (uint32_t, uint32_t)>& amplitude)
{
    auto set = std::make_unique<PartialSet>();
    set->allocateFrames (frameCount);
    for (uint32_t i = 0; i < frameCount; ++i)
    {
        std::vector<Partial> ps;
        // The callback gets h from 0, so h = 0 is the fundamental. The phases repeat from run to
        // run but differ between neighbours: h = 5 gives 25 % 17 = 8, a phase of 2.96.
        for (uint32_t h = 0; h < partials; ++h)
            ps.push_back ({ f0 * static_cast<float> (h + 1), amplitude (i, h), 0.37f * static_cast<float> (h * h % 17) });
        set->frames[i] = makeFrame (f0, ps);
    }
    return set;
}

std::unique_ptr<ToneColor> makeSingleZone (std::unique_ptr<PartialSet> set)
{
    auto tone = std::make_unique<ToneColor>();
    // Taken before the move below, which leaves set null.
    tone->rootZone.partialSet = set.get();
    tone->partialSets.push_back (std::move (set));
    return tone;
}

std::unique_ptr<ToneColor> makeKeySplit (std::vector<KeyZone> zones)
{
    auto tone = std::make_unique<ToneColor>();
    tone->rootZone.split = ZoneNode::byKey;
    for (auto& z : zones)
    {
        auto child = std::make_unique<ZoneNode>();
        child->keyLow = z.low;
        child->keyHigh = z.high;
        child->partialSet = z.set.get();
        tone->rootZone.addChild (std::move (child));
        tone->partialSets.push_back (std::move (z.set));
    }
    return tone;
}

namespace
{
    void splitAround (ZoneNode& node, int key, int depth, PartialSet* set)
    {
        if (depth == 0)
        {
            node.partialSet = set;
            return;
        }
        node.split = ZoneNode::byKey;
        // Key 60 gives the ranges 0 to 58 and 62 to 127, leaving 59 to 61 uncovered. The next
        // level splits around 58 and 62, so key - 2 * depth must not fall below 0 nor key + 2 *
        // depth exceed 127, or the bounds leave the key range.
        for (const int edge : { key - 2, key + 2 })
        {
            auto child = std::make_unique<ZoneNode>();
            child->keyLow = static_cast<uint8_t> (edge < key ? 0 : edge);
            child->keyHigh = static_cast<uint8_t> (edge < key ? edge : 127);
            splitAround (*child, edge, depth - 1, set);
            node.addChild (std::move (child));
        }
    }
}

std::unique_ptr<ToneColor> makeNestedGaps (std::unique_ptr<PartialSet> set, int key, int depth)
{
    auto tone = std::make_unique<ToneColor>();
    splitAround (tone->rootZone, key, depth, set.get());
    tone->partialSets.push_back (std::move (set));
    return tone;
}

std::unique_ptr<ToneColor> makeSine (float f, float a, uint32_t frameCount)
{
    return makeSingleZone (makeHarmonicSet (f, 1, frameCount, [a] (uint32_t, uint32_t) { return a; }));
}

} // namespace ToneFixtures

#pragma once

#include "engine/tonecolor/ToneColor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Small in-memory tone colours for the synthesis tests.
namespace ToneFixtures
{
    struct Partial
    {
        float frequency; // Hz
        float amplitude;
        float phase;
    };

    // A frame of the given partials (bins and omegas for the 8192-point synthesis transform).
    SpectralBuffer makeFrame (float fundamental, const std::vector<Partial>& partials);

    // frameCount frames of `partials` harmonics of f0; amplitude (frame, harmonic) shapes them.
    std::unique_ptr<PartialSet> makeHarmonicSet (float f0, uint32_t partials, uint32_t frameCount,
                                                 const std::function<float (uint32_t, uint32_t)>& amplitude);

    // A tone colour whose root zone is one leaf playing `set` over all keys and velocities.
    std::unique_ptr<ToneColor> makeSingleZone (std::unique_ptr<PartialSet> set);

    // A tone colour split by key into leaves over [low, high] ranges, one set each.
    struct KeyZone
    {
        uint8_t low, high;
        std::unique_ptr<PartialSet> set;
    };
    std::unique_ptr<ToneColor> makeKeySplit (std::vector<KeyZone> zones);

    // A tone colour of one set whose zone tree crossfades `depth` times over at key: a key split
    // with a gap of three keys around it, each side split again around its near edge, and so on,
    // so that the key plays 2^depth equal shares of the set.
    std::unique_ptr<ToneColor> makeNestedGaps (std::unique_ptr<PartialSet> set, int key, int depth);

    // One sine partial of f Hz and amplitude a, constant over frameCount frames, no loop.
    std::unique_ptr<ToneColor> makeSine (float f, float a, uint32_t frameCount = 64);
}

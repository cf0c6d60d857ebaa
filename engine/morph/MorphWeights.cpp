/*
 * Converts between knob values, pad positions and mixing weights. Both knob conversions rest on
 * the spread, highest minus lowest, which measures the distance from an even mix; fromPosition
 * instead evaluates three linear functions and pulls outside points back by dropping negative
 * weights.
 */
#include "engine/morph/MorphWeights.h"

#include <algorithm>

namespace MorphWeights
{
    namespace
    {
        constexpr float evenWeight = 0.33333334f;

        // Sets weight i to 0 and rescales the other two to sum to 1.
        void dropNegative (Triple& w, int i) noexcept
        {
            if (w[(size_t) i] >= 0.0f)
                return;

            w[(size_t) i] = 0.0f;
            // The two indices after i, wrapping round: i = 1 gives 2 and 0.
            const auto j = (size_t) ((i + 1) % 3), k = (size_t) ((i + 2) % 3);
            const float sum = w[j] + w[k];
            w[j] /= sum;
            w[k] /= sum;
        }
    }

    Triple fromMorphing (const Triple& m) noexcept
    {
        const float lo = std::min ({ m[0], m[1], m[2] });
        const float hi = std::max ({ m[0], m[1], m[2] });
        const float spread = hi - lo;

        Triple w { evenWeight, evenWeight, evenWeight };

        if (spread > 0.0f)
        {
            // Positive here, since at least one knob lies above the lowest.
            const float sum = (m[0] - lo) + (m[1] - lo) + (m[2] - lo);
            for (size_t i = 0; i < 3; ++i)
                w[i] = (m[i] - lo) / sum;
        }

        // Knobs 0.5, 0.25, 0 have spread 0.5 and shares 2/3, 1/3, 0, which blend to 1/2, 1/3, 1/6.
        for (auto& weight : w)
            weight = (1.0f - spread) * evenWeight + spread * weight;

        return w;
    }

    Triple toMorphing (const Triple& w) noexcept
    {
        const float lo = std::min ({ w[0], w[1], w[2] });
        const float hi = std::max ({ w[0], w[1], w[2] });
        // fromMorphing leaves the lowest weight at (1 - spread) / 3, so this recovers the spread:
        // 1/6 gives 0.5.
        const float spread = 1.0f - 3.0f * lo;

        // Even weights have no direction to recover, and hi - lo would divide by zero below.
        if (! (spread > 0.0f) || ! (hi > lo))
            return { 0.5f, 0.5f, 0.5f };

        Triple m;
        // Weights 1/2, 1/3, 1/6 give knobs 0.75, 0.5, 0.25, with the same spread of 0.5.
        for (size_t i = 0; i < 3; ++i)
            m[i] = (1.0f - spread) * 0.5f + spread * (w[i] - lo) / (hi - lo);

        return m;
    }

    Triple fromPosition (float x, float y) noexcept
    {
        // The middle of the pad, (0.5, 0.5), gives about 0.25, 0.25 and 0.5.
        Triple w { -1.0416666f * (x - 0.788f) + 0.5208333f * (y - 0.596f),
                    1.0416666f * (x - 0.212f) + 0.5208333f * (y - 0.596f),
                   -1.0416666f * (y - 0.98f) };

        for (int i = 0; i < 3; ++i)
            dropNegative (w, i);

        if (w[0] > 1.0f)      return { 1.0f, 0.0f, 0.0f };
        if (w[1] > 1.0f)      return { 0.0f, 1.0f, 0.0f };
        if (w[2] > 1.0f)      return { 0.0f, 0.0f, 1.0f };
        return w;
    }
}

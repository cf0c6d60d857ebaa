/*
 * Checks the conversions between three morph knobs, three weights that sum to one, and a position
 * on a triangular pad. Tables of inputs and expected triples drive the tests, and a round trip
 * shows that knobs computed from weights lead back to the same weights. Further cases feed in
 * weights with a wrong sum and positions outside the triangle.
 */
#include "engine/morph/MorphWeights.h"

#include <gtest/gtest.h>

namespace
{
    constexpr float third = 1.0f / 3.0f;

    void expectTriple (const MorphWeights::Triple& actual, const MorphWeights::Triple& expected,
                       const char* what)
    {
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-4f) << what << ", weight " << "ABC"[i];
        // The tighter limit on the sum catches a drift that three weights, each within its own
        // tolerance, could add up to.
        EXPECT_NEAR (actual[0] + actual[1] + actual[2], 1.0f, 1.0e-5f) << what;
    }

    struct Case
    {
        const char* what;
        MorphWeights::Triple input;
        MorphWeights::Triple expected;
    };
}

TEST (MorphWeights, KnobsGiveWeights)
{
    // The expected values follow from the spread between highest and lowest knob. For 0.6, 0.4,
    // 0.4 the spread is 0.2; what exceeds the lowest knob belongs to A alone, so A gets 0.2 * 1 +
    // 0.8 / 3 = 0.46667 and the others 0.8 / 3 = 0.26667. Equal knobs have no spread and give
    // thirds.
    const Case cases[] = {
        { "full, half, none",    { 1.0f, 0.5f, 0.0f }, { 2.0f / 3.0f, third, 0.0f } },
        { "small spread",        { 0.6f, 0.4f, 0.4f }, { 0.46667f, 0.26667f, 0.26667f } },
        { "three equal, high",   { 0.9f, 0.9f, 0.9f }, { third, third, third } },
        { "three equal, zero",   { 0.0f, 0.0f, 0.0f }, { third, third, third } },
        { "only A",              { 1.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } },
        { "only C",              { 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f } },
    };

    for (const auto& c : cases)
        expectTriple (MorphWeights::fromMorphing (c.input), c.expected, c.what);
}

TEST (MorphWeights, WeightsGiveKnobsThatGiveThemBack)
{
    // Any three equal knobs give even weights, so the way back has to settle on one height: 0.5.
    const Case cases[] = {
        { "even",        { third, third, third }, { 0.5f, 0.5f, 0.5f } },
        { "A and B",     { 0.5f, 0.5f, 0.0f },    { 1.0f, 1.0f, 0.0f } },
        { "only A",      { 1.0f, 0.0f, 0.0f },    { 1.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        const auto knobs = MorphWeights::toMorphing (c.input);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (knobs[i], c.expected[i], 1.0e-5f) << c.what << ", knob " << "ABC"[i];
    }

    for (const MorphWeights::Triple w : { MorphWeights::Triple { 0.2f, 0.3f, 0.5f },
                                          MorphWeights::Triple { 0.7f, 0.1f, 0.2f },
                                          MorphWeights::Triple { 0.0f, 0.25f, 0.75f } })
        expectTriple (MorphWeights::fromMorphing (MorphWeights::toMorphing (w)), w, "round trip");
}

TEST (MorphWeights, WeightsThatDoNotSumToOneStayFinite)
{
    const auto knobs = MorphWeights::toMorphing ({ 0.2f, 0.2f, 0.2f });
    // An exact comparison, which a NaN or an infinity fails as well.
    for (auto k : knobs)
        EXPECT_EQ (k, 0.5f);
}

TEST (MorphWeights, PadPositionGivesWeights)
{
    struct PositionCase { const char* what; float x, y; MorphWeights::Triple expected; };
    // A is at (0.02, 0.98), B at (0.98, 0.98) and C at (0.5, 0.02), so the centre has y = 1.98 / 3
    // = 0.66. Outside the triangle, negative weights become zero and the rest is rescaled: (0, 0)
    // gives about 0.510, -0.531 and 1.021, and without B that is 0.510 / 1.531 = 1/3 and 2/3.
    const PositionCase cases[] = {
        { "corner A",          0.02f, 0.98f, { 1.0f, 0.0f, 0.0f } },
        { "corner B",          0.98f, 0.98f, { 0.0f, 1.0f, 0.0f } },
        { "corner C",          0.5f,  0.02f, { 0.0f, 0.0f, 1.0f } },
        { "centre",            0.5f,  0.66f, { third, third, third } },
        { "inside",            0.5f,  0.5f,  { 0.25f, 0.25f, 0.5f } },
        { "outside, top left", 0.0f,  0.0f,  { third, 0.0f, 2.0f / 3.0f } },
        { "below edge AB",     0.5f,  1.0f,  { 0.5f, 0.5f, 0.0f } },
        { "far beyond A",     -3.0f,  3.0f,  { 1.0f, 0.0f, 0.0f } },
        { "far beyond B",      4.0f,  3.0f,  { 0.0f, 1.0f, 0.0f } },
        { "far above C",       0.5f, -5.0f,  { 0.0f, 0.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        const auto w = MorphWeights::fromPosition (c.x, c.y);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR (w[i], c.expected[i], 1.0e-4f) << c.what << ", weight " << "ABC"[i];
            // The tolerance above would let a tiny negative weight pass; this does not.
            EXPECT_GE (w[i], 0.0f) << c.what;
        }
    }
}

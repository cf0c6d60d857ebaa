/*
 * Checks how a tree of key and velocity zones turns one key and velocity into weighted partial
 * sets, and how the list receiving them limits and rescales its slots. Small builders make leaves
 * and splits whose sources point into one shared array, so a test recognises a source by its
 * address. The trees go into a table of lookup cases, which one parameterised test runs through
 * collectSources. Separate tests cover the order of children, full slots and the starting state of
 * a tone colour.
 */
#include "engine/tonecolor/ToneColor.h"
#include "engine/tonecolor/PartialSet.h"
#include "engine/tonecolor/ZoneNode.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // The tests neither fill nor read these sets; they serve as four distinct addresses that
    // outlive the trees built and dropped inside a test.
    std::array<PartialSet, 4> sets;

    struct Range
    {
        uint8_t low, high;
    };

    // A negative set gives a leaf without a source. Other values index sets unchecked, so they
    // must stay below 4.
    std::unique_ptr<ZoneNode> leaf (Range keys, Range velocities, int set)
    {
        auto node = std::make_unique<ZoneNode>();
        node->keyLow = keys.low;
        node->keyHigh = keys.high;
        node->velocityLow = velocities.low;
        node->velocityHigh = velocities.high;
        node->partialSet = set < 0 ? nullptr : &sets[(size_t) set];
        return node;
    }

    std::unique_ptr<ZoneNode> splitNode (int32_t split, Range keys, Range velocities,
                                         std::vector<std::unique_ptr<ZoneNode>> children)
    {
        // Passing -1 leaves the split node without a source of its own. The split is set before
        // the loop, so addChild runs on a node that already has its final split.
        auto node = leaf (keys, velocities, -1);
        node->split = split;
        for (auto& child : children)
            node->addChild (std::move (child));
        return node;
    }

    // A braced initializer list cannot hand over move-only pointers, so the nodes are taken by
    // value and moved in one by one, in argument order. Callers pass temporaries or use std::move.
    template <typename... Nodes>
    std::vector<std::unique_ptr<ZoneNode>> list (Nodes... nodes)
    {
        std::vector<std::unique_ptr<ZoneNode>> result;
        (result.push_back (std::move (nodes)), ...);
        return result;
    }

    constexpr Range all { 0, 127 };

    // Keys 60 to 63 belong to neither child; the crossfade cases aim at that gap.
    std::unique_ptr<ZoneNode> keySplitWithGap()
    {
        return splitNode (ZoneNode::byKey, all, all, list (leaf ({ 0, 59 }, all, 0), leaf ({ 64, 127 }, all, 1)));
    }

    std::unique_ptr<ZoneNode> velocitySplit (int lowSet, int highSet)
    {
        return splitNode (ZoneNode::byVelocity, all, all,
                          list (leaf (all, { 0, 63 }, lowSet), leaf (all, { 100, 127 }, highSet)));
    }

    // Narrows the keys of two velocity splits, so a key gap of 60 to 63 sits above velocity gaps
    // of 64 to 99 and one lookup can reach four leaves.
    std::unique_ptr<ZoneNode> nestedSplits()
    {
        auto low = velocitySplit (0, 1);
        low->keyLow = 0;
        low->keyHigh = 59;
        auto high = velocitySplit (2, 3);
        high->keyLow = 64;
        high->keyHigh = 127;
        return splitNode (ZoneNode::byKey, all, all, list (std::move (low), std::move (high)));
    }

    struct Expected
    {
        int set;
        float weight;
    };

    struct LookupCase
    {
        std::string name;
        // A plain function pointer keeps the case copyable, which a tree held by unique_ptr would
        // not. Lambdas used here must therefore capture nothing.
        std::unique_ptr<ZoneNode> (*tree)();
        uint8_t key, velocity;
        std::vector<Expected> expected;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // LookupCase.
    void PrintTo (const LookupCase& c, std::ostream* os) { *os << c.name; }
}

class ZoneLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P (ZoneLookup, FindsWeightedSources)
{
    const auto& c = GetParam();
    const auto tree = c.tree();
    ZoneSourceList out;
    out.add ({ &sets[3], 0.5f, 9 }); // an earlier entry must stay untouched

    const auto added = tree->collectSources (c.key, c.velocity, out, 2);

    // The counts are asserted, not just expected, because the loop below indexes out by them.
    ASSERT_EQ (added, c.expected.size());
    ASSERT_EQ (out.size(), 1 + added);
    EXPECT_EQ (out[0].weight, 0.5f);
    for (size_t i = 0; i < c.expected.size(); ++i)
    {
        const auto& entry = out[(uint32_t) i + 1];
        EXPECT_EQ (entry.partialSet, &sets[(size_t) c.expected[i].set]) << "entry " << i;
        EXPECT_NEAR (entry.weight, c.expected[i].weight, 1e-6) << "entry " << i;
        EXPECT_EQ (entry.slot, 2);
    }
}

// A weight in a gap comes from the distance to the opposite edge: key 61 between 59 and 64 gives
// the lower child (64 - 61) / 5 = 0.6 and the upper (61 - 59) / 5 = 0.4. Nested gaps multiply
// their weights. An empty neighbour leaves the other's 0.4 as it is, not scaled up to 1. In the
// last case the same formula gives the upper child (66 - 70) / 10 = -0.4, and 0 is expected. The
// names become test names, so they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Trees, ZoneLookup,
    ::testing::Values (
        LookupCase { "gap_crossfades", keySplitWithGap, 61, 100, { { 0, 0.6f }, { 1, 0.4f } } },
        LookupCase { "inside_lower_child", keySplitWithGap, 59, 100, { { 0, 1.0f } } },
        LookupCase { "inside_upper_child", keySplitWithGap, 70, 0, { { 1, 1.0f } } },
        LookupCase { "below_first_child", [] { return splitNode (ZoneNode::byKey, all, all, list (leaf ({ 36, 59 }, all, 0), leaf ({ 64, 96 }, all, 1))); }, 30, 64, {} },
        LookupCase { "above_last_child", [] { return splitNode (ZoneNode::byKey, all, all, list (leaf ({ 36, 59 }, all, 0), leaf ({ 64, 96 }, all, 1))); }, 100, 64, {} },
        LookupCase { "outside_the_root", [] { return leaf ({ 20, 100 }, { 1, 127 }, 0); }, 10, 64, {} },
        LookupCase { "velocity_outside_the_root", [] { return leaf ({ 20, 100 }, { 1, 127 }, 0); }, 50, 0, {} },
        LookupCase { "velocity_gap", [] { return velocitySplit (0, 1); }, 60, 80, { { 0, 20.0f / 37 }, { 1, 17.0f / 37 } } },
        LookupCase { "leaf_without_source", [] { return leaf (all, all, -1); }, 60, 64, {} },
        LookupCase { "gap_next_to_an_empty_leaf", [] { return splitNode (ZoneNode::byKey, all, all, list (leaf ({ 0, 59 }, all, -1), leaf ({ 64, 127 }, all, 1))); }, 61, 64, { { 1, 0.4f } } },
        LookupCase { "nested_gaps_give_four", nestedSplits, 61, 80,
                     { { 0, 0.6f * 20 / 37 }, { 1, 0.6f * 17 / 37 }, { 2, 0.4f * 20 / 37 }, { 3, 0.4f * 17 / 37 } } },
        LookupCase { "nested_hit", nestedSplits, 10, 110, { { 1, 1.0f } } },
        LookupCase { "unknown_split", [] { auto n = leaf (all, all, 0); n->split = 3; return n; }, 60, 64, {} },
        // Children that do not span the parent's velocities would give a weight below 0.
        LookupCase { "weights_stay_within_0_to_1",
                     [] { return splitNode (ZoneNode::byKey, all, all, list (leaf ({ 0, 70 }, { 0, 63 }, 0), leaf ({ 80, 127 }, all, 1))); },
                     66, 100, { { 1, 0.0f } } }),
    [] (const auto& testCase) { return testCase.param.name; });

TEST (ZoneNode, ChildrenAreFiledByTheirLowBoundLastAddedFirst)
{
    auto node = splitNode (ZoneNode::byKey, all, all, {});
    // Pairs of low key and set. The list grows as 0, then 1 0, then 1 2 0, then 1 2 0 3, since a
    // new child goes ahead of one with an equal low bound.
    const std::array<std::pair<uint8_t, int>, 4> added { { { 30, 0 }, { 0, 1 }, { 30, 2 }, { 90, 3 } } };
    for (auto [low, set] : added)
        node->addChild (leaf ({ low, 127 }, all, set));

    const std::array<int, 4> order { 1, 2, 0, 3 };
    ASSERT_EQ (node->children.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ (node->children[i]->partialSet, &sets[(size_t) order[i]]) << i;
}

TEST (ZoneNode, SortIsStableAndFollowsTheSplit)
{
    for (auto split : { ZoneNode::byKey, ZoneNode::byVelocity })
    {
        ZoneNode node;
        node.split = split;
        for (auto [low, set] : { std::pair { 60, 0 }, { 0, 1 }, { 30, 2 }, { 0, 3 } })
        {
            // Children differ just in the bound that matches the split. Sorting by the other
            // bound, 0 for all four, would leave the order 0, 1, 2, 3 and fail.
            auto child = leaf (all, all, set);
            (split == ZoneNode::byKey ? child->keyLow : child->velocityLow) = (uint8_t) low;
            // Pushed directly, because addChild would already file them in order.
            node.children.push_back (std::move (child));
        }
        node.sortChildren();

        const std::array<int, 4> order { 1, 3, 2, 0 };
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ (node.children[i]->partialSet, &sets[(size_t) order[i]]) << split << " " << i;
    }

    // With the split left at its default, the child starting at 60 stays ahead of the one starting
    // at 0.
    ZoneNode unsplit;
    unsplit.children.push_back (leaf ({ 60, 127 }, all, 0));
    unsplit.children.push_back (leaf ({ 0, 127 }, all, 1));
    unsplit.sortChildren();
    EXPECT_EQ (unsplit.children[0]->partialSet, &sets[0]);
}

TEST (ZoneNode, AFullSlotTakesNoMoreSourcesAndTheOthersStillDo)
{
    ZoneSourceList out;
    for (uint32_t i = 0; i < ZoneSourceList::slotCapacity; ++i)
        ASSERT_TRUE (out.add ({ &sets[0], 0.05f, 0 }));

    EXPECT_FALSE (out.add ({ &sets[1], 1.0f, 0 }));
    EXPECT_FALSE (out.add ({ &sets[1], 1.0f, -4 })) << "a slot below 0 counts as slot 0";
    // Entries point into sets, not at nodes, so they stay valid once the temporary tree is gone.
    // The result counts stored entries, hence 0 for the full slot.
    EXPECT_EQ (keySplitWithGap()->collectSources (61, 64, out, 0), 0u);
    EXPECT_EQ (keySplitWithGap()->collectSources (61, 64, out, 2), 2u);
    ASSERT_EQ (out.size(), ZoneSourceList::slotCapacity + 2);
    for (uint32_t i = 0; i < ZoneSourceList::slotCapacity; ++i)
        EXPECT_EQ (out[i].weight, 0.05f);

    // Only the slot that refused an entry is rescaled, to a sum of 1.
    out.renormaliseFullSlots();
    // Twelve weights of 0.05 sum to 0.6, and 0.05 / 0.6 = 1/12. This literal and the indices 12
    // and 13 below assume a slotCapacity of 12.
    for (uint32_t i = 0; i < ZoneSourceList::slotCapacity; ++i)
        EXPECT_NEAR (out[i].weight, 1.0f / 12.0f, 1e-7f);
    EXPECT_NEAR (out[12].weight, 0.6f, 1e-6f);
    EXPECT_NEAR (out[13].weight, 0.4f, 1e-6f);

    // Every slot full holds the whole capacity; clearing starts every slot afresh.
    for (int32_t slot : { 1, 2 })
        while (out.add ({ &sets[0], 1.0f, slot }))
            ;
    EXPECT_EQ (out.size(), ZoneSourceList::capacity);
    out.clear();
    EXPECT_TRUE (out.add ({ &sets[0], 0.5f, 0 }));
    out.renormaliseFullSlots();
    // A refusal remembered across clear() would have rescaled this lone 0.5 to 1.
    EXPECT_EQ (out[0].weight, 0.5f);
}

TEST (ToneColor, StartsEmptyWithARootOverEveryKeyAndVelocity)
{
    ToneColor tone;
    EXPECT_TRUE (tone.partialSets.empty());
    EXPECT_TRUE (tone.name.isEmpty());
    EXPECT_FALSE (tone.icon.isValid());
    EXPECT_EQ (tone.voiceCount.load(), 0);
    const auto& root = tone.rootZone;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ ((std::array<uint8_t, 4> { root.keyLow, root.keyHigh, root.velocityLow, root.velocityHigh }),
               (std::array<uint8_t, 4> { 0, 127, 0, 127 }));
    EXPECT_EQ (root.split, ZoneNode::leaf);
    EXPECT_EQ (root.partialSet, nullptr);
    EXPECT_TRUE (root.children.empty());
}

/*
 * Builds small ToneColorIdTree instances by hand and checks two lookups on them: the exact one,
 * and the closest one, which falls back to a neighbour. Identifiers are paths whose parts are
 * joined by "*", and 0 stands for no match. The tests share a table-driven helper, whose rows read
 * as identifier, closest result, exact result.
 */
#include "engine/catalogue/ToneColorIdTree.h"

#include <gtest/gtest.h>

namespace
{
    struct Lookup
    {
        const char* identifier;
        int closest;
        int exact;
    };

    void expectLookups (const ToneColorIdTree& tree, std::initializer_list<Lookup> lookups)
    {
        for (const auto& lookup : lookups)
        {
            // The identifier is streamed into both checks because a failure inside this loop would
            // otherwise not say which row it belongs to.
            EXPECT_EQ (tree.findClosest (lookup.identifier), lookup.closest) << lookup.identifier;
            EXPECT_EQ (tree.findExact (lookup.identifier), lookup.exact) << lookup.identifier;
        }
    }
}

TEST (ToneColorIdTree, SiblingsAndTheDeepestFolderFallback)
{
    ToneColorIdTree tree;
    tree.insert ("A*X*a.tone", 1);
    tree.insert ("A*X*b.tone", 2);
    tree.insert ("A*Z*q.tone", 3);

    expectLookups (tree, {
        { "A*X*a.tone", 1, 1 },
        { "A*X*b.tone", 2, 2 },
        { "A*X*c.tone", 1, 0 },   // first below the deepest matching folder
        { "A*Y*c.tone", 1, 0 },   // everything below A, X first
        { "A*Z*q.tone", 3, 3 },
        { "A*Z*r.tone", 3, 0 },   // a single leaf is reached early
        { "B*X*a.tone", 0, 0 },   // unknown root
        { "", 0, 0 },
        { "A", 1, 0 },
        { "A*X", 1, 0 },
    });
}

TEST (ToneColorIdTree, SingleLeafIsFoundByAnyContinuation)
{
    ToneColorIdTree tree;
    tree.insert ("A*X*a.tone", 1);
    // With one leaf, "A*Z" and a path running on past the leaf both still resolve to 1, but the
    // root must match: "C" gives 0.
    expectLookups (tree, { { "A*Z", 1, 0 }, { "A*X*a.tone", 1, 1 }, { "A*X*a.tone*more", 1, 0 }, { "C", 0, 0 } });
}

TEST (ToneColorIdTree, FirstRegistrationOfAnIdentifierStays)
{
    ToneColorIdTree tree;
    tree.insert ("A*X*a.tone", 1);
    // Indices 2 and then 4 are offered for a taken identifier; the second attempt comes after a
    // sibling was added, when the folder has already branched.
    tree.insert ("A*X*a.tone", 2);
    tree.insert ("A*X*b.tone", 3);
    tree.insert ("A*X*a.tone", 4);
    expectLookups (tree, { { "A*X*a.tone", 1, 1 }, { "A*X*b.tone", 3, 3 } });
}

TEST (ToneColorIdTree, EmptyTreeFindsNothing)
{
    ToneColorIdTree tree;
    expectLookups (tree, { { "", 0, 0 }, { "A*X*a.tone", 0, 0 } });
}

TEST (ToneColorIdTree, IdentifierIsThePathWithoutLeadingSeparator)
{
    EXPECT_EQ (ToneColorIdTree::identifierOf (juce::File ("/opt/Morvellan/Factory/Bowed.tone")),
               "opt*Morvellan*Factory*Bowed.tone");

    // A stored identifier from another machine's root resolves to nothing, not to a neighbour.
    ToneColorIdTree tree;
    tree.insert (ToneColorIdTree::identifierOf (juce::File ("/opt/Morvellan/Factory/Bowed.tone")), 1);
    EXPECT_EQ (tree.findClosest ("C:*Program Files*Morvellan*Factory*Bowed.tone"), 0);
    EXPECT_EQ (tree.findClosest ("*opt*Morvellan*Factory*Bowed.tone"), 0);
    EXPECT_EQ (tree.findClosest ("opt*Morvellan*Factory*Gone.tone"), 1);
}

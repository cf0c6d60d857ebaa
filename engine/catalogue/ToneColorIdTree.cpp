/*
 * Keeps catalogue indices in a tree of "*"-separated segments, splitting a leaf only when a
 * different identifier reaches it. Insertion and lookup walk down the same way, cutting off one
 * leading segment per level and carrying the rest along. Both lookups judge the outcome of that
 * descent: the exact one insists on an equal rest, the closest one settles for a neighbour.
 */
#include "engine/catalogue/ToneColorIdTree.h"

namespace
{
    struct Split
    {
        juce::String head, rest;
    };

    Split split (const juce::String& text)
    {
        const auto star = text.indexOfChar ('*');
        if (star < 0)
            return { text, {} };
        return { text.substring (0, star), text.substring (star + 1) };
    }
}

ToneColorIdTree::ToneColorIdTree()
    : children (std::make_unique<std::map<juce::String, std::unique_ptr<ToneColorIdTree>>>())
{
}

ToneColorIdTree::ToneColorIdTree (const juce::String& leafText, int leafIndex)
    : text (leafText), index (leafIndex)
{
}

void ToneColorIdTree::insert (const juce::String& identifier, int newIndex)
{
    auto* node = this;
    auto remaining = identifier;
    for (;;)
    {
        if (node->isLeaf())
        {
            if (node->text == remaining)
                return;
            // The leaf becomes an inner node and its old text moves one segment down. With
            // "opt*A*x" stored as 1, adding "opt*A*y" first puts "x" under "A", then splits "A" in
            // the next round into the leaves "x" and "y", both with an empty rest.
            auto [head, rest] = split (node->text);
            node->children = std::make_unique<std::map<juce::String, std::unique_ptr<ToneColorIdTree>>>();
            node->children->emplace (head, std::unique_ptr<ToneColorIdTree> (new ToneColorIdTree (rest, node->index)));
            node->text = {};
            node->index = 0;
        }

        auto [head, rest] = split (remaining);
        const auto child = node->children->find (head);
        if (child == node->children->end())
        {
            node->children->emplace (head, std::unique_ptr<ToneColorIdTree> (new ToneColorIdTree (rest, newIndex)));
            return;
        }
        node = child->second.get();
        remaining = rest;
    }
}

ToneColorIdTree::Descent ToneColorIdTree::descend (const juce::String& identifier) const
{
    Descent d { this, identifier, true };
    while (! d.node->isLeaf())
    {
        auto [head, rest] = split (d.remaining);
        const auto child = d.node->children->find (head);
        if (child == d.node->children->end())
        {
            d.reachedLeaf = false;
            break;
        }
        d.node = child->second.get();
        d.remaining = rest;
    }
    return d;
}

int ToneColorIdTree::findExact (const juce::String& identifier) const
{
    const auto d = descend (identifier);
    return d.reachedLeaf && d.node->text == d.remaining ? d.node->index : 0;
}

int ToneColorIdTree::findClosest (const juce::String& identifier) const
{
    const auto d = descend (identifier);
    // A leaf counts even when its rest differs: with the single leaf "A*x" below "opt", looking up
    // "opt*B*z" gives that leaf's index.
    if (d.reachedLeaf)
        return d.node->index;
    return d.node == this ? 0 : d.node->firstIndexBelow();
}

int ToneColorIdTree::firstIndexBelow() const
{
    if (isLeaf())
        return index;
    for (const auto& [segment, child] : *children)
        if (const auto found = child->firstIndexBelow(); found != 0)
            return found;
    return 0;
}

juce::String ToneColorIdTree::identifierOf (const juce::File& file)
{
    auto identifier = file.getFullPathName().replaceCharacter ('/', '*').replaceCharacter ('\\', '*');
    // A path can begin with more than one separator, as network paths do, hence the loop.
    while (identifier.startsWithChar ('*'))
        identifier = identifier.substring (1);
    return identifier;
}

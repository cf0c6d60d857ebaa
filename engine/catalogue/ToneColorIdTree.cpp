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

int ToneColorIdTree::findExact (const juce::String& identifier) const
{
    const auto* node = this;
    auto remaining = identifier;
    while (! node->isLeaf())
    {
        auto [head, rest] = split (remaining);
        const auto child = node->children->find (head);
        if (child == node->children->end())
            return 0;
        node = child->second.get();
        remaining = rest;
    }
    return node->text == remaining ? node->index : 0;
}

int ToneColorIdTree::findClosest (const juce::String& identifier) const
{
    const auto* node = this;
    auto remaining = identifier;
    while (! node->isLeaf())
    {
        auto [head, rest] = split (remaining);
        const auto child = node->children->find (head);
        if (child == node->children->end())
            return node == this ? 0 : node->firstIndexBelow();
        node = child->second.get();
        remaining = rest;
    }
    return node->index;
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
    while (identifier.startsWithChar ('*'))
        identifier = identifier.substring (1);
    return identifier;
}

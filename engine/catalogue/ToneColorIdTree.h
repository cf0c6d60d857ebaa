#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <memory>

// The identifiers of the catalogue's tone colours, as a tree of path segments ("opt", "Morvellan",
// ..., "Bowed.tone"), so that an identifier of a file that is no longer installed still finds a
// tone colour below the deepest folder that holds some. A tone colour stays one leaf, holding the
// rest of its identifier, until a second identifier shares its leading segments.
class ToneColorIdTree
{
public:
    // An inner node with no children (the root).
    ToneColorIdTree();

    // Adds identifier text with its catalogue index; the first registration of a text stays.
    void insert (const juce::String& identifier, int index);

    // The index of exactly this identifier, or 0.
    int findExact (const juce::String& identifier) const;

    // The index of this identifier, or of the first tone colour (in segment order) below the
    // deepest node that the identifier reaches; 0 when its first segment matches nothing.
    int findClosest (const juce::String& identifier) const;

    // Identifier text of a file: the full path, separators replaced by "*", no leading empty segment.
    static juce::String identifierOf (const juce::File& file);

private:
    ToneColorIdTree (const juce::String& text, int index);

    bool isLeaf() const { return children == nullptr; }
    int firstIndexBelow() const;

    // Where the identifier's segments lead: the last node they match, what is left of the
    // identifier there, and whether that node is a leaf.
    struct Descent
    {
        const ToneColorIdTree* node;
        juce::String remaining;
        bool reachedLeaf;
    };
    Descent descend (const juce::String& identifier) const;

    juce::String text; // in a leaf: the rest of an identifier below this node
    int index = 0;     // in a leaf: the catalogue index
    std::unique_ptr<std::map<juce::String, std::unique_ptr<ToneColorIdTree>>> children;

    JUCE_DECLARE_NON_COPYABLE (ToneColorIdTree)
};

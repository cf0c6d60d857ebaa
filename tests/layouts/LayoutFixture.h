#pragma once

#include "layouts/ComponentLayout.h"

#include <map>

namespace LayoutTesting
{

/** Assembles layout bytes field by field, little-endian, independently of the layout writer. */
class LayoutBytes
{
public:
    LayoutBytes& i32 (int v)             { return append (juce::ByteOrder::swapIfBigEndian ((juce::uint32) v)); }
    LayoutBytes& colour (juce::uint32 v) { return i32 ((int) v); }
    LayoutBytes& f32 (float v)           { juce::uint32 bits; memcpy (&bits, &v, 4); return i32 ((int) bits); }
    LayoutBytes& f64 (double v)          { return append (juce::ByteOrder::swapIfBigEndian ([v] { juce::uint64 b; memcpy (&b, &v, 8); return b; }())); }
    LayoutBytes& boolean (bool v)        { return raw ({ (juce::uint8) (v ? 1 : 0) }); }
    LayoutBytes& str (const char* s)     { data.append (s, strlen (s) + 1); return *this; }
    LayoutBytes& raw (std::initializer_list<juce::uint8> bytes)
    {
        for (auto b : bytes)
            data.append (&b, 1);
        return *this;
    }

    LayoutBytes& root (int w, int h) { return i32 (w).i32 (h); }
    LayoutBytes& header (int type, int x, int y, int w, int h, const char* name, int focusOrder = 0)
    {
        return i32 (type).i32 (x).i32 (y).i32 (w).i32 (h).i32 (focusOrder).str (name);
    }

    juce::MemoryBlock block() const { return data; }
    size_t size() const { return data.getSize(); }

private:
    template <typename T>
    LayoutBytes& append (T value) { data.append (&value, sizeof (value)); return *this; }

    juce::MemoryBlock data;
};

/** Layouts and images held in memory, looked up by exact name; counts what was opened. */
class MemoryResources : public Morvellan::Resources::LayoutResources
{
public:
    void addLayout (const juce::String& name, const LayoutBytes& bytes) { addLayout (name, bytes.block()); }
    void addLayout (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        // Not assigned: assigning an empty MemoryBlock passes null to memcpy.
        layouts.erase (name);
        layouts.emplace (name, bytes);
    }
    void addImage (const juce::String& name, const juce::Image& image) { images[name] = image; }

    std::unique_ptr<juce::InputStream> openLayout (const juce::String& name) override
    {
        ++opened;
        auto found = layouts.find (name);
        if (found == layouts.end())
            return nullptr;
        return std::make_unique<juce::MemoryInputStream> (found->second, false);
    }

    juce::Image getImage (const juce::String& name) override
    {
        auto found = images.find (name);
        return found != images.end() ? found->second : juce::Image();
    }

    int opened = 0;

private:
    std::map<juce::String, juce::MemoryBlock> layouts;
    std::map<juce::String, juce::Image> images;
};

/** A parent that deletes the children a load created, as the real owners do. */
struct OwningParent : juce::Component
{
    ~OwningParent() override { deleteAllChildren(); }
};

} // namespace LayoutTesting

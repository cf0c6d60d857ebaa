#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Morvellan::Resources
{

/** Where a layout load takes its layouts and images from. */
class LayoutResources
{
public:
    virtual ~LayoutResources() = default;

    /** The bytes of the COMPONENT resource of that name, or null when there is none. */
    virtual std::unique_ptr<juce::InputStream> openLayout (const juce::String& name) = 0;

    /** The IMAGE resource of that name; an empty image when there is none. */
    virtual juce::Image getImage (const juce::String& name) = 0;
};

/** Builds a parent's children from a binary layout description.

    The parent is sized to the layout's root size; each record finds the parent's direct child of
    its name or creates one of the record's class, configures it and places it. A child of the
    record's name but of another class, and data that is not a well-formed layout, end the load
    with false; children configured before the failing record stay as they are. */
class ComponentLayout
{
public:
    /** Sub-layouts nest at most this deep; deeper ones (a layout that includes itself) are not loaded. */
    static constexpr int maxNesting = 8;
    /** One load reads at most this many layouts, sub-layouts included. */
    static constexpr int maxLoads = 64;
    /** Coordinates and sizes of a layout lie within ±maxExtent. */
    static constexpr int maxExtent = 1 << 20;

    /** False when there is no layout of that name (the parent is left untouched) or when a record
        could not be applied. */
    static bool load (LayoutResources& resources, juce::Component& parent, const juce::String& name);
};

} // namespace Morvellan::Resources

#pragma once

#include <juce_core/juce_core.h>

namespace Morvellan::Tools
{

/** Turns the readable source of a layout (JSON) into the binary layout the loader reads.

    A source holds "width", "height" and "records"; each record has "type" (a record type name
    such as "slider" or "image"), "name", "bounds" [x, y, width, height], an optional
    "focusOrder", an optional "body" naming a shared body whose fields it takes, and its own
    fields, which win over the body's. Every field of the record type must be given. */
class LayoutWriter
{
public:
    /** bodies: an object of named field sets that records refer to with "body". */
    explicit LayoutWriter (juce::var bodies);

    /** The layout's bytes, or a failed result naming the record and field at fault. */
    juce::Result write (const juce::var& source, juce::MemoryBlock& bytes) const;

    /** Reads Bodies.json from the folder and writes every other NAME.json of it into
        outputFolder/NAME.layout. */
    static juce::Result writeFolder (const juce::File& sourceFolder, const juce::File& outputFolder);

    /** The bytes of one layout of the source folder, as writeFolder would write them. */
    static juce::Result writeOne (const juce::File& sourceFolder, const juce::String& name, juce::MemoryBlock& bytes);

private:
    juce::var bodies;
};

} // namespace Morvellan::Tools

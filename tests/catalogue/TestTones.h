#pragma once

#include "engine/tonecolor/ToneColor.h"

#include <juce_core/juce_core.h>

// Small tone files for catalogue tests, made with the tone-file writer.
namespace TestTones
{
    enum class Fault
    {
        none,
        badMagic,            // not a data file at all
        wrongHeaderVersion,  // a ".tone" header of version 1
        zoneOutOfRange,      // header fine, zone tree names a partial set that is not there
    };

    // A short, valid tone colour of that name: one partial set, a few frames, a plain icon.
    std::unique_ptr<ToneColor> makeToneColor (const juce::String& name);

    // Writes a ".tone" (or, with sourceForm, a ".tonesrc" with a FLAC recording) at file.
    bool write (const juce::File& file, const juce::String& name, Fault fault = Fault::none, bool sourceForm = false);

    // A 4 x 4 PNG.
    bool writeIcon (const juce::File& file);
}

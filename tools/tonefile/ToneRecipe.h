#pragma once

#include "tools/tonefile/ToneFileWriter.h"

#include <juce_core/juce_core.h>

#include <memory>

// Tone colours described as data: a JSON recipe of partial sets whose frames are synthesised
// from spectral rules (harmonics, tilt, formants, envelopes, motion, a noise cluster), a zone
// tree, an icon and the way the chunks are stored. The format is documented in README.md.
namespace ToneRecipe
{
    struct Built
    {
        std::unique_ptr<ToneColor> toneColor;
        ToneFileWriter::Options options;
    };

    // Builds the tone colour a recipe describes. Relative paths in the recipe (an icon file) are
    // taken from baseFolder. On error the result is a failure naming the problem.
    juce::Result build (const juce::var& recipe, const juce::File& baseFolder, Built& out);
    juce::Result build (const juce::File& recipeFile, Built& out);

    // Reads the recipe file and writes the tone file it describes.
    juce::Result writeToneFile (const juce::File& recipeFile, const juce::File& destination);
}

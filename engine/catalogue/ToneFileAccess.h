#pragma once

#include "engine/tonecolor/ToneColor.h"

#include <juce_core/juce_core.h>
#include <functional>

// The catalogue's way into the tone-file readers: which reader fits a file, and how a file or a
// stream is opened for it. Every function reports success; a failed read leaves a partly
// filled tone colour for the caller to discard.
namespace ToneFileAccess
{
    enum class Kind { tone, toneSource };

    // ".tone" or ".tonesrc", ignoring case.
    bool hasKind (const juce::File& file, Kind kind);

    // Name and icon, with the header reader of the given kind (whatever the file's extension).
    bool readHeader (const juce::File& file, Kind kind, ToneColor& header);

    // The whole tone colour, with the reader that fits the extension (any other fails). The read
    // gives up, failing, as soon as shouldStop says so.
    bool readToneColor (const juce::File& file, ToneColor& toneColor, const std::function<bool()>& shouldStop);

    // The whole ".tone" tone colour from a stream that the caller keeps.
    bool readToneColor (juce::InputStream& stream, ToneColor& toneColor);
}

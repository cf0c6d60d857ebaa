#pragma once

#include "engine/datafile/DecodeBudget.h"
#include "engine/tonecolor/PartialSet.h"

#include <juce_core/juce_core.h>

namespace MorvellanDataFile
{
    // Decodes the FLAC stream that the input holds from its position to its end into the
    // channels, length, bit depth and sample rate of a source recording. Samples are stored
    // left-aligned in 32 bits. The decode fails, leaving the recording's fields unspecified,
    // when the stream is not FLAC, has a damaged frame, holds more or fewer samples than its
    // stream info claims, or its samples do not fit the budget (charged before any is stored).
    bool decodeFlacRecording (juce::InputStream& flac, SourceRecording& recording, DecodeBudget& budget);
}

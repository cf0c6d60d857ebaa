#pragma once

#include "engine/tonecolor/ToneColor.h"
#include "tools/tonefile/ToneFileWriter.h"

#include <memory>

// Small tone colours for tests, fuzz seeds and benchmarks.
namespace ToneFixtures
{
    // A frame of count harmonic partials of fundamental Hz, stored for the synthesis FFT.
    SpectralBuffer harmonicFrame (float fundamental, uint32_t count, float brightness);

    // A partial set of frameCount frames with a forward loop over its second half.
    std::unique_ptr<PartialSet> partialSet (uint32_t frameCount, uint32_t partials, float fundamental);

    // Two partial sets under a key split whose upper child splits by velocity, a 4x4 icon, and
    // (when withRecording) a short stereo source recording per set.
    std::unique_ptr<ToneColor> twoSetToneColor (bool withRecording = false);

    juce::Image icon();

    // A small file that still holds every kind of chunk: one set of 3 frames of 2 partials with a
    // 64-point analysis (so the envelope stays short), under a key split.
    juce::MemoryBlock smallToneFile (const ToneFileWriter::ChunkStyle& style, bool sourceForm);
}

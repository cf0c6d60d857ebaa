#pragma once

#include <cstdint>
#include <limits>
#include <optional>

struct FrameCursor;
struct SpectralBuffer;

// The per-source steps of a voice block: reading a frame at a cursor's fractional position and
// moving it to the voice's pitch. Destinations are synthesis buffers sized for the largest frame.
namespace SpectralFrameOps
{
    // The frame at the cursor's position, linearly interpolated between its two neighbouring
    // frames (the frame after the last is frame 0), with the frame and set gains applied to the
    // amplitudes. Partials the later frame lacks fade toward silence at the earlier frame's
    // frequency. With a frequency, every partial's bin and omega are also scaled by frequency /
    // the interpolated fundamental in the same pass, and a frame without a usable fundamental
    // becomes silent (no partials). Given a bin limit too, trailing partials whose scaled bins
    // surely lie above it may be left out where the frames' bins ascend (SpectralBuffer::binsAscend).
    // Does not move the cursor.
    void interpolateFrame (const FrameCursor& cursor, SpectralBuffer& destination,
                           std::optional<float> frequency = std::nullopt,
                           float binLimit = std::numeric_limits<float>::infinity()) noexcept;
}

#pragma once

#include <cstdint>

struct PartialSet;

// The play position of one source sound of a voice: a fractional frame index that advances by
// the set's frame step each block, wrapping or turning in the set's loop while the voice is held.
struct FrameCursor
{
    PartialSet* partialSet = nullptr;
    float position = 0.0f;
    float speed = 1.0f;
    bool looping = false;
    bool backwards = false;

    // Starts at the set's start frame (never beyond its last frame), forward and looping.
    void start (PartialSet* set, float newSpeed) noexcept;

    // One block's step, with the set's loop applied and the result kept within its frames.
    void advance() noexcept;

    // Note release: leaves the loop unless the set keeps looping through the release, jumping
    // to the loop end (or the last frame, if that comes first) when the set asks for it.
    void release() noexcept;

    // Still inside a running loop (the looping flag alone is not enough: the set must have one).
    bool isLooping() const noexcept;

    // Out of its loop and parked at the last frame.
    bool isFinished() const noexcept;
};

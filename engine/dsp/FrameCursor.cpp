/*
 * Moves a fractional position through a set's frames, one step per block, bending it at the loop
 * points. start has to come first, because the other methods follow the set pointer unchecked.
 * After release has left the loop, advance carries on to the last frame, where isFinished turns
 * true.
 */
#include "engine/dsp/FrameCursor.h"

#include "engine/tonecolor/PartialSet.h"

#include <algorithm>

namespace
{
    float lastFrame (const PartialSet& set) noexcept
    {
        return set.frameCount > 0 ? static_cast<float> (set.frameCount - 1) : 0.0f;
    }
}

void FrameCursor::start (PartialSet* set, float newSpeed) noexcept
{
    partialSet = set;
    position = std::min (static_cast<float> (set->startFrame), lastFrame (*set));
    speed = newSpeed;
    looping = true;
    backwards = false;
}

void FrameCursor::advance() noexcept
{
    const PartialSet& set = *partialSet;
    float p = position + (backwards ? -speed : speed) * set.frameStep;
    const auto loopStart = static_cast<float> (set.loopStart);
    const auto loopEnd = static_cast<float> (set.loopEnd);

    if (set.loopMode == PartialSet::forwardLoop)
    {
        // Subtracting the loop's length keeps the fraction: in a loop from 10 to 20, 20.5 becomes
        // 10.5.
        if (p >= loopEnd && looping)
            p = p - loopEnd + loopStart;
    }
    else if (set.loopMode == PartialSet::pingPongLoop)
    {
        if (! backwards)
        {
            if (p >= loopEnd && looping)
            {
                // Mirrors the overshoot at the loop end: with an end of 20, 20.5 becomes 19.5.
                p = 2.0f * loopEnd - p;
                backwards = true;
            }
        }
        else if (p <= loopStart)
        {
            // This turn ignores looping, so a cursor released while moving backwards still turns
            // round and can reach the last frame.
            p = 2.0f * loopStart - p;
            backwards = false;
        }
    }

    const float last = lastFrame (set);
    if (p > last)
        p = last;
    if (! (p >= 0.0f)) // also catches NaN
        p = 0.0f;
    position = p;
}

void FrameCursor::release() noexcept
{
    if (partialSet->releaseLoop)
        return;
    if (partialSet->releaseJump)
    {
        position = std::min (static_cast<float> (partialSet->loopEnd), lastFrame (*partialSet));
        backwards = false;
    }
    looping = false;
}

bool FrameCursor::isLooping() const noexcept
{
    return looping && partialSet->loopMode != PartialSet::noLoop;
}

bool FrameCursor::isFinished() const noexcept
{
    // advance clamps to exactly this value, so the comparison needs no tolerance.
    return ! isLooping() && position >= lastFrame (*partialSet);
}

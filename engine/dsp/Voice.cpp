/*
 * Sizes a voice's phase and overlap buffers once, and asks or releases its cursors, each paired
 * with its source by index.
 */
#include "engine/dsp/Voice.h"

Voice::Voice (uint32_t maxPartials, uint32_t windowSize)
    : detunePhases (maxPartials, 0.0f), overlap (windowSize, 0.0f)
{
}

bool Voice::sourcesFinished() const noexcept
{
    // Only cursors with a source count, so a voice without sources is finished.
    for (uint32_t k = 0; k < sources.size(); ++k)
        if (! cursors[k].isFinished())
            return false;
    return true;
}

void Voice::releaseSources() noexcept
{
    for (uint32_t k = 0; k < sources.size(); ++k)
        cursors[k].release();
}

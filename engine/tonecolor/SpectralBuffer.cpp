/*
 * Sizes the four parallel arrays together and reports the shortest, so a loop bounded by that
 * stays inside each one.
 */
#include "engine/tonecolor/SpectralBuffer.h"

#include <algorithm>

void SpectralBuffer::resize (uint32_t n)
{
    for (auto* values : { &amplitude, &phase, &omega, &bin })
        values->resize (n);
    count = n;
}

uint32_t SpectralBuffer::room() const noexcept
{
    return static_cast<uint32_t> (std::min ({ amplitude.size(), phase.size(), omega.size(), bin.size() }));
}

#pragma once

#include <cstdint>

// Whether n samples are all zero, of either sign: one branch-free pass, for the output stages
// that skip their work on silence.
bool isSilent (const float* x, uint32_t n) noexcept;

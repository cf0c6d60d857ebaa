#pragma once

#include "engine/tonecolor/ToneColor.h"

#include <memory>

// A looping tone of six harmonics of 220 Hz over every key and velocity, built in memory.
std::unique_ptr<ToneColor> makeHarmonicTestTone();

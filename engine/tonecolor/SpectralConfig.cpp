/*
 * Copies, replaces and drops FFT settings while keeping the count of window references exact. Each
 * path that stores a non-null window has acquired it from WindowCache under the same kind and size
 * that releaseWindow later gives back, so windowKind and windowSize must not change while a window
 * is held.
 */
#include "engine/tonecolor/SpectralConfig.h"

#include "engine/tonecolor/WindowCache.h"

SpectralConfig::SpectralConfig (const SpectralConfig& other)
    : sampleRate (other.sampleRate),
      fftSize (other.fftSize),
      windowSize (other.windowSize),
      hopSize (other.hopSize),
      windowKind (other.windowKind),
      window (WindowCache::getInstance().acquire (windowKind, windowSize))
{
}

SpectralConfig& SpectralConfig::operator= (const SpectralConfig& other)
{
    if (this == &other)
        return *this;

    // Take the new reference before giving up the old one, so a shared table is never freed
    // and remade in between.
    const float* newWindow = WindowCache::getInstance().acquire (other.windowKind, other.windowSize);
    // Runs before the fields below change, because it releases under the old windowKind and
    // windowSize.
    releaseWindow();

    sampleRate = other.sampleRate;
    fftSize = other.fftSize;
    windowSize = other.windowSize;
    hopSize = other.hopSize;
    windowKind = other.windowKind;
    window = newWindow;
    return *this;
}

SpectralConfig::~SpectralConfig()
{
    releaseWindow();
}

bool SpectralConfig::setUp (float newSampleRate, uint32_t newFftSize, uint32_t newWindowSize,
                            uint32_t newHopSize, int32_t newWindowKind)
{
    if (newFftSize < newWindowSize)
        return false;

    // An unknown kind gives null here, yet the old window still goes and the new values are
    // stored; only the return value tells.
    const float* newWindow = WindowCache::getInstance().acquire (newWindowKind, newWindowSize);
    releaseWindow();

    sampleRate = newSampleRate;
    fftSize = newFftSize;
    windowSize = newWindowSize;
    hopSize = newHopSize;
    windowKind = newWindowKind;
    window = newWindow;
    return window != nullptr;
}

void SpectralConfig::releaseWindow()
{
    if (window != nullptr)
        WindowCache::getInstance().release (windowKind, windowSize);
    window = nullptr;
}

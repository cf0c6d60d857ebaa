/*
 * Scales the table's delays to the host rate, sizes two power-of-two rings to hold them, then runs
 * the first channel of a block through two recursive echo filters, one per ring. setSampleRate has
 * to come before process, which leaves the audio untouched while the rings are empty. The write
 * index and the count of silent entries carry over between calls.
 */
#include "engine/dsp/DelayTaps.h"

#include "engine/dsp/Silence.h"

#include <algorithm>

namespace
{
    // Delays in samples at 44100 Hz and gains, for the even and the odd channels.
    constexpr DelayTaps::Tap tapTable[DelayTaps::numSets][DelayTaps::tapsPerSet] = {
        { { 662, 0.069877f }, { 906, -0.051049f }, { 1240, 0.03729f }, { 1697, -0.026994f } },
        { { 774, 0.037626f }, { 1060, -0.027487f }, { 1451, 0.019589f }, { 1986, -0.015406f } },
    };
}

void DelayTaps::setSampleRate (double rate)
{
    maxTapDelay = 0;
    for (int s = 0; s < numSets; ++s)
        for (int t = 0; t < tapsPerSet; ++t)
        {
            const auto& entry = tapTable[s][t];
            auto& tap = taps[static_cast<size_t> (s)][static_cast<size_t> (t)];
            // Adding 0.5 before the cast rounds to the nearest sample: at 48000 Hz, 662 scales to
            // 720.54 and becomes 721.
            tap.delay = static_cast<uint32_t> (static_cast<double> (entry.delay) * rate * (1.0 / 44100.0) + 0.5);
            tap.gain = entry.gain;
            maxTapDelay = std::max (maxTapDelay, tap.delay);
        }

    uint32_t size = 1;
    // The ring must be longer than the longest delay, or that tap would read the slot about to be
    // written. At 44100 Hz the longest is 1986, giving 2048.
    while (size <= maxTapDelay)
        size <<= 1;
    mask = size - 1;
    writeIndex = 0;
    quietSamples = size;
    for (auto& h : history)
        h.assign (size, 0.0f);
}

void DelayTaps::process (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    if (numChannels < 2 || history[0].empty())
        return;

    float* even = channels[0] + start;
    float* odd = channels[1] + start;
    const uint32_t size = mask + 1;
    // Silence into silent histories: every echo is zero, and so are the outputs already.
    if (quietSamples == size && isSilent (even, static_cast<uint32_t> (numSamples)))
    {
        // The skipped slots already hold zero, so moving the index alone is enough.
        writeIndex = (writeIndex + static_cast<uint32_t> (numSamples)) & mask;
        return;
    }

    float* h0 = history[0].data();
    float* h1 = history[1].data();
    const auto& t0 = taps[0];
    const auto& t1 = taps[1];
    uint32_t w = writeIndex;
    uint32_t quiet = quietSamples;
    for (int i = 0; i < numSamples; ++i, w = (w + 1) & mask)
    {
        const float x = even[i];
        float y0 = x, y1 = x;
        for (int t = 0; t < tapsPerSet; ++t)
        {
            // The unsigned subtraction may wrap, and the mask brings it back into the ring: with w
            // = 5, a delay of 662 and a mask of 2047, it reads slot 1391.
            y0 += t0[static_cast<size_t> (t)].gain * h0[(w - t0[static_cast<size_t> (t)].delay) & mask];
            y1 += t1[static_cast<size_t> (t)].gain * h1[(w - t1[static_cast<size_t> (t)].delay) & mask];
        }
        h0[w] = y0;
        h1[w] = y1;
        even[i] = y0;
        odd[i] = y1;
        quiet = y0 == 0.0f && y1 == 0.0f ? std::min (quiet + 1, size) : 0;
    }
    writeIndex = w;
    quietSamples = quiet;

    for (int c = 2; c < numChannels; ++c)
        std::copy (channels[c % 2] + start, channels[c % 2] + start + numSamples, channels[c] + start);
}

#include "engine/tonecolor/PartialSet.h"

#include <algorithm>
#include <cmath>

void PartialSet::allocateFrames (uint32_t n)
{
    frames.clear();
    frames.shrink_to_fit();
    frames.resize (n);
    frameCount = n;
}

namespace
{
    bool binsAscend (const SpectralBuffer& frame)
    {
        const size_t n = std::min (static_cast<size_t> (frame.count), frame.bin.size());
        for (size_t j = 0; j < n; ++j)
            if (! std::isfinite (frame.bin[j]) || (j > 0 && ! (frame.bin[j - 1] <= frame.bin[j])))
                return false;
        return true;
    }

    // sqrt (numerator / denominator), or 1 where the ratio is undefined.
    float gainFor (float numerator, float denominator)
    {
        if (! (denominator > 0.0f))
            return 1.0f;
        const float gain = std::sqrt (std::max (0.0f, numerator) / denominator);
        return std::isfinite (gain) ? gain : 1.0f;
    }
}

bool PartialSet::computeGains()
{
    const auto total = (uint32_t) frames.size();
    for (auto& frame : frames)
    {
        frame.frameGain = frame.setGain = 1.0f;
        frame.binsAscend = binsAscend (frame);
    }

    // A level no float reaches makes the set unusable, however its frames turn out.
    if (! std::isfinite (std::pow (10.0f, levelDb / 10.0f)))
        return false;
    if (total == 0)
        return true;

    // Floating point, so that a large window times a large FFT cannot wrap around.
    const float h = 1.0f / ((float) config.windowSize * (float) config.fftSize);
    if (! std::isfinite (h))
        return true;

    auto energy = [this] (uint32_t i) { return frames[i].energy; };
    auto gain = [this] (uint32_t i) -> float& { return frames[i].frameGain; };

    // Attack levelling: the leading frames are raised towards the attack's loudest frame and
    // then eased back to their own level.
    float peak = 0.0f;
    for (int64_t i = 0; i <= (int64_t) attackEndFrame && i < (int64_t) total; ++i)
        peak = std::max (peak, energy ((uint32_t) i));
    peak *= h;
    if (! (peak > 0.0f))
        return true;

    gain (0) = gainFor (peak, h * energy (0));
    float previous = (h * energy (0) + peak) * 0.5f;
    float level = peak;
    for (int64_t i = 1; i < (int64_t) attackEndFrame && i < (int64_t) total; ++i)
    {
        const auto index = (uint32_t) i;
        const float current = (h * energy (index) + peak) * 0.5f;
        const float target = level * current / previous;
        level = target <= peak ? target : peak;
        previous = current;
        gain (index) = gainFor (2.0f * level - peak, h * energy (index));
    }

    for (int64_t i = std::max<int64_t> (0, attackEndFrame); i < (int64_t) total; ++i)
        gain ((uint32_t) i) = 1.0f;

    // Loop levelling: ramps the loop and the tail so that the loop's end meets its start.
    if (loopLevelling)
    {
        const auto last = (uint64_t) total - 1;
        const auto a = (uint32_t) std::min<uint64_t> ((uint64_t) loopStart + 2, last);
        const auto b = (uint32_t) std::min<uint64_t> ((uint64_t) loopEnd + 1, last);

        const float startLevel = energy (a) * gain (a) * gain (a);
        const float endLevel = energy (b) * gain (b) * gain (b);
        float ratio = endLevel > 0.0f ? startLevel / endLevel : 1.0f;
        if (! (ratio > 0.0f) || ! std::isfinite (ratio))
            ratio = 1.0f;

        if (loopEnd > loopStart)
        {
            const float step = std::pow (ratio, 0.5f / (float) (loopEnd - loopStart));
            for (uint32_t i = a + 1; i <= b; ++i)
                gain (i) *= std::pow (step, (float) (i - a));
        }

        if (total > loopEnd)
        {
            const float step = std::pow (ratio, 0.5f / (float) (total - loopEnd));
            for (uint32_t i = total - 1; i > b; --i)
                gain (i) *= std::pow (step, (float) (total - i));
        }
    }

    // Set gain: the loudest levelled frame reaches levelDb.
    float loudest = 0.0f;
    for (auto& frame : frames)
        loudest = std::max (loudest, frame.energy * frame.frameGain * frame.frameGain);

    const auto denominator = loudest * h;
    if (! (denominator > 0.0f))
        return true;
    const float setGain = std::sqrt (std::pow (10.0f, levelDb / 10.0f) * 0.125f / denominator);
    if (! std::isfinite (setGain))
        return false;
    for (auto& frame : frames)
        frame.setGain = setGain;
    return true;
}

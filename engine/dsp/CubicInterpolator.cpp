#include "engine/dsp/CubicInterpolator.h"

namespace
{
    // Weight of history entry r (0 newest) at fraction t.
    inline void weights (float t, float (&c)[4]) noexcept
    {
        const float t2 = t * t, t3 = t2 * t;
        c[0] = 0.5f * t3 - 0.5f * t2;
        c[1] = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
        c[2] = 1.5f * t3 - 2.5f * t2 + 1.0f;
        c[3] = -0.5f * t3 + t2 - 0.5f * t;
    }
}

void CubicInterpolator::reset (float newInputRate, float newOutputRate) noexcept
{
    inputRate = newInputRate;
    outputRate = newOutputRate;
    position = 0.0f;
    history = {};
}

void CubicInterpolator::process (float* destination, const float* source, uint32_t& inputCount, uint32_t& outputCount) noexcept
{
    const uint32_t available = inputCount, wanted = outputCount;
    uint32_t consumed = 0, written = 0;
    const float in = inputRate, out = outputRate;
    float c[4];

    if (out > in)
    {
        while (consumed < available && written < wanted)
        {
            weights (position / out, c);
            history[0] = source[consumed];
            destination[written++] = c[0] * history[0] + c[1] * history[1] + c[2] * history[2] + c[3] * history[3];
            position += in;
            if (position >= out)
            {
                position -= out;
                history[3] = history[2];
                history[2] = history[1];
                history[1] = history[0];
                ++consumed;
            }
        }
    }
    else
    {
        const float gain = out / in;
        while (consumed < available && written < wanted)
        {
            weights (position / in, c);
            const float x = source[consumed++];
            for (int r = 0; r < 4; ++r)
                history[static_cast<std::size_t> (r)] += c[r] * x;
            position -= out;
            if (position < 0.0f)
            {
                position += in;
                destination[written++] = history[0] * gain;
                history[0] = history[1];
                history[1] = history[2];
                history[2] = history[3];
                history[3] = 0.0f;
            }
        }
    }
    inputCount = consumed;
    outputCount = written;
}

/*
 * Converts a stream of samples from one rate to another, carrying the position and a four-entry
 * history from call to call. process first offers the work to skipSilence, which, for silent input
 * and history, finds the counts and the new position without a sample loop; otherwise one of two
 * loops runs, one for a rising rate and one for a falling or equal rate. reset has to come first,
 * since both paths divide by the rates it sets. Input not reported as consumed must be offered
 * again in the next call.
 */
#include "engine/dsp/CubicInterpolator.h"

#include "engine/dsp/Silence.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Weight of history entry r (0 newest) at fraction t.
    inline void weights (float t, float (&c)[4]) noexcept
    {
        // The weights sum to 1 at any t. At t = 0 they are 0, 0, 1, 0, giving entry 2 exactly, and
        // at t = 1 they are 0, 1, 0, 0, giving entry 1, so the curve passes through the samples
        // themselves.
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

// With whole-number rates below 2^23 the position only ever holds whole numbers, which floats add
// exactly, so the counts the sample loop would reach follow from integer arithmetic.
bool CubicInterpolator::skipSilence (float* destination, const float* source, uint32_t& inputCount, uint32_t& outputCount) noexcept
{
    constexpr float exactLimit = 8388608.0f;
    const auto whole = [] (float r) { return r > 0.0f && r < exactLimit && r == std::floor (r); };
    if (! whole (inputRate) || ! whole (outputRate) || ! isSilent (history.data(), 4) || ! isSilent (source, inputCount))
        return false;

    const auto in = static_cast<int64_t> (inputRate), out = static_cast<int64_t> (outputRate);
    const auto p = static_cast<int64_t> (position);
    const int64_t available = inputCount, wanted = outputCount;
    int64_t consumed = 0, written = 0;
    if (out > in)
    {
        // Each output adds in to the position; each time it reaches out, one input is used.
        const int64_t untilInputUsed = std::max<int64_t> (0, (available * out - p + in - 1) / in);
        // The division above rounds up. With in 2, out 3, p 0 and two inputs, (6 + 1) / 2 = 3
        // outputs use up both, and the position ends at 0 + 3 * 2 - 2 * 3 = 0.
        written = std::min (wanted, untilInputUsed);
        consumed = (p + written * in) / out;
        position = static_cast<float> (p + written * in - consumed * out);
    }
    else
    {
        // Each input takes out from the position; each time it drops below 0, one output is made.
        const int64_t untilOutputsMade = wanted == 0 ? 0 : ((wanted - 1) * in + p) / out + 1;
        // With in 3, out 2, p 0 and three outputs wanted, 6 / 2 + 1 = 4 inputs are needed: the
        // third leaves the position at exactly 0 and makes no output.
        consumed = std::min (available, untilOutputsMade);
        const int64_t debt = consumed * out - p;
        written = debt > 0 ? (debt + in - 1) / in : 0;
        position = static_cast<float> (p - consumed * out + written * in);
    }
    std::fill (destination, destination + written, 0.0f);
    inputCount = static_cast<uint32_t> (consumed);
    outputCount = static_cast<uint32_t> (written);
    return true;
}

void CubicInterpolator::process (float* destination, const float* source, uint32_t& inputCount, uint32_t& outputCount) noexcept
{
    if (skipSilence (destination, source, inputCount, outputCount))
        return;

    const uint32_t available = inputCount, wanted = outputCount;
    uint32_t consumed = 0, written = 0;
    const float in = inputRate, out = outputRate;
    float c[4];

    if (out > in)
    {
        while (consumed < available && written < wanted)
        {
            weights (position / out, c);
            // The input is only looked at here and counts as consumed once the position reaches
            // out. With in 2 and out 3 the positions run 0, 2, 1, so the first input serves two
            // outputs and the second one.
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
        // Each output gathers the weights of in / out inputs on average, and this gain brings the
        // level back.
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
                // In this branch the history holds partial sums of coming outputs. Entry 0 has had
                // its last share and leaves, and the cleared entry 3 begins a new sum.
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

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Four-point cubic (Catmull-Rom) sample-rate converter, streaming: raising the rate evaluates the
// spline between the two middle history samples; lowering it uses the transposed form, spreading
// each input over the outputs around it. Silence into a silent history at whole-number rates costs
// one scan: the counts and the position follow in closed form.
class CubicInterpolator
{
public:
    // Sets the rates and clears the position and history.
    void reset (float newInputRate, float newOutputRate) noexcept;

    // On entry inputCount and outputCount are the samples available and wanted; on return the
    // samples consumed and written.
    void process (float* destination, const float* source, uint32_t& inputCount, uint32_t& outputCount) noexcept;

    float getInputRate() const noexcept { return inputRate; }
    float getOutputRate() const noexcept { return outputRate; }

private:
    bool skipSilence (float* destination, const float* source, uint32_t& inputCount, uint32_t& outputCount) noexcept;

    float inputRate = 0.0f;
    float outputRate = 0.0f;
    float position = 0.0f;
    std::array<float, 4> history {}; // [0] is the newest
};

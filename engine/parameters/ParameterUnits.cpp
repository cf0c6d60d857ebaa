/*
 * Converts normalised parameter values to engine units and display texts, and typed texts back to
 * normalised values. The forward functions apply one formula per parameter, and the valueFor
 * functions solve the same formula for v. Typed input starts at typedNumber and ends as a finite
 * number in 0..1, so a caller needs no check of its own.
 */
#include "engine/parameters/ParameterUnits.h"

#include "platform/NumberText.h"

#include <cmath>

namespace Morvellan::Parameter::Units
{
namespace
{
    float clampedFinite (float v) noexcept
    {
        // The finite test comes first because jlimit would let a NaN through; an infinity becomes
        // 0 as well, not 1.
        return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }

    // The number a typed text starts with ("12.5 ms"), 0 when there is none.
    float typedNumber (const juce::String& text) noexcept
    {
        return (float) Morvellan::Platform::parseLeadingNumber (text).value_or (0.0);
    }
}

float fraction (float v) noexcept              { return v; }
float inverted (float v) noexcept              { return 1.0f - v; }
float portamentoMsPerOctave (float v) noexcept { return v == 0.0f ? 0.0f : 999.0f * v + 1.0f; }
float modulationRateHz (float v) noexcept      { return std::pow (10.0f, 2.0f * v - 1.0f); }
float masterVolumeDb (float v) noexcept        { return 70.0f * v - 60.0f; }
float bipolar (float v) noexcept               { return 2.0f * v - 1.0f; }
bool switchedOn (float v) noexcept             { return v >= 0.5f; }

juce::String percentText (float v)
{
    return juce::String::formatted ("%i%%", (int) (100.0f * v + 0.5f));
}

juce::String portamentoText (float v)
{
    if (v == 0.0f)
        return "Off";
    // Rounds 999 * v + 1 to whole milliseconds: 0.5 gives 501.0, shown as "501ms/Oct".
    return juce::String::formatted ("%ims/Oct", (int) (999.0f * v + 1.5f));
}

juce::String modulationRateText (float v)
{
    return juce::String::formatted ("%.2fHz", (double) modulationRateHz (v));
}

juce::String masterVolumeText (float v)
{
    return juce::String::formatted ("%.1f dB", (double) masterVolumeDb (v));
}

juce::String emptyText (float)
{
    return {};
}

float valueForPercentText (const juce::String& text) noexcept
{
    return clampedFinite (typedNumber (text) / 100.0f);
}

float valueForPortamentoText (const juce::String& text) noexcept
{
    const auto ms = typedNumber (text);
    // "Off" and other texts without a leading number arrive here as 0.
    if (ms <= 0.0f)
        return 0.0f;
    return clampedFinite ((ms - 1.0f) / 999.0f);
}

float valueForModulationRateText (const juce::String& text) noexcept
{
    const auto hz = typedNumber (text);
    // log10 has no finite result for 0 or less. Above that, 1 Hz gives (0 + 1) / 2 = 0.5.
    if (hz <= 0.0f)
        return 0.0f;
    return clampedFinite ((std::log10 (hz) + 1.0f) / 2.0f);
}

float valueForMasterVolumeText (const juce::String& text) noexcept
{
    // 0 dB gives 60 / 70, about 0.857.
    return clampedFinite ((typedNumber (text) + 60.0f) / 70.0f);
}
}

#pragma once

#include <juce_core/juce_core.h>

// Engine units of the normalised parameter values, their display texts and, for hosts that type a
// value, the way back from a text.
namespace Morvellan::Parameter::Units
{
    float fraction (float v) noexcept;              // v
    float inverted (float v) noexcept;              // 1 - v (Harmonicity)
    float portamentoMsPerOctave (float v) noexcept; // 0 for v == 0, else 1..1000
    float modulationRateHz (float v) noexcept;      // 0.1..10, logarithmic
    float masterVolumeDb (float v) noexcept;        // -60..+10
    float bipolar (float v) noexcept;               // -1..+1 (pitch bend)
    bool switchedOn (float v) noexcept;             // v >= 0.5 (sustain pedal)

    juce::String percentText (float v);             // "50%"
    juce::String portamentoText (float v);          // "Off", "500ms/Oct"
    juce::String modulationRateText (float v);      // "1.00Hz"
    juce::String masterVolumeText (float v);        // "0.0 dB"
    juce::String emptyText (float v);

    // Normalised values for typed texts; the result is clamped to 0..1.
    float valueForPercentText (const juce::String& text) noexcept;
    float valueForPortamentoText (const juce::String& text) noexcept;
    float valueForModulationRateText (const juce::String& text) noexcept;
    float valueForMasterVolumeText (const juce::String& text) noexcept;
}

#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Numbers in text from outside (saved states, preset files, tone packs, typed values, command
// lines). JUCE's own readers overflow a signed int on a long exponent and wrap long integers
// round; these read with std::from_chars, which does neither, and refuse a number out of range.
// Any thread; nothing allocates.
namespace Morvellan::Platform
{
    // The decimal number that makes up the whole text (white space around it allowed), when its
    // value is a finite double; nothing for other text, infinities, NaN and values out of range.
    std::optional<double> parseNumber (const juce::String& text) noexcept;

    // The decimal integer that makes up the whole text (white space around it allowed), when it
    // lies within minimum..maximum.
    std::optional<int> parseInteger (const juce::String& text, int minimum, int maximum) noexcept;

    // Read as JUCE's getDoubleValue and getIntValue read stored values: the number at the start of
    // the text (after white space; "0.5x" is 0.5), 0 when the text does not start with one. Nothing
    // when that number is not a finite double, or not an int.
    std::optional<double> parseLeadingNumber (const juce::String& text) noexcept;
    std::optional<int> parseLeadingInteger (const juce::String& text) noexcept;
}

/*
 * Turns text into numbers with std::from_chars, in a strict and a lenient way that share read().
 * It skips leading space and a plus sign, then reports the value, the error and whether only space
 * follows. The strict parsers demand the whole text and a value in range; the lenient ones accept
 * trailing text and turn text without a leading number into 0.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace Morvellan::Platform
{
namespace
{
    bool isSpace (char c)
    {
        // Codes 9 to 13 are tab through carriage return.
        return c == ' ' || (c >= 9 && c <= 13);
    }

    bool onlySpaceFrom (const char* p, const char* end)
    {
        for (; p < end; ++p)
            if (! isSpace (*p))
                return false;
        return true;
    }

    template <typename Value>
    struct Reading
    {
        Value value {};
        std::errc error {};
        bool wholeText = false;
    };

    // from_chars after white space and a '+' sign, which it does not take itself.
    template <typename Value>
    Reading<Value> read (const juce::String& text)
    {
        const auto* p = text.toRawUTF8();
        const auto* end = p + text.getNumBytesAsUTF8();
        while (p < end && isSpace (*p))
            ++p;
        // The plus is dropped only when no minus follows, so "+5" reads as 5 but "+-5" stays
        // invalid.
        if (end - p > 1 && *p == '+' && p[1] != '-')
            ++p;

        Reading<Value> reading;
        std::from_chars_result result {};
        if constexpr (std::is_floating_point_v<Value>)
            result = std::from_chars (p, end, reading.value, std::chars_format::general);
        else
            result = std::from_chars (p, end, reading.value);

        reading.error = result.ec;
        // result.ptr is where the number ended: "12 " is whole text, "12x" is not.
        reading.wholeText = onlySpaceFrom (result.ptr, end);
        return reading;
    }

    bool isFinite (double value) { return std::isfinite (value); }
    bool isFinite (int)          { return true; }

    template <typename Value>
    std::optional<Value> leading (const juce::String& text)
    {
        const auto reading = read<Value> (text);
        if (reading.error == std::errc::invalid_argument)
            return Value {};
        // from_chars accepts "inf" and "nan" without error, so finiteness needs its own test.
        if (reading.error != std::errc() || ! isFinite (reading.value))
            return std::nullopt;
        return reading.value;
    }
}

std::optional<double> parseNumber (const juce::String& text) noexcept
{
    const auto reading = read<double> (text);
    if (reading.error != std::errc() || ! reading.wholeText || ! std::isfinite (reading.value))
        return std::nullopt;
    return reading.value;
}

std::optional<int> parseInteger (const juce::String& text, int minimum, int maximum) noexcept
{
    const auto reading = read<int> (text);
    // "12.5" stops at the point, so it is refused here, while parseLeadingInteger() returns 12.
    if (reading.error != std::errc() || ! reading.wholeText || reading.value < minimum || reading.value > maximum)
        return std::nullopt;
    return reading.value;
}

std::optional<double> parseLeadingNumber (const juce::String& text) noexcept
{
    return leading<double> (text);
}

std::optional<int> parseLeadingInteger (const juce::String& text) noexcept
{
    return leading<int> (text);
}
}

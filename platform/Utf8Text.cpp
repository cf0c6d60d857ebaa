/*
 * Turns raw bytes into a juce::String only after checking them as UTF-8. The pointer-and-size
 * isWellFormedUtf8 does the checking, and the other overloads measure their input and end in it.
 * utf8Arguments converts each argument through utf8Text and gives up at the first malformed one.
 */
#include "platform/Utf8Text.h"

#include <cstring>
#include <limits>

namespace Morvellan::Platform
{
bool isWellFormedUtf8 (const char* bytes, size_t size) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* end = p + size;
    while (p < end && *p != 0)
    {
        const auto lead = *p++;
        if (lead < 0x80)
            continue;

        // The lead byte fixes the length and the range its second byte may take, which rules
        // out overlong forms (C0, C1, E0 80..9F, F0 80..8F), surrogates (ED A0..BF) and values
        // past U+10FFFF (F4 90.., F5..FF).
        int extra = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)       extra = 1;
        else if (lead == 0xe0)                  { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                  { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  extra = 2;
        else if (lead == 0xf0)                  { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  extra = 3;
        else if (lead == 0xf4)                  { extra = 3; high = 0x8f; }
        else                                    return false;

        // p is already past the lead byte, and the length test comes first so that a sequence cut
        // short is refused before its missing bytes are read. E2 82 AC passes: extra is 2, 82 lies
        // in 80..BF and AC is a continuation byte.
        if (end - p < extra || *p < low || *p > high)
            return false;
        for (int i = 1; i < extra; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;
        p += extra;
    }
    return true;
}

bool isWellFormedUtf8 (const juce::String& text) noexcept
{
    // The raw bytes: getNumBytesAsUTF8 counts the characters' re-encoded length instead.
    const auto* raw = text.toRawUTF8();
    return isWellFormedUtf8 (raw, std::strlen (raw));
}

std::optional<juce::String> utf8Text (const char* bytes, size_t size)
{
    // fromUTF8 takes its length as an int, so a larger size is refused before the cast could
    // change it.
    if (bytes == nullptr || size > (size_t) std::numeric_limits<int>::max() || ! isWellFormedUtf8 (bytes, size))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes, (int) size);
}

std::optional<juce::String> utf8Text (const char* zeroTerminated)
{
    if (zeroTerminated == nullptr)
        return std::nullopt;
    return utf8Text (zeroTerminated, std::strlen (zeroTerminated));
}

std::optional<juce::StringArray> utf8Arguments (int argc, const char* const* argv)
{
    juce::StringArray arguments;
    // argv[0] is the program's name. With no further arguments the result is an empty array, not
    // nothing.
    for (int i = 1; i < argc; ++i)
    {
        const auto argument = utf8Text (argv[i]);
        if (! argument.has_value())
            return std::nullopt;
        arguments.add (*argument);
    }
    return arguments;
}
}

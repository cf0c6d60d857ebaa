#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// Bytes from outside (files, folder listings, resolved paths, command lines) become a juce::String
// only when they are well-formed UTF-8 as RFC 3629 defines it. JUCE's own check lets overlong
// forms through ("\xC0\xBC" for '<'); JUCE then sizes each copy of such a string from the
// characters it decodes to but copies its bytes, so one such name overflows the heap.
// Any thread; the check allocates nothing.
namespace Morvellan::Platform
{
    // True when the bytes up to the first zero byte, or all size bytes, are well-formed: no
    // overlong form, no surrogate, nothing above U+10FFFF, no sequence cut short.
    bool isWellFormedUtf8 (const char* bytes, size_t size) noexcept;
    bool isWellFormedUtf8 (const juce::String& text) noexcept;

    // The text those bytes spell (up to the first zero byte), or nothing when they are malformed.
    std::optional<juce::String> utf8Text (const char* bytes, size_t size);
    std::optional<juce::String> utf8Text (const char* zeroTerminated);

    // A tool's command-line arguments after its name, or nothing when one is malformed.
    std::optional<juce::StringArray> utf8Arguments (int argc, const char* const* argv);
}

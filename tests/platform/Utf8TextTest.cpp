/*
 * Checks which bytes are accepted as UTF-8 before they become JUCE strings. A table goes through
 * isWellFormedUtf8 and utf8Text, which have to agree on each row, and program arguments are then
 * read under the same rule. Malformed input gives an empty optional, never a repaired or shortened
 * string.
 */
#include "platform/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace Morvellan::Platform;

TEST (Utf8Text, AcceptsOnlyWellFormedSequences)
{
    struct Case { const char* what; std::string bytes; bool wellFormed; };
    // Rows come in pairs around the edges: ED 9F BF is U+D7FF, and ED A0 80 would be U+D800, the
    // first surrogate. C1 BF, E0 9F BF and F0 8F BF BF spell U+007F, U+07FF and U+FFFF with one
    // byte more than they need. The row with a zero byte gives its size, since a literal alone
    // would end there; what follows the zero is not judged.
    const Case cases[] = {
        { "empty",                       "",                     true },
        { "ASCII",                       "<a x=\"1\"/>",         true },
        { "two bytes, lowest",           "\xc2\x80",             true },
        { "three bytes, highest",        "\xef\xbf\xbf",         true },
        { "below the surrogates",        "\xed\x9f\xbf",         true },
        { "four bytes, lowest",          "\xf0\x90\x80\x80",     true },
        { "four bytes, U+10FFFF",        "\xf4\x8f\xbf\xbf",     true },
        { "text after a zero byte",      std::string ("a\0\xc0\xbc", 4), true },
        // Found by fuzzing: JUCE decodes C0 BC as '<' and sizes the string's copies by that.
        { "overlong '<'",                "a\xc0\xbc",            false },
        { "overlong, C1",                "\xc1\xbf",             false },
        { "overlong, three bytes",       "\xe0\x9f\xbf",         false },
        { "overlong, four bytes",        "\xf0\x8f\xbf\xbf",     false },
        { "surrogate",                   "\xed\xa0\x80",         false },
        { "past U+10FFFF",               "\xf4\x90\x80\x80",     false },
        { "lead byte F5",                "\xf5\x80\x80\x80",     false },
        { "lead byte FF",                "\xff",                 false },
        { "lone continuation",           "a\x80",                false },
        { "cut short at the end",        "a\xe2\x82",            false },
        { "continuation missing inside", "\xe2\x28\xa1",         false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (isWellFormedUtf8 (c.bytes.data(), c.bytes.size()), c.wellFormed) << c.what;
        EXPECT_EQ (utf8Text (c.bytes.data(), c.bytes.size()).has_value(), c.wellFormed) << c.what;
    }

    // A cut sequence is malformed even when the bytes beyond the size would complete it.
    EXPECT_FALSE (isWellFormedUtf8 ("\xe2\x82\xac", 2));
    EXPECT_EQ (utf8Text ("d\xc3\xa9j\xc3\xa0"), juce::String (juce::CharPointer_UTF8 ("d\xc3\xa9j\xc3\xa0")));
    EXPECT_EQ (utf8Text (nullptr), std::nullopt);
}

TEST (Utf8Text, ArgumentsAreReadWholeOrNotAtAll)
{
    // The program's own name is left out of the result: three arguments give two strings.
    const char* good[] = { "tool", "in.mid", "\xc3\xa9t\xc3\xa9.wav" };
    const auto read = utf8Arguments (3, good);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (*read, juce::StringArray ("in.mid", juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9.wav")));

    // One malformed argument refuses the whole list, the readable in.mid included.
    const char* bad[] = { "tool", "in.mid", "\xc0\xbc.wav" };
    EXPECT_EQ (utf8Arguments (3, bad), std::nullopt);
}

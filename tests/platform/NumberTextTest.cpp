/*
 * Checks two ways of reading numbers from text, through tables of inputs and expected optionals.
 * The strict pair takes a text as a whole, apart from white space around it, or refuses it. The
 * lenient pair takes the number a text begins with and gives 0 when there is none. A value out of
 * range comes back empty from either pair, neither clamped nor wrapped.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Morvellan::Platform;

namespace
{
    constexpr auto none = std::nullopt;
}

TEST (NumberText, ReadsWholeTextsAndRefusesWhatIsOutOfRange)
{
    struct Case { const char* text; std::optional<double> number; };
    const Case cases[] = {
        { "0.5", 0.5 },   { " -2.25e3\n", -2250.0 }, { "+7", 7.0 },     { ".5", 0.5 },
        { "0.77142857142857146", 0.77142857142857146 },
        { "", none },     { "abc", none },           { "0.5x", none },  { "1 2", none },
        { "inf", none },  { "nan", none },           { "1e999", none }, { "-1e999", none },
        { "+-1", none },
        // A long exponent made JUCE's reader overflow an int.
        { "0.857146e6582578064", none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseNumber (c.text), c.number) << c.text;

    struct IntegerCase { const char* text; std::optional<int> value; };
    // 4294967312 is 2^32 + 16: cut to 32 bits it would be 16 and pass the range 0 to 16, so the
    // range has to be checked before narrowing.
    const IntegerCase integers[] = {
        { "16", 16 },  { " 0 ", 0 },  { "-1", none },  { "17", none },  { "4294967312", none },
        { "1.5", none }, { "", none }, { "x", none },
    };
    for (const auto& c : integers)
        EXPECT_EQ (parseInteger (c.text, 0, 16), c.value) << c.text;
}

TEST (NumberText, LeadingNumbersAsJuceReadsThemButNeverOutOfRange)
{
    struct Case { const char* text; std::optional<double> number; };
    // Zero means that no number was found; an empty result means one that is out of range or not
    // finite.
    const Case cases[] = {
        { "0.75xyz", 0.75 }, { "12.5 ms", 12.5 }, { "  -3", -3.0 }, { "", 0.0 }, { "abc", 0.0 },
        { "1e999", none },   { "nan", none },     { "-inf", none },
        { "0.857146e6582578064", none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseLeadingNumber (c.text), c.number) << c.text;

    struct IntegerCase { const char* text; std::optional<int> value; };
    const IntegerCase integers[] = {
        { "2", 2 }, { "17abc", 17 }, { "1.0", 1 }, { "", 0 }, { "x", 0 }, { "-2147483648", std::numeric_limits<int>::min() },
        { "2147483648", none }, { "4294967313", none },   // JUCE wraps this one round to 17
    };
    for (const auto& c : integers)
        EXPECT_EQ (parseLeadingInteger (c.text), c.value) << c.text;
}

/*
 * Feeds documents to parseXmlText and parseXmlFile and checks which come back as an element tree
 * and which as null. The refused ones are malformed, or would make JUCE's parser hang, slow down,
 * read past the end or build another structure than the text shows. The tests go through
 * structure, nesting depth, references, the number of different names and the bytes of a file. The
 * limits on depth and names are tried on both sides, so moving either by one fails a test.
 */
#include "platform/SafeXml.h"
#include "tests/support/HostileXml.h"

#include <gtest/gtest.h>

using namespace Morvellan::Platform;

namespace
{
    // Writes the start tags first and then as many end tags: nested (2) is <a><a></a></a>. The
    // outermost element counts as one level.
    juce::String nested (int depth)
    {
        juce::String text;
        for (int i = 0; i < depth; ++i)
            text << "<a>";
        for (int i = 0; i < depth; ++i)
            text << "</a>";
        return text;
    }
}

TEST (SafeXml, ParsesOrdinaryDocuments)
{
    // JUCE keeps text as a child element of its own, so R has two children: C and the text.
    const auto element = parseXmlText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><R a=\"1\"><C/>text</R>");
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->hasTagName ("R"));
    EXPECT_EQ (element->getNumChildElements(), 2);
    EXPECT_NE (parseXmlText (nested (maxXmlNestingDepth)), nullptr);
}

TEST (SafeXml, RefusesWhatJuceCannotParseSafely)
{
    struct Case { const char* what; juce::String text; };
    // Most rows differ from a readable document in a single detail. In the row with the comment
    // opener, the two dashes of <!--> cannot both open and close the comment, and no other end
    // follows, so the comment is unterminated.
    const Case cases[] = {
        { "empty",                                    "" },
        { "not XML",                                  "plain words" },
        { "nested too deep",                          nested (maxXmlNestingDepth + 1) },
        // JUCE's parser never returns from this one.
        { "processing instruction before text",       "<a><?p?>x</a>" },
        { "processing instruction inside an element", "<?xml version=\"1.0\"?><a><b/><?p x?></a>" },
        { "text before the element",                  "x<a/>" },
        { "two document types",                       "<!DOCTYPE a><!DOCTYPE a><a/>" },
        { "unterminated document type",               "<!DOCTYPE a [<!-- x >]" },
        { "unterminated comment",                     "<a><!-- x</a>" },
        { "unterminated CDATA section",               "<a><![CDATA[ x</a>" },
        { "unterminated processing instruction",      "<?xml version=\"1.0\"<a/>" },
        { "comment opener taken as its end",          "<a><!-->x</a>" },
        { "unterminated start tag",                   "<a x=\"1\"" },
        { "unterminated attribute value",             "<a x=\"1></a>" },
        { "unclosed element",                         "<a><b></b>" },
        // JUCE reads these as other structures than they look like.
        { "unquoted attribute value",                 "<a x=1><b/></a>" },
        { "attribute without value",                  "<a x><b/></a>" },
        { "space before the name",                    "< a></a>" },
        { "markup between attributes",                "<a <!--c--> x=\"1\"/>" },
        { "text in an end tag",                       "<a><b></b x=\"/>\"></a>" },
        { "declaration inside an element",            "<a><!DOCTYPE b></a>" },
        { "non-ASCII name",                           "<a\xc3\xa4/>" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseXmlText (c.text), nullptr) << c.what;
}

TEST (SafeXml, CountsOnlyRealElementEnds)
{
    using namespace Morvellan::Testing;
    for (const auto& form : nestingForms)
    {
        // The root R is a level of its own: maxXmlNestingDepth elements inside it make one level
        // too many, and one fewer fits exactly.
        EXPECT_EQ (parseXmlText (nestedDocument ("R", form, hostileNestingDepth)), nullptr) << form.where;
        EXPECT_EQ (parseXmlText (nestedDocument ("R", form, maxXmlNestingDepth)), nullptr) << form.where;

        const auto shallow = parseXmlText (nestedDocument ("R", form, maxXmlNestingDepth - 1));
        // A form that is not readable is refused at any depth, so a shallow document of that form
        // has to give null as well.
        EXPECT_EQ (shallow != nullptr, form.readable) << form.where;
        if (shallow != nullptr)
        {
            // Counts the root and then follows the first child named a from level to level. R and
            // maxXmlNestingDepth - 1 elements below it give maxXmlNestingDepth, which shows that
            // no level was lost or added in parsing.
            int depth = 0;
            for (auto* e = shallow.get(); e != nullptr; e = e->getChildByName ("a"))
                ++depth;
            EXPECT_EQ (depth, maxXmlNestingDepth) << form.where;
        }
    }
}

TEST (SafeXml, ReadsOnlyReferencesJuceEnds)
{
    struct Case { const char* text; const char* value; };   // value null: refused
    // 65, hexadecimal 42 and hexadecimal 43 are A, B and C. 1114111 is 10FFFF in hexadecimal, the
    // last code point, so that row holds the same character twice; 1114112 is the first number
    // past it. The A in &#6A; is no decimal digit, and the x that would make it hexadecimal is
    // missing.
    const Case cases[] = {
        { "<a v=\"&amp;&lt;&gt;&quot;&apos;\"/>", "&<>\"'" },
        { "<a v=\"&AMP;\"/>",                       "&" },
        { "<a v=\"&#65;&#x42;&#X43;\"/>",           "ABC" },
        { "<a v=\"&#1114111;&#x10FFFF;\"/>",        "\xf4\x8f\xbf\xbf\xf4\x8f\xbf\xbf" },
        { "<a v=\"&#x0AAAAAAA;\"/>",                nullptr },   // past the largest code point
        { "<a v=\"&#1114112;\"/>",                  nullptr },
        { "<a v=\"&#00000065;\"/>",                 nullptr },   // more digits than any code point needs
        { "<a v=\"&#0;\"/>",                        nullptr },
        { "<a v=\"&#xD800;\"/>",                    nullptr },   // a surrogate
        { "<a v=\"&#;\"/>",                         nullptr },
        { "<a v=\"&#x;\"/>",                        nullptr },
        { "<a v=\"&#6A;\"/>",                       nullptr },
        { "<a v=\"&#65\"/>",                        nullptr },   // no ';'
        { "<a v=\"&nbsp;\"/>",                      nullptr },   // JUCE would look for a declaration
        { "<a v=\"a & b\"/>",                       nullptr },
        { "<a>&6%</a>",                               nullptr },
    };

    for (const auto& c : cases)
    {
        const auto element = parseXmlText (juce::String::fromUTF8 (c.text));
        // The row ends here for a refused text, since neither the element nor the expected value
        // exists to be compared.
        if (c.value == nullptr)
        {
            EXPECT_EQ (element, nullptr) << c.text;
            continue;
        }
        ASSERT_NE (element, nullptr) << c.text;
        EXPECT_EQ (element->getStringAttribute ("v"), juce::String::fromUTF8 (c.value)) << c.text;
    }

    // JUCE copies an attribute value at each of its references: megabytes of them take minutes,
    // while in text they cost JUCE no more than other characters.
    const auto many = juce::String::repeatedString ("&amp;", 200000);
    // The references make a value of a million characters, as long as the plain one accepted
    // below: their number is what counts here, not the length.
    EXPECT_EQ (parseXmlText ("<a v=\"" + many + "\"/>"), nullptr);
    EXPECT_NE (parseXmlText ("<a>" + many + "</a>"), nullptr);
    EXPECT_NE (parseXmlText ("<a v=\"" + juce::String::repeatedString ("x", 1000000) + "\"/>"), nullptr);
    // Each &amp;x decodes to two characters, so 2000 of them give 4000. A moderate number of
    // references in one value has to stay readable.
    const auto some = parseXmlText ("<a v=\"" + juce::String::repeatedString ("&amp;x", 2000) + "\"/>");
    ASSERT_NE (some, nullptr);
    EXPECT_EQ (some->getStringAttribute ("v").length(), 4000);

    // Text ending in an unterminated reference with many digits made JUCE read past its end.
    EXPECT_EQ (parseXmlText ("<SON>&6%\"G\"&#X0AAAAAAA"), nullptr);
    EXPECT_EQ (parseXmlText ("<SON>&#X0AAAAAAA"), nullptr);
    // Inside CDATA the characters < and & stand for themselves, so the check for references must
    // not apply there.
    const auto text = parseXmlText ("<a>x &#x41; y<![CDATA[<&>]]></a>");
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getAllSubText(), "x A y<&>");
}

TEST (SafeXml, RefusesMoreDifferentNamesThanJucePoolsQuickly)
{
    // JUCE inserts each new element or attribute name into one sorted pool: a few megabytes of
    // different names once kept a preset loading for seconds, and for minutes under sanitizers.
    // Built in streams: a juce::String copies itself at every append.
    const auto attributes = [] (int count, const char* prefix)
    {
        // attributes (2, "n") gives n0="1" n1="1" with a space before each, so the result can be
        // put straight after a tag name.
        juce::MemoryOutputStream text;
        for (int i = 0; i < count; ++i)
            text << " " << prefix << i << "=\"1\"";
        return text.toString();
    };
    const auto children = [] (int count)
    {
        // children (2) gives <e0/><e1/>, each with a name of its own.
        juce::MemoryOutputStream text;
        for (int i = 0; i < count; ++i)
            text << "<e" << i << "/>";
        return text.toString();
    };

    struct Case { const char* what; juce::String text; bool accepted; };
    // The enclosing element a is a name too: 4095 attributes and a make 4096, the most that is
    // accepted. Elements and attributes share the count: 1 + 2048 + 2048 is 4097. Repeats cost
    // nothing: the row with 100000 children holds the three names a, b and v.
    const Case cases[] = {
        { "4096 names",                          "<a" + attributes (4095, "n") + "/>",                   true },
        { "4097 names",                          "<a" + attributes (4096, "n") + "/>",                   false },
        { "4097 names among elements",           "<a>" + children (4096) + "</a>",                       false },
        { "4097 names among both",               "<a" + attributes (2048, "n") + ">" + children (2048) + "</a>", false },
        { "one name repeated",                   "<a>" + juce::String::repeatedString ("<b v=\"1\"/>", 100000) + "</a>", true },
        { "300000 names",                        "<a" + attributes (300000, "n") + "/>",                 false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseXmlText (c.text) != nullptr, c.accepted) << c.what;
}

TEST (SafeXml, ReadsFilesOfValidTextOnly)
{
    // These objects choose file names without creating the files, so missing stays absent because
    // nothing is written to it.
    const juce::TemporaryFile good, broken, missing;
    ASSERT_TRUE (good.getFile().replaceWithText ("<Doc/>"));
    // The tags are sound and the byte FF occurs nowhere in UTF-8, so the text between them is the
    // sole reason for the refusal.
    const char bytes[] = { '<', 'a', '>', '\xff', '\xff', '<', '/', 'a', '>' };
    ASSERT_TRUE (broken.getFile().replaceWithData (bytes, sizeof (bytes)));

    EXPECT_NE (parseXmlFile (good.getFile()), nullptr);
    EXPECT_EQ (parseXmlFile (broken.getFile()), nullptr);
    EXPECT_EQ (parseXmlFile (missing.getFile()), nullptr);
}

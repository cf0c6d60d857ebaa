#include "platform/SafeXml.h"

#include <gtest/gtest.h>

using namespace Morvellan::Platform;

namespace
{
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
    const auto element = parseXmlText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><R a=\"1\"><C/>text</R>");
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->hasTagName ("R"));
    EXPECT_EQ (element->getNumChildElements(), 2);
    EXPECT_NE (parseXmlText (nested (maxXmlNestingDepth)), nullptr);
}

TEST (SafeXml, RefusesWhatJuceCannotParseSafely)
{
    struct Case { const char* what; juce::String text; };
    const Case cases[] = {
        { "empty",                                    "" },
        { "not XML",                                  "plain words" },
        { "nested too deep",                          nested (maxXmlNestingDepth + 1) },
        // JUCE's parser never returns from this one.
        { "processing instruction before text",       "<a><?p?>x</a>" },
        { "processing instruction inside an element", "<?xml version=\"1.0\"?><a><b/><?p x?></a>" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseXmlText (c.text), nullptr) << c.what;
}

TEST (SafeXml, ReadsFilesOfValidTextOnly)
{
    const juce::TemporaryFile good, broken, missing;
    ASSERT_TRUE (good.getFile().replaceWithText ("<Doc/>"));
    const char bytes[] = { '<', 'a', '>', '\xff', '\xff', '<', '/', 'a', '>' };
    ASSERT_TRUE (broken.getFile().replaceWithData (bytes, sizeof (bytes)));

    EXPECT_NE (parseXmlFile (good.getFile()), nullptr);
    EXPECT_EQ (parseXmlFile (broken.getFile()), nullptr);
    EXPECT_EQ (parseXmlFile (missing.getFile()), nullptr);
}

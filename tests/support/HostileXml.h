#pragma once

#include <juce_core/juce_core.h>

// Documents that nest elements far deeper than any reader allows while the characters "/>" stand
// where they close nothing, so that a screen which counts them as element ends sees a shallow
// document and hands it to JUCE's recursive parser, which then runs out of stack.
namespace Morvellan::Testing
{
    struct NestingForm
    {
        const char* where;
        const char* level;   // one level: an element start with "/>" in the form's place
        bool readable;       // whether the form is accepted when the nesting is shallow
    };

    inline constexpr NestingForm nestingForms[] = {
        { "a double-quoted attribute value", "<a x=\"/>\">",        true },
        { "a single-quoted attribute value", "<a x='/>'>",          true },
        { "an escaped attribute value",      "<a x=\"&lt;/>\">",    true },
        { "text",                            "<a>/>",               true },
        { "a comment",                       "<a><!-- /> -->",      true },
        { "a CDATA section",                 "<a><![CDATA[/>]]>",   true },
        // Refused anywhere inside an element: JUCE's parser hangs on some of them.
        { "a processing instruction",        "<a><?p />?>",         false },
    };

    // depth levels of the form inside an element of the given tag, every element closed.
    inline juce::String nestedDocument (const juce::String& rootTag, const NestingForm& form, int depth)
    {
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << rootTag << ">";
        for (int i = 0; i < depth; ++i)
            text << form.level;
        for (int i = 0; i < depth; ++i)
            text << "</a>";
        text << "</" << rootTag << ">\n";
        return text.toString();
    }

    // Deep enough to overflow the stack of a recursive parser.
    constexpr int hostileNestingDepth = 50000;
}

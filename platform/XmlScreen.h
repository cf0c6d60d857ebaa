#pragma once

#include <cstddef>

// Decides whether JUCE's XmlDocument may be given a text. JUCE's parser recurses once per open
// element, hangs on a processing instruction inside an element, steps past the end of an
// unterminated character reference, and reads several malformed forms as structures other than
// the ones they look like. The screen accepts a strict subset of XML that it reads exactly as
// JUCE does, so that its depth count is the depth of JUCE's recursion:
// - before the document element: white space, comments, processing instructions and one
//   document type declaration;
// - elements with ASCII names, attributes "name=value" with a quoted value and only white space
//   between them, end tags "</name>" with optional white space before the ">";
// - inside elements: text, comments, CDATA sections and elements;
// - in text and attribute values, '&' only as one of the five predefined entities or as a
//   decimal or hexadecimal character reference of a Unicode scalar value other than zero;
// - no more references in attribute values than JUCE reads in linear time: it copies the value
//   read so far at each one, and the screen bounds the bytes so copied per document;
// - at most 4096 different element and attribute names (JUCE pools them all in one sorted array).
// What follows the document element is not read by JUCE and not screened. Any thread.
namespace Morvellan::Platform
{
    // Whether the UTF-8 bytes form a document of that subset whose elements nest at most
    // maxDepth deep. The bytes need not end with a zero byte.
    bool passesXmlScreen (const char* bytes, std::size_t size, int maxDepth);
}

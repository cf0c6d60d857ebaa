#include "platform/XmlScreen.h"

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

namespace Morvellan::Platform
{
namespace
{
    constexpr long largestCodePoint = 0x10ffff;

    // JUCE builds an attribute value by appending to a String that grows only by what each
    // append needs, so every reference in a value copies the value read so far: a few megabytes
    // of references take minutes. This bounds the bytes so copied in one document.
    constexpr long long attributeCopyBudget = 1 << 26;

    // JUCE keeps every element and attribute name in one process-wide pool, a sorted array that
    // each new name is inserted into: a million different names take minutes to parse. Real
    // documents use a few dozen.
    constexpr std::size_t maxDistinctNames = 4096;

    bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // JUCE's white space between the parts of a tag.
    bool isSpace (char c)
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }

    int hexValue (char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Walks bytes, not characters: all markup is ASCII, and bytes of other characters only ever
    // appear where any byte is allowed (text, values, comments, CDATA).
    class Scanner
    {
    public:
        Scanner (const char* bytes, std::size_t size, int maxDepth)
            : p (bytes), end (bytes + size), depthLimit (maxDepth) {}

        bool document()
        {
            return prolog() && elements();
        }

    private:
        bool atEnd() const { return p >= end; }

        bool startsWith (const char* token) const
        {
            const auto length = std::strlen (token);
            return (std::size_t) (end - p) >= length && std::memcmp (p, token, length) == 0;
        }

        bool startsWithIgnoringCase (const char* token) const
        {
            for (std::size_t i = 0; token[i] != 0; ++i)
            {
                if (p + i >= end)
                    return false;
                auto c = p[i];
                if (c >= 'A' && c <= 'Z')
                    c = (char) (c - 'A' + 'a');
                if (c != token[i])
                    return false;
            }
            return true;
        }

        // When a section starts here with the opener, moves past the first terminator after it,
        // as JUCE looks for it, and says so; unterminated is set when there is none.
        bool skipsSection (const char* opener, const char* terminator, bool& unterminated)
        {
            if (! startsWith (opener))
                return false;

            p += std::strlen (opener);
            const auto length = std::strlen (terminator);
            for (; (std::size_t) (end - p) >= length; ++p)
            {
                if (std::memcmp (p, terminator, length) == 0)
                {
                    p += length;
                    return true;
                }
            }
            unterminated = true;
            return true;
        }

        void skipSpace()
        {
            while (! atEnd() && isSpace (*p))
                ++p;
        }

        bool name()
        {
            const auto* start = p;
            while (! atEnd() && isNameChar (*p))
                ++p;
            return p != start;
        }

        // An element's or attribute's name, counted among the document's distinct names.
        bool pooledName()
        {
            const auto* start = p;
            if (! name())
                return false;
            names.emplace (start, (std::size_t) (p - start));
            return names.size() <= maxDistinctNames;
        }

        // JUCE ends a document type declaration where its '<' and '>' balance.
        bool documentType()
        {
            p += std::strlen ("<!DOCTYPE");
            for (int open = 1; open > 0; ++p)
            {
                if (atEnd())
                    return false;
                if (*p == '<')
                    ++open;
                else if (*p == '>')
                    --open;
            }
            return true;
        }

        // White space, comments and processing instructions, with one document type declaration
        // among them, up to the '<' of the document element.
        bool prolog()
        {
            bool seenDocumentType = false;
            for (;;)
            {
                skipSpace();
                bool unterminated = false;
                if (skipsSection ("<?", "?>", unterminated) || skipsSection ("<!--", "-->", unterminated))
                {
                    if (unterminated)
                        return false;
                }
                else if (startsWith ("<!DOCTYPE") && ! seenDocumentType)
                {
                    seenDocumentType = true;
                    if (! documentType())
                        return false;
                }
                else
                {
                    return startsWith ("<") && end - p > 1 && isNameChar (p[1]);
                }
            }
        }

        bool characterReference()
        {
            p += 2;   // "&#"
            const bool hex = ! atEnd() && (*p == 'x' || *p == 'X');
            if (hex)
                ++p;

            const int base = hex ? 16 : 10;
            const int maxDigits = hex ? 6 : 7;   // enough for the largest code point
            long value = 0;
            int digits = 0;

            for (; ! atEnd() && *p != ';'; ++p)
            {
                const auto digit = hexValue (*p);
                if (digit < 0 || digit >= base || ++digits > maxDigits)
                    return false;
                value = value * base + digit;
            }

            if (atEnd() || digits == 0 || value == 0 || value > largestCodePoint
                 || (value >= 0xd800 && value <= 0xdfff))
                return false;

            ++p;
            return true;
        }

        bool reference()
        {
            if (startsWith ("&#"))
                return characterReference();

            // JUCE compares these ignoring case.
            for (const auto* entity : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
            {
                if (startsWithIgnoringCase (entity))
                {
                    p += std::strlen (entity);
                    return true;
                }
            }
            return false;
        }

        bool attributeValue()
        {
            if (atEnd() || (*p != '"' && *p != '\''))
                return false;

            const auto quote = *p++;
            const auto* start = p;
            while (! atEnd() && *p != quote)
            {
                if (*p == '&')
                {
                    copiedBytes += p - start;
                    if (copiedBytes > attributeCopyBudget || ! reference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            if (atEnd())
                return false;
            ++p;
            return true;
        }

        // From "<name" to the end of the start tag. Sets opened when the element has content.
        bool startTag (bool& opened)
        {
            ++p;
            if (! pooledName())
                return false;

            for (;;)
            {
                skipSpace();
                if (startsWith ("/>"))
                {
                    p += 2;
                    opened = false;
                    return true;
                }
                if (startsWith (">"))
                {
                    ++p;
                    opened = true;
                    return true;
                }
                if (! pooledName())
                    return false;
                skipSpace();
                if (! startsWith ("="))
                    return false;
                ++p;
                skipSpace();
                if (! attributeValue())
                    return false;
            }
        }

        bool endTag()
        {
            p += 2;   // "</"
            if (! name())
                return false;
            skipSpace();
            if (! startsWith (">"))
                return false;
            ++p;
            return true;
        }

        // The document element and everything in it, without recursion.
        bool elements()
        {
            int depth = 0;
            for (;;)
            {
                if (atEnd())
                    return false;

                if (*p == '&')
                {
                    if (! reference())
                        return false;
                    continue;
                }

                if (*p != '<')
                {
                    ++p;
                    continue;
                }

                bool unterminated = false;
                if (skipsSection ("<!--", "-->", unterminated) || skipsSection ("<![CDATA[", "]]>", unterminated))
                {
                    if (unterminated)
                        return false;
                }
                else if (startsWith ("</"))
                {
                    if (! endTag())
                        return false;
                    if (--depth == 0)
                        return true;
                }
                else if (end - p > 1 && isNameChar (p[1]))
                {
                    bool opened = false;
                    if (! startTag (opened))
                        return false;
                    if (! opened && depth == 0)
                        return true;
                    if (opened && ++depth > depthLimit)
                        return false;
                }
                else
                {
                    // A processing instruction here would never let JUCE's parser return.
                    return false;
                }
            }
        }

        const char* p;
        const char* const end;
        const int depthLimit;
        long long copiedBytes = 0;
        std::unordered_set<std::string_view> names;
    };
}

bool passesXmlScreen (const char* bytes, std::size_t size, int maxDepth)
{
    return bytes != nullptr && Scanner (bytes, size, maxDepth).document();
}

}

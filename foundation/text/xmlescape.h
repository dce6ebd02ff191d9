// Escaping text for an XML document: the markup characters as entity
// references, with options for what an attribute value or a format's own
// rules ask for.
#pragma once

#include <string>
#include <string_view>

// What is escaped beyond '&', '<' and '>' (always "&amp;", "&lt;", "&gt;").
enum XmlEscapeFlags : unsigned
{
    kXmlEscapeMarkup = 0,
    // '"' as "&quot;" (text in a double-quoted attribute value).
    kXmlEscapeQuote = 1u << 0,
    // '\'' as "&apos;".
    kXmlEscapeApostrophe = 1u << 1,
    // Line feed and tab as character references, so that a reader's
    // attribute value normalisation keeps them.
    kXmlEscapeBreaks = 1u << 2,
    // Carriage return as "&#xD;" and the other control characters XML 1.0
    // does not allow as the "_xHHHH_" escape of the Office Open XML string
    // type (line feed and tab are kept, or escaped by kXmlEscapeBreaks), and
    // so the other code units it does not allow: U+FFFE, U+FFFF and a
    // surrogate on its own.
    kXmlEscapeControls = 1u << 3,
};

constexpr XmlEscapeFlags operator|(XmlEscapeFlags a, XmlEscapeFlags b)
{
    return XmlEscapeFlags(unsigned(a) | unsigned(b));
}

// Appends the UTF-8 text to out escaped as the flags say; other bytes are
// copied as they are.
void AppendXmlEscaped(std::string& out, std::string_view text, XmlEscapeFlags flags);

// The text escaped as the flags say.
std::string XmlEscaped(std::string_view text, XmlEscapeFlags flags);

// The tokenizer of the HTML formatter: it cuts HTML bytes into a sequence of
// tags, each with the text that stands before it, and knows nothing of HTML
// elements. A tag runs from a "<" to the next ">" that lies neither inside
// the first double-quoted value nor inside a CDATA section; input lines are
// joined with a space. Each line is read whole and decoded as UTF-8
// (malformed bytes become replacement characters), so long lines keep their
// words and characters intact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The byte source of a formatter run: reads bytes of a memory block.
class HtmlFormatReader
{
public:
    explicit HtmlFormatReader(std::string_view bytes) : m_bytes(bytes) {}
    // Up to count bytes into out; 0 at the end.
    int Read(char* out, int count);

private:
    std::string_view m_bytes;
    size_t m_at = 0;
};

class CXMLFormatter
{
public:
    explicit CXMLFormatter(HtmlFormatReader& reader) : m_reader(reader) {}
    virtual ~CXMLFormatter() = default;
    CXMLFormatter(const CXMLFormatter&) = delete;
    CXMLFormatter& operator=(const CXMLFormatter&) = delete;

    // The next tag (without "<" and ">", trimmed of spaces and tabs) and the
    // text before it (empty when none), both UTF-8. In end-tag mode only
    // "</" starts a tag. False at the end of the input, when the input ends
    // inside a tag.
    bool ReadTag(std::string& tag, std::string* text, bool endTagMode = false);
    // The same in normal mode with the text as UTF-16; the text is left as
    // it is when no text stands before the tag.
    bool ReadTagWide(std::string& tag, std::u16string& text);
    // Skips the element the tag opened up to its end tag (every element
    // inside needs its own end tag); false when the input ended first.
    bool SkipElement(const std::string& tag, const std::string& name);
    // The text of the element up to its end tag, without the tags inside.
    void ReadElementText(const std::string& name, std::string& text);

    bool AtEnd() const { return m_atEnd; }
    int Line() const { return m_line; }

private:
    bool ReadCore(std::string& tag, std::u16string* before, bool endTagMode);
    // One line (without its line end); false when no byte was read.
    bool ReadLine(std::string& line);
    // Drops the first count characters of the unread input.
    void Consume(size_t count);
    bool SkipElementAt(const std::string& tag, const std::string& name, int depth);

    HtmlFormatReader& m_reader;
    bool m_atEnd = false;
    // Input read; the unread part starts at m_head.
    std::u16string m_buffer;
    size_t m_head = 0;
    int m_line = 0;
    // The byte read behind a lone carriage return (-1: none).
    int m_pending = -1;
};

class CHTMLFormatter : public CXMLFormatter
{
public:
    using CXMLFormatter::CXMLFormatter;
    // Kind 1: an unknown tag was ignored; kind 2: an element's end tag was
    // not found.
    void Log(int kind, const std::string& name);
    const std::string& GetLog() const { return m_log; }

private:
    std::string m_log;
};

// A comment tag: "//" and more, or "!--" and at least one more character.
bool IsCommentTag(std::string_view tag);
// "/" then the name (case ignored) up to the first blank.
bool IsEndTagOf(std::string_view tag, std::string_view name);
// The tag's name: its text up to the first blank.
std::string HtmlTagName(std::string_view tag);
// The rest behind the name and its blank.
std::string HtmlTagAttributes(std::string_view tag);
bool HtmlEqualsNoCase(std::string_view a, std::string_view b);

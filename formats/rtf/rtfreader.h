// The RTF text of an Office drawing shape read into the HTML document model:
// the header (character set, font table, colour table, style sheet) and the
// body as paragraph elements (P) holding one SPAN per run of text under the
// shape's text box. Paragraph and character formats are registered in the
// document's format tables; the P and the SPAN refer to them by index.
#pragma once

#include "formats/html/htmlnode.h"
#include "formats/rtf/rtftokens.h"

#include <string>
#include <string_view>
#include <vector>

struct RtfFont
{
    int32_t number = -1;
    int32_t charset = -1;
    int32_t pitch = -1;
    int32_t language = -1;
    int32_t codePage = -1;
    std::string name;
};

struct RtfColor
{
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

struct RtfStyle
{
    RtfRecord style;
    RtfRecord border;
    RtfRecord paragraph;
    RtfRecord frame;
    RtfRecord tab;
    RtfRecord character;
};

class CMSDORtfReader
{
public:
    // The reader over normalised text (rtfnormalise.h), writing into the
    // document's tree and format tables.
    CMSDORtfReader(std::string_view text, HtmlContext& document);

    void ReadRtfHeader();
    // Paragraphs under the text box; text after the last paragraph mark
    // makes a last paragraph.
    void ReadRtfBody(const CZorHtmlNode& textBox);

    // The code page of a font's character set; the text's own code page for
    // the default set and sets without a table entry.
    UINT RtfCharsetCodePage(int32_t charset) const;

    UINT CodePage() const { return m_codePage; }
    const std::vector<RtfFont>& Fonts() const { return m_fonts; }
    const std::vector<RtfColor>& Colors() const { return m_colors; }
    const std::vector<RtfStyle>& Styles() const { return m_styles; }

private:
    struct Run
    {
        CZorHtmlNode format{kHtmlCharFormat};
        std::u16string text;
    };

    bool Next(RtfToken& token) const { return NextRtfToken(token, m_position); }
    int Skip(const RtfToken& token);
    bool IsWord(const RtfToken& token, std::string_view word) const;
    std::string_view TokenText(const RtfToken& token) const;

    // Text, or a paragraph mark or other special character, outside the
    // header's groups: the body has begun.
    bool StartsRtfBody(const RtfToken& token) const;
    void ReadRtfCharset();
    void ReadRtfFontTable();
    void ReadRtfColorTable();
    void ReadColorTableWord();
    void ReadRtfStyleSheet();
    void ReadRtfStyle(RtfStyle& style);
    void ReadRtfParagraphWords(RtfRecord& paragraph);
    void ReadRtfCharacterWords(RtfRecord& character);
    void ReadRtfBorderWords(RtfRecord& border);
    void PushPopRtfState(int skipped);
    void ResetParagraph(RtfRecord& paragraph) const;

    void MakeRtfParagraphFormat(const CZorHtmlNode& paragraph) const;
    // The run's character node; code page is set to the run's font's.
    void MakeRtfCharacterFormat(const CZorHtmlNode& format, UINT& codePage) const;
    std::u16string Convert(std::string_view bytes, UINT codePage) const;
    // The colour table entry as 0x00BBGGRR; false beyond the table.
    bool ColorAt(int32_t index, LONG& color) const;
    void WriteParagraph(const CZorHtmlNode& textBox);

    RtfPosition m_position;
    HtmlContext& m_document;
    UINT m_codePage = 1252;
    std::vector<RtfFont> m_fonts;
    std::vector<RtfColor> m_colors;
    std::vector<RtfStyle> m_styles;
    std::vector<RtfRecord> m_characters; // the group stack; the back is current
    std::vector<RtfRecord> m_paragraphs;
    int m_unstackedGroups = 0; // groups opened beyond the stack's depth limit
    RtfRecord m_listText;
    bool m_inListText = false;
    char16_t m_bullet = 0;
    std::vector<Run> m_runs;
};

// Normalises the text and reads it into the text box; always 1.
int ReadMsdoRtfText(std::string_view text, HtmlContext& document, const CZorHtmlNode& textBox);

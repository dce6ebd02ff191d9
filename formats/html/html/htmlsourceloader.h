// Loading an HTML file for the HTML reader: the bytes read (regular files
// only, under a size cap), their code page decided and the text converted to
// UTF-16, three kinds of Office markup removed, the text rewritten as
// well-formed XHTML by the normaliser and parsed into an XML document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}
struct HtmlTagRecord;

// Code page answers of DetectHtmlCodePage.
enum HtmlCodePage : int
{
    kHtmlCodePageUtf16 = 111,
    kHtmlCodePageKorean = 949,
    kHtmlCodePageJapanese = 932,
    kHtmlCodePageSimplifiedChinese = 936,
    kHtmlCodePageTraditionalChinese = 950,
    kHtmlCodePageUtf8 = 65001,
};

// The code page of HTML bytes: byte-order marks, UTF-16 without a mark, then
// the value that follows the first "charset" (else "encoding") word of the
// raw bytes. Reads nothing beyond the bytes; keeps no state between calls.
int DetectHtmlCodePage(size_t count, const uint8_t* bytes);
// The character set value DetectHtmlCodePage read (empty when none): the
// characters after the word's "=" up to white space or a closing quote.
std::string DeclaredHtmlCharset(size_t count, const uint8_t* bytes);
// The bytes as UTF-16 text by the answer of DetectHtmlCodePage: UTF-16 bytes
// as they are, UTF-8 only when the bytes pass the UTF-8 check, the legacy code
// pages through the code page table of the declared character set. False
// when the bytes cannot be read in their code page.
bool DecodeHtmlSource(std::string_view bytes, std::u16string& text);

// The Office pre-passes, in place and length-keeping (removed markup becomes
// carriage returns, which the normaliser drops): the "<![if !vml]>" fallback
// blocks keep only their picture, the "<![if !supportLists]>" blocks lose
// their markers and all but their first "&nbsp;", and every
// "<o:p>&nbsp;</o:p>" holds six spaces instead of its entity.
void StripVmlFallbackMarkers(std::u16string& text);
void StripListMarkers(std::u16string& text);
void ReplaceEmptyParagraphMarks(std::u16string& text);

// The largest HTML file the loader reads, and the largest HTML a paste
// takes: far more than the text a paste can place (65,535 units a text box,
// a table of at most 1000 rows), even written in the wordiest Office HTML.
constexpr size_t kHtmlMaxSourceBytes = 16u << 20;

class HtmlSourceLoader
{
public:
    // The callback the loaded document goes to; its answer is LoadFile's.
    using DocumentWalker = std::function<int(pugi::xml_document& document)>;

    HtmlSourceLoader();
    ~HtmlSourceLoader();
    HtmlSourceLoader(const HtmlSourceLoader&) = delete;
    HtmlSourceLoader& operator=(const HtmlSourceLoader&) = delete;

    // Reads the file (a regular file of at most kHtmlMaxSourceBytes), then as
    // LoadBytes. 0 when it cannot be read.
    int LoadFile(const std::u16string& path, const DocumentWalker& walker);
    // Decodes, cleans, normalises and parses the bytes and hands the document
    // to the walker; the walker's answer, or 0 when any step fails.
    int LoadBytes(std::string_view bytes, const DocumentWalker& walker);

    // Rewrites the HTML text as well-formed XHTML (see htmlnormalizer.cpp):
    // vocabulary elements only, names in upper case, implied end tags written,
    // comments and script content re-wrapped. Always 1.
    int Normalize(std::u16string& text);

    // The XML document of the text, or null when it is not well-formed. HTML
    // character references the XML parser does not know are resolved first.
    std::unique_ptr<pugi::xml_document> ParseXml(std::u16string_view text);

    // Namespace prefixes the html start tag declared.
    const std::vector<std::u16string>& Prefixes() const { return m_prefixes; }

private:
    struct OpenElement
    {
        std::u16string name;
        HtmlTagRecord* record = nullptr;
    };
    static constexpr size_t kStackCapacity = 100;

    void RewriteHtmlTag(std::u16string& tag);
    void CopyTextRun(const std::u16string& source, size_t& position, std::u16string& out) const;
    void WriteStartTag(HtmlTagRecord* record, const std::u16string& name, const std::u16string& tag,
                       std::u16string& out);
    void WriteEndTag(HtmlTagRecord* record, const std::u16string& name, const std::u16string& tag,
                     std::u16string& out);
    bool Push(const std::u16string& name, HtmlTagRecord* record);
    // Writes the end tag of the top entry and pops it.
    void CloseTop(std::u16string& out);
    int OpenCount(const HtmlTagRecord* record) const;

    std::vector<OpenElement> m_stack;
    std::vector<std::pair<const HtmlTagRecord*, int>> m_openCounts;
    std::vector<std::u16string> m_prefixes;
    std::u16string m_currentName; // the last token's name, "/" for end tags
};

// Helpers of the normaliser, exposed for their tests.
bool IsWellFormedHtmlTag(std::u16string_view tag, std::u16string_view name);
std::u16string QuoteHtmlAttributeValues(std::u16string_view tag);
std::u16string DropBareHtmlAttributes(std::u16string_view tag);
// "<!-- inner -->" whose inner text holds no "--" (the XML rule for comments).
std::u16string RewriteHtmlComment(std::u16string_view comment);

#include "formats/html/html/htmlsourceloader.h"

#include "formats/html/html/htmltagscanner.h"
#include "formats/html/htmltext.h"
#include "platform/base/convert.h"
#include "platform/base/readfile.h"
#include "platform/ui/progresspanel.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace HtmlSourceLoaderImpl {

bool IsBlank(uint8_t b)
{
    return b == '\t' || b == '\n' || b == '\r' || b == ' ';
}

// The first occurrence of word in the bytes (case-sensitive), or npos.
size_t FindBytes(size_t count, const uint8_t* bytes, const char* word)
{
    const size_t n = std::strlen(word);
    if (count < n) return std::string::npos;
    for (size_t i = 0; i + n <= count; ++i)
        if (std::memcmp(bytes + i, word, n) == 0) return i;
    return std::string::npos;
}

bool StartsNoCase(std::string_view value, std::string_view prefix)
{
    if (value.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = value[i] >= 'a' && value[i] <= 'z' ? static_cast<char>(value[i] - 32) : value[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

struct CodePageRow
{
    const char* prefix; // upper case; compared with the value's beginning
    int codePage;
    const char* charset; // the code page table the text is converted with
};
// In the order the value is compared; anything else is UTF-8.
constexpr CodePageRow kCodePageRows[] = {
    {"EUC-KR", kHtmlCodePageKorean, "euc-kr"},
    {"X-SJIS", kHtmlCodePageJapanese, "shift_jis"},
    {"GB2312", kHtmlCodePageSimplifiedChinese, "gb2312"},
    {"BIG5", kHtmlCodePageTraditionalChinese, "big5"},
    {"ISO-8859-1", kHtmlCodePageKorean, "iso-8859-1"},
    {"KS_C_5601-1987", kHtmlCodePageKorean, "ks_c_5601-1987"},
    {"EUC-JP", kHtmlCodePageJapanese, "euc-jp"},
    {"UNICODE", kHtmlCodePageUtf16, ""},
};

const CodePageRow* RowOfValue(std::string_view value)
{
    for (const CodePageRow& row : kCodePageRows)
        if (StartsNoCase(value, row.prefix)) return &row;
    return nullptr;
}

// Overwrites [from, to) with carriage returns.
void Blank(std::u16string& text, size_t from, size_t to)
{
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(from),
              text.begin() + static_cast<std::ptrdiff_t>(std::min(to, text.size())), u'\r');
}

} // namespace HtmlSourceLoaderImpl

std::string DeclaredHtmlCharset(size_t count, const uint8_t* bytes)
{
    namespace impl = HtmlSourceLoaderImpl;
    if (!bytes) return {};
    size_t at = impl::FindBytes(count, bytes, "charset");
    if (at == std::string::npos) at = impl::FindBytes(count, bytes, "encoding");
    if (at == std::string::npos) return {};
    size_t i = at + 7;
    while (i < count && bytes[i] != '=')
        ++i;
    if (i < count) ++i; // past "="
    while (i < count && impl::IsBlank(bytes[i]))
        ++i;
    std::string value;
    for (; i < count && !impl::IsBlank(bytes[i]); ++i) {
        const uint8_t b = bytes[i];
        if (b == '"' || b == '\'') {
            if (!value.empty()) break;
            continue;
        }
        value.push_back(static_cast<char>(b));
    }
    return value;
}

int DetectHtmlCodePage(size_t count, const uint8_t* bytes)
{
    if (!bytes) return kHtmlCodePageUtf8;
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return kHtmlCodePageUtf16;
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return kHtmlCodePageUtf8;
    if (count >= 4 && bytes[0] != 0 && bytes[1] == 0 && bytes[2] != 0 && bytes[3] == 0)
        return kHtmlCodePageUtf16;
    const HtmlSourceLoaderImpl::CodePageRow* row =
        HtmlSourceLoaderImpl::RowOfValue(DeclaredHtmlCharset(count, bytes));
    return row ? row->codePage : kHtmlCodePageUtf8;
}

bool DecodeHtmlSource(std::string_view bytes, std::u16string& text)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    text.clear();
    switch (DetectHtmlCodePage(bytes.size(), data)) {
    case kHtmlCodePageUtf16:
        text.resize(bytes.size() / 2);
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        return true;
    case kHtmlCodePageUtf8: {
        if (!bytes.empty() && !LooksLikeUtf8(data, data + bytes.size())) return false;
        text.resize(bytes.size());
        const uint8_t* src = data;
        char16_t* dst = text.data();
        size_t written = 0;
        ConvertUtf8ToUtf16(src, data + bytes.size(), dst, text.data() + text.size(), written);
        text.resize(written);
        return true;
    }
    default: {
        // A legacy code page: the table of the character set the page
        // declares (its Latin-1 declaration read as Latin-1 rather than as
        // Korean, which would garble every accented letter).
        const HtmlSourceLoaderImpl::CodePageRow* row =
            HtmlSourceLoaderImpl::RowOfValue(DeclaredHtmlCharset(bytes.size(), data));
        text = DecodeHtmlBytes(bytes, row ? row->charset : "");
        return true;
    }
    }
}

void StripVmlFallbackMarkers(std::u16string& text)
{
    static constexpr std::u16string_view kOpen = u"<![if !vml]>";
    static constexpr std::u16string_view kEnd = u"<![endif]>";
    size_t from = 0;
    for (;;) {
        const size_t open = text.find(kOpen, from);
        if (open == std::u16string::npos) return;
        const size_t end = text.find(kEnd, open + kOpen.size());
        if (end == std::u16string::npos) return;
        // The block's picture, when it has one (searched within the block
        // only); the rest of the block repeats what the VML shows.
        const std::u16string_view block(text.data() + open, end - open);
        const size_t found = block.find(u"<img");
        const size_t img = found == std::u16string_view::npos ? std::u16string::npos : open + found;
        const size_t shut = img == std::u16string::npos ? std::u16string_view::npos : block.find(u'>', found);
        const size_t close = shut == std::u16string_view::npos ? std::u16string::npos : open + shut;
        if (close == std::u16string::npos) {
            HtmlSourceLoaderImpl::Blank(text, open, end + kEnd.size());
        } else {
            HtmlSourceLoaderImpl::Blank(text, open, img);
            HtmlSourceLoaderImpl::Blank(text, close + 1, end + kEnd.size());
        }
        from = end + kEnd.size();
    }
}

void StripListMarkers(std::u16string& text)
{
    static constexpr std::u16string_view kOpen = u"<![if !supportLists]>";
    static constexpr std::u16string_view kEnd = u"<![endif]>";
    static constexpr std::u16string_view kSpace = u"&nbsp;";
    size_t from = 0;
    for (;;) {
        const size_t open = text.find(kOpen, from);
        if (open == std::u16string::npos) return;
        HtmlSourceLoaderImpl::Blank(text, open, open + kOpen.size());
        const size_t end = text.find(kEnd, open + kOpen.size());
        if (end == std::u16string::npos) return;
        HtmlSourceLoaderImpl::Blank(text, end, end + kEnd.size());
        // The marker's first no-break space stays (it parts the number from
        // the text); the others go. Searched within the marker only: a
        // marker without one must not scan the rest of the document.
        const std::u16string_view marker(text.data() + open, end - open);
        size_t space = marker.find(kSpace);
        if (space != std::u16string_view::npos) space = marker.find(kSpace, space + kSpace.size());
        for (; space != std::u16string_view::npos; space = marker.find(kSpace, space + kSpace.size()))
            HtmlSourceLoaderImpl::Blank(text, open + space, open + space + kSpace.size());
        from = end + kEnd.size();
    }
}

void ReplaceEmptyParagraphMarks(std::u16string& text)
{
    static constexpr std::u16string_view kMark = u"<o:p>&nbsp;</o:p>";
    for (size_t at = text.find(kMark); at != std::u16string::npos; at = text.find(kMark, at + kMark.size()))
        text.replace(at + 5, 6, u"      ");
}

HtmlSourceLoader::HtmlSourceLoader() = default;
HtmlSourceLoader::~HtmlSourceLoader() = default;

int HtmlSourceLoader::LoadFile(const std::u16string& path, const DocumentWalker& walker)
{
    std::vector<BYTE> bytes;
    if (FAILED(QelReadRegularFile(QelUtf16ToUtf8(path), kHtmlMaxSourceBytes, bytes))) return 0;
    return LoadBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), walker);
}

namespace {

// The text as UTF-8 the XML parser takes: HTML entities resolved (the parser
// then never meets a reference it does not know) and control characters,
// which have no place in XML (a zero would even end the parser's text
// early), made spaces.
std::string XmlReadyUtf8(std::u16string_view text)
{
    std::u16string resolved = ResolveHtmlEntitiesForXml(text);
    for (char16_t& c : resolved)
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') c = u' ';
    return QelUtf16ToUtf8(resolved);
}

// Parses the UTF-8 text where it lies (the document points into it, which
// must outlive it); null when it is not a document.
std::unique_ptr<pugi::xml_document> ParseInPlace(std::string& utf8)
{
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_buffer_inplace(
        utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata,
        pugi::encoding_utf8);
    if (!result || !document->document_element()) return nullptr;
    return document;
}

} // namespace

int HtmlSourceLoader::LoadBytes(std::string_view bytes, const DocumentWalker& walker)
{
    if (bytes.empty() || bytes.size() > kHtmlMaxSourceBytes) return 0;
    std::u16string text;
    if (!DecodeHtmlSource(bytes, text) || text.empty()) return 0;
    StripVmlFallbackMarkers(text);
    StripListMarkers(text);
    ReplaceEmptyParagraphMarks(text);
    if (!QelLongWorkStep(0.1) || !Normalize(text)) return 0;
    // Each form of the text is let go as soon as the next is made, and the
    // parser reads the last where it lies: a large paste holds one copy of
    // its text at a time beside the parsed document.
    std::string utf8 = XmlReadyUtf8(text);
    std::u16string().swap(text);
    if (utf8.empty()) return 0;
    if (!QelLongWorkStep(0.45)) return 0;
    std::unique_ptr<pugi::xml_document> document = ParseInPlace(utf8);
    if (!document || !QelLongWorkStep(0.5)) return 0;
    return walker ? walker(*document) : 1;
}

std::unique_ptr<pugi::xml_document> HtmlSourceLoader::ParseXml(std::u16string_view text)
{
    if (text.empty()) return nullptr;
    std::string utf8 = XmlReadyUtf8(text);
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_buffer(
        utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata,
        pugi::encoding_utf8);
    if (!result || !document->document_element()) return nullptr;
    return document;
}

/*
 * Holds the lookups and small conversions that the CSS reading and writing share. Declaration text
 * and element attributes end up in one name-to-value map, while the keyword tables are searched by
 * name in one direction and by code in the other. Where several rows carry the same code, the
 * first row decides which name is written, so the order of rows matters. The drawing defaults are
 * plain item writes into a node, and the tab-stop pair must agree on one layout of three integers
 * a stop. The two gzip functions copy in blocks of 1024 bytes and report success only after the
 * output has been closed without error.
 */
#include "formats/html/css/cssdeclarations.h"

#include "formats/html/css/cssvalues.h"
#include "formats/html/htmltext.h"
#include "platform/base/convert.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <cmath>
#include <cstdio>

namespace CssDeclarationsImpl {

using Keyword = HtmlKeyword;

// Several names share a code, so the kind read from "dashed-heavy" (2) is the same as from "dash".
// The lookup by name gives 0 both for "none" and for an unknown name.
constexpr Keyword kUnderlines[] = {
    {u"dash", 2},
    {u"dash-dot-dot-heavy", 5},
    {u"dash-dot-heavy", 4},
    {u"dashed-heavy", 2},
    {u"dash-long", 6},
    {u"dash-long-heavy", 6},
    {u"dot-dash", 4},
    {u"dot-dot-dash", 5},
    {u"dotted", 3},
    {u"dotted-heavy", 7},
    {u"double", 8},
    {u"double-accounting", 8},
    {u"none", 0},
    {u"single", 1},
    {u"single-accounting", 1},
    {u"thick", 1},
    {u"wave", 12},
    {u"wavy-double", 13},
    {u"wavy-heavy", 12},
};

// The first row for code 4 is "thin-horz-cross", so PatternName(4) gives that name although
// "horz-cross" reads as 4 too. Moving the last row up would change the text that is written.
constexpr Keyword kPatterns[] = {
    {u"none", 17},
    {u"gray-75", 12},
    {u"gray-50", 13},
    {u"gray-25", 14},
    {u"gray-125", 15},
    {u"gray-0625", 16},
    {u"thick-diag-cross", 11},
    {u"thin-horz-stripe", 0},
    {u"thin-vert-stripe", 1},
    {u"thin-reverse-diag-stripe", 2},
    {u"thin-diag-stripe", 3},
    {u"thin-horz-cross", 4},
    {u"thin-diag-cross", 5},
    {u"horz-stripe", 6},
    {u"vert-stripe", 7},
    {u"reverse-diag-stripe", 8},
    {u"diag-stripe", 9},
    {u"diag-cross", 10},
    {u"horz-cross", 4},
};

// "dotted" stands twice so that codes 3 and 7 both have a name to write; a code read back from
// that name cannot tell the two apart.
constexpr Keyword kBorderStyles[] = {
    {u"none", 0},
    {u"dotted", 3},
    {u"dashed", 6},
    {u"solid", 1},
    {u"double", 8},
    {u"dot-dash", 4},
    {u"dash-small-gap", 2},
    {u"dot-dot-dash", 5},
    {u"wave", 12},
    {u"double-wave", 13},
    {u"thick-thin-small-gap", 10},
    {u"thin-thick-small-gap", 9},
    {u"thin-thick-thin-small-gap", 11},
    {u"dotted", 7},
};

// Used here from code to name, and neighbouring codes share names: 8 and 9 both give "ganada". The
// numbering differs from that of ParseCssNumberFormat, where "ganada" is 7, so codes must not be
// passed from one to the other.
constexpr Keyword kListNumberFormats[] = {
    {u"", 0},
    {u"decimal-enclosed-circle", 1},
    {u"roman-upper", 2},
    {u"roman-lower", 3},
    {u"alpha-upper", 4},
    {u"alpha-lower", 5},
    {u"alpha-upper", 6},
    {u"alpha-lower", 7},
    {u"ganada", 8},
    {u"ganada", 9},
    {u"chosung", 10},
    {u"chosung", 11},
    {u"hangul-digital", 12},
    {u"korean-digital", 13},
    {u"korean-digital", 14},
    {u"ideograph-traditional", 15},
    {u"ideograph-traditional", 16},
    {u"bullet", 130},
    {u"image", 131},
};

constexpr Keyword kTabAlignments[] = {
    {u"left", 0}, {u"right", 2}, {u"center", 1}, {u"decimal", 3}, {u"bar blank", 4},
};

constexpr Keyword kTabLeaders[] = {
    {u"blank", 0}, {u"dotted", 1}, {u"dashed", 2}, {u"lined", 3}, {u"middot", 4},
};

template <size_t N>
int CodeOf(const Keyword (&table)[N], std::u16string_view name, int missing)
{
    return HtmlKeywordCode(table, name, missing);
}

// Searches in row order and returns a pointer into the static table, so the caller never frees it.
// A null result means no row has the code, which differs from the empty name that list format 0
// gives.
template <size_t N>
const char16_t* NameOf(const Keyword (&table)[N], int code)
{
    for (const Keyword& k : table)
        if (k.code == code) return k.name;
    return nullptr;
}

// Hundredths of a point of a length in hundredths of a centimetre.
LONG CentimetreHundredths(int hundredthsOfCm)
{
    // Both sides count in hundredths, so only the unit changes: 2.54 cm are 72 points. For 32 the
    // result is 32 * 72 / 2.54 = 907.09, rounded to 907, or 9.07 points.
    return static_cast<LONG>(std::lround(hundredthsOfCm * 72.0 / 2.54));
}

// gzopen and fopen take narrow strings, so both are given the path as UTF-8 bytes.
std::string PathBytes(const std::u16string& path)
{
    return QelUtf16ToUtf8(path);
}

} // namespace CssDeclarationsImpl

void ReadDeclarations(std::u16string_view text, CssDeclarationMap& map)
{
    // Unfold: pieces between line feeds and tabs, trimmed and joined.
    std::u16string joined;
    size_t start = 0;
    // The test allows start to equal the size, which gives one last empty piece when the text is
    // empty or ends in a line feed. The pieces are joined without a space: "color:", a line feed
    // and "  red" become "color:red".
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\t')
            ++end;
        joined += TrimHtmlSpace(text.substr(start, end - start));
        start = end + 1;
    }
    std::u16string_view all(joined);
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t semi = all.find(u';', pos);
        if (semi == std::u16string_view::npos) semi = all.size();
        const std::u16string_view piece = all.substr(pos, semi - pos);
        pos = semi + 1;
        // Only the first colon divides, so a value may hold more of them: "a:b:c" gives the name
        // "a" and the value "b:c".
        const size_t colon = piece.find(u':');
        if (colon == std::u16string_view::npos) continue;
        const std::u16string_view name = TrimHtmlSpace(piece.substr(0, colon));
        std::u16string_view value = TrimHtmlSpace(piece.substr(colon + 1));
        // Quotes go from the two ends only. A list of two quoted fonts, "A","B", keeps its inner
        // quotes and becomes A","B; CssFontFamily relies on this when it cuts at the first quote
        // left.
        while (!value.empty() && value.front() == u'"')
            value.remove_prefix(1);
        value = TrimHtmlSpace(value);
        while (!value.empty() && value.back() == u'"')
            value.remove_suffix(1);
        if (name.empty()) continue;
        // Assignment rather than insertion, so that the last declaration of a name wins.
        map[std::u16string(name)] = std::u16string(value);
    }
}

int ReadElementDeclarations(const pugi::xml_node& element, CssDeclarationMap& map)
{
    if (!element || !element.first_attribute()) return 0;
    // Style declarations and other attributes share the map in the order they stand in the
    // element. A "width" attribute behind a style that also sets "width" therefore replaces the
    // style's value. Attribute names keep their case.
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        // The trimmed view points into a temporary string, so it is copied before the statement
        // ends.
        const std::u16string name(TrimHtmlSpace(QelUtf8ToUtf16(a.name())));
        const std::u16string value = QelUtf8ToUtf16(a.value());
        if (EqualsAsciiNoCase(name, u"style"))
            ReadDeclarations(value, map);
        else
            map[name] = std::u16string(TrimHtmlSpace(value));
    }
    return 1;
}

int UnderlineKindByName(std::u16string_view name)
{
    return CssDeclarationsImpl::CodeOf(CssDeclarationsImpl::kUnderlines, name, 0);
}

int PatternByName(std::u16string_view name)
{
    // The coarse stripe codes 6 to 9 become 0 to 3 and the coarse diagonal cross 10 becomes 5.
    // PatternName(6) still gives "horz-stripe", so writing that name and reading it again turns 6
    // into 0.
    const int code = CssDeclarationsImpl::CodeOf(CssDeclarationsImpl::kPatterns, name, -1);
    switch (code) {
    case 6:
        return 0;
    case 7:
        return 1;
    case 8:
        return 2;
    case 9:
        return 3;
    case 10:
        return 5;
    default:
        return code;
    }
}

const char16_t* PatternName(int code)
{
    return CssDeclarationsImpl::NameOf(CssDeclarationsImpl::kPatterns, code);
}

const char16_t* BorderStyleName(int code)
{
    return CssDeclarationsImpl::NameOf(CssDeclarationsImpl::kBorderStyles, code);
}

int BorderStyleByName(std::u16string_view name)
{
    return CssDeclarationsImpl::CodeOf(CssDeclarationsImpl::kBorderStyles, name, -1);
}

const char16_t* ListNumberFormatName(int code)
{
    return CssDeclarationsImpl::NameOf(CssDeclarationsImpl::kListNumberFormats, code);
}

const char16_t* TabAlignmentName(int code)
{
    return CssDeclarationsImpl::NameOf(CssDeclarationsImpl::kTabAlignments, code);
}

const char16_t* TabLeaderName(int code)
{
    return CssDeclarationsImpl::NameOf(CssDeclarationsImpl::kTabLeaders, code);
}

double BorderWidthPoints(int code)
{
    // Sixteen widths, one for each code; the range test below must follow the size of this table.
    // Code 4 gives 0.75 and code 11 gives 4.5.
    static constexpr double kWidths[] = {0.25, 0.25, 0.5, 0.5, 0.75, 1, 1, 1.5,
                                         1.5,  2.25, 3,   4.5, 6,    6, 6, 6};
    return code >= 0 && code < 16 ? kWidths[code] : 0.0;
}

void SetDrawingLayoutDefaults(HtmlNodeHolder& holder)
{
    const CZorHtmlNode& n = holder.node;
    // Only the first pair spells out its type; the element type of the whole list is deduced from
    // it, so the first entry must keep the full form.
    for (const auto& [key, value] : {std::pair<HtmlShapeLayoutKey, LONG>{HtmlShapeLayoutKey::LockAnchor, 1},
                                     {HtmlShapeLayoutKey::WrapType, 1},
                                     {HtmlShapeLayoutKey::WrapSide, 0},
                                     {HtmlShapeLayoutKey::MayOverlap, 0},
                                     {HtmlShapeLayoutKey::HorizontalRelative, 2},
                                     {HtmlShapeLayoutKey::HorizontalAlign, 0},
                                     {HtmlShapeLayoutKey::Left, 0},
                                     {HtmlShapeLayoutKey::VerticalRelative, 2},
                                     {HtmlShapeLayoutKey::VerticalAlign, 0},
                                     {HtmlShapeLayoutKey::Top, 0},
                                     {HtmlShapeLayoutKey::Carried12, 0},
                                     {HtmlShapeLayoutKey::Carried13, 0}})
        HtmlSetInt(n, key, value);
    // Distances from the text around: 0.32 cm left and right; the text
    // box's insets: 0.25 cm left and right, 0.13 cm top and bottom.
    HtmlSetInt(n, HtmlShapeLayoutKey::DistanceLeft, CssDeclarationsImpl::CentimetreHundredths(32));
    HtmlSetInt(n, HtmlShapeLayoutKey::DistanceRight, CssDeclarationsImpl::CentimetreHundredths(32));
    HtmlSetInt(n, HtmlShapeLayoutKey::TextInsetTop, CssDeclarationsImpl::CentimetreHundredths(13));
    HtmlSetInt(n, HtmlShapeLayoutKey::TextInsetBottom, CssDeclarationsImpl::CentimetreHundredths(13));
    HtmlSetInt(n, HtmlShapeLayoutKey::TextInsetLeft, CssDeclarationsImpl::CentimetreHundredths(25));
    HtmlSetInt(n, HtmlShapeLayoutKey::TextInsetRight, CssDeclarationsImpl::CentimetreHundredths(25));
}

void SetDrawingFillDefaults(HtmlNodeHolder& holder, int elementId)
{
    // Pictures, groups and lines start without a fill, other kinds with one. The two white colours
    // are written in both cases.
    const bool unfilled = elementId == kHtmlPicture || elementId == kHtmlGroup || elementId == kHtmlLine;
    HtmlSetInt(holder.node, HtmlShadingKey::Kind, unfilled ? 0 : 1);
    HtmlSetInt(holder.node, HtmlShadingKey::Background, 0xFFFFFF, PARAM_ULONG);
    HtmlSetInt(holder.node, HtmlShadingKey::PatternColour, 0xFFFFFF, PARAM_ULONG);
}

void SetDrawingLineDefaults(HtmlNodeHolder& holder, int elementId)
{
    const CZorHtmlNode& n = holder.node;
    HtmlSetInt(n, HtmlStrokeKey::Colour, 0, PARAM_ULONG);
    // The common values are written first and replaced below for the kinds that differ, so the
    // order of the blocks matters. A kind other than picture, group or line gets no Weight item
    // here.
    HtmlSetInt(n, HtmlStrokeKey::Style, 1);
    HtmlSetInt(n, HtmlStrokeKey::Dash, 0);
    if (elementId == kHtmlPicture || elementId == kHtmlGroup) {
        HtmlSetInt(n, HtmlStrokeKey::Style, 0);
        HtmlSetInt(n, HtmlStrokeKey::Weight, 0);
    }
    if (elementId == kHtmlLine) {
        HtmlSetInt(n, HtmlStrokeKey::StartArrow, 0);
        HtmlSetInt(n, HtmlStrokeKey::EndArrow, 0);
        HtmlSetInt(n, HtmlStrokeKey::StartArrowSize, 1, PARAM_UINT8);
        HtmlSetInt(n, HtmlStrokeKey::EndArrowSize, 1, PARAM_UINT8);
        HtmlSetInt(n, HtmlStrokeKey::Carried0B, 1);
        HtmlSetInt(n, HtmlStrokeKey::Weight, 75);
    }
}

bool WriteTabStops(const std::vector<HtmlTabStop>& stops, const CZorHtmlNode& node)
{
    std::vector<int32_t> values;
    values.reserve(stops.size() * 3);
    for (const HtmlTabStop& s : stops) {
        // The order position, leader, alignment is the stored layout, and ReadTabStops takes the
        // values apart in the same order.
        values.push_back(s.position);
        values.push_back(s.leader);
        values.push_back(s.alignment);
    }
    return WriteHtmlIntArray(node, HtmlTabKey::Stops, values);
}

size_t ReadTabStops(std::vector<HtmlTabStop>& stops, const CZorHtmlNode& node)
{
    std::vector<int32_t> values;
    const size_t count = ReadHtmlIntArray(node, HtmlTabKey::Stops, values);
    // An incomplete group at the end is skipped: seven values give two stops. The result still
    // counts array elements, so two stops return 6. Stops already in the vector stay in front.
    for (size_t i = 0; i + 2 < values.size(); i += 3)
        stops.push_back({values[i], values[i + 1], values[i + 2]});
    return count;
}

int GunzipFile(const std::u16string& gzipPath, const std::u16string& outputPath, size_t maxBytes)
{
    if (gzipPath.empty() || outputPath.empty()) return 0;
    gzFile in = gzopen(CssDeclarationsImpl::PathBytes(gzipPath).c_str(), "rb");
    if (!in) return 0;
    FILE* out = std::fopen(CssDeclarationsImpl::PathBytes(outputPath).c_str(), "wb");
    if (!out) {
        gzclose(in);
        return 0;
    }
    char block[1024];
    bool ok = true;
    size_t total = 0;
    for (;;) {
        const int n = gzread(in, block, sizeof block);
        // Bytes that are not gzip data would pass through unchanged.
        if (n < 0 || gzdirect(in)) ok = false;
        if (!ok || n < 1) break;
        total += static_cast<size_t>(n);
        // The limit is tested before the write, so at most maxBytes reach the output file; exactly
        // maxBytes still succeeds.
        if (total > maxBytes ||
            std::fwrite(block, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            ok = false;
            break;
        }
    }
    // fclose stands first so that the file is closed after a failure too, and its result counts
    // because buffered bytes may only be written now.
    ok = std::fclose(out) == 0 && ok;
    gzclose(in);
    return ok ? 1 : 0;
}

int GzipFile(const std::u16string& gzipPath, const std::u16string& inputPath)
{
    if (gzipPath.empty() || inputPath.empty()) return 0;
    // The input is opened first, so a missing input neither creates nor empties the gzip file. As
    // in GunzipFile the gzip path is the first argument, though here it is the output.
    FILE* in = std::fopen(CssDeclarationsImpl::PathBytes(inputPath).c_str(), "rb");
    if (!in) return 0;
    gzFile out = gzopen(CssDeclarationsImpl::PathBytes(gzipPath).c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return 0;
    }
    char block[1024];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, in);
        if (n == 0) break;
        if (gzwrite(out, block, static_cast<unsigned>(n)) != static_cast<int>(n)) {
            ok = false;
            break;
        }
    }
    // fread returns 0 at the end and on an error alike, so ferror tells them apart, and it has to
    // be asked before the stream is closed.
    ok = !std::ferror(in) && ok;
    std::fclose(in);
    // gzclose writes the remaining compressed data and the trailer, so the file is complete only
    // when it returns Z_OK. It stands before "ok" so that it runs after a failure as well.
    ok = gzclose(out) == Z_OK && ok;
    return ok ? 1 : 0;
}

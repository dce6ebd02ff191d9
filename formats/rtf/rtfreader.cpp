/*
 * Turns the RTF text of a shape into paragraph and run nodes under a text box, with their formats
 * interned in the document. ReadMsdoRtfText normalises the text and has the header read before the
 * body, since the fonts, colours and code page found there shape the runs. The loops look at a
 * token with Next and consume it with Skip; the word loops stop at a word that is not theirs and
 * leave it for the caller. The body keeps the character and paragraph stacks in step with the
 * groups, collects runs and makes a paragraph of them at each "par".
 */
#include "formats/rtf/rtfreader.h"

#include "formats/rtf/rtfnormalise.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <cstdint>

namespace {

// Groups deeper than this share the formatting of the deepest stacked one,
// so that nesting cannot make the stacks grow without bound.
constexpr size_t kMaxRtfStack = 256;

// Underline words and the model's underline style of each, in the order
// they are looked at.
const std::pair<const char*, LONG> kRtfUnderlineStyles[] = {
    {"ul", 1},       {"uld", 3},         {"uldash", 2},    {"uldashd", 4},   {"uldashdd", 5},
    {"uldb", 8},     {"ulth", 1},        {"ulw", 1},       {"ulwave", 12},   {"ulthd", 5},
    {"ulthdash", 6}, {"ulldash", 6},     {"ulthldash", 6}, {"ulthdashd", 6}, {"ulthdashdd", 6},
    {"ulhwave", 12}, {"ululdbwave", 13},
};

// Callers multiply in 64 bits first, so an indent of 500000000 times 5 arrives as 2500000000 and
// ends at 2147483647 instead of overflowing.
LONG RtfClamped(int64_t value)
{
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string_view RtfTrimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The borders a paragraph word names that are read as a run of border words.
bool IsRtfReadBorder(std::string_view word)
{
    return word == "brdrt" || word == "brdrl" || word == "brdrb" || word == "brdrr" || word == "brdrbtw";
}

} // namespace

CMSDORtfReader::CMSDORtfReader(std::string_view text, HtmlContext& document) : m_document(document)
{
    m_position.text = text;
    // Both stacks start with one entry that PushPopRtfState does not remove, so back() is valid
    // throughout the body.
    m_characters.emplace_back();
    InitRtfRecord(kRtfCharacterRecord, m_characters.back());
    m_paragraphs.emplace_back();
    InitRtfRecord(kRtfParagraphRecord, m_paragraphs.back());
    InitRtfRecord(kRtfParagraphRecord, m_listText);
}

// The result goes to PushPopRtfState, which takes 0 as an opened group and 1 as a closed one.
int CMSDORtfReader::Skip(const RtfToken& token)
{
    return SkipRtfToken(token, m_position);
}

bool CMSDORtfReader::IsWord(const RtfToken& token, std::string_view word) const
{
    return token.kind == kRtfWord && token.word == word;
}

std::string_view CMSDORtfReader::TokenText(const RtfToken& token) const
{
    const std::string_view text = m_position.text;
    // The start is held to the size of the text because substr throws beyond it; a length that
    // runs over the end is cut by substr itself.
    return text.substr(std::min(token.text, text.size()), token.length);
}

// A charset that is not listed gives the document's own page, so its text is decoded like text
// without a font: 128 gives 932 in any document, 1 gives whatever "ansicpg" has set.
UINT CMSDORtfReader::RtfCharsetCodePage(int32_t charset) const
{
    switch (charset) {
    case 0:
        return 1252;
    case 129:
        return 949;
    case 128:
        return 932;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 708;
    case 179:
        return 710;
    case 180:
        return 720;
    case 181:
        return 862;
    case 186:
        return 1257;
    case 204:
        return 866;
    case 222:
        return 874;
    case 238:
        return 852;
    case 254:
        return 437;
    case 255:
        return 850;
    default: // 1, the default character set, among them
        return m_codePage;
    }
}

bool CMSDORtfReader::StartsRtfBody(const RtfToken& token) const
{
    // Inside the outer brace the depth is 1. Text and escapes in deeper groups belong to header
    // tables and must not end the header.
    if (m_position.depth > 1) return false;
    if (token.kind == kRtfWord) return FindRtfControlWord(kRtfSpecialRecord, token.word) != nullptr;
    if (token.kind == kRtfEscape) return true;
    return token.kind == kRtfText && !RtfTrimSpaces(TokenText(token)).empty();
}

void CMSDORtfReader::ReadRtfHeader()
{
    RtfToken token;
    // Everything up to and including the first control word is passed over unread.
    while (Next(token)) {
        Skip(token);
        if (token.kind == kRtfWord) break;
    }
    ReadRtfCharset();
    while (Next(token)) {
        if (IsWord(token, "fonttbl")) {
            Skip(token);
            ReadRtfFontTable();
            // ReadRtfFontTable stops in front of the closing brace of the table, which is passed
            // here. After the colour table and the style sheet the Skip at the end of this loop
            // does the same.
            if (Next(token) && token.kind == kRtfClose) Skip(token);
            continue;
        }
        if (IsWord(token, "colortbl")) {
            ReadColorTableWord();
            continue;
        }
        if (IsWord(token, "stylesheet")) {
            Skip(token);
            ReadRtfStyleSheet();
            continue;
        }
        if (StartsRtfBody(token)) return;
        if (token.kind == kRtfWord) {
            // These words are passed over even if a word list holds them. Other words of the
            // document, paragraph and character lists end the header at whatever depth they stand,
            // and they are left unskipped so that the body reads them.
            static constexpr std::string_view consumed[] = {"filetbl", "revtbl",    "deff",
                                                            "deflang", "deflangfe", "deftab"};
            if (std::find(std::begin(consumed), std::end(consumed), token.word) == std::end(consumed) &&
                (FindRtfControlWord(kRtfDocumentRecord, token.word) || token.word == "info" ||
                 FindRtfControlWord(kRtfParagraphRecord, token.word) ||
                 FindRtfControlWord(kRtfCharacterRecord, token.word)))
                return;
        }
        Skip(token);
    }
}

// Looks for the document's code page in front of the tables. The word that ends the search is not
// skipped, as ReadRtfHeader has to see it again to read the table.
void CMSDORtfReader::ReadRtfCharset()
{
    RtfToken token;
    while (Next(token)) {
        if (StartsRtfBody(token)) return;
        if (token.kind == kRtfWord) {
            const std::string& w = token.word;
            if (w == "fonttbl" || w == "colortbl" || w == "stylesheet" || w == "styletbl") return;
            // Text without tables starts its body here.
            if (w == "info" || FindRtfControlWord(kRtfParagraphRecord, w) ||
                FindRtfControlWord(kRtfCharacterRecord, w))
                return;
            // A page the platform cannot convert is ignored and the earlier value stays.
            if (w == "ansicpg" && token.parameter > 0 && QelIsCodePageSupported(UINT(token.parameter)))
                m_codePage = UINT(token.parameter);
        }
        Skip(token);
    }
}

void CMSDORtfReader::ReadRtfFontTable()
{
    // The closing brace of the table is seen at this depth, that of an entry one deeper: in
    // "{\rtf1{\fonttbl{\f0 Arial;}}" the table has depth 2 and the brace after "Arial;" is met at
    // 3.
    const int tableDepth = m_position.depth;
    RtfRecord font;
    InitRtfRecord(kRtfFontRecord, font);
    bool started = false;
    const auto commit = [this](const RtfRecord& record) {
        RtfFont entry;
        entry.number = record.Field("f");
        entry.charset = record.Field("fcharset");
        entry.pitch = record.Field("fprq");
        entry.language = record.Field("lang");
        entry.codePage = record.Field("cpg");
        // Without a semicolon rfind gives npos, and substr then takes the whole name.
        const size_t semicolon = record.text.rfind(';');
        entry.name = record.text.substr(0, semicolon);
        m_fonts.push_back(std::move(entry));
    };
    RtfToken token;
    while (Next(token)) {
        if (token.kind == kRtfClose && m_position.depth <= tableDepth) break;
        if (token.kind == kRtfText) {
            const std::string_view name = RtfTrimSpaces(TokenText(token));
            // A later text of the same entry replaces the name. Alternative names in optional
            // groups cannot do so, because NormaliseRtf has dropped those groups. A single
            // character, such as a lone semicolon, is no name.
            if (name.size() > 1) font.text.assign(name.substr(0, 40));
        } else if (token.kind == kRtfWord) {
            if (const RtfWordRow* row = FindRtfControlWord(kRtfFontRecord, token.word)) {
                if (token.word == "f") {
                    // Each "f" closes the entry before it, so the entries are told apart with or
                    // without braces of their own. The first one has nothing to close.
                    if (started) commit(font);
                    InitRtfRecord(kRtfFontRecord, font);
                    font.text.clear();
                    started = true;
                }
                // Applied after the reset above, so that the number of an "f" lands in the new
                // entry.
                ApplyRtfControlWord(*row, token, m_position.text, font);
            }
        }
        Skip(token);
    }
    // The last entry has no "f" behind it to close it; a table without any "f" adds nothing.
    if (font.Field("f") != -1) commit(font);
}

// A semicolon right after the word is entry 0, a colour without components. In
// "{\colortbl;\red255\green0\blue0;}" it takes index 0 and red gets index 1, which is what "cf1"
// asks for; without this entry the indexes would be one too low.
void CMSDORtfReader::ReadColorTableWord()
{
    RtfToken token;
    if (!Next(token)) return;
    Skip(token);
    if (Next(token) && token.kind == kRtfText) Skip(token);
    if (Next(token) && token.kind == kRtfSemicolon) {
        m_colors.push_back({});
        Skip(token);
    }
    ReadRtfColorTable();
}

// Stops in front of the closing brace. When the table stands in the body, that brace has to reach
// PushPopRtfState there, to undo the push made for the opening one.
void CMSDORtfReader::ReadRtfColorTable()
{
    const int tableDepth = m_position.depth;
    RtfColor color;
    RtfToken token;
    while (Next(token)) {
        if (token.kind == kRtfClose && m_position.depth <= tableDepth) break;
        const int32_t value = std::clamp(token.parameter, 0, 255);
        if (IsWord(token, "red")) color.red = value;
        if (IsWord(token, "green")) color.green = value;
        if (IsWord(token, "blue")) color.blue = value;
        // The entry is stored only here, so components without a semicolon or text after them are
        // not added.
        if (token.kind == kRtfSemicolon || token.kind == kRtfText) {
            m_colors.push_back(color);
            color = {};
        }
        Skip(token);
    }
}

void CMSDORtfReader::ReadRtfStyleSheet()
{
    const int sheetDepth = m_position.depth;
    RtfToken token;
    while (Next(token)) {
        if (token.kind == kRtfClose && m_position.depth <= sheetDepth) break;
        // The opening brace is consumed before ReadRtfStyle notes its depth, so that depth is the
        // one inside the style's group.
        Skip(token);
        if (token.kind == kRtfOpen) {
            RtfStyle style;
            InitRtfRecord(kRtfStyleRecord, style.style);
            InitRtfRecord(kRtfBorderRecord, style.border);
            InitRtfRecord(kRtfParagraphRecord, style.paragraph);
            InitRtfRecord(kRtfFrameRecord, style.frame);
            InitRtfRecord(kRtfTabRecord, style.tab);
            InitRtfRecord(kRtfCharacterRecord, style.character);
            ReadRtfStyle(style);
            // A style that names no number counts as style 0.
            if (style.style.Field("s") == -1) style.style.SetField("s", 0);
            m_styles.push_back(std::move(style));
        }
    }
}

void CMSDORtfReader::ReadRtfStyle(RtfStyle& style)
{
    const int styleDepth = m_position.depth;
    RtfToken token;
    while (Next(token)) {
        if (token.kind == kRtfClose && m_position.depth <= styleDepth) {
            // Unlike the table readers this one consumes its closing brace; left in place, it
            // would be seen by the sheet's loop.
            Skip(token);
            return;
        }
        if (token.kind == kRtfText) {
            // The name, without the semicolon that ends it.
            std::string_view name = RtfTrimSpaces(TokenText(token));
            if (name.ends_with(';')) name.remove_suffix(1);
            if (name.size() > 1) style.style.text.assign(name.substr(0, 40));
        } else if (token.kind == kRtfWord) {
            // The order matters: a word found in several lists goes to the first of them only.
            std::pair<int, RtfRecord*> targets[] = {{kRtfStyleRecord, &style.style},
                                                    {kRtfBorderRecord, &style.border},
                                                    {kRtfParagraphRecord, &style.paragraph},
                                                    {kRtfFrameRecord, &style.frame},
                                                    {kRtfTabRecord, &style.tab},
                                                    {kRtfCharacterRecord, &style.character}};
            for (auto& [type, record] : targets) {
                if (const RtfWordRow* row = FindRtfControlWord(type, token.word)) {
                    ApplyRtfControlWord(*row, token, m_position.text, *record);
                    break;
                }
            }
        }
        Skip(token);
    }
}

void CMSDORtfReader::ReadRtfBorderWords(RtfRecord& border)
{
    // A border named again starts afresh, so nothing of its earlier words remains.
    InitRtfRecord(kRtfBorderRecord, border);
    RtfToken token;
    while (Next(token) && token.kind == kRtfWord) {
        const RtfWordRow* row = FindRtfControlWord(kRtfBorderRecord, token.word);
        if (!row) break;
        ApplyRtfControlWord(*row, token, m_position.text, border);
        Skip(token);
    }
}

void CMSDORtfReader::ReadRtfParagraphWords(RtfRecord& paragraph)
{
    RtfToken token;
    bool first = true;
    // Braces are left to the body, which keeps the group stacks; a "pard"
    // after other words is left to it too, so that it resets the paragraph.
    while (Next(token) && token.kind == kRtfWord && token.word != "par" && (first || token.word != "pard")) {
        // "par" has to stay out of the paragraph list: this loop stops at it without skipping it,
        // and the body, which tests that list first, would then meet the same token for ever.
        const RtfWordRow* row = FindRtfControlWord(kRtfParagraphRecord, token.word);
        if (!row) break;
        first = false;
        Skip(token);
        // The border's own word is already skipped, so ReadRtfBorderWords starts at the words that
        // describe it and stops at the first one that is not a border word.
        if (IsRtfReadBorder(token.word)) {
            if (RtfRecord* border = paragraph.Border(token.word)) ReadRtfBorderWords(*border);
            continue;
        }
        ApplyRtfControlWord(*row, token, m_position.text, paragraph);
    }
}

void CMSDORtfReader::ReadRtfCharacterWords(RtfRecord& character)
{
    RtfToken token;
    while (Next(token) && token.kind == kRtfWord) {
        const RtfWordRow* row = FindRtfControlWord(kRtfCharacterRecord, token.word);
        // "plain" is left to the body, which resets the record and then comes back here:
        // "\b\plain\i" gives italic without bold.
        if (!row || token.word == "plain") break;
        ApplyRtfControlWord(*row, token, m_position.text, character);
        Skip(token);
    }
}

void CMSDORtfReader::PushPopRtfState(int skipped)
{
    if (skipped == 0) {
        // One test serves both stacks, as they are pushed and popped together. With 256 entries
        // stacked, three more groups only raise the counter to 3; the next three closing braces
        // bring it back to 0, and the fourth pops.
        if (m_characters.size() >= kMaxRtfStack) {
            ++m_unstackedGroups;
            return;
        }
        // The copy lets a group inherit the formatting around it, and popping it undoes what the
        // group changed.
        m_characters.push_back(m_characters.back());
        m_paragraphs.push_back(m_paragraphs.back());
    } else if (skipped == 1) {
        if (m_unstackedGroups > 0) {
            --m_unstackedGroups;
            return;
        }
        // The outer brace is opened in the header, where nothing is pushed, so its closing brace
        // finds a single entry, which must stay.
        if (m_characters.size() > 1) m_characters.pop_back();
        if (m_paragraphs.size() > 1) m_paragraphs.pop_back();
    }
}

void CMSDORtfReader::ResetParagraph(RtfRecord& paragraph) const
{
    InitRtfRecord(kRtfParagraphRecord, paragraph);
    paragraph.SetField("pard", -1);
}

bool CMSDORtfReader::ColorAt(int32_t index, LONG& color) const
{
    if (index < 0 || size_t(index) >= m_colors.size()) return false;
    const RtfColor& c = m_colors[size_t(index)];
    // Red lies in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    color = LONG(uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16);
    return true;
}

std::u16string CMSDORtfReader::Convert(std::string_view bytes, UINT codePage) const
{
    std::u16string out;
    // The conversion takes its length as an int, so longer input gives an empty text.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX / 2)) return out;
    // The page of the font is tried first, then the document's, then 1252. The first call for a
    // page only measures; a page that fails in either call passes the bytes on to the next.
    for (UINT page : {codePage, m_codePage, UINT(1252)}) {
        const int length = int(bytes.size());
        const int needed = QelAnsiToUnicode(page, 0, bytes.data(), length, nullptr, 0);
        if (needed <= 0) continue;
        out.resize(size_t(needed));
        const int made = QelAnsiToUnicode(page, 0, bytes.data(), length, out.data(), needed);
        if (made > 0) {
            out.resize(size_t(made));
            return out;
        }
        out.clear();
    }
    for (char c : bytes) // no code page could take the bytes: Latin-1
        out += char16_t(static_cast<unsigned char>(c));
    return out;
}

void CMSDORtfReader::MakeRtfParagraphFormat(const CZorHtmlNode& node) const
{
    const RtfRecord& p = m_paragraphs.back();
    // The words are asked in a fixed order and the first one set wins, so "qc" goes before "qr";
    // with none set the value is that of "ql".
    LONG alignment = 1;
    if (p.Field("qc") >= 1)
        alignment = 3;
    else if (p.Field("ql") >= 1)
        alignment = 1;
    else if (p.Field("qj") >= 1)
        alignment = 0;
    else if (p.Field("qr") >= 1)
        alignment = 2;
    else if (p.Field("qd") >= 1)
        alignment = 5;
    HtmlSetInt(node, HtmlParaFormatKey::Alignment, alignment, PARAM_INT8);
    // Twips to hundredths of a point, as for the indents.
    HtmlSetInt(node, HtmlParaFormatKey::FirstLineIndent, RtfClamped(int64_t(p.Field("fi")) * 5), PARAM_INT32);
    // A twip is a twentieth of a point, hence the factor 5: 720 twips give 3600, which is 36
    // points.
    HtmlSetInt(node, HtmlParaFormatKey::MarginLeft, RtfClamped(int64_t(p.Field("li")) * 5), PARAM_INT32);
    HtmlSetInt(node, HtmlParaFormatKey::MarginRight, RtfClamped(int64_t(p.Field("ri")) * 5), PARAM_INT32);
    HtmlSetInt(node, HtmlParaFormatKey::KeepTogether, p.Field("nowwrap") >= 1 ? 1 : 0, PARAM_INT8);
}

// On entry codePage is the caller's default; a font with a charset replaces it, and the caller
// then decodes the run's text with the result. Formatting comes from the top of the character
// stack, so this has to run while the group of the text is still open.
void CMSDORtfReader::MakeRtfCharacterFormat(const CZorHtmlNode& node, UINT& codePage) const
{
    const RtfRecord& c = m_characters.back();
    const int32_t f = c.Field("f");
    if (f >= 0) {
        const auto font = std::find_if(m_fonts.begin(), m_fonts.end(),
                                       [f](const RtfFont& entry) { return entry.number == f; });
        if (font != m_fonts.end()) {
            // A charset of -1 means that the font table gave none; the page then stays the
            // document's, for the name as well as for the text.
            if (font->charset != -1) codePage = RtfCharsetCodePage(font->charset);
            const std::u16string name = Convert(font->name, font->charset == -1 ? m_codePage : codePage);
            for (HtmlCharKey key : {HtmlCharKey::Face, HtmlCharKey::FarEastFace, HtmlCharKey::Face3})
                HtmlSetString(node, key, name);
        }
    }
    const int32_t fs = c.Field("fs");
    // RTF gives the size in half points and the model takes hundredths of a point: 48 becomes 24 *
    // 100 = 2400. A missing size, or one below 1, becomes 12 points.
    HtmlSetInt(node, HtmlCharKey::Size, fs < 1 ? 1200 : RtfClamped(int64_t(fs / 2) * 100), PARAM_UINT32);
    HtmlSetInt(node, HtmlCharKey::Bold, c.Field("b") >= 1 ? 1 : 0, PARAM_UINT8);
    HtmlSetInt(node, HtmlCharKey::Italic, c.Field("i") >= 1 ? 1 : 0, PARAM_UINT8);
    const int32_t cf = c.Field("cf");
    LONG textColor = 0;
    // Index 0 and indexes beyond the table give 0, black. The underline below takes the same
    // colour, so this has to come first.
    if (cf < 1 || !ColorAt(cf, textColor)) textColor = 0;
    HtmlSetInt(node, HtmlCharKey::Colour, textColor, PARAM_UINT32);
    // The underline keys are written only when a style is found, while bold and italic are written
    // as 0 too.
    if (c.Field("ulnone") < 0) {
        for (const auto& [word, style] : kRtfUnderlineStyles) {
            if (c.Field(word) < 1) continue;
            HtmlSetInt(node, HtmlCharKey::Underline, 1, PARAM_UINT8);
            HtmlSetInt(node, HtmlCharKey::UnderlineKind, style, PARAM_UINT8);
            HtmlSetInt(node, HtmlCharKey::UnderlineColour, textColor, PARAM_UINT32);
            break;
        }
    }
    // With both words set, the single "strike" wins.
    if (c.Field("strike") >= 1)
        HtmlSetInt(node, HtmlCharKey::Strike, 3, PARAM_UINT8);
    else if (c.Field("striked") >= 1)
        HtmlSetInt(node, HtmlCharKey::Strike, 4, PARAM_UINT8);
    HtmlSetInt(node, HtmlCharKey::Emphasis,
               c.Field("accdot") >= 1     ? 1
               : c.Field("acccomma") >= 1 ? 2
                                          : 0,
               PARAM_UINT8);
    for (const auto& [key, word] : {std::pair<HtmlCharKey, const char*>{HtmlCharKey::Shadow, "shad"},
                                    {HtmlCharKey::Outline, "outl"},
                                    {HtmlCharKey::Subscript, "sub"},
                                    {HtmlCharKey::Superscript, "super"},
                                    {HtmlCharKey::Emboss, "embo"},
                                    {HtmlCharKey::Engrave, "impr"}})
        HtmlSetInt(node, key, c.Field(word) >= 1 ? 1 : 0, PARAM_UINT8);
    const int32_t scale = c.Field("charscalex");
    if (scale >= 1)
        for (int slot = 0; slot < 7; ++slot)
            HtmlSetInt(node, HtmlKeyAt(HtmlCharKey::Width, slot), scale, PARAM_UINT8);
    const int32_t expand = c.Field("expndtw");
    // Spacing may be negative, so only -1, the mark of an unset field, is left out; 0 is written
    // as well.
    if (expand != -1)
        for (int slot = 1; slot < 7; ++slot)
            HtmlSetInt(node, HtmlKeyAt(HtmlCharKey::LetterSpacing, slot), expand, PARAM_INT8);
    HtmlSetInt(node, HtmlCharKey::KerningFrom, c.Field("kerning") >= 1 ? 1 : 0, PARAM_UINT8);
    LONG shading = 0;
    // Only the first of the three words that is set counts. A "chcbpat" index beyond the colour
    // table therefore writes no highlight, and "cb" is not asked.
    if (c.Field("chcbpat") >= 1) {
        if (ColorAt(c.Field("chcbpat"), shading))
            HtmlSetInt(node, HtmlCharKey::Highlight, shading, PARAM_UINT32);
    } else if (c.Field("chshdng") >= 1) {
        HtmlSetInt(node, HtmlCharKey::Highlight, LONG(0xFF000000u), PARAM_UINT32);
    } else if (c.Field("cb") >= 1 && ColorAt(c.Field("cb"), shading)) {
        HtmlSetInt(node, HtmlCharKey::Highlight, shading, PARAM_UINT32);
    }
}

void CMSDORtfReader::WriteParagraph(const CZorHtmlNode& textBox)
{
    HtmlNodeHolder format(kHtmlParaFormat);
    // The format is taken when the paragraph ends, so paragraph words that come after its text but
    // before "par" still count.
    MakeRtfParagraphFormat(format.node);
    HtmlSetInt(format.node, HtmlParaFormatKey::Bulleted, m_bullet ? 1 : 0, PARAM_INT8);
    HtmlSetInt(format.node, HtmlParaFormatKey::BulletChar, m_bullet, PARAM_INT8);
    CZorHtmlNode* paragraph = m_document.Tree().AppendChild(textBox, CZorHtmlNode(kHtmlParagraph)).Value();
    if (paragraph) {
        const int index = m_document.InternEntry(HtmlTable::ParagraphFormat, format);
        if (index != -1) HtmlSetInt(*paragraph, HtmlParagraphKey::ParagraphFormat, index, PARAM_LONG);
        // InternEntry can give -1, so the start value is -2, which differs from it. Runs "He" and
        // "llo" of one format become one span "Hello". A paragraph without runs is still appended,
        // as an empty line.
        int lastIndex = -2;
        CZorHtmlNode* lastSpan = nullptr;
        for (Run& run : m_runs) {
            const int character = m_document.InternEntry(HtmlTable::CharacterFormat, run.format);
            // Neighbouring runs of one format make one span.
            if (lastSpan && character == lastIndex) {
                lastSpan->text += run.text;
                continue;
            }
            CZorHtmlNode span(kHtmlRun);
            HtmlSetInt(span, HtmlRunKey::CharacterFormat, character, PARAM_LONG);
            span.text = std::move(run.text);
            lastSpan = m_document.Tree().AppendChild(*paragraph, span).Value();
            lastIndex = character;
        }
    }
    // Cleared even if the paragraph could not be appended, so that its text and bullet do not turn
    // up in the next one.
    m_runs.clear();
    m_bullet = 0;
}

void CMSDORtfReader::ReadRtfBody(const CZorHtmlNode& textBox)
{
    RtfToken token;
    // The closing brace of the document brings the depth to 0 and ends the reading; what follows
    // it is ignored.
    while (m_position.depth > 0 && Next(token)) {
        if (token.kind == kRtfWord) {
            if (FindRtfControlWord(kRtfParagraphRecord, token.word)) {
                if (token.word == "pard") {
                    Skip(token);
                    ResetParagraph(m_paragraphs.back());
                    m_bullet = 0;
                } else if (token.word == "pntext") {
                    // The words of the list text go into a record of their own and leave the
                    // paragraph's formatting alone. The flag makes the next text token the bullet.
                    m_inListText = true;
                    ReadRtfParagraphWords(m_listText);
                } else {
                    ReadRtfParagraphWords(m_paragraphs.back());
                }
                continue;
            }
            if (FindRtfControlWord(kRtfCharacterRecord, token.word)) {
                if (token.word == "plain") {
                    Skip(token);
                    InitRtfRecord(kRtfCharacterRecord, m_characters.back());
                    m_characters.back().SetField("plain", -1);
                }
                ReadRtfCharacterWords(m_characters.back());
                continue;
            }
            if (FindRtfControlWord(kRtfSpecialRecord, token.word)) {
                Skip(token);
                // Other special words are passed over without effect.
                if (token.word == "par") WriteParagraph(textBox);
                continue;
            }
            // The header may have ended before the colour table was reached. Its colours are added
            // behind those already read, so earlier indexes keep their meaning.
            if (token.word == "colortbl") {
                ReadColorTableWord();
                continue;
            }
        }
        if (token.kind == kRtfText || token.kind == kRtfEscape) {
            // The format is fixed for each token as it is read, since later words change the
            // record in place.
            UINT codePage = m_codePage;
            Run run;
            MakeRtfCharacterFormat(run.format, codePage);
            if (token.kind == kRtfEscape) {
                char16_t character = 0;
                const std::string_view at = m_position.text.substr(token.text);
                const char byte = RtfEscapeChar(at, character);
                // A '?' says that the whole character is in the second argument. The token is then
                // stretched to eight characters, the length of a pair such as "\'83\'5c", so that
                // Skip passes both halves; near the end it is held to what is left.
                if (byte == '?') {
                    run.text.assign(1, character);
                    token.length = std::min<size_t>(8, at.size());
                } else if (byte) {
                    run.text = Convert(std::string_view(&byte, 1), codePage);
                }
            } else if (m_inListText) {
                const unsigned char first = static_cast<unsigned char>(TokenText(token).front());
                // The byte 0x95 is the bullet of code page 1252. Other bytes move into the private
                // use area where symbol fonts have their glyphs: 0xB7 becomes 0xF0B7. The run
                // stays empty, so the bullet is not repeated as text.
                m_bullet = first == 0x95 ? char16_t(0x2022) : char16_t(0xF000 + first);
                m_inListText = false;
            } else {
                run.text = Convert(TokenText(token), codePage);
            }
            if (!run.text.empty()) m_runs.push_back(std::move(run));
            Skip(token);
            continue;
        }
        // Braces and words that no list knows end up here; only braces change the stacks.
        PushPopRtfState(Skip(token));
    }
    // The runs after the last paragraph mark make a last paragraph.
    if (!m_runs.empty()) WriteParagraph(textBox);
}

int ReadMsdoRtfText(std::string_view text, HtmlContext& document, const CZorHtmlNode& textBox)
{
    // The reader is built on a view of this string, so the string must live until the body has
    // been read.
    const std::string normalised = NormaliseRtf(text);
    CMSDORtfReader reader(normalised, document);
    reader.ReadRtfHeader();
    reader.ReadRtfBody(textBox);
    return 1;
}

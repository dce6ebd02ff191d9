// Breaking one paragraph into lines: every character is measured with the
// painter and placed on the current line; a line ends where the next
// character would overflow the line length, at the last break opportunity,
// moved by the East-Asian prohibited-character rules; a TAB advances to the
// next tab stop.
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/scriptclass.h"
#include "text/layout/axisformater.h"
#include "text/layout/linebreakrule.h"
#include "text/layout/textformater.h"
#include "text/model/textobject.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr WCHAR kTab = 9;
constexpr WCHAR kLineFeed = 10;

bool IsSpaceLfTab(WCHAR c)
{
    return c == kTab || c == kLineFeed || QelIsWideSpace(c);
}

bool IsRaised(const CZorTextFont& font)
{
    return font.GetInt(ZorFontKey::Subscript) >= 1 || font.GetInt(ZorFontKey::Superscript) >= 1;
}

int LanguageKindOfTag(const CQelStringW& tag)
{
    if (tag == u"en-US") return 1;
    if (tag == u"ko-KR") return 2;
    if (tag == u"ja-JP" || tag == u"zh-CN") return 3;
    return 0;
}

// Explicit tab positions and the default interval are quarter-centimetres.
float QuarterCentimetresToPixels(float units, int dpi)
{
    return units * 2.5f * float(dpi) / 25.4f;
}

} // namespace

bool IsHangingPunctuation(WCHAR code)
{
    static constexpr WCHAR kHanging[] = {u'.',   u',',   u'?',   u'!',   0x0022, 0x0027, u')',
                                         0x201D, 0xFF09, 0x3015, 0xFF3D, 0xFF5D, 0x3009, 0x300B};
    return std::find(std::begin(kHanging), std::end(kHanging), code) != std::end(kHanging);
}

struct CZorTextFormater::BreakState
{
    const CZorTextParaData* data = nullptr;
    int level = 0;
    int length = 0;
    int start = 0; // the paragraph's first character in the string
    bool firstParagraph = false;
    int firstStart = 0;
    int otherStart = 0;
    float spacing = 0;
    float exact = 0; // exact line pitch (pixels), 0 when spacing holds
    bool latin = true;
    bool eastAsian = true;
    bool hanging = false;
    float interval = 10.0f;

    float x = 0;
    int lineStart = 0;
    int lastBreak = -1;
    float previousTop = 0;
    float previousHeight = 0;
    float leftmost = 1000000.0f;
    float rightmost = 0;
    bool forced = false;
    std::vector<float> heights;
    float runningHeight = 0;
    float lastCellHeight = 0;
    float lastTop = 0;
    float lastHeight = 0;

    // Raised or lowered runs: the font their height is measured with and the
    // largest one on the current line.
    const void* fontKey = nullptr;
    bool raised = false;
    std::optional<CZorTextFont> heightFont; // made for the first raised run
    bool hasLargest = false;
    std::optional<CZorTextFont> largest;
    WCHAR largestCode = 0;

    // Tabs of the current line.
    int stopIndex = 0;
    int tabKind = 0;
    float tabStop = 0;
    float tabX = 0;
    int tabIndex = -1;
    float decimal = 0;
    float lastStop = 0;

    // The pass over the characters: the outline text's one format, the face
    // table, the wrap and its limit, the break rules, the advance of the
    // last character measured.
    CZorTextFormatRef outlineFormat;
    FaceNameTable* table = nullptr;
    bool wrap = false;
    float limit = 0;
    const LineBreakRuleRecord* rule = nullptr;
    bool western = false;
    float previousAdvance = 0;
    CZorTextString::Iterator base;
    // The format whose font the painter was set last in this paragraph, and
    // the generation of the painter's face table then.
    const FaceNameTable* painterTable = nullptr;
    CZorTextFormatRef painterFormat;
    bool painterSet = false;
    uint64_t painterGeneration = 0;

    void ClearPendingTab()
    {
        tabKind = 0;
        tabStop = 0;
        tabX = 0;
        tabIndex = -1;
        decimal = 0;
    }
};

int CZorTextFormater::LanguageKindOf(const CZorTextFont* font) const
{
    if (!font) return 2;
    const int alternate = font->Has(ZorFontKey::AltLanguage) ? LanguageKindOfTag(font->GetAltLanguage()) : 0;
    if (alternate > 1) return alternate;
    const int language = font->Has(ZorFontKey::Language) ? LanguageKindOfTag(font->GetLanguage()) : 0;
    if (language) return language;
    return alternate ? alternate : 2;
}

bool CZorTextFormater::IsBreakAfter(const CZorTextChar& ch, bool latinLineBreak) const
{
    return IsBreakAfter(ch.GetCode(), ch.GetEffectiveFormat(), latinLineBreak);
}

bool CZorTextFormater::IsBreakAfter(WCHAR c, const CZorTextFormatRef& format, bool latinLineBreak) const
{
    if (WesternRule()) return IsBreakAfterWestern(c) != 0;
    if (c == kTab || c == kLineFeed || c == u'-' || QelIsWideSpace(c)) return true;
    if (m_kindFormat.GetFormat() != format.GetFormat() || !format.GetFormat()) {
        m_kind = LanguageKindOf(&format.GetFont());
        m_kindFormat = format;
    }
    const int kind = m_kind;
    if (latinLineBreak) return !(TextFontSlotOf(c) == 1 && kind == 2);
    const int script = TextScriptClassOf(c);
    return kind == 3 && script >= 2 && script <= 4;
}

bool CZorTextFormater::BreaksAfter(RecentChar& recent, WCHAR c, const CZorTextChar& ch, bool latinLineBreak,
                                   bool western) const
{
    // An outline text's characters share one format but keep their own
    // languages.
    if (m_layoutKind == ZorLayoutOutline) return IsBreakAfter(c, ch.GetEffectiveFormat(), latinLineBreak);
    // Otherwise the answer depends on the character and its format only.
    signed char& answer = recent.breakAfter[latinLineBreak ? 1 : 0];
    if (answer < 0 || recent.breakWestern != western) {
        recent.breakAfter[0] = recent.breakAfter[1] = -1;
        recent.breakWestern = western;
        answer = IsBreakAfter(c, ch.GetEffectiveFormat(), latinLineBreak) ? 1 : 0;
    }
    return answer != 0;
}

int CZorTextFormater::AdjustBreakForProhibited(int c, int s, int n, bool latinLineBreak) const
{
    const LineBreakRuleRecord* rule = RuleObject();
    if (!rule || c - s <= 2) return c;
    auto at = [&](int i) -> const CZorTextChar& { return m_string->At(int(m_paragraph->GetStart()) + i); };
    if (CheckLineBreakRule(at(c).GetCode(), *rule) == 2) return c - 1;
    if (c + 1 >= n || CheckLineBreakRule(at(c + 1).GetCode(), *rule) != 1) return c;
    for (int p = c; p >= s + 2; --p)
        if (IsBreakAfter(at(p), latinLineBreak)) return p - 1;
    return c;
}

const TextMeasureEntry* CZorTextFormater::FindMeasure(WCHAR code, int face, int slot,
                                                      const CZorTextFormatRef& font) const
{
    const auto it = m_measures.find(MeasureKey{code, face, slot, font.GetFormat()});
    return it == m_measures.end() ? nullptr : &it->second;
}

WORD CZorTextFormater::NextTabStop(int indent, float interval, int x, int& kind, int& stopIndex)
{
    const int dpi = m_painter ? m_painter->GetDpi() : 96;
    const int count = m_document ? m_document->GetTabCount() : 0;
    const ZorTabStop* stops = m_document ? std::as_const(*m_document).TabStops() : nullptr;
    float last = 0;
    for (int n = stopIndex; n < count; ++n) {
        if (n >= ZorTabStopCount) continue;
        const WORD p = WORD(LONG(QuarterCentimetresToPixels(float(stops[n].position), dpi)));
        last = p;
        if (p > x) {
            kind = stops[n].kind;
            ++stopIndex;
            return p;
        }
    }
    const float step = QuarterCentimetresToPixels(interval, dpi);
    const float limit = float(m_lineLimit);
    const int steps = step > 0 ? int(WORD(std::clamp(limit / step, 0.0f, 65535.0f))) : 0;
    LONG q = 0;
    for (int k = 0; k <= steps; ++k) {
        const float origin = m_layoutKind == ZorLayoutOutline && indent > 0 ? float(indent) : 0.0f;
        q = LONG(float(k) * step + origin + 0.5f);
        if (float(q) > last && float(q) < limit && q > x) {
            kind = 1;
            return WORD(q);
        }
    }
    if (q == 0 && interval == 0) return WORD(x);
    kind = 1;
    return WORD(LONG(float(x) + step));
}

void CZorTextFormater::PlaceTab(BreakState& st, int i, float& w)
{
    if (st.tabKind >= 3) AlignTabSegment(st, i);
    st.tabX = st.x;
    st.tabIndex = i;
    st.decimal = 0;
    const int indent = st.lineStart == 0 ? st.firstStart : st.otherStart;
    int kind = 0;
    const WORD p = NextTabStop(indent, st.interval, LONG(std::max(st.x, st.lastStop)), kind, st.stopIndex);
    st.lastStop = p;
    w = 0;
    if (kind == 1 || kind == 2) {
        float target = p;
        // A first TAB of a hanging paragraph without bullet goes to the left
        // margin (where the other lines start).
        if (i == 0 && st.firstStart < st.otherStart && !st.data->HasBullet() && m_contentsFactory &&
            !WesternRule())
            target = float(st.otherStart);
        w = target - st.x;
        st.ClearPendingTab();
    } else {
        st.tabKind = kind;
        st.tabStop = p;
    }
}

bool CZorTextFormater::AlignTabSegment(BreakState& st, int i)
{
    if (st.tabKind < 3 || st.tabIndex < 0 || st.tabIndex >= i) return false;
    float shift = 0;
    switch (st.tabKind) {
    case 3: {
        const float middle = st.tabX + float(LONG((st.x - st.tabX) * 0.5f));
        if (middle >= st.tabStop) return false;
        shift = st.tabStop - middle;
        break;
    }
    case 4:
        if (float(LONG(st.x)) >= st.tabStop) return false;
        shift = st.tabStop - float(LONG(st.x));
        break;
    case 5:
        if (!(st.decimal > 0 && st.decimal < st.tabStop)) return false;
        shift = st.tabStop - st.decimal;
        break;
    default:
        return false;
    }
    const float moved = float(SHORT(LONG(shift)));
    st.x += moved;
    for (int j = st.tabIndex + 1; j < i; ++j) {
        CZorTextCharBox box = m_paraSite->CharBoxAt(j);
        box.left += moved;
        box.right += moved;
        m_paraSite->SetCharBox(j, box);
    }
    st.rightmost = std::max(st.rightmost, st.x);
    st.ClearPendingTab();
    return true;
}

void CZorTextFormater::CommitLine(BreakState& st, int count)
{
    float height = 0;
    for (int j = 0; j < count && j < int(st.heights.size()); ++j)
        height = std::max(height, st.heights[size_t(j)]);
    if (st.heights.empty()) height = st.lastCellHeight; // the empty line after a final line break
    st.heights.clear();
    st.runningHeight = 0;
    // Exact spacing sets the pitch from one line to the next whatever the
    // line's own height; else the line's height is spaced by the percentage.
    float top = st.previousTop + st.previousHeight +
                (st.exact > 0 ? st.exact - height : height * st.spacing / 100.0f);
    if (st.firstParagraph && top < 0) top = 0;
    CZorTextParagraphLine line;
    line.top = top;
    line.height = height;
    line.ascent = 0.95f * height;
    line.firstChar = DWORD(st.lineStart);
    line.charCount = DWORD(std::max(count, 0));
    m_paraSite->AddLine(line);
    st.previousTop = top;
    st.previousHeight = height;
    st.lastTop = top;
    st.lastHeight = height;
    st.hasLargest = false;
    st.fontKey = nullptr;
    st.stopIndex = 0;
    st.ClearPendingTab();
    st.lastStop = 0;
}

bool CZorTextFormater::StartBreak(BreakState& st, const CZorTextParaData& data, int documentIndex, int level,
                                  int counter, bool isFirst)
{
    st.length = int(m_paragraph->GetLength());
    st.start = int(m_paragraph->GetStart());
    if (st.length == 0 || st.start + st.length > m_string->Length()) return false;
    st.data = &data;
    st.level = level;
    m_paraSite->ReserveCharBoxes(st.length + 1);
    st.heights.reserve(size_t(st.length));
    st.firstParagraph = isFirst;
    PlaceBullet(data, st.otherStart, documentIndex, level, st.firstStart, counter, true);
    st.spacing = float(m_layoutKind == ZorLayoutOutline ? 4 : data.GetLineSpacing());
    if (m_layoutKind != ZorLayoutOutline) st.exact = ExactLinePitch(data);
    st.latin = data.GetLatinLineBreak();
    st.eastAsian = data.GetEastAsianLineBreak();
    st.hanging = data.GetHangingPunctuation();
    st.interval = data.GetDefaultTabInterval();
    st.x = float(st.firstStart);

    // An outline text draws a paragraph with one font.
    if (m_layoutKind == ZorLayoutOutline) {
        CZorTextFont font = EffectiveFontAt(st.start, level);
        ApplyDrawAttributeFont(font, m_attribute);
        st.outlineFormat = CZorTextFormats::Instance()->FindOrAdd(font, CZorTextBrush());
    }

    st.table = m_painter->GetFaceNameTable() ? m_painter->GetFaceNameTable()
                                             : &TextFontManagerObject()->GetFaceNameTable();
    // A frame without room (insets as wide as the box) does not wrap.
    st.wrap = m_document->GetWordWrap() != 0 && m_breakLimit > 0;
    st.limit = m_breakLimit;
    st.rule = RuleObject();
    st.western = WesternRule();
    st.base = m_string->Begin() + st.start;
    st.painterTable = m_painter->GetFaceNameTable();
    return true;
}

void CZorTextFormater::ResolveCharFormats(BreakState& st, const BreakChar& ch, int i, int documentIndex)
{
    // The effective format, shared with the previous character when both
    // carry the same run format.
    if (m_layoutKind != ZorLayoutTextBody || (ch.it->IsFontValid() && ch.it->IsBrushValid())) return;
    const CZorTextString::Iterator previous = ch.it - 1;
    const bool same = i > 0 && previous->IsFontValid() && previous->IsBrushValid() &&
                      previous->GetRunFormat() == ch.it->GetRunFormat();
    for (int j = 0; j < ch.k; ++j) {
        if (same)
            (ch.it + j)->SetEffectiveFormatRef(previous->GetEffectiveFormat());
        else
            ResolveEffectiveFormat(documentIndex, ch.it + j, st.level);
    }
}

void CZorTextFormater::SetPainterFormat(BreakState& st, const CZorTextFormatRef& format)
{
    // Set again, the same font with the face table unchanged changes
    // nothing, so it is set once for the characters of a run (the loop
    // restores the font whenever it sets another; the reference keeps the
    // format's address its own).
    const uint64_t generation = st.painterTable ? st.painterTable->Generation() : 0;
    if (st.painterSet && st.painterFormat == format && generation == st.painterGeneration) return;
    m_painter->SetFont(format.GetFont());
    st.painterFormat = format;
    st.painterSet = true;
    st.painterGeneration = generation;
}

float CZorTextFormater::MeasureAdvance(BreakState& st, BreakChar& ch, int i)
{
    float w = 0;
    if (ch.c == kTab) {
        PlaceTab(st, i, w);
        return w;
    }
    const CZorTextFont& font = ch.format->GetFont();
    if (!ch.measure) {
        w = ch.cached->advance;
    } else if (ch.c == ZorLineBreak) {
        w = 0;
    } else {
        // Capitals are measured as they are shown: small capitals of letters
        // that are not capitals at their reduced size.
        const LONG caps = font.GetCaps();
        bool reduced = false;
        WCHAR units[3];
        for (int j = 0; j < ch.k; ++j) {
            bool small = false;
            units[j] = ZorCapsShownCode((ch.it + j)->GetCode(), caps, &small);
            reduced = reduced || small;
        }
        if (reduced) {
            CZorTextFont smaller(font);
            smaller.SetSize(font.GetSize() * ZorSmallCapsScale);
            m_painter->SetFont(smaller);
        }
        float size[2] = {0, 0};
        if (m_painter->MeasureChars(units, unsigned(ch.k), size)) {
            w = m_vertical ? size[1] : size[0];
        } else {
            w = st.previousAdvance;
            m_keepMeasures = false; // kept for this call only
        }
        if (reduced) m_painter->SetFont(font);
        if (!m_vertical && w < 0) w = 0;
    }
    ch.measured.advance = w;
    st.previousAdvance = w;
    const LONG spacing = ch.recent->spacing;
    if (spacing != 0) w += w * float(spacing) / 100.0f;
    if (st.tabKind == 5 && ch.c == u'.') st.decimal = st.x + w * 0.5f;
    return w;
}

float CZorTextFormater::KerningAfter(BreakState& st, const BreakChar& ch, int i)
{
    if (m_vertical || ch.k != 1 || !ch.recent->kerned || i + 1 >= st.length) return 0;
    const CZorTextString::Iterator next = ch.it + 1;
    const WCHAR c = ch.c, d = next->GetCode();
    if (c == kTab || d == kTab || c == kLineFeed || d == kLineFeed || c == ZorLineBreak || d == ZorLineBreak)
        return 0;
    // Pairs inside one run (an outline text draws a paragraph in one font).
    if (m_layoutKind != ZorLayoutOutline && !(next->GetRunFormat() == ch.it->GetRunFormat())) return 0;
    // The characters as shown; small capitals are drawn in a font of their own.
    const LONG caps = ch.format->GetFont().GetCaps();
    bool smallFirst = false, smallSecond = false;
    const WCHAR first = ZorCapsShownCode(c, caps, &smallFirst),
                second = ZorCapsShownCode(d, caps, &smallSecond);
    if (smallFirst || smallSecond) return 0;
    const KerningKey key{first, second, ch.face, ch.recent->measureFormat};
    if (const auto kept = m_kerning.find(key); kept != m_kerning.end()) return kept->second;
    SetPainterFormat(st, *ch.format);
    const float kerning = m_painter->MeasureKerning(first, second);
    if (m_kerning.size() >= kMostMeasures) m_kerning.clear();
    m_kerning.emplace(key, kerning);
    return kerning;
}

bool CZorTextFormater::BreakBefore(BreakState& st, BreakChar& ch, int& i)
{
    // Where the character would end; trailing spaces never overflow, and
    // hanging punctuation may hang into the margin.
    float end = st.x + ch.w;
    if (!m_vertical && ch.c != kTab && ch.recent->wideSpace) end = st.x;
    if (end > st.limit && st.hanging && (IsHangingPunctuation(ch.c) || ch.c == 0x3002 || ch.c == 0x3001) &&
        (i + ch.k >= st.length || IsSpaceLfTab((ch.it + ch.k)->GetCode())))
        end = st.limit;

    if (!st.forced && (ch.firstOnLine || end <= st.limit || !st.wrap)) return false;
    st.stopIndex = 0;
    if (st.forced || st.lastBreak < 0) {
        // The line ends before this character (or before a prohibited
        // break's start).
        int b = i;
        if (!st.forced && st.eastAsian) b = AdjustBreakForProhibited(i, st.lineStart, st.length, st.latin);
        CommitLine(st, b - st.lineStart);
        st.lineStart = b;
        st.x = float(st.otherStart);
        st.forced = false;
        if (b < i) {
            i = b;
            return true;
        }
        if (ch.c == kTab) {
            // The TAB now starts the new line.
            PlaceTab(st, i, ch.w);
        }
        return false;
    }
    // The line ends at the last break opportunity; the characters after it
    // are placed again on the next line.
    const int r = st.lastBreak;
    int b = r;
    if (r - st.lineStart >= 3) {
        if (st.eastAsian) {
            b = AdjustBreakForProhibited(r, st.lineStart, st.length, st.latin);
        } else if (st.rule && r < i && r + 1 < st.length &&
                   CheckLineBreakRule((st.base + r + 1)->GetCode(), *st.rule) != 0) {
            b = r + 1 < i ? r + 1 : r;
        }
    }
    CommitLine(st, b - st.lineStart + 1);
    st.lineStart = b + 1;
    st.x = float(st.otherStart);
    st.lastBreak = -1;
    i = b + 1;
    return true;
}

void CZorTextFormater::PlaceChar(BreakState& st, BreakChar& ch, int i)
{
    const CZorTextFormatRef& format = *ch.format;
    const CZorTextFont& font = format.GetFont();
    const WCHAR c = ch.c;
    const bool onNewLine = i == st.lineStart;
    // A raised or lowered run's height is measured without the raise; the
    // largest such run of a line is remembered for the last line's overhang.
    if (format.GetFormat() != st.fontKey) {
        st.fontKey = format.GetFormat();
        st.raised = IsRaised(font);
        if (st.raised) {
            st.heightFont = font;
            st.heightFont->Remove(ZorFontKey::Superscript);
            st.heightFont->Remove(ZorFontKey::Subscript);
            st.heightFont->SetInt(ZorFontKey::BaselineOffset, 0, PARAM_INT16);
            st.heightFont->UpdateRegularFlag();
            if (!st.hasLargest || font.GetSize() > st.largest->GetSize()) {
                st.largest = font;
                st.largestCode = c;
                st.hasLargest = true;
            }
        }
    }
    float cell = 0;
    if (ch.cached && !ch.measure) {
        cell = ch.cached->height;
    } else if (m_vertical) {
        cell = m_painter->GetLineHeight();
        ch.measured.height = cell;
    } else {
        if (st.raised) m_painter->SetFont(*st.heightFont);
        m_painter->GetFontMetrics(c, &ch.measured.ascent, &ch.measured.descent, &ch.measured.height);
        if (st.raised) m_painter->SetFont(font);
        cell = ch.measured.height;
    }
    st.lastCellHeight = cell;
    st.runningHeight = std::max(st.runningHeight, cell);
    for (int j = 0; j < ch.k; ++j)
        st.heights.push_back(st.runningHeight);

    if (!onNewLine && BreaksAfter(*ch.recent, c, *ch.it, st.latin, st.western)) {
        if (IsSpaceLfTab(c) && c != kTab) AlignTabSegment(st, i);
        st.lastBreak = i + ch.k - 1;
    }
    const float w = ch.w;
    for (int j = 0; j < ch.k; ++j)
        m_paraSite->SetCharBox(i + j, CZorTextCharBox{st.x, st.x + w, 0, onNewLine ? 1 : 0});
    st.leftmost = std::min(st.leftmost, st.x);
    st.rightmost = std::max(st.rightmost, st.x + w);
    st.x += w;
    // A character measured now keeps its measure for the rest of the call.
    if (ch.measure && ch.k == 1 && c != kTab) {
        TextMeasureEntry& entry = m_measures[MeasureKey{c, ch.face, ch.slot, ch.recent->measureFormat}];
        entry = ch.measured;
        // Characters of a run are measured one after another: the run's
        // format is kept once for them.
        if (m_measuredFonts.empty() || !(m_measuredFonts.back() == format)) m_measuredFonts.push_back(format);
        ch.recent->measure = &entry;
    }
    if (c == ZorLineBreak) st.forced = true;
}

void CZorTextFormater::FinishParagraph(BreakState& st, const CZorTextParaData& data, bool isLast)
{
    const bool endsForced = st.forced;
    if (endsForced) {
        CommitLine(st, st.length - st.lineStart);
        st.lineStart = st.length;
        st.x = float(st.otherStart);
    }
    AlignTabSegment(st, st.length);
    st.rightmost = std::max(st.rightmost, st.x);
    float overhang = 0;
    if (!m_vertical && isLast && st.hasLargest && st.largest->GetInt(ZorFontKey::Subscript) >= 1) {
        m_painter->SetFont(*st.largest);
        float ascent = 0, descent = 0, height = 0;
        m_painter->GetFontMetrics(st.largestCode, &ascent, &descent, &height);
        float lineHeight = 0;
        for (float h : st.heights)
            lineHeight = std::max(lineHeight, h);
        overhang = lineHeight * float(st.largest->GetBaselineOffset()) / 100.0f + height;
    }
    CommitLine(st, st.length - st.lineStart);
    if (overhang != 0) {
        if (CZorTextParagraphLine* last = m_paraSite->LineAt(m_paraSite->LineCount() - 1))
            last->overhang = overhang;
    }
    const float markLeft = endsForced ? st.x : st.rightmost;
    m_paraSite->SetCharBox(st.length, CZorTextCharBox{markLeft, markLeft + 3, 0, endsForced ? 1 : 0});
    if (data.HasBullet()) st.leftmost = std::min(st.leftmost, m_paraSite->FirstBulletBoundary());
    Axis().SetParagraphExtent(*m_paraSite, st.leftmost, st.rightmost, st.lastTop + st.lastHeight);
}

int CZorTextFormater::BreakParagraph(const CZorTextParaData& data, int documentIndex, int level, int counter,
                                     bool isLast, bool isFirst)
{
    if (!m_paragraph || !m_paraSite || !m_string || !m_painter) return 0;
    BreakState st;
    if (!StartBreak(st, data, documentIndex, level, counter, isFirst)) return 0;
    int i = 0;
    while (i < st.length) {
        BreakChar ch;
        ch.it = st.base + i;
        ch.c = ch.it->GetCode();
        // Only old-Hangul jamo join into clusters (none lies below U+1100).
        ch.k = ch.c >= 0x1100 && IsHangulJamo(ch.c)
                   ? std::min(TextClusterLength(*m_string, st.start + i, st.start + st.length), st.length - i)
                   : 1;
        ch.firstOnLine = i == st.lineStart;
        ResolveCharFormats(st, ch, i, documentIndex);
        ch.format = m_layoutKind == ZorLayoutOutline ? &st.outlineFormat : &ch.it->GetEffectiveFormat();
        ch.recent = &RecentFor(*ch.format, ch.c, *st.table);
        ch.face = ch.recent->face;
        ch.slot = ch.recent->slot;
        ch.cached = ch.k == 1 ? ch.recent->measure : nullptr;
        // A character measured before in this format keeps its measure (the
        // painter measures a character the same way wherever it stands).
        ch.measure = !ch.cached;
        if (ch.measure) SetPainterFormat(st, *ch.format);
        ch.w = MeasureAdvance(st, ch, i);
        if (ch.recent->kerned) ch.w += KerningAfter(st, ch, i);
        if (BreakBefore(st, ch, i)) continue;
        PlaceChar(st, ch, i);
        i += ch.k;
    }
    FinishParagraph(st, data, isLast);
    return 1;
}

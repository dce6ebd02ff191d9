// Line alignment (right, centre, justified, distributed) through offsets
// stored beside the character boxes, and the placement of a paragraph's
// indents and bullet.
#include "text/layout/axisformater.h"
#include "text/layout/textformater.h"
#include "text/model/textbullets.h"
#include "text/model/textnumbering.h"
#include "text/model/textobject.h"
#include "text/paint/textpainter.h"

#include <algorithm>

namespace {

// A space between words: the room of a justified line goes there. TAB keeps
// its stop and line ends take none.
bool IsStretchingSpace(WCHAR c)
{
    // The bound shuts out TAB, line feed and carriage return together; the Unicode line and
    // paragraph separators lie above it and have to be named.
    return c > 0x0D && c != 0x2028 && c != 0x2029 && QelIsWideSpace(c);
}

// Characters of East-Asian text, which is justified by room between its
// characters: Hangul, kana, ideographs, their punctuation and full-width
// forms.
bool IsSpacedBetweenCharacters(WCHAR c)
{
    // Each range below starts at U+1100 or later, so Latin text is answered by this one
    // comparison.
    if (c < 0x1100) return false;
    return c <= 0x11FF || (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Whether a justified line takes room before the character c, which
// follows before (afterWords: a character that is no space came before it
// on the line): before a space between words, and between two characters
// where either is East-Asian text, never inside a surrogate pair.
bool TakesJustifyRoom(WCHAR before, WCHAR c, bool afterWords)
{
    // Spaces are decided first: one beside an ideograph still gets room only after a word, so
    // spaces that open a line are not widened.
    if (IsStretchingSpace(c)) return afterWords;
    if (c >= 0xDC00 && c <= 0xDFFF) return false;
    return IsSpacedBetweenCharacters(c) || IsSpacedBetweenCharacters(before);
}

// Indents are quarter-centimetres (2.5 mm).
int IndentPixels(int quarterCentimetres, int dpi)
{
    // The fraction is dropped and the low 16 bits are kept: 4 units at 96 dpi are 10 mm, 37.8
    // pixels, giving 37.
    return int(WORD(LONG(float(quarterCentimetres) * 2.5f * float(dpi) / 25.4f)));
}

} // namespace

// Aligns the lines already broken into the paragraph site. The boxes keep their left and right;
// only alignmentOffset changes, so the method can run again on the same lines. startEdge is pure
// output, while the value passed in endEdge comes back when no line was given an offset or filled
// its length exactly.
void CZorTextFormater::AlignParagraphLines(const CZorTextParaData& data, float& endEdge, float& startEdge,
                                           float lineLength)
{
    // Leaves both edges as the caller set them.
    if (!m_paragraph || !m_paraSite || !m_string || !m_document) return;
    CZorTextParagraphSite& site = *m_paraSite;
    const int length = int(m_paragraph->GetLength());
    const int base = int(m_paragraph->GetStart());
    const bool wrap = m_document->GetWordWrap() != 0 && !m_noRoom;
    const int alignment = AlignmentOf(data);
    const float callerEnd = endEdge;
    endEdge = 0;
    startEdge = 1000000.0f;
    auto code = [&](int i) { return m_string->At(base + i).GetCode(); };
    // At least 1, so the loops that step by clusters always move on.
    auto cluster = [&](int i) { return std::max(1, TextClusterLength(*m_string, base + i, base + length)); };
    auto boxAt = [&](int i) { return site.CharBoxAt(i); };
    // The first character's place before this run, with any offset left from an earlier one; the
    // bullet is later moved by the difference only.
    const float s0 = boxAt(0).left + boxAt(0).alignmentOffset;

    std::vector<std::pair<int, float>> given; // characters given an offset on this line
    std::vector<int> gaps;                    // where a justified line takes room
    for (int l = 0; l < site.LineCount(); ++l) {
        CZorTextParagraphLine& line = *site.LineAt(l);
        int q = int(line.firstChar);
        const int next = l + 1 < site.LineCount() ? int(site.LineAt(l + 1)->firstChar) : length;
        // The line's last character. On the empty line after a final line break it lies before q,
        // which the loops and the right and centre case allow for.
        const int o = std::max(next - 1, 0);
        // Offsets are worked out afresh.
        for (int i = q; i <= o && i < length; ++i) {
            // Lines that get no offset further down, such as the last line of a justified
            // paragraph, would otherwise keep the one from an earlier alignment.
            CZorTextCharBox box = boxAt(i);
            box.alignmentOffset = 0;
            site.SetCharBox(i, box);
        }
        float content = boxAt(o).right;
        int r = o;
        // Break spaces at the end of a wrapped line do not count as content, but a TAB does. With
        // right edges 10, 20, 25, 30 for "ab" and two spaces, content is 20 and r is the index of
        // b. A line of spaces alone ends with content 0 and r = q - 1.
        if (wrap && o < length && code(o) != 9 && QelIsWideSpace(code(o))) {
            content = 0;
            r = q - 1;
            for (int i = o - 1; i >= q; --i) {
                if (code(i) == 9 || !QelIsWideSpace(code(i))) {
                    r = i;
                    content = boxAt(i).right;
                    break;
                }
            }
        }
        line.contentEnd = content;
        // Negative when the content passes the line length, as hanging punctuation can make it.
        // Offsets then point back towards the start: content 120 in a line of 100 gives -20 for
        // right and -10 for centre.
        const float slack = lineLength - content;
        given.clear();
        if (slack == 0) {
            endEdge = lineLength;
            startEdge = 0;
            continue;
        }
        if (alignment == ZorAlignDistribute) {
            // Leading spaces keep offset 0, so the first visible cluster starts the spreading.
            while (q < r && QelIsWideSpace(code(q)))
                ++q;
            int n = 0;
            for (int i = q; i <= r; i += cluster(i))
                ++n;
            if (n - 1 > 0) {
                // Five clusters with a slack of 40 get a step of 10 and the offsets 0, 10, 20, 30,
                // 40, so the last one ends at the line length. Spaces after r go on counting and
                // land beyond it.
                const float step = slack / float(n - 1);
                int k = 0;
                for (int i = q; i <= o && i < length; ++k) {
                    const int size = cluster(i);
                    // Every unit of a cluster gets the same offset; different ones would pull its
                    // parts asunder.
                    for (int j = i; j < i + size && j < length; ++j)
                        given.push_back({j, float(k) * step});
                    i += size;
                }
            } else if (q < length) {
                // A single cluster has nothing to be spread against, so it is centred.
                given.push_back({q, slack * 0.5f});
            }
        } else if (alignment == ZorAlignJustify) {
            // The last line stays at its start. It adds nothing to the edges, so a justified
            // paragraph of one line can reach the fallback after the loop.
            if (l == site.LineCount() - 1) continue;
            // The room goes before the spaces between words after the last
            // TAB (the break space at the end takes none of it) and between
            // two characters where either is East-Asian text; never inside a
            // word, a number or before punctuation, so the words stay whole.
            int last = q - 1; // the last character that is no space
            for (int i = o; i >= q && i < length; --i)
                if (code(i) == 9 || !QelIsWideSpace(code(i))) {
                    last = i;
                    break;
                }
            gaps.clear();
            bool words = false; // a character that is no space came before
            WCHAR before = 0;
            for (int i = q; i <= last; i += cluster(i)) {
                const WCHAR c = code(i);
                // No room goes before the line's first character. Each space counts by itself, so
                // two spaces between words make two gaps.
                if (i > q && TakesJustifyRoom(before, c, words)) gaps.push_back(i);
                words = words || !IsStretchingSpace(c);
                before = c;
                // Text before a TAB keeps its place: room there would move
                // the text after the TAB off its stop.
                if (c == 9) {
                    gaps.clear();
                    words = false;
                }
            }
            if (!gaps.empty()) {
                // "aa bb cc" with a slack of 12 has gaps at 2 and 5 and a step of 6: characters 0
                // to 1 get 0, 2 to 4 get 6, 5 to 7 get 12. A space moves along with the word after
                // it.
                const float step = slack / float(gaps.size());
                size_t passed = 0;
                for (int i = q; i <= o && i < length;) {
                    const int size = cluster(i);
                    // The gaps are in ascending order and were found by the same cluster steps
                    // from q, so comparing with the next one alone is enough.
                    if (passed < gaps.size() && gaps[passed] == i) ++passed;
                    for (int j = i; j < i + size && j < length; ++j)
                        given.push_back({j, float(passed) * step});
                    i += size;
                }
            }
        } else if (alignment == ZorAlignRight || alignment == ZorAlignCentre) {
            const float offset = alignment == ZorAlignRight ? slack : slack * 0.5f;
            // An empty line has no characters to move; the offset goes to the box at q.
            if (o < q)
                given.push_back({q, offset});
            else
                for (int i = q; i <= o; ++i)
                    given.push_back({i, offset});
        }
        for (const auto& [i, offset] : given) {
            CZorTextCharBox box = boxAt(i);
            box.alignmentOffset = offset;
            site.SetCharBox(i, box);
            endEdge = std::max(endEdge, box.right + offset);
            startEdge = std::min(startEdge, box.left + offset);
        }
    }
    // No line touched the edges, as in a left-aligned paragraph: the start is 0 and the caller's
    // end holds.
    if (startEdge == 1000000.0f) {
        startEdge = 0;
        endEdge = callerEnd;
    }
    const float first = boxAt(0).left + boxAt(0).alignmentOffset;
    // If the first character went from 20 to 50, the bullet moves by 30 as well. A second run with
    // the same result moves it by 0.
    if (data.HasBullet()) site.OffsetBulletBoundaries(first - s0);
    site.firstLineStart = first;
}

// Places the bullet of an empty paragraph and returns where its line starts. Justified text keeps
// the indent, as do outline text and a call without a paragraph site.
int CZorTextFormater::EmptyParagraphStart(int counter, int level, int alignment, const CZorTextParaData& data,
                                          int documentIndex, float lineLength)
{
    int other = 0, first = 0;
    PlaceBullet(data, other, documentIndex, level, first, counter, true);
    if (m_layoutKind == ZorLayoutOutline || !m_paraSite) return first;
    // With first 20 and a line length of 220, centred and distributed text starts at 120 and
    // right-aligned text at 219, one pixel inside the end.
    int x = first;
    if (alignment == ZorAlignCentre || alignment == ZorAlignDistribute)
        x = x + (int(lineLength) - x) / 2;
    else if (alignment == ZorAlignRight)
        x = int(lineLength) - 1;
    // PlaceBullet has set the bullet and firstLineStart for the unaligned start, so both must
    // follow the move.
    if (x != first) {
        m_paraSite->OffsetBulletBoundaries(float(x - first));
        m_paraSite->firstLineStart = float(x);
    }
    return x;
}

// Gathers what the bullet's font and measures depend on, so that MakeBulletFont and MeasureBullet
// need only the request.
void CZorTextFormater::DescribeBullet(BulletRequest& rq, const CZorTextParaData& data, int counter,
                                      bool sizeFlag) const
{
    const WORD code = data.GetBulletCode();
    WORD bulletFace = 0;
    const bool hasFace = data.GetBulletFont(bulletFace) != 0;
    const WORD percent = data.GetBulletSize();
    // The bullet's font: the first character's, on the normal baseline.
    rq.kind = data.GetBulletKind();
    rq.start = int(m_paragraph->GetStart());
    rq.empty = m_paragraph->GetLength() == 0;
    rq.outlineText = m_layoutKind == ZorLayoutOutline;
    // A Hangul syllable stands in for the metrics when the paragraph has no first character to
    // take them from.
    rq.reference = 0xAC00;
    if (!rq.empty && rq.start < m_string->Length()) rq.reference = m_string->At(rq.start).GetCode();
    const CQelParameterSet& bullet = data.Bullet().Set();
    // The bullet's own face counts only when the item is present and 0; without the item the
    // text's face is kept, which -1 stands for.
    rq.face = rq.kind != ZorBulletAutoNumber && hasFace && bullet.Get() &&
                      bullet->HasItem(ZorBulletKey::FaceFollowsText) &&
                      ParamGetInt(bullet, ZorBulletKey::FaceFollowsText) == 0
                  ? int(bulletFace)
                  : -1;
    rq.applied = sizeFlag ? int(percent) : 100;
    const WCHAR single = rq.kind == ZorBulletCharacter ? WCHAR(code) : rq.reference;
    rq.text.clear();
    if (rq.kind == ZorBulletAutoNumber) {
        const CQelStringW number = FormatAutoNumber(counter, code);
        rq.text.assign(number.GetString(), size_t(number.GetLength()));
    } else if (rq.kind != ZorBulletPicture) {
        // A kind that is neither character, number nor picture shows the reference character. A
        // picture leaves the text empty, so no character widths are measured for it.
        rq.text.assign(1, single);
    }
}

CZorTextFont CZorTextFormater::MakeBulletFont(CZorTextFont font, const BulletRequest& rq) const
{
    // Applied before the raise is removed, so a raise that comes from the attribute goes as well.
    if (rq.outlineText) ApplyDrawAttributeFont(font, m_attribute);
    if (font.GetInt(ZorFontKey::Subscript) >= 1 || font.GetInt(ZorFontKey::Superscript) > 0) {
        font.Remove(ZorFontKey::Subscript);
        font.Remove(ZorFontKey::Superscript);
        font.SetInt(ZorFontKey::BaselineOffset, 0, PARAM_INT16);
        font.UpdateRegularFlag();
    }
    if (rq.face >= 0) font.SetFaceIndex(WORD(rq.face));
    // A run of size 18 with 50 percent gives a bullet of size 9.
    if (rq.applied != 100) font.SetSize(float(rq.applied) * font.GetSize() / 100.0f);
    return font;
}

void CZorTextFormater::SetBulletFont(const BulletRequest& rq, int level)
{
    // These fonts start from an empty one instead of a character's run, and are made anew on each
    // call.
    if (rq.outlineText || rq.start >= m_string->Length()) {
        m_painter->SetFont(MakeBulletFont(CZorTextFont(), rq));
        return;
    }
    const CZorTextFont& run = EffectiveFontAt(rq.start, level);
    const CZorTextFont* font = nullptr;
    for (const BulletFont& known : m_bulletFonts)
        if (run.GetSet().Get() && known.run.GetSet().Get() == run.GetSet().Get() && known.face == rq.face &&
            known.percent == rq.applied)
            font = &known.font;
    if (!font) {
        // At most eight fonts are kept, the oldest leaving first. The pointer is taken after the
        // insertion, since growing the list may move its entries.
        if (m_bulletFonts.size() >= 8) m_bulletFonts.erase(m_bulletFonts.begin());
        m_bulletFonts.push_back(BulletFont{run, rq.face, rq.applied, MakeBulletFont(run, rq)});
        font = &m_bulletFonts.back().font;
    }
    m_painter->SetFont(*font);
}

// The returned reference holds only until the next call, which may clear the kept measures or
// overwrite m_callBullet. A kept result leaves the painter's font alone, a new one leaves the
// bullet's font set.
const CZorTextFormater::BulletMeasures& CZorTextFormater::MeasureBullet(const BulletRequest& rq, int level)
{
    BulletKey key;
    const bool keyed = !rq.outlineText && !rq.empty && rq.start < m_string->Length();
    if (keyed) {
        CZorTextString::Iterator it = m_string->Begin() + rq.start;
        // Called before the key reads the effective format, and its result dropped: StartBreak
        // places the bullet before BreakParagraph has resolved the characters' formats.
        EffectiveFontAt(rq.start, level);
        key = BulletKey{it->GetEffectiveFormat(),    rq.face,      rq.applied,
                        rq.kind == ZorBulletPicture, rq.reference, rq.text};
        for (const auto& [known, kept] : m_bulletMeasures)
            if (known == key) return kept;
    }
    SetBulletFont(rq, level);
    BulletMeasures taken;
    if (rq.kind != ZorBulletPicture) {
        for (size_t n = 1; n <= rq.text.size(); ++n) {
            BulletMeasures::Measure m;
            // Across a line the bullet's text is measured from its start,
            // along a vertical one character by character.
            m.ok = m_vertical ? m_painter->MeasureChars(rq.text.data() + n - 1, 1, m.size)
                              : m_painter->MeasureChars(rq.text.data(), unsigned(n), m.size);
            // Failed measures are stored too, with ok unset; SetBulletBoundaries passes over their
            // sizes.
            taken.measures.push_back(m);
        }
    }
    taken.result = m_painter->GetFontMetrics(rq.reference, &taken.ascent, &taken.descent, &taken.height);
    taken.pixelHeight = m_painter->GetFontPixelHeight();
    if (keyed) {
        if (m_bulletMeasures.size() >= kBulletMeasures) m_bulletMeasures.clear();
        m_bulletMeasures.emplace_back(std::move(key), std::move(taken));
        return m_bulletMeasures.back().second;
    }
    m_callBullet = std::move(taken);
    return m_callBullet;
}

// Turns the measures into positions from x on and returns the bullet's end. It only appends, so
// the boundaries must be empty beforehand.
float CZorTextFormater::SetBulletBoundaries(int kind, const BulletMeasures& measures, float x)
{
    CZorTextParagraphSite& site = *m_paraSite;
    if (kind == ZorBulletPicture) {
        site.bulletBoundaries.push_back(x);
        // The picture takes three quarters of the font's pixel height, its width rounded and its
        // height cut off: 21 gives 15.75, so 16 wide and 15 high.
        const float pixelHeight = float(measures.pixelHeight) * 75.0f / 100.0f;
        site.bulletAscent = LONG(measures.ascent);
        site.bulletDescent = LONG(measures.descent);
        site.bulletHeight = LONG(pixelHeight);
        site.bulletMetrics = measures.result;
        x += float(LONG(pixelHeight + 0.5f));
        site.bulletBoundaries.push_back(x);
        return x;
    }
    if (!m_vertical) {
        site.bulletBoundaries.push_back(x);
        // The sizes are those of growing prefixes, so each is added to the start: from 10, sizes 8
        // and 15 give 10, 18, 25.
        const float x0 = x;
        for (const BulletMeasures::Measure& m : measures.measures)
            if (m.ok) site.bulletBoundaries.push_back(x0 + m.size[0]);
        x = site.bulletBoundaries.back();
    } else {
        // Here each size is one character's own and x adds them up. Both ends of each character
        // are stored: from 10, sizes 8 and 7 give 10, 18, 18, 25.
        for (const BulletMeasures::Measure& m : measures.measures) {
            if (m.ok) {
                site.bulletBoundaries.push_back(x);
                x += m.size[1];
            }
            site.bulletBoundaries.push_back(x);
        }
    }
    site.bulletAscent = LONG(measures.ascent);
    site.bulletDescent = LONG(measures.descent);
    site.bulletHeight = LONG(measures.pixelHeight);
    site.bulletMetrics = measures.result;
    return x;
}

// Works out where the first and the other lines start and sets the bullet in front of the first.
// It must run before characters are placed, because StartBreak takes the first x from firstStart.
void CZorTextFormater::PlaceBullet(const CZorTextParaData& data, int& otherStart, int /*documentIndex*/,
                                   int level, int& firstStart, int counter, bool sizeFlag)
{
    if (!m_paraSite || !m_painter || !m_paragraph) return;
    CZorTextParagraphSite& site = *m_paraSite;
    const int dpi = m_painter->GetDpi();
    const CZorTextParaData::Indents indents = data.GetIndents();
    const int outline = m_layoutKind == ZorLayoutOutline ? 76 : 0;
    const int first = IndentPixels(indents.firstLine, dpi) + outline;
    const int other = IndentPixels(indents.left, dpi) + outline;
    // The bullet stands at the smaller indent, whichever line that belongs to.
    const int least = IndentPixels(std::min(indents.firstLine, indents.left), dpi) + outline;
    firstStart = first;
    otherStart = other;

    const int kind = data.GetBulletKind();
    // Cleared before the kind is tested, so a paragraph that lost its bullet keeps none of the old
    // boundaries.
    site.bulletBoundaries.clear();
    site.bulletAscent = site.bulletDescent = site.bulletHeight = site.bulletMetrics = 0;
    if (kind == ZorBulletNone || (kind & ZorBulletOff)) {
        site.firstLineStart = float(firstStart);
        return;
    }
    // With a bullet, a hanging first line's text begins where the other lines do: indents 0 and 37
    // put the bullet at 0 and the text at 37.
    if (first < other) firstStart = other;

    BulletRequest rq;
    DescribeBullet(rq, data, counter, sizeFlag);
    const float x = SetBulletBoundaries(kind, MeasureBullet(rq, level), float(least));
    // A bullet that reaches past that start pushes the text on: ending at 50.6, it moves the start
    // from 37 to 50.
    if (float(firstStart) < x) firstStart = int(LONG(x));
    site.firstLineStart = float(firstStart);
}

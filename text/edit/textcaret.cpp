// The caret of the in-place editor: its typing format, its movement by
// characters and words, placing it at a clicked point, and its geometry and
// inverting drawing.
#include "text/edit/editgeometry.h"
#include "text/edit/texteditor.h"
#include "text/edit/textfind.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/oldhangul.h"
#include "text/model/jamoblock.h"
#include "text/model/texteffective.h"
#include "text/model/textobject.h"
#include "text/paint/textpainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <utility>

namespace {

constexpr WCHAR kIdeographicSpace = 0x3000;

// The ideographic space is tested by itself because what iswspace accepts depends on the C locale.
bool IsSpace(WCHAR c)
{
    return c == kIdeographicSpace || std::iswspace(wint_t(c));
}

// The end is exclusive: an offset equal to GetEnd() is already outside the meta string.
bool InMetaString(const CZorTextRangeDatas* datas, int offset)
{
    if (!datas) return false;
    const IZorTextRangeData* meta = datas->FindOfTypeAt(offset, ZorRangeMetaString);
    return meta && meta->GetStart() <= offset && offset < meta->GetEnd();
}

// An index outside the string reads as 0, so callers may probe beside the text without checking
// bounds first.
WCHAR CodeAt(const CZorTextString& string, int index)
{
    return index >= 0 && index < string.Length() ? string.At(index).GetCode() : 0;
}

// x at or past the trailing edge of the last character; else the index of
// the character whose leading edge is nearest (the first on a tie).
int NearestChar(const CZorTextParagraphSite& site, int first, int count, float along)
{
    // Needs a count of at least 1, which OffsetOnLine checks before calling.
    if (along > CharTrailing(site, first + count - 1)) return first + count - 1;
    int best = first;
    int bestDistance = int(std::fabs(along - CharLeading(site, first)));
    for (int i = first + 1; i < first + count; ++i) {
        const float d = std::fabs(along - CharLeading(site, i));
        if (d < float(bestDistance)) {
            best = i;
            // The best distance is kept in whole pixels: 5.8 is stored as 5, and a later character
            // at 5.3 doesn't replace it.
            bestDistance = int(d);
        }
    }
    return best;
}

// The offset and trailing flag of a point along a laid-out line: the
// nearest character; behind its middle on a line that is not the
// paragraph's last sets the trailing flag (never on a line break when
// breaks are exempt), on the last line past the last character's middle
// moves onto the mark.
std::pair<int, int> OffsetOnLine(const CZorTextString& string, const CZorTextParagraph& paragraph,
                                 const CZorTextParagraphSite& site, int line, float along, bool breaksExempt)
{
    const CZorTextParagraphLine& ln = *site.LineAt(line);
    const int first = int(ln.firstChar);
    // The paragraph's length leaves out its mark, so the mark is never a candidate here. An empty
    // paragraph gives a count of 0 and the caret goes to its start, which is the mark.
    const int count = std::min(int(ln.charCount), int(paragraph.GetLength()) - first);
    int index = first;
    int trailing = 0;
    if (count > 0) {
        index = NearestChar(site, first, count, along);
        const float middle = (CharLeading(site, index) + CharTrailing(site, index)) / 2;
        const WCHAR code = CodeAt(string, int(paragraph.GetStart()) + index);
        // On an earlier line the flag keeps the caret at this line's end, where the next offset
        // would show it at the start of the following line. The last line has no such conflict:
        // with paragraph start 100 and last character 7, a point past its middle gives offset 108,
        // the mark.
        if (line != site.LineCount() - 1)
            trailing = along > middle && !(breaksExempt && code == ZorLineBreak) ? 1 : 0;
        else if (index == first + count - 1 && along > middle)
            ++index;
    }
    return {int(paragraph.GetStart()) + index, trailing};
}

} // namespace

// Typing format

void CZorTextEditor::ApplyTypingFont(const CZorTextFont& font, int relayout)
{
    if (!m_caret) return;
    m_caret->SetTypingFont(font);
    // A handle of its own is passed on, because FormatEmptyText takes a reference and works on the
    // caret that holds the original. When the text has characters, only the typing format changes.
    const CZorTextFormatRef format = m_caret->typingFormat;
    FormatEmptyText(format, relayout);
}

void CZorTextEditor::ApplyTypingBrush(const CZorTextBrush& brush)
{
    if (!m_caret) return;
    m_caret->SetTypingBrush(brush);
    const CZorTextFormatRef format = m_caret->typingFormat;
    FormatEmptyText(format, 0);
}

int CZorTextEditor::FormatEmptyText(const CZorTextFormatRef& format, int relayout)
{
    if (!m_text || !m_caret) return 0;
    // Outline text is reported as handled although nothing is laid out; text with characters gives
    // 0, since its characters carry their own formats.
    if (IsOutline()) return 1;
    if (!m_text->IsEmpty()) return 0;
    const TextPosition at = m_caret->position;
    CZorTextDocument* document = m_text->GetDocument(at.body);
    CZorTextDocumentSite* site = m_text->GetDocumentSite(at.body);
    CZorTextString* string = m_text->GetString(at.body);
    int index = 0;
    if (document && string && document->ParagraphOfChar(at.offset, index)) {
        // An empty text has only its mark to carry a format, so the typing format is written
        // there. The paragraph is marked dirty and the mark changed before the relayout below,
        // which otherwise would work from the old format.
        if (site && site->ParagraphSiteAt(index)) site->MarkParagraphSiteDirty(index);
        const int mark = int(document->ParagraphAt(index)->GetStart());
        if (mark < string->Length()) string->At(mark).SetRunFormatRef(format);
    }
    RelayoutAndCompare(1, relayout);
    m_caret->Invalidate();
    return 1;
}

// Movement

int CZorTextCaret::StepWordBack(const CZorTextRangeDatas* datas)
{
    // The third argument has no effect here: only forward steps read stopAtSpace. The typing
    // format is refreshed even if the caret didn't move.
    const int moved = Step(true, true, false, datas);
    UpdateTypingFormat();
    return moved;
}

// Moves by a character or a word and answers 1 if the offset, body or trailing flag changed. Only
// position and trailing are written; refreshing the typing format or redrawing is left to the
// caller, as StepWordBack shows.
int CZorTextCaret::Step(bool backward, bool word, bool stopAtSpace, const CZorTextRangeDatas* datas)
{
    if (!text) return 0;
    const TextPosition before = position;
    const int beforeTrailing = trailing;
    const CZorTextString* string = text->GetString(position.body);
    const CZorTextDocument* document = text->GetDocument(position.body);
    if (!string || !document) return 0;
    const int last = string->Length() - 1;
    const bool jamo = !IsOldHangulOff();
    int offset = position.offset;
    bool bodyChanged = false;
    int paragraphIndex = 0;
    // The offset is capped for the lookup, since the caret may stand beyond a text that has become
    // shorter.
    document->ParagraphOfChar(std::min(offset, last), paragraphIndex);
    const CZorTextParagraph& paragraph = *document->ParagraphAt(paragraphIndex);
    const int pStart = int(paragraph.GetStart());
    const int pEnd = pStart + int(paragraph.GetLength()); // the mark

    if (backward) {
        // From the start of a body the caret goes onto the last character of the one before. A
        // character step with the trailing flag set is excepted, because it still has room to
        // move: from behind character 0 to before it.
        if (offset == 0 && !(trailing && !word)) {
            if (position.body == 0) return 0;
            const CZorTextString* previous = text->GetString(position.body - 1);
            if (!previous) return 0;
            position = TextPosition(WORD(position.body - 1), WORD(previous->Length() - 1));
            trailing = 0;
            return 1;
        }
        if (!word) {
            // A trailing caret stands behind its character, so clearing the flag is the whole
            // step: from behind character 7 to before it, with the offset still 7.
            if (trailing)
                trailing = 0;
            else
                --offset;
        } else if (offset == pStart) {
            // A word step from a paragraph's start goes onto the mark of the paragraph before.
            // While wordDeletion is set the offset stays, so the step doesn't cross the paragraph
            // boundary.
            if (!wordDeletion && offset > 0) --offset;
        } else {
            if (pStart >= string->Length()) return 0;
            // Spaces before the caret are skipped first, then the word. In "ab cd" offset 5 runs
            // back to the space at 2 and settles on 3; from 3 the space is skipped and the walk
            // ends at 0. It doesn't go below pStart, so it stays in the paragraph.
            int i = offset - 1;
            const WCHAR firstSeen = CodeAt(*string, i);
            while (i > pStart && IsSpace(CodeAt(*string, i)))
                --i;
            while (i > pStart) {
                const WCHAR c = CodeAt(*string, i);
                if (IsSpace(c)) {
                    ++i;
                    break;
                }
                // A separator ends the word and the caret stays behind it, unless it is the
                // character the walk began with. If ',' is a separator, "ab,cd" goes from 5 to 3,
                // and from 3 to 2, over the comma alone.
                if (IsWordSeparator(c)) {
                    if (c == firstSeen) {
                        if (c == kIdeographicSpace) {
                            --i;
                            continue;
                        }
                        break;
                    }
                    ++i;
                    break;
                }
                // Reached from behind, a meta string ends the walk just after its last character,
                // so the caret doesn't land inside it.
                if (InMetaString(datas, i)) {
                    ++i;
                    break;
                }
                --i;
            }
            offset = i;
            trailing = 0;
        }
        // A block caret, or old Hangul switched off, leaves the caret on the single jamo.
        if (!bodyChanged && !block && jamo && IsHangulJamo(CodeAt(*string, offset))) {
            // Onto the start of the syllable block the step landed in.
            JamoRange syllable;
            JamoBlockRange(document, syllable, string, offset, false);
            offset = syllable.start.offset;
        }
    } else {
        // Behind the last offset comes the start of the next body; in the last body the step fails
        // and leaves the trailing flag as it was.
        if (offset + 1 > last) {
            if (position.body + 1 >= text->GetDocumentCount()) return 0;
            position = TextPosition(WORD(position.body + 1), 0);
            trailing = 0;
            return 1;
        }
        if (!word) {
            offset = std::min(offset + 1, last);
        } else if (const IZorTextRangeData* field = InMetaString(datas, offset)
                                                        ? datas->FindOfTypeAt(offset, ZorRangeMetaString)
                                                        : nullptr) {
            // A field is passed whole.
            offset = std::min<int>(field->GetEnd(), last);
        } else if (offset >= pEnd) {
            // On the mark: over it, into the next paragraph.
            offset = std::min(offset + 1, last);
        } else {
            // In "ab cd" offset 0 runs over the word and the space to 3, or to 2 with stopAtSpace.
            // A separator stops the walk in front of it unless the step began on that same
            // character: with ',' as separator, "ab,cd" goes from 0 to 2, then to 3. The furthest
            // stop is the paragraph's mark.
            const WCHAR remembered = CodeAt(*string, offset);
            int i = offset;
            while (i < pEnd) {
                const WCHAR c = CodeAt(*string, i);
                if (IsSpace(c)) {
                    if (stopAtSpace) break;
                    ++i;
                    while (i < pEnd && IsSpace(CodeAt(*string, i)))
                        ++i;
                    break;
                }
                if (IsWordSeparator(c)) {
                    if (c == remembered || c == kIdeographicSpace) ++i;
                    break;
                }
                if (InMetaString(datas, i)) break;
                ++i;
            }
            offset = i;
        }
        // Forward steps end on a leading edge, so a caret at a line's end with the flag set goes
        // to the next offset without it.
        trailing = 0;
        // Both ends of the step must be jamo: if it landed on another kind of character, it has
        // already left the block.
        if (!bodyChanged && !block && jamo && IsHangulJamo(CodeAt(*string, position.offset)) &&
            IsHangulJamo(CodeAt(*string, offset))) {
            // Over the whole syllable block that starts here.
            JamoRange syllable;
            JamoBlockRange(document, syllable, string, offset, true);
            offset = std::min<int>(syllable.end.offset, last);
        }
    }
    // 0xFFFF is what -1 becomes in a WORD, so both forms are taken to 0 before the offset is
    // narrowed.
    if (offset == 0xFFFF || offset < 0) offset = 0;
    position.offset = WORD(offset);
    return position != before || trailing != beforeTrailing ? 1 : 0;
}

// Hit testing

void CZorTextEditor::CaretFromPoint(POINT point)
{
    if (!m_text || !m_caret) return;
    // The caret is moved to the editor's text first, because IsVertical below reads the direction
    // from the caret's own text.
    if (m_caret->text != m_text) SetCaretPosition(m_caret->position, m_caret, false);
    if (m_caret->IsVertical())
        HitTestVertical(point);
    else
        HitTestHorizontal(point);
}

namespace {

// The zoom and the text origin taken off a client point.
void ToTextPixels(const CZorTextObject& text, bool outline, POINT scroll, LONG indent, float& x, float& y)
{
    // Outline scroll and indentation are client pixels and come off before the zoom. The origin of
    // ordinary text is taken off after it, in unzoomed pixels.
    if (outline) {
        x += float(scroll.x) - float(indent);
        y += float(scroll.y);
    }
    const LONG zoom = text.GetDrawAttribute()->zoomX;
    // The horizontal zoom serves both axes, rounded to whole pixels: at 200 percent, 101 becomes
    // 51. A zoom of 0 or less is ignored, which also avoids dividing by zero.
    if (zoom != 100 && zoom > 0) {
        x = float(LONG(x * 100.0f / float(zoom) + 0.5f));
        y = float(LONG(y * 100.0f / float(zoom) + 0.5f));
    }
    if (!outline) {
        float ox = 0, oy = 0;
        ScaledTextOrigin(text, false, ox, oy);
        x -= float(LONG(ox));
        y -= float(LONG(oy));
    }
}

} // namespace

namespace {

// The caret at a hit offset of a body: a meta string under a text selection
// takes the caret to its start (an empty selection) or its end; false when
// none covers the offset.
bool PlaceOnMetaString(CZorTextEditor& editor, const CZorTextDocument& document, WORD body, int offset)
{
    TextRange selection;
    const IZorTextRangeData* meta = document.RangeDatas().FindOfTypeAt(offset, ZorRangeMetaString);
    if (!editor.Selection().Get(ZorSelectionKind::Text, selection) || !meta || meta->GetStart() > offset ||
        offset >= meta->GetEnd())
        return false;
    const bool empty = selection.start == selection.end;
    editor.SetCaretPosition(TextPosition(body, WORD(empty ? meta->GetStart() : meta->GetEnd())),
                            editor.CaretHolder(), true);
    return true;
}

} // namespace

void CZorTextEditor::HitTestHorizontal(POINT point)
{
    float x = float(point.x), y = float(point.y);
    ToTextPixels(*m_text, IsOutline(), scrollOffset, outlineIndent, x, y);
    // The body and paragraph the point lies in: bodies in order, each one's
    // extent top added to the reference (on outline text it is the
    // reference), the first paragraph whose box reaches below the point;
    // past them all the last paragraph of the last body that has one.
    WORD b = 0;
    int p = -1;
    int lastBody = -1, lastParagraph = -1;
    float reference = 0;
    for (int i = 0; i < m_text->GetDocumentCount() && p < 0; ++i) {
        const CZorTextDocument* document = m_text->GetDocument(i);
        const CZorTextDocumentSite* body = m_text->GetDocumentSite(i);
        if (!document || !body) continue;
        reference = IsOutline() ? body->extentTop : reference + body->extentTop;
        for (int k = 0; k < document->ParagraphCount(); ++k) {
            const CZorTextParagraphSite* site = body->ParagraphSiteAt(k);
            // A paragraph without a site ends the search of this body. The last one that has a
            // site is remembered for points below everything.
            if (!site) break;
            lastBody = i;
            lastParagraph = k;
            RECT box;
            site->GetBoxRect(box);
            // A point above the text takes the first paragraph of the first body that has one laid
            // out.
            if (y < 0 || float(box.bottom) + reference > y) {
                b = WORD(i);
                p = y < 0 ? 0 : k;
                break;
            }
        }
        if (y < 0) break;
    }
    if (p < 0) {
        // Nothing is laid out, so the caret stays where it was.
        if (lastBody < 0) return;
        b = WORD(lastBody);
        p = lastParagraph;
    }
    CZorTextDocument* document = m_text->GetDocument(b);
    const CZorTextDocumentSite* body = m_text->GetDocumentSite(b);
    const CZorTextString* string = m_text->GetString(b);
    if (!document || !body || !string || p >= document->ParagraphCount()) return;
    const CZorTextParagraphSite* site = body->ParagraphSiteAt(p);
    const CZorTextParagraph& paragraph = *document->ParagraphAt(p);
    if (!site || site->LineCount() == 0) return;
    int line = site->LineCount() - 1;
    // Only a line's lower edge is compared, so space above a line belongs to that line; below all
    // of them the last line is kept.
    for (int l = 0; l < site->LineCount(); ++l) {
        float from, to;
        LineBand(*m_text, b, p, *site, l, from, to);
        if (to > y) {
            line = l;
            break;
        }
    }
    const auto [offset, trailingFlag] = OffsetOnLine(*string, paragraph, *site, line, x, true);
    if (PlaceOnMetaString(*this, *document, b, offset)) return;
    SetCaretPosition(TextPosition(b, WORD(offset)), m_caret, true);
    // Set after SetCaretPosition, so that the flag of this hit is the one that stands.
    m_caret->trailing = trailingFlag;
}

void CZorTextEditor::HitTestVertical(POINT point)
{
    if (IsOutline()) return;
    float x = float(point.x), y = float(point.y);
    ToTextPixels(*m_text, false, scrollOffset, outlineIndent, x, y);
    CZorTextDocument* document = m_text->GetDocument(0);
    CZorTextDocumentSite* body = m_text->GetDocumentSite(0);
    if (!document || !body || document->ParagraphCount() == 0) return;
    const RECT frame = m_text->GetDrawAttribute()->pixelFrame;
    // Columns run from right to left. A point right of the frame takes the first paragraph; one
    // left of it keeps this default, the last.
    int p = document->ParagraphCount() - 1;
    if (x > float(frame.right - frame.left)) {
        p = 0;
    } else if (x >= 0) {
        for (int i = 0; i < document->ParagraphCount(); ++i) {
            const CZorTextParagraphSite* site = body->ParagraphSiteAt(i);
            // In right-to-left order the first box whose left edge lies before the point is the
            // one sought; the lines below are searched the same way.
            if (site && site->box.left < x) {
                p = i;
                break;
            }
        }
    }
    const CZorTextParagraphSite* site = body->ParagraphSiteAt(p);
    const CZorTextParagraph& paragraph = *document->ParagraphAt(p);
    if (!site || site->LineCount() == 0) return;
    int line = site->LineCount() - 1;
    if (x > site->box.right) {
        line = 0;
    } else {
        for (int l = 0; l < site->LineCount(); ++l) {
            float from, to;
            LineBand(*m_text, 0, p, *site, l, from, to);
            if (from < x) {
                line = l;
                break;
            }
        }
    }
    const auto [offset, trailingFlag] =
        OffsetOnLine(*m_text->GetString(0), paragraph, *site, line, y - site->box.top, false);
    // Character edges of vertical text count from the top of the paragraph's box, hence the
    // subtraction above; Measure adds the same top back.
    if (PlaceOnMetaString(*this, *document, 0, offset)) return;
    SetCaretPosition(TextPosition(0, WORD(offset)), m_caret, true);
    m_caret->trailing = trailingFlag;
}

CZorTextFormatRef CZorTextEditor::SelectionFormat() const
{
    TextRange range;
    if (!m_caret) return CZorTextFormatRef();
    if (!m_text || !m_selection.Get(ZorSelectionKind::Text, range)) return m_caret->typingFormat;
    const CZorTextString* string = m_text->GetString(range.start.body);
    if (!string || string->Length() == 0) return m_caret->typingFormat;
    // A selection is represented by its first character. The index is capped because a range may
    // start behind the last one.
    const int index = std::min<int>(range.start.offset, string->Length() - 1);
    return string->At(index).GetRunFormat();
}

void CZorTextEditor::ResetAfterImport(int layoutValue, TextPosition position, bool refresh)
{
    // Layout comes first, since placing and measuring the caret need the new lines. The goals are
    // then taken from the measured place, so none is left over from the old text.
    RelayoutAndCompare(layoutValue, 0);
    SetCaretPosition(position, m_caret, refresh);
    if (m_caret) {
        m_caret->Invalidate();
        if (m_caret->dirty) MeasureCaret(*m_caret);
        m_caret->goalX = m_caret->x;
        m_caret->goalY = m_caret->y;
    }
    InvalidateAll();
}

// Geometry and drawing

bool CZorTextCaret::IsVertical() const
{
    // Body 0's vertical bit as its settings give it, the override set
    // considered (a text whose override set says vertical is vertical).
    CZorTextDocument* document = text ? text->GetDocument(0) : nullptr;
    return text && !text->IsOutlineText() && document && document->IsVertical();
}

// Works out x, y, width and height from the layout, without the scroll. On false, Draw leaves its
// dirty flag and drawn position alone, so the next showing measures again.
bool CZorTextCaret::Measure(IZorTextPainter& painter)
{
    if (!text) return false;
    CZorTextString* string = text->GetString(position.body);
    CZorTextDocument* document = text->GetDocument(position.body);
    const CZorTextDocumentSite* body = text->GetDocumentSite(position.body);
    int p = 0;
    if (!string || !document || !body) return false;
    if (int(position.offset) >= string->Length() || !document->ParagraphOfChar(position.offset, p)) {
        // Past the body's end (its text changed under the caret): the caret
        // goes onto the last paragraph's end, typing format and all, and is
        // measured the next time.
        if (string->Length() == 0) return false;
        position.offset = WORD(string->Length() - 1);
        trailing = 0;
        UpdateTypingFormat();
        return false;
    }
    const CZorTextParagraph& paragraph = *document->ParagraphAt(p);
    const CZorTextParagraphSite* site = body->ParagraphSiteAt(p);
    if (!site || site->LineCount() == 0) return false;
    const int pStart = int(paragraph.GetStart());
    const int length = int(paragraph.GetLength());
    int index = position.offset;
    bool beforeParagraph = false;
    // A block caret covers the character before its offset. In a paragraph starting at 10, offset
    // 12 covers character 11, while offset 10 has none to cover there and becomes an empty block
    // at the paragraph's start. Offset 0 is not moved back.
    if (block && index > 0 && length > 0) --index;
    if (index < pStart) {
        index = pStart - 1;
        beforeParagraph = true;
    }
    int relative = std::max(0, index - pStart);
    int lineIndex = 0;
    // The mark has no line of its own in this lookup, so the last character's line is used, or
    // index 0 in an empty paragraph.
    if (!site->LineOfChar(DWORD(std::min(relative, std::max(length - 1, 0))), &lineIndex)) return false;
    if (index >= string->Length()) return false;
    // The caret takes the look of the character before it.
    int lookIndex = index;
    if (!block) {
        width = 0;
        // At a paragraph's start there is no earlier character in it, so the one at the caret
        // gives the look.
        if (length > 0 && index != pStart) lookIndex = index - 1;
    }
    CZorTextString::Iterator it = string->Begin() + lookIndex;
    const TextStyleContext context(text);
    // Font and brush must be resolved before the effective format is read below.
    if (!it->IsFontValid() || !it->IsBrushValid())
        ResolveCharFormat(position.body, it, context, paragraph.GetLevel());
    const CZorTextFont& font = it->GetEffectiveFormat().GetFont();
    const CZorTextDrawAttribute& attribute = *text->GetDrawAttribute();
    const float factor = zoom;
    const CZorTextFont& measured = attribute.useOverrideFont ? attribute.overrideFont : font;
    // The font is measured at the drawing zoom, so lineHeight is already in zoomed pixels. The
    // zoom then goes back to 100 because the shift further down is measured unzoomed.
    painter.SetZoom(int(attribute.zoomX));
    painter.SetFont(measured);
    // The character's three metrics: ascent, descent and the line height.
    float ascent = 0, descent = 0, lineHeight = 0;
    if (!painter.GetFontMetrics(CodeAt(*string, lookIndex), &ascent, &descent, &lineHeight))
        lineHeight = painter.GetLineHeight();
    painter.SetZoom(100);

    float from = 0, to = 0;
    LineBand(*text, position.body, p, *site, lineIndex, from, to);
    float alongFrom = 0, alongTo = 0;
    bool trailingEdge = trailing != 0;
    const float base = IsVertical() ? site->box.top : 0.0f;
    if (length == 0) {
        alongFrom = alongTo = site->firstLineStart;
    } else {
        // On the mark the caret stands at the trailing edge of the last character. If that is a
        // line break, the break's leading edge is used unless the trailing flag is set.
        if (relative >= length) {
            if (CodeAt(*string, pStart + length - 1) == ZorLineBreak) {
                relative = length - 1;
            } else {
                relative = length - 1;
                trailingEdge = true;
            }
        }
        alongFrom = CharLeading(*site, relative);
        alongTo = CharTrailing(*site, relative);
    }
    float along = trailingEdge ? alongTo : alongFrom;
    float blockLength = alongTo - alongFrom;
    if (block && beforeParagraph) {
        blockLength = 0;
        along = 0;
    }
    along += base;

    // Raised and lowered characters move by their offset in the height of
    // the font they are raised from, as the text drawer moves them.
    float shift = 0;
    if (font.IsSuperscript() || font.IsSubscript()) {
        // The height must come from the font without raising or lowering, so both are removed from
        // a copy and the flag updated before measuring. An offset of 30 with a height of 20 shifts
        // by 6 pixels.
        CZorTextFont plain(font);
        plain.Remove(ZorFontKey::Superscript);
        plain.Remove(ZorFontKey::Subscript);
        plain.SetInt(ZorFontKey::BaselineOffset, 0, PARAM_INT16);
        plain.UpdateRegularFlag();
        painter.SetFont(plain);
        shift = float(font.GetBaselineOffset()) * float(painter.GetFontPixelHeight()) / 100.0f;
        painter.SetFont(measured);
    }
    float ox = 0, oy = 0;
    if (!text->IsOutlineText()) ScaledTextOrigin(*text, true, ox, oy);
    if (text->IsOutlineText()) {
        // Outline text stands at the outline's horizontal zoom, right of the
        // entries' indentation, without a text origin.
        const LONG percent = attribute.zoomX;
        // The line's lower edge is zoomed, but the line height is taken off as it is: 40 at 150
        // percent is 60, less 18 gives 42. The indentation is added after the zoom, the reverse of
        // ToTextPixels.
        const LONG bottom = MulPercent(LONG(to - shift), percent);
        x = (block && beforeParagraph) ? 0 : MulPercent(LONG(along), percent) + outlineIndent;
        y = LONG(float(bottom) - lineHeight + 0.5f);
        height = WORD(lineHeight + 0.5f);
        width = WORD(block ? MulPercent(LONG(blockLength), percent) : 0);
        return true;
    }
    if (IsVertical()) {
        // A bar across the column, as wide as the font's line height.
        const float cross = (from + to) / 2 + lineHeight / 2 + shift;
        x = LONG(ox + cross * factor - lineHeight * factor + 0.5f);
        y = LONG(oy + along * factor + 0.5f);
        width = WORD(lineHeight * factor + 0.5f);
        // The block runs over the character and its descent.
        height = WORD(block ? (blockLength + descent) * factor + 0.5f : 0);
    } else {
        const float bottom = to - shift;
        // Only the position is multiplied by the factor, as lineHeight was measured zoomed. A
        // lower edge of 40 at 1.5 with a line height of 18 gives a top of 42.
        const float top = bottom * factor - lineHeight;
        x = (block && beforeParagraph) ? 0 : LONG(ox + along * factor + 0.5f);
        y = LONG(oy + top + 0.5f);
        height = WORD(lineHeight + 0.5f);
        width = WORD(block ? blockLength * factor + 0.5f : 0);
    }
    return true;
}

// A line caret comes out with no thickness, which Paint widens to one pixel. The extent is the
// client size along the writing direction and keeps the caret in view: at 800, a caret at 805 is
// held at 799. An extent of 0 sets no limit.
RECT CZorTextCaret::DeviceRect(POINT origin, LONG extent)
{
    RECT r{};
    const bool vertical = IsVertical();
    if (!block) {
        const LONG left = origin.x + x, top = origin.y + y;
        if (vertical) {
            LONG yy = top;
            if (extent > 0 && yy >= extent) yy = extent - 1;
            r = RECT{left, yy, left + width, yy};
        } else {
            LONG xx = left;
            if (extent > 0 && xx >= extent) xx = extent - 1;
            r = RECT{xx, top, xx, top + height};
        }
        return r;
    }
    r.left = origin.x + x;
    r.right = origin.x + x + width;
    r.top = origin.y + y;
    r.bottom = y + origin.y + height + 1;
    if (vertical && extent > 0 && r.bottom >= extent) r.bottom = extent - 1;
    if (!vertical && extent > 0 && r.right >= extent) r.right = extent - 1;
    return r;
}

int CZorTextCaret::Paint(_cairo* surface, POINT origin, LONG extent, const RECT* clip)
{
    if (!surface || !text) return 0;
    const RECT r = DeviceRect(origin, extent);
    cairo_t* cr = surface;
    cairo_save(cr);
    // Only inside its body's rectangle.
    if (clip && clip->right > clip->left && clip->bottom > clip->top) {
        cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
        cairo_clip(cr);
    }
    // White with the difference operator inverts what lies beneath, so painting the same rectangle
    // again restores it. Antialiasing is off because partly covered pixels would not come back
    // exactly.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // A line covers its pixels: one pixel wide across its direction.
    const double w = std::max<LONG>(r.right - r.left, 1), h = std::max<LONG>(r.bottom - r.top, 1);
    cairo_rectangle(cr, r.left, r.top, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    return 1;
}

int CZorTextCaret::Draw(bool show, IZorTextPainter& painter, _cairo* surface, POINT origin, LONG extent,
                        const RECT* clip)
{
    if (!show) {
        // Painting again erases the caret. If Paint fails, it still counts as visible.
        if (visible) visible = Paint(surface, origin, extent, clip) ? 0 : 1;
        drawnPosition = position;
        return 1;
    }
    if (dirty || drawnTrailing != trailing || position != drawnPosition) {
        // The old caret is erased before Measure overwrites the x, y and size that it was painted
        // with; the other order would leave it on the screen.
        if (visible && Paint(surface, origin, extent, clip)) visible = 0;
        if (!Measure(painter)) return 0;
        drawnPosition = position;
        if (!visible) visible = Paint(surface, origin, extent, clip);
        dirty = 0;
        drawnTrailing = trailing;
        return 1;
    }
    // Nothing has changed, so the caret is painted only if hidden; a second painting would erase
    // it.
    if (!visible) visible = Paint(surface, origin, extent, clip);
    return 1;
}

RECT CZorTextEditor::BodyClipRect(WORD body) const
{
    // The body's laid-out extent where the window shows it (zoomed, at the
    // text's origin or the outline's indentation and scroll), a pixel
    // larger on every side, so that a caret on its edge stays whole.
    const CZorTextDocumentSite* site = m_text ? m_text->GetDocumentSite(body) : nullptr;
    if (!site) return RECT{};
    RECT extent;
    site->GetExtentRect(extent);
    // The origin of ordinary text is added before the conversion to client pixels, while the
    // outline's scroll is taken off afterwards, being in client pixels already.
    if (!IsOutline()) {
        const POINT origin = TextOrigin(*m_text);
        extent = RECT{extent.left + origin.x, extent.top + origin.y, extent.right + origin.x,
                      extent.bottom + origin.y};
    }
    RECT r = TextToClient(extent);
    if (IsOutline())
        r = RECT{r.left - scrollOffset.x, r.top - scrollOffset.y, r.right - scrollOffset.x,
                 r.bottom - scrollOffset.y};
    return RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

int CZorTextEditor::RuzuCaret(bool show)
{
    if (!m_text || !m_caret || !m_window || !m_window->IsVisible()) return 0;
    // While text is selected no caret is drawn or erased here.
    if (m_selection.Has(ZorSelectionKind::Text)) return 0;
    std::unique_ptr<IZorTextPainter> painter = m_window->CreatePainter();
    if (!painter) return 0;
    const RECT client = ClientRect();
    // Measure leaves out the outline's scroll, so it enters here as a negative origin. For
    // ordinary text the measured place already contains the text origin.
    const POINT origin = IsOutline() ? POINT{-scrollOffset.x, -scrollOffset.y} : POINT{0, 0};
    const LONG extent = m_caret->IsVertical() ? client.bottom - client.top : client.right - client.left;
    if (m_caret->text != m_text) m_caret->text = m_text;
    // Measure reads the caret's own copy of the indentation, so it must be current before Draw.
    m_caret->outlineIndent = IsOutline() ? outlineIndent : 0;
    const RECT clip = BodyClipRect(m_caret->position.body);
    return m_caret->Draw(show, *painter, m_window->CaretSurface(), origin, extent, &clip);
}

/*
 * Does the layout steps that depend on the direction in which lines follow each other: downwards,
 * leftwards or rightwards, told apart by m_vertical and m_rightward. LayOutEmptyParagraph and
 * SetParagraphExtent give a paragraph's site a box that starts at 0 across the lines.
 * StackParagraphs then adds the paragraph spacing to dirty sites and puts the boxes one after
 * another. The Fit and Grow methods size a frame to the text, and GetAnchorOffsets tells how far
 * to move the text inside its frame.
 */
#include "text/layout/axisformater.h"

#include "text/model/textdocument.h"
#include "text/model/texteffective.h"
#include "text/model/textparagraph.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <climits>

namespace {

// The paragraph's level style and effective data are ready.
const CZorTextParaData& EffectiveData(TextStyleContext& context, CZorTextParagraph& paragraph)
{
    EnsureTextLevelStyle(context, paragraph.GetLevel(), context.index);
    if (!paragraph.IsResolved()) ResolveParaData(context, paragraph);
    return paragraph.GetResolvedData();
}

int ExtraLineSpacing(ZorLayoutKind layoutKind, const CZorTextParaData& data)
{
    // A percentage of the line height; outline layout takes a fixed 4, whatever the paragraph asks
    // for.
    return layoutKind == ZorLayoutOutline ? 4 : data.GetLineSpacing();
}

LONG Width(const RECT& r)
{
    return r.right - r.left;
}

LONG Height(const RECT& r)
{
    return r.bottom - r.top;
}

} // namespace

TextFloatRect UnionFloatRect(const TextFloatRect& first, const TextFloatRect& second)
{
    // A second rectangle without width adds nothing, so its position cannot stretch the result.
    // The first is not tested.
    if (second.left == second.right) return first;
    return TextFloatRect{std::min(first.left, second.left), std::min(first.top, second.top),
                         std::max(first.right, second.right), std::max(first.bottom, second.bottom)};
}

float ExactLinePitch(const CZorTextParaData& data)
{
    // Hundredths of a point become points, inches and then pixels at 96 to the inch: 1800 is 18
    // points and gives 24.
    return float(data.GetExactLineSpacing()) / 100.0f / 72.0f * 96.0f;
}

bool ConvertSpacingToPercent(CZorTextParagraph& paragraph, bool before, float lineHeight)
{
    const CQelParameterSet& set = paragraph.GetResolvedData().Spacing().Set();
    const DWORD valueKey = before ? ZorSpacingKey::SpaceBefore : ZorSpacingKey::SpaceAfter;
    const DWORD percentKey = before ? ZorSpacingKey::BeforeInPercent : ZorSpacingKey::AfterInPercent;
    // Only a space marked as not in percent is converted; a missing mark counts as percent.
    // Without a line height there is nothing to measure against, and nothing is written.
    if (!(set.Get() && set->HasItem(percentKey) && ParamGetInt(set, percentKey) == 0) || lineHeight <= 0)
        return false;
    const float points = float(SHORT(ParamGetInt(set, valueKey)));
    // 6 points are 8 pixels, which is 40 percent of a line height of 20. The added half makes the
    // cast round to the nearest; the clamp keeps the value inside a SHORT and turns a negative
    // space into 0.
    const float exact = points / 72.0f * 96.0f / lineHeight * 100.0f + 0.5f;
    const SHORT percent = SHORT(std::clamp(exact, 0.0f, float(SHRT_MAX)));
    // A paragraph that still holds what it was read with goes on matching
    // that record: a save writes the space as the file gave it.
    const bool asRead = paragraph.source && paragraph.source->data &&
                        SameParaDataValues(*paragraph.source->data, paragraph.GetParaData());
    // Like asRead, taken before the writes, which would change what is being asked.
    const bool resolved = paragraph.IsResolved();
    const auto write = [&](CZorTextParaData& data) {
        if (before)
            data.SetSpaceBefore(percent, true);
        else
            data.SetSpaceAfter(percent, true);
    };
    // The paragraph's own and its resolved data get the same value, so they agree without
    // resolving again, and the resolved flag is put back as it was.
    write(paragraph.ParaData());
    write(paragraph.ResolvedData());
    paragraph.SetResolved(resolved);
    if (asRead) {
        // The record is copied and the copy changed, so another holder of the old record still
        // sees the old values.
        auto source = std::make_shared<ZorParagraphSource>(*paragraph.source);
        source->data = paragraph.SharedParaData();
        paragraph.source = std::move(source);
    }
    return true;
}

float TextSpacingPercent(const CZorTextParaData& data, bool before, float lineHeight)
{
    const CQelParameterSet& set = data.Spacing().Set();
    const DWORD valueKey = before ? ZorSpacingKey::SpaceBefore : ZorSpacingKey::SpaceAfter;
    const DWORD percentKey = before ? ZorSpacingKey::BeforeInPercent : ZorSpacingKey::AfterInPercent;
    const float value = float(SHORT(ParamGetInt(set, valueKey)));
    // Unlike ConvertSpacingToPercent, this leaves the paragraph alone. A value already in percent
    // comes back as stored, even with no line height; one in points then gives 0.
    if (!(set.Get() && set->HasItem(percentKey) && ParamGetInt(set, percentKey) == 0)) return value;
    if (lineHeight <= 0) return 0;
    const float exact = value / 72.0f * 96.0f / lineHeight * 100.0f + 0.5f;
    return float(WORD(std::clamp(exact, 0.0f, 65535.0f)));
}

void CZorTextAxisFormater::StackParagraphs(TextStyleContext& context, int count, CZorTextDocument& document,
                                           CZorTextDocumentSite& site)
{
    float position = 0;
    TextFloatRect extent;
    bool any = false;
    for (int k = 0; k < count; ++k) {
        // Lines running leftwards put the first paragraph furthest right, so stacking begins with
        // the last: three paragraphs go 2, 1, 0. The index p, not the step k, tells which
        // paragraph is first or last.
        const int p = m_vertical && !m_rightward ? count - 1 - k : k;
        CZorTextParagraph* paragraph = document.ParagraphAt(p);
        CZorTextParagraphSite* paraSite = site.ParagraphSiteAt(p);
        if (!paragraph || !paraSite) continue;
        EffectiveData(context, *paragraph);
        TextFloatRect& box = paraSite->box;
        float size = m_vertical ? box.right - box.left : box.bottom - box.top;
        // The flag is only read here, and each pass over a dirty site adds the spacing to its box.
        // The site must be laid out afresh or marked clean before another pass.
        if (paraSite->dirty) {
            // A clean site's box already holds its spacing. A space given in
            // points becomes a percentage of the first line's height the
            // first time: it then follows the text's size.
            const float firstLine = paraSite->LineCount() > 0 ? paraSite->LineAt(0)->height : 0;
            // The space before the first paragraph and after the last takes no room. For a
            // paragraph without lines firstLine is 0, so nothing is converted and the spacing
            // comes to 0.
            if (p != 0) ConvertSpacingToPercent(*paragraph, true, firstLine);
            if (p != count - 1) ConvertSpacingToPercent(*paragraph, false, firstLine);
            const CZorTextParaData& data = paragraph->GetResolvedData();
            if (p != 0) {
                const float before = firstLine * TextSpacingPercent(data, true, firstLine) / 100.0f;
                paraSite->spaceBefore = LONG(before);
                size += before;
            }
            if (p != count - 1) {
                const float after = firstLine * TextSpacingPercent(data, false, firstLine) / 100.0f;
                paraSite->spaceAfter = LONG(after);
                size += after;
            }
            // The first paragraph's spaceBefore and the last one's spaceAfter are not written
            // above, so the shift tests p again and counts them as 0. With 10 before and 4 after,
            // the tops move by 6.
            if (m_rightward) {
                // The space before stands left of the lines, the space after
                // right of them; line tops count from the space after.
                const float shift =
                    float((p != 0 ? paraSite->spaceBefore : 0) - (p != count - 1 ? paraSite->spaceAfter : 0));
                for (int i = 0; i < paraSite->LineCount(); ++i)
                    paraSite->LineAt(i)->top += shift;
            }
        }
        // A box of negative size cannot pull the next one below 0. Only the edges across the lines
        // are rewritten; the other two stay as laid out.
        const float start = position > 0 ? position : 0;
        if (m_vertical) {
            box.left = start;
            box.right = start + size;
            position = box.right;
        } else {
            box.top = start;
            box.bottom = start + size;
            position = box.bottom;
        }
        // The first box starts the extent, the others join it.
        extent = any ? UnionFloatRect(extent, box) : box;
        any = true;
    }
    site.extentLeft = extent.left;
    site.extentTop = extent.top;
    site.extentRight = extent.right;
    site.extentBottom = extent.bottom;
}

bool CZorTextAxisFormater::LayOutEmptyParagraph(TextStyleContext& context, IZorTextPainter& painter,
                                                ZorLayoutKind layoutKind, CZorTextParagraph& paragraph,
                                                CZorTextParagraphSite& site, int start)
{
    if (m_vertical && layoutKind == ZorLayoutOutline) return false;
    const CZorTextParaData& data = EffectiveData(context, paragraph);
    CZorTextParagraphLine line;
    if (m_vertical) {
        float ascent = 0, descent = 0, cell = 0;
        painter.GetFontMetrics(u' ', &ascent, &descent, &cell);
        // With a cell of 20 and 50 percent spacing, extra is 10 and the box 30 wide. The line's
        // right edge lies at 30 when lines follow rightwards, else at 20.
        const float extra = cell * float(data.GetLineSpacing()) / 100.0f;
        // The spacing stands before the line: right of it, or left of it
        // when lines follow rightwards.
        line.top = m_rightward ? cell + extra : cell;
        line.height = cell;
        line.ascent = ascent;
        site.AddLine(line);
        site.box = {0, float(start), cell + extra, cell + float(start)};
        // A bullet ahead of the text extends the box to reach it; one inside changes nothing.
        if (data.HasBullet()) site.box.top = std::min(site.box.top, site.FirstBulletBoundary());
        return true;
    }
    float size[2] = {0, 0};
    // An empty paragraph is measured as one space. When that fails, the site gets no line and a
    // box without height.
    if (!painter.MeasureString(CQelStringW(u" "), size)) {
        site.box = {float(start), 0, 0, 0};
        return false;
    }
    const float height = painter.GetLineHeight();
    // An exact pitch replaces the font's height: with a height of 20, pitch 24 gives a spacing of
    // 4 and pitch 16 gives -4, so the box is as high as the pitch. Outline layout ignores it.
    const float exact = layoutKind == ZorLayoutOutline ? 0.0f : ExactLinePitch(data);
    const float spacing =
        exact > 0 ? exact - height : height * float(ExtraLineSpacing(layoutKind, data)) / 100.0f;
    line.top = spacing;
    line.height = height;
    // The ascent is that of U+AC00, a Hangul syllable, not of the space that gave the width.
    line.ascent = float(painter.GetAscent(0xAC00));
    site.AddLine(line);
    site.box = {float(start), 0, float(start) + size[0], height + spacing};
    if (data.HasBullet()) site.box.left = std::min(site.box.left, site.FirstBulletBoundary());
    return true;
}

POINT CZorTextAxisFormater::MovePoint(POINT point, int distance) const
{
    return m_vertical ? POINT{point.x - distance, point.y} : POINT{point.x, point.y + distance};
}

TextFloatRect CZorTextAxisFormater::PlaceRect(TextFloatRect rect, float position) const
{
    // The position is a shift for vertical text but a new top for horizontal text. With position
    // 30, left and right of 100 and 120 become 70 and 90, while top and bottom of 5 and 25 become
    // 30 and 50.
    if (m_vertical) {
        rect.left -= position;
        rect.right -= position;
    } else {
        const float height = rect.bottom - rect.top;
        rect.top = position;
        rect.bottom = position + height;
    }
    return rect;
}

void CZorTextAxisFormater::SetParagraphExtent(CZorTextParagraphSite& site, float lowestStart,
                                              float highestEnd, float across) const
{
    if (!m_vertical) {
        site.box = {lowestStart, 0, highestEnd, across};
        return;
    }
    site.box = {0, lowestStart, across, highestEnd};
    // A line's top becomes its distance from the box's left edge to the
    // line's right edge: lines following rightwards are only moved by their
    // height, lines following leftwards are turned round.
    const int count = site.LineCount();
    // The tops are changed in place, so this must run once on fresh tops; a second run would move
    // them again.
    if (count == 0) return;
    if (m_rightward) {
        for (int i = 0; i < count; ++i) {
            CZorTextParagraphLine& line = *site.LineAt(i);
            line.top += line.height;
        }
        return;
    }
    const CZorTextParagraphLine& last = *site.LineAt(count - 1);
    const float flip = float(LONG(last.top + last.height));
    for (int i = 0; i < count; ++i) {
        CZorTextParagraphLine& line = *site.LineAt(i);
        line.top = flip - line.top;
    }
}

int CZorTextAxisFormater::GetLineLength(const RECT& frame) const
{
    // Vertical lines run down the frame, so its height limits them.
    return m_vertical ? Height(frame) : Width(frame);
}

bool CZorTextAxisFormater::FitFrameToText(const RECT& text, int anchor, int, int, RECT& frame) const
{
    if (m_vertical) {
        const LONG width = Width(text);
        const LONG d = width - Width(frame);
        if (d == 0) return false;
        // The frame keeps the side the text is anchored to.
        if (anchor == ZorAnchorMiddle) {
            frame.right += d / 2;
            frame.left -= d / 2;
        } else if ((anchor == ZorAnchorBottom) != m_rightward) {
            // Reached by bottom anchoring with leftward lines and by top anchoring with rightward
            // ones: the left edge stays. The last branch keeps the right edge.
            frame.right = frame.left + width;
        } else {
            frame.left -= d;
        }
        return true;
    }
    const LONG height = Height(text);
    const LONG d = height - Height(frame);
    if (d == 0) return false;
    if (anchor == ZorAnchorMiddle) {
        // The bottom is set from the moved top, so the height matches the text exactly: with d 10
        // the top goes up 4 and the bottom down 6.
        frame.top += LONG(0.5f - float(d) * 0.5f);
        frame.bottom = frame.top + height;
    } else if (anchor == ZorAnchorBottom) {
        frame.top -= d;
    } else {
        frame.bottom = frame.top + height;
    }
    return true;
}

bool CZorTextAxisFormater::GrowFrameToText(const RECT& text, int anchor, RECT& frame) const
{
    // Vertical frames only grow; horizontal ones follow the text both ways.
    if (m_vertical) return Width(text) > Width(frame) && FitFrameToText(text, anchor, 0, 0, frame);
    const LONG height = Height(text);
    const LONG d = height - Height(frame);
    if (d == 0) return false;
    if (anchor == ZorAnchorMiddle) {
        // Rounds differently from FitFrameToText: with d 10 the top goes up 5 here but 4 there, so
        // the two cannot stand in for each other.
        frame.top += -d / 2;
        frame.bottom = frame.top + height;
    } else {
        FitFrameToText(text, anchor, 0, 0, frame);
    }
    // True only for growth; a frame that shrank was changed too but gives false.
    return d > 0;
}

bool CZorTextAxisFormater::FitRectToText(const RECT& text, int anchor, int alignment, RECT& rect, bool) const
{
    // (Asked always or only for a size that differs, a zero difference moves
    // nothing either way.)
    // Across the lines the rectangle follows the anchoring, along them the
    // alignment; each edge pair is (start, end) of one direction.
    LONG* acrossStart = m_vertical ? &rect.left : &rect.top;
    LONG* acrossEnd = m_vertical ? &rect.right : &rect.bottom;
    LONG* alongStart = m_vertical ? &rect.top : &rect.left;
    LONG* alongEnd = m_vertical ? &rect.bottom : &rect.right;
    const LONG textAcrossStart = m_vertical ? text.left : text.top;
    const LONG textAcrossEnd = m_vertical ? text.right : text.bottom;
    const LONG textAlongStart = m_vertical ? text.top : text.left;
    const LONG textAlongEnd = m_vertical ? text.bottom : text.right;
    bool changed = false;
    const LONG d = (textAcrossEnd - textAcrossStart) - (*acrossEnd - *acrossStart);
    if (d != 0) {
        // Middle anchoring moves both edges, anchoring at the far side keeps the end edge, and
        // otherwise the start edge stays. The end is written last, because the far-side branch
        // still reads the old one.
        if (anchor == ZorAnchorMiddle)
            *acrossStart -= m_vertical ? d / 2 : LONG(float(d) * 0.5f - 0.5f);
        else if (anchor == (AcrossStartsLow() ? ZorAnchorBottom : ZorAnchorTop))
            *acrossStart = *acrossEnd - (textAcrossEnd - textAcrossStart);
        *acrossEnd = textAcrossEnd + *acrossStart - textAcrossStart;
        changed = true;
    }
    const LONG w = (textAlongEnd - textAlongStart) - (*alongEnd - *alongStart);
    if (w != 0) {
        // Right alignment keeps the end edge and centring moves both: with w 10 the start goes
        // back 4 and the end forward 6. Other alignments keep the start.
        if (alignment == ZorAlignCentre)
            *alongStart -= LONG(float(w) * 0.5f - 0.5f);
        else if (alignment == ZorAlignRight)
            *alongStart -= w;
        *alongEnd = textAlongEnd + *alongStart - textAlongStart;
        changed = true;
    }
    return changed;
}

void CZorTextAxisFormater::GetAnchorOffsets(const RECT& frame, const RECT& extent, CZorTextDocument& document,
                                            float offsets[2], const CZorTextParaData& data, bool inCell) const
{
    offsets[0] = 0;
    offsets[1] = 0;
    // Along the lines: the alignment of text without wrap; across: the
    // anchoring (top is the right side of vertical text, the left side of
    // vertical text whose lines follow rightwards).
    float& along = m_vertical ? offsets[1] : offsets[0];
    float& across = m_vertical ? offsets[0] : offsets[1];
    // Slack is negative when the text is larger than the frame; an offset taken from it then moves
    // the text out past the low edge.
    const float alongSlack =
        float(m_vertical ? Height(frame) - Height(extent) : Width(frame) - Width(extent));
    const float acrossSlack =
        float(m_vertical ? Width(frame) - Width(extent) : Height(frame) - Height(extent));
    // Text 130 wide in a cell 100 wide has a slack of -30: leftward lines move 30 left so that the
    // right edges meet, rightward lines start at the left edge. Alignment and anchoring are
    // skipped.
    if (m_vertical && inCell && document.IsVertical() && Width(extent) > Width(frame)) {
        // Too wide for its cell: the first line stays in sight.
        across = m_rightward ? 0.0f : acrossSlack;
        return;
    }
    // Wrapped text, shapes sized to their text and horizontal cells get no offset along the lines.
    // An alignment without its own case takes the full slack, as right alignment does.
    if ((m_vertical || !inCell) && !document.GetWordWrap() && document.GetAutofitKind() != ZorAutofitShape) {
        switch (data.GetAlignment()) {
        case ZorAlignLeft:
        case ZorAlignJustify:
        case ZorAlignDistribute:
            break;
        case ZorAlignCentre:
            along = alongSlack * 0.5f;
            break;
        default:
            along = alongSlack;
        }
    }
    const int anchor = document.GetAnchor();
    // Middle-anchored text too large for its cell starts at the low edge; outside a cell it sticks
    // out on both sides alike, a slack of -20 giving -10.
    if (anchor == ZorAnchorMiddle)
        across = acrossSlack < 0 && inCell ? 0 : acrossSlack * 0.5f;
    else if (anchor != (AcrossStartsLow() ? ZorAnchorTop : ZorAnchorBottom))
        across = acrossSlack;
}

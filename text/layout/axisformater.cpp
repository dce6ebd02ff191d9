#include "text/layout/axisformater.h"

#include "text/model/textdocument.h"
#include "text/model/texteffective.h"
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

int ExtraLineSpacing(int layoutKind, const CZorTextParaData& data)
{
    return layoutKind == 1 ? 4 : data.GetLineSpacing();
}

LONG Width(const RECT& r)
{
    return r.right - r.left;
}

LONG Height(const RECT& r)
{
    return r.bottom - r.top;
}

void Unite(TextFloatRect& total, bool& any, const TextFloatRect& box)
{
    if (!any) {
        total = box;
        any = true;
        return;
    }
    total.left = std::min(total.left, box.left);
    total.top = std::min(total.top, box.top);
    total.right = std::max(total.right, box.right);
    total.bottom = std::max(total.bottom, box.bottom);
}

} // namespace

float TextSpacingPercent(const CZorTextParaData& data, bool before, float lineHeight)
{
    const CQelParameterSet& set = data.Spacing().Set();
    const DWORD valueKey = before ? ZorSpacingKey::SpaceBefore : ZorSpacingKey::SpaceAfter;
    const DWORD percentKey = before ? ZorSpacingKey::BeforeInPercent : ZorSpacingKey::AfterInPercent;
    const float value = float(SHORT(ParamGetInt(set, valueKey)));
    if (!(set.Get() && set->HasItem(percentKey) && ParamGetInt(set, percentKey) == 0)) return value;
    if (lineHeight <= 0) return 0;
    const float exact = value / 72.0f * 96.0f / lineHeight * 100.0f + 0.5f;
    return float(WORD(std::clamp(exact, 0.0f, 65535.0f)));
}

void CZorTextFormaterBase::Stack(TextStyleContext& context, int count, CZorTextDocument& document,
                                 CZorTextDocumentSite& site, bool vertical) const
{
    float position = 0;
    TextFloatRect extent;
    bool any = false;
    for (int k = 0; k < count; ++k) {
        const int p = vertical ? count - 1 - k : k;
        CZorTextParagraph* paragraph = document.ParagraphAt(p);
        CZorTextParagraphSite* paraSite = site.ParagraphSiteAt(p);
        if (!paragraph || !paraSite) continue;
        const CZorTextParaData& data = EffectiveData(context, *paragraph);
        TextFloatRect& box = paraSite->box;
        float size = vertical ? box.right - box.left : box.bottom - box.top;
        if (paraSite->dirty) {
            // A clean site's box already holds its spacing.
            const float firstLine = paraSite->LineCount() > 0 ? paraSite->LineAt(0)->height : 0;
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
        }
        const float start = position > 0 ? position : 0;
        if (vertical) {
            box.left = start;
            box.right = start + size;
            position = box.right;
        } else {
            box.top = start;
            box.bottom = start + size;
            position = box.bottom;
        }
        Unite(extent, any, box);
    }
    site.extentLeft = extent.left;
    site.extentTop = extent.top;
    site.extentRight = extent.right;
    site.extentBottom = extent.bottom;
}

// Horizontal

bool CZorTextHorizontalFormater::LayOutEmptyParagraph(TextStyleContext& context, IZorTextPainter& painter,
                                                      int layoutKind, CZorTextParagraph& paragraph,
                                                      CZorTextParagraphSite& site, int start)
{
    const CZorTextParaData& data = EffectiveData(context, paragraph);
    float size[2] = {0, 0};
    if (!painter.MeasureString(CQelStringW(u" "), size)) {
        site.box = {float(start), 0, 0, 0};
        return false;
    }
    const float height = painter.GetLineHeight();
    const float spacing = height * float(ExtraLineSpacing(layoutKind, data)) / 100.0f;
    CZorTextParagraphLine line;
    line.top = spacing;
    line.height = height;
    line.ascent = float(painter.GetAscent(0xAC00));
    site.AddLine(line);
    site.box = {float(start), 0, float(start) + size[0], height + spacing};
    if (data.HasBullet()) site.box.left = std::min(site.box.left, site.FirstBulletBoundary());
    return true;
}

void CZorTextHorizontalFormater::StackParagraphs(TextStyleContext& context, int count,
                                                 CZorTextDocument& document, CZorTextDocumentSite& site)
{
    Stack(context, count, document, site, false);
}

POINT CZorTextHorizontalFormater::MovePoint(POINT point, int distance) const
{
    return POINT{point.x, point.y + distance};
}

TextFloatRect CZorTextHorizontalFormater::PlaceRect(TextFloatRect rect, float position) const
{
    const float height = rect.bottom - rect.top;
    rect.top = position;
    rect.bottom = position + height;
    return rect;
}

void CZorTextHorizontalFormater::SetParagraphExtent(CZorTextParagraphSite& site, float lowestStart,
                                                    float highestEnd, float across) const
{
    site.box = {lowestStart, 0, highestEnd, across};
}

int CZorTextHorizontalFormater::GetLineLength(const RECT& frame) const
{
    return Width(frame);
}

bool CZorTextHorizontalFormater::FitFrameToText(const RECT& text, int anchor, int, int, RECT& frame) const
{
    const LONG height = Height(text);
    const LONG d = height - Height(frame);
    if (d == 0) return false;
    if (anchor == ZorAnchorMiddle) {
        frame.top += LONG(0.5f - float(d) * 0.5f);
        frame.bottom = frame.top + height;
    } else if (anchor == ZorAnchorBottom) {
        frame.top -= d;
    } else {
        frame.bottom = frame.top + height;
    }
    return true;
}

bool CZorTextHorizontalFormater::GrowFrameToText(const RECT& text, int anchor, RECT& frame) const
{
    const LONG height = Height(text);
    const LONG d = height - Height(frame);
    if (d == 0) return false;
    if (anchor == ZorAnchorMiddle) {
        frame.top += -d / 2;
        frame.bottom = frame.top + height;
    } else if (anchor == ZorAnchorBottom) {
        frame.top -= d;
    } else {
        frame.bottom = frame.top + height;
    }
    return d > 0;
}

bool CZorTextHorizontalFormater::FitRectToText(const RECT& text, int anchor, int alignment, RECT& rect,
                                               bool always) const
{
    bool changed = false;
    if (always || Height(text) != Height(rect)) {
        const LONG d = Height(text) - Height(rect);
        if (d != 0) {
            if (anchor == ZorAnchorMiddle)
                rect.top -= LONG(float(d) * 0.5f - 0.5f);
            else if (anchor == ZorAnchorBottom)
                rect.top = rect.bottom - Height(text);
            rect.bottom = text.bottom + rect.top - text.top;
            changed = true;
        }
    }
    if (always || Width(text) != Width(rect)) {
        const LONG w = Width(text) - Width(rect);
        if (w != 0) {
            if (alignment == ZorAlignCentre)
                rect.left -= LONG(float(w) * 0.5f - 0.5f);
            else if (alignment == ZorAlignRight)
                rect.left -= w;
            rect.right = text.right + rect.left - text.left;
            changed = true;
        }
    }
    return changed;
}

void CZorTextHorizontalFormater::GetAnchorOffsets(const RECT& frame, const RECT& extent,
                                                  CZorTextDocument& document, float offsets[2],
                                                  const CZorTextParaData& data, bool inCell) const
{
    offsets[0] = 0;
    offsets[1] = 0;
    if (!inCell && !document.GetWordWrap() && document.GetAutofitKind() != ZorAutofitShape) {
        const float dx = float(Width(frame) - Width(extent));
        switch (data.GetAlignment()) {
        case ZorAlignLeft:
        case ZorAlignJustify:
        case ZorAlignDistribute:
            break;
        case ZorAlignCentre:
            offsets[0] = dx * 0.5f;
            break;
        default:
            offsets[0] = dx;
        }
    }
    const float dy = float(Height(frame) - Height(extent));
    const int anchor = document.GetAnchor();
    if (anchor == ZorAnchorMiddle)
        offsets[1] = dy < 0 && inCell ? 0 : dy * 0.5f;
    else if (anchor != ZorAnchorTop)
        offsets[1] = dy;
}

// Vertical

bool CZorTextVerticalFormater::LayOutEmptyParagraph(TextStyleContext& context, IZorTextPainter& painter,
                                                    int layoutKind, CZorTextParagraph& paragraph,
                                                    CZorTextParagraphSite& site, int start)
{
    if (layoutKind == 1) return false;
    const CZorTextParaData& data = EffectiveData(context, paragraph);
    float ascent = 0, descent = 0, cell = 0;
    painter.GetFontMetrics(u' ', &ascent, &descent, &cell);
    const float extra = cell * float(data.GetLineSpacing()) / 100.0f;
    CZorTextParagraphLine line;
    line.top = cell;
    line.height = cell;
    line.ascent = ascent;
    site.AddLine(line);
    site.box = {0, float(start), cell + extra, cell + float(start)};
    if (data.HasBullet()) site.box.top = std::min(site.box.top, site.FirstBulletBoundary());
    return true;
}

void CZorTextVerticalFormater::StackParagraphs(TextStyleContext& context, int count,
                                               CZorTextDocument& document, CZorTextDocumentSite& site)
{
    Stack(context, count, document, site, true);
}

POINT CZorTextVerticalFormater::MovePoint(POINT point, int distance) const
{
    return POINT{point.x - distance, point.y};
}

TextFloatRect CZorTextVerticalFormater::PlaceRect(TextFloatRect rect, float position) const
{
    rect.left -= position;
    rect.right -= position;
    return rect;
}

void CZorTextVerticalFormater::SetParagraphExtent(CZorTextParagraphSite& site, float lowestStart,
                                                  float highestEnd, float across) const
{
    site.box = {0, lowestStart, across, highestEnd};
    // Lines run right to left: a line's top becomes its distance from the
    // box's left edge to the line's right edge.
    const int count = site.LineCount();
    if (count == 0) return;
    const CZorTextParagraphLine& last = *site.LineAt(count - 1);
    const float flip = float(LONG(last.top + last.height));
    for (int i = 0; i < count; ++i) {
        CZorTextParagraphLine& line = *site.LineAt(i);
        line.top = flip - line.top;
    }
}

int CZorTextVerticalFormater::GetLineLength(const RECT& frame) const
{
    return Height(frame);
}

bool CZorTextVerticalFormater::FitFrameToText(const RECT& text, int anchor, int, int, RECT& frame) const
{
    const LONG width = Width(text);
    const LONG d = width - Width(frame);
    if (d == 0) return false;
    if (anchor == ZorAnchorMiddle) {
        frame.right += d / 2;
        frame.left -= d / 2;
    } else if (anchor == ZorAnchorBottom) {
        frame.right = frame.left + width;
    } else {
        frame.left -= d;
    }
    return true;
}

bool CZorTextVerticalFormater::GrowFrameToText(const RECT& text, int anchor, RECT& frame) const
{
    const LONG width = Width(text);
    const LONG d = width - Width(frame);
    if (d <= 0) return false;
    if (anchor == ZorAnchorMiddle) {
        frame.right += d / 2;
        frame.left -= d / 2;
    } else if (anchor == ZorAnchorBottom) {
        frame.right = frame.left + width;
    } else {
        frame.left -= d;
    }
    return true;
}

bool CZorTextVerticalFormater::FitRectToText(const RECT& text, int anchor, int alignment, RECT& rect,
                                             bool always) const
{
    bool changed = false;
    if (always || Width(text) != Width(rect)) {
        const LONG d = Width(text) - Width(rect);
        if (d != 0) {
            if (anchor == ZorAnchorMiddle)
                rect.left -= d / 2;
            else if (anchor == ZorAnchorTop)
                rect.left = rect.right - Width(text);
            rect.right = text.right + rect.left - text.left;
            changed = true;
        }
    }
    if (always || Height(text) != Height(rect)) {
        const LONG w = Height(text) - Height(rect);
        if (w != 0) {
            if (alignment == ZorAlignCentre)
                rect.top -= LONG(float(w) * 0.5f - 0.5f);
            else if (alignment == ZorAlignRight)
                rect.top -= w;
            rect.bottom = text.bottom + rect.top - text.top;
            changed = true;
        }
    }
    return changed;
}

void CZorTextVerticalFormater::GetAnchorOffsets(const RECT& frame, const RECT& extent,
                                                CZorTextDocument& document, float offsets[2],
                                                const CZorTextParaData& data, bool inCell) const
{
    offsets[0] = 0;
    offsets[1] = 0;
    const float dx = float(Width(frame) - Width(extent));
    if (inCell && document.IsVertical() && Width(extent) > Width(frame)) {
        offsets[0] = dx;
        return;
    }
    if (!document.GetWordWrap() && document.GetAutofitKind() != ZorAutofitShape) {
        const float dy = float(Height(frame) - Height(extent));
        switch (data.GetAlignment()) {
        case ZorAlignLeft:
        case ZorAlignJustify:
        case ZorAlignDistribute:
            break;
        case ZorAlignCentre:
            offsets[1] = dy * 0.5f;
            break;
        default:
            offsets[1] = dy;
        }
    }
    const int anchor = document.GetAnchor();
    if (anchor == ZorAnchorMiddle)
        offsets[0] = dx < 0 && inCell ? 0 : dx * 0.5f;
    else if (anchor != ZorAnchorBottom)
        offsets[0] = dx;
}

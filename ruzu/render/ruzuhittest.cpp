#include "ruzu/render/ruzuhittest.h"

#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "ruzu/render/ruzushape.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/form.h"
#include "shape/form/shapeengine.h"
#include "shape/render/shapesurface.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <algorithm>

namespace Stsa {

namespace RuzuHitTestImpl {

// The page point as a point of the document where the slide has the shape:
// the animation's move and its scale about the current corner undone.
Qel::Shape::PointF ToSlideUnits(const CZorRuzuShape& shape, POINT point)
{
    const RECT& start = shape.GetStartBounds();
    const RECT& now = shape.GetBounds();
    double x = double(point.x), y = double(point.y);
    const LONG startWidth = start.right - start.left, startHeight = start.bottom - start.top;
    const double sx = startWidth > 0 ? double(now.right - now.left) / double(startWidth) : 1.0;
    const double sy = startHeight > 0 ? double(now.bottom - now.top) / double(startHeight) : 1.0;
    if (sx != 0.0) x = double(now.left) + (x - double(now.left)) / sx;
    if (sy != 0.0) y = double(now.top) + (y - double(now.top)) / sy;
    x -= double(now.left - start.left);
    y -= double(now.top - start.top);
    const double k = double(Qel::Shape::ShapeEngine::Instance()->unitsPerInch) / 96.0;
    return Qel::Shape::PointF{float(x * k), float(y * k)};
}

} // namespace RuzuHitTestImpl

bool HitTestRuzuShapeBounds(const CZorRuzuShape& shape, POINT point)
{
    RECT drawn{};
    if (!shape.GetDrawnBounds(&drawn)) return false;
    return point.x >= drawn.left && point.x < drawn.right && point.y >= drawn.top && point.y < drawn.bottom;
}

bool HitTestRuzuShape(Qel::Shape::Surface& surface, float zoom, CZorRuzuShape& shape, POINT point,
                      int* paragraph)
{
    if (paragraph) *paragraph = -1;
    Qel::Shape::Form* form = shape.GetForm();
    if (!form || !HitTestRuzuShapeBounds(shape, point)) return false;
    const Qel::Shape::PointF units = RuzuHitTestImpl::ToSlideUnits(shape, point);
    const float tolerance = PixelsToRuzuUnits(10.0f, zoom > 0.0f ? zoom : 1.0f);
    bool hit = form->HitTest(surface, units, true) || form->HitTestOutline(surface, units, tolerance);
    if (!hit && shape.HasText()) {
        // A text box without fill or line is hit on its text's frame.
        hit = true;
    }
    if (hit && paragraph && shape.HasText()) {
        const CZorTextObject* text = GetTextObjectOfForm(form);
        const CZorTextDocument* document = text ? text->GetDocument(0) : nullptr;
        const int count = document ? document->ParagraphCount() : 0;
        if (count > 1) {
            // The paragraphs share the frame's height in their order.
            const RECT& now = shape.GetBounds();
            const LONG height = now.bottom - now.top;
            if (height > 0) {
                const LONG at = std::min<LONG>(std::max<LONG>(point.y - now.top, 0), height - 1);
                *paragraph = int(at * count / height);
            }
        }
    }
    return hit;
}

CZorRuzuShape* FindRuzuShapeAt(Qel::Shape::Surface& surface, float zoom, CZorRuzuShapeContainer& shapes,
                               POINT point)
{
    for (int i = shapes.GetCount() - 1; i >= 0; --i) {
        CZorRuzuShape* shape = shapes.GetAt(i);
        if (!shape || !shape->IsVisible() || shape->IsMasterShape()) continue;
        if (HitTestRuzuShape(surface, zoom, *shape, point, nullptr)) return shape;
    }
    return nullptr;
}

HyperlinkInfo* GetRuzuShapeHyperlink(const CZorRuzuShape& shape)
{
    IZorShape* slideShape = shape.GetForm() ? AsZorShape(shape.GetForm()) : nullptr;
    return slideShape ? slideShape->GetHyperlink() : nullptr;
}

bool HasClickEffect(const HyperlinkInfo* link)
{
    if (!link) return false;
    return link->highlightClick != 0 || (link->GetAction() && link->GetAction()->GetKind() != 0) ||
           link->GetSound() != nullptr;
}

CQelStringW GetHyperlinkTooltip(const HyperlinkInfo* link)
{
    if (!link) return CQelStringW();
    const CQelStringW tooltip = link->GetTooltip();
    if (!tooltip.IsEmpty()) return tooltip;
    if (const auto* target = dynamic_cast<const CZorHyperlinkTargetAction*>(link->GetAction()))
        return target->target;
    return CQelStringW();
}

int GetRuzuShapeMediaClass(const CZorRuzuShape& shape)
{
    const HyperlinkInfo* link = GetRuzuShapeHyperlink(shape);
    const auto* media = link ? dynamic_cast<const IZorHyperlinkMediaAction*>(link->GetAction()) : nullptr;
    if (!media || media->GetKind() != kHyperlinkActionMedia) return 0;
    switch (media->GetMediaKind()) {
    case kHyperlinkMediaWavAudio:
    case kHyperlinkMediaAudioFile:
        return 2;
    case kHyperlinkMediaMovie:
        return 1;
    case kHyperlinkMediaFlash:
        return 3;
    default:
        return 0;
    }
}

CQelStringW GetRuzuShapeMediaPath(const CZorRuzuShape& shape)
{
    const HyperlinkInfo* link = GetRuzuShapeHyperlink(shape);
    const auto* media = link ? dynamic_cast<const CZorHyperlinkMediaFileAction*>(link->GetAction()) : nullptr;
    if (!media) return CQelStringW();
    const int kind = media->GetMediaKind();
    if (kind < kHyperlinkMediaAudioFile || kind > kHyperlinkMediaFlash || kind == kHyperlinkMediaQuickTime)
        return CQelStringW();
    return media->path;
}

} // namespace Stsa

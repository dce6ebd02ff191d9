/*
 * Outlines the shape, or the paragraph of it, under the pointer. UpdateEmphasis hit-tests a
 * pointer position, remembers the shape with the serial of its container and invalidates the old
 * and new rectangles; DrawEmphasis later draws from that remembered state. EmphasisRect must cover
 * all that DrawEmphasis draws, or remains of an old outline stay in the window. Both check
 * StillShown before they use m_shape, a raw pointer to a shape of the page.
 */
#include "ruzu/modes/emphasisaction.h"

#include "animation/core/ruzutext.h"
#include "animation/text/textunitops.h"
#include "platform/gdiplus/graphics.h"
#include "platform/win/dc.h"
#include "ruzu/modes/shapeaction.h"
#include "ruzu/modes/stateeditor.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzuoutline.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/style/shapesurface.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

CZorRuzuEmphasisAction::CZorRuzuEmphasisAction(IZorRuzuStateEditorView* view, RuzuFrameBuffers* pages,
                                               const std::shared_ptr<RuzuToolSettings>& settings)
    : m_view(view), m_pages(pages), m_settings(settings)
{}

bool CZorRuzuEmphasisAction::Enabled() const
{
    // The show's switch (the emphasis commands turn it on and off) when
    // there is a show, else the settings record's own flag.
    CZorRuzuMarker* marker = m_view ? m_view->GetEditorMarker() : nullptr;
    if (const ZorRuzuRunSettings* run = marker ? marker->GetRuzuSettings() : nullptr)
        return run->emphasis != 0;
    return m_settings && m_settings->values[2] != 0;
}

int CZorRuzuEmphasisAction::OutlineWidth() const
{
    // Held to 0 to 100: a stored 250 gives 100 and -3 gives 0. DrawEmphasis raises the result to
    // at least 1.
    return m_settings ? std::max(0, std::min(m_settings->values[1], 100)) : 0;
}

bool CZorRuzuEmphasisAction::StillShown() const
{
    // The page's shapes are made anew per visit: a new shape at the address
    // of the emphasised one is not it.
    CZorRuzuPage* page = m_pages ? m_pages->GetPage() : nullptr;
    return m_shape && page && page->GetRuzuShapes() &&
           page->GetRuzuShapes()->HoldsShape(m_shape, m_shapesSerial);
}

CZorRuzuShape* CZorRuzuEmphasisAction::EmphasisHitTest(POINT client, int* paragraph)
{
    if (paragraph) *paragraph = -1;
    CZorRuzuPage* page = m_pages ? m_pages->GetPage() : nullptr;
    if (!m_view || !page || !page->GetRuzuShapes()) return nullptr;
    std::unique_ptr<Qel::Shape::Surface> surface = MakeRuzuHitSurface(page);
    if (!surface) return nullptr;
    const POINT point = RuzuClientToPage(*m_view, client);
    const auto& shapes = page->GetRuzuShapes()->GetShapes();
    // Walked from the back, so that of overlapping shapes the one on top is found first.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        CZorRuzuShape& shape = **it;
        // A shape an effect plays on lets the pointer through to the ones
        // below it.
        if (shape.IsMasterShape() || shape.IsHitTestSuppressed()) continue;
        // Stays -1 when the shape is hit but no paragraph is named, which makes the emphasis cover
        // the whole shape.
        int hit = -1;
        if (HitTestRuzuShapeOnPage(*page, *surface, m_view->GetEditorZoom(), shape, point, &hit)) {
            if (paragraph) *paragraph = hit;
            return &shape;
        }
    }
    return nullptr;
}

// Joins the shape's start bounds with the bounds of its animated text, since the text can reach
// outside the shape, and widens the result when the text is turned.
RECT BuiltTextEmphasisArea(const CZorRuzuShape& shape, CZorTextAnimationContainer& pieces)
{
    RECT area = shape.GetStartBounds();
    RECT text{};
    if (GetUnitBounds(-1, &pieces, 1, &text, 0, 0) && text.right > text.left && text.bottom > text.top) {
        // An empty shape area is replaced, not joined, as its corner would otherwise stretch the
        // result.
        if (area.right <= area.left || area.bottom <= area.top) {
            area = text;
        } else {
            area.left = std::min(area.left, text.left);
            area.top = std::min(area.top, text.top);
            area.right = std::max(area.right, text.right);
            area.bottom = std::max(area.bottom, text.bottom);
        }
    }
    if (!pieces.rotate || pieces.rotation == 0.0f) return area;
    // Turned about its centre the area stays inside the circle through its
    // corners.
    const double cx = (double(area.left) + double(area.right)) / 2.0;
    const double cy = (double(area.top) + double(area.bottom)) / 2.0;
    // Half the diagonal, so the square covers every angle of turn. An area of {0,0,60,80} has its
    // centre at 30,40 and a radius of 50, which gives {-20,-10,80,90}.
    const double radius = std::hypot(double(area.right) - cx, double(area.top) - cy);
    return RECT{LONG(cx - radius), LONG(cy - radius), LONG(cx + radius), LONG(cy + radius)};
}

// Looks only at the first unit, so text that has begun to appear counts as shown. Kind 1 tests the
// first word, kind 2 the first piece of that word, and other kinds the first paragraph; an empty
// list at the level needed means not shown.
bool IsFirstTextUnitShown(const CZorTextAnimationContainer& pieces, int unitKind)
{
    const CZorTextAnimationParagraph* paragraph =
        pieces.paragraphs.empty() ? nullptr : pieces.paragraphs.front().get();
    if (!paragraph) return false;
    if (unitKind != 1 && unitKind != 2) return paragraph->visible != 0;
    const CZorTextAnimationWord* word = paragraph->words.empty() ? nullptr : paragraph->words.front().get();
    if (!word) return false;
    if (unitKind == 1) return word->visible != 0;
    const CZorTextAnimationPiece* piece = word->pieces.empty() ? nullptr : word->pieces.front().get();
    return piece && piece->visible != 0;
}

bool CZorRuzuEmphasisAction::CanEmphasise(CZorRuzuPage& page, const CZorRuzuShape& shape) const
{
    // Animated text must pass both tests: its first unit is visible and the shape itself is shown.
    // Other shapes need only the second.
    if (const CZorTextAnimationContainer* pieces = AnimatedTextOfShape(page, shape, nullptr))
        if (!IsFirstTextUnitShown(*pieces, shape.GetTextUnit())) return false;
    return IsRuzuShapeShown(page, shape);
}

RECT CZorRuzuEmphasisAction::EmphasisRect(const CZorRuzuShape& shape, int paragraph) const
{
    RECT drawn{};
    CZorRuzuPage* page = m_pages ? m_pages->GetPage() : nullptr;
    // Animated text takes its whole area whatever the paragraph. Otherwise the paragraph's bounds
    // are used, and the whole shape's when there is no paragraph or its bounds cannot be had.
    if (CZorTextAnimationContainer* pieces = page ? AnimatedTextOfShape(*page, shape, nullptr) : nullptr)
        drawn = BuiltTextEmphasisArea(shape, *pieces);
    else if (paragraph < 0 || !GetRuzuParagraphBounds(shape, paragraph, &drawn))
        shape.GetDrawnBounds(&drawn);
    if (!m_view) return RECT{};
    const Qel::Shape::PointF origin = m_view->GetEditorPageOrigin();
    const RECT device = PageRectToDeviceRect(drawn, origin.x, origin.y, m_view->GetEditorZoom());
    // The outline reaches past the bounds, so the rectangle grows by its width and 5 pixels more:
    // with a width of 3, an edge from 100 to 200 becomes 92 to 208.
    const LONG grow = OutlineWidth() + 5;
    return RECT{device.left - grow, device.top - grow, device.right + grow, device.bottom + grow};
}

void CZorRuzuEmphasisAction::UpdateEmphasis(POINT client)
{
    if (!Enabled() || !m_view) return;
    // Has to run before the old rectangle is worked out, because EmphasisRect reads the shape
    // through m_shape.
    if (!StillShown()) {
        m_shape = nullptr;
        m_paragraph = -1;
    }
    int paragraph = -1;
    CZorRuzuShape* shape = EmphasisHitTest(client, &paragraph);
    const bool had = m_shape != nullptr;
    // Taken while m_shape and m_paragraph still name the old emphasis; it is needed to wipe the
    // old outline.
    const RECT old = had ? EmphasisRect(*m_shape, m_paragraph) : RECT{};
    if (!shape) {
        if (had) m_view->InvalidateClient(&old);
        m_shape = nullptr;
        m_paragraph = -1;
        return;
    }
    // A shape not shown yet keeps whatever is emphasised now.
    if (!CanEmphasise(*m_pages->GetPage(), *shape)) return;
    // Without this test each pointer move within one shape would repaint it.
    if (shape == m_shape && paragraph == m_paragraph) return;
    if (had) m_view->InvalidateClient(&old);
    const RECT now = EmphasisRect(*shape, paragraph);
    m_view->InvalidateClient(&now);
    m_shape = shape;
    // EmphasisHitTest finds nothing without m_pages, a page and its container, so all three exist
    // here. StillShown later compares this serial.
    m_shapesSerial = m_pages->GetPage()->GetRuzuShapes()->GetSerial();
    m_paragraph = paragraph;
}

void CZorRuzuEmphasisAction::DrawEmphasis(HDC dc)
{
    if (!Enabled() || !StillShown() || !dc) return;
    CZorRuzuPage* page = m_pages->GetPage();
    // Tested again at each paint, since an effect may have hidden the shape after UpdateEmphasis
    // chose it.
    if (!CanEmphasise(*page, *m_shape)) return;
    std::unique_ptr<Qel::Gdiplus::Graphics> graphics(Qel::Gdiplus::Graphics::FromHDC(dc));
    if (!graphics) return;
    // The shape's own outline (or its text's pieces) where the window shows
    // the page.
    const float zoom = m_view->GetEditorZoom();
    const Qel::Shape::PointF origin = m_view->GetEditorPageOrigin();
    RuzuOutline outline;
    outline.colour = COLORREF(m_settings->values[0]);
    // A stored width of 0 still draws a line of 1.
    outline.width = std::max(1, OutlineWidth());
    outline.paragraph = m_paragraph;
    // The origin is in page units and is passed on scaled: at zoom 2 an origin of 10 becomes 20.
    // PageRectToDeviceRect in EmphasisRect is given it unscaled, along with the zoom.
    DrawRuzuShapeOutline(*graphics, *page, *m_shape, zoom, origin.x * zoom, origin.y * zoom, outline);
}

std::unique_ptr<CZorRuzuEmphasisAction> MakeEmphasisAction(IZorRuzuStateEditorView* view,
                                                           RuzuFrameBuffers* pages,
                                                           const std::shared_ptr<RuzuToolSettings>& settings)
{
    return std::make_unique<CZorRuzuEmphasisAction>(view, pages, settings);
}

} // namespace Stsa

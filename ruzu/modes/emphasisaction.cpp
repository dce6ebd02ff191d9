#include "ruzu/modes/emphasisaction.h"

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
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        CZorRuzuShape& shape = **it;
        if (shape.IsMasterShape()) continue;
        int hit = -1;
        if (HitTestRuzuShape(*surface, m_view->GetEditorZoom(), shape, point, &hit)) {
            if (paragraph) *paragraph = hit;
            return &shape;
        }
    }
    return nullptr;
}

RECT CZorRuzuEmphasisAction::EmphasisRect(const CZorRuzuShape& shape, int paragraph) const
{
    RECT drawn{};
    if (paragraph < 0 || !GetRuzuParagraphBounds(shape, paragraph, &drawn)) shape.GetDrawnBounds(&drawn);
    if (!m_view) return RECT{};
    const Qel::Shape::PointF origin = m_view->GetEditorPageOrigin();
    const RECT device = PageRectToDeviceRect(drawn, origin.x, origin.y, m_view->GetEditorZoom());
    const LONG grow = OutlineWidth() + 5;
    return RECT{device.left - grow, device.top - grow, device.right + grow, device.bottom + grow};
}

void CZorRuzuEmphasisAction::UpdateEmphasis(POINT client)
{
    if (!Enabled() || !m_view) return;
    if (!StillShown()) {
        m_shape = nullptr;
        m_paragraph = -1;
    }
    int paragraph = -1;
    CZorRuzuShape* shape = EmphasisHitTest(client, &paragraph);
    const bool had = m_shape != nullptr;
    const RECT old = had ? EmphasisRect(*m_shape, m_paragraph) : RECT{};
    if (!shape) {
        if (had) m_view->InvalidateClient(&old);
        m_shape = nullptr;
        m_paragraph = -1;
        return;
    }
    // A shape not shown yet keeps whatever is emphasised now.
    if (!shape->IsVisible()) return;
    if (shape == m_shape && paragraph == m_paragraph) return;
    if (had) m_view->InvalidateClient(&old);
    const RECT now = EmphasisRect(*shape, paragraph);
    m_view->InvalidateClient(&now);
    m_shape = shape;
    m_shapesSerial = m_pages->GetPage()->GetRuzuShapes()->GetSerial();
    m_paragraph = paragraph;
}

void CZorRuzuEmphasisAction::DrawEmphasis(HDC dc)
{
    if (!Enabled() || !StillShown() || !m_shape->IsVisible() || !dc) return;
    CZorRuzuPage* page = m_pages ? m_pages->GetPage() : nullptr;
    std::unique_ptr<Qel::Gdiplus::Graphics> graphics(Qel::Gdiplus::Graphics::FromHDC(dc));
    if (!page || !graphics) return;
    // The shape's own outline (or its text's pieces) where the window shows
    // the page.
    const float zoom = m_view->GetEditorZoom();
    const Qel::Shape::PointF origin = m_view->GetEditorPageOrigin();
    RuzuOutline outline;
    outline.colour = COLORREF(m_settings->values[0]);
    outline.width = std::max(1, OutlineWidth());
    outline.paragraph = m_paragraph;
    DrawRuzuShapeOutline(*graphics, *page, *m_shape, zoom, origin.x * zoom, origin.y * zoom, outline);
}

std::unique_ptr<CZorRuzuEmphasisAction> MakeEmphasisAction(IZorRuzuStateEditorView* view,
                                                           RuzuFrameBuffers* pages,
                                                           const std::shared_ptr<RuzuToolSettings>& settings)
{
    return std::make_unique<CZorRuzuEmphasisAction>(view, pages, settings);
}

} // namespace Stsa

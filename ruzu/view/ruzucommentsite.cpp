/*
 * Answers the comment manager's questions about the running show by asking the view anew on each
 * call, so no page, zoom or origin is kept here that could go stale. The current slide is reached
 * from the view through its marker and page, and a gap in that chain gives null or -1. Drawing and
 * invalidation first ask for the window: a window that is not null also proves that the view
 * pointer is set, which is why the code after that test uses it unchecked.
 */
#include "ruzu/view/ruzucommentsite.h"

#include "document/pages/slidepage.h"
#include "platform/ui/window.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/view/ruzuview.h"
#include "shape/core/units.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"

namespace Stsa {

namespace RuzuCommentSiteImpl {

CZorSlidePage* CurrentSlide(CZorRuzuRunRuzuView* view)
{
    CZorRuzuMarker* marker = view ? view->GetMarker() : nullptr;
    CZorRuzuPage* page = marker ? marker->GetRuzuPage() : nullptr;
    return page ? page->GetSlidePage() : nullptr;
}

} // namespace RuzuCommentSiteImpl

HRESULT CZorRuzuViewCommentSite::QueryInterface(REFIID, void** object)
{
    if (object) *object = nullptr;
    return E_NOINTERFACE;
}

int CZorRuzuViewCommentSite::GetCurrentPageIndex()
{
    CZorRuzuMarker* marker = m_view ? m_view->GetMarker() : nullptr;
    CZorRuzuPage* page = marker ? marker->GetRuzuPage() : nullptr;
    if (!page || !page->GetSlidePage()) return -1;
    // The page's place in the slide list of the show document that holds it.
    for (const std::unique_ptr<CZorRuzuDocument>& document : marker->GetDocuments()) {
        const int index = document ? document->IndexOfPage(page) : -1;
        // The index counts within this document only; the pages of documents before it are not
        // added.
        if (index >= 0) return index;
    }
    return -1;
}

float CZorRuzuViewCommentSite::GetZoom()
{
    return m_view ? m_view->GetZoom() : 0.0f;
}

void CZorRuzuViewCommentSite::GetOrigin(Qel::Shape::PointF& out)
{
    out = m_view ? m_view->GetPageOrigin() : Qel::Shape::PointF{};
}

std::vector<Qel::Memory::SharePtr<Comment>>* CZorRuzuViewCommentSite::GetCommentList()
{
    CZorSlidePage* slide = RuzuCommentSiteImpl::CurrentSlide(m_view);
    // Points at the slide's own list, so it must not be used after the slide is gone.
    return slide ? &slide->GetComments() : nullptr;
}

std::unique_ptr<Qel::Shape::Surface> CZorRuzuViewCommentSite::GetSurface()
{
    HWND window = GetWindow();
    if (!window) return nullptr;
    CZorSlidePage* slide = RuzuCommentSiteImpl::CurrentSlide(m_view);
    // Holds a reference to the theme while the surface's constructor is given the raw pointer.
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme =
        slide ? slide->GetTheme() : Qel::Memory::SharePtr<Qel::Shape::Theme>();
    return std::make_unique<Qel::Shape::Surface>(window, m_view->GetPageOrigin(), m_view->GetZoom(),
                                                 slide ? slide->GetColorMap() : nullptr, theme.Get());
}

RECT CZorRuzuViewCommentSite::WindowRectOf(const Qel::Shape::OptRectF& rect, const Qel::Shape::PointF& origin,
                                           float zoom)
{
    const Qel::Shape::OptRect device = Qel::Shape::UnitsToDeviceRect(rect, origin, zoom);
    // A device rectangle at 10, 20 of 100 by 50 pixels becomes 9, 19, 111, 71.
    return RECT{device.x - 1, device.y - 1, device.x + device.width + 1, device.y + device.height + 1};
}

void CZorRuzuViewCommentSite::InvalidateUnitsRect(const Qel::Shape::OptRectF& rect, int mode)
{
    HWND window = GetWindow();
    // An invalid rectangle is dropped here rather than widened to the whole window.
    if (!window || !rect.valid) return;
    const RECT area = WindowRectOf(rect, m_view->GetPageOrigin(), m_view->GetZoom());
    ::InvalidateRect(window, &area, ErasesFor(mode));
}

void CZorRuzuViewCommentSite::InvalidateRect(const RECT* rect, BOOL erase)
{
    // A null rectangle is passed on and makes Windows invalidate the whole client area.
    if (HWND window = GetWindow()) ::InvalidateRect(window, rect, erase);
}

HWND CZorRuzuViewCommentSite::GetWindow()
{
    return m_view ? m_view->GetWindow() : nullptr;
}

void CZorRuzuViewCommentSite::RuzuContextMenu(int, int menuKind, POINT screenPoint, HMENU)
{
    if (m_view) m_view->OpenPopupMenu(menuKind, screenPoint);
}

} // namespace Stsa

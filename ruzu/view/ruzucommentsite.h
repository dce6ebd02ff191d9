// The show view's side of the slide comments: the comment manager, the same
// one the editing views use, reaches the running show through this site. It
// answers which slide is current, at which zoom and origin the page is
// drawn, in which window, and turns the manager's redraw requests into
// window invalidations. It holds nothing but the view.
#pragma once

#include "editing/comments/commentmanager.h"
#include "platform/win/refcounted.h"

namespace Stsa {

class CZorRuzuRunRuzuView;

class CZorRuzuViewCommentSite final : public CQelNotCounted<IZorViewCommentSite>
{
public:
    explicit CZorRuzuViewCommentSite(CZorRuzuRunRuzuView* view) : m_view(view) {}

    // Not counted: the view owns the site.
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** object) override;

    // The navigator's index of the current page; -1 without a navigator,
    // a current page or a slide (the end page).
    int GetCurrentPageIndex() override;
    float GetZoom() override;
    // The page origin in page pixels (96 per inch).
    void GetOrigin(Qel::Shape::PointF& out) override;
    // The current slide's comments; null without a slide.
    std::vector<Qel::Memory::SharePtr<Comment>>* GetCommentList() override;
    // A surface over the view's window at the page origin and zoom, with the
    // current slide's colours; null without a window.
    [[nodiscard]] std::unique_ptr<Qel::Shape::Surface> GetSurface() override;
    // The page rectangle in window pixels, one pixel larger on every side,
    // invalidated with erase for modes 0 and 1 and without for the others.
    void InvalidateUnitsRect(const Qel::Shape::OptRectF& rect, int mode) override;
    void InvalidateRect(const RECT* rect, BOOL erase) override;
    HWND GetWindow() override;
    // The show's host offers no popup menus: nothing happens.
    void RuzuContextMenu(int value, int menuKind, POINT screenPoint, HMENU menu) override;

    // A rectangle in slide units as window pixels at the origin and zoom,
    // one pixel larger on every side.
    static RECT WindowRectOf(const Qel::Shape::OptRectF& rect, const Qel::Shape::PointF& origin, float zoom);
    // Whether an invalidation of the mode erases the background.
    static bool ErasesFor(int mode) { return mode == 0 || mode == 1; }

private:
    CZorRuzuRunRuzuView* m_view;
};

} // namespace Stsa

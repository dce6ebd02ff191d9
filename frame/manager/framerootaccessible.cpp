// The frame's accessible object and its toolbar collection.
#include "frame/manager/framerootaccessible.h"

#include "frame/bars/toolbar.h"
#include "frame/controls/ctrlitemaccessible.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/panes/dock/docklayout.h"
#include "frame/panes/dock/docksite.h"
#include "frame/panes/status/statusbar.h"
#include "frame/panes/taskpane/taskpanebar.h"
#include "platform/ui/window.h"

#include <algorithm>

// Walks the dock sites afresh on each call, so the pointers, and the child numbers built on them,
// hold only until the docking changes. Missing sites, null rows and null bars are skipped without
// leaving a gap in the numbering.
std::vector<CQelToolBar*> CQelToolbarCollectionAccessible::CollectBars()
{
    std::vector<CQelToolBar*> bars;
    for (int side = 0; side < 4; ++side) {
        CQelDockSite* site = m_bars->GetDockSite(side);
        for (int r = 0; site && r < site->GetRowCount(); ++r)
            if (CQelDockLayout* row = site->GetRowAt(r))
                for (int b = 0; b < row->GetBarCount(); ++b)
                    if (CQelToolBar* bar = row->GetBarAt(b)) bars.push_back(bar);
    }
    return bars;
}

int CQelToolbarCollectionAccessible::GetChildCount()
{
    return int(CollectBars().size());
}

// Children count from 1 in the order of CollectBars: with three bars, child 3 reads bars[2], while
// 0 and 4 give S_FALSE and a null object.
HRESULT CQelToolbarCollectionAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::vector<CQelToolBar*> bars = CollectBars();
    if (child < 1 || child > int(bars.size())) return S_FALSE;
    void* object = nullptr;
    // The object comes back as an untyped pointer and the cast below adjusts nothing, so a bar
    // must answer this query with exactly a CQelFrameAccessible pointer.
    if (!bars[size_t(child - 1)]->QueryItem(QEL_QUERY_ACCESSIBLE, &object) || !object) return S_FALSE;
    *out = static_cast<CQelFrameAccessible*>(object);
    return S_OK;
}

HRESULT CQelToolbarCollectionAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::ToolbarCollection);
    BlankMnemonicParentheses(*name);
    return S_OK;
}

HRESULT CQelToolbarCollectionAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_TOOLBAR;
    return S_OK;
}

// Joins the rectangles of the non-empty sites in client coordinates and converts the result once.
// Sites at (0,0,800,30) and (0,30,40,600) give (0,0,800,600), so the space between the sites
// counts too.
HRESULT CQelToolbarCollectionAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    RECT all{};
    bool any = false;
    for (int side = 0; side < 4; ++side) {
        RECT r{};
        if (!m_bars->GetDockSiteRect(side, &r) || r.right <= r.left || r.bottom <= r.top) continue;
        // The first site replaces the zero rectangle instead of being joined to it; otherwise a
        // lone site at (10,20) would be reported as starting at (0,0).
        if (!any) {
            all = r;
        } else {
            all.left = std::min(all.left, r.left);
            all.top = std::min(all.top, r.top);
            all.right = std::max(all.right, r.right);
            all.bottom = std::max(all.bottom, r.bottom);
        }
        any = true;
    }
    if (!any) return E_FAIL;
    return QelAccClientToScreen(m_bars->GetWindow(), all, screen) ? S_OK : E_FAIL;
}

// The first bar in CollectBars order that contains the point and has an accessible object wins.
// The answer lies in the object alone: child stays 0 even on a hit.
HRESULT CQelToolbarCollectionAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return E_POINTER;
    *object = nullptr;
    *child = 0;
    for (CQelToolBar* bar : CollectBars()) {
        POINT client{};
        // The point is converted for each bar separately, because the bar's rectangle and
        // ItemFromPoint are relative to that bar's own host window.
        if (!QelAccScreenToClient(bar->GetHostWindow(), screen, &client) ||
            !QelAccRectContains(bar->GetBarRect(), client))
            continue;
        *object = QelGetItemAccessible(bar->ItemFromPoint(client));
        void* face = nullptr;
        // The bar itself is asked only when no item answered; if it has no object either, the
        // search goes on with the next bar.
        if (!*object && bar->QueryItem(QEL_QUERY_ACCESSIBLE, &face))
            *object = static_cast<CQelFrameAccessible*>(face);
        if (*object) return S_OK;
    }
    return S_FALSE;
}

// The caption item, status bar and bar manager are kept as plain pointers and must outlive this
// object. A null part gets no accessible object, which is how Children leaves it out.
CQelFrameRootAccessible::CQelFrameRootAccessible(CQelFrameBarManager* bars, CQelFrameCtrlItem* caption,
                                                 CQelStatusBar* status)
    : m_caption(caption), m_statusBar(status)
{
    if (bars) m_bars = std::make_unique<CQelToolbarCollectionAccessible>(bars);
    if (status) m_status = std::make_unique<CQelStatusBarAccessible>(status);
}

// The window lists this object by plain pointer, so it has to be taken off before the memory goes.
CQelFrameRootAccessible::~CQelFrameRootAccessible()
{
    DetachFromWindow();
}

void CQelFrameRootAccessible::AttachToWindow(HWND window, const std::vector<IQelAccessibleNode*>& after)
{
    // Stored before the listing is tried, so GetLocation and GetHostWindow work even if it fails.
    // Only one window is remembered: detach before attaching to another.
    m_window = window;
    std::vector<IQelAccessibleNode*> children{this};
    children.insert(children.end(), after.begin(), after.end());
    if (!QelSetWindowAccessibleChildren(window, children)) return;
    CQelAccessibleProxy* proxy = AccProxy();
    if (void* parent = QelGetWindowAccessible(window); proxy && parent) proxy->SetParent(parent);
}

void CQelFrameRootAccessible::DetachFromWindow()
{
    // The empty list removes the nodes passed as `after` as well. The IsWindow test covers a
    // window destroyed first, and clearing m_window makes a second call, such as the destructor's,
    // do nothing.
    if (m_window && IsWindow(m_window)) QelSetWindowAccessibleChildren(m_window, {});
    m_window = nullptr;
}

void CQelFrameRootAccessible::SetTaskPane(CQelTaskPaneBar* bar)
{
    // The accessible object and the plain bar pointer change together, since HitTest reads
    // m_taskPaneBar whenever m_taskPane is set.
    m_taskPane.reset();
    m_taskPaneBar = bar;
    if (bar) m_taskPane = std::make_unique<CQelTaskPaneBarAccessible>(bar);
}

// The caption item when there is one, the toolbar collection while it has
// bars, the task pane when one is linked, and the status bar.
std::vector<CQelFrameRootAccessible::Kind> CQelFrameRootAccessible::Children()
{
    // The order of these tests is the child numbering. Without a caption item, but with docked
    // bars and a status bar, child 1 is the collection and child 2 the status bar; once the last
    // bar goes, the status bar becomes child 1.
    std::vector<Kind> kinds;
    if (m_caption) kinds.push_back(Kind::Caption);
    if (m_bars && m_bars->GetChildCount() > 0) kinds.push_back(Kind::Bars);
    if (m_taskPane) kinds.push_back(Kind::TaskPane);
    if (m_status) kinds.push_back(Kind::Status);
    return kinds;
}

int CQelFrameRootAccessible::GetChildCount()
{
    return int(Children().size());
}

HRESULT CQelFrameRootAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::vector<Kind> kinds = Children();
    if (child < 1 || child > int(kinds.size())) return S_FALSE;
    switch (kinds[size_t(child - 1)]) {
    case Kind::Caption:
        *out = QelGetItemAccessible(m_caption);
        break;
    case Kind::Bars:
        *out = m_bars.get();
        break;
    case Kind::TaskPane:
        *out = m_taskPane.get();
        break;
    case Kind::Status:
        *out = m_status.get();
        break;
    }
    // A caption item without an accessible object is still counted by GetChildCount, but asking
    // for it ends here with S_FALSE.
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelFrameRootAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::Frame);
    return S_OK;
}

HRESULT CQelFrameRootAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_CLIENT;
    return S_OK;
}

HRESULT CQelFrameRootAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    // Fails before AttachToWindow and after DetachFromWindow, and HitTest then reports a miss for
    // every point.
    return m_window && QelGetWindowScreenRect(m_window, screen) ? S_OK : E_FAIL;
}

// S_FALSE means the point is outside the frame; S_OK with a null object and child 0 means the
// frame itself was hit.
HRESULT CQelFrameRootAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return E_POINTER;
    *object = nullptr;
    *child = 0;
    RECT frame{};
    if (GetLocation(&frame) != S_OK || !QelAccRectContains(frame, screen)) return S_FALSE;
    // Caption, task pane and status bar rectangles are compared relative to the frame's origin:
    // with the frame at (100,50), screen point (130,70) becomes (30,20). The toolbar collection
    // gets the screen point, as it converts for each bar itself.
    const POINT client{screen.x - frame.left, screen.y - frame.top};
    // The caption item wins over a bar under it.
    if (m_caption && QelAccRectContains(m_caption->GetItemRect(), client)) {
        *object = QelGetItemAccessible(m_caption);
        if (*object) return S_OK;
    }
    if (m_bars && m_bars->GetChildCount() > 0 && m_bars->HitTest(screen, object, child) == S_OK && *object)
        return S_OK;
    *object = nullptr;
    *child = 0;
    if (m_taskPane && QelAccRectContains(m_taskPaneBar->GetBarRect(), client)) {
        *object = m_taskPane.get();
        return S_OK;
    }
    if (m_status && QelAccRectContains(m_statusBar->GetItemRect(), client)) {
        *object = m_status.get();
        return S_OK;
    }
    // Nothing of the frame's parts: the frame itself.
    return S_OK;
}

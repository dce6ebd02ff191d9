// The accessible object of the status bar.
#include "frame/panes/status/statusbaraccessible.h"

#include "frame/panes/status/statusbar.h"
#include "frame/panes/status/zoompane.h"
#include "frame/panes/status/zoomslider.h"

#include <vector>

namespace {

// The panes the bar shows (markers and panes that did not fit are left out),
// in their order on the bar.
std::vector<CQelStatusBarPane*> ShownPanes(CQelStatusBar* bar)
{
    // The list is built afresh on each call, so a child number holds only while the same panes
    // stay laid out; after a new layout the same number may stand for another pane.
    std::vector<CQelStatusBarPane*> panes;
    for (size_t i = 0; i < bar->GetPaneCount(); ++i)
        if (CQelStatusBarPane* pane = bar->GetPane(i); pane && pane->IsLaidOut()) panes.push_back(pane);
    return panes;
}

} // namespace

int CQelStatusBarAccessible::GetChildCount()
{
    // Children are numbered from 1, so this count is also the highest valid child number.
    return int(ShownPanes(m_bar).size());
}

HRESULT CQelStatusBarAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::vector<CQelStatusBarPane*> panes = ShownPanes(m_bar);
    // With three panes shown, children 1 to 3 map to panes[0] to panes[2]; 0 and 4 give S_FALSE
    // with *out already null.
    if (child < 1 || child > int(panes.size())) return S_FALSE;
    // Only the zoom pane has an object of its own; for another control the cast gives null and the
    // caller gets S_FALSE. The object stays owned by the zoom pane, so the pointer must not
    // outlive it.
    auto* zoom = dynamic_cast<CQelStatusZoomPane*>(panes[size_t(child - 1)]->Control());
    *out = zoom ? zoom->GetAccessible() : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelStatusBarAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::StatusBar);
    return S_OK;
}

HRESULT CQelStatusBarAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    const std::vector<CQelStatusBarPane*> panes = ShownPanes(m_bar);
    // A number out of range leaves *name as the caller had it, since the name is cleared only
    // after this test.
    if (child < 1 || child > int(panes.size())) return S_FALSE;
    CQelStatusBarPane* pane = panes[size_t(child - 1)];
    *name = CQelStringW();
    // A null text leaves the name empty and still answers S_OK: the child exists, it just has
    // nothing to read.
    if (const WCHAR* text = pane->Control()->GetText()) *name = text;
    return S_OK;
}

HRESULT CQelStatusBarAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_STATUSBAR;
    return S_OK;
}

HRESULT CQelStatusBarAccessible::GetChildRole(int child, int* role)
{
    if (!role) return E_POINTER;
    // The zoom pane counts as a text child here too; its grouping role comes from the object
    // GetChildAccessible hands out.
    if (child < 1 || child > GetChildCount()) return E_FAIL;
    *role = QEL_ROLE_TEXT;
    return S_OK;
}

HWND CQelStatusBarAccessible::GetHostWindow()
{
    // Without an owner there is no window, and the location methods pass that null on to the
    // conversion.
    return m_bar->GetOwner() ? m_bar->GetOwner()->GetWindow() : nullptr;
}

HRESULT CQelStatusBarAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    // The bar's rectangle is relative to the owner's window, so it has to be converted with that
    // same window.
    return QelAccClientToScreen(GetHostWindow(), m_bar->GetItemRect(), screen) ? S_OK : E_FAIL;
}

HRESULT CQelStatusBarAccessible::GetChildLocation(int child, RECT* screen)
{
    if (!screen) return E_POINTER;
    const std::vector<CQelStatusBarPane*> panes = ShownPanes(m_bar);
    if (child < 1 || child > int(panes.size())) return E_FAIL;
    return QelAccClientToScreen(GetHostWindow(), panes[size_t(child - 1)]->GetItemRect(), screen) ? S_OK
                                                                                                  : E_FAIL;
}

HRESULT CQelStatusBarAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return E_POINTER;
    // The panes are tried before the bar, because a point on a pane also lies within the bar and
    // would otherwise be answered as the bar.
    if (HitTestChildren(screen, object, child) == S_OK) return S_OK;
    RECT place{};
    // Here the point is on no child. Neither object nor child is written on this path, so both
    // hold what HitTestChildren left in them. A location that can't be found counts as a miss.
    return GetLocation(&place) == S_OK && QelAccRectContains(place, screen) ? S_OK : S_FALSE;
}

// ---------------------------------------------------------------------------
// The zoom pane

namespace {

// Indexed by child number less one, so the order must follow kFit to kZoomIn: kSlider is 3 and
// reads entry 2, ZoomSlider.
constexpr QelAccText kZoomPartNames[] = {QelAccText::ZoomFit, QelAccText::ZoomBox, QelAccText::ZoomSlider,
                                         QelAccText::ZoomOut, QelAccText::ZoomIn};

} // namespace

HRESULT CQelZoomPaneAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::ZoomBox);
    return S_OK;
}

HRESULT CQelZoomPaneAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    // The part numbers run without a gap from 1 to 5, so this one test keeps the table index
    // between 0 and 4.
    if (child < kFit || child > kZoomIn) return S_FALSE;
    *name = QelLoadAccText(kZoomPartNames[child - 1]);
    // The box is read with the zoom it shows ("Zoom 100%").
    if (child == kBox)
        if (const WCHAR* text = m_pane->GetText(); text && *text) {
            *name += u" ";
            *name += text;
        }
    return S_OK;
}

HRESULT CQelZoomPaneAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_GROUPING;
    return S_OK;
}

HRESULT CQelZoomPaneAccessible::GetChildRole(int child, int* role)
{
    if (!role) return E_POINTER;
    // The slider's drop button is a push button like the others; the slider role belongs to the
    // pop-up's own object.
    if (child < kFit || child > kZoomIn) return E_FAIL;
    *role = child == kBox ? QEL_ROLE_TEXT : QEL_ROLE_PUSHBUTTON;
    return S_OK;
}

HRESULT CQelZoomPaneAccessible::GetChildState(int child, DWORD* state)
{
    if (!state) return E_POINTER;
    if (child < kFit || child > kZoomIn) return E_FAIL;
    *state = 0;
    if (child == kSlider) *state |= QEL_STATE_HASPOPUP;
    // While the pop-up is shown the pane hands its keys to it, so the box does not claim the focus
    // then.
    if (child == kBox && m_pane->HasFocus() && !m_pane->IsPopupShown()) *state |= QEL_STATE_FOCUSED;
    return S_OK;
}

HRESULT CQelZoomPaneAccessible::GetChildDefaultAction(int child, CQelStringW* action)
{
    if (!action) return E_POINTER;
    // The box has no action, which matches DoChildDefaultAction answering S_FALSE for it.
    if (child < kFit || child > kZoomIn || child == kBox) return S_FALSE;
    *action = QelLoadAccText(child == kSlider ? QelAccText::ActionOpen : QelAccText::ActionPress);
    return S_OK;
}

HRESULT CQelZoomPaneAccessible::DoChildDefaultAction(int child)
{
    switch (child) {
    case kFit:
        // The current zoom goes along with the mode. ApplyZoom checks limits for a percentage
        // only, so this is not refused for its zoom. S_OK means the action was run, whatever
        // ApplyZoom answered.
        m_pane->ApplyZoom(QEL_ZOOM_MODE_FIT, m_pane->GetZoom());
        return S_OK;
    case kSlider:
        // The 0 stands for no keys held; a pop-up already shown is left as it is.
        m_pane->OpenPopup(0);
        return S_OK;
    case kZoomOut:
    case kZoomIn:
        // Direction 1 is in and 0 is out. This is a single step: the repeat timer belongs to a
        // held mouse button.
        m_pane->Step(child == kZoomIn ? 1 : 0);
        return S_OK;
    default:
        return S_FALSE;
    }
}

HWND CQelZoomPaneAccessible::GetHostWindow()
{
    CQelStatusBar* bar = m_pane->GetBar();
    return bar && bar->GetOwner() ? bar->GetOwner()->GetWindow() : nullptr;
}

HRESULT CQelZoomPaneAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    return QelAccClientToScreen(GetHostWindow(), m_pane->GetRect(), screen) ? S_OK : E_FAIL;
}

HRESULT CQelZoomPaneAccessible::GetChildLocation(int child, RECT* screen)
{
    if (!screen) return E_POINTER;
    RECT part{};
    // The rectangles are those the pane worked out in its last SetRect, relative to the owner's
    // window like the pane itself.
    switch (child) {
    case kFit:
        part = m_pane->GetQuickRect();
        break;
    case kBox:
        part = m_pane->GetEditRect();
        break;
    case kSlider:
        part = m_pane->GetDropRect();
        break;
    case kZoomOut:
        part = m_pane->GetZoomOutRect();
        break;
    case kZoomIn:
        part = m_pane->GetZoomInRect();
        break;
    default:
        return E_FAIL;
    }
    return QelAccClientToScreen(GetHostWindow(), part, screen) ? S_OK : E_FAIL;
}

HRESULT CQelZoomPaneAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return E_POINTER;
    // As on the bar, the parts come before the pane that holds them; a point in the gaps between
    // them falls to the group.
    if (HitTestChildren(screen, object, child) == S_OK) return S_OK;
    RECT place{};
    return GetLocation(&place) == S_OK && QelAccRectContains(place, screen) ? S_OK : S_FALSE;
}

HRESULT CQelZoomSliderAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::ZoomSlider);
    return S_OK;
}

HRESULT CQelZoomSliderAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_SLIDER;
    return S_OK;
}

HRESULT CQelZoomSliderAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    // The slider's rectangle is relative to the pop-up, so GetHostWindow must give the pop-up's
    // window here and not the bar owner's.
    return QelAccClientToScreen(GetHostWindow(), m_popup->GetSlider().GetRect(), screen) ? S_OK : E_FAIL;
}

HWND CQelZoomSliderAccessible::GetHostWindow()
{
    return m_popup->GetWindow();
}

// The accessible object of the viewer's slide.
#include "app/window/slideaccessible.h"

#include "app/window/viewerframe.h"

HRESULT CZorSlideAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = CQelStringW();
    CQelStatusBar* status = m_frame->GetStatusBar();
    // Without a status bar or pane text the name stays empty and the call still succeeds.
    if (const WCHAR* text = status ? status->GetPaneText(kStatusSlidePane) : nullptr) *name = text;
    return S_OK;
}

HRESULT CZorSlideAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_DOCUMENT;
    return S_OK;
}

HWND CZorSlideAccessible::GetHostWindow()
{
    return m_frame->GetHwnd();
}

HRESULT CZorSlideAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    const RECT slide = m_frame->GetSlideRect();
    // An empty rectangle means that no slide is shown, and HitTest then misses too.
    if (slide.right <= slide.left || slide.bottom <= slide.top) return E_FAIL;
    return QelAccClientToScreen(GetHostWindow(), slide, screen) ? S_OK : E_FAIL;
}

// A hit is S_OK with a null object and child 0, which stands for the slide itself; a miss, or a
// slide with no place on the screen, is S_FALSE.
HRESULT CZorSlideAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return E_POINTER;
    *object = nullptr;
    *child = 0;
    RECT place{};
    return GetLocation(&place) == S_OK && QelAccRectContains(place, screen) ? S_OK : S_FALSE;
}

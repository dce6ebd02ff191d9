// The accessible objects of the task pane.
#include "frame/panes/taskpane/taskpaneaccessible.h"

#include "frame/panes/stack/panestack.h"
#include "frame/panes/stack/tabpanel.h"
#include "frame/panes/taskpane/taskpanebar.h"

namespace {

// Serves the objects whose names do not depend on the pane or page: the text is loaded on each
// call, then cleaned in place by BlankMnemonicParentheses. A null name is refused before anything
// is loaded.
HRESULT TaskPaneFixedName(CQelStringW* name, QelAccText text)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(text);
    BlankMnemonicParentheses(*name);
    return S_OK;
}

HRESULT TaskPaneSetRole(int* out, int role)
{
    if (!out) return E_POINTER;
    *out = role;
    return S_OK;
}

HRESULT TaskPanePlace(HWND window, const RECT& client, RECT* screen)
{
    if (!screen) return E_POINTER;
    return QelAccClientToScreen(window, client, screen) ? S_OK : E_FAIL;
}

// A child object whose own hit test hits, as the answer.
HRESULT TaskPaneHitChild(CQelFrameAccessible* candidate, POINT screen, CQelFrameAccessible** object,
                         int* child)
{
    // What the candidate finds further down is dropped: the answer is the candidate itself with
    // child 0, and a caller can go deeper by asking that object's HitTest in turn. Only S_OK
    // counts as a hit; an error from the candidate is answered as a miss.
    CQelFrameAccessible* deeper = nullptr;
    int number = 0;
    if (candidate->HitTest(screen, &deeper, &number) != S_OK) return S_FALSE;
    *object = candidate;
    *child = 0;
    return S_OK;
}

// Clears both results before a hit test starts, so that an S_FALSE answer leaves a null object and
// child 0. If either pointer is null, neither is written.
bool TaskPaneHitArgs(CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return false;
    *object = nullptr;
    *child = 0;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// A page's dialog

HRESULT CQelTaskPaneDialogAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = m_page->GetDialogCaption().c_str();
    return S_OK;
}

HRESULT CQelTaskPaneDialogAccessible::GetRole(int* role)
{
    return TaskPaneSetRole(role, QEL_ROLE_DIALOG);
}

HWND CQelTaskPaneDialogAccessible::GetHostWindow()
{
    return m_pane->GetHost() ? m_pane->GetHost()->GetWindow() : nullptr;
}

HRESULT CQelTaskPaneDialogAccessible::GetLocation(RECT* screen)
{
    return TaskPanePlace(GetHostWindow(), m_page->GetDialogRect(), screen);
}

HRESULT CQelTaskPaneDialogAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!TaskPaneHitArgs(object, child)) return E_POINTER;
    POINT client{};
    const RECT r = m_page->GetDialogRect();
    // Left and top belong to the dialog, right and bottom do not: with left 10 and right 110, x
    // 109 hits and x 110 misses. A failed conversion also counts as a miss.
    if (!QelAccScreenToClient(GetHostWindow(), screen, &client) || client.x < r.left || client.x >= r.right ||
        client.y < r.top || client.y >= r.bottom)
        return S_FALSE;
    *object = this;
    return S_OK;
}

// ---------------------------------------------------------------------------
// A page

CQelTaskPaneItemAccessible::~CQelTaskPaneItemAccessible() = default;

// Called before child 2 is counted, handed out, placed or hit-tested, so the object follows the
// page's present state. An existing object is reused, but it is destroyed as soon as a call finds
// QueryPage(1) false, so a pointer got from GetChildAccessible lasts no longer than that.
CQelTaskPaneDialogAccessible* CQelTaskPaneItemAccessible::SyncDialog()
{
    if (!m_page->QueryPage(1))
        m_dialog.reset();
    else if (!m_dialog)
        m_dialog = std::make_unique<CQelTaskPaneDialogAccessible>(m_page, m_pane);
    return m_dialog.get();
}

int CQelTaskPaneItemAccessible::GetChildCount()
{
    return SyncDialog() ? 2 : 1;
}

HRESULT CQelTaskPaneItemAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Child 1, the tab, has no object of its own, so it gives S_FALSE here and is described
    // through GetChildName, GetChildRole and GetChildLocation.
    if (child != 2 || !SyncDialog()) return S_FALSE;
    *out = m_dialog.get();
    return S_OK;
}

HRESULT CQelTaskPaneItemAccessible::GetName(CQelStringW* name)
{
    return TaskPaneFixedName(name, QelAccText::TaskPaneItem);
}

HRESULT CQelTaskPaneItemAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    if (child != 1) return S_FALSE;
    // The tab text is reported exactly as the page gives it.
    *name = m_page->GetTabText().c_str();
    return S_OK;
}

HRESULT CQelTaskPaneItemAccessible::GetRole(int* role)
{
    return TaskPaneSetRole(role, QEL_ROLE_BORDER);
}

HRESULT CQelTaskPaneItemAccessible::GetChildRole(int child, int* role)
{
    // When the page has no dialog, child 2 falls through to the test below and gives E_FAIL like
    // any other unknown number.
    if (child == 2 && SyncDialog()) return TaskPaneSetRole(role, QEL_ROLE_DIALOG);
    if (child != 1) return E_FAIL;
    return TaskPaneSetRole(role, QEL_ROLE_PAGETAB);
}

HWND CQelTaskPaneItemAccessible::GetHostWindow()
{
    return m_pane->GetHost() ? m_pane->GetHost()->GetWindow() : nullptr;
}

HRESULT CQelTaskPaneItemAccessible::GetChildLocation(int child, RECT* screen)
{
    if (child == 2 && SyncDialog()) return TaskPanePlace(GetHostWindow(), m_page->GetDialogRect(), screen);
    if (child != 1) return E_FAIL;
    // GetTabRect takes the page's index in GetPageAt's numbering, not its place among the visible
    // pages, so the index is searched by pointer each time. A page the pane does not hold gives
    // E_FAIL.
    for (int i = 0; i < m_pane->GetPageCount(); ++i)
        if (m_pane->GetPageAt(i) == m_page)
            return TaskPanePlace(GetHostWindow(), m_pane->GetTabRect(i), screen);
    return E_FAIL;
}

HRESULT CQelTaskPaneItemAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!TaskPaneHitArgs(object, child)) return E_POINTER;
    POINT client{};
    if (!QelAccScreenToClient(GetHostWindow(), screen, &client)) return S_FALSE;
    // The tab is tried before the dialog and wins where the two overlap. It is reported as child 1
    // with a null object, meaning a simple child of this one; a dialog hit gives the dialog's
    // object and child 0.
    if (m_pane->PageTabAt(client) == m_page) {
        *child = 1;
        return S_OK;
    }
    if (CQelTaskPaneDialogAccessible* dialog = SyncDialog())
        return TaskPaneHitChild(dialog, screen, object, child);
    return S_FALSE;
}

// ---------------------------------------------------------------------------
// The page collection of a pane

void CQelTaskPaneItemSetAccessible::Sync()
{
    // The visible pages are collected on every call and compared by pointer, in order, with the
    // objects at hand. With A, B cached and B, A now shown, the sizes agree but the first
    // comparison fails and all objects are rebuilt.
    std::vector<IQelWorkspacePage*> pages;
    for (IQelWorkspacePage* page = m_pane->NextVisiblePage(nullptr); page;
         page = m_pane->NextVisiblePage(page))
        pages.push_back(page);
    bool same = pages.size() == m_items.size();
    for (size_t i = 0; same && i < pages.size(); ++i)
        same = m_items[i]->GetPage() == pages[i];
    if (same) return;
    // This destroys every page object and, with it, its dialog object, so pointers handed out
    // earlier end here.
    m_items.clear();
    for (IQelWorkspacePage* page : pages)
        m_items.push_back(std::make_unique<CQelTaskPaneItemAccessible>(page, m_pane));
}

int CQelTaskPaneItemSetAccessible::GetChildCount()
{
    Sync();
    return int(m_items.size());
}

HRESULT CQelTaskPaneItemSetAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    // Synced before the range test, since the pages may have changed after the count was asked
    // for. Child numbers start at 1: child 1 is m_items[0], and 0 or a number past the end gives
    // null and S_FALSE.
    Sync();
    *out = child >= 1 && child <= int(m_items.size()) ? m_items[size_t(child - 1)].get() : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelTaskPaneItemSetAccessible::GetName(CQelStringW* name)
{
    return TaskPaneFixedName(name, QelAccText::TaskPaneItemSet);
}

HRESULT CQelTaskPaneItemSetAccessible::GetRole(int* role)
{
    return TaskPaneSetRole(role, QEL_ROLE_BORDER);
}

HWND CQelTaskPaneItemSetAccessible::GetHostWindow()
{
    return m_pane->GetHost() ? m_pane->GetHost()->GetWindow() : nullptr;
}

HRESULT CQelTaskPaneItemSetAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!TaskPaneHitArgs(object, child)) return E_POINTER;
    Sync();
    for (const auto& item : m_items)
        if (TaskPaneHitChild(item.get(), screen, object, child) == S_OK) return S_OK;
    return S_FALSE;
}

// ---------------------------------------------------------------------------
// A pane: its caption (when it has one), then its pages while it has any

bool CQelTaskPaneControlAccessible::HasCaption() const
{
    // An empty caption takes its number away from the children: the page collection then moves
    // from child 2 to child 1.
    return !m_pane->GetCaption().empty();
}

int CQelTaskPaneControlAccessible::GetChildCount()
{
    // A caption with visible pages gives 2, either alone gives 1, neither gives 0. Asking m_pages
    // for its count also syncs its page objects.
    return (HasCaption() ? 1 : 0) + (m_pages.GetChildCount() > 0 ? 1 : 0);
}

HRESULT CQelTaskPaneControlAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    const int pagesChild = HasCaption() ? 2 : 1;
    *out = child == pagesChild && m_pages.GetChildCount() > 0 ? &m_pages : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelTaskPaneControlAccessible::GetName(CQelStringW* name)
{
    return TaskPaneFixedName(name, QelAccText::TaskPaneControl);
}

HRESULT CQelTaskPaneControlAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    if (child == 1 && HasCaption()) {
        *name = m_pane->GetCaption().c_str();
        return S_OK;
    }
    // Going through GetChildAccessible keeps the numbering rule in one place: without a caption,
    // child 1 arrives here and is found to be the page collection.
    CQelFrameAccessible* pages = nullptr;
    if (GetChildAccessible(child, &pages) == S_OK) return pages->GetName(name);
    return S_FALSE;
}

HRESULT CQelTaskPaneControlAccessible::GetRole(int* role)
{
    return TaskPaneSetRole(role, QEL_ROLE_BORDER);
}

HRESULT CQelTaskPaneControlAccessible::GetChildRole(int child, int* role)
{
    if (child == 1 && HasCaption()) return TaskPaneSetRole(role, QEL_ROLE_TOOLBAR);
    CQelFrameAccessible* pages = nullptr;
    if (GetChildAccessible(child, &pages) == S_OK) return TaskPaneSetRole(role, QEL_ROLE_BORDER);
    return E_FAIL;
}

HWND CQelTaskPaneControlAccessible::GetHostWindow()
{
    return m_pane->GetHost() ? m_pane->GetHost()->GetWindow() : nullptr;
}

HRESULT CQelTaskPaneControlAccessible::GetLocation(RECT* screen)
{
    return TaskPanePlace(GetHostWindow(), m_pane->GetRect(), screen);
}

HRESULT CQelTaskPaneControlAccessible::GetChildLocation(int child, RECT* screen)
{
    if (child == 1 && HasCaption()) return TaskPanePlace(GetHostWindow(), m_pane->GetTitleRect(), screen);
    // The page collection offers no rectangle of its own, so it is given that of the whole pane.
    CQelFrameAccessible* pages = nullptr;
    if (GetChildAccessible(child, &pages) == S_OK)
        return TaskPanePlace(GetHostWindow(), m_pane->GetRect(), screen);
    return E_FAIL;
}

HRESULT CQelTaskPaneControlAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!TaskPaneHitArgs(object, child)) return E_POINTER;
    RECT caption{};
    // GetChildLocation answers in screen coordinates, so the point is compared without conversion.
    // With no caption, or when its place can't be found, the test goes on to the pages.
    if (HasCaption() && GetChildLocation(1, &caption) == S_OK && QelAccRectContains(caption, screen)) {
        *child = 1;
        return S_OK;
    }
    if (m_pages.GetChildCount() > 0) return TaskPaneHitChild(&m_pages, screen, object, child);
    return S_FALSE;
}

// ---------------------------------------------------------------------------
// The pane collection: one object per visible pane of the stack

void CQelTaskPaneControlSetAccessible::Sync()
{
    // Works as the page collection's Sync does, one level up. Each pane object holds its own page
    // collection, so one pane appearing, vanishing or changing place discards the objects of all
    // panes and everything beneath them.
    std::vector<CQelTabPanelBase*> panes;
    for (CQelTabPanelBase* pane = m_stack->NextVisiblePane(nullptr); pane;
         pane = m_stack->NextVisiblePane(pane))
        panes.push_back(pane);
    bool same = panes.size() == m_panes.size();
    for (size_t i = 0; same && i < panes.size(); ++i)
        same = m_panes[i]->GetPane() == panes[i];
    if (same) return;
    m_panes.clear();
    for (CQelTabPanelBase* pane : panes)
        m_panes.push_back(std::make_unique<CQelTaskPaneControlAccessible>(pane));
}

int CQelTaskPaneControlSetAccessible::GetChildCount()
{
    Sync();
    return int(m_panes.size());
}

HRESULT CQelTaskPaneControlSetAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    Sync();
    *out = child >= 1 && child <= int(m_panes.size()) ? m_panes[size_t(child - 1)].get() : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelTaskPaneControlSetAccessible::GetName(CQelStringW* name)
{
    return TaskPaneFixedName(name, QelAccText::TaskPaneControlSet);
}

HRESULT CQelTaskPaneControlSetAccessible::GetRole(int* role)
{
    return TaskPaneSetRole(role, QEL_ROLE_BORDER);
}

HWND CQelTaskPaneControlSetAccessible::GetHostWindow()
{
    return m_stack->GetWindow();
}

HRESULT CQelTaskPaneControlSetAccessible::GetLocation(RECT* screen)
{
    return TaskPanePlace(GetHostWindow(), m_stack->GetItemRect(), screen);
}

HRESULT CQelTaskPaneControlSetAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!TaskPaneHitArgs(object, child)) return E_POINTER;
    Sync();
    for (const auto& pane : m_panes)
        if (TaskPaneHitChild(pane.get(), screen, object, child) == S_OK) return S_OK;
    return S_FALSE;
}

// ---------------------------------------------------------------------------
// The task-pane bar: its pane collection while that has panes

CQelTaskPaneBarAccessible::CQelTaskPaneBarAccessible(CQelTaskPaneBar* bar)
    : m_bar(bar), m_panes(&bar->GetStack())
{}

int CQelTaskPaneBarAccessible::GetChildCount()
{
    return m_panes.GetChildCount() > 0 ? 1 : 0;
}

HRESULT CQelTaskPaneBarAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    // Every child number answers the pane collection while it has panes.
    *out = m_panes.GetChildCount() > 0 && child >= 1 ? &m_panes : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelTaskPaneBarAccessible::GetName(CQelStringW* name)
{
    return TaskPaneFixedName(name, QelAccText::TaskPaneBar);
}

HRESULT CQelTaskPaneBarAccessible::GetRole(int* role)
{
    return TaskPaneSetRole(role, QEL_ROLE_BORDER);
}

HWND CQelTaskPaneBarAccessible::GetHostWindow()
{
    return m_bar->GetHostWindow();
}

HRESULT CQelTaskPaneBarAccessible::GetLocation(RECT* screen)
{
    return TaskPanePlace(GetHostWindow(), m_bar->GetBarRect(), screen);
}

// Each level names only the next object down, after testing the branch beneath it. For a point on
// a tab the bar answers with its pane collection, that with the pane, the pane with its page
// collection, that with the page, and the page with child 1.
HRESULT CQelTaskPaneBarAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!TaskPaneHitArgs(object, child)) return E_POINTER;
    if (m_panes.GetChildCount() > 0) return TaskPaneHitChild(&m_panes, screen, object, child);
    return S_FALSE;
}

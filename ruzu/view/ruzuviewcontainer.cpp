/*
 * Keeps the list of open views and the active one in step while views come and go. Removal follows
 * a fixed order: entries leave m_views, m_active is cleared if it pointed at one of them, and only
 * then does DestroyViews detach the views and end their windows. Lookups go by index from 0 or by
 * position from 1.
 */
#include "ruzu/view/ruzuviewcontainer.h"

#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/view/ruzuview.h"

#include <algorithm>

namespace Stsa {

CZorRuzuViewContainer::~CZorRuzuViewContainer()
{
    RemoveAll();
}

CZorRuzuRunRuzuView* CZorRuzuViewContainer::SetActiveView(CZorRuzuRunRuzuView* view)
{
    // The view is not looked up in the list; null leaves no view active.
    m_active = view;
    return view;
}

CZorRuzuRunRuzuView* CZorRuzuViewContainer::AddView(CZorRuzuRunRuzuView* view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return nullptr;
    m_views.push_back(view);
    view->SetContainer(this);
    return view;
}

void CZorRuzuViewContainer::DestroyViews(const std::vector<CZorRuzuRunRuzuView*>& views,
                                         CZorRuzuRunRuzuView* kept)
{
    // Each window goes after its entry left the list: its destruction finds
    // the list already updated. The handles are read first, since a view
    // deletes itself with its window.
    std::vector<HWND> windows;
    // Views are touched in this loop only. DestroyWindow runs the window's own closing code before
    // it returns, so afterwards a view pointer may be dead, while the copied handles still serve.
    for (CZorRuzuRunRuzuView* view : views)
        if (view != kept) {
            view->SetContainer(nullptr);
            windows.push_back(view->GetWindow());
        }
    for (HWND window : windows)
        if (window) ::DestroyWindow(window);
}

void CZorRuzuViewContainer::RemoveAll()
{
    std::vector<CZorRuzuRunRuzuView*> views;
    views.swap(m_views);
    m_active = nullptr;
    DestroyViews(views, nullptr);
}

void CZorRuzuViewContainer::RemoveViewsOfRuzu(IZorRuzuMarker* key, CZorRuzuRunRuzuView* kept)
{
    if (!key) return;
    std::vector<CZorRuzuRunRuzuView*> removed;
    std::erase_if(m_views, [&](CZorRuzuRunRuzuView* view) {
        if (view->GetRuzuMarker() != key) return false;
        removed.push_back(view);
        return true;
    });
    if (std::find(removed.begin(), removed.end(), m_active) != removed.end()) m_active = nullptr;
    // The kept view leaves the list too, but DestroyViews skips it, so it is detached here.
    if (kept && std::find(removed.begin(), removed.end(), kept) != removed.end()) kept->SetContainer(nullptr);
    DestroyViews(removed, kept);
}

void CZorRuzuViewContainer::ForgetView(CZorRuzuRunRuzuView* view)
{
    std::erase(m_views, view);
    if (m_active == view) m_active = nullptr;
}

void CZorRuzuViewContainer::RemoveView(CZorRuzuRunRuzuView* view)
{
    // A view not listed here, null included, keeps its window.
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) return;
    ForgetView(view);
    DestroyViews({view}, nullptr);
}

CZorRuzuRunRuzuView* CZorRuzuViewContainer::GetAt(int index) const
{
    return index >= 0 && size_t(index) < m_views.size() ? m_views[size_t(index)] : nullptr;
}

CZorRuzuRunRuzuView* CZorRuzuViewContainer::GetNext(int& position) const
{
    if (position < 1 || size_t(position) > m_views.size()) {
        position = 0;
        return nullptr;
    }
    CZorRuzuRunRuzuView* view = m_views[size_t(position - 1)];
    // With three views, position 3 returns m_views[2] and becomes 0, which ends the walk.
    position = size_t(position) < m_views.size() ? position + 1 : 0;
    return view;
}

void CZorRuzuViewContainer::GetViewsOf(std::vector<IZorRuzuView*>& views, IZorRuzuMarker* marker)
{
    views.clear();
    if (!marker) return;
    for (int position = GetFirstPosition(); position != 0;)
        if (CZorRuzuRunRuzuView* view = GetNext(position); view && view->GetRuzuMarker() == marker)
            views.push_back(view);
}

} // namespace Stsa

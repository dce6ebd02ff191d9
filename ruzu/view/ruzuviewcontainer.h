// CZorRuzuViewContainer: the show views open in one frame, in the order they
// were added, and the active one. Views are not owned (each deletes itself
// when its window ends); the container is what destroys their windows on
// the host's behalf. A view's show is the navigator it answers.
#pragma once

#include "commands/ruzuhost.h"

#include <vector>

namespace Stsa {

class CZorRuzuRunRuzuView;

class CZorRuzuViewContainer final : public IZorRuzuViewContainer
{
public:
    CZorRuzuViewContainer() = default;
    ~CZorRuzuViewContainer();
    CZorRuzuViewContainer(const CZorRuzuViewContainer&) = delete;
    CZorRuzuViewContainer& operator=(const CZorRuzuViewContainer&) = delete;

    CZorRuzuRunRuzuView* SetActiveView(CZorRuzuRunRuzuView* view);
    CZorRuzuRunRuzuView* GetActiveView() const { return m_active; }
    // Appends the view unless it is null or listed; the view then knows the
    // container. The view, or null when nothing was added.
    CZorRuzuRunRuzuView* AddView(CZorRuzuRunRuzuView* view);
    // Every view leaves the list, then their windows are destroyed.
    void RemoveAll();
    // The views of the show leave the list; their windows are destroyed
    // except the kept view's.
    void RemoveViewsOfRuzu(IZorRuzuMarker* key, CZorRuzuRunRuzuView* kept);
    // Takes the view out without destroying its window (its window is
    // already going).
    void ForgetView(CZorRuzuRunRuzuView* view);
    void RemoveView(CZorRuzuRunRuzuView* view);
    int GetCount() const { return int(m_views.size()); }
    CZorRuzuRunRuzuView* GetAt(int index) const;
    // A walk over the views by position (from 1; 0: no more): the first
    // position, and the view at a position with the position moved to the
    // next (null and 0 past the end).
    int GetFirstPosition() const { return m_views.empty() ? 0 : 1; }
    CZorRuzuRunRuzuView* GetNext(int& position) const;

    // IZorRuzuViewContainer.
    void GetViewsOf(std::vector<IZorRuzuView*>& views, IZorRuzuMarker* marker) override;

private:
    static void DestroyViews(const std::vector<CZorRuzuRunRuzuView*>& views, CZorRuzuRunRuzuView* kept);

    std::vector<CZorRuzuRunRuzuView*> m_views;
    CZorRuzuRunRuzuView* m_active = nullptr;
};

} // namespace Stsa

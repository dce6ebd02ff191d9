/*
 * Keeps the application's frames in order of activation and tiles windows over a monitor. New
 * frames join at the end and an activated one moves to the front, and the window list's entries
 * are collected in that same order. The frames are not owned, so each must be removed before it is
 * destroyed. Tiling first computes the rectangles from a count and an area alone, then places the
 * windows and lets the listed frames among them lay themselves out again.
 */
#include "frame/manager/framewindowlist.h"

#include "frame/manager/qelframe.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

CQelFrameWindowList::CQelFrameWindowList(std::function<void(CQelFrame*)> onActivate)
    : m_onActivate(std::move(onActivate))
{}

bool CQelFrameWindowList::Add(CQelFrame* frame)
{
    if (!frame || IndexOf(frame) >= 0) return false;
    m_frames.push_back(frame);
    return true;
}

void CQelFrameWindowList::ActivateFrame(CQelFrame* frame)
{
    // While locked, neither the order changes nor the callback runs.
    if (m_locked) return;
    const int index = IndexOf(frame);
    // Rotating keeps the order of the others: activating C in A, B, C gives C, A, B. A frame
    // already in front or not in the list moves nothing, yet the callback still runs.
    if (index > 0) std::rotate(m_frames.begin(), m_frames.begin() + index, m_frames.begin() + index + 1);
    if (m_onActivate) m_onActivate(frame);
}

CQelFrame* CQelFrameWindowList::GetAt(int index) const
{
    return (index >= 0 && index < GetCount()) ? m_frames[size_t(index)] : nullptr;
}

int CQelFrameWindowList::IndexOf(CQelFrame* frame) const
{
    if (!frame) return -1;
    const auto at = std::find(m_frames.begin(), m_frames.end(), frame);
    return at == m_frames.end() ? -1 : int(at - m_frames.begin());
}

bool CQelFrameWindowList::Remove(CQelFrame* frame)
{
    const int index = IndexOf(frame);
    if (index < 0) return false;
    m_frames.erase(m_frames.begin() + index);
    return true;
}

void CQelFrameWindowList::CollectWindowListItems(std::vector<QelWindowListItem>& items) const
{
    for (CQelFrame* frame : m_frames)
        frame->AddWindowListItem(items);
}

std::vector<RECT> QelTileRects(int orientation, int count, const RECT& area)
{
    std::vector<RECT> rects;
    if (count <= 0) return rects;
    // Two windows always form a single group, so the orientation is swapped: 1 stacks them and 0
    // sets them side by side.
    if (count == 2) orientation = orientation == 0 ? 1 : orientation == 1 ? 0 : orientation;
    if (orientation != 0 && orientation != 1) return rects;
    // s is the rounded-down root, t the number of groups and e how many groups are one window
    // short. Seven windows give s = 2, t = 3, e = 2, so groups of 2, 2 and 3.
    const int s = int(std::sqrt(float(count)));
    const int t = s * (s + 1) < count ? s + 1 : s;
    const int e = (s + 1) * t - count;
    const long width = long(area.right - area.left);
    const long height = long(area.bottom - area.top);
    // Groups are rows (orientation 1) or columns (0); the first e hold s
    // windows, the others s + 1.
    const long across = orientation == 1 ? height : width;
    const long along = orientation == 1 ? width : height;
    for (int g = 0; g < t; ++g) {
        const int inGroup = g < e ? s : s + 1;
        // Edges are computed from the whole length, not by adding rounded sizes, so neighbours
        // share an edge and the last ends on the border: 100 in three parts gives 0, 33, 66, 100.
        const long g0 = long(g) * across / t;
        const long g1 = long(g + 1) * across / t;
        for (int k = 0; k < inGroup && int(rects.size()) < count; ++k) {
            const long k0 = long(k) * along / inGroup;
            const long k1 = long(k + 1) * along / inGroup;
            if (orientation == 1)
                rects.push_back(RECT{LONG(area.left + k0), LONG(area.top + g0), LONG(area.left + k1),
                                     LONG(area.top + g1)});
            else
                rects.push_back(RECT{LONG(area.left + g0), LONG(area.top + k0), LONG(area.left + g1),
                                     LONG(area.top + k1)});
        }
    }
    return rects;
}

// Without an explicit array of windows the whole list is tiled. The result counts the rectangles,
// whether or not each placement succeeded; an orientation other than 0 or 1 places nothing.
int TileFrameWindows(int orientation, const CQelFrameWindowList& list, int count, const HWND* windows)
{
    std::vector<HWND> targets;
    if (count > 0 && windows) {
        targets.assign(windows, windows + count);
    } else {
        for (int i = 0; i < list.GetCount(); ++i)
            targets.push_back(list.GetAt(i)->GetHwnd());
    }
    POINT cursor{0, 0};
    (void)QelGetCursorScreenPos(&cursor);
    const RECT area = QelMonitorAreaFromPoint(int(cursor.x), int(cursor.y));
    const std::vector<RECT> rects = QelTileRects(orientation, int(targets.size()), area);
    for (size_t i = 0; i < rects.size(); ++i) {
        // Placing a window restores it from maximized.
        (void)QelPlaceWindow(targets[i], rects[i]);
        // A given window need not belong to a listed frame; one that does not is only placed.
        for (int f = 0; f < list.GetCount(); ++f)
            if (CQelFrame* frame = list.GetAt(f); frame->GetHwnd() == targets[i])
                frame->RelayoutPlacedFrame();
    }
    return int(rects.size());
}

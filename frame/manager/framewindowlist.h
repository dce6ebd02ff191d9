// The application's list of its frame windows, most recently activated
// first: frames enter it when their windows are made, leave it when they
// are destroyed and move to the front when activated. The window list
// reads it, and TileFrameWindows arranges frames side by side in a near
// square grid on one monitor.
#pragma once

#include "platform/base/wintypes.h"

#include <functional>
#include <string>
#include <vector>

class CQelFrame;

// One entry of the window list: the frame, its window and caption, and
// whether it is the application's current frame.
struct QelWindowListItem
{
    HWND window = nullptr;
    std::u16string caption;
    CQelFrame* frame = nullptr;
    bool current = false;
};

class CQelFrameWindowList
{
public:
    // onActivate is told the frame that became active (null: none).
    explicit CQelFrameWindowList(std::function<void(CQelFrame*)> onActivate = {});

    // Appends a frame whose window was made; false when it is listed.
    bool Add(CQelFrame* frame);
    // Moves the frame to the front and tells the owner (nothing while
    // locked).
    void ActivateFrame(CQelFrame* frame);
    CQelFrame* GetFirst() const { return m_frames.empty() ? nullptr : m_frames.front(); }
    // Null when index is not below the count.
    CQelFrame* GetAt(int index) const;
    int IndexOf(CQelFrame* frame) const;
    int GetCount() const { return int(m_frames.size()); }
    bool Remove(CQelFrame* frame);
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    // Every frame's entry, front first, as each frame gives it.
    void CollectWindowListItems(std::vector<QelWindowListItem>& items) const;

private:
    std::function<void(CQelFrame*)> m_onActivate;
    std::vector<CQelFrame*> m_frames;
    bool m_locked = false;
};

// The rectangles of count windows tiled in area: orientation 1 stacks rows
// from top to bottom (windows left to right in a row), 0 places columns
// from left to right; two windows swap the orientation. Empty for another
// orientation or no windows.
std::vector<RECT> QelTileRects(int orientation, int count, const RECT& area);
// Tiles the given windows (count of them), or every frame of the list when
// count is 0, on the monitor under the pointer; the number placed. A
// maximized window is restored to the size it is given; a frame of the list
// lays itself out and applies its skin frame again.
int TileFrameWindows(int orientation, const CQelFrameWindowList& list, int count, const HWND* windows);

// The frame's accessible object: the frame ("Frame", a client area) with
// its caption item, the toolbar collection (every docked bar, side by side
// and row by row) and the status bar. The root is parented under the frame
// window's drawing area.
#pragma once

#include "frame/core/frameaccessible.h"
#include "frame/panes/status/statusbaraccessible.h"

#include <memory>
#include <vector>

class CQelFrameBarManager;
class CQelFrameCtrlItem;
class CQelStatusBar;
class CQelToolBar;

class CQelToolbarCollectionAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelToolbarCollectionAccessible(CQelFrameBarManager* bars) : m_bars(bars) {}

    int GetChildCount() override;
    HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetRole(int* role) override;

private:
    // The docked bars: dock sides 0 to 3, each row of a side, each bar of a
    // row, in that order.
    std::vector<CQelToolBar*> CollectBars();
    CQelFrameBarManager* m_bars;
};

class CQelFrameRootAccessible final : public CQelFrameAccessible
{
public:
    // Any part may be null (a frame without caption item, bars or status
    // bar).
    CQelFrameRootAccessible(CQelFrameBarManager* bars, CQelFrameCtrlItem* caption, CQelStatusBar* status);

    // Parents the tree under the window's drawing area.
    void AttachToWindow(HWND window);

    int GetChildCount() override;
    HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetRole(int* role) override;

private:
    enum class Kind
    {
        Caption,
        Bars,
        Status
    };
    std::vector<Kind> Children();

    CQelFrameCtrlItem* m_caption;
    std::unique_ptr<CQelToolbarCollectionAccessible> m_bars;
    std::unique_ptr<CQelStatusBarAccessible> m_status;
};

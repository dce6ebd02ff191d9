// The frame's accessible object: the frame ("Frame", a client area) with
// its caption item, the toolbar collection (every docked bar, side by side
// and row by row) and the status bar. The root is parented under the frame
// window's drawing area.
#pragma once

#include "frame/core/frameaccessible.h"
#include "frame/panes/status/statusbaraccessible.h"
#include "frame/panes/taskpane/taskpaneaccessible.h"

#include <memory>
#include <vector>

class CQelFrameBarManager;
class CQelFrameCtrlItem;
class CQelStatusBar;
class CQelTaskPaneBar;
class CQelToolBar;

class CQelToolbarCollectionAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelToolbarCollectionAccessible(CQelFrameBarManager* bars) : m_bars(bars) {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    // The place of the bars: every dock site that holds a bar.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    // The bar under the point: its item there, else the bar itself.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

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

    ~CQelFrameRootAccessible() override;

    // Parents the tree under the window's drawing area: the area lists this
    // object and then `after` (the document's view).
    void AttachToWindow(HWND window, const std::vector<IQelAccessibleNode*>& after = {});
    // Takes the tree off the window's drawing area.
    void DetachFromWindow();
    // Links the task pane into the frame's children (null: none).
    void SetTaskPane(CQelTaskPaneBar* bar);

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    // The frame's client area.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override { return m_window; }
    // The caption item, else a bar, the task pane or the status bar under
    // the point, else the frame itself.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    enum class Kind
    {
        Caption,
        Bars,
        TaskPane,
        Status
    };
    std::vector<Kind> Children();

    HWND m_window = nullptr;
    CQelFrameCtrlItem* m_caption;
    CQelStatusBar* m_statusBar;
    CQelTaskPaneBar* m_taskPaneBar = nullptr;
    std::unique_ptr<CQelTaskPaneBarAccessible> m_taskPane;
    std::unique_ptr<CQelToolbarCollectionAccessible> m_bars;
    std::unique_ptr<CQelStatusBarAccessible> m_status;
};

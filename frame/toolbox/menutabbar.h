// CQelMenuTabBar: the menu tab bar (bar kind 5; the frame's tab bar is bar
// 0x5C00). Its command items are tabs: each stands for a page of the
// toolbox below it (the tab's command id is the page id) and the tab of the
// frame's current page is drawn checked. Tabs that do not fit scroll with
// two small arrows; the wheel scrolls them and Ctrl+Shift with the wheel
// switches to the next or previous page. Clicking the current tab and
// double-clicking it folds the toolbox away or brings it back.
#pragma once

#include "frame/menus/menubarface.h"
#include "frame/toolbox/toolbox.h"

#include <vector>

class CQelMenuTabBar : public CQelToolBar, public IQelMenuBarKeyboard
{
public:
    CQelMenuTabBar(int barId, DWORD style, const WCHAR* name, int dockSide, IQelFrameBarManager* site);
    ~CQelMenuTabBar() override;

    // Gripper, one tab per page id of the list (ended by 0), chevron; then
    // the trailing items at the bar's right end: the pager glyph and, unless
    // the style has kStyleNoCaptionGroup, the caption group button.
    int FillItems(const int* ids) override;
    // As FillItems, with one item per entry of menu menuId of the frame's
    // menu tables (made as a menu bar makes its titles) before the tabs
    // (0: no menu).
    int FillMenuItems(const int* ids, int menuId);
    // A stored record brings the tabs back; the trailing items are made
    // anew.
    bool Serialize(CQelBarArchive& archive) override;
    static constexpr DWORD kStyleNoCaptionGroup = 0x20000;
    static constexpr int kPagerCommand = 24109;
    static constexpr int kCaptionGroupCommand = 23345;
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    bool QueryItem(int kind, void** out) override;
    SIZE GetMinBarSize(bool withChevron) override;
    SIZE GetFullBarSize() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool OnMouseMove(const CQelFrameItemMsg& msg) override;
    bool OnMouseWheel(const CQelFrameItemMsg& msg) override;
    // Both the toolbar's keyboard mode and the keyboard face: the next
    // (previous) tab becomes hot and is scrolled into the tab area.
    void MoveKeyboardSelection(bool back) override;
    bool OpenByMnemonic(WCHAR ch) override;

    // IQelMenuBarKeyboard: the open menus and the frame's keyboard menu mode
    // step from tab to tab and open a tab's menu as on a menu bar.
    bool SetKeyboardSelection(bool on) override;
    bool OpenHotItem() override;
    bool OpenItemAt(int index, int initialSelection) override;
    bool ReportItemIndex(CQelFrameCtrlItem* item) override;
    bool FillFromMenu(const CQelMenu& menu) override;
    CQelFrameCtrlItem* GetNextItem(CQelFrameCtrlItem* item, bool backward) override;
    CQelFrameCtrlItem* TitleAtPoint(POINT clientPoint) override;

    // The tabs in display order.
    int GetTabCount() const;
    CQelFrameCtrlItem* GetTab(int index) const;
    CQelFrameCtrlItem* FindTab(int pageId) const;
    RECT GetTabArea() const { return m_tabArea; }
    int GetTabsWidth() const { return m_tabsWidth; }
    int GetScrollOffset() const { return m_scrollOffset; }
    const QelScrollArrow& GetLeftArrow() const { return m_left; }
    const QelScrollArrow& GetRightArrow() const { return m_right; }
    int GetClickState() const { return m_clickState; }
    int GetTrailingCount() const { return int(m_trailing.size()); }
    CQelFrameCtrlItem* GetTrailingItem(int index) const;
    int GetExtraItemCount() const override { return GetTrailingCount(); }
    CQelFrameCtrlItem* GetExtraItem(int index) const override { return GetTrailingItem(index); }
    // False only when the point lies on a drop-down item (or an item of type
    // 40) whose drop-down part does not claim it.
    bool AcceptsTabPoint(int x, int y);
    // The pager glyph's rectangle; empty without one.
    RECT GetPagerRect() const;
    bool OnMouseLeave() override;

    // Scrolls the tab into view (16 pixels inside the left edge, 32 inside
    // the right one).
    void ScrollTabIntoView(CQelFrameCtrlItem* tab, bool repaint);
    void EnsureCurrentTabVisible();
    void PageBack(bool toStart);
    void PageForward(bool toEnd);
    // Moves the tabs to the offset in ten frames of the frame's timer.
    void ScrollTabsTo(int target);
    bool StepScroll();
    void FinishScroll();

private:
    static void OnTimer(void* context, UINT_PTR id);
    // The rule of clicks on tabs: a click on the current tab followed by a
    // double click folds or unfolds the toolbox. Whether it took the
    // message.
    bool TabClickRule(const CQelFrameItemMsg& msg);
    bool OnArrowButton(const CQelFrameItemMsg& msg);
    // The tabs show their text; the pager glyph and the caption group
    // button (unless the style leaves it out) follow them.
    void MakeTrailingItems();
    IQelTabController* Tabs() const;
    // The visible tabs (no gripper, separator or chevron) in display order.
    std::vector<CQelFrameCtrlItem*> VisibleTabs() const;
    bool OpenTab(CQelFrameCtrlItem* item, int initialSelection);
    int LargestOffset() const;
    // How many tabs, from the first, the tab controller's groups hold (all
    // of them when it names no groups).
    int GroupedTabCount() const;
    void PlaceArrows();
    void Relayout();
    int TrailingWidth();
    CQelFrameCtrlItem* TrailingAt(POINT point) const;

    RECT m_tabArea{};
    int m_tabsWidth = 0;
    int m_scrollOffset = 0;
    int m_clickState = 0;
    int m_clickPage = 0;
    QelScrollArrow m_left;
    QelScrollArrow m_right;
    std::vector<int> m_frames;
    size_t m_frame = 0;
    CQelTimer m_scrollTimer;
    CQelTimer m_repeatTimer;
    POINT m_lastPoint{};
    std::vector<std::unique_ptr<CQelFrameCtrlItem>> m_trailing;
    CQelFrameCtrlItem* m_pressedTrailing = nullptr;
};

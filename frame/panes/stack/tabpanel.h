// CQelTabPanelBase: a pane of a pane stack, the docked workspace tab panel.
// It holds workspace pages (not owned: the workspace owns them) in tab
// order; one page is active and fills the panel, every visible page has a
// tab in the strip along the panel's bottom, and a panel of the task pane
// has a title strip (along the top, or the left of a pane docked at the top
// or bottom) with the bar's command buttons. The panel keeps its height
// share in the stack (thousandths, initially 1000) and an activation history
// (most recent first, no value twice) from which a replacement is picked
// when the active page goes; it shows the tab text as a tooltip over a tab,
// reorders pages by a tab drag, tears a page off on a double click, hands
// clicks in the active page's content to the page and stores its pages with
// their own state.
//
// CQelWorkspaceTitleBar: the title strip, with one control item per command
// of the bar's command list.
//
// IQelWorkspacePage: a page as the panels see it.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "platform/win/message.h"

#include <memory>
#include <string>
#include <vector>

class CQelPaneStack;
class CQelTabPanelBase;
class IQelTaskPaneDockBar;
class IQelWorkspacePanelSite;
struct CQelBarArchive;

// The message a panel posts to the floating window of its stack to have it
// docked back (a double click on a tab).
constexpr UINT QEL_WM_PANE_DOCK_BACK = WM_USER + 310;
// The message a panel posts to the floating window of its stack to have it
// follow the pointer (a press on the only page's tab).
constexpr UINT QEL_WM_PANE_START_MOVE = WM_USER + 301;

class IQelWorkspacePage
{
public:
    virtual int GetPageId() = 0;
    virtual std::u16string GetTabText() = 0;
    virtual bool IsPageVisible() = 0;
    // Paints the page's content into its rectangle.
    virtual void DrawContent(CHDrawCtx& ctx, const RECT& rect) = 0;
    // The rectangle the page's content takes (host-window coordinates).
    virtual void SetContentRect(const RECT& rect) { (void)rect; }
    virtual void InvalidatePage() {}
    // A mouse message in the page's content; whether the page used it.
    virtual bool OnPageMouseMessage(const CQelFrameItemMsg& msg)
    {
        (void)msg;
        return false;
    }
    virtual bool ContentHitTest(POINT point)
    {
        (void)point;
        return false;
    }
    virtual void SetTabRect(const RECT& rect) { (void)rect; }
    // Draws the page's own tab; false leaves the standard tab to the panel.
    virtual bool DrawTab(CHDrawCtx& ctx, const RECT& rect, bool active, bool hot, bool nextNotActive,
                         int visibleIndex)
    {
        (void)ctx, (void)rect, (void)active, (void)hot, (void)nextNotActive, (void)visibleIndex;
        return false;
    }
    // Stores or loads the page's own state after its id; false on failure.
    virtual bool SerializePage(CQelBarArchive& archive)
    {
        (void)archive;
        return true;
    }
    // The pane stack that now holds the page (null: none).
    virtual void AttachToHost(CQelPaneStack* host) { (void)host; }
    virtual CQelPaneStack* GetPageHost() { return nullptr; }
    // Shown or hidden (with the second flag: at once).
    virtual void RuzuPage(bool ruzu, bool now) { (void)ruzu, (void)now; }
    // The size the page's tab wants; 0 by 0 lets the panel measure the
    // tab text.
    virtual SIZE GetTabSize() { return SIZE{0, 0}; }
    // The page's window (if it has one) goes under the window.
    virtual void SetPageParent(HWND window) { (void)window; }
    // 0 normal, 5 active.
    virtual void SetTabState(int state) { (void)state; }
    virtual void NotifyPage(int code, int value) { (void)code, (void)value; }
    virtual void LeaveHot() {}
    // The sizes the page prefers for its content and in a sliding window
    // (0 by 0: none); the width the user gave its sliding window.
    virtual SIZE GetContentSize() { return SIZE{0, 0}; }
    virtual SIZE GetSlidingSize() { return SIZE{0, 0}; }
    virtual void SetSlidingWidth(int width) { (void)width; }
    // The update pass of the pages and the operations forwarded to the
    // active page; true when the page acted.
    virtual bool UpdatePage(int a, int b)
    {
        (void)a, (void)b;
        return false;
    }
    virtual bool ForwardToPage(int a, int b, int c)
    {
        (void)a, (void)b, (void)c;
        return false;
    }
    // The workspace's orientation (0 horizontal, 1 vertical).
    virtual void SetOrientation(int value) { (void)value; }
    // The side the task pane holding the page is docked on (0 left, 1 top,
    // 2 right, 3 bottom; -1 none told), and the screen rectangle the page's
    // floating window has when it floats again (empty: none kept).
    virtual void SetPageDockSide(int) {}
    virtual int GetPageDockSide() { return -1; }
    virtual void SetPageFloatRect(const RECT&) {}
    virtual RECT GetPageFloatRect() { return RECT{}; }
    // Kind 1: the page's dialog template (null when the page shows no
    // dialog).
    virtual void* QueryPage(int kind)
    {
        (void)kind;
        return nullptr;
    }
    // The rectangle of the page's dialog (host-window coordinates) and
    // whether it is shown.
    virtual RECT GetDialogRect() { return RECT{}; }
    virtual bool IsDialogShown() { return false; }
    // The name of the page's dialog (its caption; the tab text unless the
    // page says otherwise).
    virtual std::u16string GetDialogCaption() { return GetTabText(); }
    // The panel that holds the page.
    virtual void SetHostPanel(CQelTabPanelBase* panel) { (void)panel; }

protected:
    ~IQelWorkspacePage() = default;
};

class CQelWorkspaceTitleBar final : public IQelFrameLayoutPart
{
public:
    explicit CQelWorkspaceTitleBar(IQelFrameBar* owner, IQelWorkspacePanelSite* site);
    ~CQelWorkspaceTitleBar() override;
    CQelWorkspaceTitleBar(const CQelWorkspaceTitleBar&) = delete;
    CQelWorkspaceTitleBar& operator=(const CQelWorkspaceTitleBar&) = delete;

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override {}
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    // The caption kept for assistive tools and the stored state; true when
    // it changed.
    bool SetText(const std::u16string& text);
    const std::u16string& GetText() const { return m_text; }
    RECT GetRect() const { return m_rect; }
    CQelFrameCtrlItem* NextItem(CQelFrameCtrlItem* after) const;
    IQelFrameBar* GetOwner() const { return m_owner; }
    void SetOwner(IQelFrameBar* owner);
    // One item per command id of the list (ended by 0); the item count.
    int SetCommands(const int* ids);
    int GetItemCount() const { return int(m_items.size()); }
    CQelFrameCtrlItem* GetItem(int index) const;
    CQelFrameCtrlItem* GetPressedItem() const { return m_pressed; }
    void ClearHot();
    void SetOrientation(int value) { m_orientation = value; }
    // Whether the item shows in the strip now (by the workspace type and
    // the dock state).
    bool IsItemShown(CQelFrameCtrlItem* item);
    // The rectangle of the text: the strip less the shown items.
    RECT GetTextRect();

private:
    IQelTaskPaneDockBar* Face() const;
    int OwnerSide() const;

    std::vector<std::unique_ptr<CQelFrameCtrlItem>> m_items;
    CQelFrameCtrlItem* m_pressed = nullptr;
    std::u16string m_text;
    RECT m_rect{};
    IQelFrameBar* m_owner;
    IQelWorkspacePanelSite* m_site;
    int m_orientation = 0;
};

class CQelTabPanelBase : public IQelFrameLayoutPart
{
public:
    // A panel of the stack; with the task pane's dock-bar face it has a
    // title strip with its bar's commands (from the site).
    explicit CQelTabPanelBase(CQelPaneStack* host, IQelTaskPaneDockBar* dockBar = nullptr,
                              IQelWorkspacePanelSite* site = nullptr);
    ~CQelTabPanelBase() override;
    CQelTabPanelBase(const CQelTabPanelBase&) = delete;
    CQelTabPanelBase& operator=(const CQelTabPanelBase&) = delete;

    // Flag bits.
    static constexpr DWORD kLayoutValid = 1u << 0;
    static constexpr DWORD kSecondState = 1u << 1;

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override { Relayout(); }
    void Invalidate() override;
    // WM_MOUSELEAVE and WM_MOUSEMOVE go to the hover handling, the rest to
    // the click handling.
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    void Relayout();
    void DrawTabStripBackground(CHDrawCtx& ctx);

    // Pages. AddPage ignores a page already in the list.
    bool AddPage(IQelWorkspacePage* page);
    // When the page is the active one, a replacement comes from the
    // history (pickReplacement) or none does.
    bool RemovePage(IQelWorkspacePage* page, bool pickReplacement);
    // Removes every page (onlyFlagged: only the pages whose visible test
    // holds).
    bool RemovePages(bool onlyFlagged);
    bool ContainsPage(IQelWorkspacePage* page) const;
    int GetPageCount() const { return int(m_pages.size()); }
    int GetVisiblePageCount() const;
    bool HasVisiblePage() const { return GetVisiblePageCount() > 0; }
    IQelWorkspacePage* GetPageAt(int index) const;
    IQelWorkspacePage* FindPageById(int id) const;
    IQelWorkspacePage* NextPage(IQelWorkspacePage* after) const;
    IQelWorkspacePage* NextVisiblePage(IQelWorkspacePage* after) const;
    // The visible page before the page (the last for null).
    IQelWorkspacePage* PrevVisiblePage(IQelWorkspacePage* before) const;
    // Makes the page active and records it first in the history; with
    // redraw the window is updated at once.
    virtual bool ActivatePage(IQelWorkspacePage* page, bool redraw = false, bool fromUser = false);
    IQelWorkspacePage* GetActivePage() const { return m_active; }
    IQelWorkspacePage* GetHotPage() const { return m_hot; }
    virtual void SetHotPage(IQelWorkspacePage* page);
    // Resets the active page's tab, forgets the hot and the active page.
    void Deactivate();
    // The history, most recent first.
    const std::vector<int>& GetHistory() const { return m_history; }
    // Moves the value (not 2) to the most recent end of the history.
    void PushHistory(int id);
    // The replacement of a page that goes: from the history, else by the
    // dock state rule.
    void PickReplacement(IQelWorkspacePage* page);
    // The next (forward) or previous visible page after the active one
    // becomes active, wrapping around; not recorded in the history.
    void SelectAdjacentPage(bool forward);
    // Exchanges the places of two pages; with update the window is
    // repainted at once.
    bool SwapPages(IQelWorkspacePage* page, IQelWorkspacePage* other, bool update = false);
    // Moves a page to the position of another (the pages between shift
    // by one).
    bool MovePage(IQelWorkspacePage* page, int toIndex);
    // Shows or hides the page (with activate, a shown page becomes active
    // when none is); false for a page not in the list.
    bool RuzuPage(IQelWorkspacePage* page, bool ruzu, bool activate);

    // Appends the pages the source panel lists (visibleOnly: only its
    // visible pages), in its order, each attached to this panel's host; a
    // page already here stays once. The source keeps its list. The number
    // of pages added.
    int AddPagesFrom(const CQelTabPanelBase& source, bool visibleOnly);
    // Moves every page of the source panel here (the pages keep their
    // order and leave the source), with the source's share and active
    // page; with select the active page is selected here.
    void TakeOverPages(CQelTabPanelBase& source, bool select);

    // Operations handed to the pages.
    void NotifyPages(int code, int value);
    void SetPagesParent(HWND window);
    virtual bool UpdatePages(int a, int b);
    bool ForwardToActivePage(int a, int b, int c);
    void SetPagesOrientation(int value);
    // The first page whose content holds the screen point (activeOnly:
    // the active page only).
    IQelWorkspacePage* PageAtScreenPoint(POINT screen, bool activeOnly);
    IQelWorkspacePage* PageTabAtScreenPoint(POINT screen);

    // The pane's visibility in its stack: a panel with a visible page.
    bool IsPaneVisible() const { return HasVisiblePage(); }
    int GetSize() const { return m_size; }
    void SetSize(int value) { m_size = value; }
    RECT GetRect() const { return m_rect; }
    void SetRectOnly(const RECT& rect) { m_rect = rect; }
    RECT GetTitleRect() const;
    RECT GetTabStripRect() const { return m_tabStripRect; }
    void SetTabStripRect(const RECT& rect) { m_tabStripRect = rect; }
    RECT GetContentRect() const { return m_contentRect; }
    RECT GetTabRect(int index) const;
    // The tab strip: the first page's tab height with the margins; 0
    // without pages.
    int GetTabStripHeight();
    int GetTabColumnWidth() const;
    // The page whose tab holds the point (client coordinates); null when none.
    IQelWorkspacePage* PageTabAt(POINT point) const;
    bool HeaderHitTest(POINT point) const;
    void SetFirstPane(bool first) { m_first = first; }
    bool IsFirstPane() const { return m_first; }
    // The caption of the active page: the title strip's text.
    void SetCaption(const std::u16string& caption);
    std::u16string GetCaption() const;
    CQelPaneStack* GetHost() const { return m_host; }
    CQelWorkspaceTitleBar* GetTitleBar() const { return m_titleBar.get(); }
    IQelTaskPaneDockBar* GetDockBar() const { return m_dockBar; }
    IQelWorkspacePanelSite* GetSite() const { return m_site; }
    int GetWorkspaceType() const;
    // The window the panel paints into.
    virtual HWND GetPaintWindow() const;
    DWORD GetStateBits() const { return m_flags & (kLayoutValid | kSecondState); }
    void SetStateBits(DWORD bits) { m_flags = (m_flags & ~(kLayoutValid | kSecondState)) | bits; }
    bool IsLayoutValid() const { return (m_flags & kLayoutValid) != 0; }
    void SetLayoutValid(bool valid)
    {
        m_flags = valid ? (m_flags | kLayoutValid) : (m_flags & ~kLayoutValid);
    }
    void InvalidateTabStrip();

    // The sliding panel's window operations (nothing for the docked panel).
    virtual int HideOrGetState();
    virtual void ToggleSliding() {}
    virtual void HideSliding(bool deactivate) { (void)deactivate; }

    // The tab drag loop of the active page.
    void DragTab();

    // Stores or loads the title, the flags, the share, each page's id and
    // own state and the active page's position: pages come from the
    // resolver by id. False for a record that cannot be read, an id
    // without a page or a page whose state does not read.
    bool Serialize(CQelBarArchive& archive, IQelWorkspacePage* (*resolve)(void* context, int id),
                   void* context);
    static constexpr int kMaxStoredPages = 256;
    static constexpr int kDefaultTabHeight = 22;

protected:
    // Lays the tabs out in the strip (the first visible page made active
    // when none is).
    virtual void LayoutTabs(const RECT& strip);
    // The hover: hot tab, tooltip, content moves to the active page.
    virtual void OnHover(const CQelFrameItemMsg& msg);
    bool OnClick(const CQelFrameItemMsg& msg);
    // The tab's preferred size (the page's, else the tab text measured).
    SIZE TabSizeOf(IQelWorkspacePage* page) const;
    void DrawTabs(CHDrawCtx& ctx, const RECT& strip);
    void DrawStandardTab(CHDrawCtx& ctx, IQelWorkspacePage* page, const RECT& tab, bool active, bool hot);
    // The dock state (2 when the panel has no dock bar).
    int DockState() const;
    int DockSide() const;
    bool IsAutoHide() const;
    // Activation without the variant's extension.
    bool ActivateBase(IQelWorkspacePage* page);
    void SetActive(IQelWorkspacePage* page);
    void ShowTabTooltip(IQelWorkspacePage* page, const RECT& tab, DWORD flags);
    std::vector<RECT>& TabRects() { return m_tabRects; }
    const std::vector<IQelWorkspacePage*>& Pages() const { return m_pages; }
    void SetHotOnly(IQelWorkspacePage* page) { m_hot = page; }
    void SetContentRectOnly(const RECT& rect) { m_contentRect = rect; }

    std::unique_ptr<CQelWorkspaceTitleBar> m_titleBar;

private:
    void Forget(IQelWorkspacePage* page);

    CQelPaneStack* m_host;
    IQelTaskPaneDockBar* m_dockBar;
    IQelWorkspacePanelSite* m_site;
    std::vector<IQelWorkspacePage*> m_pages;
    std::vector<RECT> m_tabRects;
    std::vector<int> m_history;
    IQelWorkspacePage* m_active = nullptr;
    IQelWorkspacePage* m_hot = nullptr;
    std::u16string m_caption;
    RECT m_rect{};
    RECT m_tabStripRect{};
    RECT m_contentRect{};
    int m_size = 1000;
    DWORD m_flags = 0;
    bool m_first = false;
};

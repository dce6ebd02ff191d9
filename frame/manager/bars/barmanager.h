// CQelFrameBarManager: the frame's single authority over what docks around
// its client area. It owns the dock sites, one per frame edge with rows of
// bars (CQelDockSites), the bars themselves (its bar registry), and the
// registered toolbar sets with the current one (CQelToolbarSets), and
// computes the frame's layout: the top site, then the status bar and the
// bottom site, then the left and right sites between them; the view takes
// what is left (GetDockClientRect). It routes the frame's mouse messages to
// the bar under the pointer, keeps the hot and pressed items, runs the
// command-state pass over its bars and paints the sites.
#pragma once

#include "foundation/string/qelstring.h"
#include "frame/core/frameapp.h"
#include "frame/core/framebarsite.h"
#include "frame/manager/bars/barregistry.h"
#include "frame/manager/bars/docksites.h"
#include "frame/manager/bars/floatingwindows.h"
#include "frame/manager/bars/toolbarsetrecords.h"
#include "frame/manager/docking/dockingpanes.h"
#include "frame/manager/workspace/workspacehost.h"
#include "frame/manager/workspace/workspacetype.h"
#include "frame/menus/openpopups.h"
#include "frame/panes/dock/docksite.h"
#include "frame/panes/floating/floatingbarwnd.h"
#include "frame/panes/floating/taskpagewnd.h"
#include "frame/panes/taskpane/taskpanetoolbar.h"
#include "frame/panes/workspace/customizecontext.h"
#include "frame/toolbox/tabcontroller.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CHDrawCtx;
class CQelToolBar;
class CQelContextMenuSet;
class CQelRecentUseLists;
class CQelRecentUseProvider;
class CQelWorkspace;
class CQelFrameCtrlItem;
class IQelItemVisitor;

// What the manager needs of its frame.
class IQelBarManagerFrame
{
public:
    virtual HWND GetWindow() = 0;
    virtual IQelFrameSite* GetFrameSite() = 0;
    // The status bar's part of the layout: its height when it is shown, 0
    // otherwise; it is laid out along the bottom of the rectangle.
    virtual int LayoutStatusBar(const RECT& rect) = 0;
    // The frame's registry key below HKEY_CURRENT_USER (empty: none).
    virtual std::u16string GetRegistryName() = 0;
    // Lays the frame out again (the frame's RecalcFrameLayout).
    virtual void RequestFrameLayout() = 0;
    // The frame's state as the manager's broadcasts and mouse routing ask
    // it: a modal lock, whether it is the application's active frame, its
    // context menu at a client point (false when none opened), the command
    // it takes for a bar or pane id, the state notification after a change,
    // the status bar's share of a key update, and the panes put back into
    // their sides after a default layout.
    virtual bool IsFrameModal() { return false; }
    virtual bool IsActiveFrame() { return true; }
    virtual bool RuzuContextMenuAt(POINT client)
    {
        (void)client;
        return false;
    }
    virtual void FrameCommand(int id) { (void)id; }
    virtual void OnFrameStateChanged() {}
    virtual bool UpdateStatusBar(UINT message, WPARAM wParam, LPARAM lParam)
    {
        (void)message, (void)wParam, (void)lParam;
        return false;
    }
    // The shown status bar ends its mouse tracking.
    virtual void CancelStatusBarTracking() {}
    // The frame's context of the command states (null: none), released
    // through ReleaseCommandUIContext.
    virtual void* CreateCommandUIContext() { return nullptr; }
    virtual void ReleaseCommandUIContext(void* context) { (void)context; }
    // The frame's flag of a size change not yet laid out (set on every
    // size change; the layout clears it).
    virtual bool IsFrameLayoutChanged() { return false; }
    virtual void ClearFrameLayoutChanged() {}
    virtual void ReattachPanes() {}
    // The frame switches to the toolbar set (its tracking ends and its
    // settings are saved before; the state notification runs after); false
    // when the frame leaves that to the manager or the switch failed.
    virtual bool SwitchToolbarSet(const WCHAR* name)
    {
        (void)name;
        return false;
    }
    // Forgets what the frame's customisation kept of the toolbar set it
    // works in (a new default set does not go back to it).
    virtual void ClearToolbarSetCustomRecord() {}
    // The ids of the bars the frame's bars menu lists apart from its set.
    virtual bool IsBarRangeCommand(int id) { return id >= 23680 && id <= 23806; }

protected:
    ~IQelBarManagerFrame() = default;
};

// A function of a command id kept under a key for the frame's control
// items (key 0: the colour source the item factory hands a colour grid).
using QelCommandIdCallback = QelFrameItemCallback;

class CQelFrameBarManager final : public IQelFrameBarManager, public IQelDockSiteOwner
{
public:
    explicit CQelFrameBarManager(IQelBarManagerFrame* frame);
    ~CQelFrameBarManager();
    CQelFrameBarManager(const CQelFrameBarManager&) = delete;
    CQelFrameBarManager& operator=(const CQelFrameBarManager&) = delete;

    // IQelFrameBarManager (what bars and items see).
    HWND GetWindow() override;
    IQelMenuTracker* GetMenuTracker() override { return &m_tracker; }
    IQelFrameSite* GetFrameSite() override;
    IQelFrameBar* GetBar(int id) override;
    IQelTabController* GetTabController() override { return &m_tabs; }
    std::u16string GetToolbarSetKey() override { return m_toolbarSets.GetCurrentKey(FrameRegistryName()); }
    bool IsManagerWindow(HWND window) override;
    // The toolbox pages the menu tab bar and the toolbox show (not owned).
    void SetToolboxPages(const QelToolboxPageRecord* table) { m_tabs.SetPageTable(table); }
    CQelTabController& GetTabs() { return m_tabs; }
    // The frame's owner of the open menus and drop-downs (null until the
    // frame names it): the bars' menus and the chevron's list open there.
    IQelPopupOwner* GetPopupOwner() override { return m_tracker.owner; }
    // The owner's list of open pop-ups tells the frame when it closed
    // windows on its own.
    void SetPopupOwner(IQelPopupOwner* owner);

    // IQelDockSiteOwner.
    HWND GetFrameWindow() override { return GetWindow(); }
    RECT GetSiteRect(int side) override { return m_docks.GetRect(side); }
    void SetMouseBar(CQelToolBar* bar) override;
    RECT GetOwnerRect() override { return GetLayoutRect(); }
    // Asks the frame (false without a frame).
    bool IsBarShrinkEnabled() override;
    // The frame's bar-shrinking option was switched: switched on, every dock
    // row too short for its bars shrinks them at once; the frame is laid
    // out again either way. No frame of this program switches the option.
    void OnBarShrinkChanged(bool on);

    // Layout: the sites around the rectangle, the status bar at its bottom.
    void RecalcLayout(const RECT& rect);
    void RequestLayout() override;
    RECT GetLayoutRect() const { return m_docks.GetLayoutRect(); }
    // The area between the sites, and that less the extra margins.
    RECT GetDockClientRect() { return m_docks.GetDocumentRect(); }
    RECT GetFreeClientRect() { return m_docks.GetFreeRect(); }
    RECT GetExtraMargins() const { return m_docks.GetMargins(); }
    void SetExtraMargins(const RECT& margins) { m_docks.SetMargins(margins); }
    SIZE GetMinFrameSize();
    CQelDockSite* GetDockSite(int side) { return m_docks.Get(side); }
    bool GetDockSiteRect(int side, RECT* out) const { return m_docks.GetRect(side, out); }
    bool AnySiteContains(POINT clientPoint) const { return m_docks.AnyContains(clientPoint); }
    // Docks the bar where the current set's default layout puts it (off
    // its floating window or its row): Reset's place. False for a bar the
    // set does not have.
    bool ReturnBarToDefaultPlace(int id);

    // Painting of every site.
    void Draw(CHDrawCtx& ctx) { m_docks.Draw(ctx); }

    // Mouse routing: true when a bar took the message (or the pointer is
    // over a bar).
    bool OnBarMouseMessage(const CQelFrameItemMsg& msg);
    void CancelTracking();
    CQelFrameCtrlItem* GetHotItem() const { return m_hotItem; }
    // The pane container that is the hot item (the pointer over a pane
    // window, or the side a docked pane window's panes went to); null when
    // an item of a bar or nothing is.
    CQelPaneContainer* GetHotPaneContainer() const { return m_hotContainer; }

    // Toolbar sets.
    bool RegisterToolbarSet(const WCHAR* name, const QelBarDescriptor* table, const void* workspaceTable,
                            int extraValue)
    {
        return m_toolbarSets.Register(name, table, workspaceTable, extraValue);
    }
    int CountUsableToolbarSets() const { return m_toolbarSets.CountUsable(); }
    bool SetCurrentToolbarSet(const WCHAR* name);
    // Switches to the set: the open pop-ups close, the layout of the set
    // left is saved and its bars go, the new set's stored layout is loaded
    // (its own layout when none was stored); false when there is no such set
    // or it is current already. Setting a current or default set (below)
    // updates the toolbox flag.
    bool SelectToolbarSet(const WCHAR* name);
    const QelToolbarSetRecord* GetCurrentToolbarSet() const { return m_toolbarSets.GetCurrent(); }
    // The frame's switch to a set (SelectToolbarSet when the frame has
    // none of its own), and its customisation record of the set left.
    bool SwitchFrameToolbarSet(const WCHAR* name)
    {
        return (m_frame && m_frame->SwitchToolbarSet(name)) || SelectToolbarSet(name);
    }
    void ClearToolbarSetCustomRecord()
    {
        if (m_frame) m_frame->ClearToolbarSetCustomRecord();
    }
    // The user's default set, looked up once and never written here: the
    // settings value "DefaultToolbarSet"; else the built-in set whose theme
    // entry's key name the run's text option "DefaultToolbarSet" gives; else
    // the first built-in set that may be chosen and that a theme set lists,
    // else the first that may be chosen; without built-in sets the first
    // registered set with bars shown; else "DefaultSet".
    std::u16string GetDefaultToolbarSet() { return m_toolbarSets.GetDefault(FrameRegistryName()); }
    // The program's built-in toolbar sets (static records, not owned) and
    // whether the theme sets list one, as the start-up registration hands
    // them.
    void SetBuiltinToolbarSets(const QelBuiltinToolbarSet* rows, size_t count, QelThemeSetFilter listed)
    {
        m_toolbarSets.SetBuiltin(rows, count, std::move(listed));
    }
    bool SetDefaultToolbarSet(const WCHAR* name);
    // The built-in remap and style tables of the program's sets (not
    // owned; null: none). MapCommandId answers the id shown in the current
    // set for a command; GetToolbarStyle the style of the default set.
    void SetToolbarSetTables(const QelToolbarSetRemap* remap, size_t remapCount,
                             const QelToolbarStyleEntry* styles, size_t styleCount)
    {
        m_toolbarSets.SetTables(remap, remapCount, styles, styleCount);
    }
    int MapCommandId(int id) const { return m_toolbarSets.MapCommandId(id); }
    int MapMenuKey(int key) override { return MapCommandId(key); }
    int GetToolbarStyle() { return m_toolbarSets.GetToolbarStyle(FrameRegistryName()); }
    // The frame's own context menus, kept for the user to change and saved
    // under the frame's key; made on the first request.
    CQelContextMenuSet* GetMenuHost();
    bool IsBarInCurrentSet(int id) const { return FindBarDescriptor(id) != nullptr; }
    bool GetBarCaption(int id, CQelStringW& out) const { return m_toolbarSets.GetBarCaption(id, out); }
    bool GetBuiltInBarName(int id, std::u16string& out) override;
    const QelBarDescriptor* FindBarDescriptor(int id) const { return m_toolbarSets.FindBarDescriptor(id); }

    // Bars.
    CQelBarRegistry& GetBars() { return m_bars; }
    CQelToolBar* GetOrCreateBar(int id);
    // The bar with the id, else a new one of the kind and side with option
    // word 4.
    CQelToolBar* GetOrCreateBarOfKind(int kind, int id, int dockSide);
    static constexpr int kNewBarOptionWord = 4;
    CQelToolBar* FindBarByName(const WCHAR* name) const { return m_bars.FindBarByName(name); }
    CQelToolBar* GetBarAt(int index) const { return m_bars.GetBarAt(index); }
    // Places the bars of the table that are visible by default: each in a
    // row of its side, joining the previous bar's row when its style asks.
    void BuildDefaultDockLayout(const QelBarDescriptor* table);
    // Shows or hides a bar: a floating bar in its window again (placed off
    // the other floating windows), a bar of style 0x40 floating the first
    // time, any other docked at its side. False when there is no such bar,
    // its side refuses it, or a bar to hide is neither floating nor docked;
    // otherwise the frame window is sent kBarShownMessage (the bar's id, 1
    // shown or 0 hidden).
    bool RuzuBar(int id, bool ruzu) override;
    static constexpr UINT kBarShownMessage = CQelFloatingBarWnd::kBarShownMessage;
    bool DestroyBar(int id);
    void DestroyAllBars();
    // The bar that takes the keyboard menu mode: the first menu-style bar,
    // else the first docked bar.
    CQelToolBar* QueryMenuBar();
    // A key of the keyboard menu mode went to a menu-style bar that took it.
    bool MenuBarAccelerator(WCHAR key);
    CQelToolBar* HitTestBars(POINT clientPoint) const { return m_bars.HitTestDockedBars(clientPoint); }
    // The command-state pass over every docked bar.
    void RefreshBars(IQelItemVisitor* visitor);

    // The bars' context menu (a right click on a bar): one entry per bar of
    // the current set that has a caption and may be listed, checked while
    // the bar is shown; choosing one shows or hides that bar. It opens at
    // the screen point through the pop-up owner; false when it cannot.
    bool OpenBarsMenu(POINT screen);
    // An entry the bars' menu ends with, after a separator (the frame's
    // customisation command); command 0: none.
    void SetBarsMenuExtra(int command, std::u16string text)
    {
        m_barsMenuExtra = command;
        m_barsMenuExtraText = std::move(text);
    }
    // The customisation context: the user's workspaces and the item last
    // right-clicked (a right click on a bar's item that opens the bars' menu
    // notes it).
    CQelCustomizeContext& GetCustomizeContext() { return m_customize; }
    // The frame's command "add to the workspace" (kQelAddToWorkspaceCommand):
    // the right-clicked item's command goes into the user workspace; false
    // when nothing was added. A toolbox showing the workspace shows the new
    // item at once.
    bool AddCommandToWorkspace()
    {
        if (!m_customize.AddClickedCommand(GetWindow())) return false;
        m_tabs.OnWorkspaceChanged();
        return true;
    }
    std::u16string GetBarsMenuExtraText() const { return m_barsMenuExtraText; }
    // A menu of the entries (command id and text; id 1 a separator) at the
    // screen point through the pop-up owner: a bar's entry is checked
    // while the bar shows, a pane's while the pane does. False when it
    // cannot open.
    bool OpenEntryMenu(POINT screen, const std::vector<std::pair<int, std::u16string>>& entries);
    // Whether the program registered built-in toolbar sets.
    bool HasBuiltinToolbarSets() const { return m_toolbarSets.HasBuiltin(); }
    // The bar takes its items of the current set again and is laid out;
    // false for a bar the set does not have or that is not shown.
    bool ResetBar(int id);
    // A command of the bars' menu (the bar's id): shows the bar when it is
    // hidden, hides it when shown; false for an id of no bar of the set.
    bool OnBarCommand(int id);

    // Stores the dock layout (the bars, then the sites of the four sides)
    // into the archive's stream, or loads it. A layout that cannot be read
    // leaves the default layout of the current set in place; false then.
    bool SerializeDockLayout(CQelBarArchive& archive);

    // Floating bars: a bar in a tool window of its own beside the frame.
    // FloatBar takes a docked (or hidden) bar out of its row into a new
    // floating window at the screen point (startMoving: the window follows
    // the pointer at once); false for a bar that never floats (style 0x200).
    bool FloatBar(CQelToolBar* bar, POINT screen, bool startMoving)
    {
        return m_floating.FloatBar(bar, screen, startMoving);
    }
    // Docks a floating bar at its side again and closes its window.
    bool DockFloatingBar(CQelToolBar* bar) { return m_floating.DockBack(bar); }
    // The bars made of the entries torn off a drop-down: a command bar of the
    // id with only its gripper and chevron, kept hidden until floated.
    IQelFrameBar* CreateTearOffBar(int id, const WCHAR* caption) override;
    bool FloatTearOffBar(IQelFrameBar* bar, POINT screen, int width) override
    {
        return m_floating.FloatTearOffBar(bar, screen, width);
    }
    CQelFloatingBarWnd* FindFloatingBarWnd(const CQelToolBar* bar) const
    {
        return m_floating.FindBarWindow(bar);
    }
    int GetFloatingBarCount() const { return m_floating.GetBarWindowCount(); }
    CQelFloatingBarWnd* GetFloatingBarAt(int index) const { return m_floating.GetBarWindowAt(index); }
    // The pointer lets go of a bar that leaves its row for a window: it is
    // neither the bar under the mouse nor the pressed one any more, and no
    // item is hot.
    void ReleaseBar(CQelToolBar* bar);
    // With the frame's activation: hiding (once) takes away the floating
    // bar windows but those of style 0x400 and the focus window, showing
    // brings back those it took.
    void RuzuFloatingBarFrames(bool ruzu) { m_floating.RuzuBarWindows(ruzu); }
    // Shows or hides every floating bar window with the frame window.
    void ShowFloatingBarFrames(bool show) { m_floating.ShowBarWindows(show); }
    // Where a new floating window goes: below the frame's top-left corner,
    // under the floating windows that already stand there.
    POINT GetDefaultFloatPosition() const { return m_floating.GetDefaultPosition(); }
    // The drag of a docked bar by its gripper.
    bool TrackBarDrag(IQelFrameBar* bar, const CQelFrameItemMsg& press) override;
    // The docking panes: the pane list, each side's pane container and the
    // floating frames the containers float in. The viewer registers no
    // docking pane. FloatPane has one caller: a task-pane bar dragged off
    // its row (TrackBarDrag) floats the pane container of the side it is
    // docked on, when that container holds panes, in a new floating frame
    // that follows the pointer; the bar stays in its row and its drag ends.
    // In this program that container is always empty (no docking pane) and
    // no bar is a task-pane bar.
    CQelDockingPanes& GetDockingPanes() { return m_docking; }
    CQelPaneManager& GetPaneManager() { return m_docking.GetPaneManager(); }
    IQelDockingPane* FindPane(int id) const { return m_docking.FindPane(id); }
    CQelPaneContainer* GetSitePaneContainer(int side) { return m_docking.GetSitePaneContainer(side); }
    bool FloatPane(CQelPaneContainer* container, const RECT& initialRect, bool startMove)
    {
        return m_docking.FloatPane(container, initialRect, startMove);
    }
    bool RuzuPane(int id, bool ruzu, int param) { return m_docking.RuzuPane(id, ruzu, param); }
    // The frame's panes each handed to the container of its side (after a
    // default layout was built, for a program with built-in sets).
    void ReattachPanesToSites() { m_docking.ReattachPanesToSites(); }

    // Broadcasts. RelayToSites reaches the bars of every dock site and the
    // sides' pane containers; BroadcastToBars every shown bar and then the
    // open pop-ups; UpdateBars hands a key to the shown docked bars (a bar
    // in its keyboard mode takes it) and then to the status bar.
    void RelayToSites(int code, LPARAM value);
    // No caller in this program: it broadcasts no setting to its bars.
    void BroadcastToBars(int code, LPARAM value);
    bool UpdateBars(UINT message, WPARAM wParam, LPARAM lParam);
    // Every shown bar takes the frame's modal mode (1 on, 0 off).
    void SetBarsMode(int mode);
    int GetBarsMode() const { return m_barsMode; }
    // Every shown bar but the one given closes its open pop-ups. No caller
    // in this program.
    void NotifyBarsExcept(CQelToolBar* except);
    // A new context of the frame's commands reaches the bars, the panes,
    // the menu bar's buttons and the open pop-ups. No caller in this
    // program: the viewer's commands have one context.
    void OnContextChanged(void* context);
    // The bars whose id the frame's bar range accepts (in id order).
    std::vector<CQelToolBar*> CollectFrameBars();
    // Every bar's id, as a command, to the frame.
    void ReportBarIds();
    // The open pop-up windows of the frame (null until the frame names its
    // pop-up owner).
    CQelWorkspace* GetWorkspace();

    // The floating windows keep looking active while the frame is (all but
    // the window given), and follow the frame's enabled state: a disabled
    // frame hides its floating bars (all but those of style 0x800 and the
    // focus window) and disables its pane windows until it is enabled.
    void KeepFloatingFramesActive(HWND except);
    // A floating window was activated: the frame window and every floating
    // window are told to look active (WM_NCACTIVATE with 1).
    void ActivateFloatingWindows();
    void SyncFloatingWithFrameEnabled();

    // Stores the current set's layout, takes the bars down and loads the
    // layout stored under the name (the current set's when none is given).
    // No caller in this program.
    bool ReloadDockLayout(const WCHAR* name = nullptr);
    // A bar shown for a while (style 0x400, mode 2, outside the default
    // layout) leaves its row. No caller in this program: no viewer bar has
    // that style.
    bool HideTransientBar(int id);
    static constexpr DWORD kTransientBarStyle = 0x400;
    // The user's own bars: a floating one (its id, -1 when none could be
    // had) and one docked in a new row at the top. No caller in this
    // program (the customisation sheet's New toolbar makes its own bars).
    int CreateFloatingUserBar(const WCHAR* caption, int id);
    CQelToolBar* CreateDockedUserBar(const WCHAR* caption, int id);
    static constexpr int kUserBarItems[] = {24192, 24193, 0};
    // The item of the bar (found or made from the set) takes the state
    // bits (QEL_ITEM_STATE_*); false without such a bar or item. No caller
    // in this program.
    bool SetBarItemState(int barId, CQelFrameCtrlItem* item, DWORD state);
    // Paints what waits to be painted in the frame window, its visible
    // child windows, its floating bar windows and its pane windows now.
    void UpdateAllWindows();
    // Paints all of those windows again (a change of the skin or of the
    // bars): everything is marked for painting, then painted now.
    void RepaintAllWindows();
    // The skin's value to the sites' bars and the pane windows; the
    // settings value to the open pop-ups.
    void ApplySkin();
    void ApplySettings(int value);
    // The dock site whose rectangle holds the screen point; null when none.
    // No caller in this program (a dragged bar asks FindDockSiteAt).
    CQelDockSite* HitTestSites(POINT screen);
    // The bars menu's entries: one per bar of the current set that may be
    // listed (all: every bar but menu bars), then one per bar of the
    // frame's bar range; each entry's command is the bar's id.
    void CollectSetMenuItems(std::vector<std::pair<int, std::u16string>>& list, bool all);
    void CollectBarMenuItems(std::vector<std::pair<int, std::u16string>>& list, bool all);
    // The pressed bar (the one that took the left button) and the one
    // pressed before it.
    void SetPressedItem(CQelToolBar* bar);
    void SetPreviousPressedItem(CQelToolBar* bar) { m_previousPressed = bar; }
    CQelToolBar* GetPressedItem() const { return m_captureBar; }
    CQelToolBar* GetPreviousPressedItem() const { return m_previousPressed; }
    void SetLayoutSuspended(bool on) { m_layoutSuspended = on; }
    bool IsLayoutSuspended() const { return m_layoutSuspended; }
    // 1 when the current set's first toolbox row has style bit 31; left as
    // it is for a set without workspace table.
    int GetToolboxFlag() const { return m_toolboxFlag; }
    void SetToolboxFlag(int value) { m_toolboxFlag = value; }
    // The galleries' recently used entries (made on the first request,
    // kept under the frame's settings key).
    CQelRecentUseLists& GetRecentUseLists();
    // The galleries' provider over those lists (made with them).
    IQelGroupPickerProvider* GetGroupPickerProvider() override;
    // The pane object that has the keyboard (the docked task pane's stack
    // after a press on it).
    void SetActiveObject(void* object) override { m_paneHost.SetActiveObject(object); }
    bool HasMenuBar();
    // The holder the toolbox bar stands in (made with the bar for the
    // workspace's orientation); null without a toolbox bar.
    CQelToolboxHolder* GetToolboxHolder() const { return m_toolboxHolder.get(); }

    // The task pane (a bar of kind QEL_BAR_TASKPANE) and the floating
    // windows of the pages torn off it. The pages come from the source the
    // frame gives (by page id).
    void SetTaskPageSource(std::function<IQelWorkspacePage*(int id)> source)
    {
        m_taskPages = std::move(source);
    }
    CQelTaskPaneToolBar* FindTaskPaneBar() const;
    // A window for the page at the screen rectangle (following the pointer
    // with startMoving); null when none could be made.
    CQelFloatingPaneWnd* FloatTaskPage(IQelWorkspacePage* page, const RECT& screen, bool startMoving)
    {
        return m_floating.FloatPage(page, screen, startMoving);
    }
    // Where the window of a page torn off the stack goes, from the page's
    // rectangle there (screen): a page of a floating stack comes left by
    // half its width and up by the frame's top margin (its window does not
    // cover the one it left), and on the side the page is docked on the
    // window stays inside the stack's content. The kept rectangle of the
    // window (its frame's margins included).
    static RECT TornOffPageRect(const CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen);
    int GetFloatingPaneCount() const { return m_floating.GetPaneWindowCount(); }
    CQelFloatingPaneWnd* GetFloatingPaneAt(int index) const { return m_floating.GetPaneWindowAt(index); }
    static constexpr int kMaxStoredFloatingPanes = 64;
    // What the menu bar shows per context.
    CQelWorkspaceHost& GetWorkspaceHost() { return m_workspaceHost; }

    // The dock layout in the settings store, per toolbar set: the record
    // of SerializeDockLayout split into pieces under the frame's registry
    // key. Saving is refused (false) until a load was tried, so a stored
    // layout is never overwritten unread. A record that is missing, too
    // large, unreadable or damaged makes the load build the current set's
    // default layout (false then).
    // A load under a name (in place of the current set's) leaves the present
    // layout when nothing was stored under it, and answers true.
    bool SaveDockLayout();
    bool LoadDockLayout(const WCHAR* name = nullptr);
    // Takes every bar down and deletes it (the sites' rows, the floating
    // bar windows); the pane windows stay.
    void ResetDockLayout();
    std::u16string GetDockLayoutKey(const WCHAR* name = nullptr) const;
    static constexpr DWORD kLayoutPieceSize = 16300;
    static constexpr DWORD kMaxLayoutSize = 4u << 20;
    static constexpr int kMaxStoredFloatingBars = 256;

    // The workspace's orientation (horizontal or vertical); every
    // orientation keeps its own stored dock layout. Changing it stores the
    // present layout, takes the bars down and loads the new orientation's.
    CQelWorkspaceType& GetWorkspaceType() { return m_workspace; }
    int GetWorkspaceOrientation() { return m_workspace.GetOrientation(); }
    [[nodiscard]] bool SetWorkspaceOrientation(int orientation)
    {
        return m_workspace.SetOrientation(orientation);
    }
    bool ChangeWorkspaceOrientation(int orientation) { return m_workspace.ChangeOrientation(orientation); }

    // Control items made for the bars; a typed request above 44 gets none.
    // The callbacks by key are what the frame answers its item factory.
    std::unique_ptr<CQelFrameCtrlItem> CreateControlItem(int commandId);
    std::unique_ptr<CQelFrameCtrlItem> CreateControlItemEx(int commandId, int itemType);
    void SetCallback(int key, QelCommandIdCallback callback);
    const QelCommandIdCallback* GetCallback(int key) const;

private:
    // The open menus as the bars see them: those of the pop-up owner.
    struct Tracker final : IQelMenuTracker
    {
        bool IsMenuOpen() override;
        void EndTracking() override;
        void OnSlidingToolboxClosed() override;
        IQelPopupOwner* owner = nullptr;
    };

    void SetHotItem(CQelFrameCtrlItem* item);
    // Floating windows.
    class XFloatingHost final : public IQelFloatingBarHost
    {
    public:
        explicit XFloatingHost(CQelFrameBarManager* owner) : m_owner(owner) {}
        HWND GetFrameWindow() override { return m_owner->GetWindow(); }
        IQelFrameBarManager* GetBarManagerFace() override { return m_owner; }
        IQelFrameSite* GetFloatFrameSite() override { return m_owner->GetFrameSite(); }
        void UpdateAllWindows() override { m_owner->UpdateAllWindows(); }
        void ActivateFloatingWindows() override { m_owner->ActivateFloatingWindows(); }
        bool DropFloatingBar(CQelFloatingBarWnd* window, POINT screen) override;
        bool IsOverDockSite(POINT screen) override;
        bool IsInsideLayout(POINT screen) override;
        void ReturnFocusToView() override;
        void DockBarBack(CQelFloatingBarWnd* window) override;
        void OnFloatingBarClosed(CQelFloatingBarWnd* window) override;
        void OnFloatingWindowDestroyed(CQelFloatingBarWnd* window) override;

    private:
        CQelFrameBarManager* m_owner;
    };
    // What a change of the workspace's orientation asks of the manager.
    class XWorkspaceOwner final : public IQelWorkspaceOwner
    {
    public:
        explicit XWorkspaceOwner(CQelFrameBarManager* owner) : m_owner(owner) {}
        std::u16string GetWorkspaceRegistryName() override;
        bool SaveWorkspaceDockLayout() override { return m_owner->SaveDockLayout(); }
        void DestroyWorkspaceBars() override { m_owner->DestroyAllBars(); }
        bool LoadWorkspaceDockLayout() override { return m_owner->LoadDockLayout(); }
        bool RelayoutWorkspace() override;

    private:
        CQelFrameBarManager* m_owner;
    };
    // The floating pane windows' host and the docked task pane's page host.
    class XPaneHost final : public IQelFloatingPaneHost, public IQelTaskPanePageHost
    {
    public:
        explicit XPaneHost(CQelFrameBarManager* owner) : m_owner(owner) {}
        HWND GetFrameWindow() override { return m_owner->GetWindow(); }
        std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override;
        IQelWorkspacePage* FindPage(int id) override { return FindTaskPage(id); }
        int GetWorkspaceType() override { return m_owner->m_workspace.IsVertical() ? 1 : 0; }
        CQelPaneStack* FindFloatingStackAt(CQelPaneStack* own, POINT screen) override;
        CQelPaneStack* FindTaskPaneStackAt(POINT screen) override;
        void OnStackChanged(CQelPaneStack* stack) override;
        void DockStackBack(CQelFloatingPaneWnd* window, bool select) override;
        IQelFrameSite* GetFloatFrameSite() override { return m_owner->GetFrameSite(); }
        void UpdateAllWindows() override { m_owner->UpdateAllWindows(); }
        void ActivateFloatingWindows() override { m_owner->ActivateFloatingWindows(); }
        void OnFloatingPaneWindowDestroyed(CQelFloatingPaneWnd* window) override;
        bool FloatPage(CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen,
                       bool startMoving) override
        {
            return FloatTaskPage(from, page, screen, startMoving);
        }
        // IQelTaskPanePageHost.
        IQelWorkspacePage* FindTaskPage(int id) override;
        bool FloatTaskPage(CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen,
                           bool startMoving) override;
        int GetTaskPaneWorkspaceType() override { return GetWorkspaceType(); }

    private:
        CQelFrameBarManager* m_owner;
    };
    // The frame as the list of open pop-ups sees it.
    class XPopupListOwner final : public IQelPopupListOwner
    {
    public:
        explicit XPopupListOwner(CQelFrameBarManager* owner) : m_owner(owner) {}
        void OnFrameStateChanged() override
        {
            if (m_owner->m_frame) m_owner->m_frame->OnFrameStateChanged();
        }

    private:
        CQelFrameBarManager* m_owner;
    };
    XPopupListOwner m_popupListOwner{this};
    // The workspace host's view of the bars.
    class XWorkspaceHostOwner final : public IQelWorkspaceHostOwner
    {
    public:
        explicit XWorkspaceHostOwner(CQelFrameBarManager* owner) : m_owner(owner) {}
        bool HasBar(int id) override;
        int GetBarKind(int id) override;
        bool IsBarShown(int id) override;
        void RuzuBar(int id, bool ruzu) override;
        bool BarHasFocus(int id) override;
        bool HasBarObject(int id) override;
        void UpdateContext(CQelWorkspaceHost& host) override;
        std::vector<int> GetRowCommands(int id) override;
        void SetMenuBarButtons(const std::vector<int>& commands) override;
        void RefreshBar(int id) override;
        bool HasOpenWindows() override;
        void RequestLayout() override { m_owner->RequestLayout(); }
        bool CreateCompanionWindow(const RECT& rect) override;
        void DestroyCompanionWindow() override;
        bool HasCompanionWindow() override;
        bool IsCompanionWindowVisible() override;
        void RuzuCompanionWindow(bool ruzu) override;
        void MoveCompanionWindow(const RECT& rect) override;
        void ResetCompanionWindow() override;
        RECT ClientToScreenRect(const RECT& rect) override;

    private:
        CQelFloatingBarWnd* Window();
        CQelFrameBarManager* m_owner;
    };
    void AttachTaskPane(CQelToolBar* bar);
    // The floating pane windows' part of the layout record: the windows of
    // task pages and the floating frames of docking panes (their side,
    // shown state, mode, window place and panes by id).
    bool SerializeFloatingPanes(CQelBarArchive& archive);
    // The site whose drop area holds the screen point; null when none.
    CQelDockSite* FindDockSiteAt(POINT screen);
    bool DockBarAt(CQelToolBar* bar, CQelDockSite* site, int offset);
    bool SerializeFloatingBars(CQelBarArchive& archive);
    bool m_loadTried = false;
    // The current set's command table to the workspace host.
    void HandWorkspaceTable();
    void UpdateToolboxFlag();
    // The frame's registry key (empty without a frame).
    std::u16string FrameRegistryName() const
    {
        return m_frame ? m_frame->GetRegistryName() : std::u16string();
    }
    // The floating windows the enabled state hid.
    std::vector<HWND> m_hiddenByDisable;
    CQelToolBar* m_previousPressed = nullptr;
    bool m_layoutSuspended = false;
    int m_toolboxFlag = 0;
    int m_barsMode = 0;
    std::unique_ptr<CQelRecentUseLists> m_recentUse;
    std::unique_ptr<CQelRecentUseProvider> m_groupProvider;
    std::unique_ptr<CQelToolboxHolder> m_toolboxHolder;

    IQelBarManagerFrame* m_frame;
    Tracker m_tracker;
    CQelDockSites m_docks{this};
    CQelToolbarSets m_toolbarSets;
    CQelBarRegistry m_bars;
    CQelFrameCtrlItem* m_hotItem = nullptr;
    CQelPaneContainer* m_hotContainer = nullptr;
    CQelToolBar* m_mouseBar = nullptr;
    CQelToolBar* m_captureBar = nullptr;
    bool m_statusShown = false;
    std::map<int, QelCommandIdCallback> m_callbacks;
    CQelTabController m_tabs{this, &m_customize};
    std::unique_ptr<CQelFrameCtrlItem> m_barsMenu;
    int m_barsMenuExtra = 0;
    std::u16string m_barsMenuExtraText;
    XFloatingHost m_floatingHost{this};
    // What the docking panes ask of the manager.
    class XDockingPanesOwner final : public IQelDockingPanesOwner
    {
    public:
        explicit XDockingPanesOwner(CQelFrameBarManager* owner) : m_owner(owner) {}
        HWND GetPaneFrameWindow() override { return m_owner->GetWindow(); }
        void RequestPaneLayout() override { m_owner->RequestLayout(); }
        RECT GetPaneLayoutRect() override { return m_owner->GetLayoutRect(); }
        bool IsWorkspaceVertical() override { return m_owner->m_workspace.IsVertical(); }
        void PrepareDockSite(int side) override { m_owner->GetDockSite(side); }
        CQelPaneContainer* GetHotPaneContainer() override { return m_owner->m_hotContainer; }
        void SetHotPaneContainer(CQelPaneContainer* container) override
        {
            m_owner->m_hotContainer = container;
        }

    private:
        CQelFrameBarManager* m_owner;
    };
    XDockingPanesOwner m_dockingOwner{this};
    // Pane ids go to the frame as the bars' ids do.
    CQelDockingPanes m_docking{&m_dockingOwner, [this](int id) {
                                   if (m_frame) m_frame->FrameCommand(id);
                               }};
    XWorkspaceOwner m_workspaceOwner{this};
    CQelWorkspaceType m_workspace{&m_workspaceOwner};
    XPaneHost m_paneHost{this};
    CQelFloatingWindows m_floating{*this, &m_floatingHost, &m_paneHost};
    std::function<IQelWorkspacePage*(int id)> m_taskPages;
    CQelCustomizeContext m_customize;
    XWorkspaceHostOwner m_hostOwner{this};
    CQelWorkspaceHost m_workspaceHost{&m_hostOwner};
    // Last: its items go before anything they may point at.
    std::unique_ptr<CQelContextMenuSet> m_menuHost;
};

// CQelFrame: the base of a main frame window of the frame library. It owns
// the top-level window (platform/ui/window.h), runs the close protocol that
// lets several frames close one after another, keeps the frame's state flags,
// relays out and repaints when the client area changes, and hands painting
// to the derived frame (PaintBars). A derived frame answers messages first
// and chains to ProcessWindowMessage.
//
// The window system draws the caption, the border and the shadow of the
// window here, so the skinned caption and the border painter are not drawn
// by the frame itself.
#pragma once

#include "frame/core/frameapp.h"
#include "frame/manager/customize/workspacepanes.h"
#include "frame/manager/framewindowlist.h"
#include "platform/ui/window.h"

#include <string>
#include <utility>
#include <vector>

class CQelFrameBarManager;
class CQelFrameCtrlItem;
class IQelItemVisitor;

// Who takes the status bar's pane commands ("HCWN_STATUS_PANE_COMMAND").
class IQelStatusPaneHandler
{
public:
    virtual LRESULT OnStatusPaneCommand(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IQelStatusPaneHandler() = default;
};

// The prompt of a command from its string resource: the text between the
// first and the last line feed (empty with fewer than two line feeds).
std::u16string QelCommandPromptFromResource(const std::u16string& resource);

class CQelFrame : public IQelWindowProc,
                  public IQelBaseAppFrame,
                  public CQelDeferredDelete,
                  public IQelWorkspacePanes
{
public:
    // State flags (initially kRuzuTooltips | kRuzuScreenTooltips).
    static constexpr DWORD kModalLock = 0x01;
    static constexpr DWORD kMenuMode = 0x02;
    static constexpr DWORD kMenuCharSeen = 0x04;
    static constexpr DWORD kBarFocus = 0x08;
    static constexpr DWORD kKeepActiveOnce = 0x10;
    static constexpr DWORD kLayoutChanged = 0x20;
    static constexpr DWORD kRuzuTooltips = 0x40;
    static constexpr DWORD kRuzuScreenTooltips = 0x80;

    // Creation states.
    static constexpr int kConstructed = 0;
    static constexpr int kInCreate = 1;
    static constexpr int kCreated = 2;
    static constexpr int kCreatedHidden = 3;

    CQelFrame();
    ~CQelFrame() override;
    CQelFrame(const CQelFrame&) = delete;
    CQelFrame& operator=(const CQelFrame&) = delete;

    // Creates the window hidden (style WS_THICKFRAME) with the client size of
    // the rectangle (empty: the default size); null on failure.
    HWND Create(const RECT& rect);
    HWND GetHwnd() const { return m_hwnd; }

    void SetApp(IQelBaseApp* app) { m_app = app; }
    IQelBaseApp* GetApp() const { return m_app; }
    DWORD GetStateFlags() const { return m_state; }
    void SetStateFlags(DWORD remove, DWORD add) { m_state = (m_state & ~remove) | add; }
    int GetCreationState() const { return m_creationState; }
    void SetCreationState(int state) { m_creationState = state; }
    // The client rectangle the last WM_SIZE reported.
    const RECT& GetLastClientRect() const { return m_lastClient; }

    // The frame's registered messages.
    static UINT FrameCloseMessage();      // "HCWM_FRAME_CLOSE"
    static UINT FrameQueryCloseMessage(); // "HCWM_FRAME_QUERY_CLOSE"
    // Whether a frame of the process is inside its close.
    static bool IsAnyFrameClosing();

    // IQelWindowProc: the derived frame's map first, then the base map;
    // unhandled messages answer 0.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

    // The base frame's message map; TRUE when handled, with its result.
    [[nodiscard]] virtual BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                    LRESULT& result);

    // The frame's bar and dock manager; null for a frame without bars.
    virtual CQelFrameBarManager* GetBarManager() { return nullptr; }
    CQelFrameBarManager* GetFrameBarManager() override { return GetBarManager(); }
    // The visitor of the command-state pass (null: the items keep their
    // states).
    virtual IQelItemVisitor* GetCommandStateVisitor() { return nullptr; }
    // The command-state pass over the docked bars; 1.
    virtual int RefreshCommandUI();
    // Shows the prompt of a command (0: none) where the frame shows prompts.
    virtual void RuzuCommandPrompt(UINT command) { (void)command; }
    virtual void OnFrameStateChanged() {}
    // The menu bar's id; the ids of the bars' show and hide commands; the
    // frame's own command ids.
    static bool IsMenuBarId(int id) { return id == 0x5C00; }
    static bool IsBarRangeCommand(int id) { return id >= 23680 && id <= 23806; }
    static bool IsFrameCommand(int id)
    {
        return (id >= 23040 && id <= 24575) || (id >= 40960 && id <= 45055);
    }
    void SetLayoutChanged(bool changed) { SetStateFlags(kLayoutChanged, changed ? kLayoutChanged : 0); }
    bool IsLayoutChanged() const { return (m_state & kLayoutChanged) != 0; }
    void KeepActiveOnce() { m_state |= kKeepActiveOnce; }
    bool IsModal() const { return (m_state & kModalLock) != 0; }
    void SetModal(bool on);

    // Keyboard menu mode: Alt (or F10) pressed and released alone hands the
    // keys to the menu-style bar, which shows its selection; Esc, a click
    // or Alt again leaves it. Whether the mode changed.
    bool ToggleMenuMode();
    bool IsInMenuMode() const { return (m_state & kMenuMode) != 0; }
    // A key while in menu mode: Left and Right move the selection, Enter
    // and Down run it, Esc leaves, another key tries the bar's mnemonics.
    bool OnMenuModeKey(int key);
    // The frame's part of the message loop's pre-translation (menu mode,
    // Alt alone); TRUE when the message must not be dispatched.
    [[nodiscard]] BOOL PreTranslateFrameMessage(const MSG* msg);

    // ---- Overridables of the base frame with their base behaviour.
    // The frame's key in the settings store; SetRegistryName takes the text
    // without its trailing backslash, then "_" and the resource language's
    // suffix; false for an empty text.
    virtual std::u16string GetRegistryName() { return m_registryName; }
    virtual bool SetRegistryName(const std::u16string& name);
    // The program's key that holds the frame's tooltip settings ("Tooltip"
    // below it); the frame's registry name unless a frame says otherwise.
    virtual std::u16string GetTooltipRegistryKey() { return GetRegistryName(); }
    virtual void SetMenuKeyMode(int mode) { m_menuKeyMode = mode; }
    virtual int GetMenuKeyMode() const { return m_menuKeyMode; }
    virtual void SetMenuKeyParam(int value) { m_menuKeyParam = value; }
    virtual int GetMenuKeyParam() const { return m_menuKeyParam; }
    bool GetRuzuTooltips() const { return (m_state & kRuzuTooltips) != 0; }
    void SetRuzuTooltips(bool on) { SetStateFlags(kRuzuTooltips, on ? kRuzuTooltips : 0); }
    bool GetRuzuScreenTooltips() const { return (m_state & kRuzuScreenTooltips) != 0; }
    void SetRuzuScreenTooltips(bool on) { SetStateFlags(kRuzuScreenTooltips, on ? kRuzuScreenTooltips : 0); }
    // Writes both tooltip flags (1 on, 0 off), or reads them back: a value
    // that is missing leaves its flag as it is. False when a write failed.
    virtual bool SaveTooltipSettings(bool save);

    // Display flags: the system frame (the window system's caption and
    // border in place of the skinned caption item) follows the skin's
    // metric 65570. A change applies the display mode and asks the bars
    // for a layout; whether the flag changed.
    static constexpr DWORD kDisplaySystemFrame = 0x80;
    static constexpr int kSystemFrameMetric = 65570;
    DWORD GetDisplayFlags() const { return m_displayFlags; }
    DWORD GetPreviousDisplayFlags() const { return m_previousDisplayFlags; }
    bool UpdateSystemFrame(int metric);
    // The skin's frame applied to the window again: the window system's frame
    // or none, as the skin's metric says.
    void ApplySkinFrame();
    // After the window was placed from outside (tiled): the frame lays itself
    // out and applies its skin frame again.
    void RelayoutPlacedFrame()
    {
        RecalcFrameLayout();
        ApplySkinFrame();
    }
    // Shows or hides the skinned caption item. The base frame has none: the
    // window system draws the caption here.
    virtual void ShowCaptionItem(bool show) { (void)show; }
    // Shows or hides the caption item, gives the window the system frame's
    // styles or takes them away and switches to the default toolbar set.
    virtual void ApplyDisplayMode();
    // The version code whose windows keep their sizing border without the
    // system frame (9); 0 for other versions.
    virtual int GetVersionCode() const { return 0; }
    // Saves the frame's settings and makes the named set current; 1 when
    // it switched, else 0.
    virtual int SwitchToolbarSet(const WCHAR* name);
    // The dock layout and the tooltip settings; nothing in safe mode. False
    // when something was not saved.
    virtual bool SaveFrameSettings();
    // The frame's own part of the command-state pass for an item: 1 when
    // the frame decided the item's state, 0 when it leaves it to others.
    virtual int UpdateFrameCommandUI(CQelFrameCtrlItem* item);
    // The entries of the bars' menu, pairs of command id and text: one per
    // bar of the current set that may be listed; with extras a separator
    // (command 1) and the customise command follow.
    virtual int FillBarsMenu(std::vector<std::pair<int, std::u16string>>& list, bool extras);
    static constexpr int kCustomizeCommand = 24103;
    // The window-list commands (one per listed frame) and their count.
    static constexpr int kFirstWindowListCommand = 0x5D00;
    static constexpr int kWindowListCommandCount = 9;
    // The entries of the application's window list, the active frame first
    // (none when the application keeps no list), at most the number of
    // window-list commands.
    std::vector<QelWindowListItem> GetWindowListItems();
    // This frame's entry appended to the list: its window, the window's
    // caption and whether it is the application's current frame.
    virtual void AddWindowListItem(std::vector<QelWindowListItem>& list);
    // Brings the entry's frame to the front: it is told it is activated and
    // raised (restored when minimised); false without a window.
    static bool ActivateWindowListItem(const QelWindowListItem& item);
    // A window-list command brings the frame of its entry to the front;
    // false for another command or an entry that does not exist.
    bool RunWindowListCommand(int id);

    // ---- The frame's own commands and messages.
    // The bars' show and hide commands (the bar ids 0x5C00 to 0x5CFF): a
    // shown bar hides, a hidden one shows; false without such a bar.
    static bool IsBarToggleCommand(int id) { return id >= 0x5C00 && id <= 0x5CFF; }
    bool ToggleBarCommand(int id);
    // The menu bar's buttons of the workspace host (23072 to 23295): the
    // command becomes the host's selection and its floating window shows.
    static bool IsWorkspaceCommand(int id) { return id >= 23072 && id <= 23295; }
    bool RunWorkspaceCommand(int id);
    static constexpr int kResetCompanionCommand = 24132;
    static constexpr int kToggleCompanionCommand = 24134;
    // Message 1325: the drag of the bar whose id is in wParam.
    static constexpr UINT kTrackBarDragMessage = 1325;
    // The smallest size of the frame window: its border's margins and 150
    // pixels across, the margins down.
    SIZE GetMinTrackSize();
    static constexpr int kMinTrackWidth = 150;
    // Activation: a disabled frame hands it to the application's most
    // recent frame (or its own modal window); otherwise the floating
    // windows follow the frame and its menu mode ends when it loses it.
    // TRUE when the message was taken.
    BOOL OnActivate(WPARAM wParam, LPARAM lParam);
    // The key messages reach the bars while the frame holds the keyboard
    // for them (and is not in menu mode); TRUE when taken.
    BOOL OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The mouse messages go to the bars once per message (a derived frame
    // that routed a message itself is not routed again); whether a bar
    // took it.
    bool RouteMouseToBars(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The skin changed (the desktop's theme or the program's skin): the
    // first frame reloads the skin and the application refreshes.
    void OnThemeChanged();

    // ---- Overridables of the base frame (more).
    virtual void OnPreCreate() {}
    virtual IQelStatusPaneHandler* GetStatusPaneHandler() { return nullptr; }
    // The context of the command states (null: none); the caller frees it
    // through ReleaseCommandUIContext.
    virtual void* CreateCommandUIContext() { return nullptr; }
    virtual void ReleaseCommandUIContext(void* context) { (void)context; }
    virtual bool IsFullScreen() { return false; }
    // The skin values read at creation: 1, 2 and 3 (0 for another kind).
    int GetSkinValue(int kind) const;
    // The modeless window of the application that is the frame's last
    // active pop-up; null when none.
    virtual HWND GetActiveModelessWindow();
    // The command object's area (five values).
    void SetCommandArea(const int area[5]);
    const int* GetCommandArea() const { return m_commandArea; }
    // Paints the frame and its floating windows now.
    virtual void UpdateFrameWindows();
    // The caption's text (the window system draws the caption: the
    // window's title); empty until set.
    std::u16string GetCaptionText() const { return m_captionText; }
    bool SetCaptionText(const std::u16string& text);
    // The bar-holding keyboard focus: the bars take the keys.
    void FocusFrame();
    // The frame's docking pane by id shown or hidden; false without it.
    virtual bool RuzuFramePane(int id, bool ruzu);
    // The panes go back into their sides (after a default layout, for a
    // program with built-in toolbar sets).
    virtual void ReattachPanes();
    // The panes menu: one checked entry per listed pane; with extras a
    // separator, 24098, 24126, a separator and 24105.
    virtual int FillPaneMenu(std::vector<std::pair<int, std::u16string>>& list, bool extras);
    int GetPaneMenuItems(std::vector<std::pair<int, std::u16string>>& list)
    {
        return FillPaneMenu(list, false);
    }
    int GetBarsMenuItems(std::vector<std::pair<int, std::u16string>>& list)
    {
        return FillBarsMenu(list, false);
    }
    // The bars menu and the panes menu at a screen point (extras unless the
    // run's option "CommonViewer" is set); false when nothing opened.
    virtual bool RuzuBarsMenu(POINT screen);
    virtual bool RuzuPaneMenu(POINT screen, int flags);
    bool RuzuPaneMenuAt(POINT client, int flags);
    // The frame's context menu at a client point: the bars menu, or while
    // modal the run's "CommonViewer" answer (0 when unset).
    virtual int RuzuContextMenuAt(POINT client);
    // The customisation dialog kept by the frame (null: none open), and
    // forgetting it when it closed.
    virtual HWND GetCustomizeDialogWindow() { return nullptr; }
    virtual void ForgetCustomizeDialog() {}
    // The workspace options dialog, run modally on the frame window after
    // any open sliding pane of the left and right sides was finished; its
    // answer (0 without a bar manager or window). No menu of this program
    // lists it.
    virtual int RunBarsDialog();
    // IQelWorkspacePanes: the bar manager's docking panes. Gathering with 1
    // puts the panes on the left side (0), with 0 on the right side (2).
    void ListWorkspacePanes(std::vector<std::pair<int, std::u16string>>& out, int kind) override;
    bool IsPaneVisible(int paneId) override;
    bool IsPaneVisibleByDefault(int paneId) override;
    void SetPaneVisible(int paneId, bool visible, bool redraw) override;
    int CountPanesOnSide(int side) override;
    void GatherPanes(int argument) override;
    // A yes-or-no state of the frame service for the frame commands 24073,
    // 24074 and 24076; false when the frame has none.
    virtual bool GetFrameServiceState(int id, bool& on)
    {
        (void)id, (void)on;
        return false;
    }
    static constexpr int kPaneMenuCommands[3] = {24098, 24126, 24105};

    // IQelBaseAppFrame.
    HWND GetFrameWindow() override { return m_hwnd; }
    UINT GetFrameId() override { return m_frameId; }
    void SetFrameIndex(int index) override { m_frameIndex = index; }
    int GetFrameIndex() const { return m_frameIndex; }
    // The bar manager's callback under the key.
    const QelFrameItemCallback* GetFrameCallback(int key) override;

protected:
    // Overridables: the window class name, the layout after a size change,
    // and the painting of the client area (the paint's device context, the
    // client rectangle, the area to repaint).
    virtual const WCHAR* GetWindowClassName() { return u"QelFrame"; }
    virtual void RecalcFrameLayout() {}
    // The bars' sites paint themselves.
    virtual void PaintBars(HDC dc, const RECT& client, const RECT& paint);
    virtual LRESULT OnCreate();
    LRESULT OnQueryClose();
    LRESULT OnSize(WPARAM kind, LPARAM size);
    LRESULT OnPaint();

private:
    HWND m_hwnd = nullptr;
    IQelBaseApp* m_app = nullptr;
    UINT m_frameId;
    int m_frameIndex = -1;
    int m_creationKind = 1;
    RECT m_lastClient{};
    DWORD m_state = kRuzuTooltips | kRuzuScreenTooltips;
    int m_creationState = kConstructed;
    // Alt was used with a key or a click since it went down.
    bool m_altUsed = false;
    std::u16string m_registryName;
    int m_menuKeyMode = 0;
    int m_menuKeyParam = 0;
    DWORD m_displayFlags = 0;
    DWORD m_previousDisplayFlags = 0;
    bool m_displayApplied = false;
    int m_skinValues[3] = {};
    int m_commandArea[5] = {};
    std::u16string m_captionText;
    // The message the bars were last handed (RouteMouseToBars) and whether
    // one of them took it.
    unsigned m_serial = 0;
    unsigned m_nextSerial = 0;
    unsigned m_routedSerial = 0;
    bool m_routedTaken = false;
};

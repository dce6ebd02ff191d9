// CZorViewerFrame: the viewer's main window. It is the frame library's base
// frame with the viewer's additions: a document template from the engine,
// the show host that runs shows inside the frame, the show keys, the routing
// of command ids to the action manager and the page and document lists of
// its menus. Its IZorFrame face is how the engine and the commands reach it.
//
// The frame shows the first of the documents the host was given: the slide
// area draws its current slide fitted and centred, and while no show runs
// the page steps of the show keys (next, previous, first, last) and the end
// of the show act on that view; F5 starts the full-screen show of the
// documents. While a show runs, the show keys go to the show. The
// destruction of the frame ends the message loop.
#pragma once

#include "app/files/slidepictures.h"
#include "app/settings/frameuisettings.h"
#include "app/window/slideaccessible.h"
#include "commands/frameuimanager.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuhost.h"
#include "commands/viewerhost.h"
#include "formats/engine/zorengine.h"
#include "frame/controls/viewscroller.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/customize/customizesheet.h"
#include "frame/manager/framerootaccessible.h"
#include "frame/manager/qelframe.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "frame/panes/status/statusbar.h"
#include "platform/win/accelerator.h"
#include "ruzu/view/frameruzumanager.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CZorDocTemplate;
class CZorFrameCmdUICtx;
class IZorDocPages;
class CZorViewerFrame;

// A page of the show's page list, as the page title list reads it.
struct ZorRuzuPageInfo
{
    std::u16string title;
    bool hasSlide = true;
    bool hidden = false;
    int slideIndex = -1;
};
// The texts of the page items of the frame's menu: "%d. %s" for a shown
// slide with a title, "(%d) %s" for a hidden one, the program's formats
// (strings 4003 and 4002) with the position and slide number without a
// title. Every page of the list gets its item.
std::vector<std::u16string> BuildPageTitleList(const std::vector<ZorRuzuPageInfo>& pages);

// Menu placeholders that the frame expands into the page and document
// lists of the running show.
constexpr UINT kPageListPlaceholder = 0x8900;
constexpr UINT kDocumentListPlaceholder = 0x8A00;
constexpr UINT kFirstPageItem = kRuzuActionFirstNavigatorPage;
constexpr UINT kFirstDocumentItem = kRuzuActionFirstNavigatorDocument;
// The custom shows of the show's popup menu, one id each: the entry plays
// the custom show as a link to it does.
constexpr UINT kFirstCustomShowItem = 0x8C00;
constexpr UINT kLastCustomShowItem = 0x8CFF;
// The window's own Close (File > Close, "-" in the window): a command of
// the window, apart from End Show, which only a running show can take.
constexpr UINT kCmdCloseWindow = 34567;
struct ZorMenuItem
{
    UINT command = 0;
    std::u16string text;
};

// The panes of the frame's status bar: the slide number, the message pane
// (the prompt of the command under the pointer) and the zoom.
constexpr int kStatusSlidePane = 4010;
constexpr int kStatusMessagePane = 4014;
constexpr int kStatusZoomPane = 4012;

class CZorViewerFrame final : public CQelFrame, public IZorRuzuHostFrame, public IQelStatusBarOwner
{
public:
    CZorViewerFrame();
    ~CZorViewerFrame() override;

    IZorFrame* GetFrameFace() { return &m_face; }
    CZorDocTemplate* GetDocTemplate() const { return m_template; }
    CZorFrameRuzuManager* GetRuzuHost() const { return m_ruzuHost.get(); }
    // The bridge between the frame's controls and the document commands
    // (made with the window; null before).
    CZorFrameUIManager* GetFrameUI() const { return m_frameUI ? &m_frameUI->Manager() : nullptr; }
    IZorDocument* GetCurrentDocument();

    // Ends a running show, lets the frame library finish when this is the
    // last frame, destroys the window; 1.
    int CloseFrame();
    // The action manager's result for the command (the frame's own view
    // takes the page steps while no show player runs).
    LRESULT ExecuteFrameCommand(WPARAM wParam);
    [[nodiscard]] BOOL PreTranslateMessage(MSG* msg) override;
    // Replaces each page or document list placeholder of the items by the
    // items of the running show; the new items are appended to added too.
    void ExpandListPlaceholders(std::vector<ZorMenuItem>& items, std::vector<ZorMenuItem>* added);

    // The slide area: the document it shows (a reference of its own) and
    // the index of the slide on screen.
    void ShowDocument(CZorDocument* document);
    CZorDocument* GetShownDocument() const { return m_shown; }
    // Shows the template's current document (the window too, when it is
    // hidden); nothing without one.
    void ShowCurrentDocument();
    // Shows one of the documents the show host keeps, which becomes the
    // frame's document too (the one its commands print and show first);
    // false when the host does not keep it.
    bool ShowKeptDocument(CZorDocument* document);
    // The kept document at the index of the Window menu's list (the
    // documents the window holds, in the order they were opened), or null.
    CZorDocument* GetKeptDocument(int index) const;
    int GetCurrentSlide() const { return m_slide; }
    int GetSlideCount() const;
    // Whether Print and Show Presentations can run: a deck without slides
    // has nothing to print, and a show needs a deck with slides.
    bool CanPrint() const;
    bool CanRunShows() const;
    // Moves to a slide (clamped), which becomes the document's current
    // slide; true when the slide on screen changed.
    bool GoToSlide(int index);
    // The rectangle the slide fills in the client area (empty when nothing
    // is shown).
    RECT GetSlideRect() const;
    // The caption: the document's file name and the program's title.
    void UpdateCaption();
    std::u16string CaptionOf(const CZorDocument* document) const;
    // What the Window menu lists: the program's windows, where this one
    // holds several decks one entry per deck in its place (in the order they
    // were opened).
    std::vector<QelWindowListItem> GetViewerWindowList();
    // Runs a Window menu entry of one of those decks; false for another id.
    bool RunDeckListCommand(int id);

    static constexpr COLORREF kBackground = 0x00404040;

    // The status bar (made with the window) and the slide area's zoom:
    // 0 fits the slide into the area, otherwise a percentage of its size at
    // 96 pixels per inch. The zoom on screen is the one the pane shows.
    CQelStatusBar* GetStatusBar() const { return m_statusBar.get(); }
    int GetZoom() const { return m_zoom; }
    int GetShownZoom() const { return m_shownZoom; }
    void SetZoom(int percent);
    // The client area less the docked bars and the status bar.
    RECT GetViewArea() const;
    // The scroll bars of a slide zoomed beyond the area.
    const CQelViewScroller& GetScroller() const { return m_scroller; }
    // The bar and dock manager: the toolbar docked at the top.
    CQelFrameBarManager* GetBarManager() override { return m_bars.get(); }
    // The bar-shrinking option: dock rows too short for their bars shrink
    // them (off: they pack them). Off; nothing in the viewer switches it.
    bool IsBarShrinkEnabled() const { return m_barShrink; }
    void SetBarShrinkEnabled(bool on)
    {
        m_barShrink = on;
        if (m_bars) m_bars->OnBarShrinkChanged(on);
    }
    IQelItemVisitor* GetCommandStateVisitor() override { return &m_commandStates; }
    // The bars' command states, then the status bar's panes; the controls
    // among the bars' items update through a command-UI context of the
    // frame made for the refresh.
    int RefreshCommandUI() override;
    // A command-UI context of the frame (CZorFrameCmdUICtx) over its current
    // marker, which the caller hands back to ReleaseCommandUIContext.
    void* CreateCommandUIContext() override;
    void ReleaseCommandUIContext(void* context) override;
    void RuzuCommandPrompt(UINT command) override;
    // The tooltip settings live below the frame's key.
    std::u16string GetTooltipRegistryKey() override { return GetRegistryRoot(); }

    // The slide view's context menu, opened at a screen point (its entries
    // run the frame's commands); false when it did not open.
    bool OpenSlideMenu(POINT screen);
    CQelPopupHost* GetPopupHost() const { return m_popupHost.get(); }

    // IQelStatusBarOwner.
    HWND GetWindow() override { return GetHwnd(); }
    bool IsFrameMaximized() override;
    std::u16string GetRegistryRoot() override;
    // The bar keeps its state per toolbar set: the bar manager's current one.
    std::u16string GetToolbarSetName() override;
    void ReturnFocusToView() override;
    std::vector<int> GetZoomPresets() override;
    void OnZoomRefused(int minZoom, int maxZoom) override;
    std::u16string LoadPaneString(int stringId) override;
    // A picture the panes name: the program's bitmap resource (null when
    // it has none).
    HBITMAP LoadPaneBitmap(int bitmapId) override;
    bool OpenPaneMenu(CQelPopupItem* menu, POINT screen) override;

    // IZorRuzuHostFrame.
    IZorMarker* GetActiveMarker() override;
    int GetRuzuMonitorIndex() override;
    void OnRuzuEnding(IZorRuzuMarker* marker) override;
    void OnRuzuEnded() override;
    // The show's popup menu of the kind (BuildRuzuPopupMenu) through the
    // frame's menus; its entries run the show's commands.
    int OpenRuzuMenu(int menuId, int kind, HWND owner, POINT screen) override;
    // The frame controls' popup menu of six entries at the screen point,
    // owned by the window (the entry chosen reaches it as WM_COMMAND); false
    // when it cannot open.
    bool OpenControlPopup(HWND owner, POINT screen, const std::array<ZorFramePopupItem, 6>& items);

    // What the show's popup menu lists while a show runs: the slides of the
    // show's current document (their show commands, the slide on screen
    // checked) and the custom shows of the frame's document.
    std::vector<ZorMenuItem> GetRuzuSlideItems(int* current);
    std::vector<ZorMenuItem> GetCustomShowItems();
    // Whether the command can run now and whether its entry is checked, as
    // the action manager answers for the frame's document.
    void GetCommandState(UINT command, bool* enabled, bool* checked);

protected:
    [[nodiscard]] BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            LRESULT& result) override;
    const WCHAR* GetWindowClassName() override { return u"TrelkViewerApp : 8.0"; }
    LRESULT OnCreate() override;
    void RecalcFrameLayout() override;
    void PaintBars(HDC dc, const RECT& client, const RECT& paint) override;
    void OnFinalMessage(HWND window) override;

private:
    class XZorFrame final : public IZorFrame
    {
    public:
        explicit XZorFrame(CZorViewerFrame* owner) : m_owner(owner) {}
        HWND GetWindow() override { return m_owner->GetHwnd(); }
        int Close() override { return m_owner->CloseFrame(); }
        IZorDocTemplate* GetDocTemplate() override;
        IZorDocument* GetCurrentDocument() override { return m_owner->GetCurrentDocument(); }
        IZorFrameRuzuManager* GetRuzuManager() override;
        void ShowCurrentDocument() override { m_owner->ShowCurrentDocument(); }

    private:
        CZorViewerFrame* m_owner;
    };

    bool TakePageStep(UINT command);
    // Plays the custom show of the index (the show's popup menu entry) as a
    // link to it does; the command's result.
    int RunCustomShowItem(int index);
    // The slide list of the shown document's selection (which a show moves
    // and the print's current page reads); null when the frame's document
    // is not the one shown.
    IZorDocPages* ShownSlides();
    // Reads the slide's part when it has not been read yet.
    void LoadSlide(int index);
    void CreateStatusBar();
    void UpdateStatusPanes();
    // A zoom taken from the zoom pane clears the message of a refused one.
    void ClearRefusedZoomMessage();
    void DropPicture();
    void RenderPicture(int width, int height);
    // The painting's steps: the bars laid out to the window, the picture of
    // the slide made for the area they leave and the scroll bars laid out
    // over it (the area); the part of the picture in view; the slide list
    // made when the loop next idles.
    RECT LayOutSlideArea(HDC dc, const RECT& frameClient);
    void PaintSlidePicture(HDC dc);
    void ScheduleWaitingSlideList();
    void ReleaseShown();
    // The scroll bars' share of the window's messages (pointer on a bar, a
    // thumb's drag, the wheel); true when taken.
    bool ScrollMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The message map's handlers, one per family of messages; each answers
    // as ProcessWindowMessage does (TRUE when handled, with its result) and
    // hands what it leaves to the base frame.
    BOOL OnViewerMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    BOOL OnViewerCommandMessage(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result);
    BOOL OnViewerActivate(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window's end: the bars' arrangement, the context menus, the
    // hotkey sets and the status bar's panes are saved.
    void OnViewerDestroy();
    // The window's close, the controls' menu item and colour changes and
    // the status bar's pane commands; false for another message.
    bool OnViewerRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A right button released over the bars (WM_RBUTTONUP's parameters)
    // opens the bars' menu, or the item's customisation menu while the
    // sheet is open.
    void OpenBarsMenuAt(HWND window, WPARAM wParam, LPARAM lParam);

    // The frame as its bar manager and its bars' items see it.
    class XBarFrame final : public IQelBarManagerFrame, public IQelFrameSite
    {
    public:
        explicit XBarFrame(CZorViewerFrame* owner) : m_owner(owner) {}
        // IQelBarManagerFrame.
        HWND GetWindow() override { return m_owner->GetHwnd(); }
        IQelFrameSite* GetFrameSite() override { return this; }
        int LayoutStatusBar(const RECT& rect) override;
        std::u16string GetRegistryName() override { return m_owner->GetRegistryRoot(); }
        void RequestFrameLayout() override;
        // IQelFrameSite.
        bool IsCustomizing() override { return m_owner->m_customizing; }
        void RefreshCommandStates() override { m_owner->RefreshCommandUI(); }
        void ReturnFocusToView() override { m_owner->ReturnFocusToView(); }
        void OnFrameWindowChanged(HWND window, int change) override;
        void SetPromptCommand(UINT command) override { m_owner->RuzuCommandPrompt(command); }
        bool IsToolTipTracking() override { return m_owner->GetRuzuTooltips(); }
        IQelItemVisitor* GetCommandStateVisitor() override { return m_owner->GetCommandStateVisitor(); }
        bool IsBarShrinkEnabled() override { return m_owner->m_barShrink; }
        void SetCustomizeSelection(const QelDropPosition* selection) override;
        bool RuzuCustomizeMenu(POINT client) override;
        bool DragMenuEntry(CQelFrameCtrlItem* menu, CQelFrameCtrlItem* entry) override;
        bool DragBarItem(int startMode) override;
        bool IsItemDragBlocking(IQelFrameBar*) override { return m_owner->m_itemDragRunning; }
        bool OpenEntryCommandMenu(CQelFrameCtrlItem* entry, HWND window, POINT screen) override;
        void FilterMenuItems(std::vector<CQelFrameCtrlItem*>& displayList,
                             std::vector<std::unique_ptr<CQelFrameCtrlItem>>& dynamicItems) override;
        bool IsFrameModal() override { return m_owner->IsModal(); }
        bool IsActiveFrame() override;
        bool RuzuContextMenuAt(POINT client) override { return m_owner->RuzuContextMenuAt(client) != 0; }
        void OnFrameStateChanged() override { m_owner->OnFrameStateChanged(); }
        bool UpdateStatusBar(UINT message, WPARAM wParam, LPARAM lParam) override;
        void ReattachPanes() override { m_owner->ReattachPanes(); }
        bool SwitchToolbarSet(const WCHAR* name) override { return m_owner->SwitchToolbarSet(name) != 0; }
        void CancelStatusBarTracking() override;
        void* CreateCommandUIContext() override { return m_owner->CreateCommandUIContext(); }
        void ReleaseCommandUIContext(void* context) override { m_owner->ReleaseCommandUIContext(context); }
        bool IsFrameLayoutChanged() override { return m_owner->IsLayoutChanged(); }
        void ClearFrameLayoutChanged() override { m_owner->SetLayoutChanged(false); }
        void ClearToolbarSetCustomRecord() override;

    private:
        CZorViewerFrame* m_owner;
    };
    // The command states of the bars' items: what the window can run now.
    class XCommandStates final : public IQelItemVisitor
    {
    public:
        explicit XCommandStates(CZorViewerFrame* owner) : m_owner(owner) {}
        void VisitItem(int code, CQelFrameCtrlItem* item) override;

    private:
        CZorViewerFrame* m_owner;
    };

    void CreateBars();
    // The customisation sheet (the frame's command kQelCustomizeCommand):
    // its messages, its showing, and the drag of a bar's button while it is
    // open. True when the message was taken.
    bool CustomizeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void RuzuCustomizeSheet();
    bool DragBarItem(WPARAM wParam, LPARAM lParam);
    // The drag site of the bars and menus, made on first use.
    CQelBarCustomizeSite& CustomizeSite();
    // The frame as the customisation sheet sees it.
    class XCustomizeFrame final : public IQelCustomizeFrame
    {
    public:
        explicit XCustomizeFrame(CZorViewerFrame* owner) : m_owner(owner) {}
        HWND GetFrameWindow() override { return m_owner->GetHwnd(); }
        CQelFrameBarManager* GetCustomizeBarManager() override { return m_owner->m_bars.get(); }
        CQelToolbarSetStore* GetToolbarSetStore() override;
        void SetCustomizeMode(bool on) override;
        void OnCustomizeSheetClosed() override;
        std::vector<int> GetCustomizeCommands() override;
        std::u16string GetCommandName(int command) override;
        // Text labels on the toolbars' buttons: off, beside the picture
        // (the label option on) or below it. Read from and written to the
        // buttons themselves, whose state the bars' layout keeps.
        bool GetButtonTextOption() override;
        void SetButtonTextOption(bool on) override;
        bool GetButtonLabelOption() override;
        void SetButtonLabelOption(bool on) override;
        void ReadButtonLabels(bool* text, bool* beside);
        // Whether a button changed.
        bool ApplyButtonLabels(bool text, bool beside);
        void PostShowSheetCommand() override;
        void RepaintAllWindows() override;

    private:
        CZorViewerFrame* m_owner;
    };
    // The viewer's built-in toolbar sets and their remap and style tables.
    static void RegisterBuiltinToolbarSets(CQelFrameBarManager& bars);
    // The menu bar's slide list follows the document on screen.
    void UpdateSlideListMenu();
    // The slide list of a document just shown, made when it waits: it reads
    // every slide for its title, which the first slide on screen does not
    // wait for. It is made when the loop idles after that slide is painted,
    // or before a key or mouse message reaches the window if one comes first.
    void UpdateWaitingSlideList();
    // The Window menu follows the program's windows and their captions.
    void UpdateWindowListMenu();

    XZorFrame m_face{this};
    XBarFrame m_barFrame{this};
    XCustomizeFrame m_customizeFrame{this};
    bool m_customizing = false;
    bool m_barShrink = false;
    // A press on a bar's item ran the customisation drag.
    bool m_barDragRan = false;
    // An item drag of the customisation runs (its loop holds the mouse).
    bool m_itemDragRunning = false;
    XCommandStates m_commandStates{this};
    std::unique_ptr<CQelFrameBarManager> m_bars;
    UINT m_prompt = 0;
    CZorDocTemplate* m_template = nullptr;
    std::unique_ptr<CZorFrameRuzuManager> m_ruzuHost;
    // The keeper of the controls' last used values and the bridge that runs
    // the controls' commands on the document of this frame.
    CZorFrameUISettings m_frameUISettings;
    std::unique_ptr<CZorFrameUIBridge> m_frameUI;
    // The context of the command-UI refresh in progress (null outside one).
    CZorFrameCmdUICtx* m_updateContext = nullptr;
    HQELACCEL m_accelerators = nullptr;

    CZorDocument* m_shown = nullptr; // one reference
    int m_slide = 0;
    // Where the show that is ending stands: its document (one the host
    // keeps) and the slide of that document, -1 for none.
    CZorDocument* m_endedDocument = nullptr;
    int m_endedSlide = -1;
    bool m_slideListWaits = false;
    unsigned m_slideListIdle = 0; // the idle source that makes it
    // The picture of the slide on screen (a reference of its own), and the
    // pictures of it and its neighbours drawn ahead.
    ZorSlideSurface m_picture;
    CZorSlidePictures m_pictures;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_pictureSlide = -1;
    int m_pictureAreaWidth = 0;
    // Device pixels per window pixel of the slide's picture (2 on a HiDPI
    // screen).
    int m_pixelScale = 1;
    int m_pictureAreaHeight = 0;

    // The progress of the document formats' long operations (opening,
    // saving, exporting pictures), shown in the status bar.
    class XProgress final : public ProgressSink
    {
    public:
        explicit XProgress(CZorViewerFrame* owner) : m_owner(owner) {}
        void SetProgress(int position, int range, const WCHAR* text) override;

    private:
        CZorViewerFrame* m_owner;
    };

    std::unique_ptr<CQelStatusBar> m_statusBar;
    std::unique_ptr<CQelPopupHost> m_popupHost;
    std::unique_ptr<CQelFrameCtrlItem> m_slideMenu;
    std::unique_ptr<CQelFrameCtrlItem> m_ruzuMenu;
    std::unique_ptr<CQelFrameCtrlItem> m_controlMenu;
    // What screen readers see of the bars and the status bar, and beside it
    // the slide (which outlives the frame object's listing under the
    // window).
    std::unique_ptr<CZorSlideAccessible> m_slideAccessible;
    std::unique_ptr<CQelFrameRootAccessible> m_accessible;
    XProgress m_progress{this};
    CQelViewScroller m_scroller;
    int m_zoom = 0;
    int m_shownZoom = 100;
    // The status bar's message pane says why a typed zoom was refused.
    bool m_zoomRefused = false;
    // The key flag of a wheel turn with Ctrl held.
    static constexpr WORD kWheelControlKey = 0x8;
    // The customisation sheet while it exists, and the store of toolbar
    // sets it offers (both go before the bars).
    std::unique_ptr<CQelToolbarSetStore> m_toolbarSets;
    std::unique_ptr<CQelCustomizeSheet> m_customizeSheet;
    std::unique_ptr<CQelBarCustomizeSite> m_customizeSite;
    // Where the view scrolls to once a new zoom is laid out.
    POINT m_pendingScroll{};
    bool m_scrollPending = false;
};

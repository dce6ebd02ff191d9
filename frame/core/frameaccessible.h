// The accessibility base of the frame's controls: every bar, item, pop-up,
// pane and toolbox part answers screen readers through a subclass of
// CQelFrameAccessible. The base unpacks the child number of each query
// (0 the object itself, 1..n its children) and calls typed hooks, whose
// defaults answer "not offered"; it owns the object's ATK proxy, made on the
// first request and detached when the object dies.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/ui/accessible.h"

#include <memory>

class CQelFrameAccessible : public IQelAccessibleNode
{
public:
    CQelFrameAccessible() = default;
    virtual ~CQelFrameAccessible();
    CQelFrameAccessible(const CQelFrameAccessible&) = delete;
    CQelFrameAccessible& operator=(const CQelFrameAccessible&) = delete;

    // The proxy, made on first use.
    [[nodiscard]] HRESULT GetProxy(CQelAccessibleProxy** out);
    // Detaches and forgets the proxy (a later request makes a new one).
    HRESULT DetachProxy();

    // Dispatch of the node queries to the hooks below.
    int AccChildCount() override { return GetChildCount(); }
    IQelAccessibleNode* AccChild(int child) override;
    bool AccName(int child, std::u16string* name) override;
    int AccRole(int child) override;
    DWORD AccState(int child) override;
    bool AccDefaultAction(int child, std::u16string* action) override;
    bool AccDoDefaultAction(int child) override;
    CQelAccessibleProxy* AccProxy() override;
    bool AccLocation(int child, RECT* screen) override;
    HWND AccWindow() override { return GetHostWindow(); }
    bool AccHitTest(POINT screen, IQelAccessibleNode** node, int* child) override;
    bool AccGrabFocus(int child) override;
    bool AccKeys(int child, QelAccKeys* keys) override;

    // Hooks. Children are simple elements unless GetChildAccessible gives an
    // object; the defaults offer nothing (E_NOTIMPL, S_FALSE for a child
    // object, state 0).
    virtual int GetChildCount() { return 0; }
    [[nodiscard]] virtual HRESULT GetChildAccessible(int child, CQelFrameAccessible** out);
    [[nodiscard]] virtual HRESULT GetName(CQelStringW* name);
    [[nodiscard]] virtual HRESULT GetChildName(int child, CQelStringW* name);
    [[nodiscard]] virtual HRESULT GetRole(int* role);
    [[nodiscard]] virtual HRESULT GetChildRole(int child, int* role);
    [[nodiscard]] virtual HRESULT GetState(DWORD* state);
    [[nodiscard]] virtual HRESULT GetChildState(int child, DWORD* state);
    [[nodiscard]] virtual HRESULT GetDefaultAction(CQelStringW* action);
    [[nodiscard]] virtual HRESULT GetChildDefaultAction(int child, CQelStringW* action);
    [[nodiscard]] virtual HRESULT DoDefaultAction();
    [[nodiscard]] virtual HRESULT DoChildDefaultAction(int child);
    // Places in screen coordinates.
    [[nodiscard]] virtual HRESULT GetLocation(RECT* screen);
    [[nodiscard]] virtual HRESULT GetChildLocation(int child, RECT* screen);
    // The window the object is drawn in (null: not known).
    virtual HWND GetHostWindow() { return nullptr; }
    // What lies under a screen point: S_OK with an object (a child object or
    // one further down) or, with a null object, a child number of this one
    // (0 the object itself); S_FALSE when the point is on none of it.
    [[nodiscard]] virtual HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child);
    // Selection; kSelectTakeFocus gives the object the keyboard focus.
    static constexpr DWORD kSelectTakeFocus = 0x1;
    [[nodiscard]] virtual HRESULT Select(DWORD flags);
    [[nodiscard]] virtual HRESULT SelectChild(int child, DWORD flags);
    // The mnemonic and accelerator (S_FALSE: none).
    [[nodiscard]] virtual HRESULT GetKeyboardShortcut(QelAccKeys* keys);
    [[nodiscard]] virtual HRESULT GetChildKeyboardShortcut(int child, QelAccKeys* keys);

    // The hit test over the children by their places: from the last child
    // down to the first, the first whose place holds the point (as its
    // child object when it has one); S_FALSE when none does.
    [[nodiscard]] HRESULT HitTestChildren(POINT screen, CQelFrameAccessible** object, int* child);

private:
    std::unique_ptr<CQelAccessibleProxy> m_proxy;
};

// The proxy of an object (E_FAIL for null): how the frame's objects hand
// their children's proxies out.
[[nodiscard]] HRESULT GetAccessibleProxy(CQelFrameAccessible* object, CQelAccessibleProxy** out);

// Turns a mnemonic written as "(&X)" into "  X " (the letter stays): the
// first '&' counts, and only when '(' comes before it and ')' two places
// after it.
void BlankMnemonicParentheses(CQelStringW& text);
// Takes the mnemonic marks out of a label ("&View" reads "View", "&&" a
// single '&') and the accelerator after a tab: the text a person reads.
void StripMnemonicMarks(CQelStringW& text);
// A client rectangle of the window on the screen (false without the window).
bool QelAccClientToScreen(HWND window, const RECT& client, RECT* screen);
// A screen point in the window's client coordinates.
bool QelAccScreenToClient(HWND window, POINT screen, POINT* client);
bool QelAccRectContains(const RECT& rect, POINT point);

// The character after the first '&' (0 when the text ends there or it is
// another '&', or there is no '&').
WCHAR GetMnemonicChar(const WCHAR* text);

// The fixed accessible texts of the frame, from the program's string table.
enum class QelAccText
{
    ActionOpen,  // default action of a container item whose pop-up is closed
    ActionClose, // ... whose pop-up is open
    ActionPress, // default action of other items
    Frame,
    ToolbarCollection,
    TaskPaneBar,
    TaskPaneControlSet,
    TaskPaneControl,
    TaskPaneItemSet,
    TaskPaneItem,
    ToolBoxBar,
    ToolBoxLeftScroll,
    ToolBoxRightScroll,
    ToolBoxSet,
    StatusBar,
    ToolBoxSeparator,
    ToolBoxItemSet,
    Gripper,          // a bar's gripper (it moves the bar)
    Separator,        // a line between a bar's items
    MoreButtons,      // a bar's chevron (the items that do not fit)
    ImageTile,        // the image-tile gallery
    ImageTileItemSet, // its tile collection
    ImageTileUp,      // its three buttons
    ImageTileDown,
    ImageTileMore,
    Menu,       // an open menu whose entry has no text (a context menu)
    ZoomFit,    // the status bar's zoom pane: its fit button,
    ZoomBox,    // its box (and the pane),
    ZoomSlider, // the drop button of its slider,
    ZoomOut,    // and its two step buttons
    ZoomIn,
};
CQelStringW QelLoadAccText(QelAccText text);

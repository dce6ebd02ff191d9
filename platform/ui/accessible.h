// The screen-reader face of drawn controls: a node interface that each
// accessible part of the program implements (children by number, 0 being the
// node itself, with name, role, state and default action in the usual
// accessibility values) and the proxy that shows such a node to the desktop's
// accessibility bus as an ATK object.
#pragma once

#include "platform/base/wintypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CQelAccessibleProxy;

// Roles and states in the common accessibility numbering; the proxy maps them
// onto the desktop's own roles and states.
constexpr int QEL_ROLE_MENUBAR = 2;
constexpr int QEL_ROLE_CLIENT = 10;
constexpr int QEL_ROLE_MENUPOPUP = 11;
constexpr int QEL_ROLE_MENUITEM = 12;
constexpr int QEL_ROLE_DOCUMENT = 15;
constexpr int QEL_ROLE_DIALOG = 18;
constexpr int QEL_ROLE_BORDER = 19;
constexpr int QEL_ROLE_GROUPING = 20;
constexpr int QEL_ROLE_SEPARATOR = 21;
constexpr int QEL_ROLE_TOOLBAR = 22;
constexpr int QEL_ROLE_STATUSBAR = 23;
constexpr int QEL_ROLE_GRIP = 4;
constexpr int QEL_ROLE_PAGETAB = 37;
constexpr int QEL_ROLE_STATICTEXT = 41;
constexpr int QEL_ROLE_TEXT = 42;
constexpr int QEL_ROLE_PUSHBUTTON = 43;
constexpr int QEL_ROLE_CHECKBUTTON = 44;
constexpr int QEL_ROLE_SLIDER = 51;

constexpr DWORD QEL_STATE_UNAVAILABLE = 0x1;
constexpr DWORD QEL_STATE_FOCUSED = 0x4;
constexpr DWORD QEL_STATE_CHECKED = 0x10;
// Not shown at all; shown but outside its window's visible area.
constexpr DWORD QEL_STATE_INVISIBLE = 0x8000;
constexpr DWORD QEL_STATE_OFFSCREEN = 0x10000;
constexpr DWORD QEL_STATE_HASPOPUP = 0x40000000;

// The keys that reach a part: its mnemonic letter (0 for none), whether the
// letter needs Alt (an item on a bar) or is typed alone (an entry of an open
// menu), and the accelerator's display text ("Ctrl+O", empty for none).
struct QelAccKeys
{
    char16_t mnemonic = 0;
    bool mnemonicWithAlt = false;
    std::u16string accelerator;
};

// One accessible part. `child` 0 is the part itself, 1..count its children;
// a child that is a part of its own answers it from AccChild, a simple child
// is answered by its parent through the other queries.
class IQelAccessibleNode
{
public:
    virtual int AccChildCount() = 0;
    virtual IQelAccessibleNode* AccChild(int child) = 0;
    virtual bool AccName(int child, std::u16string* name) = 0;
    virtual int AccRole(int child) = 0; // 0 when unknown
    virtual DWORD AccState(int child) = 0;
    virtual bool AccDefaultAction(int child, std::u16string* action) = 0;
    virtual bool AccDoDefaultAction(int child) = 0;
    // Where the part lies on the screen; false when it offers no place.
    virtual bool AccLocation(int child, RECT* screen) = 0;
    // The window the part is drawn in (null when unknown): window-relative
    // places are measured from its client area.
    virtual HWND AccWindow() = 0;
    // The part under a screen point: `*node` (this node or one further down
    // the tree) and a child number of it (0 the node itself). False when
    // the point is on nothing of this node.
    virtual bool AccHitTest(POINT screen, IQelAccessibleNode** node, int* child) = 0;
    // Gives the part the keyboard focus; false when it cannot take it.
    virtual bool AccGrabFocus(int child) = 0;
    // The keys that reach the part; false when there are none.
    virtual bool AccKeys(int child, QelAccKeys* keys) = 0;
    // The proxy that shows this part, made on first request (null when it
    // cannot be made).
    virtual CQelAccessibleProxy* AccProxy() = 0;
    // A child window of the part's window under the screen point (a text
    // control shown over the part): that window's own accessible object (an
    // AtkObject*, a new reference for the caller), asked before AccHitTest;
    // null when there is none.
    virtual void* AccRefChildWindowAt(POINT screen)
    {
        (void)screen;
        return nullptr;
    }

protected:
    ~IQelAccessibleNode() = default;
};

// The ATK object of one node (and the objects of its simple children). The
// node owns its proxy; destroying the proxy detaches the ATK objects, so a
// client that still holds one gets empty answers instead of calls into a
// destroyed node.
class CQelAccessibleProxy
{
public:
    // Shows `node` (which must outlive the proxy).
    explicit CQelAccessibleProxy(IQelAccessibleNode* node);
    ~CQelAccessibleProxy();
    CQelAccessibleProxy(const CQelAccessibleProxy&) = delete;
    CQelAccessibleProxy& operator=(const CQelAccessibleProxy&) = delete;

    // The ATK object (an AtkObject*, owned by the proxy).
    void* GetAtkObject() const { return m_object; }
    // The ATK object of simple child `child` (kept until the proxy dies).
    void* GetSimpleChild(int child);
    // Sets the ATK parent of this object (an AtkObject*).
    void SetParent(void* atkParent);
    // Raises the focus event for the node (child 0) or a simple child.
    void NotifyFocus(int child);

private:
    void* m_object = nullptr;
    std::map<int, void*> m_simpleChildren;
};

// The ATK object of a window's drawing area, under which the frame's
// accessible tree is parented (null for a headless window).
void* QelGetWindowAccessible(HWND window);

// The accessible object (an AtkObject*, a new reference) of the shown child
// window (a text control on the window's control layer) under the client
// point, the topmost first; null when there is none or no display.
void* QelRefChildWindowAccessible(HWND window, POINT client);

// The nodes the window's drawing area lists, in order (each must outlive
// the listing: set an empty list before destroying one). False for a
// headless or destroyed window.
bool QelSetWindowAccessibleChildren(HWND window, const std::vector<IQelAccessibleNode*>& children);

// The accelerator's display text ("Ctrl+Shift+P", "Page Down") in the
// desktop's key notation ("<Control><Shift>p", "Page_Down"); empty for an
// empty text.
std::string QelAccAcceleratorNotation(const std::u16string& text);

// The accessibility base of the frame's controls and its shared text
// operations.
#include "frame/core/frameaccessible.h"

#include "platform/ui/window.h"
#include "platform/win/resource.h"

namespace {

// Stricter than the usual SUCCEEDED test: S_FALSE counts as no. The defaults of HitTest,
// GetChildAccessible and GetKeyboardShortcut rely on this to say that there is nothing.
bool AccSucceeded(HRESULT hr)
{
    return hr == S_OK;
}

std::u16string AccToU16(const CQelStringW& text)
{
    const WCHAR* s = text.GetString();
    return s ? std::u16string(s) : std::u16string();
}

} // namespace

CQelFrameAccessible::~CQelFrameAccessible()
{
    // The proxy was given this object's pointer, so it is dropped before the object goes.
    DetachProxy();
}

// The proxy is made at the first request and stays owned by this object. The pointer handed out is
// good until DetachProxy; a later request makes a new proxy.
HRESULT CQelFrameAccessible::GetProxy(CQelAccessibleProxy** out)
{
    if (!out) return E_POINTER;
    if (!m_proxy) m_proxy = std::make_unique<CQelAccessibleProxy>(this);
    *out = m_proxy.get();
    return S_OK;
}

HRESULT CQelFrameAccessible::DetachProxy()
{
    m_proxy.reset();
    return S_OK;
}

CQelAccessibleProxy* CQelFrameAccessible::AccProxy()
{
    CQelAccessibleProxy* proxy = nullptr;
    return AccSucceeded(GetProxy(&proxy)) ? proxy : nullptr;
}

// Children are numbered from 1, as 0 stands for the object itself. Null also comes back for a
// child that has no object of its own.
IQelAccessibleNode* CQelFrameAccessible::AccChild(int child)
{
    CQelFrameAccessible* object = nullptr;
    if (child < 1 || !AccSucceeded(GetChildAccessible(child, &object))) return nullptr;
    return object;
}

// Child 0 asks the object, a higher number its child; the other Acc methods choose in the same
// way. The name is written only on success.
bool CQelFrameAccessible::AccName(int child, std::u16string* name)
{
    if (child < 0 || !name) return false;
    CQelStringW text;
    if (!AccSucceeded(child == 0 ? GetName(&text) : GetChildName(child, &text))) return false;
    *name = AccToU16(text);
    return true;
}

int CQelFrameAccessible::AccRole(int child)
{
    int role = 0;
    if (child < 0 || !AccSucceeded(child == 0 ? GetRole(&role) : GetChildRole(child, &role))) return 0;
    return role;
}

DWORD CQelFrameAccessible::AccState(int child)
{
    // The zero matters: the default GetState and GetChildState return S_OK without writing
    // anything.
    DWORD state = 0;
    if (child < 0 || !AccSucceeded(child == 0 ? GetState(&state) : GetChildState(child, &state))) return 0;
    return state;
}

bool CQelFrameAccessible::AccDefaultAction(int child, std::u16string* action)
{
    if (child < 0 || !action) return false;
    CQelStringW text;
    if (!AccSucceeded(child == 0 ? GetDefaultAction(&text) : GetChildDefaultAction(child, &text)))
        return false;
    *action = AccToU16(text);
    return true;
}

bool CQelFrameAccessible::AccDoDefaultAction(int child)
{
    if (child < 0) return false;
    return AccSucceeded(child == 0 ? DoDefaultAction() : DoChildDefaultAction(child));
}

bool CQelFrameAccessible::AccLocation(int child, RECT* screen)
{
    if (child < 0 || !screen) return false;
    return AccSucceeded(child == 0 ? GetLocation(screen) : GetChildLocation(child, screen));
}

// A hit on a child with its own object returns that object with child 0. Otherwise the node is
// this object with the child's number, where 0 means the object itself. On a miss both outputs
// stay as they were.
bool CQelFrameAccessible::AccHitTest(POINT screen, IQelAccessibleNode** node, int* child)
{
    if (!node || !child) return false;
    CQelFrameAccessible* object = nullptr;
    int number = 0;
    if (!AccSucceeded(HitTest(screen, &object, &number))) return false;
    *node = object ? object : this;
    *child = object ? 0 : number;
    return true;
}

bool CQelFrameAccessible::AccGrabFocus(int child)
{
    if (child < 0) return false;
    return AccSucceeded(child == 0 ? Select(kSelectTakeFocus) : SelectChild(child, kSelectTakeFocus));
}

// The keys are emptied before the query, so unlike the name they are changed even when the answer
// is false.
bool CQelFrameAccessible::AccKeys(int child, QelAccKeys* keys)
{
    if (child < 0 || !keys) return false;
    *keys = QelAccKeys();
    return AccSucceeded(child == 0 ? GetKeyboardShortcut(keys) : GetChildKeyboardShortcut(child, keys));
}

// A ready-made hit test for derived classes, built on GetChildCount and GetChildLocation. It sets
// either the object or the number, never both, as AccHitTest expects.
HRESULT CQelFrameAccessible::HitTestChildren(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return E_POINTER;
    *object = nullptr;
    *child = 0;
    // Runs from the last child to the first, so where children 2 and 5 overlap, 5 is hit.
    for (int n = GetChildCount(); n >= 1; --n) {
        RECT place{};
        // A child that cannot give its place is passed over and does not end the search.
        if (!AccSucceeded(GetChildLocation(n, &place)) || !QelAccRectContains(place, screen)) continue;
        CQelFrameAccessible* found = nullptr;
        if (AccSucceeded(GetChildAccessible(n, &found)) && found)
            *object = found;
        else
            *child = n;
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CQelFrameAccessible::GetLocation(RECT*)
{
    return E_NOTIMPL;
}
HRESULT CQelFrameAccessible::GetChildLocation(int, RECT*)
{
    return E_NOTIMPL;
}
// Clears the outputs even though nothing is hit, so a caller does not read old values.
HRESULT CQelFrameAccessible::HitTest(POINT, CQelFrameAccessible** object, int* child)
{
    if (object) *object = nullptr;
    if (child) *child = 0;
    return S_FALSE;
}
HRESULT CQelFrameAccessible::Select(DWORD)
{
    return E_NOTIMPL;
}
HRESULT CQelFrameAccessible::SelectChild(int, DWORD)
{
    return E_NOTIMPL;
}
HRESULT CQelFrameAccessible::GetKeyboardShortcut(QelAccKeys*)
{
    return S_FALSE;
}
HRESULT CQelFrameAccessible::GetChildKeyboardShortcut(int, QelAccKeys*)
{
    return S_FALSE;
}

HRESULT CQelFrameAccessible::GetChildAccessible(int, CQelFrameAccessible** out)
{
    if (out) *out = nullptr;
    return S_FALSE;
}
HRESULT CQelFrameAccessible::GetName(CQelStringW*)
{
    return E_NOTIMPL;
}
HRESULT CQelFrameAccessible::GetChildName(int, CQelStringW*)
{
    return E_NOTIMPL;
}
HRESULT CQelFrameAccessible::GetRole(int*)
{
    return E_NOTIMPL;
}
HRESULT CQelFrameAccessible::GetChildRole(int, int*)
{
    return E_NOTIMPL;
}
// Succeeds without writing, so the caller has to set the state to 0 beforehand, as AccState does.
HRESULT CQelFrameAccessible::GetState(DWORD*)
{
    return S_OK;
}
HRESULT CQelFrameAccessible::GetChildState(int, DWORD*)
{
    return S_OK;
}
HRESULT CQelFrameAccessible::GetDefaultAction(CQelStringW*)
{
    return E_NOTIMPL;
}
HRESULT CQelFrameAccessible::GetChildDefaultAction(int, CQelStringW*)
{
    return E_NOTIMPL;
}
HRESULT CQelFrameAccessible::DoDefaultAction()
{
    return E_NOTIMPL;
}
HRESULT CQelFrameAccessible::DoChildDefaultAction(int)
{
    return E_NOTIMPL;
}

HRESULT GetAccessibleProxy(CQelFrameAccessible* object, CQelAccessibleProxy** out)
{
    if (!object) return E_FAIL;
    return object->GetProxy(out);
}

// Shifts by the window's screen origin: left 5 in a window at 100 becomes 105. The new rectangle
// is complete before it is stored, so both arguments may be the same one.
bool QelAccClientToScreen(HWND window, const RECT& client, RECT* screen)
{
    RECT area{};
    if (!screen || !window || !QelGetWindowScreenRect(window, &area)) return false;
    *screen = {client.left + area.left, client.top + area.top, client.right + area.left,
               client.bottom + area.top};
    return true;
}

// The reverse shift: screen x 105 in a window at 100 gives 5. On failure the output is unchanged.
bool QelAccScreenToClient(HWND window, POINT screen, POINT* client)
{
    RECT area{};
    if (!client || !window || !QelGetWindowScreenRect(window, &area)) return false;
    *client = {screen.x - area.left, screen.y - area.top};
    return true;
}

// The right and bottom edges lie outside, so of two neighbours from 0 to 10 and 10 to 20 only the
// second contains 10. An empty rectangle contains no point.
bool QelAccRectContains(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Turns "Open(&O)" into "Open", two spaces, "O" and a space; the length stays the same. Only the
// first mark is looked at, and a text without this exact pattern is not changed.
void BlankMnemonicParentheses(CQelStringW& text)
{
    std::u16string s = AccToU16(text);
    const size_t amp = s.find(u'&');
    if (amp == std::u16string::npos || amp == 0 || s[amp - 1] != u'(' || amp + 2 >= s.size() ||
        s[amp + 2] != u')')
        return;
    s[amp - 1] = u' ';
    s[amp] = u' ';
    s[amp + 2] = u' ';
    text = s.c_str();
}

// "&Save", a tab and "Ctrl+S" become "Save", and "A && B" becomes "A & B". A single mark at the
// end is dropped.
void StripMnemonicMarks(CQelStringW& text)
{
    const std::u16string s = AccToU16(text);
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // What follows the tab is the shortcut text, which is not part of the name.
        if (s[i] == u'\t') break;
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') out += u'&';
            // Skips the second mark of a pair, which would otherwise be read as a mark of its own.
            if (i + 1 < s.size() && s[i + 1] == u'&') ++i;
            continue;
        }
        out += s[i];
    }
    text = out.c_str();
}

// The first mark decides: "&File" gives F with its case kept, and a pair gives 0. A mark at the
// very end gives 0 too, because the next character is then the terminator.
WCHAR GetMnemonicChar(const WCHAR* text)
{
    if (!text) return 0;
    for (const WCHAR* p = text; *p; ++p)
        if (*p == u'&') return p[1] == u'&' ? WCHAR(0) : p[1];
    return 0;
}

CQelStringW QelLoadAccText(QelAccText text)
{
    // The texts sit in one block of the string table, in the order above.
    constexpr UINT kFirstId = 40960;
    // Has to come before LoadString, which reads from that table. The id is the enumerator's value
    // added to the base, so value 3 reads 40963, and reordering the enumeration would change the
    // texts.
    QelLoadProgramStringTable();
    CQelStringW out;
    out.LoadString(QelGetProgramInstance(), kFirstId + UINT(text));
    return out;
}

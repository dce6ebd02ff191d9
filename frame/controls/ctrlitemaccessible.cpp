// The accessible object of a control item.
#include "frame/controls/ctrlitemaccessible.h"

#include "frame/controls/ctrlitem.h"
#include "frame/controls/glyphitems.h"
#include "frame/core/framebarsite.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

// Describes one control item to assistive tools and lets them act on it, reading the answers from
// the live item at each call. The item's type decides most answers: this test separates items that
// open a pop-up from those that run a command, and role, default action and child all follow it.
// An open pop-up appears as the item's single child, so that child comes and goes with the pop-up
// window. The free functions at the end serve callers that hold an item rather than its accessible
// object.
bool CQelCtrlItemAccessible::IsContainerType()
{
    const int type = m_item->GetItemType();
    return type == 7 || type == 17 || type == 40;
}

// The output is cleared first, so an item with neither text nor a stock name still succeeds with
// an empty name.
HRESULT CQelCtrlItemAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = CQelStringW();
    if (const WCHAR* text = m_item->GetText()) {
        *name = text;
        // The edits work on the copy; the item's own text keeps its marks, which QelGetItemKeys
        // needs to find the mnemonic.
        BlankMnemonicParentheses(*name);
        StripMnemonicMarks(*name);
    }
    // The bar's own parts say what they are.
    if (name->IsEmpty()) {
        switch (m_item->GetItemType()) {
        case 14:
            *name = QelLoadAccText(QelAccText::Gripper);
            break;
        case 2:
            *name = QelLoadAccText(QelAccText::Separator);
            break;
        case 15:
            *name = QelLoadAccText(QelAccText::MoreButtons);
            break;
        default:
            break;
        }
    }
    return S_OK;
}

// The order of tests matters: gripper and separator come before the menu test, so a separator
// inside a menu is still reported as a separator and not as a menu item.
HRESULT CQelCtrlItemAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    if (m_item->GetItemType() == 14)
        *role = QEL_ROLE_GRIP;
    else if (m_item->GetItemType() == 2)
        *role = QEL_ROLE_SEPARATOR;
    else if (IsContainerType() || m_item->IsMenuStyle())
        *role = QEL_ROLE_MENUITEM;
    else
        *role = m_item->GetItemType() == 27 ? QEL_ROLE_CHECKBUTTON : QEL_ROLE_PUSHBUTTON;
    return S_OK;
}

// Bits are only added, never cleared, so the caller must pass an initialised word.
HRESULT CQelCtrlItemAccessible::GetState(DWORD* state)
{
    if (!state) return E_POINTER;
    if (m_item->IsHot()) *state |= QEL_STATE_FOCUSED;
    if (m_item->IsChecked()) *state |= QEL_STATE_CHECKED;
    if (m_item->IsDisabled()) *state |= QEL_STATE_UNAVAILABLE;
    // A submenu entry of a menu, as the menu reports it.
    if (IsContainerType() && m_item->IsMenuMode()) *state |= QEL_STATE_HASPOPUP;
    // An item the bar laid out of its window's sight (the chevron while
    // every button fits) is not shown.
    if (!QelItemIsInSight(m_item)) *state |= QEL_STATE_INVISIBLE | QEL_STATE_OFFSCREEN;
    return S_OK;
}

HRESULT CQelCtrlItemAccessible::GetDefaultAction(CQelStringW* action)
{
    if (!action) return E_POINTER;
    // A separator does nothing.
    if (m_item->GetItemType() == QEL_ITEM_SEPARATOR) return E_NOTIMPL;
    QelAccText kind = QelAccText::ActionPress;
    if (IsContainerType()) {
        // The action names what a press would do now: close while the pop-up window exists,
        // otherwise open, also when the item yields no container.
        IQelFrameItemContainer* container = m_item->GetWindowItem();
        kind = container && container->GetPopupWindow() ? QelAccText::ActionClose : QelAccText::ActionOpen;
    }
    *action = QelLoadAccText(kind);
    return S_OK;
}

HRESULT CQelCtrlItemAccessible::DoDefaultAction()
{
    // A disabled item does nothing, as it does for a click; nor does a
    // separator.
    if (m_item->IsDisabled() || m_item->GetItemType() == QEL_ITEM_SEPARATOR) return E_FAIL;
    IQelFrameBar* bar = m_item->GetOwnerBar();
    // An item without a bar of its own borrows its parent's, one level up only.
    if (!bar && m_item->GetParentItem()) bar = m_item->GetParentItem()->GetOwnerBar();
    CQelFrameItemMsg msg;
    msg.host = bar ? bar->GetBarManager() : nullptr;
    msg.window = msg.host ? msg.host->GetWindow() : nullptr;
    // The window of the bar's manager is preferred; the bar's host window stands in when there is
    // no manager or it has no window. Without a bar both stay null.
    if (!msg.window && bar) msg.window = bar->GetHostWindow();
    msg.hasPoint = false;
    if (IsContainerType()) {
        // Opening a pop-up is a press without a pointer, as from the keyboard.
        msg.message = WM_LBUTTONDOWN;
        // The result is ignored, so S_OK means that the press was delivered, not that a pop-up
        // opened.
        m_item->OnMouseMessage(msg);
        return S_OK;
    }
    msg.message = WM_LBUTTONUP;
    return m_item->Execute(msg) ? S_OK : E_FAIL;
}

// Null unless the item is of a container type and its pop-up window exists now. The count, child
// and hit-test answers all rest on this, so they agree with each other while the pop-up stays as
// it is.
CQelFrameAccessible* CQelCtrlItemAccessible::OpenPopup()
{
    IQelFrameItemContainer* container = IsContainerType() ? m_item->GetWindowItem() : nullptr;
    return container && container->GetPopupWindow() ? container->GetPopupAccessible() : nullptr;
}

int CQelCtrlItemAccessible::GetChildCount()
{
    return OpenPopup() ? 1 : 0;
}

// Child numbers start at 1: 1 gives the open pop-up, while 0, 2 or a closed pop-up gives null and
// S_FALSE.
HRESULT CQelCtrlItemAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = child == 1 ? OpenPopup() : nullptr;
    return *out ? S_OK : S_FALSE;
}

HWND CQelCtrlItemAccessible::GetHostWindow()
{
    return m_item->GetOwnerWindow();
}

HRESULT CQelCtrlItemAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    return QelAccClientToScreen(GetHostWindow(), m_item->GetItemRect(), screen) ? S_OK : E_FAIL;
}

// S_OK with a null object and child 0 means the item itself. S_FALSE needs a known rectangle that
// excludes the point, so a failed GetLocation also ends in S_OK.
HRESULT CQelCtrlItemAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return E_POINTER;
    *object = nullptr;
    *child = 0;
    // The open pop-up lies above everything else.
    if (CQelFrameAccessible* popup = OpenPopup()) {
        RECT place{};
        if (popup->GetLocation(&place) == S_OK && QelAccRectContains(place, screen)) {
            *object = popup;
            return S_OK;
        }
    }
    RECT place{};
    if (GetLocation(&place) == S_OK && !QelAccRectContains(place, screen)) return S_FALSE;
    return S_OK;
}

HRESULT CQelCtrlItemAccessible::Select(DWORD flags)
{
    if (!(flags & kSelectTakeFocus)) return E_NOTIMPL;
    if (m_item->IsDisabled()) return E_FAIL;
    // An entry of a menu becomes the menu's selected entry.
    if (CQelFrameCtrlItem* parent = m_item->GetParentItem()) {
        IQelFrameItemContainer* container = parent->GetWindowItem();
        // A refusal here is not final: the item's own bar is tried next.
        if (container && container->SelectChildAccessible(m_item)) return S_OK;
    }
    IQelFrameBar* bar = m_item->GetOwnerBar();
    if (!bar || !bar->FocusItem(m_item)) return E_FAIL;
    // The keyboard focus moves only after the bar has accepted the item, so a refusal leaves it
    // where it was.
    if (HWND window = GetHostWindow()) SetFocus(window);
    return S_OK;
}

HRESULT CQelCtrlItemAccessible::GetKeyboardShortcut(QelAccKeys* keys)
{
    if (!keys) return E_POINTER;
    return QelGetItemKeys(m_item, keys) ? S_OK : S_FALSE;
}

bool QelItemIsInSight(CQelFrameCtrlItem* item)
{
    if (!item) return false;
    if (auto* glyph = dynamic_cast<CQelGlyphButtonItem*>(item); glyph && !glyph->IsDrawn()) return false;
    const RECT place = item->GetItemRect();
    if (place.right <= place.left || place.bottom <= place.top) return false;
    HWND window = item->GetOwnerWindow();
    RECT client{};
    // Without a window to measure against, the item's own place stands.
    if (!window || !GetClientRect(window, &client)) return true;
    // Edges that merely touch don't count as overlap. In a client area 200 wide, an item from 200
    // to 220 is out of sight, because 200 < 200 fails, while one from 190 to 210 is in sight
    // though partly cut off.
    return place.left < client.right && place.right > client.left && place.top < client.bottom &&
           place.bottom > client.top;
}

bool QelGetItemKeys(CQelFrameCtrlItem* item, QelAccKeys* keys)
{
    if (!item || !keys) return false;
    *keys = QelAccKeys();
    keys->mnemonic = GetMnemonicChar(item->GetText());
    // Outside menu mode the mnemonic is reported as needing Alt; in a menu the letter alone does.
    keys->mnemonicWithAlt = !item->IsMenuMode();
    if (const WCHAR* accelerator = item->GetSecondaryText()) keys->accelerator = accelerator;
    return keys->mnemonic != 0 || !keys->accelerator.empty();
}

CQelFrameAccessible* QelGetItemAccessible(CQelFrameCtrlItem* item)
{
    void* out = nullptr;
    if (!item || !item->QueryItem(QEL_QUERY_ACCESSIBLE, &out)) return nullptr;
    // The pointer went through void*, so QueryItem must store exactly a CQelFrameAccessible* for
    // this kind; a pointer to another base of the same object would be misread here.
    return static_cast<CQelFrameAccessible*>(out);
}

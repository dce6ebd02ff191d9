/*
 * Gives a bar or menu entry its default behaviour. Its condition is one word of bits: SetStateBit
 * flips a bit and, on request, invalidates the item's rectangle in the window that shows it. Mouse
 * messages go through OnMouseMessage to the move or the button handler, and a completed click
 * reaches Execute, which ends menu tracking, hands the focus back and then sends WM_COMMAND. The
 * COM faces work on the same state from outside. Serialize keeps bits, sizes and texts in a fixed
 * order, on which PeekStoredItemType relies when it looks ahead in the stream.
 */
#include "frame/controls/ctrlitem.h"

#include "frame/controls/ctrlitemaccessible.h"

#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "platform/base/baselibrary.h"
#include "platform/base/usagedata.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace QelCtrlItemImpl {

// Both markers are part of the stored format: the caption, the uuid and the type share one string
// and are told apart by these texts alone, so changing either makes existing records unreadable.
constexpr WCHAR kUuidMarker[] = u"##ua_UUID##";
constexpr WCHAR kTypeMarker[] = u"##ua_Type##";
// Bits a stored item leaves out: hot, disabled, checked, pressed and
// indeterminate, and whether its sizes are measured (a loaded item measures
// them again, so a stored record read back is the same record).
constexpr DWORD kTransientBits = 0xF0 | (1u << 14) | (1u << 2) | (1u << 9);
// Counted in 16-bit units with the terminator, so at most 519 units of a stored text are used.
// PeekStoredItemType and Serialize share the limit, which makes both cut a long text at the same
// place.
constexpr int kLoadBufferSize = 520;

} // namespace QelCtrlItemImpl

// ---------------------------------------------------------------------------
// Construction

CQelFrameCtrlItem::CQelFrameCtrlItem(const CQelCommandInfo& info)
{
    m_info.id = info.id;
    m_info.imageIndex = info.imageIndex;
    m_info.name = info.name;
    // The descriptor is copied, so the item's desc never points into the shared tables or into a
    // detached record that may go before the item does.
    if (info.desc) m_desc = std::make_unique<QelCtrlItemDesc>(*info.desc);
    m_info.desc = m_desc.get();
    const QelCtrlItemDesc* desc = m_info.desc;
    m_size.cx = desc ? desc->cx : 0;
    m_size.cy = desc ? desc->cy : 0;
    // A zero in the descriptor means the size of an image cell, each direction by itself. The
    // tear-off row with 8 by 8 keeps its size, while the edit field row with 0 by 0 takes both
    // from the image cell.
    if (m_size.cx == 0) m_size.cx = GetImageCellWidth(this);
    if (m_size.cy == 0) m_size.cy = GetImageCellHeight(this);
    const uint32_t style = desc ? desc->style : 0;
    if (style & 0x30000000) m_state |= kRuzuText;
    if (!(style & QEL_ITEM_TEXT_ONLY)) m_state |= kRuzuImage;
    // The group entry without an image shows its text only.
    if (m_info.id == -1 && m_info.imageIndex == 0) m_state = (m_state & ~kRuzuImage) | kRuzuText;
    if (style & QEL_ITEM_LARGE) m_state |= kLarge;
    m_state |= kNotifyByCommand | kCustomizable;
    // Taken after the zero sizes are filled in, so the default size is the resolved one and not
    // the descriptor's raw numbers.
    m_defaultSize = m_size;
}

CQelFrameCtrlItem::~CQelFrameCtrlItem()
{
    // Cleared before the members are destroyed, as it points into the copy that m_desc frees.
    m_info.desc = nullptr;
}

// ---------------------------------------------------------------------------
// Unsupported part and COM faces

void CQelUnsupportedImpl::SetUnsupported(bool unsupported, bool disabled)
{
    // Both bits are changed before the comparison, so a call that alters the two of them asks for
    // one redraw and a call that alters neither asks for none.
    const DWORD before = m_item->m_state;
    m_item->SetBit(CQelFrameCtrlItem::kUnsupported, unsupported);
    m_item->SetBit(CQelFrameCtrlItem::kUnsupportedDisabled, disabled);
    if (before != m_item->m_state) m_item->Invalidate();
}

int CQelUnsupportedImpl::GetCheckState()
{
    // Tested first because SetCheck(3) sets the checked bit as well as the indeterminate one; such
    // an item answers 2 here, not 1.
    if (m_item->m_state & CQelFrameCtrlItem::kIndeterminate) return 2;
    return (m_item->m_state & CQelFrameCtrlItem::kChecked) ? 1 : 0;
}

HWND CQelUnsupportedImpl::GetItemRectAndWindow(RECT* rect)
{
    if (rect) *rect = m_item->m_itemRect;
    return m_item->GetOwnerWindow();
}

bool CQelUnsupportedImpl::IsUnsupportedChild()
{
    // True for an item that is marked unsupported without the second bit, the one that
    // IsUnsupportedSelfDisabled reports.
    const DWORD s = m_item->m_state;
    return (s & CQelFrameCtrlItem::kUnsupported) && !(s & CQelFrameCtrlItem::kUnsupportedDisabled);
}

bool CQelUnsupportedImpl::IsUnsupported() const
{
    return (m_item->m_state & CQelFrameCtrlItem::kUnsupported) != 0;
}

namespace QelCtrlItemImpl {

// The part whose message is shown (one at a time, as the tip is one).
CQelUnsupportedImpl* g_unsupportedShown = nullptr;

} // namespace QelCtrlItemImpl

// Shows the message for an unsupported item under the pointer, or takes it away when the pointer
// has gone. An item that is not unsupported, has no window or finds no message text leaves the
// current tip alone.
void QelRuzuUnsupportedMessage(CQelUnsupportedImpl* part, int code, bool pointerOver)
{
    (void)code;
    if (!pointerOver) {
        QelHideUnsupportedMessage(part);
        return;
    }
    if (!part || !part->IsUnsupported()) return;
    RECT rect{};
    HWND window = part->GetItemRectAndWindow(&rect);
    if (!window) return;
    CQelStringW text;
    text.LoadString(GetCommandInfoRegistry()->GetResourceModule(), QEL_UNSUPPORTED_MESSAGE_STRING);
    if (text.IsEmpty()) return;
    QelSetWindowItemTooltip(window, text.GetString(), &rect);
    // Noted once the tip is really set, so that QelHideUnsupportedMessage can tell whose message
    // is on the screen.
    QelCtrlItemImpl::g_unsupportedShown = part;
}

void QelHideUnsupportedMessage(CQelUnsupportedImpl* part)
{
    // A part that did not show the message may not remove it: an item the pointer leaves late
    // would otherwise wipe out the message of the item just entered.
    if (!part || part != QelCtrlItemImpl::g_unsupportedShown) return;
    QelCtrlItemImpl::g_unsupportedShown = nullptr;
    RECT rect{};
    if (HWND window = part->GetItemRectAndWindow(&rect)) QelSetWindowTooltip(window, nullptr);
}

CQelAAObject::CQelAAObject(CQelFrameCtrlItem* item) : m_item(item) {}

CQelAAObject::~CQelAAObject() = default;

CQelFrameAccessible* CQelAAObject::GetQelAccessible()
{
    // Made at the first request and kept, so later calls give the same object as long as the part
    // lives.
    if (!m_accessible) m_accessible = CreateAccessible();
    return m_accessible.get();
}

std::unique_ptr<CQelFrameAccessible> CQelAAObject::CreateAccessible()
{
    return std::make_unique<CQelCtrlItemAccessible>(m_item);
}

bool CQelUnsupportedImpl::IsUnsupportedSelfDisabled()
{
    return (m_item->m_state & CQelFrameCtrlItem::kUnsupportedDisabled) != 0;
}

// Hands out the address of a member face, and the reference taken here is on the item as a whole.
// IUnknown is answered with the command face each time, since COM compares that pointer to decide
// whether two interfaces belong to one object.
HRESULT CQelFrameCtrlItem::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IQelCtrlItemCommandUI || riid == IID_IQelCtrlItemCommandUI2)
        *ppv = static_cast<IQelCtrlItemCommandUI*>(&m_commandUI);
    else if (riid == IID_IQelCtrlItemImage)
        *ppv = static_cast<IQelCtrlItemImage*>(&m_image);
    else if (riid == IID_IQelUnsupportedHost)
        *ppv = static_cast<IQelUnsupportedHost*>(&m_unsupportedHost);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT CQelFrameCtrlItem::XCommandUI::Enable(BOOL enable)
{
    // Compares disabled with the negated argument, so equal means nothing changes; repeated calls
    // then neither redraw the item nor touch its control window.
    if (m_outer->IsDisabled() == !enable) return S_OK;
    m_outer->SetDisabled(!enable, true);
    m_outer->EnableControlWindow(enable != FALSE);
    return S_OK;
}

HRESULT CQelFrameCtrlItem::XCommandUI::SetCheck(int state)
{
    // Any state but 0 counts as checked, and 3 adds the indeterminate bit on top. From an
    // unchecked item, 1 sets one bit and 3 sets two; going from 3 to 1 clears just the
    // indeterminate one.
    const bool checked = state != 0;
    const bool indeterminate = state == 3;
    if (m_outer->IsChecked() == checked && ((m_outer->m_state & kIndeterminate) != 0) == indeterminate)
        return S_OK;
    m_outer->SetChecked(checked, true);
    m_outer->SetIndeterminate(indeterminate, true);
    return S_OK;
}

HRESULT CQelFrameCtrlItem::XCommandUI::SetText(const WCHAR* text)
{
    // A null text is the one failure. After success the measured size is dropped, because a new
    // caption can need a different width.
    if (!m_outer->SetText(text)) return E_POINTER;
    m_outer->InvalidateSize();
    return S_OK;
}

HRESULT CQelFrameCtrlItem::XCommandUI::SetData(int value)
{
    m_outer->m_userData = value;
    return S_OK;
}

HRESULT CQelFrameCtrlItem::XImage::SetImageId(int id)
{
    m_outer->SetImageId(id);
    return S_OK;
}

// ---------------------------------------------------------------------------
// Layout part

void CQelFrameCtrlItem::Invalidate()
{
    HWND window = nullptr;
    // An entry of a popup is drawn in the popup's own window, so that window is tried first. While
    // the popup has none, the bar's host window serves, and with neither there is nothing to
    // redraw.
    if (m_parentItem && m_parentItem->GetItemType() == QEL_ITEM_POPUP) {
        if (IQelFrameItemContainer* container = m_parentItem->GetWindowItem())
            window = container->GetPopupWindow();
    }
    if (!window && m_ownerBar) window = m_ownerBar->GetHostWindow();
    if (window) InvalidateRect(window, &m_itemRect, FALSE);
}

bool CQelFrameCtrlItem::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    // Leaving goes to the move handler too, since that is where the hot bit is cleared again.
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_MOUSELEAVE) return OnMouseMove(msg);
    return OnMouseButton(msg);
}

bool CQelFrameCtrlItem::HitTest(POINT point)
{
    return PointInItemRect(m_itemRect, point);
}

// Passes typed pointers through a void pointer: the receiver has to cast back to exactly the type
// that belongs to the kind, as SetHot does with CQelAAObject. The result is null whenever the
// answer is false.
bool CQelFrameCtrlItem::QueryItem(int kind, void** out)
{
    if (!out) return false;
    *out = nullptr;
    if (kind == QEL_QUERY_SELF) {
        *out = this;
        return true;
    }
    if (kind == QEL_QUERY_ACCESSIBLE) {
        *out = m_aaObject.GetQelAccessible();
        return *out != nullptr;
    }
    if (kind == QEL_QUERY_AAOBJECT) {
        *out = &m_aaObject;
        return true;
    }
    return false;
}

void CQelFrameCtrlItem::SetSize(int cx, int cy)
{
    // Sets the current and the default size together, so a size given here also becomes the one
    // that CopyFrom passes on.
    m_size = SIZE{cx, cy};
    m_defaultSize = m_size;
}

int CQelFrameCtrlItem::GetItemType()
{
    return m_info.desc ? int(m_info.desc->type) : QEL_ITEM_PLAIN;
}

DWORD CQelFrameCtrlItem::GetStyle()
{
    return m_info.desc ? DWORD(m_info.desc->style) : 0;
}

uint32_t CQelFrameCtrlItem::GetStyleParam(int index)
{
    if (!m_info.desc) return 0;
    // Index 0 is the style and 1 to 10 are param[0] to param[9], so each index is one higher than
    // its array place: for the frame's row 23345, index 3 yields param[2], which is 22221. Other
    // indexes give 0.
    if (index == 0) return m_info.desc->style;
    if (index < 1 || index > 10) return 0;
    return m_info.desc->param[index - 1];
}

bool CQelFrameCtrlItem::GetImageRect(RECT* rect)
{
    // Menu mode and bar mode have separate image flags. The rectangle is written only when the
    // image flag of the current mode is set, so a caller must look at the result before using it.
    const bool shown = IsMenuMode() ? IsRuzuMenuImage() : IsRuzuImage();
    if (shown && rect) *rect = m_imageRect;
    return shown;
}

void CQelFrameCtrlItem::SetRuzuMenuImage(bool ruzu)
{
    SetBit(kRuzuMenuImage, ruzu);
    SetBit(kSizeValid, false);
}

void CQelFrameCtrlItem::SetRuzuImage(bool ruzu)
{
    SetBit(kRuzuImage, ruzu);
    SetBit(kSizeValid, false);
}

void CQelFrameCtrlItem::SetRuzuText(bool ruzu)
{
    SetBit(kRuzuText, ruzu);
    // The bar size and the menu size are measured separately, and both are dropped here.
    SetBit(kSizeValid | kMenuSizeValid, false);
}

void CQelFrameCtrlItem::SetSizeValid(bool valid)
{
    SetBit(kSizeValid | kMenuSizeValid, valid);
}

DWORD CQelFrameCtrlItem::SetStateBit(DWORD bit, bool on, bool redraw)
{
    // Returns the whole state word as it was before the call. SetHot needs that to tell a real
    // change from a repeated call, as the bit itself no longer shows it afterwards.
    const DWORD before = m_state;
    if (((m_state & bit) != 0) == on) return before;
    SetBit(bit, on);
    if (redraw) Invalidate();
    return before;
}

DWORD CQelFrameCtrlItem::SetHot(bool hot, bool redraw)
{
    // Mouse moves arrive in a stream, so the work below hangs on the change of the bit: tips are
    // removed when a hot item turns cold, and the focus notice goes out once per entry rather than
    // with every move.
    const DWORD before = SetStateBit(kHot, hot, redraw);
    if (((before & kHot) != 0) != hot && !hot) {
        // Leaving: the item's tooltip and its unsupported message go.
        if (m_ownerBar)
            if (HWND window = m_ownerBar->GetHostWindow()) QelSetWindowTooltip(window, nullptr);
        QelHideUnsupportedMessage(GetUnsupportedPart());
    }
    if (!(before & kHot) && hot && m_ownerBar) {
        // Entering: screen readers follow the pointer over the bar's items,
        // through the item's accessibility part.
        void* part = nullptr;
        CQelAccessibleProxy* proxy = nullptr;
        if (QueryItem(QEL_QUERY_AAOBJECT, &part) && part)
            if (CQelFrameAccessible* object = static_cast<CQelAAObject*>(part)->GetQelAccessible())
                if (object->GetProxy(&proxy) == S_OK && proxy) proxy->NotifyFocus(0);
    }
    return before;
}

// ---------------------------------------------------------------------------
// Texts

bool CQelFrameCtrlItem::SetDefaultText(const WCHAR* text)
{
    // A command with a name of its own refuses the default, and false tells the caller so.
    // Otherwise the caption is replaced, with null stored as an empty text.
    if (!m_info.name.IsEmpty()) return false;
    m_caption = text ? text : u"";
    return true;
}

bool CQelFrameCtrlItem::SetText(const WCHAR* text)
{
    if (!text) return false;
    if (m_caption.IsEqual(text)) return true;
    m_caption = text;
    Invalidate();
    return true;
}

const WCHAR* CQelFrameCtrlItem::GetText()
{
    // The item's own caption comes before the command's name. With neither the result is null, so
    // callers have to allow for that.
    if (!m_caption.IsEmpty()) return m_caption.GetString();
    return GetCommandName();
}

const WCHAR* CQelFrameCtrlItem::GetCommandName()
{
    return m_info.name.IsEmpty() ? nullptr : m_info.name.GetString();
}

CQelStringW CQelFrameCtrlItem::GetDrawText()
{
    CQelStringW text;
    text.AppendText(GetText());
    // Line breaks are removed, not turned into spaces, so the text is drawn as a single line.
    text.Replace(u"\r", u"");
    text.Replace(u"\n", u"");
    return text;
}

// ---------------------------------------------------------------------------
// Relations and modes

void CQelFrameCtrlItem::SetMenuMode(bool menuMode)
{
    if (IsMenuMode() == menuMode) return;
    // The mode bit is switched before measuring, and only the size of the mode just entered is
    // dropped and calculated again. Setting the mode the item already has does no work.
    SetBit(kMenuMode, menuMode);
    if (menuMode) {
        SetBit(kMenuSizeValid, false);
        CalcMenuItemSize();
    } else {
        SetBit(kSizeValid, false);
        CalcSize();
    }
}

int CQelFrameCtrlItem::GetNestingDepth()
{
    // Counts the parents up to the top: 0 for an item without one, 2 for an entry in a submenu of
    // a top-level menu item.
    int depth = 0;
    for (CQelFrameCtrlItem* p = m_parentItem; p; p = p->GetParentItem())
        ++depth;
    return depth;
}

HWND CQelFrameCtrlItem::GetOwnerWindow()
{
    // The parent is asked before the owner bar, since an entry of an open menu lies in the menu's
    // window. Under a popup without a window the result is null, with no fall back to the bar.
    if (m_parentItem) {
        IQelFrameItemContainer* container = m_parentItem->GetWindowItem();
        if (m_parentItem->GetItemType() == QEL_ITEM_POPUP)
            return container ? container->GetPopupWindow() : nullptr;
        // An entry of another kind's open menu (a caption group's, a
        // drop-down's) lies in that menu's window too: its submenu opens
        // beside it there.
        if (HWND popup = container ? container->GetPopupWindow() : nullptr) return popup;
        IQelFrameBar* bar = m_parentItem->GetOwnerBar();
        return bar ? bar->GetHostWindow() : nullptr;
    }
    return m_ownerBar ? m_ownerBar->GetHostWindow() : nullptr;
}

IQelFrameItemContainer* CQelFrameCtrlItem::GetWindowItem()
{
    void* out = nullptr;
    // Null for an item whose QueryItem does not know the container kind, as is the case for the
    // one in this class; callers test for it.
    return QueryItem(QEL_QUERY_CONTAINER, &out) ? static_cast<IQelFrameItemContainer*>(out) : nullptr;
}

bool CQelFrameCtrlItem::IsMenuStyle()
{
    // Checked first so that it overrules both tests below: under such a parent, even an item in
    // menu mode does not count as menu style.
    if (m_parentItem && m_parentItem->GetItemType() == 17 && (m_parentItem->GetStyle() & 0x20000))
        return false;
    if (m_ownerBar && (m_ownerBar->GetBarStyle() & 0x40000)) return true;
    return IsMenuMode();
}

bool CQelFrameCtrlItem::IsLarge()
{
    if (IsMenuStyle()) return false;
    // Large is ignored on a vertical bar. The menu mode test still matters after IsMenuStyle,
    // which can answer false for an item in menu mode because of its parent; the bar's direction
    // must not count for that item.
    if (!IsMenuMode() && m_ownerBar && !m_ownerBar->IsHorizontal()) return false;
    return (m_state & kLarge) != 0;
}

bool CQelFrameCtrlItem::IsLargeCollapsed()
{
    if (IsMenuStyle()) return false;
    if (!IsMenuMode() && m_ownerBar && !m_ownerBar->IsHorizontal()) return false;
    return (m_state & kLargeCollapsed) != 0;
}

bool CQelFrameCtrlItem::IsHorizontalLayout()
{
    return IsMenuMode() || !m_ownerBar || m_ownerBar->IsHorizontal();
}

bool CQelFrameCtrlItem::CopyFrom(CQelFrameCtrlItem* other)
{
    if (!other) return false;
    m_ownerBar = other->GetOwnerBar();
    if (m_ownerBar) {
        SetBit(kMenuMode, other->IsMenuMode());
    } else {
        m_parentItem = nullptr;
        SetBit(kMenuMode, true);
    }
    constexpr DWORD kLeftOut = 0xF0 | (1u << 10) | (1u << 14);
    // Bits inside the mask stay this item's own, all others are taken from the source. A checked
    // source therefore does not make the copy checked.
    m_state = (m_state & kLeftOut) | (other->GetFlags() & ~kLeftOut);
    // GetText falls back to the command's name, so a source without a caption of its own leaves
    // that name as the copy's caption. When it has no text at all, the present caption stays.
    if (const WCHAR* text = other->GetText()) m_caption = text;
    const SIZE size = other->GetDefaultSize();
    SetSize(int(size.cx), int(size.cy));
    // The flags just copied may say that the sizes are measured, which held for the source;
    // clearing them makes this item measure itself.
    SetBit(kSizeValid | kMenuSizeValid, false);
    return true;
}

void CQelFrameCtrlItem::ResetState(bool reset)
{
    if (!reset) return;
    SetBit(kDisabled | kHot | kIndeterminate, false);
    // The check mark survives on a menu tab bar and on an item without an owner bar.
    if (m_ownerBar && m_ownerBar->GetBarKind() != QEL_BAR_MENUTABBAR) SetBit(kChecked, false);
}

IQelItemVisitor* CQelFrameCtrlItem::DefaultVisitor()
{
    // The item's own bar comes first, and an entry that has none uses the bar of its parent.
    IQelFrameBar* bar = m_ownerBar ? m_ownerBar : (m_parentItem ? m_parentItem->GetOwnerBar() : nullptr);
    return bar ? bar->GetDefaultVisitor() : nullptr;
}

void CQelFrameCtrlItem::VisitItems(int code, IQelItemVisitor* visitor)
{
    if (!visitor) visitor = DefaultVisitor();
    if (visitor) visitor->VisitItem(code, this);
}

// ---------------------------------------------------------------------------
// Mouse and execute

void CQelFrameCtrlItem::ShowItemTooltip(const CQelFrameItemMsg& msg)
{
    const int type = GetItemType();
    // Types 2 and 14 are the separator and the gripper in the frame's table. These types return
    // before the window's tip is touched, so they neither show one nor remove one.
    if (type == 2 || type == 14 || type == 20 || !msg.window) return;
    const POINT point{msg.x, msg.y};
    if (msg.message != WM_MOUSEMOVE || !PointInItemRect(m_itemRect, point)) {
        QelSetWindowTooltip(msg.window, nullptr);
        return;
    }
    // The tip is that of the command whose image the item shows (its own
    // unless it shows another's); on a horizontal command bar and on the
    // toolbox it stands for the bar's whole content, so that it follows the
    // pointer from button to button. It is shown at the item.
    RECT area = m_itemRect;
    if (m_ownerBar && ((m_ownerBar->GetBarKind() == QEL_BAR_TOOLBAR && m_ownerBar->IsHorizontal()) ||
                       m_ownerBar->GetBarKind() == QEL_BAR_TOOLBOX)) {
        const RECT content = m_ownerBar->GetContentRect();
        // An empty content rectangle, as before a first layout, is passed over and the item's own
        // rectangle stays the tip's area.
        if (content.right > content.left && content.bottom > content.top) area = content;
    }
    QelShowCommandTooltip(msg.window, GetImageId(), area, GetText(), &m_itemRect);
}

void QelShowCommandTooltip(HWND window, int commandId, const RECT& area, const WCHAR* fallback,
                           const RECT* anchor)
{
    if (!window) return;
    // The tip is the last line of the command's resource text, else the
    // fallback (an item's name).
    CQelStringW resource;
    // The low 16 bits are used because string resource ids are no wider; an id of -1 asks for
    // 65535.
    resource.LoadString(GetCommandInfoRegistry()->GetResourceModule(), UINT(commandId) & 0xFFFF);
    const int last = resource.GetLength() ? resource.Find(u"\n") : -1;
    const WCHAR* tip = fallback;
    // Declared outside the block because tip may point into it until the text is copied below.
    CQelStringW tail;
    if (last >= 0) {
        // Searches from the end, so of three lines the third is taken. A resource without a line
        // feed is a bare name and leaves the fallback in place, as does one that ends in a line
        // feed, since its tail is empty.
        int cut = resource.GetLength() - 1;
        while (cut >= 0 && resource[cut] != u'\n')
            --cut;
        tail = resource.Mid(cut + 1);
        if (!tail.IsEmpty()) tip = tail.GetString();
    }
    // The tip reads as a label does, without its mnemonic marks.
    CQelStringW shown = tip ? tip : u"";
    StripMnemonicMarks(shown);
    QelSetWindowItemTooltip(window, shown.GetString(), &area, anchor);
}

bool CQelFrameCtrlItem::OnMouseMove(const CQelFrameItemMsg& msg)
{
    bool hot = false;
    if (msg.message == WM_MOUSEMOVE) {
        IQelMenuTracker* tracker = msg.host ? msg.host->GetMenuTracker() : nullptr;
        // While a menu is open, the pointer passing over the bar does not light up other items.
        // The exceptions are the item that is dropped down, an entry of a popup, and an item
        // without a parent on a bar with the style bit tested last. For WM_MOUSELEAVE hot stays
        // false.
        hot = !tracker || !tracker->IsMenuOpen() || IsDroppedDown() ||
              (m_parentItem && m_parentItem->GetItemType() == QEL_ITEM_POPUP) ||
              (!m_parentItem && m_ownerBar && (m_ownerBar->GetBarStyle() & 0x40000));
    }
    if (!IsMenuMode() && !IsDisabled()) SetHot(hot, true);
    // The framework's message over an item marked unsupported.
    QelRuzuUnsupportedMessage(GetUnsupportedPart(), 256,
                              msg.message == WM_MOUSEMOVE &&
                                  PointInItemRect(m_itemRect, POINT{msg.x, msg.y}));
    return true;
}

bool CQelFrameCtrlItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    if (msg.window) QelSetWindowTooltip(msg.window, nullptr);
    if (IsDisabled() || IsMenuMode()) return false;
    switch (msg.message) {
    case WM_LBUTTONDOWN:
        SetPressed(true, true);
        if (GetStyle() & QEL_ITEM_RUN_ON_PRESS) {
            // Marks the press as used before running the command, so the release that follows just
            // clears the mark. Without it one click would run the command twice.
            SetBit(kExecutedOnPress, true);
            return Execute(msg);
        }
        return true;
    case WM_LBUTTONUP:
        // The press began somewhere else, so this release is not a click on the item.
        if (!(m_state & kPressed)) return true;
        // Comes before the tests below, so the item springs back even when the release is outside
        // and runs nothing.
        SetPressed(false, true);
        if (m_state & kExecutedOnPress) {
            SetBit(kExecutedOnPress, false);
            return true;
        }
        // A release outside the item cancels the click.
        if (msg.hasPoint && !PointInItemRect(m_itemRect, POINT{msg.x, msg.y})) return true;
        return Execute(msg);
    case WM_LBUTTONDBLCLK:
        // Windows sends a double click in place of the second press. Treating it as a press lets
        // the second release run the command again, so two quick clicks count as two.
        SetPressed(true, true);
        return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return false;
    default:
        return true;
    }
}

bool CQelFrameCtrlItem::Execute(const CQelFrameItemMsg& msg)
{
    // While usage data is recorded, the processor of commands starts afresh
    // with this one.
    if (GetQelExecuteOption(0)) QelUfbClearRecordedFlag(1);
    IQelFrameSite* site = msg.host ? msg.host->GetFrameSite() : nullptr;
    if (IsMenuMode()) {
        IQelFrameBar* parentBar = m_parentItem ? m_parentItem->GetOwnerBar() : nullptr;
        const bool customizing = site && site->IsCustomizing();
        // While the frame is customised, a click on a menu entry only picks it: the menu stays
        // open and no command is sent.
        if (parentBar && customizing) return true;
        void* menuBar = nullptr;
        if (parentBar && parentBar->QueryItem(2, &menuBar) && menuBar)
            if (IQelFrameItemContainer* container = m_parentItem->GetWindowItem())
                container->SelectChildOn(site, this);
        // Tracking ends before the command is sent, so a handler that opens a dialog does not do
        // so under an open menu.
        if (!customizing)
            if (IQelMenuTracker* tracker = msg.host ? msg.host->GetMenuTracker() : nullptr)
                tracker->EndTracking();
    }
    if (m_ownerBar) {
        IQelTabController* tabs = msg.host ? msg.host->GetTabController() : nullptr;
        // An item of the menu tab bar leaves the focus where it is while the toolbox is out of its
        // dock; with any other bar the view gets it back before the command runs.
        const bool toolboxOut =
            m_ownerBar->GetBarKind() == QEL_BAR_MENUTABBAR && tabs && tabs->IsToolboxOutOfDock();
        if (!toolboxOut && site) site->ReturnFocusToView();
    }
    // The low word is the id cut to 16 bits and the high word 1 is the code Windows gives to
    // accelerator commands. SendMessageW waits, so the handler has finished by the time true is
    // returned.
    if ((m_state & kNotifyByCommand) && msg.window)
        SendMessageW(msg.window, WM_COMMAND, MAKEWPARAM(WORD(GetCommandId()), 1), 0);
    return true;
}

// ---------------------------------------------------------------------------
// Layout archive

int CQelFrameCtrlItem::PeekStoredItemType(CQelBufStream& stream, int commandId)
{
    using namespace QelCtrlItemImpl;
    if (commandId < QEL_USER_COMMAND_FIRST || commandId > QEL_USER_COMMAND_LAST) return 0;
    // Five integers, the text's 16-bit length, then its units.
    constexpr LONG kHead = 5 * 4;
    // 20 bytes of integers, 2 of length and 1040 of text make 1062. Peek leaves the stream where
    // it is, so the record can still be read from its start afterwards.
    constexpr LONG kWant = kHead + 2 + 2 * kLoadBufferSize;
    BYTE bytes[kWant] = {};
    const LONG got = stream.Peek(bytes, kWant);
    // Fewer than 22 bytes cannot hold the integers and the length, so there is no type to find.
    if (got < kHead + 2) return 0;
    const bool swap = stream.GetIO()->GetByteOrder() != CQelBufIO::MachineByteOrder;
    auto unit = [&](LONG at) {
        uint16_t u = 0;
        std::memcpy(&u, bytes + at, 2);
        return swap ? __builtin_bswap16(u) : u;
    };
    // The smallest of three limits: the stored length, 519 units, and what was really peeked. With
    // 62 bytes got, at most (62 - 22) / 2 = 20 units are read, whatever the record claims.
    const LONG length = std::min<LONG>({LONG(unit(kHead)), LONG(kLoadBufferSize - 1), (got - kHead - 2) / 2});
    CQelStringW text;
    for (LONG i = 0; i < length; ++i) {
        const WCHAR c = WCHAR(unit(kHead + 2 + 2 * i));
        if (c == 0) break;
        text += CQelStringW(&c, 1);
    }
    const int marker = text.Find(kTypeMarker);
    if (marker < 0) return 0;
    const int from = marker + int(std::char_traits<char16_t>::length(kTypeMarker));
    long type = 0;
    int digits = 0;
    // Stops after six digits, which keeps the number far inside a long. A text ending in the type
    // marker and 31 gives 31; 1024 is out of range and gives 0, the same answer as no marker.
    for (int i = from; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9' && digits < 6;
         ++i, ++digits)
        type = type * 10 + (text[i] - u'0');
    return digits > 0 && type >= 1 && type <= 1023 ? int(type) : 0;
}

bool CQelFrameCtrlItem::Serialize(CQelBarArchive& archive)
{
    using namespace QelCtrlItemImpl;
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        // Five integers and then one string: loading reads them in this order and
        // PeekStoredItemType counts on the 20 bytes in front of the text, so all three must change
        // together.
        const LONG values[5] = {LONG(m_state & ~kTransientBits), m_size.cx, m_size.cy, m_defaultSize.cx,
                                m_defaultSize.cy};
        for (LONG v : values)
            if (!StreamWriteInt32(stream, v)) return false;
        CQelStringW text = m_caption;
        // With caption Tool, uuid A1 and type 31, a user command is stored as
        // Tool##ua_UUID##A1##ua_Type##31. Without a uuid neither marker is written, and the type
        // is left out for other commands.
        if (!m_uuid.IsEmpty()) {
            text += kUuidMarker;
            text += m_uuid;
            const int id = GetCommandId();
            const int type = GetItemType();
            if (id >= QEL_USER_COMMAND_FIRST && id <= QEL_USER_COMMAND_LAST && type >= 1 && type <= 1023) {
                CQelStringW suffix;
                suffix.Format(u"%s%d", kTypeMarker, type);
                text += suffix;
            }
        }
        return StreamWriteString(0, stream, text) != FALSE;
    }
    LONG values[5] = {};
    // All five are read before any is taken over, so a stream that ends among them leaves the
    // item's state and sizes as they were.
    for (LONG& v : values)
        if (!StreamReadInt32(v, stream)) return false;
    m_state = DWORD(values[0]);
    m_size = SIZE{values[1], values[2]};
    m_defaultSize = SIZE{values[3], values[4]};
    // A fixed buffer: a longer stored text is cut, the rest skipped.
    WCHAR buffer[kLoadBufferSize];
    if (!StreamReadString(stream, buffer, kLoadBufferSize)) return false;
    const CQelStringW text(buffer);
    const int marker = text.Find(kUuidMarker);
    if (marker >= 0) {
        m_caption = text.Left(marker);
        CQelStringW rest = text.Mid(marker + int(std::char_traits<char16_t>::length(kUuidMarker)));
        // Searched in the part after the uuid marker, so the same text inside a caption is not
        // mistaken for it. The type itself is dropped, as the item already has its kind.
        const int type = rest.Find(kTypeMarker);
        m_uuid = type >= 0 ? rest.Left(type) : rest;
    } else {
        m_caption = text;
    }
    // The loaded sizes are those of the session that stored them, so both modes must measure again
    // before use.
    SetBit(kSizeValid | kMenuSizeValid, false);
    return true;
}

// The default for a container that takes no children. The item is passed by value, so a refused
// one is destroyed with the argument and the caller does not get it back.
bool IQelFrameItemContainer::InsertChildItem(std::unique_ptr<CQelFrameCtrlItem> item, int index)
{
    (void)item, (void)index;
    return false;
}

/*
 * Keeps a menu item and the child items it owns in step: reads its menu from the command's record,
 * copies and frees children, and passes state changes down to them. m_children owns the items,
 * while m_displayList holds plain pointers to what the pop-up shows, so an index into one need not
 * fit the other. Layout is lazy: clearing m_layoutValid here makes the next LayoutPopupContent
 * measure again.
 */
#include "frame/menus/popupitem.h"

#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupitemimpl.h"
#include "frame/menus/popupwnd.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"

#include <algorithm>

using namespace QelPopupItemImpl;

bool QelDecodeMenuText(std::u16string& text)
{
    if (text.rfind(u"F+", 0) == 0) {
        text.erase(0, 2);
        return true;
    }
    if (text.rfind(u"U+", 0) != 0) return false;
    std::u16string decoded;
    unsigned value = 0;
    int digits = 0;
    // Runs one step past the end, where a space takes the place of a character, so that the last
    // group is flushed by the same path as the others.
    for (size_t i = 2; i <= text.size(); ++i) {
        const char16_t c = i < text.size() ? text[i] : u' ';
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit >= 0 && digits < 4) {
            value = value * 16 + unsigned(digit);
            ++digits;
            continue;
        }
        // A group ends at a non-hex character or at a fifth hex digit, which then starts the next
        // group: "U+00410042" and "U+41 42" both give "AB". Runs of separators add nothing, as
        // digits is 0 by then.
        if (digits) decoded += char16_t(value);
        value = 0;
        digits = 0;
        if (digit >= 0) {
            value = unsigned(digit);
            digits = 1;
        }
    }
    text = decoded;
    return true;
}

std::unique_ptr<CQelFrameCtrlItem> QelCreateMenuChildItem(int id)
{
    if (id == -1) return CreateFrameCtrlItemForCommand(id, QEL_ITEM_POPUP);
    if (id == kSeparatorCommand) return CreateFrameCtrlItemForCommand(id, kSeparatorType);
    return CreateFrameCtrlItemForCommand(id, 0);
}

CQelPopupItem* QelAsPopupItem(CQelFrameCtrlItem* item)
{
    return dynamic_cast<CQelPopupItem*>(item);
}

RECT CQelPopupItem::GetPopupMargins()
{
    // The pop-up's frame and a small band inside it.
    const RECT frame = QelGetWindowMetricsMargins(2);
    return RECT{frame.left + 3, frame.top + 3, frame.right + 3, frame.bottom + 3};
}

CQelPopupItem::CQelPopupItem(const CQelCommandInfo& info) : CQelLatchTextButtonItem(info)
{
    if (const QelCtrlItemDesc* desc = GetDesc()) {
        m_menuId = int(desc->param[2]);
        m_shownMenuId = m_menuId;
        m_menuTextId = int(desc->param[1]);
        // The low half of param[3] is the submenu index; GetItemsPerRow reads the high half of the
        // same value.
        m_subMenuIndex = int(desc->param[3] & 0xFFFF);
    }
    // LoadMenuResource is virtual, but during construction the call reaches this class's version,
    // not an override in a derived class.
    LoadMenuResource(m_menuId, m_menuTextId, m_subMenuIndex);
}

CQelPopupItem::~CQelPopupItem()
{
    if (m_popup) m_popup->Close(true);
    m_popup = nullptr;
    RemoveAll();
}

bool CQelPopupItem::QueryItem(int kind, void** out)
{
    if (kind == QEL_QUERY_CONTAINER) {
        // The cast must stay: out carries an untyped pointer, and the container base may lie at
        // another address than the item itself.
        if (out) *out = static_cast<IQelFrameItemContainer*>(this);
        return true;
    }
    return CQelLatchTextButtonItem::QueryItem(kind, out);
}

void CQelPopupItem::SetSizeValid(bool valid)
{
    CQelLatchTextButtonItem::SetSizeValid(valid);
    m_layoutValid = valid;
}

void CQelPopupItem::SetNotifyByCommand(bool on)
{
    CQelLatchTextButtonItem::SetNotifyByCommand(on);
    for (CQelFrameCtrlItem* child : m_displayList)
        child->SetNotifyByCommand(on);
}

void CQelPopupItem::SetCommandName(const WCHAR* text)
{
    m_name = text ? text : u"";
}

const WCHAR* CQelPopupItem::GetCommandName()
{
    if (!m_name.IsEmpty()) return m_name.GetString();
    return CQelLatchTextButtonItem::GetCommandName();
}

bool CQelPopupItem::CopyFrom(CQelFrameCtrlItem* other)
{
    if (!CQelLatchTextButtonItem::CopyFrom(other)) return false;
    CQelPopupItem* source = QelAsPopupItem(other);
    // Another kind of item has no children to give, so the base copy is all. Copying from itself
    // must stop here, since RemoveAll would delete the very children to be copied.
    if (!source || source == this) return true;
    RemoveAll();
    AddChildrenFrom(source);
    return true;
}

void CQelPopupItem::ResetState(bool reset)
{
    CQelLatchTextButtonItem::ResetState(reset);
    for (const ChildPtr& child : m_children)
        child->ResetState(reset);
}

void CQelPopupItem::VisitItems(int code, IQelItemVisitor* visitor)
{
    // Without a visitor the bar's own (the frame's command states).
    if (!visitor) {
        IQelFrameBar* bar =
            GetOwnerBar() ? GetOwnerBar() : (GetParentItem() ? GetParentItem()->GetOwnerBar() : nullptr);
        visitor = bar ? bar->GetDefaultVisitor() : nullptr;
    }
    if (IsFullListForced() || !visitor) return;
    // The chevron item is not visited itself, yet its displayed children still are while its
    // pop-up has a window.
    if (GetCommandId() != kChevronCommand) visitor->VisitItem(code, this);
    if (!GetPopupWindow()) return;
    for (CQelFrameCtrlItem* child : m_displayList)
        if (child->GetItemType() != kTearOffType) child->VisitItems(code, visitor);
}

HWND CQelPopupItem::GetOwnerWindow()
{
    if (!GetParentItem() && !GetOwnerBar()) return m_commandWindow;
    return CQelLatchTextButtonItem::GetOwnerWindow();
}

CQelFrameAccessible* CQelPopupItem::GetPopupAccessible()
{
    return m_popup ? m_popup->GetAccessible() : nullptr;
}

bool CQelPopupItem::SelectChildAccessible(CQelFrameCtrlItem* child)
{
    if (!m_popup || !child) return false;
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    const auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end()) return false;
    // SelectHot takes a place in the display list, whereas SelectChildOn below reports a place in
    // m_children.
    SelectHot(int(it - list.begin()));
    return true;
}

HWND CQelPopupItem::GetPopupWindow()
{
    return m_popup ? m_popup->GetWindow() : nullptr;
}

bool CQelPopupItem::SelectChildOn(IQelFrameSite* site, CQelFrameCtrlItem* child)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() != child) continue;
        if (site) site->SetMenuItemIndex(int(i));
        return true;
    }
    return false;
}

void CQelPopupItem::RelayoutPopup()
{
    for (const ChildPtr& child : m_children)
        child->SetSizeValid(false);
    // Must come before the layout call, which returns at once while m_layoutValid is true; Resize
    // comes last, when the new size is known.
    SetSizeValid(false);
    LayoutPopupContent();
    if (m_popup) m_popup->Resize();
}

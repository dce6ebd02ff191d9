/*
 * Gathers the items a bar has no room for into a drop-down menu, draws a caption button that opens
 * a menu, and builds a list of items from a menu table. The chevron works on two lists of borrowed
 * pointers: the overflow list, which the bar fills and empties, and the display list, which is
 * copied from it when the menu is rebuilt. An item that leaves the first must therefore leave the
 * second and the hot child too. The menu-table list, by contrast, owns its items and opens its
 * first one as a menu.
 */
#include "frame/menus/chevronitems.h"

#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"

#include <algorithm>

namespace QelChevronImpl {

int ChevronMetric(int id)
{
    return QelGetSkinManager().GetMetric(id);
}

void MarkLayoutDirty(CQelFrameCtrlItem* item)
{
    if (CQelPopupItem* container = QelAsPopupItem(item)) container->SetLayoutDirty(true);
}

} // namespace QelChevronImpl

using namespace QelChevronImpl;

CQelChevronItem::CQelChevronItem(const CQelCommandInfo& info) : CQelPopupItem(info)
{
    SetRuzuImage(false);
    SetRuzuText(false);
}

bool CQelChevronItem::QueryItem(int kind, void** out)
{
    if (kind == QEL_QUERY_OVERFLOW) {
        // The cast to IQelChevronList comes before the conversion to void*, because the second
        // base class lies at another address than the pop-up base. The receiver has to cast back
        // to that same interface. A null out merely asks whether the kind is supported.
        if (out) *out = static_cast<IQelChevronList*>(this);
        return true;
    }
    return CQelPopupItem::QueryItem(kind, out);
}

SIZE CQelChevronItem::CalcSize()
{
    IQelFrameBar* bar = GetOwnerBar();
    const bool horizontal = !bar || bar->IsHorizontal();
    const int cell = GetImageCellHeight(this);
    // The fixed 15 runs along the bar and the cell height across it: with a cell of 22 the size is
    // 15 by 22 on a horizontal bar and 22 by 15 on a vertical one. Without an owner bar the
    // chevron counts as horizontal, here and in Draw.
    m_size = horizontal ? SIZE{15, cell} : SIZE{cell, 15};
    return m_size;
}

void CQelChevronItem::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(GetItemRect())) return;
    IQelFrameBar* bar = GetOwnerBar();
    QelDrawChevronGlyph(ctx, GetItemRect(), GetDrawState(), !bar || bar->IsHorizontal());
}

void CQelChevronItem::RebuildDisplayList()
{
    m_displayList = m_overflow;
    m_dynamicItems.clear();
    m_layoutValid = false;
    // The items come straight from the bar, so their pressed and hot marks are cleared and the
    // size measured there is declared invalid before they serve as menu entries.
    for (CQelFrameCtrlItem* item : m_displayList) {
        item->SetParentItem(this);
        item->SetPressed(false, false);
        item->SetHot(false, false);
        item->SetMenuMode(true);
        item->SetSizeValid(false);
    }
}

void CQelChevronItem::Reset(IQelFrameBar* bar)
{
    // A new layout: the list is made again from the items that do not fit.
    if (GetPopup()) ClosePopup();
    // The menu has to be closed by now, because MoveAllTo empties the display list it shows.
    MoveAllTo(bar);
}

void CQelChevronItem::Add(CQelFrameCtrlItem* item)
{
    if (!item) return;
    item->SetMenuMode(true);
    item->SetParentItem(this);
    MarkLayoutDirty(item);
    m_overflow.push_back(item);
    m_changed = true;
}

void CQelChevronItem::Remove(CQelFrameCtrlItem* item)
{
    // An item that is not in the overflow list keeps its parent and mode, so asking for a stranger
    // changes nothing.
    const auto it = std::find(m_overflow.begin(), m_overflow.end(), item);
    if (it == m_overflow.end()) return;
    // The open menu must not show an item that left its bar.
    m_displayList.erase(std::remove(m_displayList.begin(), m_displayList.end(), item), m_displayList.end());
    // The hot child is a plain pointer and would outlive the item if the bar destroyed it after
    // this call.
    if (m_hotChild == item) m_hotChild = nullptr;
    item->SetMenuMode(false);
    item->SetParentItem(nullptr);
    m_overflow.erase(it);
    m_changed = true;
}

void CQelChevronItem::MoveAllTo(IQelFrameBar* bar)
{
    m_displayList.clear();
    m_hotChild = nullptr;
    // With a null bar, as SetNothingOverflows passes, the items still leave menu mode and lose
    // their parent, and their controls are attached to a null window.
    HWND window = bar ? bar->GetHostWindow() : nullptr;
    for (CQelFrameCtrlItem* item : m_overflow) {
        item->SetMenuMode(false);
        item->SetParentItem(nullptr);
        MarkLayoutDirty(item);
        // A box goes back among the bar's controls, over its window.
        item->AttachControlTo(window);
    }
    m_overflow.clear();
    m_changed = true;
}

void CQelChevronItem::ReleaseAll(IQelFrameBar* bar)
{
    // Unlike MoveAllTo, this leaves the items' menu mode and parent as they are. It empties the
    // lists and, when the bar has a window, attaches the controls to it.
    m_displayList.clear();
    m_hotChild = nullptr;
    if (HWND window = bar ? bar->GetHostWindow() : nullptr)
        for (CQelFrameCtrlItem* item : m_overflow)
            item->AttachControlTo(window);
    m_overflow.clear();
    m_changed = true;
}

CQelCaptionGroupItem::CQelCaptionGroupItem(const CQelCommandInfo& info) : CQelPopupItem(info)
{
    SetRuzuImage(true);
    SetRuzuText(false);
}

SIZE CQelCaptionGroupItem::CalcSize()
{
    m_size = SIZE{ChevronMetric(0x1004E), ChevronMetric(0x1004F)};
    return m_size;
}

void CQelCaptionGroupItem::SetItemRect(const RECT& rect)
{
    // A band of the glyph's height, raised above the given bottom.
    RECT band = rect;
    // The given top is ignored. With a bottom of 30, a raise of 4 and a glyph height of 16, the
    // band runs from 10 to 26.
    band.bottom = rect.bottom - ChevronMetric(0x10050);
    band.top = band.bottom - ChevronMetric(0x1004F);
    CQelPopupItem::SetItemRect(band);
}

void CQelCaptionGroupItem::Draw(CHDrawCtx& ctx)
{
    QelGetSkinManager().DrawGlyph(ctx, GetItemRect(), 9, GetDrawState() & ~QEL_SKIN_DROPDOWN_ARROW);
}

bool CQelCaptionGroupItem::OnMouseMove(const CQelFrameItemMsg& msg)
{
    ShowItemTooltip(msg);
    return true;
}

bool CQelCaptionGroupItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    // A press opens its menu, as any pop-up item's does.
    return CQelPopupItem::OnMouseButton(msg);
}

CQelMenuItemList::CQelMenuItemList(int menuId)
{
    CQelMenu menu;
    // A failed load leaves the list empty; GetAt then answers null for every index.
    if (!menu.LoadMenu(GetCommandInfoRegistry()->GetResourceModule(), menuId)) return;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        int id = menu.GetMenuItemID(i);
        if (id == 0) id = 1;
        std::unique_ptr<CQelFrameCtrlItem> item(QelCreateMenuChildItem(id));
        // An entry without an item is skipped, so an index in this list can be lower than the
        // position in the menu.
        if (!item) continue;
        std::u16string text = menu.GetMenuString(i);
        // A leading star is a mark, not text: "*Open" turns the menu image on and leaves "Open".
        if (!text.empty() && text[0] == u'*') {
            item->SetRuzuMenuImage(true);
            text.erase(0, 1);
        }
        item->SetParentItem(nullptr);
        if (id == -1)
            if (CQelPopupItem* container = QelAsPopupItem(item.get()))
                if (const CQelMenu* sub = menu.GetSubMenu(i)) container->BuildFromMenu(*sub);
        // The menu's text stands in for a command without a name of its own.
        if (id != 1 && !text.empty()) item->SetDefaultText(text.c_str());
        item->SetMenuMode(false);
        m_items.push_back(std::move(item));
    }
}

CQelFrameCtrlItem* CQelMenuItemList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
}

bool CQelMenuItemList::RuzuFrameMenu(IQelFrameBarManager* host, POINT screen)
{
    CQelPopupItem* popup = QelAsPopupItem(GetAt(0));
    if (!popup || !host) return false;
    // The same item serves every call, so a menu still open from the last one is closed before it
    // opens at the new point.
    if (popup->GetPopup()) popup->ClosePopup();
    popup->SetCommandWindow(host->GetWindow());
    popup->SetNotifyByCommand(true);
    return popup->OpenAt(host, screen, true, nullptr);
}

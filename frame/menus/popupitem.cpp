#include "frame/menus/popupitem.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menubarface.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupowner.h"
#include "frame/menus/popupwnd.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cwctype>

namespace QelPopupItemImpl {

constexpr int kSeparatorType = 2;
constexpr int kTitleType = 35;
constexpr int kTearOffType = 18;
constexpr int kSeparatorCommand = 1;
constexpr int kChevronCommand = 24193;
constexpr int kScrollTimerStep = 2;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
// Submenus nested deeper than this in a stored layout are damage, not
// menus: reading them would only exhaust the stack.
constexpr int kMaxStoredNesting = 16;
thread_local int t_readNesting = 0;

struct NestingGuard
{
    NestingGuard() { ++t_readNesting; }
    ~NestingGuard() { --t_readNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

bool IsSeparator(CQelFrameCtrlItem* item)
{
    return item && item->GetItemType() == kSeparatorType;
}

bool IsSelectable(CQelFrameCtrlItem* item)
{
    const int type = item ? item->GetItemType() : 0;
    return item && type != kSeparatorType && type != kTitleType;
}

int PopupMetric(int id)
{
    return QelGetSkinManager().GetMetric(id);
}

// A menu text as an entry shows it: code 30 is '&', code 31 ends the text
// with ')'; "U+" texts are hexadecimal character groups, "F+" is dropped.
std::u16string DecodeEntryText(const std::u16string& raw)
{
    std::u16string text;
    for (char16_t c : raw) {
        if (c == 30) {
            text += u'&';
        } else if (c == 31) {
            text += u')';
            break;
        } else {
            text += c;
        }
    }
    QelDecodeMenuText(text);
    return text;
}

std::u16string Upper(const WCHAR* text)
{
    std::u16string out = text ? text : u"";
    for (char16_t& c : out)
        if (c < 0x80) c = char16_t(std::towupper(wint_t(c)));
    return out;
}

} // namespace QelPopupItemImpl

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
        m_menuTextId = int(desc->param[1]);
        m_subMenuIndex = int(desc->param[3] & 0xFFFF);
    }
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
    if (IsFullListForced() || !visitor) return;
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
    SelectHot(int(it - list.begin()));
    return true;
}

HWND CQelPopupItem::GetPopupWindow()
{
    return m_popup ? m_popup->GetWindow() : nullptr;
}

void CQelPopupItem::SelectChildOn(IQelFrameSite* site, CQelFrameCtrlItem* child)
{
    (void)site, (void)child;
}

void CQelPopupItem::RelayoutPopup()
{
    for (const ChildPtr& child : m_children)
        child->SetSizeValid(false);
    SetSizeValid(false);
    LayoutPopupContent();
    if (m_popup) m_popup->Resize();
}

// ---------------------------------------------------------------------------
// Children

bool CQelPopupItem::BuildFromMenu(const CQelMenu& menu)
{
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        int id = menu.GetMenuItemID(position);
        if (id == 0) id = kSeparatorCommand;
        // A submenu entry is a pop-up item of its own.
        ChildPtr made(QelCreateMenuChildItem(id));
        if (!made) return false;
        CQelFrameCtrlItem* item = made.get();
        std::u16string text = DecodeEntryText(menu.GetMenuString(position));
        const bool star = !text.empty() && text[0] == u'*';
        if (star) text.erase(0, 1);
        // The accelerator shown at the right follows a tab.
        const size_t tab = text.find(u'\t');
        if (tab != std::u16string::npos) {
            item->SetSecondaryText(text.substr(tab + 1).c_str());
            text.erase(tab);
        }
        // The menu's text is the entry's caption: it carries the mnemonic.
        if (id != kSeparatorCommand && !text.empty()) item->SetText(text.c_str());
        item->SetRuzuImage(star);
        item->SetRuzuMenuImage(star);
        item->SetRuzuText(!text.empty());
        const UINT state = menu.GetMenuState(position);
        item->SetChecked((state & QEL_MF_CHECKED) != 0, false);
        if (state & QEL_MF_GRAYED) item->SetDisabled(true, false);
        item->SetParentItem(this);
        InsertChild(std::move(made), -1);
        if (id == -1) {
            item->SetCommandName(text.c_str());
            if (const CQelMenu* sub = menu.GetSubMenu(position))
                if (CQelPopupItem* container = QelAsPopupItem(item)) container->BuildFromMenu(*sub);
        }
        item->SetMenuMode(true);
    }
    return true;
}

void CQelPopupItem::LoadMenuResource(int menuId, int textId, int subIndex)
{
    if (menuId == 0 || menuId == -1) return;
    SetBit(kDropDownArrow, true);
    HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
    if (textId) {
        CQelStringW text;
        text.LoadString(module, UINT(textId) & 0xFFFF);
        if (text.GetLength() > 1024) text = text.Left(1024);
        if (!text.IsEmpty()) m_caption = text;
    }
    CQelMenu menu;
    if (!menu.LoadMenu(module, menuId)) return;
    if (const CQelMenu* sub = menu.GetSubMenu(subIndex)) BuildFromMenu(*sub);
}

void CQelPopupItem::RemoveAll()
{
    m_displayList.clear();
    m_hotChild = nullptr;
    m_dropTargetChild = nullptr;
    m_dynamicItems.clear();
    m_children.clear();
    m_layoutValid = false;
}

CQelFrameCtrlItem* CQelPopupItem::GetChildAt(int index) const
{
    if (index < 0 || index >= GetChildCount()) return nullptr;
    return m_children[size_t(index)].get();
}

int CQelPopupItem::IndexOfChild(const CQelFrameCtrlItem* child) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) return int(i);
    return -1;
}

CQelFrameCtrlItem* CQelPopupItem::InsertChild(ChildPtr child, int index)
{
    if (!child) return nullptr;
    CQelFrameCtrlItem* item = child.get();
    item->SetParentItem(this);
    item->SetMenuMode(true);
    if (index >= 0 && index < GetChildCount())
        m_children.insert(m_children.begin() + index, std::move(child));
    else
        m_children.push_back(std::move(child));
    m_layoutValid = false;
    return item;
}

CQelPopupItem::ChildPtr CQelPopupItem::TakeChild(CQelFrameCtrlItem* child)
{
    const int index = IndexOfChild(child);
    if (index < 0) return nullptr;
    if (m_dropTargetChild == child) m_dropTargetChild = nullptr;
    if (m_hotChild == child) m_hotChild = nullptr;
    if (m_popup) m_popup->StopSubmenuTimer();
    if (CQelPopupItem* container = QelAsPopupItem(child)) container->ClosePopup();
    ChildPtr taken = std::move(m_children[size_t(index)]);
    m_children.erase(m_children.begin() + index);
    m_displayList.erase(std::remove(m_displayList.begin(), m_displayList.end(), child), m_displayList.end());
    m_layoutValid = false;
    return taken;
}

bool CQelPopupItem::RemoveChild(CQelFrameCtrlItem* child)
{
    return TakeChild(child) != nullptr;
}

bool CQelPopupItem::RemoveChildAt(int index)
{
    // A position out of range removes nothing: it must never take the last
    // child in its place.
    CQelFrameCtrlItem* child = GetChildAt(index);
    return child && RemoveChild(child);
}

CQelFrameCtrlItem* CQelPopupItem::InsertChildFor(CQelFrameCtrlItem* source, int index)
{
    if (!source) return nullptr;
    ChildPtr made(QelCreateMenuChildItem(source->GetCommandId()));
    if (!made) return nullptr;
    made->CopyFrom(source);
    return InsertChild(std::move(made), index);
}

void CQelPopupItem::AddChildrenFrom(CQelPopupItem* other)
{
    if (!other || other == this) return;
    for (int i = 0; i < other->GetChildCount(); ++i)
        InsertChildFor(other->GetChildAt(i), -1);
}

bool CQelPopupItem::MoveChild(CQelFrameCtrlItem* child, CQelPopupItem* target, int index)
{
    const int from = IndexOfChild(child);
    if (from < 0 || !target) return false;
    if (target != this) {
        target->InsertChild(TakeChild(child), index);
        return true;
    }
    if (index < 0 || index >= GetChildCount()) return false;
    std::swap(m_children[size_t(from)], m_children[size_t(index)]);
    m_layoutValid = false;
    return true;
}

bool CQelPopupItem::IsSeparatorBefore(int index) const
{
    return index > 0 && index < GetChildCount() && IsSeparator(GetChildAt(index - 1));
}

bool CQelPopupItem::IsNotSeparatorBefore(int index) const
{
    return index > 0 && index < GetChildCount() && !IsSeparator(GetChildAt(index - 1));
}

bool CQelPopupItem::InsertSeparator(int index)
{
    if (!IsNotSeparatorBefore(index)) return false;
    ChildPtr made(QelCreateMenuChildItem(kSeparatorCommand));
    return made && InsertChild(std::move(made), index);
}

bool CQelPopupItem::RemoveSeparatorRun(int index)
{
    if (!IsSeparator(GetChildAt(index))) return false;
    while (index >= 0 && IsSeparator(GetChildAt(index))) {
        RemoveChildAt(index);
        --index;
    }
    return true;
}

void CQelPopupItem::CollectById(int id, std::vector<CQelFrameCtrlItem*>& out) const
{
    for (const ChildPtr& child : m_children)
        if (child->GetCommandId() == id) out.push_back(child.get());
}

CQelFrameCtrlItem* CQelPopupItem::FindChildById(int id) const
{
    for (const ChildPtr& child : m_children)
        if (child->GetCommandId() == id) return child.get();
    return nullptr;
}

void CQelPopupItem::ReparentChildren()
{
    for (const ChildPtr& child : m_children)
        child->SetParentItem(this);
}

CQelPopupItem* CQelPopupItem::FindDroppedChild()
{
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        CQelPopupItem* container = QelAsPopupItem(child);
        if (container && container->GetPopup()) return container;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Display list

bool CQelPopupItem::IsFullListForced()
{
    if (m_filteredOnly) return false;
    IQelFrameSite* site = m_host ? m_host->GetFrameSite() : nullptr;
    if (site && site->IsCustomizing()) return true;
    return (GetKeyState(VK_MENU) & 0x8000) && (GetKeyState(VK_LBUTTON) & 0x8000);
}

std::vector<CQelFrameCtrlItem*> CQelPopupItem::GetDisplayList()
{
    if (IsDroppedDown() && !IsFullListForced()) return m_displayList;
    std::vector<CQelFrameCtrlItem*> all;
    for (const ChildPtr& child : m_children)
        all.push_back(child.get());
    return all;
}

void CQelPopupItem::RebuildDisplayList()
{
    m_displayList.clear();
    m_dynamicItems.clear();
    for (const ChildPtr& child : m_children)
        m_displayList.push_back(child.get());
    if (!m_displayList.empty()) m_layoutValid = false;
    for (CQelFrameCtrlItem* child : m_displayList) {
        child->SetParentItem(this);
        child->SetPressed(false, false);
        child->SetHot(false, false);
        child->SetMenuMode(true);
    }
}

// ---------------------------------------------------------------------------
// Layout

int CQelPopupItem::GetItemsPerRow() const
{
    const QelCtrlItemDesc* desc = GetDesc();
    return desc ? int(desc->param[3] >> 16) : 0;
}

SIZE CQelPopupItem::GetContentSize()
{
    if (!m_layoutValid) LayoutPopupContent();
    return SIZE{m_contentWidth, m_contentHeight};
}

void CQelPopupItem::SetLayoutDirty(bool dirty)
{
    m_layoutValid = !dirty;
    if (dirty)
        for (CQelFrameCtrlItem* child : GetDisplayList())
            child->SetSizeValid(false);
}

void CQelPopupItem::LayoutPopupContent()
{
    if (m_layoutValid) return;
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    const SIZE extra = GetContentExtent();
    const RECT margin = GetPopupMargins();
    m_contentWidth = 0;
    m_contentHeight = 0;
    if (list.empty() && extra.cx == 0 && extra.cy == 0) {
        m_contentWidth = 150 + margin.left + margin.right;
        m_contentHeight = PopupMetric(0x1000A) + margin.top + margin.bottom;
        return;
    }
    const int perRow = GetItemsPerRow();
    const auto breaksRow = [](CQelFrameCtrlItem* c) {
        return IsSeparator(c) || c->GetItemType() == kTearOffType;
    };
    int width = 0;
    if (perRow < 1) {
        for (CQelFrameCtrlItem* child : list)
            if (child->IsMenuMode()) width = std::max<int>(width, QelMeasureMenuEntry(child).cx);
    } else {
        int row = 0, inRow = 0;
        for (CQelFrameCtrlItem* child : list) {
            if (!child->IsMenuMode()) continue;
            if (breaksRow(child)) {
                width = std::max(width, row);
                row = inRow = 0;
                continue;
            }
            row += child->CalcMenuItemSize().cx;
            if (++inRow == perRow) {
                width = std::max(width, row);
                row = inRow = 0;
            }
        }
        width = std::max(width, row);
    }
    m_contentWidth = std::max<int>(width, extra.cx);
    m_contentHeight = extra.cy;
    int y = margin.top + extra.cy;
    if (perRow < 1) {
        for (CQelFrameCtrlItem* child : list) {
            const int height = QelMeasureMenuEntry(child).cy;
            child->SetItemRect(RECT{margin.left, y, margin.left + m_contentWidth, y + height});
            y += height;
            m_contentHeight += height;
        }
    } else {
        int x = 0, inRow = 0, tallest = 0, bottom = y;
        for (CQelFrameCtrlItem* child : list) {
            const SIZE size = child->CalcMenuItemSize();
            if (breaksRow(child)) {
                if (inRow) y += tallest;
                child->SetItemRect(RECT{margin.left, y, margin.left + m_contentWidth, y + size.cy});
                y += std::max<int>(size.cy, 0);
                bottom = std::max<int>(bottom, y);
                x = inRow = tallest = 0;
                continue;
            }
            child->SetItemRect(RECT{margin.left + x, y, margin.left + x + size.cx, y + size.cy});
            bottom = std::max<int>(bottom, y + size.cy);
            x += size.cx;
            tallest = std::max<int>(tallest, size.cy);
            if (++inRow == perRow) {
                y += tallest;
                x = inRow = tallest = 0;
            }
        }
        m_contentHeight = bottom - margin.top;
    }
    m_contentHeight += margin.top + margin.bottom;
    m_contentWidth += margin.left + margin.right;
    m_layoutValid = true;
}

CQelFrameCtrlItem* CQelPopupItem::FindChildAtPoint(POINT point)
{
    for (CQelFrameCtrlItem* child : GetDisplayList())
        if (child->HitTest(point)) return child;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Painting

void CQelPopupItem::DrawContent(CHDrawCtx& ctx)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    if (list.empty() && GetItemType() == QEL_ITEM_POPUP) {
        HWND window = GetPopupWindow();
        RECT client{};
        if (window) GetClientRect(window, &client);
        client.left += GetPopupMargins().left + 8;
        ctx.DrawText(u"<< Empty >>", client, QEL_FONT_BAR,
                     QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_NOPREFIX, skin.GetColor(kSkinDisabledText));
        return;
    }
    const bool column = GetItemsPerRow() < 1;
    for (CQelFrameCtrlItem* child : list) {
        if (column && child->IsMenuMode())
            QelDrawMenuEntry(ctx, child);
        else
            child->Draw(ctx);
    }
    for (const ScrollButton* button : {m_downScroll.get(), m_upScroll.get()}) {
        if (!button || !button->visible) continue;
        ctx.FillRect(button->rect, skin.GetColor(button->hot ? kSkinHotFace : kSkinBarFace));
        const LONG cx = (button->rect.left + button->rect.right) / 2;
        const LONG cy = (button->rect.top + button->rect.bottom) / 2;
        const POINT up[3] = {{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}};
        const POINT down[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
        ctx.FillPolygon(button->kind ? down : up, 3, skin.GetColor(kSkinText));
    }
    DrawContentObject(ctx);
    if (m_dropTargetChild && m_popup) {
        RECT r = m_dropTargetChild->GetItemRect();
        r.left += 2, r.top += 2, r.right -= 2, r.bottom -= 2;
        ctx.FrameRect(r, skin.GetColor(kSkinPressedFace), 2);
    }
}

// ---------------------------------------------------------------------------
// Scrolling

void CQelPopupItem::MoveDisplayed(int dy)
{
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        RECT r = child->GetItemRect();
        r.top += dy;
        r.bottom += dy;
        child->SetItemRect(r);
    }
}

void CQelPopupItem::InvalidatePopup(const RECT* rect)
{
    if (HWND window = GetPopupWindow()) InvalidateRect(window, rect, FALSE);
}

bool CQelPopupItem::SetupScrolling()
{
    HWND window = GetPopupWindow();
    if (!window || m_children.empty()) return false;
    const int h = std::max(PopupMetric(20), 12);
    RECT screen{};
    QelGetWindowScreenRect(window, &screen);
    const int width = int(screen.right - screen.left);
    const int height = int(screen.bottom - screen.top);
    const SIZE content = GetContentSize();
    if (height >= content.cy) {
        if (m_upScroll) m_upScroll->visible = false;
        if (m_downScroll) m_downScroll->visible = false;
        m_scrollRange = m_scrollOffset = 0;
        m_popup->SetScrollTimer(false);
        return false;
    }
    if (!m_downScroll) {
        m_downScroll = std::make_unique<ScrollButton>();
        m_downScroll->kind = 1;
    }
    if (!m_upScroll) m_upScroll = std::make_unique<ScrollButton>();
    m_scrollRange = content.cy - height;
    m_upScroll->rect = RECT{0, 0, width, h};
    m_downScroll->rect = RECT{0, height - h, width, height};
    // A pop-up pushed against the top of the screen opens at the end of
    // its list; any other at its start.
    if (screen.top != QelPopupWorkArea(POINT{screen.left, screen.top}).top) {
        m_scrollOffset = 0;
        m_upScroll->visible = false;
        m_downScroll->visible = true;
    } else {
        m_scrollOffset = m_scrollRange;
        m_upScroll->visible = true;
        m_downScroll->visible = false;
        MoveDisplayed(-m_scrollRange);
    }
    // The ticked entry (the current slide of a long slide list) opens in
    // view, in the middle of the list where it can.
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        if (!child->IsChecked()) continue;
        const RECT r = child->GetItemRect();
        if (r.top >= h && r.bottom <= height - h) break;
        const int top = int(r.top) + m_scrollOffset;
        const int wanted = std::clamp(top - (height - int(r.bottom - r.top)) / 2, 0, m_scrollRange);
        MoveDisplayed(m_scrollOffset - wanted);
        m_scrollOffset = wanted;
        m_upScroll->visible = wanted > 0;
        m_downScroll->visible = wanted < m_scrollRange;
        break;
    }
    m_popup->SetScrollTimer(true);
    return true;
}

bool CQelPopupItem::OnScrollPoint(POINT point)
{
    if (!GetPopupWindow()) return false;
    for (ScrollButton* button : {m_downScroll.get(), m_upScroll.get()}) {
        if (!button) continue;
        const bool inside = button->visible && PointInItemRect(button->rect, point);
        if (inside) {
            button->hot = true;
            CloseChildPopups(false);
            const bool scrolled = button->kind ? ScrollDown(kScrollTimerStep) : ScrollUp(kScrollTimerStep);
            InvalidatePopup(scrolled ? nullptr : &button->rect);
            return true;
        }
        if (button->hot) {
            button->hot = false;
            InvalidatePopup(&button->rect);
        }
    }
    return false;
}

bool CQelPopupItem::ScrollUp(int step)
{
    if (!m_popup || GetDisplayList().empty() || m_scrollOffset <= 0) return false;
    const int before = m_scrollOffset;
    m_scrollOffset = std::max(0, m_scrollOffset - step);
    if (m_scrollOffset == 0 && m_upScroll) m_upScroll->visible = false;
    MoveDisplayed(before - m_scrollOffset);
    if (m_downScroll) m_downScroll->visible = true;
    return true;
}

bool CQelPopupItem::ScrollDown(int step)
{
    if (!m_popup || GetDisplayList().empty() || m_scrollOffset >= m_scrollRange) return false;
    const int before = m_scrollOffset;
    m_scrollOffset = std::min(m_scrollRange, m_scrollOffset + step);
    if (m_scrollOffset == m_scrollRange && m_downScroll) m_downScroll->visible = false;
    MoveDisplayed(before - m_scrollOffset);
    if (m_upScroll) m_upScroll->visible = true;
    return true;
}

// ---------------------------------------------------------------------------
// Opening and closing

IQelPopupOwner* CQelPopupItem::GetPopupOwner(IQelFrameBarManager* host)
{
    return host ? host->GetPopupOwner() : nullptr;
}

bool CQelPopupItem::OpenPopup(const CQelFrameItemMsg& msg)
{
    if (IsDroppedDown() && !GetParentItem()) return true;
    HWND ownerWindow = GetOwnerWindow();
    IQelPopupOwner* owner = GetPopupOwner(msg.host);
    if (!ownerWindow || !owner) return false;
    if (m_popup) return true;
    m_host = msg.host;
    IQelFramePopup* popup = owner->CreatePopup(this, ownerWindow);
    if (!popup) return false;
    // The entries show what can run now: the frame's command-state pass
    // reaches the children of an open menu.
    RebuildDisplayList();
    if (IQelFrameSite* frame = msg.host->GetFrameSite()) frame->RefreshCommandStates();
    SetDroppedDown(true, false);
    SetPressed(true, true);
    popup->RuzuAt(nullptr, true);
    if (!m_popup) return false;
    IQelFrameSite* site = msg.host->GetFrameSite();
    const bool customizing = site && site->IsCustomizing();
    SetHot(!customizing, false);
    if (msg.initialSelection >= 0) {
        const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
        int index = msg.initialSelection;
        if (index == 0)
            while (index < int(list.size()) && !IsSelectable(list[size_t(index)]))
                ++index;
        SelectHot(index);
    }
    SetNotifyByCommand((GetFlags() & kNotifyByCommand) != 0);
    return true;
}

bool CQelPopupItem::OpenFromPoint(IQelFrameBarManager* host, int initialSelection)
{
    if (!host) return false;
    CQelFrameItemMsg msg;
    msg.host = host;
    msg.window = GetOwnerWindow();
    msg.message = WM_LBUTTONDOWN;
    msg.initialSelection = initialSelection;
    msg.hasPoint = false;
    return OpenPopup(msg);
}

bool CQelPopupItem::OpenIfAllowed(IQelFrameBarManager* host, int initialSelection)
{
    return CanOpen() && OpenFromPoint(host, initialSelection);
}

bool CQelPopupItem::OpenAtRect(IQelFrameBarManager* host, HWND parentWindow, POINT screen,
                               const RECT* exclude, bool filteredOnly)
{
    if (IsDroppedDown()) return true;
    IQelPopupOwner* owner = GetPopupOwner(host);
    if (!owner) return false;
    m_filteredOnly = filteredOnly;
    m_host = host;
    if (!parentWindow) parentWindow = host->GetWindow();
    if (!m_commandWindow) m_commandWindow = parentWindow;
    IQelFramePopup* popup = owner->CreatePopup(this, parentWindow);
    if (!popup) return false;
    SetDroppedDown(true, false);
    const bool proper = exclude && exclude->right > exclude->left && exclude->bottom > exclude->top;
    if (proper) {
        SetItemRect(*exclude);
        popup->RuzuAt(nullptr, true);
        SetItemRect(RECT{});
    } else {
        popup->RuzuAt(&screen, true);
    }
    SetNotifyByCommand((GetFlags() & kNotifyByCommand) != 0);
    return m_popup != nullptr;
}

bool CQelPopupItem::OpenAt(IQelFrameBarManager* host, POINT screen, bool filteredOnly, HWND parentWindow)
{
    return OpenAtRect(host, parentWindow, screen, nullptr, filteredOnly);
}

bool CQelPopupItem::OpenAsWindow(IQelFrameBarManager* host, POINT screen)
{
    if (IsDroppedDown()) return true;
    IQelPopupOwner* owner = host ? GetPopupOwner(host) : nullptr;
    if (!owner) return false;
    m_host = host;
    const HWND parent = host->GetWindow();
    if (!m_commandWindow) m_commandWindow = parent;
    IQelFramePopup* popup = owner->CreateFramedPopup(this, parent);
    if (!popup) return false;
    const WCHAR* caption = GetText();
    SetWindowTextW(popup->GetWindow(), caption ? caption : u"");
    SetDroppedDown(true, false);
    popup->RuzuAt(&screen, true);
    return m_popup != nullptr;
}

int CQelPopupItem::TrackPopup(IQelFrameBarManager* host, POINT screen, HWND parentWindow)
{
    if (!OpenAt(host, screen, false, parentWindow) || !m_popup) return 0;
    const bool notify = (GetFlags() & kNotifyByCommand) != 0;
    SetNotifyByCommand(false);
    m_lastExecutedId = 0;
    m_tracking = true;
    QelOpenModalQueue();
    MSG msg{};
    // The loop ends when the menu closes: a choice, Escape, a press outside
    // the menus, or the pointer grab taken away.
    while (m_popup && GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) {
            POINT point{SHORT(LOWORD(DWORD(msg.lParam))), SHORT(HIWORD(DWORD(msg.lParam)))};
            RECT origin{};
            if (QelGetWindowScreenRect(msg.hwnd, &origin)) {
                point.x += origin.left;
                point.y += origin.top;
            }
            if (!ContainsScreenPoint(point)) break;
        }
        IQelPopupOwner* owner = GetPopupOwner(host);
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && owner &&
            owner->GetLevelCount() > 0) {
            if (CQelPopupItem* inner = this) {
                while (CQelPopupItem* dropped = inner->FindDroppedChild())
                    inner = dropped;
                inner->OnPopupKeyMessage(WM_KEYDOWN, msg.wParam, msg.lParam);
            }
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    QelCloseModalQueue();
    m_tracking = false;
    if (m_popup) ClosePopup();
    const int result = GetLastExecutedId();
    SetNotifyByCommand(notify);
    return result;
}

IQelFramePopup* CQelPopupItem::ClosePopup()
{
    IQelFramePopup* popup = m_popup;
    CloseChildPopups(true);
    if (popup) popup->Close(true);
    DetachPopup();
    SetHot(false, false);
    if (m_hotChild) m_hotChild->SetHot(false, false);
    m_hotChild = nullptr;
    m_dropTargetChild = nullptr;
    return popup;
}

void CQelPopupItem::DetachPopup()
{
    ReleaseContent();
    SetPopup(nullptr);
    SetPressed(false, false);
    SetDroppedDown(false, true);
}

void CQelPopupItem::CloseChildPopups(bool notify)
{
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        CQelPopupItem* container = QelAsPopupItem(child);
        if (container && container->GetPopup()) container->GetPopup()->Close(notify);
    }
}

void CQelPopupItem::SetPopup(IQelFramePopup* popup)
{
    m_popup = popup;
    m_dropTargetChild = nullptr;
    if (popup) return;
    if (m_hotChild) m_hotChild->SetHot(false, false);
    m_hotChild = nullptr;
    m_filteredOnly = false;
    // A tracking loop waiting for its next message must see that the menu
    // is gone, also when it went in a callback of the loop (a timer, the
    // window system taking the grab away).
    if (m_tracking) PostMessageW(m_commandWindow, WM_NULL, 0, 0);
    if (m_upScroll) m_upScroll->visible = false;
    if (m_downScroll) m_downScroll->visible = false;
    m_scrollOffset = m_scrollRange = 0;
}

bool CQelPopupItem::ContainsScreenPoint(POINT screen)
{
    if (m_popup && m_popup->ContainsPoint(screen)) return true;
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        CQelPopupItem* container = QelAsPopupItem(child);
        if (container && container->GetPopup() && container->ContainsScreenPoint(screen)) return true;
    }
    return false;
}

IQelFrameBar* CQelPopupItem::FindOwnerBar()
{
    for (CQelFrameCtrlItem* item = this; item; item = item->GetParentItem())
        if (IQelFrameBar* bar = item->GetOwnerBar()) return bar;
    return nullptr;
}

bool CQelPopupItem::IsTopLevel()
{
    return FindOwnerBar() == nullptr;
}

int CQelPopupItem::GetLastExecutedId()
{
    if (m_lastExecutedId) return m_lastExecutedId;
    for (const ChildPtr& child : m_children)
        if (CQelPopupItem* container = QelAsPopupItem(child.get()))
            if (int id = container->GetLastExecutedId()) return id;
    return 0;
}

// ---------------------------------------------------------------------------
// The item in its bar

bool CQelPopupItem::OnMouseMove(const CQelFrameItemMsg& msg)
{
    static POINT last{-1, -1};
    if (msg.message != WM_MOUSEMOVE) {
        SetHot(false, true);
        return true;
    }
    const POINT point{msg.x, msg.y};
    if (point.x == last.x && point.y == last.y) return true;
    IQelPopupOwner* owner = GetPopupOwner(msg.host);
    if (!IsDisabled() && (!owner || owner->GetLevelCount() < 1)) SetHot(true, true);
    // Moving along a bar with a menu open opens the menu under the pointer
    // in place of the open one (and of its submenus).
    if (!IsDroppedDown() && owner && owner->GetLevelCount() > 0 && GetItemType() != 30) {
        if (!GetParentItem() && !IsMenuMode()) owner->CloseChain();
        OpenPopup(msg);
    }
    last = point;
    return true;
}

bool CQelPopupItem::Execute(const CQelFrameItemMsg& msg)
{
    if (GetOwnerBar() && !IsMenuMode() && !msg.hasPoint) {
        CQelFrameItemMsg open = msg;
        open.message = WM_LBUTTONDOWN;
        open.initialSelection = 0;
        return OpenPopup(open);
    }
    return CQelLatchTextButtonItem::Execute(msg);
}

bool CQelPopupItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    if (IsDisabled()) return false;
    switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetPressed(true, true);
        // Opened with the pointer, the menu waits for the pointer to choose;
        // opened from the keyboard, its first entry is selected.
        CQelFrameItemMsg open = msg;
        if (msg.hasPoint) open.initialSelection = QEL_POPUP_NO_SELECTION;
        return OpenPopup(open);
    }
    case WM_LBUTTONUP:
        SetPressed(false, true);
        return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return false;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// Input from the open pop-up

bool CQelPopupItem::IsSubmenuType(CQelFrameCtrlItem* item)
{
    const int type = item ? item->GetItemType() : 0;
    return type == 7 || type == 17 || type == 40;
}

CQelFrameItemMsg CQelPopupItem::MakeExecuteMessage(IQelFrameBarManager* host, UINT message)
{
    CQelFrameItemMsg msg;
    msg.host = host ? host : m_host;
    // The commands go to the window the outermost menu works for.
    CQelFrameCtrlItem* root = this;
    while (root->GetParentItem())
        root = root->GetParentItem();
    msg.window = root->GetOwnerWindow();
    msg.message = message;
    msg.hasPoint = false;
    return msg;
}

bool CQelPopupItem::ExecuteChild(CQelFrameCtrlItem* child, const CQelFrameItemMsg& msg)
{
    const int id = child->GetCommandId();
    const bool notify = (GetFlags() & kNotifyByCommand) != 0;
    if (!child->Execute(msg)) return false;
    if (!notify) m_lastExecutedId = id;
    return true;
}

bool CQelPopupItem::OnPopupMessage(const CQelFrameItemMsg& msg)
{
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_MOUSELEAVE) {
        if (IsFullListForced()) return false;
        return OnPopupMouseMove(msg);
    }
    if (IsFullListForced()) return false;
    return OnPopupMouseButton(msg);
}

bool CQelPopupItem::OnPopupMouseMove(const CQelFrameItemMsg& msg)
{
    if (!m_popup) return true;
    if (msg.message != WM_MOUSEMOVE) {
        m_popup->OnMouseLeft();
        if (m_hotChild && !(QelAsPopupItem(m_hotChild) && QelAsPopupItem(m_hotChild)->GetPopup()))
            m_hotChild->SetHot(false, true);
        if (!FindDroppedChild()) m_hotChild = nullptr;
        return true;
    }
    const POINT point{msg.x, msg.y};
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    CQelFrameCtrlItem* under = nullptr;
    for (CQelFrameCtrlItem* child : list) {
        if (!under && child->HitTest(point) && IsSelectable(child)) {
            under = child;
            continue;
        }
        if (child->IsHot() && child != FindDroppedChild()) child->SetHot(false, true);
    }
    if (!under) {
        if (m_hotChild && m_hotChild != FindDroppedChild()) m_hotChild->SetHot(false, true);
        if (!FindDroppedChild()) m_hotChild = nullptr;
        return true;
    }
    const int index = int(std::find(list.begin(), list.end(), under) - list.begin());
    SelectHot(index);
    m_popup->StartSubmenuTimer(under);
    under->OnMouseMessage(msg);
    return true;
}

bool CQelPopupItem::OnPopupMouseButton(const CQelFrameItemMsg& msg)
{
    CQelFrameItemMsg run = MakeExecuteMessage(msg.host, msg.message);
    run.x = msg.x;
    run.y = msg.y;
    run.hasPoint = true;
    CQelFrameCtrlItem* child = m_hotChild;
    if (!child || !child->HitTest(POINT{msg.x, msg.y})) child = FindChildAtPoint(POINT{msg.x, msg.y});
    if (!child || child->IsDisabled() || !IsSelectable(child)) return false;
    if (child->OnMouseMessage(msg)) return true;
    if (msg.message == WM_LBUTTONDOWN && IsSubmenuType(child)) {
        CQelPopupItem* container = QelAsPopupItem(child);
        return container && container->OpenFromPoint(run.host, QEL_POPUP_NO_SELECTION);
    }
    if (msg.message == WM_LBUTTONUP && !IsSubmenuType(child)) return ExecuteChild(child, run);
    return false;
}

bool CQelPopupItem::OnPopupKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return false;
    return OnPopupKey(int(wParam));
}

bool CQelPopupItem::OnPopupKey(int key)
{
    switch (key) {
    case VK_RETURN:
        ExecuteHotChild();
        return true;
    case VK_ESCAPE:
        if (IQelPopupOwner* owner = GetPopupOwner(m_host))
            owner->CloseChain();
        else
            ClosePopup();
        return true;
    case VK_END:
        return SelectLast();
    case VK_HOME:
        return SelectFirst();
    case VK_LEFT:
        return OnKeyLeft();
    case VK_UP:
        return SelectNext(true);
    case VK_RIGHT:
        return OnKeyRight();
    case VK_DOWN:
        return SelectNext(false);
    default:
        break;
    }
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return OnMnemonic(key);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return OnMnemonic(key - 48);
    return false;
}

int CQelPopupItem::FindMnemonic(int key, int& start)
{
    std::u16string pattern = u"&";
    pattern += char16_t(key);
    pattern = Upper(pattern.c_str());
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    const int count = int(list.size());
    const int from = std::clamp(start, 0, count);
    int matches = 0;
    int first = -1;
    const auto scan = [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            CQelFrameCtrlItem* child = list[size_t(i)];
            const int type = child->GetItemType();
            if (type == kSeparatorType || type == 14 || type == 15) continue;
            const WCHAR* text = child->GetText();
            if (!text || !*text) continue;
            if (Upper(text).find(pattern) == std::u16string::npos) continue;
            if (first < 0) first = i;
            ++matches;
        }
    };
    scan(from, count);
    scan(0, from);
    start = first;
    return matches;
}

bool CQelPopupItem::OnMnemonic(int key)
{
    if (!m_popup) return false;
    const int hot = GetHotIndex();
    const int count = int(GetDisplayList().size());
    int start = (hot < 0 || hot >= count - 1) ? 0 : hot + 1;
    const int matches = FindMnemonic(key, start);
    if (matches == 0 || start < 0) return true;
    SelectHot(start);
    if (matches == 1) ExecuteHotChild();
    return true;
}

void CQelPopupItem::SelectHot(int index)
{
    if (!m_popup) return;
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    CQelFrameCtrlItem* child = (index >= 0 && index < int(list.size())) ? list[size_t(index)] : nullptr;
    if (child == m_hotChild) return;
    if (m_hotChild) m_hotChild->SetHot(false, true);
    if (child) child->SetHot(true, true);
    m_hotChild = child;
}

int CQelPopupItem::GetHotIndex()
{
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    const auto it = std::find(list.begin(), list.end(), m_hotChild);
    return (m_hotChild && it != list.end()) ? int(it - list.begin()) : -1;
}

bool CQelPopupItem::SelectNext(bool up)
{
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    if (!m_popup || list.empty()) return false;
    const int count = int(list.size());
    int found = -1;
    const int hot = GetHotIndex();
    if (hot < 0) {
        for (int i = 0; i < count && found < 0; ++i)
            if (IsSelectable(list[size_t(i)])) found = i;
    } else {
        list[size_t(hot)]->SetHot(false, true);
        for (int step = 1; step < count && found < 0; ++step) {
            const int i = ((up ? hot - step : hot + step) % count + count) % count;
            if (IsSelectable(list[size_t(i)])) found = i;
        }
        if (found < 0) found = hot;
        m_hotChild = nullptr;
    }
    if (found < 0) return false;
    SelectHot(found);
    return true;
}

bool CQelPopupItem::SelectFirst()
{
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    for (int i = 0; i < int(list.size()); ++i)
        if (IsSelectable(list[size_t(i)])) {
            SelectHot(i);
            return true;
        }
    return false;
}

bool CQelPopupItem::SelectLast()
{
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (IsSelectable(list[size_t(i)])) {
            SelectHot(i);
            return true;
        }
    return false;
}

bool CQelPopupItem::ExecuteHotChild()
{
    CQelFrameCtrlItem* child = m_hotChild;
    if (!child || child->IsDisabled()) return false;
    CQelPopupItem* container = QelAsPopupItem(child);
    CQelFrameItemMsg msg = MakeExecuteMessage(m_host, container ? WM_LBUTTONDOWN : WM_LBUTTONUP);
    msg.initialSelection = 0;
    if (container && !container->IsSplitDropDown()) return container->OpenPopup(msg);
    child->SetHot(false, false);
    return ExecuteChild(child, msg);
}

bool CQelPopupItem::OnKeyRight()
{
    CQelPopupItem* container = QelAsPopupItem(m_hotChild);
    if (container && !container->IsDisabled() && container->OpenIfAllowed(m_host, 0)) return true;
    MoveToNeighbourMenu(false);
    return true;
}

bool CQelPopupItem::OnKeyLeft()
{
    // A submenu closes and its parent keeps the keyboard.
    if (CQelPopupItem* parent = QelAsPopupItem(GetParentItem())) {
        if (parent->GetPopup()) {
            parent->CloseChildPopups(false);
            parent->SelectHot(parent->GetHotIndex() >= 0 ? parent->GetHotIndex() : 0);
            return true;
        }
    }
    MoveToNeighbourMenu(true);
    return true;
}

bool CQelPopupItem::MoveToNeighbourMenu(bool backward)
{
    if (IsTopLevel()) return false;
    IQelFrameBar* bar = FindOwnerBar();
    void* face = nullptr;
    if (!bar || !bar->QueryItem(QEL_QUERY_MENUBAR, &face) || !face) return false;
    auto* menuBar = static_cast<IQelMenuBarKeyboard*>(face);
    // The title on the bar that this menu (or the menu it cascades from)
    // drops from.
    CQelFrameCtrlItem* title = this;
    while (title && !title->GetOwnerBar())
        title = title->GetParentItem();
    CQelFrameCtrlItem* next = menuBar->GetNextItem(title, backward);
    if (!next || next == title) return false;
    IQelFrameBarManager* manager = bar->GetBarManager();
    if (IQelPopupOwner* owner = GetPopupOwner(manager))
        owner->CloseChain();
    else
        ClosePopup();
    if (title) title->SetHot(false, true);
    next->SetHot(true, true);
    CQelPopupItem* menu = QelAsPopupItem(next);
    return menu && !next->IsDisabled() && menu->OpenFromPoint(manager, 0);
}

// ---------------------------------------------------------------------------
// Layout archive

bool CQelPopupItem::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        const CQelStringW caption = m_caption;
        if (!StreamWriteString(caption.GetLength() + 1, stream, caption)) return false;
        if (!StreamWriteInt32(stream, GetUserFlag() ? 1 : 0)) return false;
        if (!StreamWriteString(0, stream, CQelStringW(GetSecondaryText()))) return false;
        if (!StreamWriteString(0, stream, m_name)) return false;
        if (!StreamWriteInt32(stream, LONG(m_children.size()))) return false;
        for (const ChildPtr& child : m_children) {
            if (!StreamWriteInt32(stream, child->GetCommandId())) return false;
            if (!child->Serialize(archive)) return false;
        }
        return true;
    }
    RemoveAll();
    const NestingGuard nesting;
    if (t_readNesting > kMaxStoredNesting) return false;
    WCHAR buffer[260] = {};
    if (!StreamReadString(stream, buffer, 260)) return false;
    m_caption = buffer;
    LONG flag = 0;
    if (!StreamReadInt32(flag, stream)) return false;
    SetUserFlag(flag != 0);
    if (!StreamReadString(stream, buffer, 260)) return false;
    SetSecondaryText(buffer);
    if (!StreamReadString(stream, buffer, 260)) return false;
    m_name = buffer;
    LONG count = 0;
    if (!StreamReadInt32(count, stream) || count < 0) return false;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (!StreamReadInt32(id, stream)) return false;
        ChildPtr child(QelCreateMenuChildItem(int(id)));
        if (!child || !child->Serialize(archive)) return false;
        InsertChild(std::move(child), -1);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Menu entries

SIZE QelMeasureMenuEntry(CQelFrameCtrlItem* item)
{
    if (!item) return SIZE{0, 0};
    if (IsSeparator(item)) return SIZE{16, 7};
    if (item->QueryItem(QEL_QUERY_SELF_DRAWN_ENTRY, nullptr)) return item->CalcMenuItemSize();
    const int row = std::max(PopupMetric(0x1000A), 22);
    const int column = std::max(PopupMetric(0x10006), 16) + 8;
    SIZE text = QelMeasureUiText(item->GetText(), QEL_FONT_BAR, QEL_DT_SINGLELINE);
    int width = column + int(text.cx) + 12;
    const WCHAR* accel = item->GetSecondaryText();
    if (accel && *accel) width += 24 + int(QelMeasureUiText(accel, QEL_FONT_BAR, QEL_DT_NOPREFIX).cx);
    width += 20; // the submenu arrow's column, kept for every entry
    return SIZE{width, std::max<LONG>(row, text.cy + 8)};
}

void QelDrawMenuEntry(CHDrawCtx& ctx, CQelFrameCtrlItem* item)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    const RECT r = item->GetItemRect();
    if (!ctx.NeedsDrawing(r)) return;
    if (item->QueryItem(QEL_QUERY_SELF_DRAWN_ENTRY, nullptr)) {
        item->Draw(ctx);
        return;
    }
    const int column = std::max(PopupMetric(0x10006), 16) + 8;
    if (IsSeparator(item)) {
        const LONG y = (r.top + r.bottom) / 2;
        ctx.Line(r.left + column, y, r.right - 4, y, skin.GetColor(kSkinSeparator));
        return;
    }
    const bool disabled = item->IsDisabled();
    const bool hot = item->IsHot() && !disabled;
    if (hot) {
        const RECT face{r.left + 1, r.top, r.right - 1, r.bottom};
        ctx.FillRect(face, skin.GetColor(kSkinHotFace));
        ctx.FrameRect(face, skin.GetColor(kSkinHotBorder));
    }
    const COLORREF color = skin.GetColor(disabled ? kSkinDisabledText : hot ? kSkinHotText : kSkinText);
    const RECT cell{r.left, r.top, r.left + column, r.bottom};
    QelStripImage image;
    if (item->IsChecked()) {
        // A tick in the image column.
        const LONG cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
        ctx.Line(cx - 4, cy, cx - 1, cy + 3, color, 2);
        ctx.Line(cx - 1, cy + 3, cx + 4, cy - 3, color, 2);
    } else if (item->IsRuzuMenuImage() && item->GetImage(item->GetDrawState(), image)) {
        RECT place{};
        const int size = std::max(PopupMetric(0x10006), 16);
        if (CenterRectInRect(&place, size, size, cell)) ctx.DrawImage(image, place, disabled);
    }
    const int arrow = 20;
    RECT textRect{r.left + column + 4, r.top, r.right - arrow, r.bottom};
    ctx.DrawText(item->GetText(), textRect, QEL_FONT_BAR, QEL_DT_SINGLELINE | QEL_DT_VCENTER, color);
    const WCHAR* accel = item->GetSecondaryText();
    if (accel && *accel)
        ctx.DrawText(accel, textRect, QEL_FONT_BAR,
                     QEL_DT_SINGLELINE | QEL_DT_VCENTER | QEL_DT_RIGHT | QEL_DT_NOPREFIX, color);
    if (CQelPopupItem::IsSubmenuType(item) && !item->IsSplitDropDown()) {
        const LONG cx = r.right - arrow / 2 - 2, cy = (r.top + r.bottom) / 2;
        const POINT tip[3] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
        ctx.FillPolygon(tip, 3, color);
    }
}

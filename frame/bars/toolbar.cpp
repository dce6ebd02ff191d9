/*
 * Runs a command bar that owns its items in one list: a gripper in front, command items and
 * separators between, the chevron at the end. A layout pass places the items from the front until
 * the length runs out, then notes the last visible item, sets the overflow flag and hands the rest
 * to the chevron. Drawing, hit testing, mouse and keyboard handling take their items from that
 * result through VisibleRange, so they depend on a layout done after the last change. Changes
 * clear the layout and size flags, and the next SetItemRect measures again. Floating bars show no
 * chevron and flow their items into rows instead. Saving and loading pass through one Serialize,
 * whose two halves must keep the same order of values.
 */
#include "frame/bars/toolbar.h"

#include "frame/bars/toolbaraccessible.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/controls/chevronitem.h"
#include "frame/controls/comboitem.h"
#include "frame/controls/combospinitem.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/hostedctrlitem.h"
#include "frame/core/frameutils.h"
#include "frame/menus/chevronitems.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupowner.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cstdlib>

namespace QelToolBarImpl {

// These item types mark what is not a command. FindMnemonic and the keyboard selection pass over
// all three, while the layout and the floating rows use the chevron's type to know where the
// commands end.
constexpr int kTypeSeparator = 2;
constexpr int kTypeGripper = 14;
constexpr int kTypeChevron = 15;

bool AltDown()
{
    // GetKeyState sets the high bit of its 16-bit result while the key is down, which makes the
    // value negative. It tells the state as of the message being handled, not of this very moment.
    return GetKeyState(VK_MENU) < 0;
}

std::unique_ptr<CQelFrameCtrlItem> MakeItem(int command)
{
    // Type 0 names no particular kind; Serialize passes the type found in the stream instead. A
    // null result needs no check by the callers here, because InsertItem refuses it.
    return CreateFrameCtrlItemForCommand(command, 0);
}

bool Inside(const RECT& r, POINT p)
{
    // The right and bottom edges do not belong to the rectangle: one from 0 to 10 takes 0 and 9
    // but not 10. Two items that touch therefore never both claim the same point.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

WCHAR ToUpper(WCHAR c)
{
    // Only a to z change; every other character, accented letters included, comes back as it is.
    // FindMnemonic sends both the wanted letter and the captions through here, so the two sides
    // stay comparable.
    return (c >= u'a' && c <= u'z') ? WCHAR(c - u'a' + u'A') : c;
}

} // namespace QelToolBarImpl

CQelToolBar::CQelToolBar(int kind, int barId, DWORD style, const WCHAR* name, int dockSide,
                         IQelFrameBarManager* site)
    : m_name(name ? name : u""), m_site(site), m_kind(kind), m_barId(barId), m_dockSide(dockSide),
      m_style(style)
{
    // A kind outside 1 to 5 becomes a plain toolbar. This has to come before UpdateMetrics, which
    // picks the margins by the kind.
    if (m_kind < 1 || m_kind > 5) m_kind = QEL_BAR_TOOLBAR;
    UpdateMetrics();
    // The flag is a copy of the style bit, taken here and again at the end of a load in Serialize.
    // The layout functions read it to stretch the bar over its whole row.
    SetFlag(kFillRow, (m_style & kStyleFillRow) != 0);
}

CQelToolBar::~CQelToolBar()
{
    // Inside a destructor a virtual call reaches this class's own version, so a derived bar has to
    // let go of its own items in its own destructor or through its members.
    RemoveAllItems();
}

void CQelToolBar::UpdateMetrics()
{
    // Read again at the start of each SetItemRect, so that a change in the skin's or the system's
    // margins reaches the next layout.
    m_margins = QelGetWindowMetricsMargins(FrameBarMarginKind(m_kind));
}

// ---------------------------------------------------------------------------
// Items

void CQelToolBar::RemoveAllItems()
{
    // These pointers refer to items in m_items without owning them. They are cleared before the
    // list deletes the items, so none is left pointing at a deleted one.
    m_lastVisibleItem = nullptr;
    m_capturedItem = nullptr;
    m_customizeItem = nullptr;
    m_lastDrop = QelDropPosition{};
    m_dropMarkShown = false;
    m_items.clear();
}

int CQelToolBar::FillItems(const int* ids)
{
    // The order of the calls builds the shape the other methods count on: GetGripperItem takes the
    // first item and GetChevronItem the last. The ids {5, 9, 0} give four items, gripper, 5, 9 and
    // chevron, and a null list gives two. A command for which no item can be made is passed over,
    // so the returned count may be lower.
    if (!m_items.empty()) RemoveAllItems();
    InsertItem(QelToolBarImpl::MakeItem(kGripperCommand), -1);
    if (ids)
        for (const int* id = ids; *id != 0; ++id)
            InsertItem(QelToolBarImpl::MakeItem(*id), -1);
    InsertItem(QelToolBarImpl::MakeItem(kChevronCommand), -1);
    // With both flags cleared, GetBarSize measures the new items instead of giving the old size,
    // and SetItemRect lays out even when the rectangle has not changed.
    SetFlag(kLayoutValid | kSizeCached, false);
    return GetItemCount();
}

CQelFrameCtrlItem* CQelToolBar::GetItem(int index) const
{
    return (index >= 0 && index < GetItemCount()) ? m_items[size_t(index)].get() : nullptr;
}

CQelFrameCtrlItem* CQelToolBar::GetGripperItem() const
{
    // The gripper is known by its place, not by its type, so whatever stands first in the list
    // counts as one.
    return m_items.empty() ? nullptr : m_items.front().get();
}

CQelFrameCtrlItem* CQelToolBar::GetChevronItem() const
{
    // The chevron too is known by its place. A single item counts as the gripper, which is why at
    // least two are needed. Anything appended after the chevron would be taken for it.
    return m_items.size() >= 2 ? m_items.back().get() : nullptr;
}

int CQelToolBar::IndexOf(CQelFrameCtrlItem* item) const
{
    if (!item) return -1;
    // The item is compared by address and never read, so a pointer to an item that is no longer in
    // the bar simply gives -1.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item) return int(i);
    return -1;
}

bool CQelToolBar::InsertItem(std::unique_ptr<CQelFrameCtrlItem> item, int index)
{
    if (!item) return false;
    // An item may come from another bar, a menu or the chevron, so its ties to its former place
    // are replaced before it enters the list. The bar owns it from here on.
    item->SetParentItem(nullptr);
    item->SetOwnerBar(this);
    item->SetMenuMode(false);
    // An index outside the list appends, which on a filled bar means behind the chevron.
    // InsertCopyOfItem limits its index first for that reason. The layout flags stay as they are;
    // FillItems and InsertCopyOfItem clear them after inserting.
    if (index >= 0 && index < GetItemCount())
        m_items.insert(m_items.begin() + index, std::move(item));
    else
        m_items.push_back(std::move(item));
    return true;
}

CQelFrameCtrlItem* CQelToolBar::InsertCopyOfItem(CQelFrameCtrlItem* item, int index)
{
    if (!item) return nullptr;
    std::unique_ptr<CQelFrameCtrlItem> copy = CreateFrameCtrlItemForCommand(item->GetCommandId(), 0);
    if (!copy) return nullptr;
    copy->CopyFrom(item);
    // The user's mark and the second text (a menu entry's keys) go with it.
    copy->SetUserFlag(item->GetUserFlag());
    copy->SetSecondaryText(item->GetSecondaryText());
    // Taken before the move below, which leaves the unique_ptr empty. The bar keeps the ownership;
    // the caller gets a plain pointer that is good while the item stays in the bar.
    CQelFrameCtrlItem* made = copy.get();
    // Between the gripper and the chevron.
    const int count = GetItemCount();
    // With gripper, A, B and chevron the count is 4, so last is 3 and first is 1. An index of -1
    // or 9 becomes 3, just before the chevron, and 0 becomes 1, just after the gripper.
    const int last = GetChevronItem() ? count - 1 : count;
    const int first = GetGripperItem() ? 1 : 0;
    if (index < 0 || index > last) index = last;
    index = std::max(index, first);
    if (!InsertItem(std::move(copy), index)) return nullptr;
    SetFlag(kLayoutValid | kSizeCached, false);
    return made;
}

bool CQelToolBar::RemoveItem(CQelFrameCtrlItem* item)
{
    const int index = IndexOf(item);
    return index >= 0 && RemoveItemAt(index);
}

void CQelToolBar::ForgetItem(CQelFrameCtrlItem* item)
{
    // Must run while the item is still alive and still in the list. The chevron's overflow list
    // may name the item and is told first, unless the item is the chevron itself.
    if (CQelFrameCtrlItem* chevron = GetChevronItem()) {
        void* face = nullptr;
        if (chevron != item && chevron->QueryItem(QEL_QUERY_OVERFLOW, &face) && face)
            static_cast<IQelOverflowList*>(face)->Remove(item);
    }
    if (m_customizeItem == item) m_customizeItem = nullptr;
    if (m_lastVisibleItem == item) m_lastVisibleItem = nullptr;
    if (m_capturedItem == item) m_capturedItem = nullptr;
    // The insert mark is computed from its target's rectangle, so the mark has to go together with
    // the target.
    if (m_lastDrop.target == item) {
        m_lastDrop = QelDropPosition{};
        m_dropMarkShown = false;
    }
}

bool CQelToolBar::RemoveItemAt(int index)
{
    // An index outside the list is refused: taking the last item instead
    // would delete the chevron or an item the caller never named.
    if (m_items.empty() || index < 0 || index >= GetItemCount()) return false;
    // The erase deletes the item, so every pointer to it has to be dropped beforehand.
    ForgetItem(m_items[size_t(index)].get());
    m_items.erase(m_items.begin() + index);
    return true;
}

bool CQelToolBar::MoveItemTo(CQelFrameCtrlItem* item, CQelToolBar* target, int index)
{
    const int from = IndexOf(item);
    if (!target || from < 0) return false;
    // Going to another bar hands over the ownership, and that bar's InsertItem decides the place,
    // appending when the index lies outside its list.
    if (target != this) {
        ForgetItem(item);
        // The item is moved out of its slot first; the erase then removes an empty pointer and
        // deletes nothing.
        std::unique_ptr<CQelFrameCtrlItem> owned = std::move(m_items[size_t(from)]);
        m_items.erase(m_items.begin() + from);
        return target->InsertItem(std::move(owned), index);
    }
    // Within one bar the two items trade places and the ones between stay put: with A, B, C,
    // moving A to index 2 gives C, B, A. The index must exist, since there is nothing to append
    // here.
    if (index < 0 || index >= GetItemCount()) return false;
    std::swap(m_items[size_t(from)], m_items[size_t(index)]);
    return true;
}

bool CQelToolBar::MoveItemToContainer(CQelFrameCtrlItem* item, IQelFrameItemContainer* container, int index)
{
    const int from = IndexOf(item);
    if (!container || from < 0) return false;
    // Unlike a move between bars, the item ends up in a container such as a drop-down. The bar
    // drops its pointers and its ownership before the container is asked, and the result is the
    // container's answer.
    ForgetItem(item);
    std::unique_ptr<CQelFrameCtrlItem> owned = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    return container->InsertChildItem(std::move(owned), index);
}

bool CQelToolBar::IsSeparatorBefore(int index) const
{
    // Index 0 has nothing before it and an index at or past the end is refused.
    // CanInsertSeparatorAt uses the same limits, so for such an index both answer false; neither
    // is simply the opposite of the other.
    return index > 0 && index < GetItemCount() &&
           m_items[size_t(index - 1)]->GetItemType() == QelToolBarImpl::kTypeSeparator;
}

bool CQelToolBar::CanInsertSeparatorAt(int index) const
{
    // Looks only at the item before the place, which keeps a new separator from following another
    // one directly.
    return index > 0 && index < GetItemCount() &&
           m_items[size_t(index - 1)]->GetItemType() != QelToolBarImpl::kTypeSeparator;
}

bool CQelToolBar::InsertSeparator(int index)
{
    if (!CanInsertSeparatorAt(index)) return false;
    return InsertItem(QelToolBarImpl::MakeItem(1), index);
}

bool CQelToolBar::RemoveSeparators(int index)
{
    if (index < 0 || index >= GetItemCount() ||
        m_items[size_t(index)]->GetItemType() != QelToolBarImpl::kTypeSeparator)
        return false;
    // Takes the separator at the index and the run of separators in front of it. With gripper, A,
    // three separators and B, index 4 removes 4, then 3, then 2, and stops at A. Walking down
    // keeps the lower indexes valid, because a removal shifts only what comes after it.
    RemoveItemAt(index);
    for (int i = index - 1; i >= 0 && GetItemCount() > 1; --i) {
        if (m_items[size_t(i)]->GetItemType() != QelToolBarImpl::kTypeSeparator) break;
        RemoveItemAt(i);
    }
    return true;
}

void CQelToolBar::CollectItems(int commandId, std::vector<CQelFrameCtrlItem*>& out) const
{
    for (const auto& item : m_items)
        if (item->GetCommandId() == commandId) out.push_back(item.get());
}

void CQelToolBar::VisibleRange(int& first, int& end) const
{
    // The range runs from first up to but not including end. A docked bar shows its gripper and a
    // floating one starts after it; the chevron is never inside, so callers handle it separately.
    first = (m_flags & kFloating) ? 1 : 0;
    end = std::max(GetItemCount() - 1, 0);
    // With six items and the item at index 2 as the last visible one, end drops from 5 to 3. An
    // overflow flag without a last visible item, as right after a load, leaves the range whole
    // until the next layout.
    if ((m_flags & kOverflowed) && m_lastVisibleItem) {
        const int last = IndexOf(m_lastVisibleItem);
        if (last >= 0) end = std::min(end, last + 1);
    }
    // Keeps the range valid for an empty floating bar, where first would be 1 and end 0.
    first = std::min(first, end);
}

CQelFrameCtrlItem* CQelToolBar::ItemFromPoint(POINT point)
{
    int first = 0, end = 0;
    VisibleRange(first, end);
    // Items behind the chevron keep old rectangles, so the search stays within the visible range.
    // The chevron is not found here; OnCustomizeMouseButton tests it on its own.
    for (int i = first; i < end; ++i)
        if (m_items[size_t(i)]->HitTest(point)) return m_items[size_t(i)].get();
    return nullptr;
}

CQelFrameCtrlItem* CQelToolBar::GetVisibleItem(int index)
{
    int first = 0, end = 0;
    VisibleRange(first, end);
    // The index counts from the first visible item: 0 is the gripper on a docked bar and the first
    // command on a floating one.
    if (index < 0 || first + index >= end) return nullptr;
    return m_items[size_t(first + index)].get();
}

CQelFrameCtrlItem* CQelToolBar::GetHotItem()
{
    // The walk leaves out the first and the last item, so a hot gripper or chevron is not
    // reported. Items behind the chevron are looked at too.
    for (int i = 1; i + 1 < GetItemCount(); ++i)
        if (m_items[size_t(i)]->IsHot()) return m_items[size_t(i)].get();
    return nullptr;
}

void CQelToolBar::NotifyItems(void* source, int value)
{
    for (const auto& item : m_items)
        item->OnValueChanged(source, value);
}

bool CQelToolBar::QueryItem(int kind, void** out)
{
    if (out) *out = nullptr;
    if (kind == QEL_QUERY_SELF && out) {
        *out = this;
        return true;
    }
    if (kind == QEL_QUERY_ACCESSIBLE && out) {
        // Made at the first request and then kept, so repeated queries give the same object. The
        // bar owns it and the caller only borrows it.
        if (!m_accessible) m_accessible = CreateAccessible();
        *out = m_accessible.get();
        return *out != nullptr;
    }
    return false;
}

std::unique_ptr<CQelFrameAccessible> CQelToolBar::CreateAccessible()
{
    return std::make_unique<CQelToolBarAccessible>(this);
}

bool CQelToolBar::IsHorizontal()
{
    // A floating bar counts as horizontal whatever side it was last docked at. Most size functions
    // take their direction from here, so m_dockSide must be right before they run.
    return IsFloating() || m_dockSide == 1 || m_dockSide == 3;
}

bool CQelToolBar::ModifyStyle(DWORD remove, DWORD add)
{
    m_style = (m_style & ~remove) | add;
    return true;
}

bool CQelToolBar::CanClickFrameItems()
{
    // Asked by OnMouseButton before a click may reach a gripper or a separator. On a floating bar
    // those items take no clicks at all.
    return !IsFloating() && !(m_style & kStyleNoFrameClicks);
}

bool CQelToolBar::AddPrevRowBarId(int id)
{
    // An id is kept once, and false means it was there already. The order of adding is the order
    // in which Serialize writes the list.
    if (std::find(m_prevRowBarIds.begin(), m_prevRowBarIds.end(), id) != m_prevRowBarIds.end()) return false;
    m_prevRowBarIds.push_back(id);
    return true;
}

bool CQelToolBar::AddNextRowBarId(int id)
{
    if (std::find(m_nextRowBarIds.begin(), m_nextRowBarIds.end(), id) != m_nextRowBarIds.end()) return false;
    m_nextRowBarIds.push_back(id);
    return true;
}

bool CQelToolBar::StartDrag(const CQelFrameItemMsg& msg)
{
    return m_site && m_site->TrackBarDrag(this, msg);
}

void CQelToolBar::SetHostWindow(HWND window)
{
    if (window == m_hostWindow) return;
    // The old window is remembered because only the text controls hosted by it follow the bar. A
    // control that something else has placed in its own window keeps that host.
    const HWND old = m_hostWindow;
    m_hostWindow = window;
    for (const auto& item : m_items)
        if (auto* hosted = dynamic_cast<CQelHostedCtrlItem*>(item.get()))
            if (hosted->TextControl().GetHost() == old) hosted->TextControl().SetHost(window);
}

void CQelToolBar::Float(HWND window)
{
    SetHostWindow(window);
    // A floating bar shows every item: the chevron lets its items go, their
    // boxes to the new window.
    if (auto* chevron = dynamic_cast<IQelChevronList*>(GetChevronItem())) chevron->ReleaseAll(this);
    // Item sizes and the bar's layout were computed for the docked place, so they are dropped
    // along with the change of state. The flag is set after the chevron has released its items.
    m_flags = (m_flags & ~(kLayoutValid | kSizeCached)) | kFloating;
    for (const auto& item : m_items) {
        item->SetSizeValid(false);
        item->SetMenuMode(false);
    }
}

void CQelToolBar::Dock(HWND window, int side)
{
    SetHostWindow(window);
    // The floating flag goes before anything measures again, since IsHorizontal would otherwise
    // ignore the new side. Nothing is laid out here; the next SetItemRect does that.
    m_flags &= ~(kLayoutValid | kFloating | kSizeCached);
    m_dockSide = side;
    for (const auto& item : m_items)
        item->SetSizeValid(false);
}

void CQelToolBar::SetFloatRect(const RECT& rect)
{
    m_floatRect = rect;
    // The client rectangle keeps the size but starts at the window's own corner: {100, 50, 300,
    // 90} becomes {0, 0, 200, 40}. HitTest uses the same coordinates for a floating bar.
    m_clientRect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

// ---------------------------------------------------------------------------
// Layout

void CQelToolBar::InvalidateSize()
{
    // The flags are cleared first; otherwise SetItemRect would see the same rectangle with a valid
    // layout and return at once. Unlike InvalidateItemSizes, this lays the bar out immediately.
    SetFlag(kLayoutValid | kSizeCached, false);
    SetItemRect(IsFloating() ? m_floatRect : m_barRect);
}

void CQelToolBar::InvalidateItemSizes()
{
    // Only marks the bar and its items. New sizes and places come with the next layout, so item
    // rectangles are still the old ones until then.
    SetFlag(kLayoutValid | kSizeCached, false);
    for (const auto& item : m_items)
        item->SetSizeValid(false);
}

void CQelToolBar::Invalidate()
{
    if (m_hostWindow) InvalidateRect(m_hostWindow, &m_barRect, FALSE);
}

bool CQelToolBar::HitTest(POINT point)
{
    if (IsFloating()) {
        // A floating bar is hit in its window's coordinates, starting at 0, 0, while a docked bar
        // is hit at its place in the host window.
        const RECT r{0, 0, m_floatRect.right - m_floatRect.left, m_floatRect.bottom - m_floatRect.top};
        return QelToolBarImpl::Inside(r, point);
    }
    return QelToolBarImpl::Inside(m_barRect, point);
}

void CQelToolBar::SetItemRect(const RECT& rect)
{
    UpdateMetrics();
    // Work is skipped only when the rectangle is the same and the layout still valid. The margins
    // are read before this test so that the layout below uses current ones.
    if (QelToolBarImpl::SameRect(rect, m_barRect) && IsLayoutValid()) return;
    if (IsHorizontal())
        LayoutHorizontal(rect);
    else
        LayoutVertical(rect);
    // The bar keeps the size it needs, not the size it was given. Offered 400 pixels with margins
    // of 2 on both sides and items of 176, it stores a width of 180, unless it fills its row or
    // overflows; then it takes the full 400.
    m_barRect = RECT{rect.left, rect.top, rect.left + m_neededWidth, rect.top + m_neededHeight};
    m_clientRect = RECT{m_barRect.left + m_margins.left, m_barRect.top + m_margins.top,
                        m_barRect.right - m_margins.right, m_barRect.bottom - m_margins.bottom};
    SetFlag(kLayoutValid | kSizeCached, true);
}

void CQelToolBar::SetLaidOut(const RECT& barRect, const RECT& clientRect)
{
    // For a caller that has already placed the items itself: the rectangles are accepted as a
    // finished layout, and both flags are set so that SetItemRect and GetBarSize trust them.
    // Negative extents become 0.
    m_barRect = barRect;
    m_clientRect = clientRect;
    m_neededWidth = std::max<int>(0, int(barRect.right - barRect.left));
    m_neededHeight = std::max<int>(0, int(barRect.bottom - barRect.top));
    SetFlag(kLayoutValid | kSizeCached, true);
}

void CQelToolBar::HandOverflow(int fromIndex)
{
    CQelFrameCtrlItem* chevron = GetChevronItem();
    void* face = nullptr;
    // A chevron without an overflow face takes no list, and the items then simply stay undrawn.
    if (!chevron || !chevron->QueryItem(QEL_QUERY_OVERFLOW, &face) || !face) return;
    auto* list = static_cast<IQelOverflowList*>(face);
    // The list starts over at each overflowing layout and then receives the items in bar order,
    // from the first that did not fit up to the one before the chevron.
    list->Reset(this);
    for (int i = fromIndex; i + 1 < GetItemCount(); ++i)
        list->Add(m_items[size_t(i)].get());
}

void CQelToolBar::TellChevronNothingOverflows()
{
    CQelFrameCtrlItem* chevron = GetChevronItem();
    void* face = nullptr;
    if (chevron && chevron->QueryItem(QEL_QUERY_OVERFLOW, &face) && face)
        static_cast<IQelOverflowList*>(face)->SetNothingOverflows();
}

void CQelToolBar::LayoutHorizontal(const RECT& rect)
{
    // A reversed rectangle changes nothing, so the sizes of the last good layout stay in place.
    if (rect.left > rect.right || rect.top > rect.bottom) return;
    SetFlag(kOverflowed, false);
    const bool floating = IsFloating();
    // Without a chevron nothing can overflow: every test below that could hand items over asks for
    // it first.
    CQelFrameCtrlItem* chevron = floating ? nullptr : GetChevronItem();
    const int inner =
        std::max<int>(0, int(rect.right - rect.left)) - int(m_margins.left) - int(m_margins.right);
    const int avail = inner;
    int pos = 0;
    const LONG top = rect.top + m_margins.top;
    const LONG bottom = rect.bottom - m_margins.bottom;
    bool endedOnChevron = false;
    if (!m_items.empty()) {
        CQelFrameCtrlItem* first = GetGripperItem();
        const int count = GetItemCount();
        bool firstOfWalk = true;
        for (int i = 0; i + 1 < count; ++i) {
            CQelFrameCtrlItem* item = m_items[size_t(i)].get();
            item->SetMenuMode(false);
            item->SetParentItem(nullptr);
            const SIZE size = item->CalcSize();
            const int cx = int(size.cx);
            bool place = true;
            if (floating) {
                if (item->GetItemType() == QelToolBarImpl::kTypeChevron) {
                    endedOnChevron = true;
                    break;
                }
                m_lastVisibleItem = item;
            } else {
                // Take 100 pixels, a gripper of 8, items A, B and C of 40 each and a chevron of
                // 12. A needs 48 plus 40 for B and stays. B needs 88, C no longer fits, and with
                // the chevron the need is exactly 100, so B stays. C needs 128 and overflows. A
                // chevron of 13 would push B out too, because the chevron would cover its end.
                int need = pos + cx;
                const bool beforeChevron = i + 2 == count;
                if (chevron && !beforeChevron) {
                    // An item stays only when it fits with the next item or
                    // with the chevron.
                    const int next = int(m_items[size_t(i + 1)]->CalcSize().cx);
                    const int chevronWidth = int(chevron->CalcSize().cx);
                    if (need + next <= avail)
                        need += next;
                    else if (chevronWidth < cx)
                        need += chevronWidth;
                }
                if (need > avail && chevron) {
                    // The walk goes on after a gripper that is left out. The next item that is too
                    // wide no longer counts as the first and goes behind the chevron.
                    if (item == first && firstOfWalk) {
                        // A gripper too wide for the bar is left out.
                        place = false;
                    } else {
                        const SIZE chevronSize = chevron->CalcSize();
                        const LONG right = rect.right - m_margins.right;
                        chevron->SetItemRect(RECT{right - chevronSize.cx, top, right, bottom});
                        SetFlag(kOverflowed, true);
                        // VisibleRange ends right after this item, which makes it the border
                        // between what is drawn and hit on the bar and what the chevron shows.
                        m_lastVisibleItem = i > 0 ? m_items[size_t(i - 1)].get() : nullptr;
                        // The chevron stands at the far end, so the bar takes the whole length it
                        // was given. IsAtFullSize allows for this.
                        pos = inner;
                        HandOverflow(i);
                        break;
                    }
                }
                if (place) m_lastVisibleItem = item;
            }
            firstOfWalk = false;
            if (place) {
                const LONG left = rect.left + m_margins.left + pos;
                item->SetItemRect(RECT{left, top, left + cx, bottom});
                pos += cx;
                // A menu tab bar leaves a gap after each item. It is part of pos, so the fitting
                // test for the next item counts it too.
                if (m_kind == QEL_BAR_MENUTABBAR) pos += QelSkinMetric(0x10036);
            }
        }
        // A docked walk that ends without overflow has shown everything up to the chevron, which
        // is then told that it holds nothing.
        if (!(m_flags & kOverflowed)) endedOnChevron = !floating;
    }
    if (endedOnChevron && !floating) TellChevronNothingOverflows();
    m_neededWidth = int(m_margins.left + m_margins.right) + pos;
    m_neededHeight = std::max<int>(0, int(rect.bottom - rect.top));
    if (IsFillRow()) m_neededWidth = std::max<int>(0, int(rect.right - rect.left));
}

void CQelToolBar::LayoutVertical(const RECT& rect)
{
    // The same walk as LayoutHorizontal, turned to run from top to bottom: heights are summed, the
    // chevron goes to the bottom edge, and a bar that fills its row stretches in height. No gap
    // for menu tabs is added here.
    SetFlag(kOverflowed, false);
    const bool floating = IsFloating();
    CQelFrameCtrlItem* chevron = floating ? nullptr : GetChevronItem();
    const int inner =
        std::max<int>(0, int(rect.bottom - rect.top)) - int(m_margins.top) - int(m_margins.bottom);
    int pos = 0;
    int lastWidth = 0;
    const LONG left = rect.left + m_margins.left;
    const LONG right = rect.right - m_margins.right;
    bool endedOnChevron = false;
    if (!m_items.empty()) {
        CQelFrameCtrlItem* first = GetGripperItem();
        const int count = GetItemCount();
        bool firstOfWalk = true;
        for (int i = 0; i + 1 < count; ++i) {
            CQelFrameCtrlItem* item = m_items[size_t(i)].get();
            item->SetMenuMode(false);
            item->SetParentItem(nullptr);
            const SIZE size = item->CalcSize();
            const int cy = int(size.cy);
            lastWidth = int(size.cx);
            bool place = true;
            if (floating) {
                if (item->GetItemType() == QelToolBarImpl::kTypeChevron) {
                    endedOnChevron = true;
                    break;
                }
                m_lastVisibleItem = item;
            } else {
                // As in the horizontal walk, an item is placed only when it fits together with its
                // successor or with the chevron, so the chevron never lands on a placed item.
                int need = pos + cy;
                if (chevron && i + 2 != count) {
                    const int next = int(m_items[size_t(i + 1)]->CalcSize().cy);
                    const int chevronHeight = int(chevron->CalcSize().cy);
                    if (need + next <= inner)
                        need += next;
                    else if (chevronHeight < cy)
                        need += chevronHeight;
                }
                if (need > inner && chevron) {
                    if (item == first && firstOfWalk) {
                        place = false;
                    } else {
                        const SIZE chevronSize = chevron->CalcSize();
                        const LONG bottom = rect.bottom - m_margins.bottom;
                        chevron->SetItemRect(RECT{left, bottom - chevronSize.cy, right, bottom});
                        SetFlag(kOverflowed, true);
                        m_lastVisibleItem = i > 0 ? m_items[size_t(i - 1)].get() : nullptr;
                        // The full height is claimed, since the chevron sits at its lower end.
                        pos = inner;
                        HandOverflow(i);
                        break;
                    }
                }
                if (place) m_lastVisibleItem = item;
            }
            firstOfWalk = false;
            if (place) {
                const LONG top = rect.top + m_margins.top + pos;
                item->SetItemRect(RECT{left, top, right, top + cy});
                pos += cy;
            }
        }
        if (!(m_flags & kOverflowed)) endedOnChevron = !floating;
    }
    if (endedOnChevron && !floating) TellChevronNothingOverflows();
    m_neededHeight = int(m_margins.top + m_margins.bottom) + pos;
    m_neededWidth = int(m_margins.left + m_margins.right) + lastWidth;
    if (IsFillRow()) m_neededHeight = std::max<int>(0, int(rect.bottom - rect.top));
}

int CQelToolBar::GetItemsThickness()
{
    const bool menu = m_kind == QEL_BAR_MENUBAR;
    const bool horizontal = IsHorizontal();
    // The skin's metric is the least thickness. With a metric of 22 and buttons 22 and 38 high, a
    // toolbar comes to 38, while the other kinds of bar stay at 22.
    int thickness =
        horizontal ? QelSkinMetric(menu ? 0x10015 : 0x10009) : QelSkinMetric(menu ? 0x10014 : 0x10008);
    // A toolbar's row is as thick as its thickest button (a large one with
    // its name under the picture), the gripper and chevron aside.
    if (m_kind != QEL_BAR_TOOLBAR) return thickness;
    for (int i = 1; i + 1 < GetItemCount(); ++i) {
        const SIZE s = m_items[size_t(i)]->CalcSize();
        thickness = std::max(thickness, int(horizontal ? s.cy : s.cx));
    }
    return thickness;
}

int CQelToolBar::GetThickness()
{
    if (IsHorizontal()) return GetItemsThickness() + int(m_margins.top + m_margins.bottom);
    return GetItemsThickness() + int(m_margins.left + m_margins.right);
}

SIZE CQelToolBar::GetBarSize()
{
    // Without a cached layout the answer is the size that shows every item, as though there were
    // no overflow.
    if (!(m_flags & kSizeCached)) return GetFullBarSize();
    // A docked toolbar fills its row across; the row asks how thick the
    // toolbar's buttons need it, which the last layout does not tell when
    // they grew or shrank since.
    if (m_kind == QEL_BAR_TOOLBAR && !IsFloating() && !IsFillRow())
        return IsHorizontal() ? SIZE{m_neededWidth, GetThickness()} : SIZE{GetThickness(), m_neededHeight};
    return SIZE{m_neededWidth, m_neededHeight};
}

SIZE CQelToolBar::GetMinBarSize(bool withChevron)
{
    SIZE out{0, 0};
    if (GetItemCount() < 2) return out;
    const bool horizontal = IsHorizontal();
    auto add = [&](CQelFrameCtrlItem* item) {
        // The remembered size is dropped before measuring, so the answer reflects the item's
        // present text and font and not an older layout.
        item->InvalidateSize();
        const SIZE s = item->CalcSize();
        if (horizontal) {
            out.cx += s.cx;
            out.cy = std::max(out.cy, s.cy);
        } else {
            out.cy += s.cy;
            out.cx = std::max(out.cx, s.cx);
        }
    };
    if (!IsFloating()) add(m_items[0].get());
    // The least bar is the gripper, one command and, if asked for, the chevron. On a bar of only
    // gripper and chevron, item 1 is the chevron itself; the test for three items below keeps it
    // from being added twice.
    add(m_items[1].get());
    if (!IsFloating() && withChevron && GetItemCount() >= 3) add(m_items.back().get());
    out.cx += m_margins.left + m_margins.right;
    out.cy += m_margins.top + m_margins.bottom;
    return out;
}

SIZE CQelToolBar::GetFullBarSize()
{
    SIZE out{0, 0};
    const bool menuLike = m_kind == QEL_BAR_MENUBAR || m_kind == QEL_BAR_MENUTABBAR;
    // A bar with nothing between gripper and chevron still gets a size, taken from the skin, so
    // that it stays visible and can be grabbed.
    if (m_items.empty() ||
        (GetItemCount() >= 2 && m_items[1]->GetItemType() == QelToolBarImpl::kTypeChevron)) {
        out.cx = QelSkinMetric(menuLike ? 0x10014 : 0x10008);
        out.cy = QelSkinMetric(menuLike ? 0x10015 : 0x10009);
    } else {
        const bool horizontal = IsHorizontal();
        // Sums the items up to the one before the chevron, and leaves the gripper out when the bar
        // floats. The chevron has no part in it, because at full size nothing overflows.
        for (int i = IsFloating() ? 1 : 0; i + 1 < GetItemCount(); ++i) {
            CQelFrameCtrlItem* item = m_items[size_t(i)].get();
            item->InvalidateSize();
            const SIZE s = item->CalcSize();
            if (horizontal)
                out.cx += s.cx + QelSkinMetric(0x10039);
            else
                out.cy += s.cy;
        }
        if (horizontal)
            out.cy = menuLike ? QelSkinMetric(0x10015) : GetItemsThickness();
        else
            out.cx = GetItemsThickness();
    }
    out.cx += m_margins.left + m_margins.right;
    out.cy += m_margins.top + m_margins.bottom;
    return out;
}

bool CQelToolBar::IsAtMinSize(bool withChevron)
{
    // Compares only along the bar's own direction, and with the size of the last layout, so it
    // means something only after one.
    const SIZE min = GetMinBarSize(withChevron);
    return IsHorizontal() ? m_neededWidth == min.cx : m_neededHeight == min.cy;
}

bool CQelToolBar::IsAtFullSize()
{
    const SIZE full = GetFullBarSize();
    const bool horizontal = IsHorizontal();
    int used = horizontal ? m_neededWidth : m_neededHeight;
    // An overflowing layout claims the whole length it was given, which could equal the full size
    // by chance. The end of the last visible item is what the items really use.
    if ((m_flags & kOverflowed) && m_lastVisibleItem) {
        const RECT r = m_lastVisibleItem->GetItemRect();
        used = horizontal ? int(r.right - m_barRect.left) : int(r.bottom - m_barRect.top);
    }
    return (horizontal ? full.cx : full.cy) == used;
}

void CQelToolBar::LayoutFloatingGrid(SIZE size)
{
    // Bars with this style are arranged as a single column by StepFloatingRows, so the grid must
    // not move their items.
    if (m_style & 0x40000) return;
    const RECT margins = QelGetWindowMetricsMargins(7);
    LONG x = margins.left, y = margins.top, rowHeight = 0;
    for (int i = 0; i + 1 < GetItemCount(); ++i) {
        CQelFrameCtrlItem* item = m_items[size_t(i)].get();
        const SIZE s = item->CalcSize();
        // With margins of 3, a width of 100 and three items of 40, the items start at 3 and 43.
        // The third would end at 123, past 97, and so opens the second row at 3.
        if (size.cx - margins.right < x + s.cx) {
            x = margins.left;
            y += rowHeight;
        }
        item->SetItemRect(RECT{m_floatOrigin.x + x, m_floatOrigin.y + y, m_floatOrigin.x + x + s.cx,
                               m_floatOrigin.y + y + s.cy});
        // The gripper gets a rectangle but takes no room: the first command starts at the same
        // place, and VisibleRange leaves the gripper out while the bar floats.
        if (i != 0) x += s.cx;
        rowHeight = std::max(rowHeight, s.cy);
    }
    SetFlag(kOverflowed, false);
    // A floating grid shows everything, so the last visible item is the one before the chevron.
    m_lastVisibleItem = GetItemCount() >= 2 ? m_items[size_t(GetItemCount() - 2)].get() : nullptr;
    m_neededWidth = int(size.cx);
    m_neededHeight = int(size.cy);
}

namespace QelToolBarImpl {

// The command items of a bar: from the second item up to the chevron.
int CommandEnd(const std::vector<std::unique_ptr<CQelFrameCtrlItem>>& items)
{
    const int count = int(items.size());
    // A list that does not end in a chevron keeps its last item as a command.
    return count >= 2 && items.back()->GetItemType() == kTypeChevron ? count - 1 : count;
}

// The row breaks of the items flowed into rows of the width (a row breaks
// before the item that would make it wider), and the heights of the items
// that start the new rows.
int CountBreaks(const std::vector<SIZE>& sizes, LONG width, LONG* breakHeights)
{
    int breaks = 0;
    LONG x = 0;
    if (breakHeights) *breakHeights = 0;
    for (const SIZE& s : sizes) {
        // With widths 40, 40, 40 and a limit of 100 there is one break, before the third item. The
        // test for x above 0 lets an item wider than the limit have a row of its own without
        // opening an empty row first.
        if (x > 0 && x + s.cx > width) {
            ++breaks;
            if (breakHeights) *breakHeights += s.cy;
            x = 0;
        }
        x += s.cx;
    }
    return breaks;
}

// The narrowest width whose flow stays within rows + 1 rows: each trial
// widens the last by the next item (never below the widest item), and
// fails once the heights of the rows it breaks into reach the limit of
// rows + 1 times that item's height. The last trial's width and limit are
// left in width and height either way.
bool SearchRowWidth(const std::vector<SIZE>& sizes, int rows, LONG& width, LONG& height)
{
    // No width below the widest item can work, so no trial starts under it. An empty list has no
    // trial at all: the result is false, and width and height keep the caller's values.
    LONG widest = 0;
    for (const SIZE& s : sizes)
        widest = std::max(widest, s.cx);
    LONG trial = 0;
    for (const SIZE& item : sizes) {
        // For widths 40, 30, 50, all 20 high, and rows 1, the first trial is 50 with a limit of
        // 40; it breaks twice, reaches 40 and fails. The second is 50 + 30 = 80; it breaks once,
        // before the last item, so the answer is 80 wide and 40 high.
        trial = std::max(trial + item.cx, widest);
        const LONG limit = LONG(rows + 1) * item.cy;
        width = trial;
        height = limit;
        bool failed = false;
        LONG x = 0, total = 0;
        for (const SIZE& s : sizes) {
            if (x > 0 && x + s.cx > trial) {
                total += s.cy;
                x = 0;
                // The total counts the rows after the first. With equal heights it reaches the
                // limit at rows + 1 breaks, which is one row more than allowed.
                if (total >= limit) {
                    failed = true;
                    break;
                }
            }
            x += s.cx;
        }
        if (!failed) return true;
    }
    return false;
}

} // namespace QelToolBarImpl

bool CQelToolBar::CalcFloatingSize(const RECT& rect, int edge, RECT& out)
{
    // Two of the paths below return true without writing out, so the caller has to give it a
    // usable value beforehand. A docked bar or a reversed rectangle is refused.
    if (!IsFloating() || rect.left > rect.right || rect.top > rect.bottom) return false;
    if (rect.bottom - rect.top < GetThickness()) return true;
    const SIZE full = GetFullBarSize();
    const LONG width = std::max<LONG>(0, rect.right - rect.left);
    // When everything fits on one row, the items are placed at once and out is the full size,
    // starting at 0, 0.
    if (width >= full.cx) {
        LayoutFloatingGrid(full);
        out = RECT{0, 0, full.cx, full.cy};
        return true;
    }
    // Measures the rows again: the wrap below starts from the width needed now.
    GetBarSize();
    if (edge == 10) return true;
    if (edge != 11) return false;
    // The wrap step: twice or half the width the bar needs now.
    const LONG current = m_neededWidth;
    // With a current width of 200, a pull to 260 tries 400 and a pull to 150 tries 100.
    // Differences of up to 5 pixels are ignored below, so small movements of the pointer cause no
    // new wrap.
    const LONG trial = current < width ? 2 * current : current / 2;
    if (std::abs(width - current) <= 5) return false;
    const LONG usable = std::max<LONG>(trial - m_margins.left - m_margins.right,
                                       GetThickness() - m_margins.left - m_margins.right);
    LONG rowWidth = 0, widestRow = 0, rowHeight = 0, total = 0;
    const int end = QelToolBarImpl::CommandEnd(m_items);
    for (int i = 1; i < end; ++i) {
        const SIZE s = m_items[size_t(i)]->CalcSize();
        rowWidth += s.cx;
        rowHeight = std::max(rowHeight, s.cy);
        // A row closes after the item that reaches the usable width, not before it as in
        // FlowFloatingRows. With 90 usable and items of 40, the row takes three and is 120 wide,
        // so the window follows the widest row and not the trial.
        if (rowWidth >= usable) {
            widestRow = std::max(widestRow, rowWidth);
            total += rowHeight;
            rowWidth = 0;
        }
    }
    if (rowWidth > 0) {
        widestRow = std::max(widestRow, rowWidth);
        total += rowHeight;
    }
    const SIZE wrapped{widestRow + m_margins.left + m_margins.right,
                       total + m_margins.top + m_margins.bottom};
    // The pointer must stand on the side of the new width it moves to.
    POINT cursor{};
    if (!QelGetCursorScreenPos(&cursor)) return false;
    RECT host{};
    if (m_hostWindow && QelGetWindowScreenRect(m_hostWindow, &host)) {
        // The pointer comes in screen coordinates. Taking off the host window's corner, and then
        // the bar's origin below, gives its distance from the bar's left edge.
        cursor.x -= host.left;
        cursor.y -= host.top;
    }
    const LONG x = cursor.x - m_floatOrigin.x;
    const bool shrinking = trial < current;
    // When shrinking, the pointer must already be inside the new width; when growing, it must have
    // reached it. Until then the old arrangement stays, which keeps the window from jumping ahead
    // of the pointer.
    if (shrinking ? !(x > 0 && x <= wrapped.cx) : x < wrapped.cx) return false;
    LayoutFloatingGrid(wrapped);
    out = RECT{0, 0, wrapped.cx, wrapped.cy};
    // The grid has just stored the wrapped size as the needed one, so GetBarSize may return it
    // without measuring the bar as a single row.
    SetFlag(kSizeCached, true);
    return true;
}

bool CQelToolBar::FlowFloatingRows(int edge, int maxWidth, RECT& rect)
{
    const RECT margins = QelGetWindowMetricsMargins(7);
    const int end = QelToolBarImpl::CommandEnd(m_items);
    // No commands: the window gets the skin's empty size inside the margins, and false tells the
    // caller that nothing was flowed.
    if (end <= 1) {
        rect.right = rect.left + margins.left + margins.right + QelSkinMetric(0x10008);
        rect.bottom = rect.top + margins.top + margins.bottom + QelSkinMetric(0x10009);
        return false;
    }
    LONG x = margins.left, rowHeight = 0, total = 0;
    int breaks = 0;
    for (int i = 1; i < end; ++i) {
        const SIZE s = m_items[size_t(i)]->CalcSize();
        // Counts rows without moving an item. With a left margin of 3, a maximum of 100 and three
        // items of 40, x goes 3, 43, 83 and the third item breaks, so m_floatRows becomes 1,
        // meaning two rows.
        if (x > margins.left && x + s.cx > maxWidth) {
            ++breaks;
            total += rowHeight;
            rowHeight = 0;
            x = margins.left;
        }
        x += s.cx;
        rowHeight = std::max(rowHeight, s.cy);
    }
    total += rowHeight;
    m_floatRows = breaks;
    if (breaks == 0) {
        // One row: as wide as its last item reaches in the last layout.
        const LONG lastRight = m_items[size_t(end - 1)]->GetItemRect().right - m_floatOrigin.x;
        const LONG width = margins.left + margins.right + lastRight;
        // The side being pulled is the one that moves. Edge 10 keeps the right side fixed, and
        // also moves the left one only when the window gets narrower; otherwise the left side
        // stays and the right one is set.
        if (edge == 10 && width < rect.right - rect.left)
            rect.left = rect.right - width;
        else
            rect.right = rect.left + width;
    }
    const LONG height = margins.bottom + total;
    // The height is only ever reduced here. Edge 12 keeps the bottom fixed and moves the top; the
    // other edges keep the top.
    if (height < rect.bottom - rect.top) {
        if (edge == 12)
            rect.top = rect.bottom - height;
        else
            rect.bottom = rect.top + height;
    }
    // A menu bar gets extra width on the side being pulled. The exception is a call without an
    // edge for a bar of at least two commands that has wrapped.
    if (m_kind == QEL_BAR_MENUBAR && !(edge <= 0 && end - 1 >= 2 && breaks > 0)) {
        const int extra = QelSkinMetric(0x1001C);
        if (edge == 10)
            rect.left -= extra;
        else
            rect.right += extra;
    }
    return true;
}

bool CQelToolBar::FitFloatingRows(int rows, const RECT& rect, RECT& out)
{
    if (!IsFloating()) return false;
    // A single column has no rows to fit, so the step function arranges it and its row count is
    // left alone.
    if (m_style & 0x40000) {
        StepFloatingRows(0, rect, out, false);
        return true;
    }
    out = rect;
    // From here on out holds the given rectangle, even when the answer is false. Three items are
    // the least that put a command between gripper and chevron.
    if (GetItemCount() < 3) return false;
    std::vector<SIZE> sizes;
    for (int i = 1; i < QelToolBarImpl::CommandEnd(m_items); ++i)
        sizes.push_back(m_items[size_t(i)]->CalcSize());
    LONG width = 0, height = 0;
    // The parameter rows counts breaks, as m_floatRows does: 0 asks for one row and 1 for at most
    // two. The result keeps the given top left corner.
    if (!QelToolBarImpl::SearchRowWidth(sizes, rows, width, height)) return false;
    out = RECT{rect.left, rect.top, rect.left + width, rect.top + height};
    return true;
}

bool CQelToolBar::StepFloatingRows(int edge, const RECT& rect, RECT& out, bool grow)
{
    out = rect;
    if (!IsFloating()) return false;
    const RECT margins = QelGetWindowMetricsMargins(7);
    if (m_style & 0x40000) {
        // A menu list: its entries in their menu look, one column at the
        // widest entry's width.
        LONG width = 0;
        for (auto& item : m_items) {
            if (item->GetItemType() != QEL_ITEM_PLAIN) item->SetMenuMode(true);
            const int type = item->GetItemType();
            if (type == QelToolBarImpl::kTypeGripper || type == QelToolBarImpl::kTypeChevron) continue;
            width = std::max(width, item->CalcMenuItemSize().cx);
        }
        // A second walk, because each entry takes the widest entry's width, which is known only
        // after the first walk has measured them all.
        LONG y = margins.top;
        for (auto& item : m_items) {
            const int type = item->GetItemType();
            if (type == QelToolBarImpl::kTypeGripper || type == QelToolBarImpl::kTypeChevron) continue;
            const LONG height = item->CalcMenuItemSize().cy;
            const LONG left = m_floatOrigin.x + margins.left, top = m_floatOrigin.y + y;
            item->SetItemRect(RECT{left, top, left + width, top + height});
            y += height;
        }
        SetFlag(kOverflowed, false);
        m_lastVisibleItem = GetItemCount() >= 2 ? m_items[size_t(GetItemCount() - 2)].get() : nullptr;
        m_neededWidth = int(width);
        m_neededHeight = int(y + margins.top);
        out = RECT{rect.left, rect.top, rect.left + m_neededWidth, rect.top + m_neededHeight - margins.top};
        return true;
    }
    std::vector<SIZE> sizes;
    LONG widest = 0;
    for (int i = 1; i < QelToolBarImpl::CommandEnd(m_items); ++i) {
        sizes.push_back(m_items[size_t(i)]->CalcSize());
        widest = std::max(widest, sizes.back().cx);
    }
    // One more row needs a narrower window. When the inside is already no wider than the widest
    // item, that cannot be had.
    if (grow && !(widest < rect.right - rect.left - margins.left - margins.right)) return false;
    // Kept so that a search that finds no fitting width can put the row count back.
    const int oldRows = m_floatRows;
    if (grow)
        ++m_floatRows;
    else if (m_floatRows == 0)
        return false;
    else
        --m_floatRows;
    LONG width = 0, height = 0;
    bool found = false;
    // With only two items there may be no command to flow, and the search would fail on an empty
    // list. Item 1 then gives the size directly, with the skin's metric as the least.
    if (GetItemCount() == 2) {
        const SIZE s = m_items[1]->CalcSize();
        width = std::max<LONG>(s.cx, QelSkinMetric(0x10008));
        height = std::max<LONG>(s.cy, QelSkinMetric(0x10008));
        found = true;
    } else {
        found = QelToolBarImpl::SearchRowWidth(sizes, m_floatRows, width, height);
    }
    bool result = false;
    if (found && width >= widest) {
        // The edge decides which corner stays: 10 keeps the top right, 11 and 15 the top left, 12
        // the bottom left. Any other edge leaves out as the given rectangle.
        switch (edge) {
        case 10:
            out.left = rect.right - width;
            out.bottom = rect.top + height;
            break;
        case 11:
        case 15:
            out.right = rect.left + width;
            out.bottom = rect.top + height;
            break;
        case 12:
            out.right = rect.left + width;
            out.top = rect.bottom - height;
            out.bottom = rect.bottom;
            break;
        default:
            break;
        }
        // The search accepts fewer rows than asked, so the flow is counted again. For widths 100,
        // 10, 10 and two breaks it settles on 100, where the flow breaks only once, and the step
        // is then not reported as done.
        m_rowCountChanged = QelToolBarImpl::CountBreaks(sizes, width, nullptr) == m_floatRows;
        result = m_rowCountChanged;
    } else {
        m_floatRows = oldRows;
        m_rowCountChanged = true;
    }
    if (m_rowCountChanged) {
        SetFlag(kOverflowed, false);
        m_lastVisibleItem = GetItemCount() >= 2 ? m_items[size_t(GetItemCount() - 2)].get() : nullptr;
        m_neededWidth = int(width);
        m_neededHeight = int(height);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Drawing

void CQelToolBar::Draw(CHDrawCtx& ctx)
{
    const bool floating = IsFloating();
    // Only a docked bar draws its background and skips painting outside the area to be drawn. On a
    // floating bar just the items and the customisation marks are drawn here.
    if (!floating && !ctx.NeedsDrawing(m_barRect)) return;
    if (!floating) {
        DWORD state = IsHorizontal() ? 0x20000000 : 0;
        if (m_kind == QEL_BAR_MENUBAR)
            state |= 0x40000000;
        else if (m_kind == QEL_BAR_MENUTABBAR)
            state |= 0x80000000;
        else if (m_barId == 23554)
            state |= 0x01000000;
        QelGetSkinManager().DrawPart(ctx, kSkinPartBar, m_barRect, state);
    }
    int first = 0, end = 0;
    VisibleRange(first, end);
    for (int i = first; i < end; ++i)
        m_items[size_t(i)]->Draw(ctx);
    // The visible range leaves the chevron out, so it is drawn on its own, and only while it has
    // something to show. The selection frame and insert mark come last so that they lie on top of
    // the items.
    if ((m_flags & kOverflowed) && !floating)
        if (CQelFrameCtrlItem* chevron = GetChevronItem()) chevron->Draw(ctx);
    DrawCustomizeSelection(ctx);
}

// ---------------------------------------------------------------------------
// Input

IQelItemVisitor* CQelToolBar::GetDefaultVisitor()
{
    IQelFrameSite* site = FrameSite();
    return site ? site->GetCommandStateVisitor() : nullptr;
}

IQelFrameSite* CQelToolBar::FrameSite() const
{
    return m_site ? m_site->GetFrameSite() : nullptr;
}

bool CQelToolBar::IsFrameMenuOpen() const
{
    // A bar without a site, or a site without a tracker, counts as having no open menu.
    IQelMenuTracker* tracker = m_site ? m_site->GetMenuTracker() : nullptr;
    return tracker && tracker->IsMenuOpen();
}

bool CQelToolBar::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    IQelFrameSite* site = FrameSite();
    // Holding Alt makes the bar behave as in customisation for as long as the key is down, so
    // items can be moved without opening the customisation sheet.
    const bool customizing = (site && site->IsCustomizing()) || QelToolBarImpl::AltDown();
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_MOUSELEAVE) {
        if (customizing) return OnCustomizeMouseMove(msg);
        if (msg.message == WM_MOUSEMOVE) return OnMouseMove(msg);
        OnMouseLeave();
        return true;
    }
    // Handled before the active object is cleared, so turning the wheel over the bar does not take
    // the keyboard from a pane.
    if (msg.message == WM_MOUSEWHEEL) return OnMouseWheel(msg);
    // A press on a bar takes the keyboard from the panes.
    if (m_site) m_site->SetActiveObject(nullptr);
    if (customizing) return OnCustomizeMouseButton(msg);
    return OnMouseButton(msg);
}

bool CQelToolBar::OnMouseMove(const CQelFrameItemMsg& msg)
{
    IQelFrameSite* site = FrameSite();
    const bool menuOpen = IsFrameMenuOpen();
    const bool tooltips = !menuOpen && site && site->IsToolTipTracking();
    if (m_items.empty()) return false;
    int first = 0, end = 0;
    VisibleRange(first, end);
    CQelFrameCtrlItem* chevron = (m_flags & kOverflowed) ? GetChevronItem() : nullptr;
    // A message other than a mouse move only cools the items: no hit test, prompt or tooltip.
    if (msg.message != WM_MOUSEMOVE) {
        for (int i = first; i < end; ++i)
            m_items[size_t(i)]->SetHot(false, true);
        if (chevron) chevron->SetHot(false, true);
        return true;
    }
    const POINT point{msg.x, msg.y};
    CQelFrameCtrlItem* under = nullptr;
    // The walk does not stop at the hit. The item under the pointer is left to set its own state,
    // and the others go cool, except one whose drop-down is open, which has to stay lit beside its
    // menu.
    auto visit = [&](CQelFrameCtrlItem* item) {
        if (!under && item->HitTest(point)) {
            under = item;
            return;
        }
        item->SetHot(item->IsDroppedDown(), true);
    };
    for (int i = first; i < end; ++i)
        visit(m_items[size_t(i)].get());
    if (chevron) visit(chevron);
    if (!under) {
        if (site) site->SetPromptCommand(0);
        return false;
    }
    // Touching an item with the mouse ends the keyboard mode, so that there are never two
    // selections at once.
    if (m_keyboardMode) LeaveKeyboardMode();
    if (tooltips) under->ShowItemTooltip(msg);
    if (site) site->SetPromptCommand(UINT(under->GetCommandId()));
    // While a menu is open, an item sees the movement only on a bar with the menu tracking style.
    // On other bars the move still counts as handled, but nothing lights up behind the menu.
    if (!menuOpen || (m_style & kStyleMenuTracking)) return under->OnMouseMessage(msg);
    return true;
}

bool CQelToolBar::OnMouseButton(const CQelFrameItemMsg& msg)
{
    if (IQelTabController* tabs = m_site ? m_site->GetTabController() : nullptr)
        tabs->SetToolboxClicked(m_kind == QEL_BAR_TOOLBOX);
    if (m_items.empty()) return false;
    // The release ends the capture before any item sees the message, so a handler that opens
    // something finds the bar no longer holding the pointer.
    if (msg.message == WM_LBUTTONUP) m_capturedItem = nullptr;
    IQelFrameSite* site = FrameSite();
    const POINT point{msg.x, msg.y};
    int first = 0, end = 0;
    VisibleRange(first, end);
    auto handle = [&](CQelFrameCtrlItem* item) -> bool {
        const int type = item->GetItemType();
        if ((type == QelToolBarImpl::kTypeGripper || type == QelToolBarImpl::kTypeSeparator) &&
            !CanClickFrameItems())
            return false;
        const bool accepted = item->OnMouseMessage(msg);
        // A press on the gripper runs the bar's drag, which ends with the
        // release: nothing holds the pointer after it (a bar holding it
        // would take every later click, the right button's too).
        if (accepted && msg.message == WM_LBUTTONDOWN && type != QelToolBarImpl::kTypeGripper)
            m_capturedItem = item;
        // A click on a disabled item that does nothing with it must not leave the keyboard on the
        // bar, so the focus goes back to the view. The command states are not refreshed then.
        if (item->IsDisabled() && !accepted) {
            if (site) site->ReturnFocusToView();
            return false;
        }
        if (site) site->RefreshCommandStates();
        return accepted;
    };
    bool hit = false;
    bool result = false;
    for (int i = first; i < end; ++i) {
        CQelFrameCtrlItem* item = m_items[size_t(i)].get();
        // After a hit the loop runs on: on a release the other items still have to lose their
        // pressed look, as when a press on one button is released over another.
        if (!hit && item->HitTest(point)) {
            hit = true;
            result = handle(item);
        } else if (msg.message == WM_LBUTTONUP) {
            item->SetPressed(false, true);
        }
    }
    // The chevron can be hit only while items overflow; otherwise it keeps a rectangle from an
    // earlier layout that is no longer shown.
    if (!hit && (m_flags & kOverflowed))
        if (CQelFrameCtrlItem* chevron = GetChevronItem()) {
            if (chevron->HitTest(point)) {
                result = chevron->OnMouseMessage(msg);
                if (result && msg.message == WM_LBUTTONDOWN) m_capturedItem = chevron;
            } else if (msg.message == WM_LBUTTONUP) {
                chevron->SetPressed(false, true);
            }
        }
    return result;
}

bool CQelToolBar::OnMouseLeave()
{
    if (m_hostWindow) QelSetWindowTooltip(m_hostWindow, nullptr);
    int first = 0, end = 0;
    VisibleRange(first, end);
    for (int i = first; i < end; ++i) {
        CQelFrameCtrlItem* item = m_items[size_t(i)].get();
        // In keyboard mode the selection belongs to the keys, so the pointer leaving the bar must
        // not clear it.
        if (!m_keyboardMode) item->SetHot(item->IsDroppedDown(), true);
        item->OnRefresh();
    }
    if (CQelFrameCtrlItem* chevron = GetChevronItem()) {
        chevron->SetHot(chevron->IsDroppedDown(), true);
        chevron->OnRefresh();
    }
    return true;
}

void CQelToolBar::CancelTracking()
{
    // Ends a press without carrying it out: the capture goes, then the pressed looks, and
    // OnMouseLeave cools the items and removes the tooltip.
    m_capturedItem = nullptr;
    for (const auto& item : m_items)
        item->SetPressed(false, true);
    if (CQelFrameCtrlItem* chevron = GetChevronItem()) chevron->SetPressed(false, true);
    OnMouseLeave();
}

bool CQelToolBar::OnMouseWheel(const CQelFrameItemMsg& msg)
{
    (void)msg;
    return false;
}

bool CQelToolBar::OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // Tab in a box of the bar goes on to the next box.
    if (message == WM_KEYDOWN && int(wParam) == VK_TAB)
        if (CQelTextControl* focused = GetEditControl()) {
            // Looks for the item that owns the focused control, since MoveControlFocus works from
            // an item. This comes before the keyboard mode test, because typing in a box does not
            // need that mode.
            for (const auto& item : m_items)
                if (auto* hosted = dynamic_cast<CQelHostedCtrlItem*>(item.get());
                    hosted && &hosted->TextControl() == focused)
                    return MoveControlFocus(hosted, GetKeyState(VK_SHIFT) < 0);
        }
    if (!m_keyboardMode || message != WM_KEYDOWN) return false;
    switch (int(wParam)) {
    case VK_LEFT:
    case VK_UP:
        MoveKeyboardSelection(true);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
    case VK_TAB:
        // Shift turns only Tab around; Right and Down go forward with or without it.
        MoveKeyboardSelection(GetKeyState(VK_SHIFT) < 0 && int(wParam) == VK_TAB);
        return true;
    case VK_RETURN:
    case VK_SPACE:
        // Enter and Space are used up even when there is nothing to run, so that they do not reach
        // the window behind the bar.
        ExecuteHotItem();
        return true;
    default:
        return false;
    }
}

void CQelToolBar::UpdateCommandUI(IQelItemVisitor* target)
{
    // The items behind the chevron too: a wider frame shows them again
    // without a new pass, and they must not come back with stale states.
    for (int i = 0; i + 1 < GetItemCount(); ++i) {
        CQelFrameCtrlItem* item = m_items[size_t(i)].get();
        if (item->GetItemType() != QelToolBarImpl::kTypeSeparator) item->VisitItems(0, target);
    }
    // And the items the bar draws beside its list (the caption group's
    // menus show their entries' states as the menu bar's do).
    for (int i = 0; i < GetExtraItemCount(); ++i)
        if (CQelFrameCtrlItem* extra = GetExtraItem(i)) extra->VisitItems(0, target);
}

int CQelToolBar::FindMnemonic(WCHAR ch, int& inOutIndex)
{
    // The caption must hold the ampersand directly followed by the letter. Both sides are in
    // capitals, so "&f" and "&F" match the same key.
    const WCHAR wanted[3] = {u'&', QelToolBarImpl::ToUpper(ch), 0};
    const int count = GetItemCount();
    const int start = std::clamp(inOutIndex, 0, count);
    inOutIndex = -1;
    int matches = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // Two passes walk the list as a ring: with six items and a start of 3 the order is 3, 4,
        // 5, 0, 1, 2. A caller can thus go on from the last match, while the count still covers
        // the whole bar.
        const int from = pass == 0 ? start : 0;
        const int to = pass == 0 ? count : start;
        for (int i = from; i < to; ++i) {
            CQelFrameCtrlItem* item = m_items[size_t(i)].get();
            const int type = item->GetItemType();
            if (type == QelToolBarImpl::kTypeSeparator || type == QelToolBarImpl::kTypeGripper ||
                type == QelToolBarImpl::kTypeChevron)
                continue;
            const WCHAR* text = item->GetText();
            if (!text || !item->IsRuzuText()) continue;
            std::u16string upper(text);
            for (char16_t& c : upper)
                c = QelToolBarImpl::ToUpper(c);
            if (upper.find(wanted) == std::u16string::npos) continue;
            if (inOutIndex < 0) inOutIndex = i;
            ++matches;
        }
    }
    return matches;
}

IQelFrameItemContainer* CQelToolBar::DropDownOf(CQelFrameCtrlItem* item)
{
    // Null means the item is missing or has no drop-down. The returned face belongs to the item.
    void* face = nullptr;
    if (item && item->QueryItem(QEL_QUERY_CONTAINER, &face) && face)
        return static_cast<IQelFrameItemContainer*>(face);
    return nullptr;
}

bool CQelToolBar::OpenByMnemonic(WCHAR ch)
{
    int index = 0;
    // A letter shared by two items opens neither. A single match becomes hot even when it has no
    // drop-down, and false then tells the caller that nothing opened.
    if (FindMnemonic(ch, index) != 1) return false;
    CQelFrameCtrlItem* match = GetItem(index);
    if (CQelFrameCtrlItem* hot = GetHotItem()) hot->SetHot(false, true);
    match->SetHot(true, true);
    IQelFrameItemContainer* dropDown = DropDownOf(match);
    if (!dropDown) return false;
    // The drop-down opens through a press on the item, as with the mouse.
    CQelFrameItemMsg msg;
    msg.host = m_site;
    msg.window = m_hostWindow;
    msg.message = WM_LBUTTONDOWN;
    // The press comes from a key, so the message says that its coordinates mean nothing.
    msg.hasPoint = false;
    match->OnMouseMessage(msg);
    return match->IsDroppedDown();
}

// ---------------------------------------------------------------------------
// Keyboard mode

void CQelToolBar::EnterKeyboardMode()
{
    m_keyboardMode = true;
    // An item that is already hot, from the mouse for instance, stays selected; otherwise the
    // selection starts at the first command that can be used.
    if (!GetHotItem()) MoveKeyboardSelection(false);
}

void CQelToolBar::LeaveKeyboardMode()
{
    m_keyboardMode = false;
    for (const auto& item : m_items)
        item->SetHot(item->IsDroppedDown(), true);
}

void CQelToolBar::MoveKeyboardSelection(bool back)
{
    int first = 0, end = 0;
    VisibleRange(first, end);
    std::vector<CQelFrameCtrlItem*> candidates;
    // Only visible, enabled commands can be selected. Those behind the chevron are out of reach
    // here.
    for (int i = first; i < end; ++i) {
        CQelFrameCtrlItem* item = m_items[size_t(i)].get();
        const int type = item->GetItemType();
        if (type == QelToolBarImpl::kTypeSeparator || type == QelToolBarImpl::kTypeGripper ||
            type == QelToolBarImpl::kTypeChevron || item->IsDisabled())
            continue;
        candidates.push_back(item);
    }
    // Read before the loop below cools the items, since it finds the current selection by its hot
    // state.
    CQelFrameCtrlItem* hot = GetHotItem();
    for (CQelFrameCtrlItem* item : candidates)
        item->SetHot(false, true);
    if (candidates.empty()) return;
    const auto at = std::find(candidates.begin(), candidates.end(), hot);
    size_t next = 0;
    // The ends join: with three candidates, back from 0 gives (0 + 3 - 1) % 3 = 2. The size is
    // added before subtracting because size_t cannot go below 0. With no current selection, back
    // starts at the last candidate and forward at the first.
    if (at == candidates.end())
        next = back ? candidates.size() - 1 : 0;
    else if (back)
        next = (size_t(at - candidates.begin()) + candidates.size() - 1) % candidates.size();
    else
        next = (size_t(at - candidates.begin()) + 1) % candidates.size();
    candidates[next]->SetHot(true, true);
}

bool CQelToolBar::FocusItem(CQelFrameCtrlItem* item)
{
    int first = 0, end = 0;
    VisibleRange(first, end);
    bool shown = false;
    for (int i = first; i < end; ++i)
        shown = shown || m_items[size_t(i)].get() == item;
    // The item is read only after it was found in the visible range, so null or an item of another
    // bar is refused without being touched.
    if (!shown || item->IsDisabled()) return false;
    m_keyboardMode = true;
    for (int i = first; i < end; ++i)
        if (m_items[size_t(i)].get() != item) m_items[size_t(i)]->SetHot(false, true);
    item->SetHot(true, true);
    return true;
}

bool CQelToolBar::ExecuteHotItem()
{
    CQelFrameCtrlItem* hot = GetHotItem();
    if (!hot || hot->IsDisabled()) return false;
    CQelFrameItemMsg msg;
    msg.host = m_site;
    // Acts as the release that ends a click, sent for the frame's window when there is a site and
    // for the bar's own window otherwise.
    msg.window = m_site ? m_site->GetWindow() : m_hostWindow;
    msg.message = WM_LBUTTONUP;
    msg.hasPoint = false;
    return hot->Execute(msg);
}

// ---------------------------------------------------------------------------
// The items' text controls

CQelTextControl* CQelToolBar::GetEditControl()
{
    for (const auto& item : m_items)
        if (auto* hosted = dynamic_cast<CQelHostedCtrlItem*>(item.get()))
            if (hosted->TextControl().HasFocus()) return &hosted->TextControl();
    return nullptr;
}

bool CQelToolBar::IsEditFocused()
{
    return GetEditControl() != nullptr;
}

void CQelToolBar::ReleaseFocus()
{
    if (CQelTextControl* control = GetEditControl()) control->KillFocus();
}

bool CQelToolBar::FocusCommandControl(int commandId, bool select)
{
    bool focused = false;
    for (const auto& item : m_items) {
        // A command can stand on the bar more than once, so the walk does not stop at the first
        // match. Each usable box is given the focus in turn, and the last one keeps it.
        if (item->GetCommandId() != commandId) continue;
        const int type = item->GetItemType();
        void* face = nullptr;
        CQelTextControl* control = nullptr;
        if (type == QEL_ITEM_COMBO && item->QueryItem(QEL_ITEM_COMBO, &face) && face)
            control = &static_cast<IQelComboItemFace*>(face)->GetCombo()->Control();
        else if (type == QEL_ITEM_COMBOSPIN && item->QueryItem(QEL_ITEM_COMBOSPIN, &face) && face)
            control = &static_cast<IQelComboSpinItemFace*>(face)->GetControl()->Control();
        // A box behind the chevron or on a vertical bar is not on screen.
        if (!control || !control->IsShown() || !control->IsEnabled()) continue;
        control->SetFocus();
        if (select) control->SelectAll();
        focused = focused || control->HasFocus();
    }
    return focused;
}

bool CQelToolBar::MoveControlFocus(CQelFrameCtrlItem* from, bool back)
{
    // The boxes in the bar's order; the one the key came from is always
    // counted, the others while they are on screen and enabled.
    int first = 0, end = 0;
    VisibleRange(first, end);
    std::vector<CQelTextControl*> boxes;
    int at = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        auto* hosted = dynamic_cast<CQelHostedCtrlItem*>(m_items[size_t(i)].get());
        if (!hosted) continue;
        CQelTextControl& control = hosted->TextControl();
        if (hosted == from) {
            at = int(boxes.size());
            boxes.push_back(&control);
        } else if (i >= first && i < end && control.IsShown() && control.IsEnabled()) {
            boxes.push_back(&control);
        }
    }
    // The starting item must be one of this bar's items with a text control; otherwise there is no
    // place to move from and the key is not used.
    if (at < 0) return false;
    const int count = int(boxes.size());
    // Wraps at both ends: of three boxes, forward from 2 gives 0 and back from 0 gives 2.
    const int next = back ? (at + count - 1) % count : (at + 1) % count;
    // A bar with one box keeps the key: the focus stays in it.
    if (next == at) return true;
    boxes[size_t(at)]->KillFocus();
    boxes[size_t(next)]->SelectAll();
    boxes[size_t(next)]->SetFocus();
    return true;
}

// ---------------------------------------------------------------------------
// Customisation

void CQelToolBar::SetCustomizeMode(bool on)
{
    int first = 0, end = 0;
    VisibleRange(first, end);
    for (int i = first; i < end; ++i)
        m_items[size_t(i)]->ResetState(on);
    if (!on) ClearCustomizeSelection();
    Invalidate();
}

void CQelToolBar::ClearCustomizeSelection()
{
    if (!m_customizeItem) return;
    m_customizeItem->Invalidate();
    // Cleared before the window is updated. UpdateWindow paints at once, and the frame would be
    // drawn again if the item were still named. The item was invalidated before that, while it was
    // still known.
    m_customizeItem = nullptr;
    // The frame goes at once, before the frame site hears of it.
    if (m_hostWindow) UpdateWindow(m_hostWindow);
    if (IQelFrameSite* site = FrameSite()) site->SetCustomizeSelection(nullptr);
}

void CQelToolBar::DrawCustomizeSelection(CHDrawCtx& ctx)
{
    const COLORREF color = QelGetSkinManager().GetColor(kSkinPressedFace);
    if (m_customizeItem) {
        RECT r = m_customizeItem->GetItemRect();
        r.left += 2;
        r.top += 2;
        r.right -= 2;
        r.bottom -= 2;
        ctx.FrameRect(r, color, 2);
    }
    if (!m_dropMarkShown) return;
    // An I-beam two pixels thick along the place: the two lines of the
    // beam and a short stroke across each end, 6 pixels wide.
    const RECT m = GetDropMarkRect();
    if (IsHorizontal()) {
        // For a place at x = 50 the mark's rectangle runs from 47 to 53. The beam's lines stand at
        // 49 and 50, and the strokes at each end go from 47 to 52 and, one pixel further in, from
        // 48 to 51.
        const int x = int(m.left), top = int(m.top), bottom = int(m.bottom) - 1;
        ctx.Line(x + 2, top, x + 2, bottom, color);
        ctx.Line(x + 3, top, x + 3, bottom, color);
        for (int i = 0; i < 2; ++i) {
            ctx.Line(x + i, top + i, x + 5 - i, top + i, color);
            ctx.Line(x + i, bottom - i, x + 5 - i, bottom - i, color);
        }
    } else {
        const int y = int(m.top), left = int(m.left), right = int(m.right) - 1;
        ctx.Line(left, y + 2, right, y + 2, color);
        ctx.Line(left, y + 3, right, y + 3, color);
        for (int i = 0; i < 2; ++i) {
            ctx.Line(left + i, y + i, left + i, y + 5 - i, color);
            ctx.Line(right - i, y + i, right - i, y + 5 - i, color);
        }
    }
}

RECT CQelToolBar::GetDropMarkRect()
{
    // Empty while no mark is shown. Otherwise a strip 6 pixels wide, centred on the target's near
    // or far edge, so it reaches 3 pixels into the neighbour.
    if (!m_dropMarkShown || !m_lastDrop.target) return RECT{};
    const RECT r = m_lastDrop.target->GetItemRect();
    if (IsHorizontal()) {
        const LONG x = m_lastDrop.before ? r.left : r.right;
        return RECT{x - 3, r.top, x + 3, r.bottom};
    }
    const LONG y = m_lastDrop.before ? r.top : r.bottom;
    return RECT{r.left, y - 3, r.right, y + 3};
}

void CQelToolBar::ClearDropMark()
{
    if (!m_dropMarkShown) return;
    // Taken while the mark still counts as shown, for afterwards GetDropMarkRect gives an empty
    // rectangle and the old mark would stay on screen.
    const RECT old = GetDropMarkRect();
    m_dropMarkShown = false;
    if (m_hostWindow) InvalidateRect(m_hostWindow, &old, FALSE);
}

bool CQelToolBar::OnCustomizeMouseMove(const CQelFrameItemMsg& msg)
{
    IQelFrameSite* site = FrameSite();
    int first = 0, end = 0;
    VisibleRange(first, end);
    const POINT point{msg.x, msg.y};
    CQelFrameCtrlItem* under = nullptr;
    // Items do not become hot here as they do in OnMouseMove; only the tooltip and the prompt
    // follow the pointer.
    for (int i = first; i < end && !under; ++i)
        if (m_items[size_t(i)]->HitTest(point)) under = m_items[size_t(i)].get();
    // The tooltip as over the bar outside customisation: not while a menu
    // of the frame is open.
    const bool tooltips = !IsFrameMenuOpen() && site && site->IsToolTipTracking();
    if (under && msg.message == WM_MOUSEMOVE && tooltips) under->ShowItemTooltip(msg);
    if (site) site->SetPromptCommand(under ? UINT(under->GetCommandId()) : 0);
    return under != nullptr;
}

bool CQelToolBar::OnCustomizeMouseButton(const CQelFrameItemMsg& msg)
{
    if (QelToolBarImpl::AltDown() && (msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONUP))
        return false;
    if (m_kind == QEL_BAR_TOOLBOX || m_kind == QEL_BAR_MENUTABBAR) return false;
    IQelFrameSite* site = FrameSite();
    if (site && site->IsItemDragBlocking(this)) {
        ClearCustomizeSelection();
        return false;
    }
    // A left press selects and drags, and a right release selects and opens the menu. Other button
    // messages leave the selection alone.
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_RBUTTONUP) return false;
    const POINT point{msg.x, msg.y};
    CQelFrameCtrlItem* under = ItemFromPoint(point);
    if (!under && (m_flags & kOverflowed) && GetChevronItem() && GetChevronItem()->HitTest(point))
        under = GetChevronItem();
    if (!under) return false;
    // The gripper still moves the bar during customisation, but it can never be the selected item.
    if (under->GetItemType() == QelToolBarImpl::kTypeGripper) {
        under->OnMouseMessage(msg);
        return false;
    }
    if (IQelMenuTracker* tracker = m_site ? m_site->GetMenuTracker() : nullptr)
        if (tracker->IsMenuOpen()) tracker->EndTracking();
    if (site && site->RefusesCustomizeBar(under->GetOwnerBar() ? under->GetOwnerBar() : this)) {
        ClearCustomizeSelection();
        return false;
    }
    // The old item has to be repainted without its frame before the pointer to it is replaced.
    if (m_customizeItem && m_customizeItem != under) m_customizeItem->Invalidate();
    m_customizeItem = under;
    under->Invalidate();
    QelDropPosition selection;
    selection.bar = this;
    selection.index = IndexOf(under);
    selection.target = under;
    if (!site) return false;
    site->SetCustomizeSelection(&selection);
    // An item that takes the point for itself (a combo box's width drag
    // at its edge) keeps the press: no menu, no drag.
    if (under->OnSetCursor(point)) return false;
    if (msg.message == WM_RBUTTONUP) {
        // The customisation menu of the item, at the point in the frame
        // window's client coordinates (a floating bar's window lies
        // elsewhere on the screen).
        POINT client{msg.x, msg.y};
        RECT host{}, frame{};
        // With the bar's window at 300, 200 on the screen and the frame's at 100, 50, the point
        // 10, 5 becomes 210, 155. A docked bar shares the frame's window, and its point is used as
        // it is.
        if (m_hostWindow && site->GetWindow() && m_hostWindow != site->GetWindow() &&
            QelGetWindowScreenRect(m_hostWindow, &host) && QelGetWindowScreenRect(site->GetWindow(), &frame))
            client = POINT{host.left + client.x - frame.left, host.top + client.y - frame.top};
        site->RuzuCustomizeMenu(client);
        return true;
    }
    // A press drags the item (to another place, bar or menu): with the
    // customisation sheet open, or with Alt held.
    site->DragBarItem(QelToolBarImpl::AltDown() ? 0 : 1);
    return false;
}

bool CQelToolBar::TrackDropPosition(POINT clientPoint, QelDropPosition& drop)
{
    if (m_kind == QEL_BAR_TOOLBOX || m_kind == QEL_BAR_MENUTABBAR) return false;
    drop = QelDropPosition{};
    drop.bar = this;
    if (GetItemCount() < 2) return false;
    const bool commandItems = std::any_of(m_items.begin(), m_items.end(), [](const auto& item) {
        return item->GetItemType() != QelToolBarImpl::kTypeGripper &&
               item->GetItemType() != QelToolBarImpl::kTypeChevron;
    });
    if (!commandItems) {
        // A bar of only its gripper and chevron takes no drop; one that
        // holds more such items takes it after its gripper.
        if (GetItemCount() < 4) return false;
        drop.index = 1;
        drop.before = true;
        drop.target = m_items.front().get();
    } else {
        CQelFrameCtrlItem* target = ItemFromPoint(clientPoint);
        if (!target) return false;
        const RECT r = target->GetItemRect();
        drop.target = target;
        drop.index = IndexOf(target);
        // For an item from 40 to 80 the middle lies 20 pixels in: a pointer at 55 means before the
        // item, one at 60 already means after it.
        drop.before = IsHorizontal() ? (clientPoint.x - r.left < (r.right - r.left) / 2)
                                     : (clientPoint.y - r.top < (r.bottom - r.top) / 2);
        // Nothing may stand in front of the gripper, so a drop on its left half goes behind it as
        // well.
        if (drop.index == 0) drop.before = false;
    }
    // The old mark is erased while m_lastDrop still names the old place, since the rectangle to
    // repaint is computed from it. This has to precede the assignment below.
    if (m_lastDrop.target && (m_lastDrop.target != drop.target || m_lastDrop.before != drop.before)) {
        ClearDropMark();
        m_lastDrop.target->Invalidate();
    }
    m_lastDrop = drop;
    drop.target->Invalidate();
    // The insert mark at the place, drawn with the bar.
    m_dropMarkShown = true;
    if (m_hostWindow) {
        const RECT mark = GetDropMarkRect();
        InvalidateRect(m_hostWindow, &mark, FALSE);
    }
    // A menu title (or another button with a menu) under the pointer opens
    // its menu in place of the open ones, so that the item can be dropped
    // into it; not the item picked, which may be the one dragged.
    CQelPopupItem* menu = QelAsPopupItem(drop.target);
    IQelFrameBarManager* manager = m_site;
    IQelPopupOwner* owner = manager ? manager->GetPopupOwner() : nullptr;
    // A menu that is already open is left alone, so that moving over its title does not close and
    // reopen it again and again.
    if (menu && drop.target != m_customizeItem && !menu->GetPopup() && !menu->IsDisabled() && owner) {
        owner->CloseChain();
        menu->OpenFromPoint(manager, QEL_POPUP_NO_SELECTION);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The bar's record of a dock layout

bool CQelToolBar::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    // Both halves follow one order: twelve numbers, the name if marked, the item count, the id and
    // record of each item, two counted lists of bar ids, and the two neighbour ids. The format
    // carries no tags, so a change on one side must be made on the other too.
    if (archive.storing) {
        // A bar whose id has a built-in name is stored without it (and
        // gets the built-in one back); the stored rows are the ones the
        // user last gave the floating window.
        std::u16string builtIn;
        const bool hasName =
            !m_name.IsEmpty() && !(archive.context && archive.context->GetBuiltInBarName(m_barId, builtIn));
        m_floatRows = m_savedFloatRows;
        const LONG head[] = {hasName ? 1 : 0,   LONG(m_flags),      LONG(m_style),    m_neededWidth,
                             m_neededHeight,    m_rowOffset,        m_floatRect.left, m_floatRect.top,
                             m_floatRect.right, m_floatRect.bottom, m_floatRows,      m_savedValue2};
        for (const LONG v : head)
            if (!StreamWriteInt32(stream, v)) return false;
        if (hasName && !StreamWriteString(0, stream, m_name)) return false;
        if (!StreamWriteInt32(stream, LONG(m_items.size()))) return false;
        for (const auto& item : m_items) {
            // The id goes ahead of the record, because the loader has to create the right item
            // before that item can read its own data.
            if (!StreamWriteInt32(stream, item->GetCommandId())) return false;
            if (!item->Serialize(archive)) return false;
        }
        for (const std::vector<int>* ids : {&m_prevRowBarIds, &m_nextRowBarIds}) {
            if (!StreamWriteInt32(stream, LONG(ids->size()))) return false;
            for (const int id : *ids)
                if (!StreamWriteInt32(stream, id)) return false;
        }
        return StreamWriteInt32(stream, m_prevNeighbourId) && StreamWriteInt32(stream, m_nextNeighbourId);
    }

    // The old items go before anything is read, and the failure paths below empty the bar again,
    // so a failed load leaves no items. State and name may already have been replaced by then.
    RemoveAllItems();
    LONG head[12] = {};
    for (LONG& v : head)
        if (!StreamReadInt32(v, stream)) return false;
    // The docking state belongs to the rows that load the bar; the rest of
    // the stored state word is kept.
    m_flags = (DWORD(head[1]) & ~(kLayoutValid | kDocked | kSizeCached)) | (m_flags & kDocked);
    m_style = DWORD(head[2]);
    // Stored sizes and row counts come from outside the program, so negative values are raised to
    // 0 before the layout works with them.
    m_neededWidth = std::max<LONG>(head[3], 0);
    m_neededHeight = std::max<LONG>(head[4], 0);
    m_rowOffset = head[5];
    m_floatRect = RECT{head[6], head[7], head[8], head[9]};
    m_floatRows = std::max<LONG>(head[10], 0);
    m_savedFloatRows = m_floatRows;
    m_savedValue2 = head[11];
    if (head[0] == 1) {
        WCHAR name[260] = {};
        if (!StreamReadString(stream, name, 260)) return false;
        m_name = name;
    } else if (std::u16string builtIn;
               archive.context && archive.context->GetBuiltInBarName(m_barId, builtIn)) {
        // Cut to 259 characters, the most that a stored name can have in the 260-character buffer
        // above with its closing zero.
        m_name = builtIn.substr(0, 259).c_str();
    }
    LONG count = 0;
    // The count is checked before the loop, so a damaged record cannot ask for an unbounded number
    // of items.
    if (!StreamReadInt32(count, stream) || count < 0 || count > kMaxStoredItems) return false;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (!StreamReadInt32(id, stream)) {
            RemoveAllItems();
            return false;
        }
        // A user-defined command's record names the kind it was stored as
        // (a combo box, say); other commands take their registered kind.
        const int type = CQelFrameCtrlItem::PeekStoredItemType(stream, int(id));
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(int(id), type);
        if (!item || !item->Serialize(archive)) {
            RemoveAllItems();
            return false;
        }
        // Items are appended in stored order, which brings the gripper back to the front and the
        // chevron to the end.
        InsertItem(std::move(item), -1);
    }
    for (std::vector<int>* ids : {&m_prevRowBarIds, &m_nextRowBarIds}) {
        ids->clear();
        LONG n = 0;
        if (!StreamReadInt32(n, stream) || n < 0 || n > kMaxStoredIds) {
            RemoveAllItems();
            return false;
        }
        for (LONG i = 0; i < n; ++i) {
            LONG id = 0;
            if (!StreamReadInt32(id, stream)) {
                RemoveAllItems();
                return false;
            }
            ids->push_back(int(id));
        }
    }
    LONG prev = -1, next = -1;
    if (!StreamReadInt32(prev, stream) || !StreamReadInt32(next, stream)) {
        RemoveAllItems();
        return false;
    }
    m_prevNeighbourId = int(prev);
    m_nextNeighbourId = int(next);
    // The fill flag follows the loaded style and not the stored state word, so the two cannot
    // disagree.
    SetFlag(kFillRow, (m_style & kStyleFillRow) != 0);
    // The loaded items have no rectangles from this session yet; the next SetItemRect has to place
    // them even when the bar's rectangle is the same as before.
    SetFlag(kLayoutValid, false);
    return true;
}

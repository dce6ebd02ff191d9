/*
 * Runs a menu bar as a command bar with a second list of items at its far end. Filling puts a
 * gripper, the titles made from a menu and a chevron into the inherited list; FillMenuItems also
 * makes m_trailing from a list of ids. Sizing, mouse handling, mnemonics and storing combine the
 * base class's work with a step of their own for m_trailing. Filling clears the layout flags, so
 * SetItemRect has to run again before the new items have their places. The keyboard functions move
 * the hot mark among the visible titles and open the marked one.
 */
#include "frame/bars/menubar.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/controls/commandinfo.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupitem.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelMenuBarImpl {

constexpr int kTypeSeparator = 2;
constexpr int kTypeGripper = 14;
constexpr int kTypeChevron = 15;
// The longest entry text a title takes.
constexpr size_t kMaxEntryText = 260;

bool IsTitle(CQelFrameCtrlItem* item)
{
    const int type = item ? item->GetItemType() : 0;
    return item && type != kTypeSeparator && type != kTypeGripper && type != kTypeChevron;
}

WCHAR ToUpper(WCHAR c)
{
    // Only a to z are changed; any other letter has to match as it is written.
    return (c >= u'a' && c <= u'z') ? WCHAR(c - u'a' + u'A') : c;
}

bool LeftButtonHeld()
{
    // GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
    // negative.
    return GetKeyState(VK_LBUTTON) < 0;
}

} // namespace QelMenuBarImpl

using namespace QelMenuBarImpl;

CQelMenuBar::CQelMenuBar(int barId, DWORD style, const WCHAR* name, int dockSide, IQelFrameBarManager* site)
    : CQelToolBar(QEL_BAR_MENUBAR, barId, style, name, dockSide, site)
{}

CQelMenuBar::~CQelMenuBar()
{
    // The trailing items name this bar as their owner, so they go while the bar's members and base
    // still exist.
    m_trailing.clear();
}

// ---------------------------------------------------------------------------
// Items

void CQelMenuBar::RemoveAllItems()
{
    CQelToolBar::RemoveAllItems();
    m_trailing.clear();
    // The old index referred to the items just removed.
    m_reportedIndex = -1;
}

CQelFrameCtrlItem* CQelMenuBar::GetTrailingItem(int index) const
{
    return index >= 0 && index < GetTrailingCount() ? m_trailing[size_t(index)].get() : nullptr;
}

void QelAppendMenuEntries(CQelToolBar& bar, const CQelMenu& menu, bool fullRule)
{
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        int id = menu.GetMenuItemID(position);
        // Id 0 becomes 1, the id that gets no default text below.
        if (id == 0) id = 1;
        std::unique_ptr<CQelFrameCtrlItem> made = QelCreateMenuChildItem(id);
        if (!made) continue;
        CQelFrameCtrlItem* item = made.get();
        std::u16string text = menu.GetMenuString(position);
        // Cut before decoding, so the limit counts the units of the raw menu text.
        if (text.size() > kMaxEntryText) text.resize(kMaxEntryText);
        QelDecodeMenuText(text);
        // The star is a mark, not text: "*Open" turns the menu image flag on and leaves "Open".
        const bool star = !text.empty() && text[0] == u'*';
        if (star) text.erase(0, 1);
        if (fullRule) {
            item->SetRuzuImage(star);
            item->SetRuzuMenuImage(star);
            item->SetRuzuText(!text.empty());
            item->SetUserFlag(!text.empty());
            item->SetParentItem(nullptr);
            item->SetOwnerBar(&bar);
        } else {
            // A menu handed over whole keeps the entries' own text flags.
            item->SetRuzuMenuImage(star);
        }
        // Ownership passes to the bar here; item still points at the same object for the steps
        // below.
        bar.InsertItem(std::move(made), -1);
        if (id == -1) {
            item->SetCommandName(text.c_str());
            // An entry with id -1 opens a sub-menu, whose own entries go into the pop-up item and
            // not into the bar.
            if (const CQelMenu* sub = menu.GetSubMenu(position))
                if (CQelPopupItem* container = QelAsPopupItem(item)) container->BuildFromMenu(*sub);
        }
        if (id != 1 && !text.empty()) item->SetDefaultText(text.c_str());
        item->SetMenuMode(false);
    }
}

// Rebuilds the bar from a menu resource and a list of ids that ends with 0 and may be null. A menu
// that does not load adds no titles, yet the gripper, the chevron and the trailing items are still
// made. The result does not count the trailing items.
int CQelMenuBar::FillMenuItems(const int* ids, int menuId)
{
    if (GetItemCount() || !m_trailing.empty()) RemoveAllItems();
    InsertItem(CreateFrameCtrlItemForCommand(kGripperCommand, 0), -1);
    CQelMenu menu;
    if (menu.LoadMenu(GetCommandInfoRegistry()->GetResourceModule(), menuId))
        QelAppendMenuEntries(*this, menu, true);
    InsertItem(CreateFrameCtrlItemForCommand(kChevronCommand, 0), -1);
    if (ids)
        for (const int* id = ids; *id != 0; ++id) {
            std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(*id, 0);
            if (!item) continue;
            item->SetOwnerBar(this);
            item->SetParentItem(nullptr);
            m_trailing.push_back(std::move(item));
        }
    // Without this, SetItemRect would return early for an unchanged rectangle and leave the new
    // items unplaced.
    SetFlag(kLayoutValid | kSizeCached, false);
    return GetItemCount();
}

bool CQelMenuBar::FillFromMenu(const CQelMenu& menu)
{
    // This drops the trailing items too, and no new ones are made here.
    RemoveAllItems();
    InsertItem(CreateFrameCtrlItemForCommand(kGripperCommand, 0), -1);
    QelAppendMenuEntries(*this, menu, false);
    InsertItem(CreateFrameCtrlItemForCommand(kChevronCommand, 0), -1);
    SetFlag(kLayoutValid | kSizeCached, false);
    return GetItemCount() > 0;
}

std::vector<CQelFrameCtrlItem*> CQelMenuBar::VisibleTitles()
{
    std::vector<CQelFrameCtrlItem*> titles;
    int first = 0, end = 0;
    // The range is half open. The collected pointers are borrowed and hold only until the bar's
    // items change.
    VisibleRange(first, end);
    for (int i = first; i < end; ++i)
        if (IsTitle(m_items[size_t(i)].get())) titles.push_back(m_items[size_t(i)].get());
    return titles;
}

// Counts the items whose text has '&' right before the letter, whatever the case of a to z. The
// search starts at inOutIndex and wraps: with three items and a start of 1 the order is 1, 2, 0.
// On return inOutIndex is the first match in that order, or -1 when there is none.
int QelFindTrailingMnemonic(const std::vector<std::unique_ptr<CQelFrameCtrlItem>>& items, WCHAR ch,
                            int& inOutIndex)
{
    const WCHAR wanted[3] = {u'&', ToUpper(ch), 0};
    const int count = int(items.size());
    // A start at or past the end leaves the first pass empty, and the second then covers the whole
    // list.
    const int start = std::clamp(inOutIndex, 0, count);
    inOutIndex = -1;
    int matches = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? start : 0;
        const int to = pass == 0 ? count : start;
        for (int i = from; i < to; ++i) {
            const WCHAR* text = items[size_t(i)]->GetText();
            if (!text) continue;
            std::u16string upper(text);
            for (char16_t& c : upper)
                c = ToUpper(c);
            // For 'h' the wanted text is "&H", which is found in "&HELP".
            if (upper.find(wanted) == std::u16string::npos) continue;
            if (inOutIndex < 0) inOutIndex = i;
            ++matches;
        }
    }
    return matches;
}

bool QelOpenTrailingByMnemonic(CQelToolBar& bar, const std::vector<std::unique_ptr<CQelFrameCtrlItem>>& items,
                               WCHAR ch)
{
    int index = 0;
    // Two items sharing a letter open neither. A count of 1 also ensures that index is valid
    // below.
    if (QelFindTrailingMnemonic(items, ch, index) != 1) return false;
    CQelFrameCtrlItem* match = items[size_t(index)].get();
    if (CQelFrameCtrlItem* hot = bar.GetHotItem()) hot->SetHot(false, true);
    match->SetHot(true, true);
    CQelPopupItem* menu = QelAsPopupItem(match);
    return menu && menu->OpenFromPoint(bar.GetBarManager(), 0);
}

int CQelMenuBar::FindTrailingMnemonic(WCHAR ch, int& inOutIndex)
{
    return QelFindTrailingMnemonic(m_trailing, ch, inOutIndex);
}

bool CQelMenuBar::QueryItem(int kind, void** out)
{
    if (kind == QEL_QUERY_MENUBAR) {
        // The cast yields the address of the interface part, which may differ from this, so the
        // caller has to read the pointer back as IQelMenuBarKeyboard. A null out merely asks
        // whether the bar has it.
        if (out) *out = static_cast<IQelMenuBarKeyboard*>(this);
        return true;
    }
    return CQelToolBar::QueryItem(kind, out);
}

// ---------------------------------------------------------------------------
// Layout

SIZE CQelMenuBar::TrailingSize()
{
    // Adds up the items along the bar and takes the other dimension from a skin metric: on a
    // horizontal bar, widths of 20 and 30 give cx 50. An empty list gives 0 by 0, so callers can
    // add the result without a test.
    SIZE size{0, 0};
    const bool horizontal = IsHorizontal();
    for (const auto& item : m_trailing) {
        item->InvalidateSize();
        const SIZE s = item->CalcSize();
        if (horizontal)
            size.cx += s.cx;
        else
            size.cy += s.cy;
    }
    if (m_trailing.empty()) return size;
    if (horizontal)
        size.cy = QelSkinMetric(0x10015);
    else
        size.cx = QelSkinMetric(0x10014);
    return size;
}

void CQelMenuBar::SetItemRect(const RECT& rect)
{
    UpdateMetrics();
    if (rect.left == m_barRect.left && rect.top == m_barRect.top && rect.right == m_barRect.right &&
        rect.bottom == m_barRect.bottom && IsLayoutValid())
        return;
    const SIZE trailing = TrailingSize();
    if (IsHorizontal()) {
        RECT titles = rect;
        // The titles get what the trailing items leave. With rect from 0 to 300 and 50 for the
        // trailing items, the titles end at 250; the max keeps the width from going negative on a
        // bar that is too narrow.
        titles.right = std::max(titles.left, LONG(titles.right - trailing.cx));
        LayoutHorizontal(titles);
        // The trailing items stand flush with the far end, from the edge in.
        LONG right = rect.right - m_margins.right;
        for (const auto& item : m_trailing) {
            item->SetMenuMode(false);
            item->SetParentItem(nullptr);
            const SIZE s = item->CalcSize();
            // With right at 298 and widths of 20 and 30, the first item takes 278 to 298 and the
            // second 248 to 278, so the first in the list stands outermost.
            item->SetItemRect(RECT{right - s.cx, rect.top, right, rect.bottom});
            right -= s.cx;
        }
        // The bar claims the whole given width and not just the titles' part, because m_barRect is
        // built from it and has to cover the trailing items.
        m_neededWidth = std::max<int>(0, int(rect.right - rect.left));
    } else {
        RECT titles = rect;
        titles.bottom = std::max(titles.top, LONG(titles.bottom - trailing.cy));
        LayoutVertical(titles);
        LONG bottom = rect.bottom - m_margins.bottom;
        for (const auto& item : m_trailing) {
            item->SetMenuMode(false);
            item->SetParentItem(nullptr);
            const SIZE s = item->CalcSize();
            item->SetItemRect(RECT{rect.left, bottom - s.cy, rect.right, bottom});
            bottom -= s.cy;
        }
        m_neededHeight = std::max<int>(0, int(rect.bottom - rect.top));
    }
    m_barRect = RECT{rect.left, rect.top, rect.left + m_neededWidth, rect.top + m_neededHeight};
    m_clientRect = RECT{m_barRect.left + m_margins.left, m_barRect.top + m_margins.top,
                        m_barRect.right - m_margins.right, m_barRect.bottom - m_margins.bottom};
    // Set last, once the rectangles are stored, since a valid layout lets the next call with the
    // same rect return at once.
    SetFlag(kLayoutValid | kSizeCached, true);
}

// SetItemRect places the trailing items at any width, so even the smallest size counts them in
// full.
SIZE CQelMenuBar::GetMinBarSize(bool withChevron)
{
    SIZE size = CQelToolBar::GetMinBarSize(withChevron);
    const SIZE trailing = TrailingSize();
    if (IsHorizontal())
        size.cx += trailing.cx;
    else
        size.cy += trailing.cy;
    return size;
}

SIZE CQelMenuBar::GetFullBarSize()
{
    // Only the size along the bar grows; the other dimension stays as the base class gives it.
    SIZE size = CQelToolBar::GetFullBarSize();
    const SIZE trailing = TrailingSize();
    if (IsHorizontal())
        size.cx += trailing.cx;
    else
        size.cy += trailing.cy;
    return size;
}

// ---------------------------------------------------------------------------
// Drawing

void CQelMenuBar::DrawTitle(CHDrawCtx& ctx, CQelFrameCtrlItem* item)
{
    const RECT r = item->GetItemRect();
    if (!ctx.NeedsDrawing(r)) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    const bool disabled = item->IsDisabled();
    // Open wins over hot in the choice of fill, and a disabled title keeps the disabled text
    // colour even while open.
    const bool open = item->IsDroppedDown() || (item->GetFlags() & CQelFrameCtrlItem::kPressed) != 0;
    const bool hot = item->IsHot() && !disabled;
    if (open) {
        ctx.FillRect(r, skin.GetColor(kSkinPressedFace));
        ctx.FrameRect(r, skin.GetColor(kSkinHotBorder));
    } else if (hot) {
        ctx.FillRect(r, skin.GetColor(kSkinHotFace));
        ctx.FrameRect(r, skin.GetColor(kSkinHotBorder));
    }
    const COLORREF color = skin.GetColor(disabled        ? kSkinDisabledText
                                         : (hot || open) ? kSkinHotText
                                                         : kSkinText);
    ctx.DrawText(item->GetText(), r, QEL_FONT_BAR, QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE, color);
}

void CQelMenuBar::Draw(CHDrawCtx& ctx)
{
    if (IsFloating()) {
        CQelToolBar::Draw(ctx);
        return;
    }
    if (!ctx.NeedsDrawing(m_barRect)) return;
    const DWORD state = (IsHorizontal() ? 0x20000000u : 0u) | 0x40000000u;
    QelGetSkinManager().DrawPart(ctx, kSkinPartBar, m_barRect, state);
    int first = 0, end = 0;
    VisibleRange(first, end);
    for (int i = first; i < end; ++i) {
        CQelFrameCtrlItem* item = m_items[size_t(i)].get();
        // Titles are flat text as on any desktop menu bar; other items keep
        // their own look.
        if (QelAsPopupItem(item) && item->GetItemType() == QEL_ITEM_POPUP && IsHorizontal())
            DrawTitle(ctx, item);
        else
            item->Draw(ctx);
    }
    if (m_flags & kOverflowed)
        if (CQelFrameCtrlItem* chevron = GetChevronItem()) chevron->Draw(ctx);
    for (const auto& item : m_trailing)
        item->Draw(ctx);
    // Drawn last, so that it lies over the items.
    DrawCustomizeSelection(ctx);
}

// ---------------------------------------------------------------------------
// Input

bool CQelMenuBar::OnMouseLeave()
{
    CQelToolBar::OnMouseLeave();
    // The pressed state is not touched here; OnMouseMove and a release in OnMouseButton reset it.
    for (const auto& item : m_trailing)
        item->SetHot(false, true);
    return true;
}

bool CQelMenuBar::OnMouseMove(const CQelFrameItemMsg& msg)
{
    bool handled = CQelToolBar::OnMouseMove(msg);
    // The trailing items follow plain moves only; for other messages the base class's answer
    // stands.
    if (msg.message != WM_MOUSEMOVE) return handled;
    const POINT point{msg.x, msg.y};
    // Each move updates the whole list and not just the item hit, so that the item the pointer
    // came from loses its marks.
    for (const auto& item : m_trailing) {
        if (item->HitTest(point)) {
            item->OnMouseMessage(msg);
            const bool held = LeftButtonHeld();
            item->SetPressed(held, true);
            item->SetHot(true, true);
            handled = true;
        } else {
            item->SetPressed(false, true);
            item->SetHot(false, true);
        }
    }
    return handled;
}

bool CQelMenuBar::OnMouseButton(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    CQelFrameCtrlItem* hit = nullptr;
    for (const auto& item : m_trailing)
        if (!hit && item->HitTest(point)) hit = item.get();
    // A release clears the other items even when it hits no trailing item, and does so before the
    // base class gets the message.
    if (msg.message == WM_LBUTTONUP)
        for (const auto& item : m_trailing)
            if (item.get() != hit) {
                item->SetPressed(false, true);
                item->SetHot(false, true);
            }
    if (!hit) return CQelToolBar::OnMouseButton(msg);
    const bool accepted = hit->OnMouseMessage(msg);
    // Only an accepted press captures the item, while a release over a trailing item ends the
    // capture whether accepted or not.
    if (accepted && msg.message == WM_LBUTTONDOWN) m_capturedItem = hit;
    if (msg.message == WM_LBUTTONUP) m_capturedItem = nullptr;
    return accepted;
}

bool CQelMenuBar::OpenByMnemonic(WCHAR ch)
{
    // Titles come first: the trailing items are asked only when the base class reports that it
    // opened nothing.
    return CQelToolBar::OpenByMnemonic(ch) || QelOpenTrailingByMnemonic(*this, m_trailing, ch);
}

// ---------------------------------------------------------------------------
// The keyboard face

bool CQelMenuBar::SetKeyboardSelection(bool on)
{
    // Acts as a toggle when on is true: a bar without a hot item gets one, and a bar that has one
    // loses it.
    CQelFrameCtrlItem* hot = GetHotItem();
    if (on && !hot)
        MoveKeyboardSelection(false);
    else if (hot)
        hot->SetHot(false, true);
    return true;
}

void CQelMenuBar::MoveKeyboardSelection(bool backward)
{
    CQelFrameCtrlItem* hot = GetHotItem();
    // With no hot item the first visible title is taken, whatever the direction.
    CQelFrameCtrlItem* next = hot ? GetNextItem(hot, backward) : GetNextItem(nullptr, false);
    // Cleared before the new mark is set: with a single title, next is the hot item itself, and
    // the other order would leave it dark.
    if (hot) hot->SetHot(false, true);
    if (next) next->SetHot(true, true);
    // The first title lights at once when the selection comes to the bar.
    if (!hot && next && m_hostWindow) UpdateWindow(m_hostWindow);
}

CQelFrameCtrlItem* CQelMenuBar::GetNextItem(CQelFrameCtrlItem* item, bool backward)
{
    const std::vector<CQelFrameCtrlItem*> titles = VisibleTitles();
    if (titles.empty()) return nullptr;
    const auto at = std::find(titles.begin(), titles.end(), item);
    // An item that is not among the visible titles, such as a trailing one, leads to the first
    // title.
    if (!item || at == titles.end()) return titles.front();
    const size_t count = titles.size();
    const size_t index = size_t(at - titles.begin());
    // Wraps at both ends. Going back from index 0 of four titles gives (0 + 4 - 1) % 4 = 3; adding
    // count keeps the unsigned value from passing below zero.
    return titles[backward ? (index + count - 1) % count : (index + 1) % count];
}

CQelFrameCtrlItem* CQelMenuBar::TitleAtPoint(POINT clientPoint)
{
    // Trailing items are not searched, and neither are titles outside the visible range.
    for (CQelFrameCtrlItem* title : VisibleTitles())
        if (title->HitTest(clientPoint)) return title;
    return nullptr;
}

bool CQelMenuBar::OpenTitle(CQelFrameCtrlItem* item, int initialSelection)
{
    CQelPopupItem* menu = QelAsPopupItem(item);
    if (!menu || item->IsDisabled()) return false;
    // The other visible titles lose the mark before item gets it, so that no second title stays
    // lit beside the open menu.
    for (CQelFrameCtrlItem* title : VisibleTitles())
        if (title != item && title->IsHot()) title->SetHot(false, true);
    item->SetHot(true, true);
    return menu->OpenFromPoint(m_site, initialSelection);
}

bool CQelMenuBar::OpenHotItem()
{
    CQelFrameCtrlItem* hot = GetHotItem();
    return hot && OpenTitle(hot, 0);
}

bool CQelMenuBar::OpenItemAt(int index, int initialSelection)
{
    return OpenTitle(GetItem(index), initialSelection);
}

bool CQelMenuBar::ReportItemIndex(CQelFrameCtrlItem* item)
{
    const int index = IndexOf(item);
    // An item that is not in the bar's list changes neither the remembered index nor the site's.
    if (index < 0) return false;
    // Remembered even when there is no site to tell.
    m_reportedIndex = index;
    if (IQelFrameSite* site = FrameSite()) site->SetMenuItemIndex(index);
    return true;
}

// ---------------------------------------------------------------------------
// The bar's record of a dock layout: the command bar's record, then the
// trailing items (their count, and per item its command id and record).

bool CQelMenuBar::Serialize(CQelBarArchive& archive)
{
    // Loading takes the parts in the order in which storing wrote them, so a change to one branch
    // needs the same change in the other.
    if (!CQelToolBar::Serialize(archive)) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        if (!StreamWriteInt32(stream, LONG(m_trailing.size()))) return false;
        for (const auto& item : m_trailing) {
            // The id precedes the record because loading needs it to create the item that then
            // reads the rest.
            if (!StreamWriteInt32(stream, item->GetCommandId())) return false;
            if (!item->Serialize(archive)) return false;
        }
        return true;
    }
    m_trailing.clear();
    LONG count = 0;
    // Checked before the loop, so that a damaged count cannot make it create items without end.
    // The old items are already gone when this fails.
    if (!StreamReadInt32(count, stream) || count < 0 || count > kMaxStoredItems) return false;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (!StreamReadInt32(id, stream)) return false;
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(int(id), 0);
        // An item that cannot be made ends the load, as nothing here tells the length of its
        // record and it cannot be skipped. Items read before it stay in the list.
        if (!item || !item->Serialize(archive)) return false;
        item->SetOwnerBar(this);
        m_trailing.push_back(std::move(item));
    }
    // The loaded items have not been placed yet, so the next SetItemRect must not return early.
    SetFlag(kLayoutValid, false);
    return true;
}

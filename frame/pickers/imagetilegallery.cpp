/*
 * Shows the entries of a group picker as a scrollable field of tiles beside up, down and drop-down
 * buttons, while the picker keeps the entries and draws them. Init finds the picker and makes one
 * tile per entry, SetRect sets the areas, and LayoutTiles places the tiles. Tile rectangles are
 * stored unscrolled; m_offset is subtracted for drawing and hit testing. Mouse input scrolls,
 * opens the drop-down or reaches the host's window as registered messages. The facade lets command
 * code treat the gallery as the picker and keeps the tile list in step with entries added or
 * removed through it.
 */
#include "frame/pickers/imagetilegallery.h"

#include "frame/controls/faceitem.h"
#include "frame/core/registeredmessages.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupitem.h"
#include "frame/pickers/groupfiller.h"
#include "frame/pickers/imagetileaccessible.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace QelTileGalleryImpl {

constexpr int kEdge = 5;
constexpr int kInset = 2;
constexpr int kButtonColumn = 13;
constexpr int kButtonSpace = 14;
constexpr int kHeight = 64;

// The record a right click hands with its notice.
struct RButtonRecord
{
    int zero = 0;
    HWND window = nullptr;
    int x = 0;
    int y = 0;
    int group = 0;
    int index = 0;
};

} // namespace QelTileGalleryImpl

using namespace QelTileGalleryImpl;

CQelImageTileGallery::CQelImageTileGallery(IQelTileGalleryHost* host) : m_host(host)
{
    // kind repeats the array index because it later serves as the timer id, the tooltip index and
    // the scroll direction.
    for (int i = 0; i < 3; ++i)
        m_buttons[i].kind = i;
}

CQelImageTileGallery::~CQelImageTileGallery()
{
    // The timer holds this object as its context, and the gesture engine was given it in SetRect,
    // so both must let go before the members are destroyed.
    GetGestureEngine().UnregisterItem(this);
    m_timer.Stop();
    if (m_picker) (void)m_picker->SetDrawMode(1);
}

IQelGroupPickItem* CQelImageTileGallery::QueryFacade(REFIID iid)
{
    void* face = nullptr;
    // The cast back from void* is right only because the facade's QueryInterface stores an
    // IQelGroupPickItem pointer for each id it accepts.
    return SUCCEEDED(m_facade.QueryInterface(iid, &face)) ? static_cast<IQelGroupPickItem*>(face) : nullptr;
}

void CQelImageTileGallery::Init(const QelTileGalleryRecord& record)
{
    m_record = record;
    // The command-state pass meets the gallery as its command, answered by
    // the facade.
    m_facadeItem = std::make_unique<CQelFaceItem>(record.id, &m_facade);
    // The minimum is at least 1 and the maximum at least the minimum, so a record with 0 and 0
    // gives a fixed single column.
    m_minColumns = std::max(record.setStyle, 1);
    m_maxColumns = std::max(record.clearStyle, m_minColumns);
    m_columns = m_minColumns;
    GroupPickerFiller& filler = GroupPickerFiller::Instance();
    const SIZE size = filler.FindItemSize(record.stringId, 0);
    // m_source is a bare pointer to an item that m_dropDown owns, either as the popup itself or as
    // its child. It is cleared first so that it doesn't dangle when the old popup goes.
    m_source = nullptr;
    m_dropDown.reset();
    std::unique_ptr<CQelFrameCtrlItem> source = CreateFrameCtrlItemForCommand(record.stringId, 0);
    m_source = source.get();
    if (QelAsPopupItem(m_source)) {
        m_dropDown.reset(static_cast<CQelPopupItem*>(source.release()));
    } else if (m_source) {
        // A gallery that lives in menus drops down as a menu of its own.
        m_dropDownInfo = CQelDetachedCommandInfo::Bare(record.stringId, uint16_t(QEL_ITEM_POPUP));
        m_dropDown = std::make_unique<CQelPopupItem>(m_dropDownInfo->info);
        m_dropDown->InsertChild(std::move(source), -1);
    }
    if (m_dropDown && m_host) m_dropDown->SetOwnerBar(m_host->GetCommandBar());
    if (m_source && m_host) m_source->SetOwnerBar(m_host->GetCommandBar());
    m_picker = QelQueryItemFace<IQelGroupPickItem>(m_source, IID_IQelImageGroupPickItem);
    if (!m_picker) return;
    (void)m_picker->SetItemSize(size.cx, size.cy);
    const int groups = m_picker->GetGroupCount();
    // The saved fold flags may cover fewer groups than the picker has; the loop ends at the
    // shorter of the two and leaves the remaining groups as they are.
    const std::vector<int> folded = filler.GetPickerArray(-m_picker->GetImageId(), m_columns, groups);
    for (int g = 0; g < groups && g < int(folded.size()); ++g)
        (void)m_picker->SetFoldGroup(g, folded[size_t(g)] != 0);
    // Needs the item size and the groups set above: the tiles are counted from the groups and then
    // placed by the bound item size.
    RebuildTiles();
    LayoutTiles();
}

SIZE CQelImageTileGallery::TileSize()
{
    // Without a picker the size is 0 by 0, so callers that divide by it or lay out with it have to
    // check first.
    return m_picker ? m_picker->GetBoundItemSize() : SIZE{0, 0};
}

int CQelImageTileGallery::ScrollLimit(int slack)
{
    // The height of all rows less slack. Three rows of 56 with slack 60, the tile area's height in
    // a gallery 64 high, give 168 - 60 = 108. A single row gives -4, which is why callers clamp
    // the result at 0.
    if (m_tiles.empty()) return 0;
    return int(m_tiles.back().rect.bottom - m_tiles.front().rect.top) - slack;
}

RECT CQelImageTileGallery::Scrolled(const RECT& rect) const
{
    return RECT{rect.left, rect.top - m_offset, rect.right, rect.bottom - m_offset};
}

SIZE CQelImageTileGallery::CalcSize()
{
    const int columns = m_columns > 0 ? m_columns : m_minColumns;
    // The 28 is what SetRect takes off the width again: two edges of 5, two insets of 2 and 14 for
    // the buttons. The tile area is then exactly the columns wide.
    return SIZE{columns * int(TileSize().cx) + 28, kHeight};
}

int CQelImageTileGallery::FitWidth(int width)
{
    // width is the spare room beyond the minimum columns, and the part not used is returned. With
    // tiles 40 wide, 2 to 5 columns and width 100, two columns are added, m_columns becomes 4 and
    // 20 comes back. The lower bound of 1 prevents a division by zero when there is no picker.
    const int w = std::max<int>(int(TileSize().cx), 1);
    const int added = std::min(m_maxColumns - m_minColumns, std::max(width, 0) / w);
    m_columns = m_minColumns + added;
    LayoutTiles();
    // If the rows now end higher, the old offset could lie past the end, so it is pulled back, but
    // not below 0.
    if (!m_tiles.empty() && m_offset > ScrollLimit(60)) m_offset = std::max(ScrollLimit(60), 0);
    return width - added * w;
}

void CQelImageTileGallery::SetRect(const RECT& rect)
{
    // Placed in a window, the tiles pan under a finger there.
    if (GetHostWindow()) GetGestureEngine().RegisterItem(this);
    m_rect = rect;
    m_content = RECT{rect.left + kEdge, rect.top, rect.right - kEdge, rect.bottom};
    const SIZE tile = TileSize();
    m_rows = tile.cy > 0 ? int(m_content.bottom - m_content.top) / int(tile.cy) : 0;
    m_tileArea = RECT{m_content.left + kInset, m_content.top + kInset,
                      m_content.right - kInset - kButtonSpace, m_content.bottom - kInset};
    // The three buttons in a column at the right edge, a third of the
    // height each; the last takes what remains.
    const int left = m_content.right - kButtonColumn;
    // 64 / 3 is 21, so the buttons span 0..21, 21..42 and 42..64, and the last is one pixel
    // taller.
    const int third = kHeight / 3;
    for (int i = 0; i < 3; ++i) {
        const int top = m_content.top + i * third;
        const int bottom = i == 2 ? m_content.top + kHeight : top + third;
        m_buttons[i].rect = RECT{left, top, m_content.right, bottom};
    }
    // OpenDropDown reads this rectangle back to place the popup, so it has to follow each move of
    // the gallery.
    if (m_source)
        m_source->SetItemRect(RECT{m_content.left, m_content.top, m_content.right, m_content.bottom});
    // Comes last because wrapping and centring depend on m_tileArea.
    LayoutTiles();
}

void CQelImageTileGallery::RebuildTiles()
{
    m_tiles.clear();
    if (!m_picker) return;
    // index runs on across the groups, and GetTilePosition splits it again. New tiles carry no
    // state flags and no rectangle, so LayoutTiles has to follow.
    for (int g = 0; g < m_picker->GetGroupCount(); ++g)
        for (int i = 0; i < m_picker->GetItemCount(g); ++i) {
            ImageTile tile;
            tile.index = int(m_tiles.size());
            m_tiles.push_back(tile);
        }
}

void CQelImageTileGallery::LayoutTiles()
{
    const SIZE tile = TileSize();
    const int w = int(tile.cx), h = int(tile.cy);
    // With no usable tile size the old rectangles stay, and only the buttons are updated.
    if (w > 0 && h > 0) {
        const int areaHeight = int(m_tileArea.bottom - m_tileArea.top);
        int y = int(m_tileArea.top);
        // Spare height is split only when more than one row fits. An area of 60 holds two rows of
        // 25 and starts them 5 lower; with rows of 56 only one fits, and it stays at the top.
        if (areaHeight % h != 0 && areaHeight / h > 1) y += (areaHeight % h) / 2;
        int x = int(m_tileArea.left);
        for (ImageTile& t : m_tiles) {
            // The second test keeps a tile wider than the area from wrapping at the start of a
            // row, which would leave an empty row above it.
            if (x + w > m_tileArea.right && x != m_tileArea.left) {
                x = int(m_tileArea.left);
                y += h;
            }
            t.rect = RECT{x, y, x + w, y + h};
            t.size = tile;
            x += w;
        }
    }
    UpdateButtons();
}

void CQelImageTileGallery::UpdateButtons()
{
    // Only the disabled bit changes, so a held or hovered arrow keeps its other flags. Without
    // tiles the limit is 0, and at offset 0 both arrows are disabled.
    auto set = [](GalleryButton& button, bool disabled) {
        button.state = disabled ? (button.state | kDisabled) : (button.state & ~kDisabled);
    };
    set(m_buttons[0], m_offset <= 0);
    set(m_buttons[1], m_offset >= ScrollLimit(60));
}

void CQelImageTileGallery::Invalidate()
{
    if (m_host) m_host->InvalidateElement(m_rect);
}

void CQelImageTileGallery::Notify(UINT message, int command, LPARAM param)
{
    HWND window = m_host ? m_host->GetControlHostWindow() : nullptr;
    // Without a window, or with message number 0, the notice is dropped silently. Otherwise
    // SendMessageW returns only after the receiver has handled it.
    if (!window || !message) return;
    SendMessageW(window, message, WPARAM(LOWORD(DWORD(command))), param);
}

CQelImageTileAccessible* CQelImageTileGallery::GetAccessible()
{
    // Made on first request and owned by the gallery. It holds a plain pointer back, so it must
    // not be used after the gallery is gone.
    if (!m_accessible) m_accessible = std::make_unique<CQelImageTileAccessible>(this);
    return m_accessible.get();
}

void CQelImageTileGallery::GetTilePosition(const ImageTile& tile, int* group, int* index)
{
    // Takes off whole groups until the rest fits. With groups of 3 and 4 entries, tile 5 becomes
    // group 1, index 2. An index past the last entry ends with the group equal to the group count,
    // and without a picker the result is group 0 with the index unchanged.
    int rest = tile.index, g = 0;
    const int groups = m_picker ? m_picker->GetGroupCount() : 0;
    while (g < groups && rest >= m_picker->GetItemCount(g)) {
        rest -= m_picker->GetItemCount(g);
        ++g;
    }
    if (group) *group = g;
    if (index) *index = rest;
}

bool CQelImageTileGallery::Scroll(int delta)
{
    if (m_tiles.empty()) return false;
    // Scrolling down uses slack 56, not 60, so that steps of whole rows come out even: three rows
    // of 56 allow 112, and after two steps the last row stands where the first one began.
    int target = m_offset + delta;
    if (delta < 0)
        target = std::max(target, 0);
    else
        target = std::max(std::min(target, ScrollLimit(56)), 0);
    // Tiles that fit (one row) do not move.
    if (target == m_offset) return false;
    // Ten frames lead to the target, and the last sets it exactly so that rounding can't leave the
    // offset short. From 0 to 56 they run 0, 5, 11 and so on to 44, then 56.
    const int start = m_offset;
    HWND window = m_host ? m_host->GetPaintWindow() : nullptr;
    for (int i = 0; i < 10; ++i) {
        m_offset = i < 9 ? start + (target - start) * i / 10 : target;
        if (m_offset < 0) m_offset = 0;
        Invalidate();
        // Paints at once; otherwise the invalidations would merge and only the last position would
        // show. The loop, with its pauses, holds up the calling thread until the scroll is done.
        if (window) ::UpdateWindow(window);
        if (m_stepPause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_stepPause));
    }
    UpdateButtons();
    return true;
}

void CQelImageTileGallery::UpdateGestureScrollInfo(ScrollInfo& info)
{
    info = ScrollInfo{};
    info.vertical = true;
    // Total and position are in unscrolled pixels, the same measure PanBy works in.
    info.total = m_tiles.empty() ? 0 : int(m_tiles.back().rect.bottom - m_tiles.front().rect.top);
    info.visible = int(m_tileArea.bottom - m_tileArea.top);
    info.page = 64;
    info.position = m_offset;
}

bool CQelImageTileGallery::PanBy(int delta)
{
    if (m_tiles.empty() || delta == 0) return false;
    // Follows the finger without frames in between. At offset 100 with a limit of 108, a delta of
    // 20 stops at 108, and the next one returns false because nothing moved.
    const int next = std::clamp(m_offset + delta, 0, std::max(ScrollLimit(60), 0));
    if (next == m_offset) return false;
    m_offset = next;
    Invalidate();
    if (HWND window = m_host ? m_host->GetPaintWindow() : nullptr) ::UpdateWindow(window);
    UpdateButtons();
    return true;
}

void CQelImageTileGallery::Tick(void* context, UINT_PTR id)
{
    // The timer passes back the context and id given to Start: this gallery and the button's kind.
    static_cast<CQelImageTileGallery*>(context)->OnRepeat(int(id));
}

void CQelImageTileGallery::OnRepeat(int button)
{
    // A tick for a disabled arrow does nothing but leaves the timer running; a release or ClearHot
    // ends it.
    if (button < 0 || button > 1 || (m_buttons[button].state & kDisabled)) return;
    const int h = int(TileSize().cy);
    Scroll(button == 0 ? -h : h);
}

bool CQelImageTileGallery::OnButtonMessage(GalleryButton& button, UINT message, POINT point)
{
    // A release ends the repeat even of a button that disabled itself while
    // it was held.
    if (message == WM_LBUTTONUP && m_timer.IsRunning() && m_timer.GetId() == UINT_PTR(button.kind))
        m_timer.Stop();
    // Stands below the timer check on purpose: returning earlier would leave the repeat running
    // for an arrow that reached its end while held.
    if (button.state & kDisabled) return false;
    const RECT& r = button.rect;
    const bool inside = point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
    if (!inside) {
        // Dragging off the button cancels the press as well as the highlight.
        button.state &= ~(kHot | kPressed);
        return false;
    }
    switch (message) {
    case WM_MOUSEMOVE:
        button.state |= kHot;
        if (m_host && m_host->ShowsToolTips())
            QelShowCommandTooltip(GetHostWindow(), kButtonTips[button.kind], button.rect);
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        button.state |= kPressed;
        const int h = int(TileSize().cy);
        // The third button has no repeat: it opens the drop-down and returns before the timer is
        // started.
        if (button.kind == 2) {
            OpenDropDown();
            button.state &= ~kPressed;
            return true;
        }
        m_timer.Start(UINT_PTR(button.kind), kRepeatPeriod, Tick, this);
        // Scroll returns false when there are no tiles or the end is already reached, so the arrow
        // disables itself. The timer started just above then ticks without effect until the
        // release.
        if (!Scroll(button.kind == 0 ? -h : h)) button.state |= kDisabled;
        return true;
    }
    case WM_LBUTTONUP:
        button.state &= ~kPressed;
        m_timer.Stop();
        return true;
    default:
        return false;
    }
}

void CQelImageTileGallery::OpenDropDown()
{
    if (!m_picker || !m_source) return;
    (void)m_picker->SetStateKey(m_columns);
    // Sizes are saved per gallery and column count, and a pair counts only if both numbers are
    // nonzero. Otherwise the size comes from the current columns and the source's descriptor, with
    // 0 standing in for a missing one.
    const std::pair<int, int> saved =
        GroupPickerFiller::Instance().GetPickerValue(-m_record.stringId, m_columns);
    const QelCtrlItemDesc* desc = m_source->GetDesc();
    if (saved.first != 0 && saved.second != 0)
        (void)m_picker->SetClientSize(saved.first, saved.second, 34);
    else
        (void)m_picker->SetClientSize(m_columns, desc ? int(LOWORD(desc->param[6])) : 0,
                                      ((desc ? desc->param[7] : 0) & 0xF0) | 1);
    // Read so that the minimum height can be handed back unchanged, while the minimum width
    // becomes the columns shown now.
    const SIZE minimum = m_picker->GetMinClientSize();
    (void)m_picker->SetMinClientSize(m_columns, int(minimum.cy), QEL_GROUP_SIZE_COLUMNS);
    // The picker's own drop-down shows the full gallery.
    CQelPopupItem* popup = m_dropDown.get();
    IQelFrameBar* bar = m_host ? m_host->GetCommandBar() : nullptr;
    if (!popup || !bar) return;
    // It drops from the gallery's content, where the source item lies.
    if (popup != m_source) popup->SetItemRect(m_source->GetItemRect());
    popup->OpenFromPoint(bar->GetBarManager(), QEL_POPUP_NO_SELECTION);
    // Record flag bit 0: the drop-down covers the gallery, 21 pixels up and
    // 2 to the right, unless it opened above the gallery or is there
    // already.
    HWND window = popup->GetPopupWindow();
    RECT drop{}, host{};
    if (!(m_record.extra & 1) || !window || !GetHostWindow() || !QelGetWindowScreenRect(window, &drop) ||
        !QelGetWindowScreenRect(GetHostWindow(), &host))
        return;
    // The gallery's top edge on the screen. If that is 100, a drop-down at 90 opened above and
    // stays, one at 121 is already in place, and one at 164 moves to 143.
    const LONG top = host.top + m_rect.top;
    if (drop.top < top || drop.top == top + 21) return;
    QelSetWindowScreenRect(window, RECT{drop.left + 2, drop.top - 21, drop.right + 2, drop.bottom - 21});
}

bool CQelImageTileGallery::OnMouseMessage(UINT message, int x, int y)
{
    // Returns false only while input is off. After that the result is true even if neither a tile
    // nor a button was hit.
    if (!m_enabled || (m_host && m_host->BlocksInput())) return false;
    const POINT point{x, y};
    // The hover notice carries the gallery's own command, while the change and right-click notices
    // carry the source item's.
    const int ownId = m_record.id;
    const int pickerId = m_source ? m_source->GetCommandId() : 0;
    for (ImageTile& tile : m_tiles) {
        const RECT r = Scrolled(tile.rect);
        // Right and bottom are excluded, so a point on the edge between two tiles belongs to just
        // one of them.
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        if (!inside) {
            // Leaving a tile also drops the press, so a button released elsewhere selects nothing.
            tile.state &= ~(kHot | kPressed);
            continue;
        }
        int group = 0, index = 0;
        GetTilePosition(tile, &group, &index);
        // The group goes in the low word and the index in the high word, each cut to 16 bits.
        const LPARAM where = MAKELPARAM(WORD(group), WORD(index));
        switch (message) {
        case WM_MOUSEMOVE:
            // The hot flag lets the notice and the tooltip go out once per entry into the tile,
            // not on each move.
            if (!(tile.state & kHot)) {
                tile.state |= kHot;
                if (m_picker && m_picker->GetStyleFlag())
                    Notify(GetRegisteredMessage(ZorRegisteredMessage::GroupFocusChange), ownId, where);
                // The picker shows the entry's tooltip at the tile.
                if (m_picker && m_host && m_host->ShowsToolTips())
                    (void)static_cast<IQelImageGroupPickItem*>(m_picker)->RuzuToolTip(GetHostWindow(), point,
                                                                                      group, index, r);
            }
            break;
        case WM_LBUTTONDOWN:
            tile.state = (tile.state | kPressed) & ~kDoubleClick;
            break;
        case WM_LBUTTONDBLCLK:
            tile.state |= kDoubleClick;
            break;
        case WM_LBUTTONUP:
            if (tile.state & kPressed) {
                tile.state &= ~kPressed;
                // The picker's selection changes before the notice is sent, so a handler that asks
                // the picker already sees the new entry.
                if (m_picker) (void)m_picker->SetCurSelInGroups(group, index);
                const int id = m_picker ? m_picker->GetItemID(group, index) : -1;
                const QelCtrlItemDesc* desc = id > 0 ? GetCommandInfoRegistry()->FindDesc(id) : nullptr;
                if ((tile.state & kDoubleClick) && desc && desc->type == 3) {
                    if (HWND window = m_host ? m_host->GetControlHostWindow() : nullptr)
                        SendMessageW(window, WM_COMMAND, WPARAM(LOWORD(DWORD(desc->id))), 0);
                } else {
                    Notify(GetRegisteredMessage(ZorRegisteredMessage::GroupChange), pickerId, where);
                }
                tile.state &= ~kDoubleClick;
            }
            break;
        case WM_RBUTTONUP: {
            tile.state |= kHot;
            RButtonRecord record;
            IQelFrameBar* bar = m_host ? m_host->GetCommandBar() : nullptr;
            record.window = bar ? bar->GetHostWindow() : nullptr;
            record.x = x;
            record.y = y;
            record.group = group;
            record.index = index;
            // The record lives on this stack frame. That works because Notify sends synchronously;
            // a posted message would arrive after the record is gone, and a receiver has to copy
            // what it wants to keep.
            Notify(GetRegisteredMessage(ZorRegisteredMessage::GroupRButtonUp), pickerId,
                   reinterpret_cast<LPARAM>(&record));
            break;
        }
        default:
            break;
        }
    }
    // The buttons see each message even when a tile was hit, because that is how they notice that
    // the mouse has left them.
    for (GalleryButton& button : m_buttons)
        OnButtonMessage(button, message, point);
    Invalidate();
    return true;
}

void CQelImageTileGallery::ClearHot()
{
    for (ImageTile& tile : m_tiles)
        tile.state &= ~kHot;
    for (GalleryButton& button : m_buttons)
        button.state &= ~(kHot | kPressed);
    // Stops an arrow still being held; otherwise it would go on scrolling after its pressed flag
    // is gone.
    m_timer.Stop();
    Notify(GetRegisteredMessage(ZorRegisteredMessage::GroupClose), m_record.id, 0);
    Invalidate();
}

void CQelImageTileGallery::SetEnabled(bool enabled)
{
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // The picker is switched together with the gallery, so the drop-down's entries don't stay
    // usable while the tiles are off.
    if (m_picker) (void)m_picker->Enable(enabled ? TRUE : FALSE);
    Invalidate();
}

void CQelImageTileGallery::ApplySelectedId(int id)
{
    // Repeating the same id does nothing, so it doesn't scroll back to a selected tile the user
    // has moved out of view.
    if (id == m_selectedId) return;
    m_selectedId = id;
    const ImageTile* selected = nullptr;
    for (ImageTile& tile : m_tiles) {
        int group = 0, index = 0;
        GetTilePosition(tile, &group, &index);
        // -1 matches no tile and so clears the selection. An id found in several groups marks each
        // of its tiles, but only the first decides the scrolling below.
        if (id != -1 && m_picker && m_picker->GetItemID(group, index) == id) {
            tile.state |= kSelected;
            if (!selected) selected = &tile;
        } else {
            tile.state &= ~(kSelected | kPressed);
        }
    }
    if (selected) {
        const RECT r = Scrolled(selected->rect);
        if (r.top < m_tileArea.top || r.bottom > m_tileArea.bottom) {
            // Leaves 2 pixels above the tile: with the area at 2 and a tile at 58, the offset
            // becomes 54 and the tile shows at 4. The clamp keeps the last rows from being
            // scrolled too far.
            const int wanted = int(selected->rect.top - (m_tileArea.top + 2));
            m_offset = std::clamp(wanted, 0, std::max(ScrollLimit(60), 0));
        }
    }
    UpdateButtons();
    Invalidate();
}

void CQelImageTileGallery::SetSelection(int group, int index)
{
    if (!m_picker) return;
    (void)m_picker->SetCurSelInGroups(group, index);
    int id = -1;
    if (!(group == -1 && index != -1)) {
        // Callers' group numbers don't count a recent group at the front, so group 1 is looked up
        // as 2 while there is one.
        if (m_picker->GetGroupCount() > 0 && m_picker->GetGroupID(0) == QEL_RECENT_GROUP_ID) ++group;
        if (group != -1 && index != -1) {
            id = m_picker->GetItemID(group, index);
            if (id != -1 && m_picker->GetItemCount(group) == 1 && index == 0 && !m_tiles.empty())
                m_tiles.front().state |= kSelected;
        }
    }
    ApplySelectedId(id);
}

void CQelImageTileGallery::SelectById(int id)
{
    if (!m_picker) return;
    (void)m_picker->SelectById(id);
    ApplySelectedId(id);
}

void CQelImageTileGallery::Draw(CHDrawCtx& ctx)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    ctx.FrameRect(m_content, skin.GetColor(kSkinFieldBorder));
    ctx.Save();
    // Clips one pixel inside the frame, so that partly scrolled tiles don't paint over the border.
    ctx.Clip(RECT{m_content.left + 1, m_content.top + 1, m_content.right - 1, m_content.bottom - 1});
    if (m_picker) {
        (void)m_picker->SetDrawMode(1);
        for (const ImageTile& tile : m_tiles) {
            const RECT r = Scrolled(tile.rect);
            // Tiles that would show at most 2 pixels of the area are skipped. With an area from 2
            // to 62, a row at 58 is still drawn and one at 60 is not.
            if (r.bottom <= m_tileArea.top + 2 || r.top >= m_tileArea.bottom - 2) continue;
            DWORD state = 0;
            // One state wins, in the order disabled, pressed, hot, selected, so a selected tile
            // under the mouse is drawn as hot.
            if (!m_enabled || (tile.state & kDisabled))
                state = QEL_SKIN_DISABLED;
            else if (tile.state & kPressed)
                state = QEL_SKIN_PRESSED;
            else if (tile.state & kHot)
                state = QEL_SKIN_HOT;
            else if (tile.state & kSelected)
                state = QEL_SKIN_CHECKED;
            int group = 0, index = 0;
            GetTilePosition(tile, &group, &index);
            m_picker->DirectDrawItem(&ctx, r, group, index, state);
        }
        (void)m_picker->SetDrawMode(0);
    }
    // The buttons reach the content's right edge, so the tile clip has to be lifted or their last
    // pixel column would be cut off.
    ctx.Restore();
    for (const GalleryButton& button : m_buttons) {
        DWORD state = 0;
        if (button.state & kDisabled)
            state = QEL_SKIN_DISABLED;
        else if (button.state & kPressed)
            state = QEL_SKIN_PRESSED;
        else if (button.state & kHot)
            state = QEL_SKIN_HOT;
        skin.DrawPart(ctx, kSkinPartButton, button.rect, state);
        const RECT& r = button.rect;
        const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const COLORREF glyph = skin.GetColor((state & QEL_SKIN_DISABLED) ? kSkinDisabledText : kSkinText);
        if (button.kind == 0) {
            const POINT up[3] = {{cx - 3, cy + 2}, {cx + 3, cy + 2}, {cx, cy - 1}};
            ctx.FillPolygon(up, 3, glyph);
        } else if (button.kind == 1) {
            const POINT down[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
            ctx.FillPolygon(down, 3, glyph);
        } else {
            ctx.Line(int(cx - 3), int(cy - 3), int(cx + 3), int(cy - 3), glyph);
            const POINT more[3] = {{cx - 3, cy}, {cx + 3, cy}, {cx, cy + 3}};
            ctx.FillPolygon(more, 3, glyph);
        }
    }
}

// ---------------------------------------------------------------------------
// The facade

HRESULT CQelImageTileGallery::Facade::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IQelCtrlItemCommandUI || iid == IID_IQelCtrlItemCommandUI2 ||
        iid == IID_IQelGalleryDropDownItem || iid == IID_IQelGalleryDropDownItem2 ||
        iid == IID_IQelGroupPickEngine || iid == IID_IQelGroupPickEngine2 ||
        iid == IID_IQelImageGalleryDropDownItem || iid == IID_IQelImageGroupPickItem) {
        *out = static_cast<IQelGroupPickItem*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT CQelImageTileGallery::Facade::Enable(BOOL enable)
{
    // This call and the two selection calls below go to the gallery and not to the forwarder,
    // because the gallery updates the picker itself and then its own tiles.
    m_gallery->SetEnabled(enable != 0);
    return S_OK;
}

HRESULT CQelImageTileGallery::Facade::SetCurSelInGroups(int group, int item)
{
    m_gallery->SetSelection(group, item);
    return S_OK;
}

HRESULT CQelImageTileGallery::Facade::SelectById(int id)
{
    m_gallery->SelectById(id);
    return S_OK;
}

HRESULT CQelImageTileGallery::Facade::DeleteGroup(int group)
{
    // The picker deletes first, since the rebuild counts the entries it still has.
    const HRESULT hr = CQelGroupFaceForwarder::DeleteGroup(group);
    m_gallery->RebuildTiles();
    m_gallery->LayoutTiles();
    return hr;
}

int CQelImageTileGallery::Facade::AttachToProvider(IQelGroupPickEngine* face)
{
    // A newly attached provider may bring other groups and counts, so the tiles are made afresh
    // afterwards.
    const int result = CQelGroupFaceForwarder::AttachToProvider(face);
    m_gallery->RebuildTiles();
    m_gallery->LayoutTiles();
    return result;
}

int CQelImageTileGallery::Facade::InsertItem(int group, int index, const CGPItem& item)
{
    const int result = CQelGroupFaceForwarder::InsertItem(group, index, item);
    // The new tile goes to the end wherever the entry was inserted, since a tile knows only its
    // running number. Inserting at the front of five entries adds tile 5, and tile 0 now shows the
    // new entry.
    if (result >= 0) {
        ImageTile tile;
        tile.index = int(m_gallery->m_tiles.size());
        m_gallery->m_tiles.push_back(tile);
        m_gallery->LayoutTiles();
        m_gallery->Invalidate();
    }
    return result;
}

int CQelImageTileGallery::Facade::InsertImageItem(int group, int index, const WCHAR* text, int value1,
                                                  int value2, int value3)
{
    const int result = CQelGroupFaceForwarder::InsertImageItem(group, index, text, value1, value2, value3);
    // A negative result means that nothing was inserted, so no tile may be added, or the last one
    // would point past the entries.
    if (result >= 0) {
        ImageTile tile;
        tile.index = int(m_gallery->m_tiles.size());
        m_gallery->m_tiles.push_back(tile);
        m_gallery->LayoutTiles();
        m_gallery->Invalidate();
    }
    return result;
}

HRESULT CQelImageTileGallery::Facade::DeleteItemNotify(int group, int item)
{
    // Only S_OK removes a tile; with any other result, S_FALSE included, the count stays as it is.
    const HRESULT hr = CQelGroupFaceForwarder::DeleteItemNotify(group, item);
    // Tiles follow the entries by position: the last one goes.
    if (hr == S_OK && !m_gallery->m_tiles.empty()) m_gallery->m_tiles.pop_back();
    return hr;
}

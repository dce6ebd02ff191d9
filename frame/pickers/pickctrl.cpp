/*
 * Implements small grid controls that a panel or pop-up embeds: colours, images, recent codes and
 * a table size. Mouse and key input goes through a control's grid geometry to a focus or a
 * selection, which repaints the control, and a pick is reported to the command target as
 * WM_COMMAND. Hit testing and painting share m_origin, so OnDraw or SetClientOrg must have placed
 * the control before mouse points mean anything. Size, hit test and paint each add up the same
 * rows from top to bottom, so a change to one layout has to be made in the other two.
 */
#include "frame/pickers/pickctrl.h"

#include "frame/controls/imagelist.h"
#include "frame/core/registeredmessages.h"
#include "frame/menus/menutemplate.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <string>

namespace QelPickCtrlImpl {

const CHDSSkinManager& PickSkin()
{
    return QelGetSkinManager();
}

// Grid and row rectangles are computed relative to the control; this moves one by the control's
// origin for drawing. The rectangle is taken by value, so the caller's copy keeps its place.
RECT PickOffset(RECT r, POINT by)
{
    r.left += by.x;
    r.right += by.x;
    r.top += by.y;
    r.bottom += by.y;
    return r;
}

// Left and top edges count as inside, right and bottom do not, so touching rectangles never both
// claim a point. An empty RECT{} contains no point, which lets EntryAt test the rectangles of
// absent buttons without looking at the flags.
bool PickInside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Mixes the colour with white (amount > 0) or black (amount < 0), in
// hundredths.
COLORREF PickTint(COLORREF c, int amount)
{
    // Integer arithmetic, rounding down. The channel 192 at amount 80 gives 192 + 63 * 80 / 100 =
    // 242; at amount -25 it gives 192 * 75 / 100 = 144. Amounts must stay within -100 to 100 to
    // keep a channel in 0 to 255.
    auto mix = [amount](int v) {
        return amount >= 0 ? v + (255 - v) * amount / 100 : v * (100 + amount) / 100;
    };
    return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

// The palette's first row; the rows below are its tints and shades.
constexpr std::array<COLORREF, CQelColorPickCtrl::kColumns> kBaseColors = {
    RGB(255, 255, 255), RGB(0, 0, 0),      RGB(192, 0, 0),  RGB(255, 0, 0),   RGB(255, 192, 0),
    RGB(255, 255, 0),   RGB(146, 208, 80), RGB(0, 176, 80), RGB(0, 112, 192), RGB(112, 48, 160)};
// Indexed by palette row and handed to PickTint as the amount: positive rows are lighter, negative
// ones darker. The 0 in front leaves the base colours of the first row unchanged.
constexpr std::array<int, CQelColorPickCtrl::kRows> kRowTints = {0, 80, 60, 40, -25, -50};

// Draws a text button for the colour control's two buttons and for the menu entries. Disabled wins
// over hot: a disabled row under the pointer gets neither the hot face nor the hot text colour.
void PickButtonRow(CHDrawCtx& ctx, const RECT& r, const WCHAR* text, bool hot, bool disabled)
{
    const CHDSSkinManager& skin = PickSkin();
    if (hot && !disabled) {
        ctx.FillRect(r, skin.GetColor(kSkinHotFace));
        ctx.FrameRect(r, skin.GetColor(kSkinHotBorder));
    }
    ctx.DrawText(text, r, QEL_FONT_BAR, QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_NOPREFIX,
                 skin.GetColor(disabled ? kSkinDisabledText : (hot ? kSkinHotText : kSkinText)));
}

} // namespace QelPickCtrlImpl

using namespace QelPickCtrlImpl;

// ---------------------------------------------------------------------------
// Grid geometry

int QelPickGrid::Rows() const
{
    // A column count of zero or less is treated as one, which also keeps the division below
    // defined. The division rounds up: 7 cells in 3 columns make (7 + 2) / 3 = 3 rows.
    const int cols = std::max(columns, 1);
    return count <= 0 ? 0 : (count + cols - 1) / cols;
}

// Size of the cells with the gaps between them, without a gap after the last column or row and
// without the origin.
SIZE QelPickGrid::Extent() const
{
    if (count <= 0) return SIZE{0, 0};
    // A grid with fewer cells than columns is as wide as its cells: 3 cells of 16 with a gap of 3
    // in 10 columns take 3 * 16 + 2 * 3 = 54 pixels.
    const int cols = std::min(std::max(columns, 1), count);
    const int rows = Rows();
    return SIZE{cols * cellWidth + (cols - 1) * gap, rows * cellHeight + (rows - 1) * gap};
}

// Cells run left to right, then down, relative to the control. An index outside the grid gives an
// empty rectangle, which PickInside matches with no point.
RECT QelPickGrid::CellRect(int index) const
{
    if (index < 0 || index >= count) return RECT{};
    const int cols = std::max(columns, 1);
    const int x = origin.x + (index % cols) * (cellWidth + gap);
    const int y = origin.y + (index / cols) * (cellHeight + gap);
    return RECT{x, y, x + cellWidth, y + cellHeight};
}

int QelPickGrid::HitTest(POINT point) const
{
    // Points left of or above the origin have to go before the divisions, because integer division
    // truncates toward zero: with a pitch of 19, an offset of -5 would come out as column 0.
    if (count <= 0 || point.x < origin.x || point.y < origin.y) return -1;
    const int cols = std::max(columns, 1);
    const int col = (point.x - origin.x) / (cellWidth + gap);
    const int row = (point.y - origin.y) / (cellHeight + gap);
    if (col >= cols) return -1;
    // The gap belongs to no cell.
    if ((point.x - origin.x) % (cellWidth + gap) >= cellWidth) return -1;
    // With cells of 16 and a gap of 3 the pitch is 19, so offsets 0 to 15 hit a cell and 16 to 18
    // fall in the gap.
    if ((point.y - origin.y) % (cellHeight + gap) >= cellHeight) return -1;
    const int index = row * cols + col;
    // The last row may be short; the places after its last cell are no hit.
    return index < count ? index : -1;
}

// Answers the cell a navigation key leads to, or -1 when the grid is empty or the key does not
// navigate. At an edge it answers the index it was given, so callers still count the key as
// handled and it does not wrap round.
int QelPickGrid::Walk(int index, int key) const
{
    if (count <= 0) return -1;
    const int cols = std::max(columns, 1);
    const bool walking = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN ||
                         key == VK_HOME || key == VK_END;
    if (!walking) return -1;
    // Without a valid starting cell, End enters the grid at its last cell and the other navigation
    // keys at the first.
    if (index < 0 || index >= count) return key == VK_END ? count - 1 : 0;
    switch (key) {
    case VK_LEFT:
        return index > 0 ? index - 1 : index;
    case VK_RIGHT:
        return index + 1 < count ? index + 1 : index;
    case VK_UP:
        return index - cols >= 0 ? index - cols : index;
    case VK_DOWN:
        // Down into a short last row stays put when no cell lies below: with 7 cells in 3 columns,
        // index 5 would lead to 8, so the answer is 5.
        return index + cols < count ? index + cols : index;
    case VK_HOME:
        return 0;
    default:
        return count - 1;
    }
}

// ---------------------------------------------------------------------------
// The base

CQelPickCtrl::CQelPickCtrl() = default;
CQelPickCtrl::~CQelPickCtrl() = default;

void CQelPickCtrl::ModifyStyle(DWORD remove, DWORD add, int flags)
{
    (void)flags;
    const DWORD before = m_style;
    // Bits are removed first and then added, so a bit named in both masks ends up set. The control
    // repaints only if the style really changed.
    m_style = (m_style & ~remove) | add;
    if (before != m_style) Invalidate();
}

void CQelPickCtrl::SetClientOrg(int x, int y)
{
    m_origin = POINT{x, y};
}

// The control's area in window coordinates: the origin last set and the size the derived control
// works out from its current contents.
RECT CQelPickCtrl::GetClientRect()
{
    SIZE size{};
    GetClientSize(&size);
    return RECT{m_origin.x, m_origin.y, m_origin.x + size.cx, m_origin.y + size.cy};
}

// Hands back the target it replaces, so that a caller can restore it later.
CHDlgCtrlCmdTarget* CQelPickCtrl::SetCmdTarget(CHDlgCtrlCmdTarget* target)
{
    CHDlgCtrlCmdTarget* before = m_target;
    m_target = target;
    return before;
}

void CQelPickCtrl::OnDraw(CHDrawCtx& ctx, const RECT& rect)
{
    // The origin must be set before Paint, since Paint moves its rectangles by it. Mouse events
    // are translated by the same origin afterwards, so clicks meet the cells where they were last
    // drawn.
    SetClientOrg(rect.left, rect.top);
    ctx.Save();
    ctx.Clip(rect);
    Paint(ctx);
    ctx.Restore();
}

void CQelPickCtrl::Invalidate()
{
    // Without a window there is nothing to repaint; state changed before the control is attached
    // shows at its first draw.
    if (!m_window) return;
    const RECT r = GetClientRect();
    InvalidateRect(m_window, &r, FALSE);
}

void CQelPickCtrl::UpdateWindow()
{
    // The area is invalidated first because the system call paints only a window that has an
    // update region. The :: prefix picks the system function instead of this method calling
    // itself.
    Invalidate();
    if (m_window) ::UpdateWindow(m_window);
}

// Reports a pick in the form of WM_COMMAND: the id in the low word and the notification code in
// the high word, both cut to 16 bits. Without a target it answers 0. State must be updated before
// the call, as the target may read it while handling the command.
LRESULT CQelPickCtrl::SendCommand(int code)
{
    if (!m_target) return 0;
    return m_target->OnCtrlCommand(this, m_window, WM_COMMAND, MAKEWPARAM(WORD(m_id), WORD(code)), 0);
}

// Sends a registered message with the control's id as wParam. A message number of 0 is not sent,
// nor is anything without a target.
LRESULT CQelPickCtrl::SendNotify(UINT message, LPARAM lParam)
{
    if (!m_target || !message) return 0;
    return m_target->OnCtrlCommand(this, m_window, message, WPARAM(m_id), lParam);
}

POINT CQelPickCtrl::ClientPoint(const CHMouseEvent& event) const
{
    return POINT{event.x - m_origin.x, event.y - m_origin.y};
}

// Tells whether a message is one of the pick controls' registered notifications. Their numbers are
// looked up at run time, so they are compared in a loop and could not be case labels.
bool IsPickNotification(UINT message)
{
    // Zero is turned away before the loop, so a lookup that gives 0 can never match.
    if (!message) return false;
    static constexpr ZorRegisteredMessage kPickNotifications[] = {
        ZorRegisteredMessage::ColorFocusChange,     ZorRegisteredMessage::QelColorFocusChange,
        ZorRegisteredMessage::TransparencyChanging, ZorRegisteredMessage::TransparencyChanged,
        ZorRegisteredMessage::ImageFocusChange,     ZorRegisteredMessage::GroupFocusChange,
        ZorRegisteredMessage::GroupRButtonUp,       ZorRegisteredMessage::TableFocusChange,
    };
    // Every entry, the last one included.
    for (ZorRegisteredMessage which : kPickNotifications)
        if (GetRegisteredMessage(which) == message) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The menu part

bool CQelMenuPickCtrl::LoadMenuW(const CQelMenu& menu)
{
    // Replaces the earlier entries and their styles; the answer is false when no entry was kept.
    m_menu.clear();
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const int id = menu.GetMenuItemID(i);
        // Items with id 0 or -1 carry no command of their own and are left out, so an entry's
        // index can differ from its menu position: ids 10, 0, 12 become entries 0 and 1.
        if (id == 0 || id == -1) continue;
        m_menu.push_back(MenuEntry{id, menu.GetMenuString(i), 0});
    }
    return !m_menu.empty();
}

// The bounds check for the menu part: an index outside the list gives null. The pointer goes into
// m_menu and is valid until the list is loaded again.
const CQelMenuPickCtrl::MenuEntry* CQelMenuPickCtrl::GetMenuEntry(int index) const
{
    return index >= 0 && index < int(m_menu.size()) ? &m_menu[size_t(index)] : nullptr;
}

// Bit 0 of an entry's style disables it: PaintMenu draws it in the disabled colour and
// RunMenuEntry refuses it. An index outside the list is ignored.
void CQelMenuPickCtrl::ModifyMenuItemStyle(int index, DWORD remove, DWORD add)
{
    if (index < 0 || index >= int(m_menu.size())) return;
    DWORD& style = m_menu[size_t(index)].style;
    style = (style & ~remove) | add;
}

DWORD CQelMenuPickCtrl::GetMenuItemStyle(int index) const
{
    const MenuEntry* entry = GetMenuEntry(index);
    return entry ? entry->style : 0;
}

int CQelMenuPickCtrl::MenuEntryAt(POINT client, int top) const
{
    // Points above the first entry are rejected before dividing, as a small negative offset would
    // otherwise truncate to entry 0. Only the height is tested here, so an entry reaches across
    // the full width.
    if (client.y < top) return -1;
    const int index = (client.y - top) / kMenuRowHeight;
    return index < int(m_menu.size()) ? index : -1;
}

// Draws the entries from top downwards, with a separator one pixel above the first. The hot
// argument is an entry's index, not a focus number, and -1 lights none.
void CQelMenuPickCtrl::PaintMenu(CHDrawCtx& ctx, int top, int width, int hot)
{
    const CHDSSkinManager& skin = PickSkin();
    if (m_menu.empty()) return;
    ctx.Line(m_origin.x + 2, m_origin.y + top - 1, m_origin.x + width - 3, m_origin.y + top - 1,
             skin.GetColor(kSkinSeparator));
    for (size_t i = 0; i < m_menu.size(); ++i) {
        const int y = m_origin.y + top + int(i) * kMenuRowHeight;
        // The drawn row is a pixel shorter at top and bottom than the row MenuEntryAt tests, so
        // the highlights of neighbouring entries do not touch.
        RECT r{m_origin.x + 2, y + 1, m_origin.x + width - 2, y + kMenuRowHeight - 1};
        PickButtonRow(ctx, r, m_menu[i].text.c_str(), int(i) == hot,
                      (m_menu[i].style & 1) != 0 || IsDisabled());
    }
}

// Sends the menu entry's own id as the command, not the control's, so the target handles it like a
// chosen menu item. False when the entry does not exist, is disabled or has no target to go to.
bool CQelMenuPickCtrl::RunMenuEntry(int index)
{
    const MenuEntry* entry = GetMenuEntry(index);
    if (!entry || (entry->style & 1) || !m_target) return false;
    m_target->OnCtrlCommand(this, m_window, WM_COMMAND, MAKEWPARAM(WORD(entry->id), 0), 0);
    return true;
}

// ---------------------------------------------------------------------------
// The colour grid

namespace QelPickCtrlImpl {
constexpr int kColorCell = 16;
constexpr int kColorGap = 3;
constexpr int kColorMargin = 6;
// The space a button row takes. The button rectangles are 4 pixels shorter, which leaves the
// distance to what follows.
constexpr int kButtonRow = 26;
} // namespace QelPickCtrlImpl

CQelColorPickCtrl::CQelColorPickCtrl() = default;

// Computes a cell's colour from its column's base colour and its row's tint; an index outside the
// palette gives QEL_NO_COLOR.
COLORREF CQelColorPickCtrl::PaletteColor(int index)
{
    if (index < 0 || index >= kColumns * kRows) return QEL_NO_COLOR;
    const int column = index % kColumns;
    const int row = index / kColumns;
    COLORREF base = kBaseColors[size_t(column)];
    // White and black: greys instead of tints of themselves.
    if (column == 0 && row > 0) return PickTint(RGB(255, 255, 255), -(row * 10 + (row > 3 ? 15 : 0)));
    // White and black cannot be tinted by kRowTints, as white has nothing lighter and black
    // nothing darker. The white column darkens instead: row 1 by 10 gives 229, row 4 by 55 gives
    // 114. The black column lightens: row 1 by 75 gives 191, row 5 by 15 gives 38.
    if (column == 1 && row > 0) return PickTint(RGB(0, 0, 0), 90 - row * 15);
    return PickTint(base, kRowTints[size_t(row)]);
}

void CQelColorPickCtrl::SetColorWellFlag(DWORD flags)
{
    m_wellFlags = flags;
    // The flags decide which button rows exist and with them the control's height, hence OnMove
    // and not a mere repaint.
    OnMove();
}

// Changes the colour without telling the target; Pick sends the command itself. Code can therefore
// set the colour without setting off a command.
void CQelColorPickCtrl::SetColor(COLORREF color)
{
    if (m_color == color) return;
    m_color = color;
    Invalidate();
}

void CQelColorPickCtrl::SetNoneButtonText(const WCHAR* text)
{
    m_noneText = text ? text : u"";
}

void CQelColorPickCtrl::SetOtherButtonText(const WCHAR* text)
{
    m_otherText = text ? text : u"";
}

// Builds the cell geometry afresh from the flags on each call, so nothing cached can go stale.
// With the none button the cells start at y = 6 + 26 = 32, otherwise at 6.
QelPickGrid CQelColorPickCtrl::Grid() const
{
    QelPickGrid grid;
    grid.count = kColumns * kRows;
    grid.columns = kColumns;
    grid.cellWidth = grid.cellHeight = kColorCell;
    grid.gap = kColorGap;
    grid.origin =
        POINT{kColorMargin, kColorMargin + ((m_wellFlags & QEL_COLORWELL_NONE_BUTTON) ? kButtonRow : 0)};
    return grid;
}

RECT CQelColorPickCtrl::NoneRect() const
{
    if (!(m_wellFlags & QEL_COLORWELL_NONE_BUTTON)) return RECT{};
    const SIZE grid = Grid().Extent();
    return RECT{kColorMargin, kColorMargin - 2, kColorMargin + grid.cx, kColorMargin + kButtonRow - 4};
}

// The y just below the cells and their margin, where the slider, the other button and the menu
// follow in that order. The cells are 6 * 16 + 5 * 3 = 111 high, so this is 6 + 111 + 6 = 123, or
// 149 with the none button.
int CQelColorPickCtrl::GridBottom() const
{
    const QelPickGrid grid = Grid();
    return grid.origin.y + grid.Extent().cy + kColorMargin;
}

void CQelColorPickCtrl::SetTransparencyPos(int position)
{
    // Positions are percentages; a value outside 0 to 100 is pulled to the nearer end.
    m_transparency = std::clamp(position, 0, 100);
    Invalidate();
}

void CQelColorPickCtrl::EnableTransparencySlider(bool enable)
{
    if (m_sliderEnabled == enable) return;
    m_sliderEnabled = enable;
    // A drag under way ends here. OnMouseEvent looks at m_sliding before the slider's own flag, so
    // a leftover drag would keep taking mouse events after the slider is gone.
    m_sliding = false;
    OnMove();
}

int CQelColorPickCtrl::SliderHeight() const
{
    return m_sliderEnabled ? kButtonRow : 0;
}

RECT CQelColorPickCtrl::SliderRect() const
{
    if (!m_sliderEnabled) return RECT{};
    const SIZE grid = Grid().Extent();
    const int top = GridBottom();
    return RECT{kColorMargin, top, kColorMargin + grid.cx, top + kButtonRow - 4};
}

RECT CQelColorPickCtrl::SliderTrack() const
{
    // The label takes the left part ("100 %"), the track the rest.
    const RECT row = SliderRect();
    // SliderRect is empty while the slider is off, and an empty track makes SliderPosAt keep the
    // current position.
    if (row.right <= row.left) return RECT{};
    const int mid = int(row.top + row.bottom) / 2;
    // For a row from 6 to 193 the groove runs from 50 to 187, 137 pixels wide and 4 high around
    // the row's middle.
    return RECT{row.left + 44, mid - 2, row.right - 6, mid + 2};
}

// Turns a pointer position into a percentage, rounded to the nearest. With the groove from 50 to
// 187, x = 118 gives 68 * 100 / 137 = 49.6, so 50. Positions beyond the groove's ends give 0 or
// 100, which a drag outside the row relies on.
int CQelColorPickCtrl::SliderPosAt(int x) const
{
    const RECT track = SliderTrack();
    const int width = int(track.right - track.left);
    if (width <= 0) return m_transparency;
    return std::clamp(int(std::lround(double(x - track.left) * 100.0 / width)), 0, 100);
}

RECT CQelColorPickCtrl::OtherRect() const
{
    if (!(m_wellFlags & QEL_COLORWELL_OTHER_BUTTON)) return RECT{};
    const SIZE grid = Grid().Extent();
    const int top = GridBottom() + SliderHeight();
    return RECT{kColorMargin, top, kColorMargin + grid.cx, top + kButtonRow - 4};
}

// Adds up the rows that are present. With both buttons and the slider but no menu entries the
// height is 149 + 26 + 26 = 201.
bool CQelColorPickCtrl::GetClientSize(SIZE* size)
{
    if (!size) return false;
    const SIZE grid = Grid().Extent();
    int height = GridBottom() + SliderHeight();
    if (m_wellFlags & QEL_COLORWELL_OTHER_BUTTON) height += kButtonRow;
    height += MenuHeight();
    *size = SIZE{grid.cx + 2 * kColorMargin, height};
    return true;
}

// Puts cells, the two buttons and the menu entries into one range of focus numbers, which
// SetFocus, Pick and OnKey share. Menu entries count up from kFocusMenu; -1 means that the point
// is on none of these, which includes the slider's row.
int CQelColorPickCtrl::EntryAt(POINT client) const
{
    const int cell = Grid().HitTest(client);
    if (cell >= 0) return cell;
    if (PickInside(NoneRect(), client)) return kFocusNone;
    if (PickInside(OtherRect(), client)) return kFocusOther;
    int menuTop =
        GridBottom() + SliderHeight() + ((m_wellFlags & QEL_COLORWELL_OTHER_BUTTON) ? kButtonRow : 0);
    const int entry = MenuEntryAt(client, menuTop);
    return entry >= 0 ? kFocusMenu + entry : -1;
}

void CQelColorPickCtrl::SetFocus(int focus)
{
    // Moves within the same entry stop here, so the target hears of a focus change once and not
    // with every mouse move.
    if (focus == m_focus) return;
    m_focus = focus;
    Invalidate();
    if (m_notifyFocus) {
        // The target gets the hovered cell's colour, so it can preview it; on a button, a menu
        // entry or nothing it gets QEL_NO_COLOR.
        const COLORREF hovered = focus >= 0 && focus < kColumns * kRows ? PaletteColor(focus) : QEL_NO_COLOR;
        SendNotify(GetRegisteredMessage(ZorRegisteredMessage::ColorFocusChange), LPARAM(hovered));
    }
}

// Carries out the entry with the given focus number, for both mouse and keyboard. True means the
// input was used, which does not imply that the colour changed.
bool CQelColorPickCtrl::Pick(int entry)
{
    if (entry >= 0 && entry < kColumns * kRows) {
        // The new colour is stored before the command goes out, so the target finds it when it
        // asks. SetColor skips its repaint when the same colour is picked again, but the command
        // is still sent.
        SetColor(PaletteColor(entry));
        ClosePopupFromChild();
        SendCommand(0);
        return true;
    }
    if (entry == kFocusNone) {
        SetColor(QEL_NO_COLOR);
        SendCommand(0);
        return true;
    }
    if (entry == kFocusOther) {
        // "More Colors...": the desktop's colour chooser starts at the
        // current colour; a colour chosen there is picked like a cell's,
        // with the other button's code. Cancelled, nothing changes.
        COLORREF chosen = 0;
        // The chooser needs a real colour to start from, so a control without one starts it at
        // black.
        const COLORREF current = GetColor();
        const WCHAR* title = m_otherText.empty() ? nullptr : m_otherText.c_str();
        if (!QelRunColorDialog(GetWindowHandle(), title, current == QEL_NO_COLOR ? RGB(0, 0, 0) : current,
                               &chosen))
            return true;
        SetColor(chosen);
        ClosePopupFromChild();
        SendCommand(QEL_COLOR_PICK_OTHER);
        return true;
    }
    if (entry >= kFocusMenu) return RunMenuEntry(entry - kFocusMenu);
    return false;
}

bool CQelColorPickCtrl::OnMouseEvent(const CHMouseEvent& event)
{
    if (IsDisabled()) return false;
    const POINT client = ClientPoint(event);
    // The transparency slider: pressed on its row, the thumb follows the
    // pointer until the button is let go, which sets the transparency.
    if (m_sliding ||
        (m_sliderEnabled && event.message == WM_LBUTTONDOWN && PickInside(SliderRect(), client))) {
        if (event.message == WM_LBUTTONDOWN || event.message == WM_LBUTTONDBLCLK) {
            // From here m_sliding keeps the drag going even when the pointer leaves the slider's
            // row, since the test above then no longer looks at the position.
            m_sliding = true;
            SetTransparencyPos(SliderPosAt(int(client.x)));
            return true;
        }
        if (event.message == WM_MOUSEMOVE) {
            SetTransparencyPos(SliderPosAt(int(client.x)));
            return true;
        }
        if (event.message == WM_LBUTTONUP) {
            m_sliding = false;
            // The release position is applied before the command is sent, so the target reads the
            // final value. The moves before it change the position without a command.
            SetTransparencyPos(SliderPosAt(int(client.x)));
            SendCommand(QEL_COLOR_PICK_TRANSPARENCY);
            return true;
        }
        // The leave message is used up without ending the drag; the button's release does that.
        if (event.message == WM_MOUSELEAVE) return true;
    }
    switch (event.message) {
    case WM_MOUSEMOVE: {
        const int entry = EntryAt(client);
        SetFocus(entry);
        return entry >= 0;
    }
    case WM_MOUSELEAVE:
        SetFocus(-1);
        m_pressed = -1;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        m_pressed = EntryAt(client);
        return m_pressed >= 0;
    case WM_LBUTTONUP: {
        const int entry = EntryAt(client);
        const bool same = entry >= 0 && entry == m_pressed;
        m_pressed = -1;
        // Only a release over an entry picks; elsewhere the click is not
        // the control's.
        return same || entry >= 0 ? Pick(entry) : false;
    }
    default:
        return false;
    }
}

// Moves the focus through the none button, the cells and the other button as one vertical chain;
// Enter or Space picks the focused entry. False leaves the key to the caller.
bool CQelColorPickCtrl::OnKey(int key)
{
    if (IsDisabled()) return false;
    const bool hasNone = (m_wellFlags & QEL_COLORWELL_NONE_BUTTON) != 0;
    const bool hasOther = (m_wellFlags & QEL_COLORWELL_OTHER_BUTTON) != 0;
    const QelPickGrid grid = Grid();
    if (key == VK_RETURN || key == VK_SPACE) return m_focus >= 0 && Pick(m_focus);
    int next = -1;
    if (m_focus == kFocusNone) {
        if (key == VK_DOWN || key == VK_RIGHT)
            next = 0;
        else if (key == VK_UP || key == VK_LEFT)
            next = kFocusNone;
    } else if (m_focus == kFocusOther) {
        if (key == VK_UP || key == VK_LEFT)
            next = grid.count - grid.columns;
        else if (key == VK_DOWN || key == VK_RIGHT)
            next = kFocusOther;
    } else if (m_focus >= kFocusMenu) {
        // Once the focus is on a menu entry, keys other than Enter and Space are not handled here.
        return false;
    } else {
        if (m_focus < 0 && m_color != QEL_NO_COLOR && key != VK_HOME && key != VK_END) {
            // The walk starts at the current colour's cell when it has one.
            for (int i = 0; i < grid.count; ++i)
                if (PaletteColor(i) == m_color) {
                    // The first arrow key lands on the current colour's cell without moving on
                    // from it. The lowest match wins: the grey 114 is both cell 31 and cell 40,
                    // and the focus goes to 31.
                    SetFocus(i);
                    return true;
                }
        }
        // The grid's own walk would stop at its edges, so the step onto a button is decided before
        // it. With 60 cells in 10 columns, Up from cell 3 reaches the none button and Down from
        // cell 57 the other button, provided the button exists.
        if (m_focus >= 0 && key == VK_UP && m_focus < grid.columns && hasNone)
            next = kFocusNone;
        else if (m_focus >= 0 && key == VK_DOWN && m_focus >= grid.count - grid.columns && hasOther)
            next = kFocusOther;
        else
            next = grid.Walk(m_focus, key);
    }
    // Keys that lead nowhere, such as Home while a button has the focus, are left to the caller.
    if (next < 0) return false;
    SetFocus(next);
    return true;
}

// Draws from top to bottom in the order GetClientSize adds up. Focus and current colour are shown
// by frames around the cells, so the colours themselves stay visible.
void CQelColorPickCtrl::Paint(CHDrawCtx& ctx)
{
    const CHDSSkinManager& skin = PickSkin();
    const bool disabled = IsDisabled();
    const QelPickGrid grid = Grid();
    if (m_wellFlags & QEL_COLORWELL_NONE_BUTTON) {
        const RECT r = PickOffset(NoneRect(), m_origin);
        PickButtonRow(ctx, r, m_noneText.c_str(), m_focus == kFocusNone, disabled);
        if (m_color == QEL_NO_COLOR) ctx.FrameRect(r, skin.GetColor(kSkinCheckedBorder));
    }
    for (int i = 0; i < grid.count; ++i) {
        const RECT cell = PickOffset(grid.CellRect(i), m_origin);
        const COLORREF color = PaletteColor(i);
        ctx.FillRect(cell, disabled ? skin.GetColor(kSkinBarFace) : color);
        ctx.FrameRect(cell, skin.GetColor(kSkinFieldBorder));
        if (i == m_focus && !disabled) {
            // The frame reaches 2 pixels out into a gap of 3, so a neighbouring cell painted later
            // does not cover it. The focus frame takes precedence over the one that marks the
            // current colour.
            const RECT outer{cell.left - 2, cell.top - 2, cell.right + 2, cell.bottom + 2};
            ctx.FrameRect(outer, skin.GetColor(kSkinHotBorder), 2);
        } else if (color == m_color && !disabled) {
            const RECT outer{cell.left - 2, cell.top - 2, cell.right + 2, cell.bottom + 2};
            ctx.FrameRect(outer, skin.GetColor(kSkinText), 1);
        }
    }
    if (m_sliderEnabled) {
        // "N %", the groove, its filled part and the thumb.
        const RECT row = PickOffset(SliderRect(), m_origin);
        const RECT track = PickOffset(SliderTrack(), m_origin);
        std::u16string label;
        // The text holds only digits, a space and a percent sign, so widening it character by
        // character is a correct conversion.
        for (const char c : std::to_string(m_transparency) + " %")
            label += char16_t(c);
        const RECT labelRect{row.left, row.top, track.left - 4, row.bottom};
        ctx.DrawText(label.c_str(), labelRect, QEL_FONT_BAR,
                     QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_NOPREFIX,
                     skin.GetColor(disabled ? kSkinDisabledText : kSkinText));
        ctx.FillRect(track, skin.GetColor(kSkinBarFace));
        ctx.FrameRect(track, skin.GetColor(kSkinFieldBorder));
        // The reverse of SliderPosAt: at 50 percent a groove of 137 pixels from 50 puts the
        // thumb's middle at 50 + 68 = 118, and a press there gives 50 again.
        const int x = int(track.left) + int((track.right - track.left) * m_transparency / 100);
        if (x > track.left)
            ctx.FillRect(RECT{track.left, track.top, x, track.bottom}, skin.GetColor(kSkinAccent));
        const RECT thumb{x - 4, row.top + 4, x + 4, row.bottom - 4};
        ctx.FillRect(thumb, skin.GetColor(kSkinBarFace));
        ctx.FrameRect(thumb, skin.GetColor(m_sliding ? kSkinHotBorder : kSkinText));
    }
    if (m_wellFlags & QEL_COLORWELL_OTHER_BUTTON)
        PickButtonRow(ctx, PickOffset(OtherRect(), m_origin), m_otherText.c_str(), m_focus == kFocusOther,
                      disabled);
    SIZE size{};
    GetClientSize(&size);
    const int menuTop =
        GridBottom() + SliderHeight() + ((m_wellFlags & QEL_COLORWELL_OTHER_BUTTON) ? kButtonRow : 0);
    // Turns the focus number back into an entry index; a focus elsewhere gives -1, which lights no
    // entry.
    PaintMenu(ctx, menuTop, size.cx, m_focus >= kFocusMenu ? m_focus - kFocusMenu : -1);
}

// ---------------------------------------------------------------------------
// The image grid

void CQelImagePickCtrl::SetImagePickCtrlData(int columns, int reserved, int imageCount)
{
    (void)reserved;
    m_columns = columns > 0 ? columns : 4;
    // Items that remain keep their text and style, and new ones start with defaults. A negative
    // count gives an empty grid.
    m_items.resize(size_t(std::max(imageCount, 0)));
    // A selection past the new end is dropped, so m_index is either -1 or a valid item.
    if (m_index >= int(m_items.size())) m_index = -1;
    OnMove();
}

void CQelImagePickCtrl::SetImagePickCtrlData(int columns, int reserved, const CQelImageList* images)
{
    // The list is stored before the call below, because the cell size comes from its images.
    m_images = images;
    SetImagePickCtrlData(columns, reserved, images ? images->GetCount() : 0);
}

// Swaps the pictures only: the number of items, their texts and the selection stay as they were.
void CQelImagePickCtrl::_SetImageList(const CQelImageList* images)
{
    m_images = images;
    Invalidate();
}

// An index outside the items clears the selection. The target is not told; the mouse and key
// handlers send the command themselves.
void CQelImagePickCtrl::SetIndex(int index)
{
    m_index = index >= 0 && index < int(m_items.size()) ? index : -1;
    Invalidate();
}

void CQelImagePickCtrl::ModifyItemStyle(int index, DWORD remove, DWORD add)
{
    if (index < 0 || index >= int(m_items.size())) return;
    DWORD& style = m_items[size_t(index)].style;
    style = (style & ~remove) | add;
}

DWORD CQelImagePickCtrl::GetItemStyle(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].style : 0;
}

// Deals out lines of text to the first items. "A\nB" with a count of 3 sets items 0 and 1 and
// leaves item 2 as it was.
void CQelImagePickCtrl::AutoFillItemText(int count, const WCHAR* text)
{
    if (!text) return;
    std::u16string_view rest(text);
    for (int i = 0; i < count && i < int(m_items.size()); ++i) {
        const size_t end = rest.find(u'\n');
        m_items[size_t(i)].text = std::u16string(rest.substr(0, end));
        // The last line has no line break after it, and substr has already taken the rest of the
        // text; going on would compute a prefix from npos.
        if (end == std::u16string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

const WCHAR* CQelImagePickCtrl::GetItemText(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].text.c_str() : u"";
}

QelPickGrid CQelImagePickCtrl::Grid() const
{
    QelPickGrid grid;
    grid.count = int(m_items.size());
    grid.columns = m_columns;
    grid.cellWidth = 40;
    grid.cellHeight = 32;
    if (m_images) {
        // A cell frames its image with a margin of 4 pixels.
        const SIZE image = m_images->GetImageSize();
        // An image of 32 by 32 makes cells of 40 by 40. Very small images still get cells of 16,
        // which leaves something to click.
        grid.cellWidth = std::max(int(image.cx) + 8, 16);
        grid.cellHeight = std::max(int(image.cy) + 8, 16);
    }
    grid.gap = 2;
    grid.origin = POINT{4, 4};
    return grid;
}

// At least 100 pixels wide, so the menu entries have room under a narrow grid. The 8 is the
// origin's 4 pixels on either side.
bool CQelImagePickCtrl::GetClientSize(SIZE* size)
{
    if (!size) return false;
    const SIZE grid = Grid().Extent();
    *size = SIZE{std::max<LONG>(grid.cx + 8, 100), grid.cy + 8 + MenuHeight()};
    return true;
}

bool CQelImagePickCtrl::OnMouseEvent(const CHMouseEvent& event)
{
    if (IsDisabled()) return false;
    const QelPickGrid grid = Grid();
    const int cell = grid.HitTest(ClientPoint(event));
    switch (event.message) {
    case WM_MOUSEMOVE:
        if (cell != m_focus) {
            m_focus = cell;
            Invalidate();
            // The message carries the cell's index, or -1 when the pointer has moved off the
            // cells.
            if (m_notifyFocus) SendNotify(GetRegisteredMessage(ZorRegisteredMessage::ImageFocusChange), cell);
        }
        return cell >= 0;
    case WM_MOUSELEAVE:
        m_focus = -1;
        Invalidate();
        return true;
    case WM_LBUTTONDOWN:
        // The press is claimed but not remembered; the release alone decides which cell is picked.
        return cell >= 0;
    case WM_LBUTTONUP:
        if (cell < 0) return false;
        // The selection is set before the command, so the target reads the new index.
        SetIndex(cell);
        SendCommand(0);
        return true;
    default:
        return false;
    }
}

bool CQelImagePickCtrl::OnKey(int key)
{
    if (IsDisabled()) return false;
    if (key == VK_RETURN || key == VK_SPACE) {
        if (m_focus < 0) return false;
        SetIndex(m_focus);
        SendCommand(0);
        return true;
    }
    // At the grid's edge Walk answers the cell it was given, so the key still counts as handled
    // and the focus stays.
    const int next = Grid().Walk(m_focus, key);
    if (next < 0) return false;
    m_focus = next;
    Invalidate();
    return true;
}

void CQelImagePickCtrl::Paint(CHDrawCtx& ctx)
{
    const CHDSSkinManager& skin = PickSkin();
    const QelPickGrid grid = Grid();
    for (int i = 0; i < grid.count; ++i) {
        const RECT cell = PickOffset(grid.CellRect(i), m_origin);
        if (i == m_index) ctx.FillRect(cell, skin.GetColor(kSkinCheckedFace));
        // Painted after the selection's face, so a cell that is both selected and focused shows
        // the hot face.
        if (i == m_focus) ctx.FillRect(cell, skin.GetColor(kSkinHotFace));
        ctx.FrameRect(cell, skin.GetColor(i == m_focus ? kSkinHotBorder : kSkinFieldBorder));
        const bool faint = IsDisabled() || (m_items[size_t(i)].style & kItemUnsupported);
        // If there is no list or it draws nothing for this item, the item is labelled with its
        // text, or with a digit when it has none. The digits repeat after nine: items 0 to 8 show
        // 1 to 9 and item 9 shows 1 again.
        if (m_images && m_images->Draw(ctx, i, cell, faint)) continue;
        const std::u16string label = m_items[size_t(i)].text.empty()
                                         ? std::u16string(1, u'1' + char16_t(i % 9))
                                         : m_items[size_t(i)].text;
        ctx.DrawText(label.c_str(), cell, QEL_FONT_BAR,
                     QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_NOPREFIX |
                         QEL_DT_END_ELLIPSIS,
                     skin.GetColor(faint ? kSkinDisabledText : kSkinText));
    }
    SIZE size{};
    GetClientSize(&size);
    PaintMenu(ctx, grid.origin.y + grid.Extent().cy + 4, size.cx, -1);
}

// ---------------------------------------------------------------------------
// The recent symbol codes

void CQelRecentCodePickCtrl::RecordCode(const WCHAR* code)
{
    if (!code || !*code) return;
    // The code is copied before the list changes, so a pointer into the list itself stays usable.
    const std::u16string text(code);
    // An earlier entry of the same code is removed, so a code is listed once, newest first:
    // recording C into A, B, C gives C, A, B. The displayed codes do not change until Initialize.
    m_record.erase(std::remove(m_record.begin(), m_record.end(), text), m_record.end());
    m_record.insert(m_record.begin(), text);
}

void CQelRecentCodePickCtrl::Initialize()
{
    // Takes a copy of the newest codes for display; a limit of zero or less shows the complete
    // record. With a limit of 3 and 5 recorded codes the first 3 are shown, and with 2 recorded
    // both are.
    const size_t shown = m_shown > 0 ? size_t(m_shown) : m_record.size();
    m_codes.assign(m_record.begin(), m_record.begin() + std::min(shown, m_record.size()));
    if (m_index >= int(m_codes.size())) m_index = -1;
    OnMove();
}

// Searches the displayed codes, not the record, and compares their text. A code that was recorded
// but is not displayed gives -1, as does null.
int CQelRecentCodePickCtrl::GetIndex(const WCHAR* code) const
{
    if (!code) return -1;
    for (size_t i = 0; i < m_codes.size(); ++i)
        if (m_codes[i] == code) return int(i);
    return -1;
}

// The newest code as of the last Initialize, or null when none is displayed. The pointer goes into
// m_codes and ends with the next Initialize.
const WCHAR* CQelRecentCodePickCtrl::GetMostRecentCode() const
{
    return m_codes.empty() ? nullptr : m_codes.front().c_str();
}

QelPickGrid CQelRecentCodePickCtrl::Grid() const
{
    QelPickGrid grid;
    grid.count = int(m_codes.size());
    // Without a set number of columns the codes stand in a single row; the minimum of 1 keeps the
    // column count valid when there are none.
    grid.columns = m_columns > 0 ? m_columns : std::max(grid.count, 1);
    grid.cellWidth = m_cellWidth > 0 ? m_cellWidth : 24;
    grid.cellHeight = m_cellHeight > 0 ? m_cellHeight : 24;
    grid.gap = 1;
    grid.origin = POINT{2, 2};
    return grid;
}

// Never smaller than 24 by 24, so an empty control still takes up space. Five cells of 24 with
// gaps of 1 give 124 + 4 = 128 pixels of width.
bool CQelRecentCodePickCtrl::GetClientSize(SIZE* size)
{
    if (!size) return false;
    const SIZE grid = Grid().Extent();
    *size = SIZE{std::max<LONG>(grid.cx + 4, 24), std::max<LONG>(grid.cy + 4, 24) + MenuHeight()};
    return true;
}

bool CQelRecentCodePickCtrl::OnMouseEvent(const CHMouseEvent& event)
{
    if (IsDisabled()) return false;
    const int cell = Grid().HitTest(ClientPoint(event));
    switch (event.message) {
    case WM_MOUSEMOVE:
        if (cell != m_focus) {
            m_focus = cell;
            Invalidate();
        }
        return cell >= 0;
    case WM_MOUSELEAVE:
        m_focus = -1;
        Invalidate();
        return true;
    case WM_LBUTTONDOWN:
        return cell >= 0;
    case WM_LBUTTONUP:
        if (cell < 0) return false;
        // The index is stored before the command, so the target can ask for the code that was
        // picked.
        m_index = cell;
        SendCommand(0);
        return true;
    default:
        return false;
    }
}

bool CQelRecentCodePickCtrl::OnKey(int key)
{
    if (IsDisabled()) return false;
    if (key == VK_RETURN || key == VK_SPACE) {
        if (m_focus < 0) return false;
        m_index = m_focus;
        SendCommand(0);
        return true;
    }
    const int next = Grid().Walk(m_focus, key);
    if (next < 0) return false;
    m_focus = next;
    Invalidate();
    return true;
}

void CQelRecentCodePickCtrl::Paint(CHDrawCtx& ctx)
{
    const CHDSSkinManager& skin = PickSkin();
    const QelPickGrid grid = Grid();
    for (int i = 0; i < grid.count; ++i) {
        const RECT cell = PickOffset(grid.CellRect(i), m_origin);
        // Focus and selection use different parts of the cell, the face and the border, so a cell
        // can show both.
        if (i == m_focus) ctx.FillRect(cell, skin.GetColor(kSkinHotFace));
        ctx.FrameRect(cell, skin.GetColor(i == m_index ? kSkinCheckedBorder : kSkinFieldBorder));
        ctx.DrawText(m_codes[size_t(i)].c_str(), cell, QEL_FONT_BAR,
                     QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_NOPREFIX,
                     skin.GetColor(IsDisabled() ? kSkinDisabledText : kSkinText));
    }
}

// ---------------------------------------------------------------------------
// The table-size grid

void CQelTablePickCtrl::SetTablePickCtrlData(const Data& data)
{
    m_data = data;
    // Sizes the grid can draw: at least one cell, the shown size never above
    // the largest one.
    m_data.columns = std::clamp(m_data.columns, 1, 64);
    m_data.rows = std::clamp(m_data.rows, 1, 64);
    // The order of these clamps matters: the shown size is limited to 1 to 64 first, because it is
    // the lower bound for the maximum and the upper bound for the minimum. Columns of 10 with a
    // maximum of 8 raise the maximum to 10.
    m_data.maxColumns = std::clamp(m_data.maxColumns, m_data.columns, 64);
    m_data.maxRows = std::clamp(m_data.maxRows, m_data.rows, 64);
    m_data.minColumns = std::clamp(m_data.minColumns, 0, m_data.columns);
    m_data.minRows = std::clamp(m_data.minRows, 0, m_data.rows);
    // New data starts without a swept size and without a held button.
    m_columns = m_rows = 0;
    m_pressed = false;
}

// The grid shows one column beyond the sweep once the sweep reaches the default width, so the
// pointer has somewhere to go on to. With 5 columns and a maximum of 8, a sweep of 3 shows 5, a
// sweep of 5 shows 6 and a sweep of 8 stays at 8.
int CQelTablePickCtrl::GetShownColumns() const
{
    return std::clamp(std::max(m_data.columns, m_columns + (m_columns >= m_data.columns ? 1 : 0)), 1,
                      std::max(m_data.maxColumns, 1));
}

int CQelTablePickCtrl::GetShownRows() const
{
    return std::clamp(std::max(m_data.rows, m_rows + (m_rows >= m_data.rows ? 1 : 0)), 1,
                      std::max(m_data.maxRows, 1));
}

void CQelTablePickCtrl::SetSelection(int columns, int rows)
{
    // Goes the same way as the mouse and the keys, so it is clamped, can resize the grid and
    // notifies the target if that is turned on.
    Track(columns, rows);
}

// Attaches the control to a window that already exists, with the rectangle's corner as its origin;
// the size still comes from GetClientSize. False when there is no window.
bool CQelTablePickCtrl::CreateEmbedded(HWND window, const RECT& rect)
{
    m_window = window;
    SetClientOrg(rect.left, rect.top);
    return window != nullptr;
}

void CQelTablePickCtrl::CloseEmbedded()
{
    // Without the window Invalidate does nothing, so later changes of state do not touch a window
    // that may be gone.
    m_window = nullptr;
    m_pressed = false;
}

bool CQelTablePickCtrl::GetClientSize(SIZE* size)
{
    if (!size) return false;
    // The grid shown now: the sweep widens it a cell at a time up to the
    // largest size, and the pop-up follows.
    const int cols = GetShownColumns();
    const int rows = GetShownRows();
    *size = SIZE{2 * kMargin + cols * kCell + (cols - 1) * kGap,
                 kCaption + kMargin + rows * kCell + (rows - 1) * kGap};
    return true;
}

// Names the swept size, columns first, as in "3 x 2 Table"; with nothing swept it gives the
// general title. The text is plain ASCII, so it can be widened character by character.
std::u16string CQelTablePickCtrl::GetCaption() const
{
    if (m_columns <= 0 || m_rows <= 0) return u"Insert Table";
    const std::string text = std::to_string(m_columns) + " x " + std::to_string(m_rows) + " Table";
    return std::u16string(text.begin(), text.end());
}

// The one place where the swept size changes after setup. It limits the size, repaints, reports a
// changed extent through OnMove and notifies the target; false means nothing changed.
bool CQelTablePickCtrl::Track(int columns, int rows)
{
    columns = std::clamp(columns, 0, std::max(m_data.maxColumns, 1));
    rows = std::clamp(rows, 0, std::max(m_data.maxRows, 1));
    // A size needs both dimensions, so 0 in one clears the other as well: the sweep is either
    // empty or at least 1 by 1.
    if (columns == 0 || rows == 0) columns = rows = 0;
    if (columns == m_columns && rows == m_rows) return false;
    // The shown size depends on the swept one, so it is taken before the change and compared after
    // it.
    const int shownColumns = GetShownColumns();
    const int shownRows = GetShownRows();
    m_columns = columns;
    m_rows = rows;
    Invalidate();
    if (shownColumns != GetShownColumns() || shownRows != GetShownRows()) OnMove();
    if (m_notifyFocus)
        SendNotify(GetRegisteredMessage(ZorRegisteredMessage::TableFocusChange), MAKELPARAM(columns, rows));
    return true;
}

bool CQelTablePickCtrl::OnMouseEvent(const CHMouseEvent& event)
{
    if (IsDisabled()) return false;
    const POINT client = ClientPoint(event);
    const POINT grid{client.x - kMargin, client.y - kCaption};
    const int shownCols = GetShownColumns();
    const int shownRows = GetShownRows();
    // The gap after a cell counts as part of that cell here, unlike in QelPickGrid::HitTest, so a
    // sweep does not flicker between cells. The tests for negative values are needed because the
    // divisions below truncate toward zero.
    const bool inGrid = grid.x >= 0 && grid.y >= 0 && grid.x < shownCols * (kCell + kGap) &&
                        grid.y < shownRows * (kCell + kGap);
    switch (event.message) {
    case WM_MOUSEMOVE:
        if (inGrid)
            Track(grid.x / (kCell + kGap) + 1, grid.y / (kCell + kGap) + 1);
        else if (!m_pressed)
            Track(0, 0);
        return inGrid;
    case WM_MOUSELEAVE:
        // While the button is held the last size is kept outside the grid; without it, leaving
        // clears the sweep.
        if (!m_pressed) Track(0, 0);
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!inGrid) return false;
        m_pressed = true;
        Track(grid.x / (kCell + kGap) + 1, grid.y / (kCell + kGap) + 1);
        return true;
    case WM_LBUTTONUP:
        m_pressed = false;
        // Letting go outside the grid sends no command, which is how a press can be abandoned.
        if (!inGrid || m_columns <= 0) return false;
        SendCommand(0);
        return true;
    default:
        return false;
    }
}

bool CQelTablePickCtrl::OnKey(int key)
{
    if (IsDisabled()) return false;
    const int cols = m_columns > 0 ? m_columns : 0;
    const int rows = m_rows > 0 ? m_rows : 0;
    switch (key) {
    case VK_RIGHT:
        // Starting from nothing, the first arrow key in whichever direction selects 1 by 1. Track
        // stops the growth at the maximum, and the key counts as handled there too.
        Track(cols ? cols + 1 : 1, rows ? rows : 1);
        return true;
    case VK_LEFT:
        // Shrinking stops at 1, so the keyboard cannot clear the sweep.
        Track(cols > 1 ? cols - 1 : 1, rows ? rows : 1);
        return true;
    case VK_DOWN:
        Track(cols ? cols : 1, rows ? rows + 1 : 1);
        return true;
    case VK_UP:
        Track(cols ? cols : 1, rows > 1 ? rows - 1 : 1);
        return true;
    case VK_HOME:
        Track(1, 1);
        return true;
    case VK_RETURN:
    case VK_SPACE:
        // With nothing swept there is no size to report, and the key is left to the caller.
        if (m_columns <= 0) return false;
        SendCommand(0);
        return true;
    default:
        return false;
    }
}

void CQelTablePickCtrl::Paint(CHDrawCtx& ctx)
{
    const CHDSSkinManager& skin = PickSkin();
    SIZE size{};
    GetClientSize(&size);
    const RECT caption{m_origin.x + kMargin, m_origin.y, m_origin.x + size.cx - kMargin,
                       m_origin.y + kCaption - 2};
    ctx.FillRect(caption, skin.GetColor(kSkinTitleFace));
    if (m_data.bitmap) {
        const SIZE picture = m_data.bitmap->GetImageSize();
        const int height = int(caption.bottom - caption.top);
        // The picture keeps its own width but is given the height of the caption bar, 2 pixels in
        // from its left end.
        m_data.bitmap->Draw(
            ctx, 0, RECT{caption.left + 2, caption.top, caption.left + 2 + picture.cx, caption.top + height},
            IsDisabled());
    }
    const std::u16string text = GetCaption();
    ctx.DrawText(text.c_str(), caption, QEL_FONT_BOLD, QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE,
                 skin.GetColor(kSkinText));
    const int shownCols = GetShownColumns();
    const int shownRows = GetShownRows();
    for (int r = 0; r < shownRows; ++r)
        for (int c = 0; c < shownCols; ++c) {
            const int x = m_origin.x + kMargin + c * (kCell + kGap);
            const int y = m_origin.y + kCaption + r * (kCell + kGap);
            const RECT cell{x, y, x + kCell, y + kCell};
            // The sweep covers the rectangle from the top left cell: with 3 columns and 2 rows
            // swept, c runs from 0 to 2 and r from 0 to 1.
            const bool swept = c < m_columns && r < m_rows;
            ctx.FillRect(cell, skin.GetColor(swept ? kSkinHotFace : kSkinFieldFace));
            ctx.FrameRect(cell, skin.GetColor(swept ? kSkinHotBorder : kSkinFieldBorder));
        }
}

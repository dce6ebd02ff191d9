/*
 * Fills a bar with the sections of the tab controller's current page, lays them out in one row,
 * scrolls the row when it is wider than the bar, and passes input and painting on to the sections.
 * FillSections builds the sections and marks the layout invalid; SetItemRect then picks a level
 * for the whole row and places the sections from m_scrollOffset. Scrolling by arrow, wheel or
 * panning ends in ApplyOffset, which changes that offset and asks for a new layout. Saved section
 * levels and extra widths live in two maps, which SerializeSectionLevels writes to and reads from
 * the registry.
 */
#include "frame/toolbox/toolbox.h"

#include "frame/toolbox/toolboxaccessible.h"

#include "frame/controls/ctrlitem.h"
#include "frame/core/framebarsite.h"
#include "frame/toolbox/panelelement.h"
#include "frame/toolbox/userworkspaces.h"
#include "platform/base/tickcount.h"
#include "platform/registry/registry.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace QelToolBoxImpl {

// Both timers call CQelToolBox::OnTimer, which tells them apart by these ids, so the two must
// differ.
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT_PTR kRepeatTimer = 2;
constexpr UINT kScrollFrameMs = 10;
// The wait before a held arrow runs the row to its end. OnTimer stops this timer on its first
// tick, so it fires once per press.
constexpr UINT kRepeatMs = 500;
// The same range as kFirstWorkspacePage and kLastWorkspacePage in CQelTabController; a change
// there has to be made here too, or FillSections takes workspace pages for built-in ones.
constexpr int kFirstWorkspacePage = 23232;
constexpr int kLastWorkspacePage = 23294;

// The right and bottom edges lie outside, so rectangles that touch do not share a point and an
// empty rectangle holds none.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The high word of wParam is signed: the cast to SHORT turns 0xFF88 into -120, where a plain
// widening would give 65416.
int WheelDelta(const CQelFrameItemMsg& msg)
{
    return int(SHORT(HIWORD(DWORD(msg.wParam))));
}

// Bit 0x8 is MK_CONTROL in the key flags of a mouse message. The key state is asked as well; a
// negative result means the key is down.
bool ControlDown(const CQelFrameItemMsg& msg)
{
    return (LOWORD(DWORD(msg.wParam)) & 0x8) != 0 || GetKeyState(VK_CONTROL) < 0;
}

bool ShiftDown(const CQelFrameItemMsg& msg)
{
    return (LOWORD(DWORD(msg.wParam)) & 0x4) != 0 || GetKeyState(VK_SHIFT) < 0;
}

// The caption of page node i of the user workspace; null when the
// workspace has fewer pages (or there is none).
std::vector<QelUserWorkspacePage> WorkspacePages(IQelTabController* tabs, int workspaceId)
{
    // The answer is an empty list when there is no controller, no workspace provider or no such
    // workspace. The list is cleared after a failed lookup, so nothing the lookup may have left in
    // it is used.
    IQelUserWorkspaces* workspaces = tabs ? tabs->GetUserWorkspaces() : nullptr;
    int value = 0;
    std::vector<QelUserWorkspacePage> pages;
    if (workspaces && !workspaces->FindUserWorkspace(workspaceId, value, pages)) pages.clear();
    return pages;
}

} // namespace QelToolBoxImpl

// Makes the offsets of a scroll animation, from the current offset up to exactly the target. The
// number of steps grows with the distance, from 3 up to 10: 0 to 100 gives 100 / 20 + 3 = 8 steps
// and the frames 0, 12, 25, 37, 50, 62, 75, 100. Equal offsets give no frames.
std::vector<int> QelToolboxScrollFrames(int current, int target)
{
    std::vector<int> frames;
    if (current == target) return frames;
    int steps = std::min(std::abs(target - current) / 20 + 3, 10);
    // Ten steps are reached from a distance of 140 on, and only then does the motion slow down
    // towards its end.
    const bool slowDown = steps == 10;
    for (int e = 0;; ++e) {
        const bool last = e + 1 == steps;
        // The last frame is the target itself and not a computed share, so integer division cannot
        // leave the row short of it.
        frames.push_back(last ? target : current + e * (target - current) / steps);
        if (last) break;
        // Each switch keeps the share already covered and halves the step: 6/10 is 12/20, 16/20 is
        // 32/40 and 38/40 is 76/80. The loop's ++e then moves on from there, so no frame repeats.
        // From 0 to 200 the frames run by 20 up to 120, by 10 up to 160, by 5 up to 190, then 192,
        // 195 and 200: 20 frames in all.
        if (slowDown) {
            // The motion slows down: the rest in twentieths, fortieths and
            // eightieths.
            if (steps == 10 && e == 6) {
                steps = 20;
                e = 12;
            } else if (steps == 20 && e == 16) {
                steps = 40;
                e = 32;
            } else if (steps == 40 && e == 38) {
                steps = 80;
                e = 76;
            }
        }
    }
    return frames;
}

// Finds the visible arrow under the point, or null. isLeft is written in every case and is false
// when no arrow is hit.
QelScrollArrow* QelScrollArrowAt(QelScrollArrow& left, QelScrollArrow& right, POINT point, bool& isLeft)
{
    isLeft = left.visible && QelToolBoxImpl::Inside(left.rect, point);
    if (isLeft) return &left;
    return right.visible && QelToolBoxImpl::Inside(right.rect, point) ? &right : nullptr;
}

// Lets go of both arrows and answers whether one was pressed, so that the caller repaints only
// when something changed.
bool QelReleaseScrollArrows(QelScrollArrow& left, QelScrollArrow& right)
{
    const bool was = left.pressed || right.pressed;
    left.pressed = right.pressed = false;
    return was;
}

// Gives the direction of an arrow that is pressed and still has the point on it: -1 for left, 1
// for right, 0 for none. A pointer that has slid off a pressed arrow counts as none.
int QelHeldScrollArrow(const QelScrollArrow& left, const QelScrollArrow& right, POINT point)
{
    if (left.pressed && QelToolBoxImpl::Inside(left.rect, point)) return -1;
    if (right.pressed && QelToolBoxImpl::Inside(right.rect, point)) return 1;
    return 0;
}

// Hands out the next offset of the animation. Taking the last frame already clears the list and
// stops the timer, yet still answers true because offset was set; the call after that answers
// false and leaves offset alone.
bool QelTakeScrollFrame(std::vector<int>& frames, size_t& next, CQelTimer& timer, int& offset)
{
    const bool any = next < frames.size();
    if (any) offset = frames[next++];
    if (next >= frames.size()) {
        frames.clear();
        next = 0;
        timer.Stop();
    }
    return any;
}

void QelDrawScrollArrow(CHDrawCtx& ctx, const QelScrollArrow& arrow, bool left)
{
    if (!arrow.visible) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    const RECT& r = arrow.rect;
    COLORREF face = skin.GetColor(kSkinBarFace);
    if (arrow.pressed)
        face = skin.GetColor(kSkinPressedFace);
    else if (arrow.hot)
        face = skin.GetColor(kSkinHotFace);
    ctx.FillRect(r, face);
    ctx.FrameRect(r, skin.GetColor(arrow.hot || arrow.pressed ? kSkinHotBorder : kSkinBarBorder));
    // The triangle is sized by the shorter side of the arrow. One 12 wide and 80 high gives half =
    // 3, so a left arrow has its tip at cx - 2 and its back edge at cx + 1, reaching 3 up and down
    // from the middle; half is at least 2.
    const int cx = int(r.left + r.right) / 2, cy = int(r.top + r.bottom) / 2;
    const int half = std::max(2, std::min(int(r.right - r.left), int(r.bottom - r.top)) / 4);
    const int tip = left ? cx - half / 2 - 1 : cx + half / 2 + 1;
    const int back = left ? cx + half / 2 : cx - half / 2;
    const POINT points[3] = {POINT{tip, cy}, POINT{back, cy - half}, POINT{back, cy + half}};
    ctx.FillPolygon(points, 3, skin.GetColor(kSkinText));
}

CQelToolBox::CQelToolBox(int barId, DWORD style, const WCHAR* name, int dockSide, IQelFrameBarManager* site)
    : CQelToolBar(QEL_BAR_TOOLBOX, barId, style, name, dockSide, site)
{}

// The gesture engine and the timers were given this object's plain pointer, so they are let go
// before the members are destroyed. The hover and drag pointers point into m_sections and are
// cleared before it.
CQelToolBox::~CQelToolBox()
{
    GetGestureEngine().UnregisterItem(this);
    m_scrollTimer.Stop();
    m_repeatTimer.Stop();
    m_hoverSection = nullptr;
    m_dragSection = nullptr;
    m_sections.clear();
}

IQelFrameSite* CQelToolBox::Site() const
{
    IQelFrameBarManager* manager = const_cast<CQelToolBox*>(this)->GetBarManager();
    return manager ? manager->GetFrameSite() : nullptr;
}

// Kind 4 answers this object as a CQelToolBox pointer. It passes through void*, so the caller has
// to cast it back to that very type; other kinds are left to the base class.
bool CQelToolBox::QueryItem(int kind, void** out)
{
    if (kind == 4 && out) {
        *out = this;
        return true;
    }
    return CQelToolBar::QueryItem(kind, out);
}

std::unique_ptr<CQelFrameAccessible> CQelToolBox::CreateAccessible()
{
    return std::make_unique<CQelToolBoxBarAccessible>(this);
}

CQelToolBoxSection* CQelToolBox::GetSection(int index) const
{
    return index >= 0 && index < GetSectionCount() ? m_sections[size_t(index)].get() : nullptr;
}

// Searches only the room between the scroll arrows, so a section lying under an arrow is not found
// there.
CQelToolBoxSection* CQelToolBox::SectionFromPoint(POINT point) const
{
    if (!QelToolBoxImpl::Inside(ContentRect(), point)) return nullptr;
    for (const auto& section : m_sections)
        if (section->HitTest(point)) return section.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Sections of the current page

void CQelToolBox::RemoveAllItems()
{
    // These two point into m_sections and would dangle once it is cleared.
    m_hoverSection = nullptr;
    m_dragSection = nullptr;
    m_sections.clear();
    CQelToolBar::RemoveAllItems();
}

int CQelToolBox::FillItems(const int* ids)
{
    (void)ids;
    // The ids are ignored, since the current page decides the sections. Mode 0 empties the maps of
    // saved levels and widths, so the registry has to be read after it; the other order would wipe
    // what was just read.
    const int count = FillSections(0);
    SerializeSectionLevels(false);
    return count;
}

bool CQelToolBox::Serialize(CQelBarArchive& archive)
{
    if (!CQelToolBar::Serialize(archive)) return false;
    // The sections are not part of the record: they are those of the
    // current page, with the levels the settings keep.
    if (!archive.storing) FillItems(nullptr);
    return true;
}

// Rebuilds the sections from the tab controller's current page. Mode -1 keeps the saved levels and
// widths in memory, as when the page is switched; another mode forgets them, and FillItems then
// reads them back. With no manager, controller or page the bar is left without sections and
// m_pageId is -1.
int CQelToolBox::FillSections(int mode)
{
    if (mode != -1) {
        m_sectionLevels.clear();
        m_sectionExtraWidths.clear();
    }
    m_hoverSection = nullptr;
    m_dragSection = nullptr;
    m_sections.clear();
    // The call is qualified on purpose: the override in this class calls FillSections and would
    // recurse without end.
    CQelToolBar::FillItems(nullptr);
    IQelFrameBarManager* manager = GetBarManager();
    IQelTabController* tabs = manager ? manager->GetTabController() : nullptr;
    const QelToolboxPageRecord* page = tabs ? tabs->GetCurrentPageRecord() : nullptr;
    m_pageId = page ? page->pageId : -1;
    // The entry table ends at the first negative id, so a page whose first entry is negative has
    // no sections.
    if (page && page->entries && page->entries[0].id >= 0) {
        const bool workspace = page->pageId >= QelToolBoxImpl::kFirstWorkspacePage &&
                               page->pageId <= QelToolBoxImpl::kLastWorkspacePage;
        // A user workspace's sections are titled as its pages.
        const std::vector<QelUserWorkspacePage> pages =
            workspace ? QelToolBoxImpl::WorkspacePages(tabs, page->pageId)
                      : std::vector<QelUserWorkspacePage>();
        // At most 0xFFFF sections: the index is the low half of an id.
        for (int i = 0; page->entries[i].id >= 0 && i < 0xFFFF; ++i) {
            const QelToolboxEntry& entry = page->entries[i];
            // The page id fills the high half, so sections of different pages get different ids:
            // section 2 of page 23232 (0x5AC0) becomes 0x5AC00002.
            auto section = std::make_unique<CQelToolBoxSection>(this, i | (page->pageId << 16));
            if (!workspace && entry.captionId != 0) section->SetCaption(QelLoadPanelString(entry.captionId));
            // The captions come from a lookup separate from the page record, so the index is
            // checked against that list's own length; a section past its end gets no caption.
            if (workspace && i < int(pages.size())) section->SetCaption(pages[size_t(i)].caption);
            // Only an id above 4096 also serves as the command of the caption; a small one, such
            // as a page number 3, does not.
            if (entry.id > 4096) section->SetCaptionCommand(entry.id);
            if (entry.levels)
                for (int k = 0; k < entry.levelCount; ++k)
                    section->AddEntry(&entry.levels[k]);
            m_sections.push_back(std::move(section));
        }
    }
    // The offset and any frames still to come belong to the old row. They go together with the
    // timer, or a late tick would scroll the new page.
    m_scrollOffset = 0;
    m_frames.clear();
    m_scrollTimer.Stop();
    SetLayoutValid(false);
    SetSizeCached(false);
    // Marks that no level was chosen yet, which makes the next SetItemRect start from offset 0.
    m_lastLevel = -1;
    return GetItemCount();
}

// ---------------------------------------------------------------------------
// Layout

int CQelToolBox::FindFittingLevel(int avail, int& spare)
{
    int total = 0;
    int level = CQelToolBoxSection::kCurrentLevel;
    if (!(GetBarStyle() & kStyleFitLevels)) {
        for (const auto& section : m_sections)
            total += section->GetLevelWidth(CQelToolBoxSection::kCurrentLevel);
    } else {
        int low = -1, high = 100;
        for (;;) {
            const int mid = low + (high - low) / 2;
            level = mid;
            total = 0;
            for (const auto& section : m_sections)
                total += section->GetLevelWidth(mid);
            const int half = (high - low) / 2;
            if (total >= avail) {
                // The bounds are next to each other here and mid equals low. If that is still the
                // starting -1, not even level 0 fits, and SetItemRect takes level 0 and lets the
                // row scroll.
                if (half == 0) break;
                high = mid;
            } else {
                if (half == 0 || mid == high) break;
                low = mid;
            }
        }
    }
    // spare is written only when room is left over, so the caller has to set it to 0 first.
    if (avail - total > 0) spare = avail - total;
    return level;
}

void CQelToolBox::SetItemRect(const RECT& rect)
{
    // Laid out in a window, the row pans under a finger there.
    if (GetHostWindow()) GetGestureEngine().RegisterItem(this);
    UpdateMetrics();
    // The same rectangle with a valid layout changes nothing, so code that alters the row has to
    // invalidate the layout first, as FillSections does.
    if (QelToolBoxImpl::SameRect(rect, GetBarRect()) && IsLayoutValid()) return;
    const int width = std::max<int>(0, int(rect.right - rect.left));
    const int height = std::max<int>(0, int(rect.bottom - rect.top));
    const RECT bar{rect.left, rect.top, rect.left + width, rect.top + height};
    const RECT margins = GetMargins();
    const RECT client{bar.left + margins.left, bar.top + margins.top, bar.right - margins.right,
                      bar.bottom - margins.bottom};
    SetLaidOut(bar, client);
    const int avail = int(client.right - client.left);
    int spare = 0;
    int level = FindFittingLevel(avail, spare);
    if (level == -1) level = 0;
    // A freshly filled row starts at its beginning, and so does one whose sections have just gone
    // to a higher level.
    if (m_lastLevel == -1 || m_lastLevel < level) m_scrollOffset = 0;
    // The sections still hold the rectangles of the previous layout here, and their extent limits
    // the offset: a row 500 wide in 300 leaves 200, so an offset of 250 becomes 200. A row that
    // fits goes back to 0.
    if (!m_sections.empty()) {
        const int overflow =
            int(m_sections.back()->GetItemRect().right - m_sections.front()->GetItemRect().left) - avail;
        m_scrollOffset = overflow > 0 ? std::min(m_scrollOffset, overflow) : 0;
    }
    int x = int(client.left) - m_scrollOffset;
    bool rebuilt = false;
    for (const auto& section : m_sections) {
        // The panel and its table are noted before SetLevel, since either may be replaced by it;
        // comparing them afterwards shows whether the command states must be sent again.
        const CQelCommandPanel* before = section->GetPanel();
        const QelToolboxLevel* shown = before ? before->GetTable() : nullptr;
        section->SetLevel(level);
        // Each section is offered the spare room and answers what it leaves for the next. With 30
        // spare, a level width of 100 and an answer of 10, the section becomes 120 wide and the
        // next one is offered 10.
        const int left = section->GetSectionExtraWidth(spare);
        const int w = section->GetLevelWidth(level);
        section->SetItemRect(RECT{x, client.top, x + w + spare - left, client.bottom});
        rebuilt =
            rebuilt || !before || section->GetPanel() != before || section->GetPanel()->GetTable() != shown;
        x = int(section->GetItemRect().right);
        spare = left;
    }
    m_lastLevel = level;
    // x started at the client's left edge less the offset, so adding the offset back gives the
    // full width of the row: offset 50 and a row ending at 350 in a client starting at 0 make 400.
    UpdateScrollButtons(m_scrollOffset + x - int(client.left));
    // New panels show new items: they take the frame's command states.
    if (rebuilt && GetHostWindow())
        if (IQelFrameSite* site = Site()) site->RefreshCommandStates();
}

SIZE CQelToolBox::GetMinBarSize(bool withChevron)
{
    SIZE size = CQelToolBar::GetMinBarSize(withChevron);
    if (!IsHorizontal()) {
        size.cy += 95;
        return size;
    }
    IQelFrameBarManager* manager = GetBarManager();
    IQelTabController* tabs = manager ? manager->GetTabController() : nullptr;
    // Mode 1 means that the sliding window exists, and the bar is then lower by the second metric.
    // GetFullBarSize works out the same height for a horizontal bar, so the two have to be changed
    // together.
    size.cy = QelSkinMetric(0x1002D) - (tabs && tabs->GetToolboxMode() == 1 ? QelSkinMetric(0x10054) : 0);
    size.cx += 200;
    return size;
}

SIZE CQelToolBox::GetFullBarSize()
{
    SIZE size = CQelToolBar::GetFullBarSize();
    if (!IsHorizontal()) {
        size.cy = 190;
        return size;
    }
    IQelFrameBarManager* manager = GetBarManager();
    IQelTabController* tabs = manager ? manager->GetTabController() : nullptr;
    // CQelTabController::OpenSlidingToolbox makes its window object before it asks for this size,
    // so mode 1 is already in force and the height is the one for the sliding form.
    size.cy = QelSkinMetric(0x1002D) - (tabs && tabs->GetToolboxMode() == 1 ? QelSkinMetric(0x10054) : 0);
    size.cx += 2048;
    return size;
}

// ---------------------------------------------------------------------------
// Scrolling

void CQelToolBox::UpdateScrollButtons(int contentWidth)
{
    const RECT client = GetClientRect();
    const int clientWidth = int(client.right - client.left);
    const int w = QelSkinMetric(0x10043);
    if (clientWidth < contentWidth) {
        m_left.visible = m_scrollOffset > 0;
        if (m_left.visible) m_left.rect = RECT{client.left, client.top, client.left + w, client.bottom};
        if (clientWidth < contentWidth - m_scrollOffset) {
            m_right.visible = true;
            m_right.rect = RECT{client.right - w, client.top, client.right, client.bottom};
            return;
        }
    } else {
        m_left.visible = false;
    }
    if (m_right.visible) m_right.visible = false;
    if (!m_left.visible) m_left.pressed = m_left.hot = false;
    if (!m_right.visible) m_right.pressed = m_right.hot = false;
}

// The client area less the visible arrows. Hit testing and the clip for drawing both use it, so a
// section neither paints nor takes clicks under an arrow.
RECT CQelToolBox::ContentRect() const
{
    RECT r = GetClientRect();
    if (m_left.visible) r.left = m_left.rect.right;
    if (m_right.visible) r.right = m_right.rect.left;
    return r;
}

int CQelToolBox::LargestOffset() const
{
    // Without a right arrow the end of the row is already in view, so the present offset is the
    // largest one. Otherwise the last section's right edge is brought to the arrow's outer edge:
    // an edge at 500, offset 100 and arrow edge 400 give 200.
    if (!m_right.visible || m_sections.empty()) return m_scrollOffset;
    return int(m_sections.back()->GetItemRect().right) + m_scrollOffset - int(m_right.rect.right);
}

void CQelToolBox::ScrollBackward(bool toStart)
{
    int target = 0;
    if (!toStart) {
        target = m_scrollOffset;
        // Looks from the right for the nearest section that begins left of the arrow's inner edge,
        // and brings its start to that edge. With offset 200, edge 16 and a section starting at
        // -84 the target is 200 - 84 - 16 = 100, which puts the section at 16.
        const int edge = int(m_left.rect.right);
        for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it)
            if ((*it)->GetItemRect().left < edge) {
                target = m_scrollOffset + int((*it)->GetItemRect().left) - edge;
                break;
            }
    }
    ScrollTo(target);
}

void CQelToolBox::ScrollForward(bool toEnd)
{
    if (m_sections.empty()) return;
    int target = m_scrollOffset;
    if (toEnd) {
        target = m_scrollOffset + int(m_sections.back()->GetItemRect().right) - int(m_right.rect.right);
    } else {
        // Brings the right edge of the first section cut off by the right arrow to the arrow's
        // inner edge.
        const int edge = int(m_right.rect.left);
        for (size_t i = 0; i < m_sections.size(); ++i) {
            const RECT r = m_sections[i]->GetItemRect();
            if (r.right > edge) {
                target = m_scrollOffset + int(r.right) - edge;
                // At the end of the row the right arrow disappears, so the last section may use
                // its room as well. With the arrow from 284 to 300, offset 100 and a last edge at
                // 350, the target is 166 - 16 = 150.
                if (i + 1 == m_sections.size()) target -= int(m_right.rect.right - m_right.rect.left);
                break;
            }
        }
    }
    ScrollTo(target);
}

// Starts an animated scroll, limited to 0 on the way back and to LargestOffset on the way forward.
// A scroll begun during another starts from the offset reached so far and replaces the remaining
// frames.
void CQelToolBox::ScrollTo(int target)
{
    if (HWND window = GetHostWindow()) QelSetWindowTooltip(window, nullptr);
    const int largest = LargestOffset();
    if (target < m_scrollOffset)
        target = std::max(target, 0);
    else if (target > m_scrollOffset)
        target = std::min(target, largest);
    if (target == m_scrollOffset) return;
    m_frames = QelToolboxScrollFrames(m_scrollOffset, target);
    m_frame = 0;
    // The frames are driven by a timer only when the bar has a window; without one they are all
    // applied at once.
    if (GetHostWindow())
        m_scrollTimer.Start(QelToolBoxImpl::kScrollTimer, QelToolBoxImpl::kScrollFrameMs,
                            &CQelToolBox::OnTimer, this);
    else
        FinishScroll();
}

void CQelToolBox::UpdateGestureScrollInfo(ScrollInfo& info)
{
    info = ScrollInfo{};
    if (!m_sections.empty())
        info.total = int(m_sections.back()->GetItemRect().right - m_sections.front()->GetItemRect().left);
    info.visible = int(GetClientRect().right - GetClientRect().left);
    info.position = m_scrollOffset;
    info.page = 1;
}

// Moves the row at once by delta, where a positive value brings in what lies to the right. It
// drops a running animation, whose next frame would pull the row back.
bool CQelToolBox::PanBy(int delta)
{
    if (delta == 0) return false;
    if (HWND window = GetHostWindow()) QelSetWindowTooltip(window, nullptr);
    m_frames.clear();
    m_scrollTimer.Stop();
    // The upper bound is kept at 0 or more because std::clamp needs its bounds in order.
    ApplyOffset(std::clamp(m_scrollOffset + delta, 0, std::max(0, LargestOffset())));
    return true;
}

// SetItemRect is what turns the offset into section positions, so a repaint alone would draw the
// row where it was; the layout has to be asked for as well.
void CQelToolBox::ApplyOffset(int offset)
{
    m_scrollOffset = std::max(offset, 0);
    InvalidateSize();
    Invalidate();
}

bool CQelToolBox::StepScroll()
{
    int offset = 0;
    if (!QelTakeScrollFrame(m_frames, m_frame, m_scrollTimer, offset)) return false;
    ApplyOffset(offset);
    return true;
}

// Ends because QelTakeScrollFrame empties the list with the last frame, so the following
// StepScroll answers false.
void CQelToolBox::FinishScroll()
{
    while (StepScroll()) {}
}

void CQelToolBox::OnTimer(void* context, UINT_PTR id)
{
    auto* self = static_cast<CQelToolBox*>(context);
    if (id == QelToolBoxImpl::kScrollTimer) {
        self->StepScroll();
        return;
    }
    // The arrow held down: after a period the row runs to its end.
    self->m_repeatTimer.Stop();
    // GetKeyState is negative while the button is down. The row runs on only if it is still held
    // and m_lastPoint, kept by OnMouseMessage, lies on the pressed arrow.
    if (GetKeyState(VK_LBUTTON) >= 0) return;
    const int held = QelHeldScrollArrow(self->m_left, self->m_right, self->m_lastPoint);
    if (held < 0) self->ScrollBackward(true);
    if (held > 0) self->ScrollForward(true);
}

// Answers whether the message belongs to an arrow. A release lets go of both arrows wherever the
// pointer is, but counts as taken only over an arrow, so that a release elsewhere still reaches a
// dragged section.
bool CQelToolBox::OnArrowButton(const CQelFrameItemMsg& msg)
{
    bool left = false;
    QelScrollArrow* arrow = QelScrollArrowAt(m_left, m_right, POINT{msg.x, msg.y}, left);
    if (msg.message == WM_LBUTTONUP) {
        m_repeatTimer.Stop();
        if (QelReleaseScrollArrows(m_left, m_right)) Invalidate();
        return arrow != nullptr;
    }
    if (!arrow) return false;
    // The second press of a quick pair arrives as a double-click message and has to scroll like
    // the first.
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) {
        m_lastControlClickTick = GetTickCount();
        m_controlClicked = true;
        arrow->pressed = true;
        Invalidate();
        if (left)
            ScrollBackward(false);
        else
            ScrollForward(false);
        if (GetHostWindow())
            m_repeatTimer.Start(QelToolBoxImpl::kRepeatTimer, QelToolBoxImpl::kRepeatMs,
                                &CQelToolBox::OnTimer, this);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Input

bool CQelToolBox::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    m_lastPoint = POINT{msg.x, msg.y};
    return CQelToolBar::OnMouseMessage(msg);
}

// The order matters: arrows come first, then the end of a grip drag, then the sections. The drag
// is ended before the content test, so letting go outside the row still finishes it.
bool CQelToolBox::OnMouseButton(const CQelFrameItemMsg& msg)
{
    CQelToolBar::OnMouseButton(msg);
    if (OnArrowButton(msg)) return true;
    if (m_dragSection && msg.message == WM_LBUTTONUP) {
        m_dragSection->EndGripDrag();
        m_dragSection = nullptr;
        return true;
    }
    // The release of a click on an arrow stays with the arrow.
    if (m_controlClicked && GetTickCount() - m_lastControlClickTick <= 499) return true;
    m_controlClicked = false;
    const POINT point{msg.x, msg.y};
    if (!QelToolBoxImpl::Inside(ContentRect(), point)) return false;
    for (const auto& section : m_sections)
        if (section->OnMouseMessage(msg)) {
            if (section->IsDragging()) m_dragSection = section.get();
            return true;
        }
    return false;
}

bool CQelToolBox::OnMouseMove(const CQelFrameItemMsg& msg)
{
    CQelToolBar::OnMouseMove(msg);
    const POINT point{msg.x, msg.y};
    // While a grip is dragged, its section gets every move, even outside its own rectangle, and
    // neither the arrows nor the hover section are updated.
    if (m_dragSection) {
        m_dragSection->OnMouseMessage(msg);
        if (!m_dragSection->IsDragging()) m_dragSection = nullptr;
        return true;
    }
    for (QelScrollArrow* arrow : {&m_left, &m_right}) {
        const bool hot = arrow->visible && QelToolBoxImpl::Inside(arrow->rect, point);
        if (hot != arrow->hot) {
            arrow->hot = hot;
            Invalidate();
        }
    }
    const bool overArrow = m_left.hot || m_right.hot;
    CQelToolBoxSection* under = overArrow ? nullptr : SectionFromPoint(point);
    // The section left behind is told before m_hoverSection changes, or it would keep its hover
    // look.
    if (under != m_hoverSection && m_hoverSection) m_hoverSection->OnMouseLeave();
    m_hoverSection = under;
    if (under) under->OnMouseMessage(msg);
    return true;
}

// Clears the hover state only. A pressed arrow and a grip drag stay, as they end with the release
// of the button.
bool CQelToolBox::OnMouseLeave()
{
    CQelToolBar::OnMouseLeave();
    for (const auto& section : m_sections)
        section->OnMouseLeave();
    m_hoverSection = nullptr;
    for (QelScrollArrow* arrow : {&m_left, &m_right})
        arrow->hot = false;
    return true;
}

bool CQelToolBox::OnMouseWheel(const CQelFrameItemMsg& msg)
{
    IQelFrameBarManager* manager = GetBarManager();
    IQelMenuTracker* tracker = manager ? manager->GetMenuTracker() : nullptr;
    if (tracker && tracker->IsMenuOpen()) return false;
    const bool control = QelToolBoxImpl::ControlDown(msg), shift = QelToolBoxImpl::ShiftDown(msg);
    if (!control) {
        // The row is about to move under a resting pointer, so the hover state is dropped first. A
        // wheel step of 120 moves the target by 40: up from offset 100 goes to 60.
        OnMouseLeave();
        ScrollTo(m_scrollOffset - QelToolBoxImpl::WheelDelta(msg) / 3);
        return true;
    }
    if (shift) {
        // Ctrl+Shift: the menu tab bar switches the page.
        IQelFrameBar* tabs = manager ? manager->GetBar(QEL_MENU_TAB_BAR_ID) : nullptr;
        void* self = nullptr;
        if (tabs && tabs->GetBarKind() == QEL_BAR_MENUTABBAR && tabs->QueryItem(QEL_QUERY_SELF, &self) &&
            self)
            return static_cast<CQelToolBar*>(self)->OnMouseWheel(msg);
        return false;
    }
    // With Ctrl alone, the wheel goes to the section under the pointer and the row does not
    // scroll.
    if (CQelToolBoxSection* section = SectionFromPoint(POINT{msg.x, msg.y}))
        section->OnMouseWheel(QelToolBoxImpl::WheelDelta(msg));
    return true;
}

void CQelToolBox::UpdateCommandUI(IQelItemVisitor* target)
{
    CQelToolBar::UpdateCommandUI(target);
    for (const auto& section : m_sections)
        section->UpdateCommandUI(target);
}

void CQelToolBox::SetDocked(bool docked)
{
    // The docked state has to be set first: RuzuSlidingToolbox asks IsDocked to decide whether to
    // give up the sliding window and return the toolbox to the frame.
    CQelToolBar::SetDocked(docked);
    if (docked) {
        IQelFrameBarManager* manager = GetBarManager();
        if (IQelTabController* tabs = manager ? manager->GetTabController() : nullptr)
            tabs->RuzuSlidingToolbox(false);
    }
}

void CQelToolBox::CollectItems(int commandId, std::vector<CQelFrameCtrlItem*>& out) const
{
    for (const auto& section : m_sections)
        section->CollectItems(commandId, out);
}

void CQelToolBox::SetCustomizeMode(bool on)
{
    for (const auto& section : m_sections)
        section->SetCustomizeMode(on);
    CQelToolBar::SetCustomizeMode(on);
}

void CQelToolBox::NotifyItems(void* source, int value)
{
    for (const auto& section : m_sections)
        section->NotifyItems(source, value);
}

// ---------------------------------------------------------------------------
// Painting

void CQelToolBox::Draw(CHDrawCtx& ctx)
{
    const RECT bar = GetBarRect();
    if (!ctx.NeedsDrawing(bar)) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    ctx.FillRect(bar, skin.GetColor(kSkinBarFace));
    const RECT content = ContentRect();
    ctx.Save();
    ctx.Clip(content);
    // The last section whose level lets its caption stand past it shows
    // the whole caption when it is narrower, over what lies to its right.
    CQelToolBoxSection* beyond = nullptr;
    for (const auto& section : m_sections)
        if (section->ShowsCaptionBeyondWidth()) beyond = section.get();
    if (beyond && !beyond->IsNarrowerThanCaption()) beyond = nullptr;
    for (const auto& section : m_sections)
        section->Draw(ctx, section.get() == beyond);
    // The room right of the last section.
    IQelTabController* modes = GetBarManager() ? GetBarManager()->GetTabController() : nullptr;
    const bool sliding = modes && modes->GetToolboxMode() == 1;
    const DWORD state = IsDocked() ? 0 : QEL_SKIN_FLOATING;
    const RECT client = GetClientRect();
    // With no sections the background part covers the whole client area.
    const LONG end = m_sections.empty() ? client.left : m_sections.back()->GetItemRect().right;
    if (client.right > end)
        skin.DrawPart(ctx, kSkinPartToolbox, RECT{end, client.top, client.right, client.bottom},
                      (sliding ? 0x2800000u : 0x3000000u) | state);
    ctx.Restore();
    // The frame over the bar (outside the content's clip), then the
    // caption that stands past its section over both.
    skin.DrawPart(ctx, kSkinPartToolbox, bar, state);
    if (beyond) {
        ctx.Save();
        ctx.Clip(content);
        beyond->DrawCaptionBeyond(ctx);
        ctx.Restore();
    }
    QelDrawScrollArrow(ctx, m_left, true);
    QelDrawScrollArrow(ctx, m_right, false);
    // The connection to the current tab of the menu tab bar: the top edge
    // is a line but under that tab.
    IQelFrameBarManager* manager = GetBarManager();
    IQelFrameBar* tabs = manager ? manager->GetBar(QEL_MENU_TAB_BAR_ID) : nullptr;
    IQelTabController* controller = manager ? manager->GetTabController() : nullptr;
    void* self = nullptr;
    if (!tabs || !controller || tabs->GetBarKind() != QEL_BAR_MENUTABBAR ||
        !tabs->QueryItem(QEL_QUERY_SELF, &self) || !self)
        return;
    auto* tabBar = static_cast<CQelToolBar*>(self);
    std::vector<CQelFrameCtrlItem*> current;
    // Collects the tab bar's items for the current page id; the line is left open only when there
    // is exactly one.
    tabBar->CollectItems(controller->GetCurrentPage(), current);
    const COLORREF border = skin.GetColor(kSkinBarBorder);
    const int top = int(bar.top);
    // The tab bar may live in another window than this bar (the sliding
    // toolbox): its rectangles are taken into this bar's window.
    POINT shift{0, 0};
    // With the tab bar's window at (100, 50) and this one at (100, 80) on the screen, the shift is
    // (0, -30), so a tab bar ending at 30 ends at 0 here and meets the top of this bar.
    RECT from{}, to{};
    if (tabBar->GetHostWindow() && GetHostWindow() && tabBar->GetHostWindow() != GetHostWindow() &&
        QelGetWindowScreenRect(tabBar->GetHostWindow(), &from) &&
        QelGetWindowScreenRect(GetHostWindow(), &to))
        shift = POINT{from.left - to.left, from.top - to.top};
    const auto moved = [&](RECT r) {
        return RECT{r.left + shift.x, r.top + shift.y, r.right + shift.x, r.bottom + shift.y};
    };
    // The line is unbroken when the current tab is not found exactly once or the tab bar does not
    // end where this bar begins.
    if (current.size() != 1 || moved(tabBar->GetBarRect()).bottom != bar.top) {
        ctx.Line(int(bar.left), top, int(bar.right) - 1, top, border);
        return;
    }
    const RECT tabArea = moved(tabBar->GetClientRect());
    RECT tab = moved(current.front()->GetItemRect());
    // A tab partly scrolled out of the tab bar opens the line only along its visible part; one
    // wholly out of view leaves the line unbroken.
    tab.left = std::max(tab.left, tabArea.left);
    tab.right = std::min(tab.right, tabArea.right);
    if (tab.left >= tab.right) {
        ctx.Line(int(bar.left), top, int(bar.right) - 1, top, border);
        return;
    }
    // Two pieces leave the gap: for a tab from 40 to 90 over a bar from 0 to 300 they run from 0
    // to 40 and from 89 to 299.
    if (tab.left > bar.left) ctx.Line(int(bar.left), top, int(tab.left), top, border);
    if (tab.right < bar.right) ctx.Line(int(tab.right) - 1, top, int(bar.right) - 1, top, border);
}

// ---------------------------------------------------------------------------
// Saved levels

int CQelToolBox::GetSavedSectionLevel(int sectionId) const
{
    const auto it = m_sectionLevels.find(sectionId);
    return it == m_sectionLevels.end() ? -1 : it->second;
}

int CQelToolBox::GetSavedSectionExtraWidth(int sectionId) const
{
    const auto it = m_sectionExtraWidths.find(sectionId);
    return it == m_sectionExtraWidths.end() ? 0 : it->second;
}

void CQelToolBox::SetSavedSectionLevel(int sectionId, int level)
{
    const auto it = m_sectionLevels.find(sectionId);
    // An unchanged level returns early, because each change writes the saved values to the
    // registry again.
    if (it != m_sectionLevels.end() && it->second == level) return;
    m_sectionLevels[sectionId] = level;
    SerializeSectionLevels(true);
}

void CQelToolBox::SetSavedSectionExtraWidth(int sectionId, int width)
{
    const auto it = m_sectionExtraWidths.find(sectionId);
    if ((it == m_sectionExtraWidths.end() && width == 0) ||
        (it != m_sectionExtraWidths.end() && it->second == width))
        return;
    m_sectionExtraWidths[sectionId] = width;
    SerializeSectionLevels(true);
}

// Writes the two maps to the registry or reads them from it, under a subkey of the toolbar set's
// key. It answers false without a set key. Loading adds to the maps without emptying them, and a
// key that cannot be enumerated counts as nothing saved, not as a failure.
bool CQelToolBox::SerializeSectionLevels(bool storing)
{
    IQelFrameBarManager* manager = GetBarManager();
    const std::u16string setKey = manager ? manager->GetToolbarSetKey() : std::u16string();
    if (setKey.empty()) return false;
    const std::u16string key = setKey + u"\\ToolBoxLevel";
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    auto name = [](const char* prefix, int id) {
        char buffer[32];
        // Section 0x5AC00002 gives Level_5AC00002. The longest name, ExtraWidth_ with eight
        // digits, takes 19 characters and fits the buffer.
        std::snprintf(buffer, sizeof buffer, "%s%08X", prefix, unsigned(id));
        return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
    };
    if (storing) {
        bool written = true;
        for (const auto& [id, level] : m_sectionLevels)
            written = registry.WriteDwordValue(nullptr, name("Level_", id).c_str(), DWORD(level)) && written;
        for (const auto& [id, width] : m_sectionExtraWidths)
            if (width != 0)
                written = registry.WriteDwordValue(nullptr, name("ExtraWidth_", id).c_str(), DWORD(width)) &&
                          written;
        return written;
    }
    // The names are gathered first and the values read after the enumeration has ended.
    std::vector<std::u16string> names;
    if (!registry.InitEnumeration()) return true;
    WCHAR valueName[260] = {};
    while (registry.GetNextValueName(valueName, DWORD(std::size(valueName))))
        names.emplace_back(valueName);
    registry.EndEnumeration();
    // Accepts one to eight hexadecimal digits from the given position to the end of the name and
    // nothing else, so names not built by the pattern above are passed over. Eight digits fill an
    // unsigned value without overflow.
    auto parse = [](const std::u16string& text, size_t from, int& out) {
        if (from >= text.size() || text.size() - from > 8) return false;
        unsigned value = 0;
        for (size_t i = from; i < text.size(); ++i) {
            const char16_t c = text[i];
            int digit = -1;
            if (c >= u'0' && c <= u'9') digit = c - u'0';
            if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
            if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
            if (digit < 0) return false;
            value = value * 16 + unsigned(digit);
        }
        out = int(value);
        return true;
    };
    for (const std::u16string& n : names) {
        DWORD value = DWORD(-1);
        if (!registry.GetDwordValue(nullptr, n.c_str(), &value)) value = DWORD(-1);
        int id = 0;
        if (n.rfind(u"Level_", 0) == 0 && parse(n, 6, id))
            m_sectionLevels[id] = int(value);
        else if (n.rfind(u"ExtraWidth_", 0) == 0 && parse(n, 11, id))
            m_sectionExtraWidths[id] = int(value);
    }
    return true;
}

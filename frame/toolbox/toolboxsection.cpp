/*
 * Runs one section of the toolbox: it picks a width level from its sorted table entries, builds a
 * command panel from that level's rows, and lays out, paints and handles the mouse for caption,
 * panel and grip. The chosen level and the extra width are kept by the bar under the section's id,
 * read when first needed and written back on a change. SetItemRect has to run before painting or
 * hit tests, which work from the rectangles it stores. Wheel and grip drag change only the stored
 * level or extra width and then call the bar's InvalidateSize; the panel itself is replaced in
 * SetLevel.
 */
#include "frame/toolbox/toolboxsection.h"

#include "frame/toolbox/toolboxaccessible.h"

#include "frame/controls/faceitem.h"
#include "frame/core/framebarsite.h"
#include "frame/toolbox/toolbox.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/refcounted.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelToolBoxSectionImpl {

// The right and bottom edges are outside, so rectangles that share an edge never both claim a
// point: with the caption ending at 297 and the grip starting there, x = 297 is the grip's.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A colour between two, at step of steps.
COLORREF Mix(COLORREF a, COLORREF b, int step, int steps)
{
    // Works in signed ints, as the second colour may be the darker one. From 100 to 200, step 3 of
    // 10 gives 130; from 200 to 100 it gives 170. Step 0 gives the first colour and the last step
    // exactly the second; steps must not be 0.
    auto channel = [&](int shift) {
        const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        return COLORREF((x + (y - x) * step / steps) & 0xFF) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

} // namespace QelToolBoxSectionImpl

CQelToolBoxSection::CQelToolBoxSection(CQelToolBox* bar, int sectionId) : m_bar(bar), m_sectionId(sectionId)
{}

CQelToolBoxSection::~CQelToolBoxSection() = default;

// Made on first request and owned by the section, so each call gives the same pointer and it dies
// with the section.
CQelFrameAccessible* CQelToolBoxSection::GetAccessible()
{
    if (!m_accessible) m_accessible = std::make_unique<CQelToolBoxSectionAccessible>(this);
    return m_accessible.get();
}

HWND CQelToolBoxSection::HostWindow() const
{
    return m_bar ? m_bar->GetHostWindow() : nullptr;
}

// Falls back to 0 when the bar, its manager or the tab controller is missing. Mode 1 is the
// sliding form, in which the caption is a band on the left; any other value gets the caption along
// the top.
int CQelToolBoxSection::ToolboxMode() const
{
    IQelFrameBarManager* manager = m_bar ? m_bar->GetBarManager() : nullptr;
    IQelTabController* tabs = manager ? manager->GetTabController() : nullptr;
    return tabs ? tabs->GetToolboxMode() : 0;
}

void CQelToolBoxSection::SetCaptionState(DWORD bits, bool on)
{
    // Only a real change repaints. Mouse moves set the same hot bit over and over, and without the
    // comparison each of them would invalidate the caption.
    const DWORD before = m_captionState;
    m_captionState = on ? (m_captionState | bits) : (m_captionState & ~bits);
    if (before != m_captionState)
        if (HWND window = HostWindow()) InvalidateRect(window, &m_captionRect, FALSE);
}

void CQelToolBoxSection::SetGripState(DWORD bits, bool on)
{
    const DWORD before = m_gripState;
    m_gripState = on ? (m_gripState | bits) : (m_gripState & ~bits);
    if (before != m_gripState)
        if (HWND window = HostWindow()) InvalidateRect(window, &m_gripRect, FALSE);
}

void CQelToolBoxSection::SetCaptionCommand(int id)
{
    m_captionCommand = id;
    // The bit is what the rest of the class tests: with it the caption takes mouse messages and is
    // measured wider, without it the caption is plain text and its messages go on to the grip and
    // the panel. An id of 0 or less clears it.
    SetCaptionState(kCaptionHasCommand, id > 0);
}

int CQelToolBoxSection::GetCaptionWidth() const
{
    if (m_caption.empty()) return 0;
    int width =
        int(QelMeasureUiText(m_caption.c_str(), QEL_FONT_BAR, QEL_DT_SINGLELINE | QEL_DT_NOPREFIX).cx);
    if (m_captionState & kCaptionHasCommand) width += QelSkinMetric(0x10053);
    return width;
}

// ---------------------------------------------------------------------------
// Levels

void CQelToolBoxSection::AddEntry(const QelToolboxLevel* entry)
{
    if (!entry) return;
    // Inserts before the first entry with a greater level, which keeps the list ascending as
    // FindEntry needs; an equal level lands after the one already there. Only the pointer is
    // stored, so the table must outlive the section.
    const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const QelToolboxLevel* e) { return e->level > entry->level; });
    m_entries.insert(at, entry);
}

int CQelToolBoxSection::EntryIndex(const QelToolboxLevel* entry) const
{
    const auto at = std::find(m_entries.begin(), m_entries.end(), entry);
    return at == m_entries.end() ? -1 : int(at - m_entries.begin());
}

int CQelToolBoxSection::GetCurrentLevel()
{
    // -1 stands for not chosen yet. While there are no entries it stays that way, so the choice is
    // made once entries have been added.
    if (m_level != -1 || m_entries.empty()) return m_level;
    // A saved level is taken as it is, even if no entry has that value; FindEntry later maps it to
    // the nearest entry at or below it.
    const int saved = m_bar ? m_bar->GetSavedSectionLevel(m_sectionId) : -1;
    if (saved != -1) {
        m_level = saved;
        return m_level;
    }
    // The level flagged as the default, else the widest.
    const QelToolboxLevel* chosen = m_entries.back();
    for (const QelToolboxLevel* e : m_entries)
        if (e->flags & QEL_TOOLBOX_LEVEL_DEFAULT) {
            chosen = e;
            break;
        }
    m_level = chosen->level;
    // The default is stored with the bar at once, so from then on it counts as a saved level.
    SaveLevel(m_level);
    return m_level;
}

const QelToolboxLevel* CQelToolBoxSection::FindEntry(int v)
{
    if (m_entries.empty()) return nullptr;
    if (v == kPreviousLevel || v == kNextLevel) {
        // The neighbours are taken by position from the entry in force, not by value. At either
        // end the result is null, which is how the wheel and the drag learn that there is no wider
        // or narrower level. The inner call can't loop, as it asks for the current level.
        const int index = EntryIndex(FindEntry(kCurrentLevel));
        const int other = v == kPreviousLevel ? index - 1 : index + 1;
        return other >= 0 && other < int(m_entries.size()) ? m_entries[size_t(other)] : nullptr;
    }
    if (v == kCurrentLevel) v = GetCurrentLevel();
    // As the list ascends, the last match is the greatest level not above v. With levels 1, 3 and
    // 5, a v of 4 finds 3 and 9 finds 5; a v below all of them falls back to the first entry.
    const QelToolboxLevel* found = nullptr;
    for (const QelToolboxLevel* e : m_entries)
        if (e->level <= v) found = e;
    return found ? found : m_entries.front();
}

void CQelToolBoxSection::BuildPanel(const QelToolboxLevel* entry)
{
    // The old panel goes with its elements, so pointers taken from it earlier become invalid. The
    // new one gets its window and rectangle at the next SetItemRect.
    m_panel = std::make_unique<CQelCommandPanel>(this, m_bar, entry);
}

bool CQelToolBoxSection::SetLevel(int v)
{
    const QelToolboxLevel* entry = FindEntry(v);
    if (!entry) return false;
    // Asked for the entry already shown, it keeps the panel, and with it the elements' state and
    // controls. Note that m_level is not changed here: this sets what is shown, not what is
    // remembered.
    if (m_panel && m_panel->GetTable() == entry) return true;
    BuildPanel(entry);
    return true;
}

// The level of the panel in place, which can differ from GetCurrentLevel between a wheel or drag
// step and the next SetLevel.
int CQelToolBoxSection::GetShownLevel() const
{
    return m_panel && m_panel->GetTable() ? m_panel->GetTable()->level : -1;
}

int CQelToolBoxSection::GetLevelWidth(int v)
{
    const QelToolboxLevel* entry = FindEntry(v);
    if (!entry) return 100;
    // Widths are remembered per entry, since measuring builds a whole panel. A stored width of 0
    // or less is not trusted and is measured again.
    const auto cached = m_widths.find(entry);
    if (cached != m_widths.end() && cached->second > 0) return cached->second;
    // A temporary panel is measured, so widths of other levels can be asked for without touching
    // the one on show. A level without groups counts as 100 wide, like a section without entries,
    // and is not remembered.
    CQelCommandPanel measure(this, m_bar, entry);
    if (measure.GetGroupCount() == 0) return 100;
    const int width = measure.CalcWidth();
    m_widths[entry] = width;
    return width;
}

// Returns what is left of the spare width after this section has taken its share. Without a panel
// nothing is taken; with the fit-levels style the panel is offered all of it and the user's own
// extra width plays no part.
int CQelToolBoxSection::GetSectionExtraWidth(int spare)
{
    if (!m_panel) return spare;
    if (m_bar && (m_bar->GetBarStyle() & CQelToolBox::kStyleFitLevels))
        return m_panel->DistributeExtraWidth(spare);
    // -1 means not read from the bar yet; a value still negative after the read is offered as 0.
    if (m_extraWidth == -1) m_extraWidth = m_bar ? m_bar->GetSavedSectionExtraWidth(m_sectionId) : 0;
    const int offered = std::max(m_extraWidth, 0);
    // DistributeExtraWidth returns what the panel could not use. With 50 spare, an extra width of
    // 30 and 10 handed back, 20 are used and 30 remain for the caller.
    const int left = m_panel->DistributeExtraWidth(offered);
    const int used = offered - left;
    // A panel that takes nothing makes the remembered width pointless, so it is reset and stored
    // as 0; otherwise it would spring back at a level that can grow.
    if (used <= 0 && m_extraWidth != 0) {
        m_extraWidth = 0;
        SaveExtraWidth(0);
    }
    return spare - std::max(used, 0);
}

// Without a bar the value lives only in the member and is lost with the section; the same holds
// for the extra width.
void CQelToolBoxSection::SaveLevel(int level)
{
    if (m_bar) m_bar->SetSavedSectionLevel(m_sectionId, level);
}

void CQelToolBoxSection::SaveExtraWidth(int width)
{
    if (m_bar) m_bar->SetSavedSectionExtraWidth(m_sectionId, width);
}

// ---------------------------------------------------------------------------
// Layout and painting

void CQelToolBoxSection::SetItemRect(const RECT& rect)
{
    // No SetLevel has come before, so there is no panel yet; one is built now because the placing
    // below needs it.
    if (!m_panel) BuildPanel(FindEntry(0));
    m_sectionRect = rect;
    if (ToolboxMode() == 1)
        m_captionRect = RECT{rect.left, rect.top, rect.left + QelSkinMetric(0x10054), rect.bottom};
    else
        m_captionRect = RECT{rect.left, rect.top, rect.right - 3, rect.top + QelSkinMetric(0x1002F)};
    // The grip is the last 3 pixels over the full height, and the top caption stops where it
    // begins. A section from 100 to 300 has its caption from 100 to 297 and its grip from 297 to
    // 300.
    m_gripRect = RECT{rect.right - 3, rect.top, rect.right, rect.bottom};
    if (m_panel) {
        // The panel's boxes float over the window the toolbox stands in now
        // (the frame, or the sliding toolbox window).
        m_panel->AttachControls(HostWindow());
        m_panel->SetItemRect(rect);
    }
}

void CQelToolBoxSection::Invalidate()
{
    if (HWND window = HostWindow()) InvalidateRect(window, &m_sectionRect, FALSE);
}

bool CQelToolBoxSection::HitTest(POINT point) const
{
    return QelToolBoxSectionImpl::Inside(m_sectionRect, point);
}

bool CQelToolBoxSection::ShowsCaptionBeyondWidth() const
{
    const QelToolboxLevel* shown = m_panel ? m_panel->GetTable() : nullptr;
    // Asks the entry on show, not the remembered level. The sliding form is left out because its
    // caption runs down the band and has no use for width past the section.
    return shown && (shown->flags & QEL_TOOLBOX_LEVEL_CAPTION_BEYOND) && ToolboxMode() != 1;
}

bool CQelToolBoxSection::IsNarrowerThanCaption() const
{
    return !m_caption.empty() && m_sectionRect.right - m_sectionRect.left < GetCaptionWidth();
}

COLORREF CQelToolBoxSection::CaptionBandColor() const
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    const COLORREF face = skin.GetColor(kSkinBarFace);
    // At step 0 the band has the bar's own face colour, and at kFadeSteps the full hot colour.
    return m_fadeStep > 0
               ? QelToolBoxSectionImpl::Mix(face, skin.GetColor(kSkinHotFace), m_fadeStep, kFadeSteps)
               : face;
}

COLORREF CQelToolBoxSection::CaptionTextColor() const
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    // At rest the caption is written in the disabled-text colour and reaches the normal text
    // colour only when the fade is complete, in step with the band.
    return QelToolBoxSectionImpl::Mix(skin.GetColor(kSkinDisabledText), skin.GetColor(kSkinText), m_fadeStep,
                                      kFadeSteps);
}

// The counterpart of Draw with captionByBar set: that call leaves the caption text out, and this
// one draws it, so it does not appear twice.
void CQelToolBoxSection::DrawCaptionBeyond(CHDrawCtx& ctx)
{
    if (m_caption.empty() || (m_captionState & kCaptionHidden) || m_captionRect.bottom <= m_captionRect.top)
        return;
    // The band goes on past the section as far as the caption needs, the
    // whole caption in it.
    RECT place = m_captionRect;
    const RECT margins = QelGetWindowMetricsMargins(30);
    // The right edge only ever moves outwards. With a section starting at 100, margins of 4 and a
    // caption of 90, the band must reach 198; if the caption rectangle already goes further, its
    // edge stays.
    place.right =
        std::max(place.right, LONG(m_sectionRect.left + margins.left + GetCaptionWidth() + margins.right));
    // Only the stretch past the caption rectangle is filled here, since Draw colours the part
    // inside it. The text below then spans both.
    ctx.FillRect(RECT{m_captionRect.right, place.top, place.right, place.bottom}, CaptionBandColor());
    QelGetSkinManager().DrawSectionCaption(ctx, place, m_caption.c_str(), CaptionTextColor(),
                                           QEL_SKIN_CAPTION_BEYOND);
}

void CQelToolBoxSection::Draw(CHDrawCtx& ctx, bool captionByBar)
{
    if (!ctx.NeedsDrawing(m_sectionRect)) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    // The pointer over the section lights its caption band, faded in.
    if (m_fadeStep > 0 && m_captionRect.bottom > m_captionRect.top)
        ctx.FillRect(m_captionRect, CaptionBandColor());
    if ((m_captionState & kCaptionHot) || (m_captionState & kCaptionPressed))
        ctx.FrameRect(m_captionRect, skin.GetColor(kSkinHotBorder));
    // In the sliding form the caption stands in a band on the left, its
    // text turned to run down the band, a line between it and the panel.
    const bool band = ToolboxMode() == 1;
    if (band)
        ctx.Line(int(m_captionRect.right) - 1, int(m_captionRect.top) + 6, int(m_captionRect.right) - 1,
                 int(m_captionRect.bottom) - 7, skin.GetColor(kSkinSeparator));
    if (!captionByBar && !m_caption.empty() && !(m_captionState & kCaptionHidden) &&
        m_captionRect.bottom > m_captionRect.top) {
        RECT place = m_captionRect;
        // Keeps the text clear of the dividing line, drawn one pixel inside the band's right edge.
        if (band) place.right -= 2;
        skin.DrawSectionCaption(ctx, place, m_caption.c_str(), CaptionTextColor(),
                                band ? QEL_SKIN_VERTICAL : 0u);
    }
    if (m_panel) m_panel->Draw(ctx);
    // The grip: a line between this section and the next.
    const bool active = (m_gripState & (kGripHot | kGripPressed)) != 0;
    // The line runs down the middle of the 3-pixel grip. Hot or pressed, it is longer as well as
    // thicker: in a grip from 0 to 90 it goes from 6 to 83 at rest and from 2 to 87 when active.
    const int x = int(m_gripRect.left) + 1;
    const int inset = active ? 2 : 6;
    ctx.Line(x, int(m_gripRect.top) + inset, x, int(m_gripRect.bottom) - inset - 1,
             skin.GetColor(active ? kSkinHotBorder : kSkinSeparator), active ? 2 : 1);
}

// ---------------------------------------------------------------------------
// Mouse

void CQelToolBoxSection::OnFadeTimer(void* context, UINT_PTR)
{
    // The timer hands back the section given to it in StartFade. StepFade returns false once the
    // fade has reached its end, and the timer is stopped here.
    auto* self = static_cast<CQelToolBoxSection*>(context);
    if (!self->StepFade()) self->m_fadeTimer.Stop();
}

// Used for fading in and out alike; the direction is read from m_hovered, so the caller must set
// that first. The tick count starts at 0 each time, even when a fade is already running.
void CQelToolBoxSection::StartFade()
{
    m_fadeTicks = 0;
    if (!HostWindow()) {
        // Without a window nothing is painted: the fade ends at once.
        m_fadeStep = m_hovered ? kFadeSteps : 0;
        return;
    }
    m_fadeTimer.Start(1, kFadeStepMs, &CQelToolBoxSection::OnFadeTimer, this);
}

bool CQelToolBoxSection::StepFade()
{
    ++m_fadeTicks;
    // Time is counted in ticks, not read from a clock, so late timer messages stretch the fade but
    // skip no step.
    const int elapsed = m_fadeTicks * int(kFadeStepMs);
    bool running = true;
    if (elapsed >= int(kFadeSteps * kFadeStepMs)) {
        m_fadeStep = m_hovered ? kFadeSteps : 0;
        running = false;
    } else {
        // If there were 8 steps of 20 ms, tick 3 would give 60 ms and step 3 when fading in, or 5
        // when fading out; tick 8 would reach 160 ms and end at 8 or 0. The step follows from the
        // ticks alone, not from the step shown before.
        const int step = (elapsed + 1) / int(kFadeStepMs);
        m_fadeStep = std::clamp(m_hovered ? step : kFadeSteps - step, 0, kFadeSteps);
    }
    Invalidate();
    return running;
}

bool CQelToolBoxSection::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    // A drag is handled before the test for the section's rectangle, because the pointer is often
    // outside the section while its edge is being pulled.
    if (m_dragging) {
        if (msg.message == WM_MOUSEMOVE && (msg.wParam & 0x1)) {
            DragTo(msg.x);
            return true;
        }
        // A move without the left button (bit 0x1) means the release went elsewhere; it ends the
        // drag just as the release itself does.
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            EndGripDrag();
            return true;
        }
    }
    if (!QelToolBoxSectionImpl::Inside(m_sectionRect, point)) return false;
    // The first message inside starts the hover; OnMouseLeave ends it. The flag keeps the fade
    // from starting again with every move.
    if (!m_hovered) {
        m_hovered = true;
        StartFade();
        Invalidate();
    }
    // When the bar fits the levels itself, the user can't size sections, so the grip below is
    // passed over and its place belongs to the panel.
    const bool fitting = m_bar && (m_bar->GetBarStyle() & CQelToolBox::kStyleFitLevels);
    if (m_captionState & kCaptionHasCommand) {
        if (QelToolBoxSectionImpl::Inside(m_captionRect, point)) {
            // The command runs only on a release that follows a press on this caption. The pressed
            // bit is cleared first, because SendMessageW returns only after the command has been
            // handled, which may take long or change the section.
            if (msg.message == WM_LBUTTONUP && (m_captionState & kCaptionPressed)) {
                SetCaptionState(kCaptionPressed, false);
                if (HWND window = HostWindow())
                    SendMessageW(window, WM_COMMAND, WPARAM(WORD(m_captionCommand)), 0);
            } else if (msg.message == WM_LBUTTONDOWN) {
                SetCaptionState(kCaptionPressed, true);
            } else if (msg.message == WM_MOUSEMOVE) {
                SetCaptionState(kCaptionHot, true);
                // The caption command's tip, as a button's.
                if (IsTooltipAllowed())
                    QelShowCommandTooltip(HostWindow(), m_captionCommand, m_captionRect, m_caption.c_str());
            }
            // Every message over a caption with a command ends here, so the panel, whose rectangle
            // also covers this place, does not see it.
            return true;
        }
        // Off the caption the press is forgotten too: sliding away within the section and back
        // before letting go does not run the command.
        SetCaptionState(kCaptionHot | kCaptionPressed, false);
    }
    if (!fitting && !(m_gripState & kGripDisabled)) {
        if (QelToolBoxSectionImpl::Inside(m_gripRect, point)) {
            // Reached only when no drag is under way, since the release that ends one is handled
            // at the top.
            if (msg.message == WM_LBUTTONUP) {
                SetGripState(kGripPressed, false);
            } else if (msg.message == WM_MOUSEMOVE) {
                SetGripState(kGripHot, true);
                ShowSkinCursor(kSkinCursorResize);
            } else if (msg.message == WM_LBUTTONDOWN) {
                // From here on, moves and the release go through the drag branch at the top,
                // wherever the pointer is.
                SetGripState(kGripPressed, true);
                BeginGripDrag();
            }
            return true;
        }
        LeaveGrip();
    }
    if (m_panel && m_panel->OnMouseMessage(msg)) return true;
    // The panel did not take the message. A tip left from a button or the caption is removed once
    // the pointer moves over a spot with no hot element.
    if (HWND window = HostWindow())
        if (msg.message == WM_MOUSEMOVE && !(m_panel && m_panel->GetHotElement()))
            QelSetWindowTooltip(window, nullptr);
    return false;
}

void CQelToolBoxSection::ForwardToPanel(int a, int b)
{
    if (m_panel) m_panel->ForwardToElements(a, b);
}

// The hover flag goes down before StartFade, which reads it to fade out. The hot and pressed marks
// of caption, grip and panel are dropped along with it.
void CQelToolBoxSection::OnMouseLeave()
{
    if (m_hovered) {
        m_hovered = false;
        StartFade();
        Invalidate();
    }
    SetCaptionState(kCaptionHot | kCaptionPressed, false);
    LeaveGrip();
    if (m_panel) m_panel->ClearHot();
}

void CQelToolBoxSection::LeaveGrip()
{
    // The pointer off the grip shows the arrow again (the resize shape was
    // set for the whole window).
    if ((m_gripState & kGripHot) && !m_dragging) ShowSkinCursor(0);
    // Clearing the bits changes only the grip's look. A running drag is held by m_dragging and
    // goes on, which is also why the cursor above is left alone then.
    SetGripState(kGripHot | kGripPressed, false);
}

void CQelToolBoxSection::ShowSkinCursor(int number)
{
    m_cursor = number;
    if (HWND window = HostWindow()) QelSetWindowCursor(window, QelGetSkinManager().GetCursor(number));
}

// Tips need the whole chain from bar to manager to frame site; if one link is missing, none is
// shown.
bool CQelToolBoxSection::IsTooltipAllowed() const
{
    IQelFrameBarManager* manager = m_bar ? m_bar->GetBarManager() : nullptr;
    IQelFrameSite* site = manager ? manager->GetFrameSite() : nullptr;
    return site && site->IsToolTipTracking();
}

void CQelToolBoxSection::OnMouseWheel(int delta)
{
    if (delta != 0) {
        // Only the sign of delta counts: up goes one level wider, down one narrower, however far
        // the wheel turned. At either end FindEntry gives null and the level stays.
        const QelToolboxLevel* entry = FindEntry(delta > 0 ? kNextLevel : kPreviousLevel);
        if (entry) {
            m_level = entry->level;
            SaveLevel(m_level);
            if (m_bar) m_bar->InvalidateSize();
        }
    }
    Invalidate();
    if (m_bar) m_bar->Invalidate();
}

void CQelToolBoxSection::BeginGripDrag()
{
    m_dragging = true;
    ShowSkinCursor(kSkinCursorResize);
}

void CQelToolBoxSection::EndGripDrag()
{
    m_dragging = false;
    ShowSkinCursor(0);
    SetGripState(kGripHot | kGripPressed, false);
}

void CQelToolBoxSection::DragTo(int x)
{
    const RECT before = m_sectionRect;
    // The natural width of the current level, without extra width. Right of left + a the user is
    // widening the section; otherwise a narrower level is looked for.
    const int a = GetLevelWidth(kCurrentLevel);
    if (x > m_sectionRect.left + a) {
        const QelToolboxLevel* next = FindEntry(kNextLevel);
        bool switched = false;
        if (next) {
            const int d = GetLevelWidth(next->level);
            // The next level comes once the pointer has passed the right edge by the difference of
            // the two widths. With a section from 100 to 180, a = 80 and d = 120, x must exceed
            // 220. The limit moves along with the right edge when extra width has already widened
            // the section.
            if (x > m_sectionRect.right + d - a) {
                m_level = next->level;
                SaveLevel(m_level);
                // The new level starts at its natural width; extra width pulled out for the old
                // one would make it jump further.
                m_extraWidth = 0;
                SaveExtraWidth(0);
                switched = true;
            }
        }
        if (!switched) {
            // Short of the next level, the pull becomes extra width. In the same section, x = 200
            // gives 200 - 100 - 80 + 20 = 40. GetSectionExtraWidth later offers this to the panel,
            // which takes what it can use.
            m_extraWidth = x - int(m_sectionRect.left) - a + 20;
            SaveExtraWidth(m_extraWidth);
        }
        // At the widest level the cursor shows when the panel can grow no
        // more; below it the section still grows (a limit shown at the
        // narrowest level does not stay on).
        if (!next)
            ShowSkinCursor(!m_panel || m_panel->AreAllElementsReady() ? kSkinCursorResizeLimit
                                                                      : kSkinCursorResize);
        else
            ShowSkinCursor(kSkinCursorResize);
    } else if (const QelToolboxLevel* previous = FindEntry(kPreviousLevel)) {
        const int f = GetLevelWidth(previous->level);
        // Whichever limit is met first switches down. With the right edge at 180 and a = 80, an f
        // of 50 gives limits of 150 and 160, so 20 pixels are enough; an f of 70 gives 170 and
        // 160, so 10 are enough.
        if (x < m_sectionRect.right + f - a || x < m_sectionRect.right - 20) {
            m_level = previous->level;
            SaveLevel(m_level);
            m_extraWidth = 0;
            SaveExtraWidth(0);
        }
        ShowSkinCursor(kSkinCursorResize);
    } else {
        // The narrowest level: no smaller one.
        ShowSkinCursor(kSkinCursorResizeLimit);
    }
    if (m_bar) {
        m_bar->InvalidateSize();
        m_bar->Invalidate();
    }
    // The bar may place the section anew within the calls above, through SetItemRect. Comparing
    // the edges before and after keeps command states from being refreshed on moves that changed
    // nothing.
    const RECT after = m_sectionRect;
    if (before.left != after.left || before.right != after.right)
        if (IQelFrameBarManager* manager = m_bar ? m_bar->GetBarManager() : nullptr)
            if (IQelFrameSite* site = manager->GetFrameSite()) site->RefreshCommandStates();
}

// ---------------------------------------------------------------------------

class CQelToolBoxSection::CaptionFace final : public CQelNotCounted<IQelCtrlItemCommandUI>
{
public:
    // The face keeps a plain pointer back and all its state lives in the section, which owns the
    // face and so outlives it.
    explicit CaptionFace(CQelToolBoxSection* section) : m_section(section) {}
    // All three accepted ids get the same pointer, and no reference is counted here. The output is
    // cleared before the id is checked, so a refused request leaves null.
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IQelCtrlItemCommandUI && iid != IID_IQelCtrlItemCommandUI2)
            return E_NOINTERFACE;
        *out = static_cast<IQelCtrlItemCommandUI*>(this);
        return S_OK;
    }
    HRESULT Enable(BOOL enable) override
    {
        // Disabling the caption hides it instead of greying it. The same bit is read back by
        // IsEnabled, by the drawing code and by the accessible object's child list.
        m_section->SetCaptionState(kCaptionHidden, !enable);
        return S_OK;
    }
    // A caption has no check mark; the call succeeds without effect so that a general command
    // update goes through.
    HRESULT SetCheck(int) override { return S_OK; }
    HRESULT SetText(const WCHAR* text) override
    {
        // Null is taken as an empty caption. Only the text changes here; no repaint or new layout
        // is asked for.
        m_section->m_caption = text ? text : u"";
        return S_OK;
    }
    int GetData() override { return m_section->m_captionValue; }
    int GetImageId() override { return m_section->m_captionCommand; }
    BOOL IsEnabled() override { return (m_section->m_captionState & kCaptionHidden) ? FALSE : TRUE; }
    const WCHAR* GetText() override { return m_section->m_caption.c_str(); }
    HRESULT SetData(int value) override
    {
        m_section->m_captionValue = value;
        return S_OK;
    }

private:
    CQelToolBoxSection* m_section;
};

IQelCtrlItemCommandUI* CQelToolBoxSection::GetCaptionFace()
{
    // Made once and kept, because the caption item built in UpdateCommandUI is handed this
    // pointer.
    if (!m_captionFace) m_captionFace = std::make_unique<CaptionFace>(this);
    return m_captionFace.get();
}

void CQelToolBoxSection::UpdateCommandUI(IQelItemVisitor* visitor)
{
    // The caption first, then the panel's entries.
    if (visitor) {
        // The item is kept between updates and replaced only when SetCaptionCommand has changed
        // the command id it was built with.
        if (!m_captionItem || m_captionItem->GetCommandId() != m_captionCommand)
            m_captionItem = std::make_unique<CQelFaceItem>(m_captionCommand, GetCaptionFace());
        visitor->VisitItem(0, m_captionItem.get());
    }
    if (m_panel) m_panel->VisitItems(0, visitor);
}

// Gives access to the items of the panel on show only; other levels have no items while they are
// not built. The pointers are good until the panel is next replaced.
void CQelToolBoxSection::CollectItems(int id, std::vector<CQelFrameCtrlItem*>& out)
{
    if (m_panel) m_panel->CollectItems(id, out);
}

void CQelToolBoxSection::NotifyItems(void* source, int value)
{
    if (m_panel) m_panel->NotifyElements(source, value);
}

void CQelToolBoxSection::SetCustomizeMode(bool on)
{
    if (m_panel) m_panel->ResetState(on);
}

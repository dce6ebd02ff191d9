/*
 * Lays out, draws and runs the zoom controls of the status bar: a fit button, an edit box, a drop
 * arrow for the slider pop-up, and minus and plus buttons. Mouse input is tested against the
 * rectangles of SetRect, and a chosen zoom goes through ApplyZoom, which sends it to the owner's
 * window as a command. m_mode and m_zoom hold the zoom in force, while m_editText is what the box
 * shows. During typing m_editing is set and ShowZoom leaves the text alone, so code that ends
 * typing must clear m_editing before it calls ShowZoom.
 */
#include "frame/panes/status/zoompane.h"

#include "frame/controls/ctrlitem.h"
#include "frame/panes/status/statusbaraccessible.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelZoomPaneImpl {

// The first wait and the later repeats are both started under this one id.
constexpr UINT kRepeatTimerId = 2;
// A keyboard at its default settings, when the desktop gives no repeat: a
// first wait of 750 ms, then a step every 50 + (31 - 30) * 11.3 ms.
constexpr UINT kRepeatDelay = 2 * 250 + 250;
// The 61.3 ms of the sum above, cut to whole milliseconds.
constexpr UINT kRepeatInterval = 61;
// The bounds put on the desktop's values, in milliseconds: a reported 0 becomes 1, and 9000
// becomes 5000.
constexpr UINT kRepeatShortest = 1;
constexpr UINT kRepeatLongest = 5000;

// These values are kept in m_hotPart and m_pressedPart, where -1 means no part, so a part must not
// be negative.
enum Part
{
    kPartQuick = 0,
    kPartEdit,
    kPartOut,
    kPartIn,
    kPartDrop,
};

bool Inside(const RECT& r, int x, int y)
{
    // The right and bottom edges are outside. The minus and plus buttons share an edge, and a
    // point on it belongs to the plus button alone.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace QelZoomPaneImpl

QelZoomRepeatTiming QelZoomRepeatTimingOf(bool known, UINT delay, UINT interval)
{
    using namespace QelZoomPaneImpl;
    // Unknown timing ignores both numbers, which may be unset. Known timing of 500 and 30 ms
    // passes through unchanged.
    if (!known) return {kRepeatDelay, kRepeatInterval};
    return {std::clamp(delay, kRepeatShortest, kRepeatLongest),
            std::clamp(interval, kRepeatShortest, kRepeatLongest)};
}

CQelStatusZoomPane::CQelStatusZoomPane(CQelStatusBar* bar, const StatusPaneInfo& info)
    : CQelStatusPaneCtrl(bar, info)
{
    m_info.width += kExtraWidth;
    if (IQelStatusBarOwner* owner = Owner()) {
        const int strings[] = {kZoomOutTipString, kQuickTipString, kZoomInTipString};
        // The order is minus, quick, plus, and ShowToolTip picks the texts by these positions.
        // Each text is cut to 260 characters.
        for (size_t i = 0; i < std::size(strings); ++i)
            m_toolTips[i] = owner->LoadPaneString(strings[i]).substr(0, 260);
    }
    // The slider pop-up, made hidden once for the pane's life.
    auto popup = std::make_unique<CQelZoomSliderWnd>(this, bar ? bar->GetOwner() : nullptr);
    // When the window can't be made m_popup stays null and the pane works without it: OpenPopup
    // does nothing and modes are shown as percentages.
    if (popup->Create()) m_popup = std::move(popup);
    // This comes after the pop-up is made, because ZoomTextOf asks it for the names of modes.
    ShowZoom();
}

CQelStatusZoomPane::~CQelStatusZoomPane()
{
    // The timer's callback holds a bare pointer to this pane, so it must be stopped before the
    // pane's members go.
    m_repeat.Stop();
    // The pop-up was given this pane as well, so it is destroyed while the pane is still whole.
    m_popup.reset();
}

HRESULT CQelStatusZoomPane::QueryInterface(REFIID riid, void** ppv)
{
    // The face is a member of the pane and no reference is counted here, so it is good only for
    // the pane's life. Other ids, and a null ppv, go to the base class.
    if (ppv && riid == IID_IQelStatusZoomPaneUI) {
        *ppv = static_cast<IQelStatusZoomPaneUI*>(&m_zoomPaneUI);
        return S_OK;
    }
    return CQelStatusPaneCtrl::QueryInterface(riid, ppv);
}

void CQelStatusZoomPane::ShowToolTip(int part)
{
    using namespace QelZoomPaneImpl;
    IQelStatusBarOwner* owner = Owner();
    HWND window = owner ? owner->GetWindow() : nullptr;
    const std::u16string* tip = part == kPartOut     ? &m_toolTips[0]
                                : part == kPartQuick ? &m_toolTips[1]
                                : part == kPartIn    ? &m_toolTips[2]
                                                     : nullptr;
    const std::u16string shown = tip ? *tip : std::u16string();
    // Mouse moves come in a stream; the window is told only when the text changes, not for each
    // move over the same button.
    if (shown == m_shownTip) return;
    m_shownTip = shown;
    if (!window) return;
    // The edit box, the drop arrow and no part at all have no tip. They fall to the last
    // rectangle, and the null text takes the old tip away.
    const RECT area = part == kPartOut ? m_zoomOut : part == kPartQuick ? m_quick : m_zoomIn;
    QelSetWindowItemTooltip(window, shown.empty() ? nullptr : shown.c_str(), &area);
}

CQelZoomPaneAccessible* CQelStatusZoomPane::GetAccessible()
{
    // Made at the first request and owned by the pane; later calls return the same object.
    if (!m_accessible) m_accessible = std::make_unique<CQelZoomPaneAccessible>(this);
    return m_accessible.get();
}

int CQelStatusZoomPane::StepZoom(int zoom, int direction, int step, int minZoom, int maxZoom)
{
    // A step of zero or less would break the divisions below.
    step = std::max(step, 1);
    if (direction == 0) {
        // Going down lands on the next lower multiple of the step: with a step of 5, 103 becomes
        // 100 and 100 becomes 95. Only the lower limit is applied in this direction.
        zoom = zoom % step ? zoom - zoom % step : zoom - step;
        return std::max(zoom, minZoom);
    }
    // Going up lands on the next higher multiple: 103 becomes 105, and 100 becomes 105 too. At 398
    // with a limit of 400 the result stays at 400.
    zoom = step * (zoom / step) + step;
    return std::min(zoom, maxZoom);
}

void CQelStatusZoomPane::ShowZoom()
{
    // The text belongs to the user while typing; the zoom in force is written when typing ends.
    if (m_editing) return;
    m_editText = ZoomTextOf(m_mode, m_zoom).c_str();
}

std::u16string CQelStatusZoomPane::ZoomTextOf(int mode, int zoom) const
{
    // A mode of the pop-up's items (fitting the slide to the window) shows
    // the item's name; a percentage shows as one.
    if (m_popup && mode != QEL_ZOOM_MODE_PERCENT && m_popup->IsItemValue(mode))
        return m_popup->ZoomText(mode, zoom);
    // Also reached for a mode the pop-up does not list: a zoom of 100 then gives "100%".
    CQelStringW text;
    text.Format(u"%d%%", zoom);
    return text.GetString();
}

std::u16string CQelStatusZoomPane::GetZoomText()
{
    return m_editText.GetString();
}

int CQelStatusZoomPane::GetItemCount()
{
    // The records pointer carries no type of its own, so the cast holds only if the pane info was
    // filled with ZoomItemRecords.
    const auto* records = static_cast<const ZoomItemRecords*>(m_info.records);
    return records ? int(records->size()) : 0;
}

const ZoomItemRecord* CQelStatusZoomPane::GetItem(int index)
{
    const auto* records = static_cast<const ZoomItemRecords*>(m_info.records);
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index. The
    // pointer returned points into the list and is good while the list is unchanged.
    if (!records || index < 0 || size_t(index) >= records->size()) return nullptr;
    return &(*records)[size_t(index)];
}

void CQelStatusZoomPane::RuzuZoom(int mode, int zoom)
{
    if (m_editing) return;
    // Only the box's text changes, not m_mode or m_zoom, so the next ShowZoom brings the zoom in
    // force back.
    m_editText = ZoomTextOf(mode, zoom).c_str();
    if (m_bar) m_bar->InvalidatePane(m_rect);
}

void CQelStatusZoomPane::OpenPopup(WPARAM keyState)
{
    if (!m_popup || !m_bar || m_popup->IsShown()) return;
    IQelStatusBarOwner* owner = m_bar->GetOwner();
    // Opening the pop-up abandons the typing: the typed text is dropped, not applied.
    if (m_editing) {
        m_editing = false;
        m_selectAll = false;
        ShowZoom();
    }
    m_popup->Prepare(keyState);
    RECT origin{};
    // The pane's rectangle is relative to the owner's window, so the window's screen origin is
    // added: a window at left 100 and a pane at left 500 give 600. Without an owner the origin
    // stays 0.
    if (owner) origin = QelWindowScreenRect(owner->GetWindow());
    m_popup->Place(RECT{origin.left + m_rect.left, origin.top + m_rect.top, origin.left + m_rect.right,
                        origin.top + m_rect.bottom});
    m_popup->SetSliderValue(m_zoom);
    m_popup->SyncButtons();
    const SIZE size = m_popup->GetNeededSize();
    m_popup->LayOut(int(size.cx), int(size.cy));
    // Shown last, once the place, slider value, buttons and size are set, so that it comes up
    // finished.
    m_popup->Show();
    m_bar->InvalidatePane(m_rect);
}

void CQelStatusZoomPane::OnPopupHidden()
{
    IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr;
    // ApplyZoom sets m_applied, so the refresh is skipped when no zoom has been sent since the
    // pop-up last closed.
    if (m_applied && owner) owner->RefreshCommandStates();
    m_applied = false;
    // Nothing stays lit from before the pop-up; the next mouse move finds the hot part anew.
    m_hotPart = -1;
    if (m_bar) m_bar->InvalidatePane(m_rect);
    if (owner) owner->ReturnFocusToView();
}

void CQelStatusZoomPane::SetRect(const RECT& rect)
{
    m_rect = rect;
    // A band 20 pixels high across the middle (the whole rectangle when it
    // is lower).
    RECT band{};
    if (!CenterRectInRect(&band, int(rect.right - rect.left), 20, rect)) band = rect;
    const LONG top = band.top, bottom = band.bottom;
    m_quick = RECT{rect.left + 6, top, rect.left + 26, bottom};
    // In a pane from 0 to 200 the parts span 6-26 (quick), 31-130 (box), 128-143 (drop), 148-168
    // (minus) and 168-188 (plus). The box and the arrow share two pixels, which go to the box
    // because OnMouseMessage tests it first. The maximum gives a narrow pane an empty box instead
    // of a reversed one.
    m_edit = RECT{rect.left + 31, top, std::max(rect.left + 31, rect.right - 70), bottom - 1};
    m_drop = RECT{rect.right - 72, top, rect.right - 57, bottom - 1};
    m_zoomOut = RECT{rect.right - 52, top, rect.right - 32, bottom};
    m_zoomIn = RECT{rect.right - 32, top, rect.right - 12, bottom};
}

void CQelStatusZoomPane::DrawContent(CHDrawCtx& ctx, const RECT&, DWORD)
{
    using namespace QelZoomPaneImpl;
    const CHDSSkinManager& skin = QelGetSkinManager();
    // A part can be hot and pressed at once, so the two flags are combined.
    auto face = [&](int part) {
        DWORD state = 0;
        if (m_hotPart == part) state |= QEL_SKIN_HOT;
        if (m_pressedPart == part) state |= QEL_SKIN_PRESSED;
        return state;
    };
    // The quick button: a frame around a smaller frame (the fitted page).
    skin.DrawButton(ctx, m_quick, face(kPartQuick), nullptr, 0, nullptr);
    const COLORREF glyph = skin.GetColor(kSkinText);
    const LONG qx = (m_quick.left + m_quick.right) / 2, qy = (m_quick.top + m_quick.bottom) / 2;
    ctx.FrameRect(RECT{qx - 6, qy - 5, qx + 6, qy + 5}, glyph);
    ctx.FillRect(RECT{qx - 3, qy - 2, qx + 3, qy + 2}, glyph);
    // The edit box.
    skin.DrawPart(ctx, kSkinPartField, m_edit, 0);
    RECT text{m_edit.left + 3, m_edit.top + 1, m_edit.right - 3, m_edit.bottom - 1};
    // A selection covers the whole text or nothing, so one flag is enough. The highlight is as
    // wide as the measured text, but stops at the box's inner edge.
    if (m_editing && m_selectAll) {
        const SIZE size = ctx.MeasureText(m_editText.GetString(), QEL_FONT_BAR, QEL_DT_SINGLELINE);
        ctx.FillRect(
            RECT{text.left, text.top + 1, std::min(text.left + size.cx, text.right), text.bottom - 1},
            skin.GetColor(kSkinAccent));
        ctx.DrawText(m_editText.GetString(), text, QEL_FONT_BAR,
                     QEL_DT_SINGLELINE | QEL_DT_VCENTER | QEL_DT_NOPREFIX, skin.GetColor(kSkinAccentText));
    } else if (!m_editing && m_hotPart == kPartEdit) {
        // Under the pointer, the box takes the hot face and text.
        ctx.FillRect(RECT{m_edit.left + 2, m_edit.top + 2, m_edit.right - 3, m_edit.bottom - 2},
                     skin.GetColor(kSkinHotFace));
        ctx.DrawText(m_editText.GetString(), text, QEL_FONT_BAR,
                     QEL_DT_SINGLELINE | QEL_DT_VCENTER | QEL_DT_NOPREFIX, skin.GetColor(kSkinHotText));
    } else {
        ctx.DrawText(m_editText.GetString(), text, QEL_FONT_BAR,
                     QEL_DT_SINGLELINE | QEL_DT_VCENTER | QEL_DT_NOPREFIX, skin.GetColor(kSkinText));
    }
    if (m_editing && !m_selectAll) {
        // The caret after the text before it.
        const CQelStringW before = m_editText.Left(std::clamp(m_caret, 0, m_editText.GetLength()));
        const SIZE size = ctx.MeasureText(before.GetString(), QEL_FONT_BAR, QEL_DT_SINGLELINE);
        // A long text would push the caret out of the box; the limit keeps its one pixel inside.
        const LONG x = std::min(text.left + size.cx + 1, text.right - 1);
        ctx.FillRect(RECT{x, text.top + 2, x + 1, text.bottom - 2}, skin.GetColor(kSkinText));
    }
    // m_pressedPart is set for the minus and plus buttons only, so the arrow takes its pressed
    // look from the open pop-up.
    skin.DrawGlyph(ctx, m_drop, kSkinGlyphDropArrow,
                   face(kPartDrop) | (IsPopupShown() ? QEL_SKIN_PRESSED : 0));
    skin.DrawGlyph(ctx, m_zoomOut, kSkinGlyphMinus, face(kPartOut));
    skin.DrawGlyph(ctx, m_zoomIn, kSkinGlyphPlus, face(kPartIn));
}

bool CQelStatusZoomPane::ApplyZoom(int mode, int zoom)
{
    IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr;
    if (!owner) return false;
    // The limits themselves are allowed, and modes other than a percentage skip the test. A
    // refusal puts the zoom in force back into the box and tells the owner the limits.
    if (mode == QEL_ZOOM_MODE_PERCENT && (zoom < owner->GetMinZoom() || zoom > owner->GetMaxZoom())) {
        ShowZoom();
        owner->OnZoomRefused(owner->GetMinZoom(), owner->GetMaxZoom());
        return false;
    }
    // Set before the send, because SendMessageW returns only after the owner's handler has run,
    // and the flag must already stand if the pop-up closes during it.
    m_applied = true;
    // The low word carries the mode and the high word the zoom, each cut to 16 bits. The result is
    // not looked at, so true means sent, not accepted.
    SendMessageW(owner->GetWindow(), GetStatusPaneCommandMessage(), WPARAM(m_info.id),
                 LPARAM(MAKELPARAM(WORD(mode), WORD(zoom))));
    return true;
}

int CQelStatusZoomPane::Step(int direction)
{
    IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr;
    // Without an owner the pane still steps, from 10 to 400 by 5, but ApplyZoom then sends
    // nothing.
    const int minZoom = owner ? owner->GetMinZoom() : 10;
    const int maxZoom = owner ? owner->GetMaxZoom() : 400;
    const int step = owner ? owner->GetZoomStep(direction) : 5;
    // The pane takes the new zoom at once instead of waiting for the owner, so repeated steps go
    // on from it: 100, 105, 110.
    m_zoom = StepZoom(m_zoom, direction, step, minZoom, maxZoom);
    m_mode = QEL_ZOOM_MODE_PERCENT;
    ShowZoom();
    if (m_bar) m_bar->InvalidatePane(m_rect);
    ApplyZoom(QEL_ZOOM_MODE_PERCENT, m_zoom);
    return m_zoom;
}

void CQelStatusZoomPane::SetZoom(int mode, int zoom)
{
    // An item's mode at a zoom outside the limits is not shown.
    IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr;
    if (owner && m_popup && m_popup->IsItemValue(mode) &&
        (zoom < owner->GetMinZoom() || zoom > owner->GetMaxZoom()))
        return;
    // An unchanged zoom costs no redraw, so this may be called often.
    if (mode == m_mode && zoom == m_zoom) return;
    m_mode = mode;
    m_zoom = zoom;
    // During typing the new values are kept but the box is not touched; they appear when typing
    // ends.
    ShowZoom();
    if (m_bar) m_bar->InvalidatePane(m_rect);
}

void CQelStatusZoomPane::OnRepeat(void* context, UINT_PTR)
{
    auto* pane = static_cast<CQelStatusZoomPane*>(context);
    // The release may never reach the pane, for example when the button goes up elsewhere. The
    // high bit tells whether it is still down, so the repeat ends in either case.
    if (!(GetKeyState(VK_LBUTTON) & 0x8000)) {
        pane->StopRepeat();
        return;
    }
    if (!pane->m_repeatStarted) {
        // After the first wait: the repeat interval.
        pane->m_repeatStarted = true;
        // The timer has been running with the first wait; it is started again once with the
        // shorter interval, and this tick still makes its step below.
        pane->m_repeat.Start(QelZoomPaneImpl::kRepeatTimerId, pane->m_repeatInterval,
                             &CQelStatusZoomPane::OnRepeat, pane);
    }
    pane->Step(pane->m_repeatDirection);
}

void CQelStatusZoomPane::StartRepeat(int direction)
{
    m_repeatDirection = direction;
    m_repeatStarted = false;
    // Set before Step, whose redraw then shows the button pressed.
    m_pressedPart = direction == 0 ? QelZoomPaneImpl::kPartOut : QelZoomPaneImpl::kPartIn;
    // The press itself makes the first step. With the default timing the next ones are due after
    // about 750, 811 and 872 ms.
    Step(direction);
    // The desktop's keyboard repeat, read at each press so that a change of
    // the desktop's settings counts at once.
    // The call fills delay and interval: it runs before they are read.
    UINT delay = 0, interval = 0;
    const bool known = QelGetKeyboardRepeat(&delay, &interval) != FALSE;
    const QelZoomRepeatTiming timing = QelZoomRepeatTimingOf(known, delay, interval);
    // Kept for OnRepeat, which needs it after the first wait.
    m_repeatInterval = timing.interval;
    m_repeat.Start(QelZoomPaneImpl::kRepeatTimerId, timing.firstWait, &CQelStatusZoomPane::OnRepeat, this);
}

void CQelStatusZoomPane::StopRepeat()
{
    m_repeat.Stop();
    // This runs on each button release over the pane, so the redraw and the return of the focus
    // happen only when a button was held.
    if (m_pressedPart >= 0) {
        m_pressedPart = -1;
        if (m_bar) m_bar->InvalidatePane(m_rect);
        if (IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr) owner->ReturnFocusToView();
    }
}

bool CQelStatusZoomPane::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    using namespace QelZoomPaneImpl;
    const int x = msg.x, y = msg.y;
    int part = -1;
    if (Inside(m_quick, x, y))
        part = kPartQuick;
    else if (Inside(m_edit, x, y))
        part = kPartEdit;
    else if (Inside(m_zoomOut, x, y))
        part = kPartOut;
    else if (Inside(m_zoomIn, x, y))
        part = kPartIn;
    else if (Inside(m_drop, x, y))
        part = kPartDrop;
    // Message 0x02A3 counts as the pointer being over no part: the hot look and the tip are
    // cleared.
    if (msg.message == WM_MOUSEMOVE || msg.message == 0x02A3) {
        const int hot = msg.message == WM_MOUSEMOVE ? part : -1;
        if (hot != m_hotPart) {
            m_hotPart = hot;
            if (m_bar) m_bar->InvalidatePane(m_rect);
        }
        ShowToolTip(hot);
        return false;
    }
    if (msg.message == WM_LBUTTONUP) {
        // Stopped before the part matters, so a press ends even if the pointer has slid off the
        // button.
        StopRepeat();
        return part >= 0;
    }
    // The second press of a double click counts as a press of its own, so fast clicking loses no
    // step.
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONDBLCLK) return false;
    switch (part) {
    case kPartQuick:
        // Typing is ended first; otherwise ShowZoom would leave the typed text standing over the
        // new zoom.
        KillFocus();
        // The pop-up's quick item names the mode; the view's fit without one.
        ApplyZoom(m_popup && m_popup->GetQuickValue() ? m_popup->GetQuickValue() : QEL_ZOOM_MODE_FIT, m_zoom);
        return true;
    case kPartDrop: {
        // The keys held with the press: the message's flags, and the
        // keyboard's state where the window system's press carries none.
        WPARAM keys = msg.wParam;
        // The bits are added with OR, so a key the message already reports does no harm. KillFocus
        // is not called here, as OpenPopup ends the typing itself.
        if (GetKeyState(VK_CONTROL) & 0x8000) keys |= 0x8;
        if (GetKeyState(VK_SHIFT) & 0x8000) keys |= 0x4;
        OpenPopup(keys);
        return true;
    }
    case kPartOut:
    case kPartIn:
        KillFocus();
        StartRepeat(part == kPartOut ? 0 : 1);
        return true;
    case kPartEdit:
        // A press in the box while typing puts the caret at the nearest
        // place between two characters.
        if (m_editing) {
            // A press during typing drops the selection. When the box is not being typed in, the
            // press is only taken here, and OnClick starts the typing.
            m_selectAll = false;
            m_caret = CaretFromX(x);
            if (m_bar) m_bar->InvalidatePane(m_rect);
        }
        return true;
    default:
        return false;
    }
}

int CQelStatusZoomPane::CaretFromX(int x) const
{
    // The same 3 pixels as the text's left edge in DrawContent; the two must stay equal or the
    // caret lands beside the pointer.
    const LONG left = m_edit.left + 3;
    int best = 0;
    LONG bestDistance = LONG(0x7FFFFFFF);
    // The length itself is included, as the caret may stand after the last character.
    for (int i = 0; i <= m_editText.GetLength(); ++i) {
        const CQelStringW before = m_editText.Left(i);
        const LONG at = left + QelMeasureUiText(before.GetString(), QEL_FONT_BAR, QEL_DT_SINGLELINE).cx;
        const LONG distance = at > x ? at - x : x - at;
        // On a tie the earlier place wins: with places at 10 and 16, a press at 13 gives the one
        // at 10.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void CQelStatusZoomPane::OnClick(int x, int y)
{
    if (m_editing || !QelZoomPaneImpl::Inside(m_edit, x, y)) return;
    if (IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr) owner->BeginPaneKeyboardEntry();
    m_editing = true;
    // The first digit typed therefore replaces the whole text, the "%" included.
    m_selectAll = true;
    if (m_bar) m_bar->InvalidatePane(m_rect);
}

void CQelStatusZoomPane::KillFocus()
{
    // Hidden even when nothing is being typed. Typed text is then given up without being applied.
    if (m_popup) m_popup->Hide();
    if (!m_editing) return;
    m_editing = false;
    m_selectAll = false;
    ShowZoom();
    if (m_bar) m_bar->InvalidatePane(m_rect);
}

bool CQelStatusZoomPane::OnKeyMessage(UINT message, WPARAM key, LPARAM)
{
    if (IsPopupShown()) return m_popup->OnKey(message, key);
    // While typing, messages other than a key press are claimed but do nothing; otherwise they are
    // left to others.
    if (!m_editing || message != WM_KEYDOWN) return m_editing;
    const int vk = int(key);
    if (vk == VK_UP || vk == VK_DOWN) {
        // The arrow keys in the edit box open the pop-up.
        OpenPopup(0);
        return true;
    }
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int digit = -1;
    // The codes of the digit row equal the characters '0' to '9', and with Shift they are signs.
    // The number pad below counts with or without Shift.
    if (vk >= '0' && vk <= '9' && !shift) digit = vk - '0';
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) digit = vk - VK_NUMPAD0;
    const int length = m_editText.GetLength();
    m_caret = std::clamp(m_caret, 0, length);
    // Typing replaces a selected text.
    auto takeSelection = [&] {
        // The answer tells Backspace and Delete that removing the selection was their whole work.
        if (!m_selectAll) return false;
        m_editText = u"";
        m_caret = 0;
        m_selectAll = false;
        return true;
    };
    if (digit >= 0 || vk == VK_SPACE) {
        takeSelection();
        const WCHAR typed = digit >= 0 ? WCHAR(u'0' + digit) : WCHAR(u' ');
        std::u16string text = m_editText.GetString();
        // Overwriting keeps the length, so the limit of 6 characters applies to inserting only. At
        // the end of the text there is nothing to overwrite and the character is inserted.
        if (m_overwrite && m_caret < int(text.size())) {
            text[size_t(m_caret)] = typed;
            ++m_caret;
        } else if (text.size() < 6) {
            // A zoom has at most a few digits: the text never grows without
            // end.
            text.insert(size_t(m_caret), 1, typed);
            ++m_caret;
        }
        m_editText = text.c_str();
    } else if (vk == VK_BACK || vk == VK_DELETE) {
        if (!takeSelection()) {
            std::u16string text = m_editText.GetString();
            // In "150%" with the caret at 3, Backspace removes the 0 and moves the caret to 2,
            // while Delete removes the "%" and leaves it at 3. At the start Backspace gives -1 and
            // nothing happens.
            const int at = vk == VK_BACK ? m_caret - 1 : m_caret;
            if (at >= 0 && at < int(text.size())) {
                text.erase(size_t(at), 1);
                m_caret = at;
            }
            m_editText = text.c_str();
        }
    } else if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END) {
        // The caret moves; a selection ends at its start (Left, Home) or
        // its end (Right, End).
        if (m_selectAll) {
            m_selectAll = false;
            m_caret = (vk == VK_LEFT || vk == VK_HOME) ? 0 : length;
        } else if (vk == VK_LEFT) {
            m_caret = std::max(m_caret - 1, 0);
        } else if (vk == VK_RIGHT) {
            m_caret = std::min(m_caret + 1, length);
        } else {
            m_caret = vk == VK_HOME ? 0 : length;
        }
    } else if (vk == VK_INSERT) {
        // Ending the typing does not reset this, so the choice carries over to the next entry.
        m_overwrite = !m_overwrite;
    } else if (vk == VK_RETURN) {
        int number = 0;
        // Reading stops at the first character that is no digit, so "75%" gives 75. The cap keeps
        // the number from growing without end.
        for (int i = 0; i < m_editText.GetLength() && m_editText[i] >= u'0' && m_editText[i] <= u'9'; ++i)
            number = std::min(number * 10 + (m_editText[i] - u'0'), 100000);
        // Nothing typed (or the "%" alone) is no zoom: refused as one out of
        // range.
        if (m_editText.GetLength() == 0 || m_editText[0] < u'0' || m_editText[0] > u'9') number = 0;
        // Cleared before the command goes out, so that a SetZoom during it can already write to
        // the box.
        m_editing = false;
        m_selectAll = false;
        // The box shows the zoom in force again: the frame's answer to the
        // command, or the old zoom when the number was refused.
        ApplyZoom(QEL_ZOOM_MODE_PERCENT, number);
        ShowZoom();
        if (IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr) owner->ReturnFocusToView();
    } else if (vk == VK_ESCAPE) {
        KillFocus();
        if (IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr) owner->ReturnFocusToView();
    } else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9' && vk != '5') || vk == VK_OEM_PERIOD ||
               vk == VK_OEM_COMMA || vk == VK_OEM_MINUS) {
        // ("%", Shift+5, may follow the number and is passed over.)
        // A letter or a sign is no part of a zoom: the box keeps what it has
        // and says what it takes.
        if (IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr)
            owner->OnZoomRefused(owner->GetMinZoom(), owner->GetMaxZoom());
    }
    // Every other key is swallowed while typing.
    if (m_bar) m_bar->InvalidatePane(m_rect);
    return true;
}

/*
 * Lays out and draws a row of panes along the bottom of a frame window, passes mouse, key and
 * command-UI calls on to them, and shows a progress bar over their left part. SetPanes builds the
 * panes and loads their stored visibility; a change of width or visibility goes through
 * InvalidateSize to SetItemRect and LayOut, which give the panes the rectangles that Draw and the
 * hit tests use. SetProgress feeds the smoother on the interface thread while a second thread
 * ticks it and paints. The smoother and the finished pictures each have their own lock, and the
 * shown position is atomic.
 */
#include "frame/panes/status/statusbar.h"

#include "frame/controls/ctrlitem.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupitem.h"
#include "frame/panes/status/buttonpane.h"
#include "frame/panes/status/zoompane.h"
#include "platform/base/baselibrary.h"
#include "platform/base/log.h"
#include "platform/base/tickcount.h"
#include "platform/registry/registry.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/taskbar.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <system_error>

namespace QelStatusBarImpl {

constexpr int kGap = 3;
constexpr UINT kProgressTimerId = 1;
// The timer's period: the smoothing moves the bar about 20 times a second.
constexpr UINT kProgressPeriod = 51;

int PaneMargins()
{
    return 2 * QelSkinMetric(0x10051);
}

bool IsMarker(const StatusPaneInfo& info)
{
    return (info.kind & PANE_MARKER) != 0;
}

} // namespace QelStatusBarImpl

UINT GetStatusPaneCommandMessage()
{
    static const UINT id = RegisterWindowMessageW(u"HCWN_STATUS_PANE_COMMAND");
    return id;
}

// ---------------------------------------------------------------------------
// Pane controls

bool IQelStatusBarOwner::IsFrameDisabled()
{
    // A modal dialog of the program keeps the frame from taking input.
    HWND window = GetWindow();
    return QelIsDialogShown() || (window && !QelIsWindowEnabled(window));
}

CQelStatusPaneCtrl::CQelStatusPaneCtrl(CQelStatusBar* bar, const StatusPaneInfo& info)
    : m_bar(bar), m_info(info), m_visible(info.initiallyVisible == 1)
{}

HRESULT CQelStatusPaneCtrl::QueryInterface(REFIID riid, void** ppv)
{
    // The answer points to a member of the pane and no reference is added here, so it is good only
    // as long as the pane lives; SetPanes ends that life.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IQelCtrlItemCommandUI || riid == IID_IQelCtrlItemCommandUI2 ||
        riid == IID_IQelStatusPaneUI)
        *ppv = static_cast<IQelStatusPaneUI*>(&m_paneUI);
    return *ppv ? S_OK : E_NOINTERFACE;
}

IQelStatusBarOwner* CQelStatusPaneCtrl::Owner() const
{
    return m_bar ? m_bar->GetOwner() : nullptr;
}

// SendMessageW returns after the frame's handler has run, so a click is fully acted on before the
// mouse code goes on. The pane id travels in wParam, value in lParam; without a bar, owner or
// window nothing is sent and the result is 0.
LRESULT CQelStatusPaneCtrl::SendPaneCommand(LPARAM value)
{
    IQelStatusBarOwner* owner = Owner();
    HWND window = owner ? owner->GetWindow() : nullptr;
    return window ? SendMessageW(window, GetStatusPaneCommandMessage(), WPARAM(m_info.id), value) : 0;
}

void CQelStatusPaneCtrl::UpdateCommandUI(IQelItemVisitor* updater)
{
    if (IQelStatusBarOwner* owner = Owner()) owner->UpdatePaneUI(updater, GetPaneUI());
}

void CQelStatusPaneCtrl::SetVisible(bool visible)
{
    if (m_visible == visible) return;
    m_visible = visible;
    if (m_bar) {
        m_bar->InvalidateSize();
        m_bar->InvalidatePane(m_rect);
    }
}

// ---------------------------------------------------------------------------
// The text pane

CQelStatusTextPane::CQelStatusTextPane(CQelStatusBar* bar, const StatusPaneInfo& info)
    : CQelStatusPaneCtrl(bar, info)
{
    // Only the first record is used. The tooltip is cut to 260 UTF-16 units; the full image id is
    // kept for the comparison in SetImage, while its low 16 bits choose the bitmap. Without
    // records or an owner the pane gets neither tooltip nor image.
    const auto* records = static_cast<const StatusImageRecords*>(info.records);
    IQelStatusBarOwner* owner = Owner();
    if (!records || records->empty() || !owner) return;
    const StatusImageRecord& record = records->front();
    m_toolTip = owner->LoadPaneString(record.stringId).substr(0, 260);
    m_imageId = record.imageId;
    m_image = owner->LoadPaneBitmap(record.imageId & 0xFFFF);
}

CQelStatusTextPane::~CQelStatusTextPane()
{
    DropImages();
}

// The pane owns both bitmaps. The grey copy is made from m_image, so the two go together;
// otherwise a disabled pane would go on showing the old image. The cleared pointers let the
// destructor follow an earlier call.
void CQelStatusTextPane::DropImages()
{
    if (m_image) QelDeleteBitmap(m_image);
    if (m_disabledImage) QelDeleteBitmap(m_disabledImage);
    m_image = m_disabledImage = nullptr;
}

HRESULT CQelStatusTextPane::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv && riid == IID_IQelStatusTextPaneUI) {
        *ppv = static_cast<IQelStatusTextPaneUI*>(&m_textPaneUI);
        return S_OK;
    }
    return CQelStatusPaneCtrl::QueryInterface(riid, ppv);
}

void CQelStatusTextPane::Repaint()
{
    if (m_bar) m_bar->InvalidatePane(m_rect);
}

// Measures the text, plus the image while it is shown, and stores the width for LayOut; the
// margins are added there, not here. A text of 40 and an image of 16 give 56. True means that the
// width changed and the bar has been told. A width of 0 keeps the pane out of the layout.
bool CQelStatusTextPane::UpdateAutoWidth()
{
    if (!(m_info.kind & PANE_AUTOSIZE)) return false;
    LONG width = QelMeasureUiText(m_text.GetString(), QEL_FONT_BAR, QEL_DT_SINGLELINE).cx;
    SIZE image{};
    if (m_ruzuImage && m_image && QelGetBitmapSize(m_image, &image)) width += image.cx;
    if (width == m_info.width) return false;
    m_info.width = int32_t(width);
    if (m_bar) m_bar->InvalidateSize();
    return true;
}

// The result tells whether the width changed, not whether the text did: a pane of fixed width
// answers false for a new text too. The detail is replaced even when the text stays the same.
bool CQelStatusTextPane::SetText(const WCHAR* text, const WCHAR* detail)
{
    const WCHAR* now = text ? text : u"";
    bool changed = false;
    if (!m_text.IsEqual(now)) {
        m_text = now;
        changed = UpdateAutoWidth();
        Repaint();
    }
    // Without a detail text the text is its own detail (the pane menu shows
    // it after the pane's name).
    m_detail = detail ? detail : m_text.GetString();
    return changed;
}

void CQelStatusTextPane::SetChecked(int state)
{
    if (m_checked == state) return;
    m_checked = state;
    Repaint();
}

void CQelStatusTextPane::SetEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Repaint();
}

bool CQelStatusTextPane::SetRuzuImage(bool ruzu)
{
    if (m_ruzuImage == ruzu) return false;
    m_ruzuImage = ruzu;
    const bool changed = UpdateAutoWidth();
    Repaint();
    return changed;
}

// True for each new id, even when its bitmap is missing or the width stays; only a repeat of the
// current id gives false. The old bitmaps must go first, as the load overwrites m_image.
bool CQelStatusTextPane::SetImage(int bitmapId)
{
    if (bitmapId == m_imageId) return false;
    DropImages();
    m_imageId = bitmapId;
    // A missing bitmap leaves the pane without an image.
    if (IQelStatusBarOwner* owner = Owner()) m_image = owner->LoadPaneBitmap(bitmapId & 0xFFFF);
    UpdateAutoWidth();
    Repaint();
    return true;
}

HBITMAP CQelStatusTextPane::GetDrawnImage()
{
    if (!m_ruzuImage || !m_image) return nullptr;
    if (m_enabled) return m_image;
    // The grey copy, made once for the image it belongs to; the skin's
    // light grey (192, 192, 192) is its transparent colour.
    if (!m_disabledImage)
        m_disabledImage = QelMakeInactiveBitmap(m_image, QelGetSkinManager().GetColor(kSkinDisabledText),
                                                RGB(192, 192, 192));
    return m_disabledImage;
}

void CQelStatusTextPane::DrawContent(CHDrawCtx& ctx, const RECT& rect, DWORD state)
{
    RECT text = rect;
    const int margin = QelSkinMetric(0x10051);
    text.left += margin;
    text.right -= margin;
    if (HBITMAP image = GetDrawnImage()) {
        SIZE size{};
        if (QelGetBitmapSize(image, &size) && size.cx > 0 && size.cy > 0) {
            const LONG top = rect.top + (rect.bottom - rect.top - size.cy) / 2;
            const RECT place{text.left, top, text.left + size.cx, top + size.cy};
            ctx.DrawImage(QelStripImage{image, 0, int(size.cx), int(size.cy)}, place, false);
            text.left = place.right;
        }
    }
    QelGetSkinManager().DrawItemText(ctx, text, m_text.GetString(),
                                     (m_enabled ? 0 : QEL_SKIN_DISABLED) | (state & QEL_SKIN_HOT));
}

bool CQelStatusTextPane::OnKeyMessage(UINT, WPARAM, LPARAM)
{
    return true;
}

void CQelStatusTextPane::OnClick(int, int)
{
    SendPaneCommand(0);
}

const WCHAR* CQelStatusTextPane::GetToolTip()
{
    return m_info.id != 0 && !m_toolTip.empty() ? m_toolTip.c_str() : nullptr;
}

HRESULT CQelStatusTextPane::XTextPaneUI::SetChecked(int state)
{
    m_outer->SetChecked(state);
    return S_OK;
}

HRESULT CQelStatusTextPane::XTextPaneUI::SetEnabled(BOOL enabled)
{
    m_outer->SetEnabled(enabled != FALSE);
    return S_OK;
}

HRESULT CQelStatusTextPane::XTextPaneUI::SetRuzuImage(BOOL ruzu)
{
    return m_outer->SetRuzuImage(ruzu != FALSE) ? S_OK : S_FALSE;
}

HRESULT CQelStatusTextPane::XTextPaneUI::SetImage(int bitmapId)
{
    return m_outer->SetImage(bitmapId) ? S_OK : S_FALSE;
}

HRESULT CQelStatusTextPane::XTextPaneUI::SetText(const WCHAR* text, const WCHAR* detail)
{
    return m_outer->SetText(text, detail) ? S_OK : S_FALSE;
}

// ---------------------------------------------------------------------------
// Panes

CQelStatusBarPane::CQelStatusBarPane(CQelStatusBar* bar, const StatusPaneInfo& info) : m_bar(bar)
{
    // The kind is compared whole, not by bits, so a further flag on a zoom or button kind leads to
    // a text pane. Markers and fill panes get a text pane too: m_control is always set here, and
    // the other methods use it unchecked.
    if (info.kind == PANE_ZOOM)
        m_control = std::make_unique<CQelStatusZoomPane>(bar, info);
    else if (info.kind == PANE_BUTTONGROUP)
        m_control = std::make_unique<CQelStatusButtonPane>(bar, info);
    else
        m_control = std::make_unique<CQelStatusTextPane>(bar, info);
}

void CQelStatusBarPane::SetItemRect(const RECT& rect)
{
    m_rect = rect;
    m_control->SetRect(rect);
}

bool CQelStatusBarPane::HitTest(POINT point) const
{
    return m_laidOut && point.x >= m_rect.left && point.x < m_rect.right && point.y >= m_rect.top &&
           point.y < m_rect.bottom;
}

void CQelStatusBarPane::ModifyState(DWORD clear, DWORD set)
{
    const DWORD before = m_state;
    m_state = (m_state & ~clear) | set;
    if (before != m_state && m_bar) m_bar->InvalidatePane(m_rect);
}

DWORD CQelStatusBarPane::GetFaceState()
{
    // Only a pane with PANE_BUTTON, without PANE_FILL and without a bit of 0x700 shows a state.
    // Disabled stands alone: it hides hot, pressed and checked.
    const DWORD kind = Info().kind;
    if (!(kind & PANE_BUTTON) || (kind & PANE_FILL) || (kind & 0x700)) return 0;
    if (!m_control->IsEnabled()) return QEL_SKIN_DISABLED;
    DWORD state = 0;
    if (m_state & kHot) state |= QEL_SKIN_HOT;
    if (m_state & kPressed) state |= QEL_SKIN_PRESSED;
    if (m_control->GetChecked()) state |= QEL_SKIN_CHECKED;
    return state;
}

void CQelStatusBarPane::Draw(CHDrawCtx& ctx)
{
    if (!m_laidOut || m_rect.right <= m_rect.left) return;
    const DWORD state = GetFaceState();
    QelGetSkinManager().DrawPart(ctx, kSkinPartStatusPane, m_rect, state);
    // The clip keeps a long text or a tall image from running into the neighbouring panes; Restore
    // lifts it before the next pane draws.
    ctx.Save();
    ctx.Clip(m_rect);
    m_control->DrawContent(ctx, m_rect, state);
    ctx.Restore();
}

bool CQelStatusBarPane::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const bool on = HitTest(POINT{msg.x, msg.y});
    switch (msg.message) {
    // A move off the pane takes only the hot state, unless wParam is 1: in a WM_MOUSEMOVE that is
    // MK_LBUTTON alone, in a leave it is the mark set by CancelTracking. Then the press goes too,
    // and dragging off and back before the release makes no click.
    case WM_MOUSEMOVE:
    case 0x02A3: // WM_MOUSELEAVE
        if (on && msg.message == WM_MOUSEMOVE)
            ModifyState(0, kHot);
        else
            ModifyState(msg.wParam == 1 ? (kHot | kPressed) : kHot, 0);
        break;
    case WM_LBUTTONDOWN:
        if (on) ModifyState(0, kPressed);
        break;
    case WM_LBUTTONUP:
        if (on && (m_state & kHot) && (m_state & kPressed)) m_control->OnClick(msg.x, msg.y);
        ModifyState(kPressed, 0);
        break;
    // The second press of a double-click comes as this message instead of WM_LBUTTONDOWN, so it
    // clicks by itself. It ends with pressed cleared, so the release that follows does not click
    // again.
    case WM_LBUTTONDBLCLK:
        if (on) {
            ModifyState(0, kPressed | kHot);
            m_control->OnClick(msg.x, msg.y);
            ModifyState(kPressed, 0);
        }
        break;
    default:
        break;
    }
    // The control sees the message even when it falls outside the pane, and before the tooltip is
    // asked for: RelayToolTip then shows the tip that fits what the control made of it.
    const bool answer = m_control->OnMouseMessage(msg);
    RelayToolTip(msg, on);
    return answer;
}

// The bar sends each mouse message to all laid-out panes, but the tip belongs to the one window.
// m_toolTipShown lets a pane take away only a tip it has set, so panes that showed none leave it
// alone.
void CQelStatusBarPane::RelayToolTip(const CQelFrameItemMsg& msg, bool on)
{
    IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr;
    HWND window = owner ? owner->GetWindow() : nullptr;
    if (!window) return;
    const WCHAR* tip = m_control->GetToolTip();
    if (tip && on && msg.message == WM_MOUSEMOVE) {
        // The tip stands over the pane's rectangle.
        QelSetWindowItemTooltip(window, tip, &m_rect);
        m_toolTipShown = true;
    } else if (m_toolTipShown && (!on || msg.message == WM_MOUSELEAVE || !tip)) {
        QelSetWindowTooltip(window, nullptr);
        m_toolTipShown = false;
    }
}

// ---------------------------------------------------------------------------
// The bar

CQelStatusBar::CQelStatusBar(IQelStatusBarOwner* owner) : m_owner(owner) {}

// The thread uses the bar's members, so it must be joined before they go; destroying a std::thread
// that is still joinable would end the program.
CQelStatusBar::~CQelStatusBar()
{
    StopProgressThread();
    RemoveAllPanes();
}

int CQelStatusBar::GetBarHeight()
{
    return QelSkinMetric(0x10001);
}

// Each pane keeps its own copy of the record. The stored visibility is read before the final
// layout, so a pane that was hidden takes no room. A null infos or a count of 0 leaves the bar
// without panes.
void CQelStatusBar::SetPanes(const StatusPaneInfo* infos, int count)
{
    RemoveAllPanes();
    for (int i = 0; infos && i < count; ++i)
        m_panes.push_back(std::make_unique<CQelStatusBarPane>(this, infos[i]));
    SaveState(false);
    InvalidateSize();
}

void CQelStatusBar::RemoveAllPanes()
{
    m_panes.clear();
}

// Markers are passed over, so an id they share with a pane does not get in its way; hidden panes
// are found too. With equal ids the first pane wins. Callers take null as an unknown id and change
// nothing.
CQelStatusBarPane* CQelStatusBar::FindPane(int id)
{
    for (auto& pane : m_panes)
        if (pane->Info().id == id && !QelStatusBarImpl::IsMarker(pane->Info())) return pane.get();
    return nullptr;
}

// Not a mark for later: once the bar has a rectangle, the layout runs before this returns, and
// pane rectangles read earlier are out of date. Before the first SetItemRect only the flag falls.
void CQelStatusBar::InvalidateSize()
{
    m_layoutValid = false;
    if (m_layoutRect.right > m_layoutRect.left) SetItemRect(m_layoutRect);
}

void CQelStatusBar::Invalidate()
{
    if (m_owner && m_barRect.right > m_barRect.left) InvalidateRect(m_owner->GetWindow(), &m_barRect, FALSE);
}

void CQelStatusBar::InvalidatePane(const RECT& rect)
{
    if (m_owner && rect.right > rect.left) InvalidateRect(m_owner->GetWindow(), &rect, FALSE);
}

bool CQelStatusBar::HitTest(POINT point) const
{
    return point.x >= m_barRect.left && point.x < m_barRect.right && point.y >= m_barRect.top &&
           point.y < m_barRect.bottom;
}

// Lays out again only for another rectangle, a cleared flag or a change between maximised and not.
// The bar takes the bottom strip of rect: with 0 to 600 and a bar height of 22 its top is 578.
// LayOut reads m_layoutRect and m_barRect, so both are set before it runs.
void CQelStatusBar::SetItemRect(const RECT& rect)
{
    const int grip = QelSkinMetric(2), gripHeight = QelSkinMetric(3);
    const bool same = m_layoutRect.left == rect.left && m_layoutRect.top == rect.top &&
                      m_layoutRect.right == rect.right && m_layoutRect.bottom == rect.bottom;
    // A frame maximised or put back keeps or gives up the grip's width.
    const bool maximized = m_owner && m_owner->IsFrameMaximized();
    if (!(m_layoutValid && same && maximized == m_layoutMaximized)) {
        m_layoutMaximized = maximized;
        m_layoutRect = rect;
        m_layoutValid = true;
        m_barRect = rect;
        m_barRect.top = std::max<LONG>(rect.top, rect.bottom - GetBarHeight());
        LayOut();
        Invalidate();
    }
    m_gripRect = RECT{rect.right - grip, rect.bottom - gripHeight, rect.right, rect.bottom};
}

// Places the panes in passes: admission by priority, then the two groups from the outer edges
// inward, then the fill pane in what is left. The progress rectangle comes first, so a bar without
// panes has one too.
void CQelStatusBar::LayOut()
{
    using namespace QelStatusBarImpl;
    RECT client = m_barRect;
    client.top += 1; // the bar's top line
    const bool maximized = m_owner && m_owner->IsFrameMaximized();
    if (!maximized) client.right -= QelSkinMetric(2);
    // The progress bar covers the left part: all of a narrow bar, else 30
    // percent of it.
    m_progressRect = client;
    if (m_layoutRect.right - m_layoutRect.left > 249)
        m_progressRect.right = client.left + (client.right - client.left) * 30 / 100;
    // A running operation's smoothing thread paints at the new place from
    // its next turn (it takes the rectangle with the pictures).
    if (m_progressVisible) UpdateProgressPictures();
    if (m_panes.empty()) return;
    for (auto& pane : m_panes) {
        pane->SetLaidOut(false);
        pane->SetItemRect(RECT{});
    }
    // Admission by priority while room is left; the first pane that does
    // not fit ends the admission for good.
    LONG room = client.right - client.left;
    bool full = false;
    for (int priority = 1; priority <= 5 && !full; ++priority)
        for (auto& pane : m_panes) {
            const StatusPaneInfo& info = pane->Info();
            if (IsMarker(info) || info.priority != priority || !pane->Control()->IsVisible() ||
                info.width <= 0)
                continue;
            const LONG cost = info.width + kGap + ((info.kind & PANE_AUTOSIZE) ? PaneMargins() : 0);
            // At least one pixel must stay free. With 200 free, costs of 120 and 60 leave 80 and
            // then 20; a next cost of 20 would leave 0, so it is refused, and no later pane gets
            // in, however narrow.
            if (room - cost < 1) {
                full = true;
                break;
            }
            pane->SetLaidOut(true);
            room -= cost;
        }
    // Grouping and placement: the left group from the left edge, the right
    // group from the right edge (its last pane at the edge).
    std::vector<CQelStatusBarPane*> left, right;
    // A marker opens the group for the panes after it. An ordinary pane before the first marker,
    // or after one with another group number, loses its admission below.
    int group = 0;
    for (auto& pane : m_panes) {
        const StatusPaneInfo& info = pane->Info();
        if (IsMarker(info)) {
            group = info.group == 1 ? 1 : info.group == 2 ? 2 : 0;
            continue;
        }
        if (info.id == 0 || !pane->IsLaidOut() || (info.kind & PANE_FILL)) continue;
        if (group == 1)
            left.push_back(pane.get());
        else if (group == 2)
            right.push_back(pane.get());
        else
            pane->SetLaidOut(false);
    }
    auto widthOf = [](CQelStatusBarPane* pane) {
        const StatusPaneInfo& info = pane->Info();
        return LONG(info.width) + ((info.kind & (PANE_AUTOSIZE | PANE_MARGINS)) ? PaneMargins() : 0);
    };
    LONG x = client.left;
    for (CQelStatusBarPane* pane : left) {
        pane->SetItemRect(RECT{x, client.top, x + widthOf(pane), client.bottom});
        x = pane->GetItemRect().right + kGap;
    }
    LONG boundary = std::max<LONG>(client.right, x);
    // Taken from the last pane backwards: with a boundary of 984 and widths of 50 and 60, the last
    // stands from 924 to 984 and the one before it from 871 to 921.
    for (auto it = right.rbegin(); it != right.rend(); ++it) {
        (*it)->SetItemRect(RECT{boundary - widthOf(*it), client.top, boundary, client.bottom});
        boundary = (*it)->GetItemRect().left - kGap;
    }
    // The fill pane needs no admission and comes last, as x and boundary are final only now; the
    // gaps beside the groups are already taken off. When nothing is left the maximum makes the
    // rectangle empty, and CQelStatusBarPane::Draw skips it.
    for (auto& pane : m_panes)
        if (!IsMarker(pane->Info()) && (pane->Info().kind & PANE_FILL)) {
            pane->SetLaidOut(true);
            pane->SetItemRect(RECT{x, client.top, std::max(x, boundary), client.bottom});
        }
}

void CQelStatusBar::Draw(CHDrawCtx& ctx)
{
    using namespace QelStatusBarImpl;
    if (m_barRect.right <= m_barRect.left || m_barRect.bottom <= m_barRect.top ||
        !ctx.NeedsDrawing(m_barRect))
        return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    skin.DrawPart(ctx, kSkinPartStatusBar, m_barRect, 0);
    bool leftSeparators = false, rightSeparators = false;
    const RECT* last = nullptr;
    bool drawnSinceMarker = false;
    const COLORREF line = skin.GetColor(kSkinSeparator);
    auto separator = [&](LONG x) {
        ctx.FillRect(RECT{x + 1, m_barRect.top + 4, x + 2, m_barRect.bottom - 3}, line);
    };
    for (auto& pane : m_panes) {
        const StatusPaneInfo& info = pane->Info();
        // The line after the left group waits for the next marker, because only then is the
        // group's last pane known; drawnSinceMarker leaves it out for a group with no pane on the
        // bar.
        if (IsMarker(info)) {
            if (leftSeparators && drawnSinceMarker && last) separator(last->right);
            leftSeparators = info.group == 1 && (info.kind & PANE_SEPARATORS);
            rightSeparators = info.group == 2 && (info.kind & PANE_SEPARATORS);
            drawnSinceMarker = false;
            continue;
        }
        if (!pane->IsLaidOut()) continue;
        // The message pane (width 0) stretches between the groups: the left
        // group's end separator stays after the group's last pane.
        if (info.width > 0) {
            last = &pane->GetItemRect();
            drawnSinceMarker = true;
            if (rightSeparators) {
                separator(last->left - kGap);
                rightSeparators = false;
            }
        }
        pane->Draw(ctx);
    }
    if (!(m_owner && m_owner->IsFrameMaximized())) skin.DrawPart(ctx, kSkinPartSizeGrip, m_gripRect, 0);
    if (m_progressVisible && m_progressPos.load() > 0)
        DrawProgressBar(ctx, m_progressRect, m_progressPos.load());
}

void CQelStatusBar::CancelTracking()
{
    // A leave with wParam 1 takes the hot and the pressed state away.
    CQelFrameItemMsg leave;
    leave.window = m_owner ? m_owner->GetWindow() : nullptr;
    leave.message = WM_MOUSELEAVE;
    leave.wParam = 1;
    leave.hasPoint = false;
    for (auto& pane : m_panes)
        if (pane->IsLaidOut() && !QelStatusBarImpl::IsMarker(pane->Info())) pane->OnMouseMessage(leave);
}

bool CQelStatusBar::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    bool handled = false;
    // Each pane is called before handled is looked at; with the operands the other way round,
    // panes after the first taker would miss the message, and one the pointer has left could stay
    // hot.
    for (auto& pane : m_panes)
        if (pane->IsLaidOut() && !QelStatusBarImpl::IsMarker(pane->Info()))
            handled = pane->OnMouseMessage(msg) || handled;
    const POINT point{msg.x, msg.y};
    const bool onGrip = point.x >= m_gripRect.left && point.x < m_gripRect.right &&
                        point.y >= m_gripRect.top && point.y < m_gripRect.bottom;
    HWND frame = m_owner ? m_owner->GetWindow() : nullptr;
    if (onGrip && frame && !m_owner->IsFrameMaximized()) {
        if ((msg.message == WM_MOUSEMOVE && !GetCapture()) || msg.message == WM_LBUTTONDBLCLK)
            QelSetWindowCursor(frame, QelStandardCursor(QEL_IDC_SIZENWSE));
        if (msg.message == WM_LBUTTONDOWN) {
            // The window system sizes the frame from its bottom-right
            // corner while the button is held.
            QelSetWindowCursor(frame, QelStandardCursor(QEL_IDC_SIZENWSE));
            RECT origin{};
            // The drag wants screen coordinates, while the message counts from the frame's corner,
            // so the frame's origin is added. Without an origin no drag starts, but the press
            // still counts as taken.
            if (QelGetWindowScreenRect(frame, &origin))
                QelBeginWindowResizeDrag(frame, QEL_HTBOTTOMRIGHT,
                                         POINT{origin.left + msg.x, origin.top + msg.y});
            return true;
        }
    }
    if (msg.message == WM_RBUTTONDOWN && HitTest(point)) {
        OpenPaneMenu(msg.x, msg.y);
        return true;
    }
    return handled || (HitTest(point) && msg.message != WM_MOUSEMOVE);
}

// The item id is kPaneMenuFirst plus the pane's index in m_panes, markers and fill panes counted:
// with a marker at 0 the next pane has kPaneMenuFirst + 1. OnPaneMenuCommand subtracts again, so
// the row must not change between the two. Hidden panes are listed unchecked, so that they can be
// shown again.
void CQelStatusBar::BuildPaneMenu(CQelMenu& menu)
{
    bool firstMarker = true;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const StatusPaneInfo& info = m_panes[i]->Info();
        if (QelStatusBarImpl::IsMarker(info)) {
            if (!firstMarker) menu.AppendSeparator();
            firstMarker = false;
            continue;
        }
        if (info.kind & PANE_FILL) continue;
        CQelStatusPaneCtrl* control = m_panes[i]->Control();
        std::u16string label = m_owner ? m_owner->LoadPaneString(info.id) : std::u16string();
        label += u"\t";
        if (const WCHAR* detail = control->GetDetailText()) label += detail;
        menu.AppendItem(int(kPaneMenuFirst + i), label, control->IsVisible() ? QEL_MF_CHECKED : 0u);
    }
}

bool CQelStatusBar::OpenPaneMenu(int x, int)
{
    if (!m_owner) return false;
    CQelMenu menu;
    BuildPaneMenu(menu);
    // Made afresh each time: the check marks follow the panes.
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
    CQelPopupItem* popup = QelAsPopupItem(item.get());
    if (!popup || !popup->BuildFromMenu(menu)) return false;
    // The popup has to outlive this call, so the bar keeps its item; the move hands over ownership
    // and leaves the object where it is, so popup stays valid. An earlier menu's item is released
    // here, not on the failures above.
    m_paneMenu = std::move(item);
    // The menu stands on the bar at the clicked x, bottom-aligned on the
    // bar's bottom edge and kept off the bar from that x on: it opens above
    // the bar (below it when the screen has no room above).
    const RECT origin = QelWindowScreenRect(m_owner->GetWindow());
    const POINT at{origin.left + x, origin.top + m_barRect.bottom};
    popup->SetBottomAlignedExclusion(
        RECT{at.x, origin.top + m_barRect.top, origin.left + m_barRect.right, origin.top + m_barRect.bottom});
    return m_owner->OpenPaneMenu(popup, at);
}

bool CQelStatusBar::OnPaneMenuCommand(UINT id)
{
    // The lower bound must be tested first: for a smaller id the unsigned subtraction would wrap
    // round. The index of a marker or fill pane is taken without effect.
    if (id < kPaneMenuFirst || id - kPaneMenuFirst >= m_panes.size()) return false;
    CQelStatusBarPane* pane = m_panes[id - kPaneMenuFirst].get();
    const StatusPaneInfo& info = pane->Info();
    if (!QelStatusBarImpl::IsMarker(info) && !(info.kind & PANE_FILL)) {
        CQelStatusPaneCtrl* control = pane->Control();
        control->SetVisible(!control->IsVisible());
        m_stateChanged = true;
        InvalidateSize();
        Invalidate();
    }
    return true;
}

bool CQelStatusBar::OnKeyMessage(UINT message, WPARAM key, LPARAM flags)
{
    bool taken = false;
    // Shift goes to each laid-out pane, not only to the one with the focus, as a button pane shows
    // another set of images while it is held. The call stands before the test of taken, so no pane
    // is skipped.
    for (auto& pane : m_panes) {
        if (!pane->IsLaidOut()) continue;
        CQelStatusPaneCtrl* control = pane->Control();
        if (control->HasFocus() || key == WPARAM(VK_SHIFT))
            taken = control->OnKeyMessage(message, key, flags) || taken;
    }
    return taken;
}

void CQelStatusBar::KillPaneFocus()
{
    for (auto& pane : m_panes)
        pane->Control()->KillFocus();
}

void CQelStatusBar::UpdateCommandUI(IQelItemVisitor* updater)
{
    UpdatePaneCommandUI(updater);
}

void CQelStatusBar::UpdatePaneCommandUI(IQelItemVisitor* updater)
{
    for (auto& pane : m_panes)
        if (pane->Info().id != 0) pane->Control()->UpdateCommandUI(updater);
}

bool CQelStatusBar::HasPaneFocus()
{
    for (auto& pane : m_panes)
        if (pane->Control()->HasFocus()) return true;
    return false;
}

// Saves or loads the visibility of the bar and its panes under the current user's key. A pane's
// value is named after its id in hexadecimal, such as PaneVisible_1A2 for 0x1A2, so it does not
// depend on the panes' order. On loading, a missing value leaves the visibility as it is, and a
// stored one shows the pane only if it is 1. A failed write does not stop the others.
void CQelStatusBar::SaveState(bool save)
{
    if (!m_owner) return;
    const std::u16string key =
        m_owner->GetRegistryRoot() + u"\\" + m_owner->GetToolbarSetName() + u"\\StatusBar";
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    bool written = true;
    if (save) {
        written = registry.WriteDwordValue(nullptr, u"Visible", m_visible ? 1 : 0) && written;
    } else {
        DWORD visible = 1;
        if (registry.GetDwordValue(nullptr, u"Visible", &visible)) m_visible = visible != 0;
    }
    for (auto& pane : m_panes) {
        const StatusPaneInfo& info = pane->Info();
        if (info.kind & (PANE_MARKER | PANE_FILL)) continue;
        char name[32];
        std::snprintf(name, sizeof name, "PaneVisible_%X", unsigned(info.id));
        std::u16string wide;
        for (const char* p = name; *p; ++p)
            wide.push_back(char16_t(*p));
        if (save) {
            written = registry.WriteDwordValue(nullptr, wide.c_str(), pane->Control()->IsVisible() ? 1 : 0) &&
                      written;
        } else {
            DWORD value = 0;
            if (registry.GetDwordValue(nullptr, wide.c_str(), &value))
                pane->Control()->SetVisible(value == 1);
        }
    }
    if (!written) QelLogWarning("status bar: the panes' visibility could not be saved in the settings");
    if (save && written) m_stateChanged = false;
}

void CQelStatusBar::SetPaneVisible(int id, bool visible)
{
    if (CQelStatusBarPane* pane = FindPane(id)) {
        // Taken before SetVisible, which lays out the bar: afterwards the pane may have another
        // rectangle or none.
        const RECT before = pane->GetItemRect();
        pane->Control()->SetVisible(visible);
        InvalidatePane(before);
    }
}

bool CQelStatusBar::IsPaneVisible(int id)
{
    CQelStatusBarPane* pane = FindPane(id);
    return pane && pane->Control()->IsVisible();
}

void CQelStatusBar::SetPaneChecked(int id, int state)
{
    if (CQelStatusBarPane* pane = FindPane(id)) {
        pane->Control()->SetChecked(state);
        InvalidatePane(pane->GetItemRect());
    }
}

int CQelStatusBar::GetPaneChecked(int id)
{
    CQelStatusBarPane* pane = FindPane(id);
    return pane ? pane->Control()->GetChecked() : 0;
}

void CQelStatusBar::SetPaneEnabled(int id, bool enabled)
{
    if (CQelStatusBarPane* pane = FindPane(id)) {
        pane->Control()->SetEnabled(enabled);
        InvalidatePane(pane->GetItemRect());
    }
}

bool CQelStatusBar::IsPaneEnabled(int id)
{
    CQelStatusBarPane* pane = FindPane(id);
    return pane && pane->Control()->IsEnabled();
}

void CQelStatusBar::SetPaneRuzuImage(int id, bool ruzu)
{
    if (CQelStatusBarPane* pane = FindPane(id)) {
        pane->Control()->SetRuzuImage(ruzu);
        InvalidatePane(pane->GetItemRect());
    }
}

int CQelStatusBar::IsPaneRuzuImage(int id)
{
    CQelStatusBarPane* pane = FindPane(id);
    return pane ? pane->Control()->IsRuzuImage() : 0;
}

void CQelStatusBar::SetPaneImage(int id, int bitmapId)
{
    if (CQelStatusBarPane* pane = FindPane(id)) {
        pane->Control()->SetImage(bitmapId);
        InvalidatePane(pane->GetItemRect());
    }
}

int CQelStatusBar::GetPaneImage(int id)
{
    CQelStatusBarPane* pane = FindPane(id);
    return pane ? pane->Control()->GetImage() : 0;
}

void CQelStatusBar::SetPaneText(int id, const WCHAR* text, const WCHAR* detail)
{
    if (CQelStatusBarPane* pane = FindPane(id)) {
        pane->Control()->SetText(text, detail);
        // Read after SetText: a pane that sizes itself to its text may have moved.
        InvalidatePane(pane->GetItemRect());
    }
}

// Finds its pane by kind, not by id, and stops at the first fill pane. The comparison comes before
// SetText, since the old pointer may lead to the very text that SetText replaces. Null counts as
// empty.
void CQelStatusBar::SetMessageText(const WCHAR* text)
{
    for (auto& pane : m_panes)
        if (!QelStatusBarImpl::IsMarker(pane->Info()) && (pane->Info().kind & PANE_FILL)) {
            const WCHAR* before = pane->Control()->GetText();
            const bool changed = !before || std::u16string(before) != std::u16string(text ? text : u"");
            pane->Control()->SetText(text, text);
            if (changed) InvalidatePane(pane->GetItemRect());
            return;
        }
}

const WCHAR* CQelStatusBar::GetPaneText(int id)
{
    CQelStatusBarPane* pane = FindPane(id);
    return pane ? pane->Control()->GetText() : nullptr;
}

const WCHAR* CQelStatusBar::GetPaneDetailText(int id)
{
    CQelStatusBarPane* pane = FindPane(id);
    return pane ? pane->Control()->GetDetailText() : nullptr;
}

void CQelStatusBar::SetPaneZoom(int id, int mode, int zoom)
{
    if (CQelStatusBarPane* pane = FindPane(id)) pane->Control()->SetZoom(mode, zoom);
}

int CQelStatusBar::GetPaneZoom(int id)
{
    CQelStatusBarPane* pane = FindPane(id);
    return pane ? pane->Control()->GetZoom() : 0;
}

void CQelStatusBar::SetPaneButtonCheck(int id, int index, int state)
{
    if (CQelStatusBarPane* pane = FindPane(id)) pane->Control()->SetButtonCheck(index, state);
}

int CQelStatusBar::IsPaneButtonChecked(int id, int index)
{
    CQelStatusBarPane* pane = FindPane(id);
    return pane ? pane->Control()->IsButtonChecked(index) : 0;
}

// ---------------------------------------------------------------------------
// Progress

void CQelStatusBar::OnProgressTick(void* context, UINT_PTR)
{
    // The interface thread's share: the frame's disabled state for the
    // smoothing thread, and the bar's own painting follows the position.
    auto* bar = static_cast<CQelStatusBar*>(context);
    bar->m_frameDisabled.store(bar->m_owner && bar->m_owner->IsFrameDisabled());
    const int pos = bar->m_progressPos.load();
    if (pos != bar->m_timerPos) {
        bar->m_timerPos = pos;
        bar->InvalidatePane(bar->m_progressRect);
    }
}

void CQelStatusBar::ProgressTick(int64_t now)
{
    Tick(now, m_owner && m_owner->IsFrameDisabled());
}

void CQelStatusBar::Tick(int64_t now, bool frameDisabled)
{
    int pos = 0;
    {
        // Reports on the interface thread change the same record. The lock ends before the
        // painting, which takes m_pictureLock, so the two are not held together here.
        std::lock_guard<std::mutex> lock(m_smootherLock);
        // While a modal dialog keeps the frame from taking input the bar
        // stands still, and the time it stood does not count as the
        // operation's.
        if (frameDisabled) {
            if (m_pauseStart < 0) m_pauseStart = now;
            return;
        }
        if (m_pauseStart >= 0) {
            // A pause from 5000 to 8000 moves the record's ticks on by 3000, so it counts neither
            // in the measured speed nor as time since the last report. The maximum keeps a clock
            // that went back from moving them the other way.
            m_smoother.Shift(std::max<int64_t>(0, now - m_pauseStart));
            m_pauseStart = -1;
        }
        m_lastPaintTick = now;
        pos = int(m_smoother.Advance(now));
        m_lastPaintPos = pos;
    }
    m_progressPos.store(pos);
    PaintProgressNow(pos);
}

void CQelStatusBar::ProgressThreadProc()
{
    using namespace std::chrono_literals;
    std::this_thread::yield();
    const int64_t start = int64_t(GetTickCount());
    // An exception that left the thread function would end the program; the two kinds handled here
    // end just the smoothing.
    try {
        while (m_progressRunning.load()) {
            const int64_t now = int64_t(GetTickCount());
            if (m_frameDisabled.load()) {
                Tick(now, true);
                std::this_thread::sleep_for(50ms);
                continue;
            }
            int64_t sincePaint = 0;
            {
                std::lock_guard<std::mutex> lock(m_smootherLock);
                sincePaint = now - m_lastPaintTick;
            }
            // A negative difference goes on to Tick instead of waiting. It arises when a report
            // stamps its paint after now was read, such as 1000 against 1010, or when the 32-bit
            // tick count wraps round to 0.
            if (sincePaint >= 0 && sincePaint < 51) {
                // Short operations still show movement: the first three
                // seconds only give way to other threads.
                if (now - start < 3000)
                    std::this_thread::yield();
                else
                    std::this_thread::sleep_for(50ms);
                continue;
            }
            Tick(now, false);
        }
    } catch (const std::system_error&) {
        // A lock that failed ends the smoothing; the handle stays until the
        // operation's final report joins it.
        m_progressRunning.store(false);
    } catch (const std::bad_alloc&) {
        m_progressRunning.store(false);
    }
}

// Called for each smoothed report, so false often means just that the smoothing already runs. The
// joinable test also covers a thread that ended by an exception: assigning to a joinable
// std::thread would end the program.
bool CQelStatusBar::StartProgressThread()
{
    // The report that starts the thread has set the smoothing record up.
    if (m_progressRunning.load() || m_progressThread.joinable()) return false;
    m_progressRunning.store(true);
    // The thread paints onto the frame window: without one it has nothing
    // to paint. Without a thread the running flag stays set: the record
    // smooths the reports, nothing moves the bar between them.
    HWND window = m_owner ? m_owner->GetWindow() : nullptr;
    if (!window) return false;
    m_progressSurface = QelOpenThreadSurface(window);
    m_frameDisabled.store(m_owner->IsFrameDisabled());
    try {
        m_progressThread = std::thread(&CQelStatusBar::ProgressThreadProc, this);
    } catch (const std::system_error& error) {
        QelLogWarning(std::string("status bar: no smoothing thread: ") + error.what());
        m_progressSurface.reset();
        return false;
    }
    m_progressTimer.Start(QelStatusBarImpl::kProgressTimerId, QelStatusBarImpl::kProgressPeriod,
                          &CQelStatusBar::OnProgressTick, this);
    return true;
}

// Can be called without a thread. The flag must fall before the join, or the loop would not end,
// and the surface goes after it, as the thread paints on it. A caller must hold neither
// m_smootherLock nor m_pictureLock: the thread may be waiting for one, and the join would never
// return.
void CQelStatusBar::StopProgressThread()
{
    m_progressTimer.Stop();
    m_progressRunning.store(false);
    // The thread looks at the flag at least every 50 milliseconds; it is
    // always joined, never left running on a bar that goes away.
    if (m_progressThread.joinable()) m_progressThread.join();
    if (m_progressSurface) m_progressSurface->Hide();
    m_progressSurface.reset();
}

// Runs on both threads. The counter lets the first one in; the other leaves without painting or
// waiting, and a later paint shows its position. Skipped calls raise the counter too, so it is
// lowered outside the test.
void CQelStatusBar::PaintProgressNow(int pos)
{
    if (m_progressPainters.fetch_add(1) == 0 && m_progressSurface) {
        std::lock_guard<std::mutex> lock(m_pictureLock);
        if (m_emptyPicture && m_fullPicture && pos > 0) {
            // The filled share as the bar's paint draws it: inside the
            // field's one-pixel frame.
            const int width = int(m_pictureRect.right - m_pictureRect.left);
            // In a picture 302 wide, position 500 gives 1 + 300 * 500 / 1000 = 151.
            const int split = 1 + int(int64_t(std::max(width - 2, 0)) * pos / CQelProgressSmoother::kScale);
            m_progressSurface->Paint(m_pictureRect, *m_fullPicture, *m_emptyPicture, split);
        } else if (pos <= 0) {
            m_progressSurface->Hide();
        }
    }
    m_progressPainters.fetch_sub(1);
}

// Serves both the bar's own paint and the thread's pictures. The fill is a share of the width
// inside the frame: a field of 302 at position 250 has a fill of 75. The text comes last and lies
// over the fill.
void CQelStatusBar::DrawProgressBar(CHDrawCtx& ctx, const RECT& field, int pos) const
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    skin.DrawPart(ctx, kSkinPartField, field, 0);
    RECT fill{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
    fill.right = fill.left + LONG(int64_t(fill.right - fill.left) * pos / CQelProgressSmoother::kScale);
    if (pos > 0) skin.DrawPart(ctx, kSkinPartProgress, fill, 0);
    if (!m_progressText.IsEmpty())
        ctx.DrawText(m_progressText.GetString(), field, QEL_FONT_BAR,
                     QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS,
                     skin.GetColor(kSkinText));
}

// Draws the field empty and full with the current text, so that the smoothing thread can paint any
// position from two finished pictures without using the skin itself. Nothing is done while place
// and text stay the same.
void CQelStatusBar::UpdateProgressPictures()
{
    const int width = int(m_progressRect.right - m_progressRect.left);
    const int height = int(m_progressRect.bottom - m_progressRect.top);
    {
        std::lock_guard<std::mutex> lock(m_pictureLock);
        const RECT& was = m_pictureRect;
        if (m_emptyPicture && was.left == m_progressRect.left && was.top == m_progressRect.top &&
            was.right == m_progressRect.right && was.bottom == m_progressRect.bottom &&
            m_pictureText.IsEqual(m_progressText.GetString()))
            return;
    }
    // Drawn without the lock, so that the thread can go on painting the old pictures meanwhile;
    // the exchange below is under the lock.
    std::unique_ptr<CHImageSurface> pictures[2];
    if (m_progressVisible && width > 0 && height > 0)
        for (int i = 0; i < 2; ++i) {
            // The bar's ground under the field, then the field empty or full.
            auto picture = std::make_unique<CHImageSurface>(width, height);
            if (!picture->IsValid()) break;
            CHDrawCtx& ctx = picture->GetContext();
            // The bar's rectangle seen from the picture's corner: with the bar's top at 578 and
            // the field's at 579 the ground starts at -1, so the background lines up with the bar
            // around it.
            const RECT ground{m_barRect.left - m_progressRect.left, m_barRect.top - m_progressRect.top,
                              m_barRect.right - m_progressRect.left, m_barRect.bottom - m_progressRect.top};
            QelGetSkinManager().DrawPart(ctx, kSkinPartStatusBar, ground, 0);
            DrawProgressBar(ctx, RECT{0, 0, width, height}, i == 0 ? 0 : int(CQelProgressSmoother::kScale));
            pictures[i] = std::move(picture);
        }
    std::lock_guard<std::mutex> lock(m_pictureLock);
    // Both pictures or neither: if one could not be made, everything is cleared, and the missing
    // picture makes the next call try again.
    const bool made = pictures[0] && pictures[1];
    m_emptyPicture = made ? std::move(pictures[0]) : nullptr;
    m_fullPicture = made ? std::move(pictures[1]) : nullptr;
    m_pictureRect = made ? m_progressRect : RECT{};
    m_pictureText = made ? m_progressText : CQelStringW();
}

RECT CQelStatusBar::GetThreadPaintRect()
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    return m_pictureRect;
}

void CQelStatusBar::DropProgressPictures()
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    m_emptyPicture.reset();
    m_fullPicture.reset();
    m_pictureRect = RECT{};
    m_pictureText = CQelStringW();
}

// An operation runs while total is at least 1 and value is below it; anything else, such as 100 of
// 100 or a total of 0, ends it. This belongs on the interface thread: it draws the pictures, asks
// for the frame's state and may wait for the smoothing thread to end.
void CQelStatusBar::SetProgress(int value, int total, const WCHAR* text)
{
    // The window system sees the program alive while it reports.
    QelProcessHungAppMessage();
    const int64_t now = int64_t(GetTickCount());
    // The task bar button mirrors the report: indeterminate before the
    // first unit, value of total while it runs, nothing at the end.
    HWND window = m_owner ? m_owner->GetWindow() : nullptr;
    if (total >= 1 && value < 1)
        GetTaskbarList().SetProgressState(window, CQelTaskbarList::kIndeterminate);
    else if (total >= 1 && value < total)
        GetTaskbarList().DrawTaskbarProgress(window, value, total, CQelTaskbarList::kNormal);
    else
        GetTaskbarList().SetProgressState(window, CQelTaskbarList::kNoProgress);
    if (total >= 1 && value < total) {
        // The execute option "NoProgressBarThread" turns the smoothing off:
        // each report shows its exact proportion and is painted at once.
        const bool smoothing = GetQelExecuteOptionStr(u"NoProgressBarThread") == 0;
        if (m_owner) m_frameDisabled.store(m_owner->IsFrameDisabled());
        bool repeated = false;
        {
            std::lock_guard<std::mutex> lock(m_smootherLock);
            if (!m_progressVisible || value < m_smoother.GetLastValue() ||
                total != m_smoother.GetMaxValue()) {
                // A new operation: the smoothing starts afresh (a running
                // thread goes on with the new record).
                m_smoother.Reset(total, now);
                m_lastPaintTick = m_lastPaintPos = 0;
                m_pauseStart = -1;
            }
            // Update would restart the time since the last report, so a caller repeating one value
            // would hold the bar back. 0 is excluded because Reset sets the last value to 0, and a
            // first report of 0 would look repeated.
            repeated =
                value != 0 && value == m_smoother.GetLastValue() && (!text || m_progressText.IsEqual(text));
        }
        if (text)
            m_progressText = text;
        else if (value < 1)
            m_progressText = u"";
        m_progressVisible = true;
        if (!smoothing) {
            // Joined before the lock is taken: the thread may need m_smootherLock to finish its
            // turn.
            StopProgressThread();
            std::lock_guard<std::mutex> lock(m_smootherLock);
            m_smoother.Reset(total, now);
        } else {
            StartProgressThread();
        }
        bool paint = false;
        if (!repeated) {
            std::lock_guard<std::mutex> lock(m_smootherLock);
            const int64_t pos = m_smoother.Update(std::max(value, 0), now, smoothing);
            m_progressPos.store(int(pos));
            // The first report, a jump of more than a tenth, or more than 50
            // milliseconds since the last paint: painted now (and the
            // thread's next paint waits from here).
            if (value <= 0 || pos - m_lastPaintPos > CQelProgressSmoother::kScale / 10 ||
                now - m_lastPaintTick > 50) {
                m_lastPaintTick = now;
                m_lastPaintPos = pos;
                paint = true;
            }
        }
        // Until this has run for a new operation, a tick of the new thread finds no pictures and
        // paints nothing.
        UpdateProgressPictures();
        InvalidatePane(m_progressRect);
        // An operation that holds the interface thread reports between its
        // steps: the bar is painted now, not after the operation.
        if (paint) {
            // The smoothing thread's surface lies over the bar: the report
            // shows on it at once (unless the thread paints it just now).
            if (m_progressSurface) PaintProgressNow(m_progressPos.load());
            if (m_owner) UpdateWindow(m_owner->GetWindow());
        }
        return;
    }
    // Done (or no total): the thread ends, the bar goes and the frame
    // repaints.
    StopProgressThread();
    DropProgressPictures();
    m_progressVisible = false;
    // The thread is joined by now, so no tick of it can store an old position over the 0. The
    // smoother is left as it is: the next report finds m_progressVisible false and resets it.
    m_progressPos.store(0);
    m_progressText = u"";
    if (m_owner) InvalidateRect(m_owner->GetWindow(), nullptr, FALSE);
}

/*
 * Runs a status bar pane made of a row of image buttons, each with its own tooltip, check state
 * and command interface. The constructor keeps a copy of the records and makes one button per
 * plain record; records with a modifier add no buttons but replace the looks of existing ones
 * while that modifier is current. Mouse messages are hit-tested against the rectangles SetRect
 * lays out, so layout has to come before drawing or clicks. A press posts a command to the owner's
 * window, carrying the button index and the current modifier. Bitmaps, strings and the window all
 * come from the bar's owner, and without one those steps are skipped.
 */
#include "frame/panes/status/buttonpane.h"

#include "frame/controls/ctrlitem.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"

#include <algorithm>

CQelStatusButtonPane::CQelStatusButtonPane(CQelStatusBar* bar, const StatusPaneInfo& info)
    : CQelStatusPaneCtrl(bar, info)
{
    if (const auto* records = static_cast<const StatusButtonRecords*>(info.records)) m_records = *records;
    for (const StatusButtonRecord& record : m_records) {
        // The mask gathers the modifiers of all records, plain ones adding nothing, so it stays 0
        // when the pane has no alternative set and OnKeyMessage can leave at once.
        m_modifierMask |= record.modifier;
        if (record.modifier != 0) continue;
        Button& button = m_buttons.emplace_back();
        LoadImage(button, record);
        // The buttons' widths are added to the width the pane info brought along; SetRect later
        // splits that surplus between the two sides.
        m_info.width += button.Width();
    }
}

CQelStatusButtonPane::~CQelStatusButtonPane()
{
    // The pane owns the bitmap handles that LoadImage stored in the buttons.
    for (Button& button : m_buttons)
        if (button.bitmap) QelDeleteBitmap(button.bitmap);
}

HRESULT CQelStatusButtonPane::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv && riid == IID_IQelStatusButtonPaneUI) {
        *ppv = static_cast<IQelStatusButtonPaneUI*>(&m_buttonPaneUI);
        return S_OK;
    }
    return CQelStatusPaneCtrl::QueryInterface(riid, ppv);
}

HRESULT CQelStatusButtonPane::CButtonCommandUI::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IQelCtrlItemCommandUI && riid != IID_IQelCtrlItemCommandUI2)
        return E_NOINTERFACE;
    *ppv = static_cast<IQelCtrlItemCommandUI*>(this);
    return S_OK;
}

// The pointer stays owned by the button. It survives a modifier switch because LoadImage moves the
// same object back into the button.
IQelCtrlItemCommandUI* CQelStatusButtonPane::GetButtonCommandUI(size_t index) const
{
    return index < m_buttons.size() ? m_buttons[index].commandUI.get() : nullptr;
}

void CQelStatusButtonPane::UpdateCommandUI(IQelItemVisitor* updater)
{
    IQelStatusBarOwner* owner = Owner();
    if (!owner) return;
    owner->UpdatePaneUI(updater, GetPaneUI());
    for (const Button& button : m_buttons)
        owner->UpdatePaneUI(updater, button.commandUI.get());
}

void CQelStatusButtonPane::LoadImage(Button& button, const StatusButtonRecord& record)
{
    if (button.bitmap) QelDeleteBitmap(button.bitmap);
    std::unique_ptr<CButtonCommandUI> commandUI = std::move(button.commandUI);
    // Resets the image and tooltip but carries over the check state, the rectangle and the command
    // interface, which belong to the button and not to the record shown on it.
    button = Button{nullptr, 1, 0, 0, button.checked, {}, button.rect, std::move(commandUI)};
    IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr;
    if (!owner) return;
    button.tooltip = owner->LoadPaneString(record.stringId);
    // A missing image leaves the button without one; it still takes its margin.
    button.bitmap = owner->LoadPaneBitmap(record.bitmapId);
    SIZE size{};
    if (button.bitmap && QelGetBitmapSize(button.bitmap, &size) && size.cx > 0 && size.cy > 0) {
        button.frameHeight = int(size.cy);
        // The bitmap is a horizontal strip of square frames: 32 by 16 gives 2 frames of width 16.
        // A bitmap narrower than it is high, say 10 by 16, divides to 0 and is raised to 1 frame
        // of width 10.
        button.frameCount = std::max(int(size.cx / size.cy), 1);
        button.frameWidth = int(size.cx) / button.frameCount;
    } else if (button.bitmap) {
        QelDeleteBitmap(button.bitmap);
        button.bitmap = nullptr;
    }
}

void CQelStatusButtonPane::SetRect(const RECT& rect)
{
    m_rect = rect;
    LONG total = 0;
    for (const Button& button : m_buttons)
        total += button.Width();
    // Centers the row in the pane's width: with m_info.width 60 and buttons totalling 50, the
    // first starts 5 right of the left edge. A negative surplus counts as 0, so the row then
    // starts at the edge.
    LONG x = rect.left + std::max<LONG>(0, m_info.width - total) / 2;
    for (Button& button : m_buttons) {
        button.rect = RECT{x, rect.top, x + button.Width(), rect.bottom};
        x = button.rect.right;
    }
}

RECT CQelStatusButtonPane::GetButtonRect(size_t index) const
{
    return index < m_buttons.size() ? m_buttons[index].rect : RECT{};
}

const std::u16string& CQelStatusButtonPane::GetButtonTooltip(size_t index) const
{
    // Static because the function returns a reference, which must outlive the call for an index
    // out of range.
    static const std::u16string none;
    return index < m_buttons.size() ? m_buttons[index].tooltip : none;
}

void CQelStatusButtonPane::DrawContent(CHDrawCtx& ctx, const RECT& rect, DWORD)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    skin.DrawPart(ctx, kSkinPartStatusPane, rect, 0);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& button = m_buttons[i];
        DWORD state = 0;
        if (int(i) == m_hot) state |= QEL_SKIN_HOT;
        if (int(i) == m_pressed) state |= QEL_SKIN_PRESSED;
        if (button.checked) state |= QEL_SKIN_CHECKED;
        skin.DrawButton(ctx, button.rect, state, nullptr, 0, nullptr);
        if (!button.bitmap) continue;
        // The second frame, where there is one, shows the hot, pressed and
        // checked looks.
        const bool second =
            button.frameCount > 1 && (state & (QEL_SKIN_HOT | QEL_SKIN_PRESSED | QEL_SKIN_CHECKED));
        const QelStripImage image{button.bitmap, second ? 1 : 0, button.frameWidth, button.frameHeight};
        RECT place{};
        if (!CenterRectInRect(&place, button.frameWidth, button.frameHeight, button.rect)) continue;
        ctx.DrawImage(image, place, false);
    }
}

int CQelStatusButtonPane::HitButton(int x, int y) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const RECT& r = m_buttons[i].rect;
        // Right and bottom edges are exclusive, so a point on the border of two adjoining buttons
        // hits only the right-hand one.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return int(i);
    }
    return -1;
}

void CQelStatusButtonPane::ShowTooltip(int index)
{
    IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr;
    if (!owner || !owner->GetWindow()) return;
    // The index is -1 when no button is hot; it is raised to 0 before the cast, and the test below
    // then passes null instead of a text.
    const std::u16string& text = GetButtonTooltip(size_t(std::max(index, 0)));
    QelSetWindowTooltip(owner->GetWindow(), index >= 0 && !text.empty() ? text.c_str() : nullptr);
}

bool CQelStatusButtonPane::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const int hit = HitButton(msg.x, msg.y);
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case 0x02A3: { // WM_MOUSELEAVE
        const int hot = msg.message == WM_MOUSEMOVE ? hit : -1;
        if (hot != m_hot) {
            m_hot = hot;
            ShowTooltip(hot);
            if (m_bar) m_bar->InvalidatePane(m_rect);
        }
        // Reported as unused even when the hot button changed.
        return false;
    }
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so two quick clicks post two commands.
    case WM_LBUTTONDBLCLK:
        if (hit < 0) return false;
        // The button acts as it goes down.
        m_pressed = hit;
        if (m_bar) m_bar->InvalidatePane(m_rect);
        PostButtonCommand(hit);
        return true;
    case WM_LBUTTONUP:
        // The pressed look ends wherever the button is released; only the return value depends on
        // the hit.
        if (m_pressed >= 0) {
            m_pressed = -1;
            if (m_bar) m_bar->InvalidatePane(m_rect);
        }
        return hit >= 0;
    default:
        return false;
    }
}

bool CQelStatusButtonPane::PostButtonCommand(int index)
{
    size_t baseCount = m_buttons.size();
    if (index < 0 || size_t(index) >= baseCount) return false;
    // Expects the plain records first and the modifier's records after them in button order. With
    // 3 buttons and a modifier current, button 1 maps to record 4. The check below posts nothing
    // when that record is absent or belongs to another set.
    const size_t recordIndex = size_t(index) + (m_currentModifier != 0 ? baseCount : 0);
    if (recordIndex >= m_records.size() || m_records[recordIndex].modifier != m_currentModifier) return false;
    IQelStatusBarOwner* owner = m_bar ? m_bar->GetOwner() : nullptr;
    if (!owner) return false;
    // The low word of lParam is the button index, the high word the modifier.
    return PostMessageW(owner->GetWindow(), GetStatusPaneCommandMessage(), WPARAM(m_info.id),
                        LPARAM(MAKELONG(WORD(index), WORD(m_currentModifier)))) != FALSE;
}

void CQelStatusButtonPane::SwitchModifier(int modifier)
{
    // Also stops the repeated key-down messages of a held key from reloading the images.
    if (modifier == m_currentModifier) return;
    // The records of the modifier, in order, go to the buttons in order.
    size_t next = 0;
    for (const StatusButtonRecord& record : m_records) {
        if (record.modifier != modifier) continue;
        if (next >= m_buttons.size()) break;
        Button& button = m_buttons[next++];
        // Swaps the old button width for the new one, so the surplus counted in m_info.width stays
        // the same.
        m_info.width -= button.Width();
        LoadImage(button, record);
        m_info.width += button.Width();
    }
    m_currentModifier = modifier;
    // The pointer may rest on a button whose text has just changed.
    if (m_hot >= 0) ShowTooltip(m_hot);
    if (m_bar) {
        m_bar->InvalidateSize();
        m_bar->InvalidatePane(m_rect);
    }
}

bool CQelStatusButtonPane::OnKeyMessage(UINT message, WPARAM key, LPARAM)
{
    // Shift held shows the buttons of the Shift set; any other key down or
    // up (Shift released too) the plain set again.
    if (m_modifierMask == 0 || (message != WM_KEYDOWN && message != WM_KEYUP)) return false;
    SwitchModifier(message == WM_KEYDOWN && int(key) == VK_SHIFT ? QEL_STATUS_MODIFIER_SHIFT : 0);
    // The key is only observed, never consumed.
    return false;
}

void CQelStatusButtonPane::KillFocus()
{
    // Losing the keyboard also ends a held Shift.
    SwitchModifier(0);
}

void CQelStatusButtonPane::SetButtonCheck(int index, int state)
{
    if (index < 0 || size_t(index) >= m_buttons.size()) return;
    Button& button = m_buttons[size_t(index)];
    if (button.checked == state) return;
    // Only 1 means checked; any other value is stored as 0.
    button.checked = state == 1 ? 1 : 0;
    if (m_bar) m_bar->InvalidatePane(button.rect);
}

int CQelStatusButtonPane::IsButtonChecked(int index)
{
    if (index < 0 || size_t(index) >= m_buttons.size()) return 0;
    return m_buttons[size_t(index)].checked == 1 ? 1 : 0;
}

/*
 * Chooses between a button's own command and a second one according to whether a double click has
 * latched it. OnMouseButton sets or clears m_latched before the release reaches Execute, which
 * reads it to pick the command. Without a second command both methods fall back to the base.
 */
#include "frame/controls/latchitems.h"

#include "platform/win/message.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"

int CQelLatchButtonItem::GetLatchedCommand() const
{
    const QelCtrlItemDesc* desc = GetDesc();
    return desc ? int(desc->param[0]) : 0;
}

bool CQelLatchButtonItem::Execute(const CQelFrameItemMsg& msg)
{
    const int latched = GetLatchedCommand();
    if (!latched) return CQelFrameCtrlItem::Execute(msg);
    // With a second command set, nothing but a button release runs a command.
    if (msg.message != WM_LBUTTONUP) return false;
    if (!m_latched) return CQelFrameCtrlItem::Execute(msg);
    HWND window = msg.host ? msg.host->GetWindow() : nullptr;
    if (window) SendMessageW(window, WM_COMMAND, MAKEWPARAM(WORD(latched & 0xFFFF), 0), 0);
    return true;
}

bool CQelLatchButtonItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    if (!GetLatchedCommand()) return CQelFrameCtrlItem::OnMouseButton(msg);
    if (IsDisabled()) return false;
    switch (msg.message) {
    case WM_LBUTTONDOWN:
        // The press unlatches, so the release that follows already runs the item's own command.
        if (m_latched) {
            SetPressed(false, true);
            m_latched = false;
        } else {
            SetPressed(true, true);
        }
        return true;
    case WM_LBUTTONUP:
        SetPressed(false, true);
        return Execute(msg);
    case WM_LBUTTONDBLCLK:
        SetChecked(true, true);
        m_latched = true;
        SetPressed(true, true);
        return true;
    default:
        return CQelFrameCtrlItem::OnMouseButton(msg);
    }
}

CQelLatchTextButtonItem::CQelLatchTextButtonItem(const CQelCommandInfo& info) : CQelLatchButtonItem(info)
{
    const QelCtrlItemDesc* desc = GetDesc();
    // Without a string id, or with an empty string, the caption stays as the base set it.
    if (!desc || !desc->param[1]) return;
    CQelStringW text;
    text.LoadString(GetCommandInfoRegistry()->GetResourceModule(), UINT(desc->param[1]) & 0xFFFF);
    // The loader's limit for a caption.
    if (text.GetLength() > 259) text = text.Left(259);
    if (!text.IsEmpty()) m_caption = text;
}

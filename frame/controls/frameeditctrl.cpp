/*
 * Connects a platform text control to the item that hosts it. Callers get the control's interface
 * through QueryOwnInterface or a registered message, while commits, Tab and focus changes travel
 * back to the owner or the bar.
 */
#include "frame/controls/frameeditctrl.h"

#include "platform/ui/window.h"

UINT GetFrameEditCtrlMessage()
{
    // Registered once per process; Windows returns the same id for the same string throughout the
    // session.
    static const UINT id = RegisterWindowMessageW(u"QELFTCWM_GET_FRAMEEDITBTN");
    return id;
}

UINT GetFrameComboBoxMessage()
{
    static const UINT id = RegisterWindowMessageW(u"QELFTCWM_GET_FRAMECOMBOBOX");
    return id;
}

UINT GetFrameComboSpinCtrlMessage()
{
    static const UINT id = RegisterWindowMessageW(u"QELFTCWM_GET_FRAMECOMBOSPINCTRL");
    return id;
}

CQelFrameEditCtrl::CQelFrameEditCtrl(CQelFrameCtrlItem* item, IQelFrameCtrlOwner* owner)
    : m_item(item), m_owner(owner), m_control(QelTextControlKind::Edit, this)
{}

CQelFrameEditCtrl::~CQelFrameEditCtrl() = default;

HRESULT CQelFrameEditCtrl::QueryOwnInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IQelFrameEditCtrl) return E_NOINTERFACE;
    *ppv = static_cast<IQelFrameEditCtrl*>(&m_face);
    // The reference is taken on the item, which owns this control, so holding the interface keeps
    // both alive.
    m_item->AddRef();
    return S_OK;
}

HRESULT CQelFrameEditCtrl::XFace::SetText(const WCHAR* text)
{
    m_ctrl->m_control.SetText(text ? text : u"");
    return S_OK;
}

bool CQelFrameEditCtrl::HandleMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result)
{
    if (message != GetFrameEditCtrlMessage()) return false;
    if (result) *result = 0;
    if (!lParam) return false;
    auto** out = reinterpret_cast<IQelFrameEditCtrl**>(lParam);
    *out = &m_face;
    // The receiver of the pointer must release this reference.
    m_item->AddRef();
    return true;
}

bool CQelFrameEditCtrl::OnMouseEvent(UINT message)
{
    // A box that already has the focus is left alone, keeping its caret and selection.
    if (message == WM_LBUTTONDOWN && !(m_status & QEL_CTRL_STATUS_FOCUS)) {
        m_control.SetFocus();
        m_control.SetSel(0, -1);
    }
    return true;
}

void CQelFrameEditCtrl::OnTextCommit()
{
    if (m_owner) m_owner->OnControlCommit();
}

bool CQelFrameEditCtrl::OnTextTab(bool back)
{
    IQelFrameBar* bar = m_item ? m_item->GetOwnerBar() : nullptr;
    return bar && bar->MoveControlFocus(m_item, back);
}

void CQelFrameEditCtrl::OnTextFocus(bool focus)
{
    m_status = focus ? (m_status | QEL_CTRL_STATUS_FOCUS) : (m_status & ~QEL_CTRL_STATUS_FOCUS);
    if (m_owner) m_owner->OnControlFocus(focus);
}

// CQelFrameEditCtrl: the one-line text box of the edit item on a bar or in
// a pop-up menu. It holds the platform's edit control (a real text widget
// over the host window) and answers the command layer through
// IQelFrameEditCtrl: the text, the enabled state and the focus, and the
// item's own command-UI operations passed on to the item. It answers the
// registered message "QELFTCWM_GET_FRAMEEDITBTN" with that interface and
// selects its whole text when it is clicked without having the focus.
//
// Enter runs the item's command with the typed text; Escape puts back the
// text last set or committed.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "platform/ui/textcontrol.h"

// {2B7AE572-8DCE-4D27-82C8-B71E51B2991F}
constexpr IID IID_IQelFrameEditCtrl = {
    0x2B7AE572, 0x8DCE, 0x4D27, {0x82, 0xC8, 0xB7, 0x1E, 0x51, 0xB2, 0x99, 0x1F}};

struct IQelFrameEditCtrl : IUnknown
{
    [[nodiscard]] virtual HRESULT Enable(BOOL enable) = 0;
    [[nodiscard]] virtual HRESULT SetCheck(int state) = 0;
    [[nodiscard]] virtual HRESULT SetText(const WCHAR* text) = 0;
    virtual int GetData() = 0;
    virtual int GetImageId() = 0;
    [[nodiscard]] virtual BOOL IsEnabled() = 0;
    // The text shown; valid until the text changes.
    virtual const WCHAR* GetText() = 0;
    [[nodiscard]] virtual HRESULT SetData(int value) = 0;
    // 1 while the box has the keyboard focus, else 0.
    virtual int HasFocus() = 0;

protected:
    ~IQelFrameEditCtrl() = default;
};

// The control's status bit while it has the keyboard focus.
constexpr DWORD QEL_CTRL_STATUS_FOCUS = 0x10000;

// Hands a committed text to the item (which runs its command).
class IQelFrameCtrlOwner
{
public:
    virtual void OnControlCommit() = 0;
    virtual void OnControlFocus(bool focus) { (void)focus; }

protected:
    ~IQelFrameCtrlOwner() = default;
};

// The registered messages that fetch a control's interface.
UINT GetFrameEditCtrlMessage();
UINT GetFrameComboBoxMessage();
UINT GetFrameComboSpinCtrlMessage();

class CQelFrameEditCtrl final : public IQelTextControlSink
{
public:
    // The item whose command-UI face the interface forwards to and that
    // hears a committed text; not owned.
    CQelFrameEditCtrl(CQelFrameCtrlItem* item, IQelFrameCtrlOwner* owner);
    ~CQelFrameEditCtrl();
    CQelFrameEditCtrl(const CQelFrameEditCtrl&) = delete;
    CQelFrameEditCtrl& operator=(const CQelFrameEditCtrl&) = delete;

    CQelTextControl& Control() { return m_control; }
    IQelFrameEditCtrl* GetInterface() { return &m_face; }
    // The control's own interfaces (IQelFrameEditCtrl); E_NOINTERFACE for
    // any other.
    [[nodiscard]] HRESULT QueryOwnInterface(REFIID riid, void** ppv);
    DWORD GetStatus() const { return m_status; }

    // The message handler: the registered message writes the interface to
    // the pointer lParam carries (when it carries one) and answers 0.
    // False for messages the control leaves to others.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A left button-down while the box lacks the focus focuses it and
    // selects all its text. Always handled.
    bool OnMouseEvent(UINT message);

    // IQelTextControlSink.
    void OnTextCommit() override;
    // Tab goes on to the next box of the bar that shows the item.
    bool OnTextTab(bool back) override;
    void OnTextFocus(bool focus) override;

private:
    // The face's COM identity is the item's (the item owns the control and
    // answers the control's interfaces first).
    class XFace final : public CQelTearOff<IQelFrameEditCtrl, CQelFrameCtrlItem>
    {
    public:
        XFace(CQelFrameCtrlItem* item, CQelFrameEditCtrl* ctrl) : CQelTearOff(item), m_ctrl(ctrl) {}
        [[nodiscard]] HRESULT Enable(BOOL enable) override { return m_outer->GetCommandUI()->Enable(enable); }
        [[nodiscard]] HRESULT SetCheck(int state) override
        {
            return m_outer->GetCommandUI()->SetCheck(state);
        }
        [[nodiscard]] HRESULT SetText(const WCHAR* text) override;
        int GetData() override { return m_outer->GetCommandUI()->GetData(); }
        int GetImageId() override { return m_outer->GetCommandUI()->GetImageId(); }
        [[nodiscard]] BOOL IsEnabled() override { return m_ctrl->m_control.IsEnabled() ? TRUE : FALSE; }
        const WCHAR* GetText() override { return m_ctrl->m_control.GetText().c_str(); }
        [[nodiscard]] HRESULT SetData(int value) override { return m_outer->GetCommandUI()->SetData(value); }
        int HasFocus() override { return (m_ctrl->m_status & QEL_CTRL_STATUS_FOCUS) ? 1 : 0; }

    private:
        CQelFrameEditCtrl* m_ctrl;
    };

    CQelFrameCtrlItem* m_item;
    IQelFrameCtrlOwner* m_owner;
    CQelTextControl m_control;
    XFace m_face{m_item, this};
    DWORD m_status = 0;
};

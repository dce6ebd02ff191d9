// A small modal dialog window on GTK 3 for the program's command dialogs:
// a column of controls (texts, edit boxes, a picture area) with OK and, when
// asked, Cancel. Controls report changes as WM_COMMAND messages, and the
// dialog can post messages to itself; both reach the overridable handlers.
// Headless, DoModal shows nothing and answers IDCANCEL.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <string>

struct _cairo;

class CQelDialogWindow
{
public:
    // A control that changed reports WM_COMMAND with this notification code.
    static constexpr UINT kControlChanged = 1;

    CQelDialogWindow(HWND parent, std::u16string title, bool withCancel);
    virtual ~CQelDialogWindow();
    CQelDialogWindow(const CQelDialogWindow&) = delete;
    CQelDialogWindow& operator=(const CQelDialogWindow&) = delete;

    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    // Ends a running DoModal with the result.
    void EndDialog(INT_PTR result);
    HWND GetParent() const { return m_parent; }

    // Controls, top to bottom in the order added. Ids are the caller's.
    void AddText(UINT id, const std::u16string& text);
    void AddEdit(UINT id, const std::u16string& text, int limit);
    void AddPicture(UINT id, int width, int height);
    void SetControlText(UINT id, const std::u16string& text);
    std::u16string GetControlText(UINT id) const;
    void ShowControl(UINT id, bool shown);
    bool IsControlShown(UINT id) const;

    // Queues the message for the dialog; it arrives at PreTranslateMessage
    // and then, unless that took it, at ProcessWindowMessage, once the
    // dialog's loop is idle (or at DeliverPostedMessages).
    void PostDialogMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void DeliverPostedMessages();

    // A control's change as the window system reports it: WM_COMMAND
    // (control id, kControlChanged) to OnDlgTmpItemCmdMsg.
    void ReportControlChanged(UINT id);

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnEndDialog(INT_PTR result) { (void)result; }
    virtual BOOL OnDlgTmpItemCmdMsg(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE when the message was taken.
    virtual BOOL PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Paints a picture control of the size given.
    virtual void OnDrawPicture(UINT id, _cairo* cr, int width, int height);

private:
    struct Impl;
    HWND m_parent;
    std::unique_ptr<Impl> m_impl;
};

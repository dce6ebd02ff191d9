// The base of the program's command dialogs: a dialog that exchanges its
// controls with a parameter set and, while open, can run a live preview of
// a command each time one of its controls changes. The show's help dialog
// is one of them.
#pragma once

#include "foundation/params/qelparameterset.h"
#include "platform/ui/dialogwindow.h"

#include <string>

class CQelAction;
struct IQelAction;
struct IQelActionManager;
struct IZorMarker;

// Keeps track of the command whose live preview runs: one at a time.
class CQelActionPreviewManager
{
public:
    // 1 when the command's preview may run now on the marker (no preview of
    // another document runs), else 0.
    int StartPreview(IZorMarker* marker, UINT commandId, int flags);
    // Ends the marker's preview.
    void EndPreview(IZorMarker* marker);
    bool IsPreviewing() const { return m_active; }

private:
    IZorMarker* m_marker = nullptr;
    UINT m_commandId = 0;
    bool m_active = false;
};

CQelActionPreviewManager& QelGetActionPreviewManager();

// A dialog whose edit boxes exchange their texts with parameter set items.
class CQelParamExchangeDialog : public CQelDialogWindow
{
public:
    using CQelDialogWindow::CQelDialogWindow;

    // Writes the controls into the set (save) or fills them from it.
    BOOL UpdateData(BOOL save);

protected:
    virtual void DoDataExchange(BOOL save) { (void)save; }
    // An edit box and a string item of the set.
    void DDX_Text(BOOL save, UINT controlId, const CQelParameterSet& set, DWORD itemId);
};

template <class Base>
class TZorCommandDialog : public Base
{
public:
    // A null parent is the program's dialog owner window.
    TZorCommandDialog(HWND parent, std::u16string title, bool withCancel);
    ~TZorCommandDialog() override;

    // Runs the dialog for the action on the set (both kept for the run):
    // IDOK or IDCANCEL.
    INT_PTR DoModalForAction(CQelAction* action, IQelParameterSet* set);
    // Mode 1 runs the command's preview on each control change; mode 0
    // hands a held preview action back.
    void SetPreview(int mode, UINT commandId);

    int GetPreviewMode() const { return m_previewMode; }
    IQelAction* GetPreviewAction() const { return m_previewAction; }
    UINT GetPreviewCommand() const { return m_previewCommand; }
    const CQelParameterSet& GetParameterSet() const { return m_parameters; }
    void SetAction(CQelAction* action) { m_ownerAction = m_action = action; }

protected:
    BOOL OnInitDialog() override;
    void OnEndDialog(INT_PTR result) override;
    BOOL OnDlgTmpItemCmdMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    IQelActionManager* PreviewManagerSite() const;
    IZorMarker* ActionMarker() const;

    CQelParameterSet m_parameters;
    CQelAction* m_ownerAction = nullptr;
    DWORD m_reserved = 0;
    CQelAction* m_action = nullptr;
    int m_previewMode = 0;
    IQelAction* m_previewAction = nullptr;
    IQelActionManager* m_previewSite = nullptr;
    UINT m_previewCommand = 0;
};

extern template class TZorCommandDialog<CQelParamExchangeDialog>;

// The show's help: the program's version and the show's keys.
class CZorSlideRuzuHelpDlg final : public TZorCommandDialog<CQelParamExchangeDialog>
{
public:
    static constexpr UINT kVersionText = 9401;
    static constexpr UINT kPicture = 9402;
    static constexpr UINT kKeysText = 9403;

    explicit CZorSlideRuzuHelpDlg(HWND parent);
    static const GUID& GetClassId();
    static const WCHAR* GetHelpTopic() { return u"/ruzu_function/ruzu_help.htm"; }

protected:
    BOOL OnInitDialog() override;
};

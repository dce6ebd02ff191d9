// The base of the program's command dialogs: the dialog framework's
// template-table dialog (CQelParamDialogEx) run for a command with its
// parameter set, which exchanges its controls with the set and, while open,
// can run a live preview of a command each time one of its controls
// changes. The show's help dialog is one of them.
#pragma once

#include "foundation/params/qelparameterset.h"
#include "platform/ui/paramdialog.h"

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

class CZorCommandDialog : public CQelParamDialogEx
{
public:
    // A null owner is the program's dialog owner window.
    CZorCommandDialog(const QelDlgTemplate* dialogTemplate, HWND owner);
    ~CZorCommandDialog() override;

    // Runs the dialog: IDOK or IDCANCEL (headless without a run hook:
    // IDCANCEL, nothing shown).
    int DoModal() { return CQelParamDialogEx::DoModal(m_ownerWindow); }
    // Runs the dialog for the action on the set (both kept for the run).
    int DoModalForAction(CQelAction* action, IQelParameterSet* set);
    // Mode 1 runs the command's preview on each control change; mode 0
    // hands a held preview action back.
    void SetPreview(int mode, UINT commandId);

    int GetPreviewMode() const { return m_previewMode; }
    IQelAction* GetPreviewAction() const { return m_previewAction; }
    UINT GetPreviewCommand() const { return m_previewCommand; }
    const CQelParameterSet& GetParameterSet() const { return m_parameters; }
    void SetAction(CQelAction* action) { m_ownerAction = m_action = action; }

    // Writes the controls into the set (save) or fills them from it.
    bool UpdateData(bool save);

protected:
    virtual void DoDataExchange(bool save) { (void)save; }
    // An edit box (or any control's text) and a string item of the set.
    void DDX_Text(bool save, int controlId, const CQelParameterSet& set, DWORD itemId);

    // The views of the action's document hear that the dialog begins (a
    // dialog without an action tells nothing), then the framework's start.
    BOOL OnInitDialog() override;
    // A control's change runs the preview (in mode 1) with the set the
    // controls were written into.
    void OnCommand(int id, int code) override;
    // The views hear that the dialog ends; the preview ends and its action
    // is handed back.
    void OnDestroyWindow() override;

private:
    IQelActionManager* PreviewManagerSite() const;
    IZorMarker* ActionMarker() const;

    HWND m_ownerWindow;
    CQelParameterSet m_parameters;
    CQelAction* m_ownerAction = nullptr;
    CQelAction* m_action = nullptr;
    int m_previewMode = 0;
    IQelAction* m_previewAction = nullptr;
    IQelActionManager* m_previewSite = nullptr;
    UINT m_previewCommand = 0;
};

// The show's help: the program's version, its picture and the show's keys.
class CZorSlideRuzuHelpDlg final : public CZorCommandDialog
{
public:
    static constexpr int kVersionText = 9401;
    static constexpr int kPicture = 9402;
    static constexpr int kKeysText = 9403;

    explicit CZorSlideRuzuHelpDlg(HWND owner);
    ~CZorSlideRuzuHelpDlg() override;
    // The picture read at initialisation (null before, or when it cannot
    // be read).
    HBITMAP GetPicture() const { return m_bitmap; }
    static const GUID& GetClassId();
    static const WCHAR* GetHelpTopic() { return u"/ruzu_function/ruzu_help.htm"; }

protected:
    BOOL OnInitDialog() override;
    // The picture into the rectangle of its place.
    void OnDrawItem(int id, CHDrawCtx& ctx, const RECT& rect) override;

private:
    HBITMAP m_bitmap = nullptr;
};

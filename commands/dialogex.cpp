#include "commands/dialogex.h"

#include "commands/action.h"
#include "commands/actionmanager.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"

namespace {

constexpr UINT kHelpVersionFormat = 9417;
constexpr UINT kHelpKeys = 9413;
constexpr UINT kHelpTitle = 9418;
constexpr const WCHAR* kVersion = u"8.11.2.1132";

// The control notifications that mean "a value changed": clicked, selection
// changed, and the framework's two change codes.
bool IsChangeNotification(UINT code)
{
    return code == 0 || code == 1 || code == 256 || code == 259;
}

bool IsControlChangeMessage(UINT message, WPARAM wParam)
{
    if (message == WM_COMMAND) return IsChangeNotification(UINT(HIWORD(DWORD(wParam))));
    return message == RegisterWindowMessageW(u"HCWN_QELCOLOR_CHANGE") ||
           message == RegisterWindowMessageW(u"HCWN_COLOR_CHANGE") ||
           message == RegisterWindowMessageW(u"HCWN_GROUP_CHANGE");
}

UINT DialogControlChanged()
{
    return RegisterWindowMessageW(u"HDWM_DLGCTRL_CHANGED");
}

std::u16string ResourceText(UINT id)
{
    CQelStringW text;
    text.LoadShortString(QelGetProgramInstance(), id);
    return std::u16string(text.GetString());
}

} // namespace

int CQelActionPreviewManager::StartPreview(IZorMarker* marker, UINT commandId, int)
{
    if (m_active && m_marker != marker) return 0;
    m_marker = marker;
    m_commandId = commandId;
    m_active = true;
    return 1;
}

void CQelActionPreviewManager::EndPreview(IZorMarker* marker)
{
    if (!m_active || m_marker != marker) return;
    m_active = false;
    m_marker = nullptr;
    m_commandId = 0;
}

CQelActionPreviewManager& QelGetActionPreviewManager()
{
    static CQelActionPreviewManager manager;
    return manager;
}

BOOL CQelParamExchangeDialog::UpdateData(BOOL save)
{
    DoDataExchange(save);
    return TRUE;
}

void CQelParamExchangeDialog::DDX_Text(BOOL save, UINT controlId, const CQelParameterSet& set, DWORD itemId)
{
    if (!set) return;
    if (save) {
        ParamSetString(set, itemId, GetControlText(controlId).c_str());
    } else if (const WCHAR* text = ParamGetString(set, itemId)) {
        SetControlText(controlId, text);
    }
}

template <class Base>
TZorCommandDialog<Base>::TZorCommandDialog(HWND parent, std::u16string title, bool withCancel)
    : Base(parent ? parent : GetDialogOwnerWindow(), std::move(title), withCancel)
{}

template <class Base>
TZorCommandDialog<Base>::~TZorCommandDialog()
{
    SetPreview(0, 0);
}

template <class Base>
INT_PTR TZorCommandDialog<Base>::DoModalForAction(CQelAction* action, IQelParameterSet* set)
{
    m_ownerAction = m_action = action;
    m_parameters = CQelParameterSet(set);
    return Base::DoModal();
}

template <class Base>
IQelActionManager* TZorCommandDialog<Base>::PreviewManagerSite() const
{
    if (m_ownerAction && m_ownerAction->GetSite()) return m_ownerAction->GetSite();
    IZorCommandEngine* engine = GetCommandEngine();
    return engine ? engine->GetActionManager() : nullptr;
}

template <class Base>
IZorMarker* TZorCommandDialog<Base>::ActionMarker() const
{
    return m_action ? m_action->GetMarker() : nullptr;
}

template <class Base>
void TZorCommandDialog<Base>::SetPreview(int mode, UINT commandId)
{
    if (mode == m_previewMode) return;
    m_previewMode = mode;
    if (mode) {
        if (commandId && m_action) {
            m_previewSite = PreviewManagerSite();
            const QelCommandRecord record{commandId, ActionMarker()};
            m_previewAction = m_previewSite ? m_previewSite->GetAction(&record) : nullptr;
            m_previewCommand = commandId;
        }
        return;
    }
    // The preview action is always handed back.
    if (m_previewAction && m_previewSite) m_previewSite->ReleaseAction(m_previewAction);
    m_previewAction = nullptr;
    m_previewSite = nullptr;
    m_previewCommand = 0;
}

template <class Base>
BOOL TZorCommandDialog<Base>::OnInitDialog()
{
    return Base::OnInitDialog();
}

template <class Base>
void TZorCommandDialog<Base>::OnEndDialog(INT_PTR result)
{
    Base::OnEndDialog(result);
    if (m_action) QelGetActionPreviewManager().EndPreview(ActionMarker());
    SetPreview(0, 0);
}

template <class Base>
BOOL TZorCommandDialog<Base>::OnDlgTmpItemCmdMsg(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A changed value: the preview follows once the change is through.
    if (IsControlChangeMessage(message, wParam)) Base::PostDialogMessage(DialogControlChanged(), 0, 0);
    return Base::OnDlgTmpItemCmdMsg(message, wParam, lParam);
}

template <class Base>
BOOL TZorCommandDialog<Base>::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_previewMode == 1 && m_action &&
        (message == DialogControlChanged() || IsControlChangeMessage(message, wParam)) &&
        QelGetActionPreviewManager().StartPreview(ActionMarker(), m_previewCommand, 0) == 1 &&
        Base::UpdateData(TRUE)) {
        IQelParameterSet* set = m_parameters.Get();
        // A preview that cannot be shown leaves the slide as it was; the
        // dialog goes on either way.
        if (m_previewAction)
            (void)m_previewAction->Execute(set);
        else
            (void)m_action->Execute(set);
    }
    return Base::PreTranslateMessage(message, wParam, lParam);
}

template class TZorCommandDialog<CQelParamExchangeDialog>;

CZorSlideRuzuHelpDlg::CZorSlideRuzuHelpDlg(HWND parent)
    : TZorCommandDialog<CQelParamExchangeDialog>(parent, ResourceText(kHelpTitle), false)
{
    AddText(kVersionText, u"");
    AddPicture(kPicture, 1, 1);
    AddText(kKeysText, ResourceText(kHelpKeys));
}

const GUID& CZorSlideRuzuHelpDlg::GetClassId()
{
    static const GUID id = {0xBFEBC1D6, 0xA680, 0x485F, {0xA2, 0x8B, 0x42, 0x16, 0x1B, 0xEC, 0x73, 0x4E}};
    return id;
}

BOOL CZorSlideRuzuHelpDlg::OnInitDialog()
{
    TZorCommandDialog<CQelParamExchangeDialog>::OnInitDialog();
    // The picture's place is only a frame for the program's picture, which
    // this installation does not carry.
    ShowControl(kPicture, false);
    CQelStringW version;
    version.FormatResource(QelGetProgramInstance(), kHelpVersionFormat, kVersion);
    SetControlText(kVersionText, std::u16string(version.GetString()));
    return TRUE;
}

#include "commands/dialogex.h"

#include "commands/action.h"
#include "commands/actionmanager.h"
#include "editing/services/pageviews.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/paths.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "platform/win/syscolor.h"

#include <iterator>

namespace {

constexpr UINT kHelpVersionFormat = 9417;
constexpr UINT kHelpKeys = 9413;
constexpr UINT kHelpTitle = 9418;
constexpr const WCHAR* kVersion = u"8.11.2.1132";

// The notifications that mean "a value changed": a button, check or radio
// clicked, a selection changed, a text typed, a row checked.
bool IsChangeNotification(int code)
{
    return code == QEL_BN_CLICKED || code == QEL_CBN_SELCHANGE || code == QEL_EN_CHANGE ||
           code == QEL_CLN_CHECKCHANGE || code == QEL_LVN_ITEMCHANGED;
}

std::u16string ResourceText(UINT id)
{
    CQelStringW text;
    text.LoadShortString(QelGetProgramInstance(), id);
    return std::u16string(text.GetString());
}

// The help dialog's picture (bitmap 9416): the program's picture, installed
// with its data.
constexpr const WCHAR* kHelpPicture = u"${Common}/ProgramIcon/pellimore-viewer-64.png";
constexpr int kHelpPictureSide = 64;

// The help dialog: the version line, the program's picture beside the keys
// of the show, OK.
constexpr QelDlgItem kHelpItems[] = {
    {CZorSlideRuzuHelpDlg::kVersionText, QelDlgCtl::Static, u"", 12, 16, 516, 20, 0},
    {CZorSlideRuzuHelpDlg::kPicture, QelDlgCtl::Preview, u"", 12, 48, kHelpPictureSide, kHelpPictureSide, 0},
    {CZorSlideRuzuHelpDlg::kKeysText, QelDlgCtl::Static, u"", 92, 45, 436, 170, 0},
    {IDOK, QelDlgCtl::Button, u"OK", 444, 222, 84, 32, QEL_DLG_DEFAULT},
};
constexpr QelDlgTemplate kHelpTemplate = {0, u"", 540, 266, kHelpItems, std::size(kHelpItems)};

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

CZorCommandDialog::CZorCommandDialog(const QelDlgTemplate* dialogTemplate, HWND owner)
    : CQelParamDialogEx(dialogTemplate), m_ownerWindow(owner ? owner : GetDialogOwnerWindow())
{}

CZorCommandDialog::~CZorCommandDialog()
{
    SetPreview(0, 0);
}

int CZorCommandDialog::DoModalForAction(CQelAction* action, IQelParameterSet* set)
{
    m_ownerAction = m_action = action;
    m_parameters = CQelParameterSet(set);
    return DoModal();
}

bool CZorCommandDialog::UpdateData(bool save)
{
    DoDataExchange(save);
    return true;
}

void CZorCommandDialog::DDX_Text(bool save, int controlId, const CQelParameterSet& set, DWORD itemId)
{
    if (!set) return;
    if (save) {
        ParamSetString(set, itemId, GetItemText(controlId).c_str());
    } else if (const WCHAR* text = ParamGetString(set, itemId)) {
        SetItemText(controlId, text);
    }
}

IQelActionManager* CZorCommandDialog::PreviewManagerSite() const
{
    if (m_ownerAction && m_ownerAction->GetSite()) return m_ownerAction->GetSite();
    IZorCommandEngine* engine = GetCommandEngine();
    return engine ? engine->GetActionManager() : nullptr;
}

IZorMarker* CZorCommandDialog::ActionMarker() const
{
    return m_action ? m_action->GetMarker() : nullptr;
}

void CZorCommandDialog::SetPreview(int mode, UINT commandId)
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

BOOL CZorCommandDialog::OnInitDialog()
{
    if (IZorMarker* marker = ActionMarker()) NotifyViewsDialogBegins(*marker);
    CQelParamDialogEx::OnInitDialog();
    return TRUE;
}

void CZorCommandDialog::OnCommand(int id, int code)
{
    CQelParamDialogEx::OnCommand(id, code);
    // The control's state already holds the change: the preview runs with
    // the set the controls are written into.
    if (m_previewMode != 1 || !m_action || !IsChangeNotification(code)) return;
    if (QelGetActionPreviewManager().StartPreview(ActionMarker(), m_previewCommand, 0) != 1 ||
        !UpdateData(true))
        return;
    IQelParameterSet* set = m_parameters.Get();
    // A preview that cannot be shown leaves the slide as it was; the dialog
    // goes on either way.
    if (m_previewAction)
        (void)m_previewAction->Execute(set);
    else
        (void)m_action->Execute(set);
}

void CZorCommandDialog::OnDestroyWindow()
{
    if (IZorMarker* marker = ActionMarker()) NotifyViewsDialogEnds(*marker);
    CQelParamDialogEx::OnDestroyWindow();
    if (m_action) QelGetActionPreviewManager().EndPreview(ActionMarker());
    SetPreview(0, 0);
}

CZorSlideRuzuHelpDlg::CZorSlideRuzuHelpDlg(HWND owner) : CZorCommandDialog(&kHelpTemplate, owner)
{
    SetWindowText(ResourceText(kHelpTitle));
}

const GUID& CZorSlideRuzuHelpDlg::GetClassId()
{
    static const GUID id = {0xBFEBC1D6, 0xA680, 0x485F, {0xA2, 0x8B, 0x42, 0x16, 0x1B, 0xEC, 0x73, 0x4E}};
    return id;
}

CZorSlideRuzuHelpDlg::~CZorSlideRuzuHelpDlg()
{
    if (m_bitmap) QelDeleteBitmap(m_bitmap);
}

BOOL CZorSlideRuzuHelpDlg::OnInitDialog()
{
    CZorCommandDialog::OnInitDialog();
    // The picture is read once; a missing file leaves its place empty.
    if (!m_bitmap) m_bitmap = HLoadBitmapFromFile(QelPathToAbsolute(std::u16string(kHelpPicture)).c_str());
    CQelStringW version;
    (void)version.FormatResource(QelGetProgramInstance(), kHelpVersionFormat, kVersion);
    SetItemText(kVersionText, std::u16string(version.GetString()));
    SetItemText(kKeysText, ResourceText(kHelpKeys));
    return TRUE;
}

void CZorSlideRuzuHelpDlg::OnDrawItem(int id, CHDrawCtx& ctx, const RECT& rect)
{
    SIZE size{};
    if (id != kPicture || !m_bitmap || !QelGetBitmapSize(m_bitmap, &size) || size.cx <= 0 || size.cy <= 0)
        return;
    // The whole picture fitted into its place; one that cannot be drawn
    // leaves the place empty, as a missing one does.
    const QelStripImage picture{m_bitmap, 0, int(size.cx), int(size.cy)};
    if (!ctx.DrawImage(picture, rect, false)) ctx.FillRect(rect, GetSysColor(COLOR_BTNFACE));
}

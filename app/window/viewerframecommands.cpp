// CZorViewerFrame's commands: WM_COMMAND's share of the viewer (the Window
// menu's decks, the bars' range, the toolbox's tabs, the status bar's pane
// menu), the frame's own commands with the show's page steps and custom
// shows, and the command states the bars and the status bar show.
#include "app/window/viewerframe.h"

#include "app/files/doctemplate.h"
#include "app/window/framecmduictx.h"
#include "app/window/viewertoolbox.h"
#include "commands/actionmanager.h"
#include "commands/commandui.h"
#include "commands/ruzuhyperlinkset.h"
#include "document/pages/presentation.h"
#include "document/shapes/hyperlinkactions.h"
#include "formats/marker/izormarker.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "frame/controls/comboitem.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <iterator>

namespace ZorViewerFrameImpl {

// The page steps of the show keys, and the end of the show.
constexpr UINT kStepNext[] = {kRuzuActionNextStep, kRuzuActionNextPage, kRuzuActionNextStepPastTransition};
constexpr UINT kStepPrevious[] = {kRuzuActionPreviousStep, kRuzuActionPreviousPage};
constexpr UINT kStepFirst = kRuzuActionFirstPage;
constexpr UINT kStepLast = kRuzuActionLastPage;
constexpr UINT kEndShow = kRuzuActionEnd;
// The text of the show's keys.
constexpr UINT kShowKeysHelpText = 9413;

} // namespace ZorViewerFrameImpl

bool CZorViewerFrame::RunDeckListCommand(int id)
{
    // The Window menu's entries of the decks this window holds show that
    // deck (not while a show runs); other entries bring their window forward.
    if (id < kFirstWindowListCommand || id >= kFirstWindowListCommand + kWindowListCommandCount) return false;
    const size_t decks = m_ruzuHost ? m_ruzuHost->GetDocuments().size() : 0;
    const int index = id - kFirstWindowListCommand;
    if (decks < 2 || size_t(index) >= decks) return false;
    if (!m_ruzuHost->GetActiveView()) ShowKeptDocument(GetKeptDocument(index));
    return true;
}

BOOL CZorViewerFrame::OnViewerCommandMessage(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (RunDeckListCommand(int(LOWORD(wParam)))) {
        result = 1;
        return TRUE;
    }
    if (m_bars && CQelFrame::IsBarRangeCommand(LOWORD(wParam)) && m_bars->OnBarCommand(LOWORD(wParam))) {
        result = 1;
        return TRUE;
    }
    if (m_bars && IsViewerToolboxPage(int(LOWORD(wParam)))) {
        // A tab of the menu tab bar: its page becomes the toolbox's.
        m_bars->GetTabs().ShowPage(int(LOWORD(wParam)));
        RefreshCommandUI();
        result = 0;
        return TRUE;
    }
    // The status bar's pane menu shows and hides its panes.
    if (m_statusBar && m_statusBar->OnPaneMenuCommand(LOWORD(wParam))) {
        result = 0;
        return TRUE;
    }
    if (LOWORD(wParam) >= 0x8000 && LOWORD(wParam) <= 0xDFFF) {
        result = ExecuteFrameCommand(wParam);
        return TRUE;
    }
    return CQelFrame::ProcessWindowMessage(window, WM_COMMAND, wParam, lParam, result);
}

bool CZorViewerFrame::TakePageStep(UINT command)
{
    using namespace ZorViewerFrameImpl;
    if (!m_shown) return false;
    if (std::find(std::begin(kStepNext), std::end(kStepNext), command) != std::end(kStepNext)) {
        GoToSlide(m_slide + 1);
        return true;
    }
    if (std::find(std::begin(kStepPrevious), std::end(kStepPrevious), command) != std::end(kStepPrevious)) {
        GoToSlide(m_slide - 1);
        return true;
    }
    if (command == kStepFirst) {
        GoToSlide(0);
        return true;
    }
    if (command == kStepLast) {
        GoToSlide(GetSlideCount() - 1);
        return true;
    }
    return false;
}

LRESULT CZorViewerFrame::ExecuteFrameCommand(WPARAM wParam)
{
    const UINT command = LOWORD(wParam);
    const HWND window = GetHwnd();
    const bool showRuns = m_ruzuHost && m_ruzuHost->GetActiveView();
    // A command given while a show runs (from the window's menus, on
    // another monitor) leaves the keyboard with the show.
    if (const HWND show = m_ruzuHost ? m_ruzuHost->GetActiveViewWindow() : nullptr) {
        SetForegroundWindow(show);
        SetFocus(show);
    }
    if (!showRuns && TakePageStep(command)) return 1;
    // Close, and the show's end key "-" in the window (the frame's key
    // table holds the show's keys): the window closes. End Show from a
    // button or a menu without a show does nothing, as its grey entry says.
    if (!showRuns &&
        (command == kCmdCloseWindow || (command == ZorViewerFrameImpl::kEndShow && HIWORD(wParam) == 1))) {
        if (!m_shown) return 0;
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 1;
    }
    if (!showRuns && command == ZorViewerFrameImpl::kEndShow) return 0;
    if (!showRuns && command >= kFirstPageItem && int(command - kFirstPageItem) < GetSlideCount()) {
        GoToSlide(int(command - kFirstPageItem));
        return 1;
    }
    if (!showRuns && command == kRuzuActionPopupMenu) {
        // The keyboard's way to the context menu: at the slide's corner.
        const RECT area = GetSlideRect();
        RECT origin{};
        origin = QelWindowScreenRect(GetHwnd());
        return OpenSlideMenu(POINT{origin.left + area.left + 8, origin.top + area.top + 8}) ? 1 : 0;
    }
    // The keys of Print and Show Presentations do nothing where their
    // entries are grey.
    if ((command == kCmdPrintViewer && !CanPrint()) || (command == kCmdRunShowsViewer && !CanRunShows()))
        return 0;
    if (!showRuns && command == kCmdRunShowsViewer && m_ruzuHost) {
        // The frame shows the first kept document: the presenter is back on
        // it when the show ends.
        const std::vector<CZorDocument*>& kept = m_ruzuHost->GetDocuments();
        if (!kept.empty() && !m_ruzuHost->GetActiveRunView()) ShowKeptDocument(kept.front());
        return m_ruzuHost->RunKeptShows();
    }
    if (showRuns && command >= kFirstCustomShowItem && command <= kLastCustomShowItem)
        return RunCustomShowItem(int(command - kFirstCustomShowItem));
    if (!showRuns && command == kRuzuActionHelp) {
        // The keys of the show, also from the window (a show answers F1
        // itself).
        CQelStringW text;
        text.LoadShortString(QelGetProgramInstance(), ZorViewerFrameImpl::kShowKeysHelpText);
        QelMessageBox(GetHwnd(), text.GetString(), nullptr, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    IQelActionManager* manager = GetApp() ? GetApp()->GetActionManager() : nullptr;
    if (!manager) return 0;
    const QelCommandRecord record{command, m_template ? m_template->GetMarker() : nullptr};
    const LRESULT result = manager->ExecuteCommand(&record);
    // What the command changed shows on the bars at once (Slide Preview's
    // check); the frame may be gone when the command closed it.
    if (IsWindow(window)) RefreshCommandUI();
    return result;
}

int CZorViewerFrame::RunCustomShowItem(int index)
{
    if (!m_ruzuHost) return 0;
    CQelParameterSet command, link, custom;
    command.Attach(CreateParameterSet(ZorHyperlinkSetId::Command));
    link.Attach(CreateParameterSet(ZorHyperlinkSetId::Link));
    custom.Attach(CreateParameterSet(ZorHyperlinkSetId::CustomRuzu));
    if (!command.Get() || !link.Get() || !custom.Get()) return 0;
    // The show is named as links name it: by its number, when it has one.
    IZorMarker* marker = GetActiveMarker();
    PresentationModel* presentation = marker ? marker->GetPresentation() : nullptr;
    const auto& shows =
        presentation ? presentation->GetCustomShows() : std::vector<Qel::Memory::SharePtr<CustomRuzu>>();
    if (index >= 0 && size_t(index) < shows.size() && shows[size_t(index)].Get() &&
        shows[size_t(index)]->id >= 0)
        index = shows[size_t(index)]->id;
    ParamSetInt(custom, ZorHyperlinkActionKey::Value, index, PARAM_INT32);
    ParamSetInt(link, ZorHyperlinkSetKey::ActionKind, kHyperlinkActionCustomRuzu, PARAM_INT32);
    if (!ParamSetSubSet(link, ZorHyperlinkSetKey::CustomRuzuSet, custom.Get()) ||
        !ParamSetSubSet(command, ZorHyperlinkCommandKey::Link, link.Get()))
        return 0;
    return m_ruzuHost->RunAction(kRuzuActionShapeHyperlink, command.Get());
}

void CZorViewerFrame::XCommandStates::VisitItem(int, CQelFrameCtrlItem* item)
{
    IQelCtrlItemCommandUI* ui = item ? item->GetCommandUI() : nullptr;
    if (!ui) return;
    // The Window menu's decks: the one on screen checked.
    const int id = item->GetCommandId();
    const size_t decks = m_owner->m_ruzuHost ? m_owner->m_ruzuHost->GetDocuments().size() : 0;
    if (decks > 1 && id >= kFirstWindowListCommand && id < kFirstWindowListCommand + int(decks)) {
        (void)ui->SetCheck(m_owner->GetKeptDocument(id - kFirstWindowListCommand) == m_owner->m_shown ? 1
                                                                                                      : 0);
        (void)ui->Enable(m_owner->m_ruzuHost->GetActiveView() ? FALSE : TRUE);
        return;
    }
    // The bars' entries, the window list and the customise command.
    if (m_owner->UpdateFrameCommandUI(item)) return;
    // A control (a combo box) takes its state from its command, through the
    // refresh's command-UI context.
    void* combo = nullptr;
    if (m_owner->m_updateContext && item->QueryItem(QEL_ITEM_COMBO, &combo) && combo) {
        m_owner->m_updateContext->UpdateControl(item);
        return;
    }
    const int command = item->GetCommandId();
    const bool shown = m_owner->m_shown != nullptr;
    const int slide = m_owner->m_slide;
    const int count = m_owner->GetSlideCount();
    const bool showRuns = m_owner->m_ruzuHost && m_owner->m_ruzuHost->GetActiveView();
    bool enable = true;
    // The slide list: the slide on screen is checked.
    if (command >= int(kFirstPageItem) && command < int(kFirstPageItem) + count) {
        (void)ui->SetCheck(command - int(kFirstPageItem) == slide ? 1 : 0);
        enable = !showRuns;
    }
    switch (command) {
    case kRuzuActionFirstPage:
    case kRuzuActionPreviousPage:
        enable = shown && !showRuns && slide > 0;
        break;
    case kRuzuActionNextPage:
    case kRuzuActionLastPage:
        enable = shown && !showRuns && slide + 1 < count;
        break;
    case kCmdPrintViewer:
        enable = !showRuns && m_owner->CanPrint();
        break;
    case kCmdRunShowsViewer:
        enable = !showRuns && m_owner->CanRunShows();
        break;
    case kCmdCloseWindow: // closing the window, which the frame does while it shows a document
        enable = shown && !showRuns;
        break;
    case kRuzuActionEnd: // End Show: only a running show ends
        enable = showRuns;
        break;
    case kCmdPagePreviewViewStateViewer: {
        // "Slide Preview" is checked while the show pictures the coming
        // slide, as the command's own state says.
        bool checked = false;
        m_owner->GetCommandState(UINT(command), &enable, &checked);
        (void)ui->SetCheck(checked ? 1 : 0);
        break;
    }
    default:
        break;
    }
    (void)ui->Enable(enable ? TRUE : FALSE);
}

void CZorViewerFrame::RuzuCommandPrompt(UINT command)
{
    if (command == m_prompt || !m_statusBar) return;
    m_prompt = command;
    m_zoomRefused = false;
    CQelStringW resource;
    if (command) resource.LoadString(QelGetProgramInstance(), command);
    const std::u16string prompt = QelCommandPromptFromResource(resource.GetString());
    m_statusBar->SetPaneText(kStatusMessagePane, prompt.c_str());
}

void CZorViewerFrame::GetCommandState(UINT command, bool* enabled, bool* checked)
{
    // The entry's look as the command's state callbacks set it.
    class Probe final : public CQelNotCounted<IQelCommandUI>
    {
    public:
        explicit Probe(UINT id) : m_id(id) {}
        HRESULT QueryInterface(REFIID, void** out) override
        {
            if (out) *out = nullptr;
            return E_NOINTERFACE;
        }
        void Enable(int state) override { enabled = state != 0; }
        void SetCheck(int state) override { checked = state != 0; }
        void SetText(const WCHAR*) override {}
        UINT GetId() override { return m_id; }
        bool enabled = true;
        bool checked = false;

    private:
        UINT m_id;
    };
    IQelActionManager* manager = GetApp() ? GetApp()->GetActionManager() : nullptr;
    Probe probe(command);
    if (manager) {
        const QelCommandRecord record{command, GetActiveMarker()};
        probe.enabled = manager->IsEnabled(&record) != 0;
        manager->UpdateCommandUI(&record, &probe);
    }
    if ((command == kCmdPrintViewer && !CanPrint()) || (command == kCmdRunShowsViewer && !CanRunShows()))
        probe.enabled = false;
    if (enabled) *enabled = manager && probe.enabled;
    if (checked) *checked = probe.checked;
}

int CZorViewerFrame::RefreshCommandUI()
{
    CZorFrameCmdUICtx context(GetApp() ? GetApp()->GetActionManager() : nullptr, GetActiveMarker());
    CZorFrameCmdUICtx* outer = m_updateContext;
    m_updateContext = &context;
    const int result = CQelFrame::RefreshCommandUI();
    if (m_statusBar) m_statusBar->UpdateCommandUI(&m_commandStates);
    m_updateContext = outer;
    return result;
}

void* CZorViewerFrame::CreateCommandUIContext()
{
    // The caller holds it until it hands it back.
    return std::make_unique<CZorFrameCmdUICtx>(GetApp() ? GetApp()->GetActionManager() : nullptr,
                                               GetActiveMarker())
        .release();
}

void CZorViewerFrame::ReleaseCommandUIContext(void* context)
{
    const std::unique_ptr<CZorFrameCmdUICtx> given(static_cast<CZorFrameCmdUICtx*>(context));
}

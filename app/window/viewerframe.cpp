#include "app/window/viewerframe.h"

#include "app/files/doctemplate.h"
#include "app/settings/frameuisettings.h"
#include "app/settings/global.h"
#include "app/settings/registrypaths.h"
#include "app/settings/viewerservices.h"
#include "app/window/framecmduictx.h"
#include "app/window/slideobjects.h"
#include "app/window/viewerbars.h"
#include "app/window/viewermenus.h"
#include "app/window/viewertoolbox.h"
#include "commands/actionmanager.h"
#include "commands/commandui.h"
#include "commands/frameuimanager.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuhyperlinkset.h"
#include "document/operations/pagequeries.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/hyperlinkactions.h"
#include "editing/marker/marker.h"
#include "formats/marker/izormarker.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/comboitem.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/keysets.h"
#include "frame/core/registeredmessages.h"
#include "frame/manager/customize/fixmenustate.h"
#include "frame/manager/sets/themesets.h"
#include "frame/manager/sets/toolbarsets.h"
#include "frame/manager/sets/toolbarsettables.h"
#include "frame/menus/contextmenus.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/panes/status/zoompane.h"
#include "frame/pickers/pickeritems.h"
#include "frame/toolbox/commandpanel.h"
#include "platform/base/convert.h"
#include "platform/base/firstpaint.h"
#include "platform/base/log.h"
#include "platform/base/recovery.h"
#include "platform/registry/registry.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/dc.h"
#include "platform/win/resource.h"
#include "ruzu/view/ruzukeytable.h"
#include "shape/core/emu.h"
#include "shape/core/flag.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <glib.h>
#include <new>
#include <stdexcept>

namespace ZorViewerFrameImpl {

constexpr UINT kTitleFormatShown = 4003;
constexpr UINT kTitleFormatHidden = 4002;

// The page steps of the show keys, and the end of the show.
constexpr UINT kStepNext[] = {kRuzuActionNextStep, kRuzuActionNextPage, kRuzuActionNextStepPastTransition};
constexpr UINT kStepPrevious[] = {kRuzuActionPreviousStep, kRuzuActionPreviousPage};
constexpr UINT kStepFirst = kRuzuActionFirstPage;
constexpr UINT kStepLast = kRuzuActionLastPage;
constexpr UINT kEndShow = kRuzuActionEnd;
// The text of the show's keys.
constexpr UINT kShowKeysHelpText = 9413;

// The status bar's texts: the slide number's format.
constexpr UINT kSlideNumberFormat = 4011;
// The panes: the slide number in the left group, the message pane, the
// zoom pane in the right group.
// The zoom pane's items: the quick item, which fits the slide to the area.
const ZoomItemRecords kZoomItems = {{0, QEL_ZOOM_MODE_FIT, QEL_ZOOM_ITEM_QUICK, 0, 0}};
const StatusPaneInfo kStatusPanes[] = {
    {0, 0, 0, 0, PANE_MARKER | PANE_SEPARATORS, 1, 0, 1, nullptr},
    {kStatusSlidePane, 0, 130, 0, PANE_MARGINS, 0, 1, 1, nullptr},
    {4014, 0, 0, 0, PANE_FILL, 0, 0, 1, nullptr},
    {0, 0, 0, 0, PANE_MARKER | PANE_SEPARATORS, 2, 0, 1, nullptr},
    {kStatusZoomPane, 0, 100, 0, PANE_ZOOM, 0, 1, 1, &kZoomItems},
};

std::u16string FormatTitle(const CQelStringW& format, int a, int b)
{
    CQelStringW text;
    text.Format(format.GetString(), a, b);
    return text.GetString();
}

std::u16string FormatWithTitle(const char16_t* format, int position, const std::u16string& title)
{
    CQelStringW text;
    text.Format(format, position, title.c_str());
    return text.GetString();
}

} // namespace ZorViewerFrameImpl

std::vector<std::u16string> BuildPageTitleList(const std::vector<ZorRuzuPageInfo>& pages)
{
    using namespace ZorViewerFrameImpl;
    CQelStringW shown, hidden;
    shown.LoadShortString(QelGetProgramInstance(), kTitleFormatShown);
    hidden.LoadShortString(QelGetProgramInstance(), kTitleFormatHidden);
    std::vector<std::u16string> texts;
    for (size_t i = 0; i < pages.size(); ++i) {
        const ZorRuzuPageInfo& page = pages[i];
        const int position = int(i) + 1;
        const bool isHidden = page.hasSlide && page.hidden;
        if (!page.title.empty()) {
            texts.push_back(FormatWithTitle(isHidden ? u"(%d) %s" : u"%d. %s", position, page.title));
        } else {
            const int number = (page.slideIndex == -1 ? position - 1 : page.slideIndex) + 1;
            texts.push_back(FormatTitle(isHidden ? hidden : shown, position, number));
        }
    }
    return texts;
}

CZorViewerFrame::CZorViewerFrame()
{
    m_accelerators = QelCreateAcceleratorTable(GetRuzuAcceleratorTable(), -1);
    if (IZorViewerEngine* engine = GetViewerEngine()) engine->GetGlobal();
}

CZorViewerFrame::~CZorViewerFrame()
{
    if (m_slideListIdle) g_source_remove(m_slideListIdle);
    m_slideListIdle = 0;
    if (IZorViewerSite* site = GetViewerSite())
        if (site->GetProgress() == &m_progress) site->SetProgress(nullptr);
    ForgetMainFrame(this);
    // The open menus close while the bars that hold their items still exist.
    if (m_popupHost) m_popupHost->CloseChain();
    if (m_bars) m_bars->SetPopupOwner(nullptr);
    QelDestroyAcceleratorTable(m_accelerators);
    m_accelerators = nullptr;
    ReleaseShown();
    if (m_template)
        if (IZorViewerEngine* engine = GetViewerEngine()) engine->CloseDocTemplate(m_template);
    m_template = nullptr;
    PostQuitMessage(0);
    m_ruzuHost.reset();
}

IZorDocTemplate* CZorViewerFrame::XZorFrame::GetDocTemplate()
{
    return m_owner->m_template;
}

IZorFrameRuzuManager* CZorViewerFrame::XZorFrame::GetRuzuManager()
{
    return m_owner->m_ruzuHost.get();
}

IZorDocument* CZorViewerFrame::GetCurrentDocument()
{
    return m_template ? m_template->GetDocument() : nullptr;
}

LRESULT CZorViewerFrame::OnCreate()
{
    CQelFrame::OnCreate();
    // The controls' commands act on this frame's document.
    m_frameUI = std::make_unique<CZorFrameUIBridge>([this] { return GetActiveMarker(); }, &m_frameUISettings);
    m_frameUI->SetPopupSource(
        [this](HWND owner, POINT screen, const std::array<ZorFramePopupItem, 6>& items) {
            return OpenControlPopup(owner, screen, items);
        });
    IZorViewerEngine* engine = GetViewerEngine();
    if (m_template && engine) engine->CloseDocTemplate(m_template);
    m_template = engine ? engine->CreateDocTemplate(1) : nullptr;
    if (!m_template) return 0;
    m_ruzuHost.reset();
    m_ruzuHost = std::make_unique<CZorFrameRuzuManager>(this);
    CreateStatusBar();
    // The tooltip settings the user left (read only).
    static_cast<void>(SaveTooltipSettings(false));
    CreateBars();
    // The frame's site lets an opening submenu of the menu bar show its
    // entries' states.
    m_popupHost = std::make_unique<CQelPopupHost>(GetHwnd(), &m_barFrame);
    // The menus of the menu bar and the toolbar's chevron open there.
    if (m_bars) m_bars->SetPopupOwner(m_popupHost.get());
    // Screen readers find the bars and the status bar under the window's
    // drawing area, and the slide beside them.
    m_slideAccessible = std::make_unique<CZorSlideAccessible>(this);
    m_accessible = std::make_unique<CQelFrameRootAccessible>(m_bars.get(), nullptr, m_statusBar.get());
    m_accessible->AttachToWindow(GetHwnd(), {m_slideAccessible.get()});
    return 0;
}

namespace {

// The user's toolbar sets (made from the viewer's two sets) join the bar
// manager, and the user's hotkey sets are read once per process; a damaged
// hotkey file is refused and left as it is.
void RegisterCustomisations(CQelFrameBarManager& bars, const std::u16string& frameKey)
{
    size_t rowCount = 0;
    const QelBuiltinToolbarSet* rows = GetViewerToolbarSetRows(&rowCount);
    const CQelToolbarSetStore sets(frameKey, std::vector<QelBuiltinToolbarSet>(rows, rows + rowCount));
    sets.RegisterUserToolbarSets(bars);
    static bool s_hotkeysRead = false;
    if (s_hotkeysRead) return;
    s_hotkeysRead = true;
    CQelKeySetStore& keys = QelGetKeySetStore();
    keys.SetFilePath(QelDefaultHotkeyFilePath());
    std::string error;
    if (!keys.LoadFile(error)) QelLogWarning(error);
}

} // namespace

void CZorViewerFrame::RegisterBuiltinToolbarSets(CQelFrameBarManager& bars)
{
    size_t rowCount = 0;
    const QelBuiltinToolbarSet* rows = GetViewerToolbarSetRows(&rowCount);
    QelRegisterStartupToolbarSets(bars, rows, rowCount, QelUserLanguageAbbreviation(),
                                  QelIsThemeSetToolbarSet);
    size_t remapCount = 0;
    size_t styleCount = 0;
    const QelToolbarSetRemap* remap = GetViewerRemapTable(&remapCount);
    const QelToolbarStyleEntry* styles = GetViewerStyleTable(&styleCount);
    bars.SetToolbarSetTables(remap, remapCount, styles, styleCount);
}

void CZorViewerFrame::CreateBars()
{
    if (m_bars) return;
    // The look of the toolbar's items, before its items are made.
    CQelCommandInfoRegistry* commands = GetCommandInfoRegistry();
    if (!commands->FindDesc(int(kCmdOpenDocumentViewer))) commands->AppendCtrlItemDescs(GetViewerItemDescs());
    if (!commands->FindDesc(kViewerPageHome)) commands->AppendCtrlItemDescs(GetViewerToolboxItemDescs());
    // Descriptors of the picker and gallery kinds get their items.
    QelRegisterPickerItemKinds();
    // Embedded-element items host command panels.
    QelRegisterEmbeddedPanelElement();
    RegisterViewerMenus();
    m_bars = std::make_unique<CQelFrameBarManager>(&m_barFrame);
    RegisterBuiltinToolbarSets(*m_bars);
    RegisterCustomisations(*m_bars, m_barFrame.GetRegistryName());
    m_bars->SetBarsMenuExtra(kQelCustomizeCommand, kViewerCustomizeMenuText);
    QelSetFixMenuFrameKey(m_barFrame.GetRegistryName());
    m_bars->SetToolboxPages(GetViewerToolboxPages());
    // The toolbar unless the user's default set is the toolbox's, arranged
    // as the user left it (docked or floating bars); the set's own layout
    // when none was stored or it cannot be read.
    const std::u16string set = m_bars->GetDefaultToolbarSet();
    m_bars->SelectToolbarSet(set == kViewerToolboxSetName ? kViewerToolboxSetName : kViewerToolbarSetName);
    // The workspace's stored orientation is applied again and written back
    // (a damaged settings file stays as it is: then it is only applied).
    if (QelRegistryGetFileState(HKEY_CURRENT_USER) == QelSettingsFileState::Good) {
        if (!m_bars->SetWorkspaceOrientation(m_bars->GetWorkspaceOrientation()))
            QelLogWarning("the workspace orientation was not stored");
    } else {
        static_cast<void>(m_bars->GetWorkspaceOrientation());
    }
    // The frame's context menus as the user left them (read only); the
    // slide view's from its table when none was stored.
    if (CQelContextMenuSet* menus = m_bars->GetMenuHost()) {
        static_cast<void>(menus->Serialize(false));
        if (!menus->FindMenu(kViewerSlideMenuId)) menus->AddMenu(kViewerSlideMenuId, u"");
    }
    UpdateSlideListMenu();
    UpdateWindowListMenu();
    RefreshCommandUI();
}

void CZorViewerFrame::UpdateWaitingSlideList()
{
    if (!m_slideListWaits) return;
    m_slideListWaits = false;
    UpdateSlideListMenu();
    RefreshCommandUI();
}

void CZorViewerFrame::UpdateWindowListMenu()
{
    // A title of the menu bar, or a submenu of the tab bar's caption group.
    for (CQelPopupItem* title : GetViewerMenuTitles(m_bars.get())) {
        std::vector<CQelPopupItem*> menus{title};
        for (int k = 0; k < title->GetChildCount(); ++k)
            if (CQelPopupItem* menu = QelAsPopupItem(title->GetChildAt(k))) menus.push_back(menu);
        for (CQelPopupItem* menu : menus) {
            const WCHAR* name = menu->GetCommandName();
            if (!name || std::u16string(name) != kWindowMenuName) continue;
            if (menu->GetPopup()) menu->ClosePopup();
            RebuildWindowListMenu(*menu, *this);
        }
    }
}

void CZorViewerFrame::UpdateSlideListMenu()
{
    for (CQelPopupItem* title : GetViewerMenuTitles(m_bars.get())) {
        for (int k = 0; k < title->GetChildCount(); ++k) {
            CQelPopupItem* menu = QelAsPopupItem(title->GetChildAt(k));
            const WCHAR* name = menu ? menu->GetCommandName() : nullptr;
            if (name && std::u16string(name) == kSlideListMenuName) {
                if (menu->GetPopup()) menu->ClosePopup();
                RebuildSlideListMenu(*menu, *this);
            }
        }
    }
}

int CZorViewerFrame::XBarFrame::LayoutStatusBar(const RECT& rect)
{
    CQelStatusBar* bar = m_owner->GetStatusBar();
    if (!bar || !bar->IsVisible()) return 0;
    bar->SetItemRect(rect);
    return CQelStatusBar::GetBarHeight();
}

bool CZorViewerFrame::XBarFrame::IsActiveFrame()
{
    IQelBaseApp* app = m_owner->GetApp();
    return !app || app->GetActiveFrame() == m_owner;
}

bool CZorViewerFrame::XBarFrame::UpdateStatusBar(UINT message, WPARAM wParam, LPARAM lParam)
{
    CQelStatusBar* bar = m_owner->GetStatusBar();
    return bar && bar->HasPaneFocus() && bar->OnKeyMessage(message, wParam, lParam);
}

void CZorViewerFrame::XBarFrame::CancelStatusBarTracking()
{
    if (CQelStatusBar* bar = m_owner->GetStatusBar(); bar && bar->IsVisible()) bar->CancelTracking();
}

void CZorViewerFrame::XBarFrame::OnFrameWindowChanged(HWND, int change)
{
    // A window of the frame's own coming up over the bars ends the tooltip
    // of the bar it came from.
    if (change != QEL_FRAME_WINDOW_HIDDEN)
        if (HWND frame = m_owner->GetHwnd()) QelSetWindowTooltip(frame, nullptr);
}

void CZorViewerFrame::XBarFrame::RequestFrameLayout()
{
    m_owner->RecalcFrameLayout();
    if (HWND window = m_owner->GetHwnd()) InvalidateRect(window, nullptr, FALSE);
}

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

bool CZorViewerFrame::OpenSlideMenu(POINT screen)
{
    if (!m_popupHost) return false;
    m_popupHost->CloseChain();
    // Made afresh each time: the slide list and the entries' states follow
    // the slide on screen.
    m_slideMenu = BuildSlideContextMenu(*this);
    CQelPopupItem* item = QelAsPopupItem(m_slideMenu.get());
    return item && m_popupHost->OpenContextMenu(item, screen);
}

bool CZorViewerFrame::OpenControlPopup(HWND owner, POINT screen,
                                       const std::array<ZorFramePopupItem, 6>& items)
{
    if (!m_popupHost || !owner) return false;
    m_popupHost->CloseChain();
    CQelMenu menu;
    for (const ZorFramePopupItem& item : items) {
        if (item.separator)
            menu.AppendSeparator();
        else
            menu.AppendItem(int(item.command), item.text);
    }
    m_controlMenu = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
    CQelPopupItem* popup = QelAsPopupItem(m_controlMenu.get());
    if (!popup || !popup->BuildFromMenu(menu)) return false;
    // The entries' commands go to the window that asked for the menu.
    popup->SetCommandWindow(owner);
    popup->SetNotifyByCommand(true);
    return popup->OpenAt(m_popupHost.get(), screen, false, owner);
}

int CZorViewerFrame::OpenRuzuMenu(int, int kind, HWND owner, POINT screen)
{
    if (!m_popupHost || !owner) return 0;
    m_popupHost->CloseChain();
    // Made afresh each time: the slide list and the entries' states follow
    // the show.
    m_ruzuMenu = BuildRuzuPopupMenu(*this, kind);
    CQelPopupItem* item = QelAsPopupItem(m_ruzuMenu.get());
    // The show pauses while its menu is open; a command chosen resumes it,
    // and so does a menu closed without one (Escape, a press elsewhere),
    // unless the show was paused before: the keys then reach the show as
    // they did before the menu.
    IZorRuzuMarker* marker = m_ruzuHost ? m_ruzuHost->GetRuzuMarker() : nullptr;
    const bool pausedBefore = marker && marker->IsPaused();
    if (!item || !m_popupHost->OpenContextMenu(item, screen)) return 0;
    if (!pausedBefore)
        m_popupHost->SetClosedHandler([window = GetHwnd()] {
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(WORD(kZorResumeRuzuCommand), 0), 0);
        });
    return 1;
}

std::vector<ZorMenuItem> CZorViewerFrame::GetRuzuSlideItems(int* current)
{
    if (current) *current = -1;
    std::vector<ZorMenuItem> items;
    IZorRuzuMarker* marker = m_ruzuHost ? m_ruzuHost->GetRuzuMarker() : nullptr;
    if (!marker) return items;
    const std::vector<CZorDocument*>& documents = m_ruzuHost->GetDocuments();
    const int index = marker->GetCurrentDocumentIndex();
    CZorDocument* document =
        index >= 0 && size_t(index) < documents.size() ? documents[size_t(index)] : m_shown;
    if (!document) return items;
    IZorRuzuPage* page = marker->GetCurrentPage();
    const CZorSlidePage* onScreen = page ? page->GetSlide() : nullptr;
    std::vector<ZorRuzuPageInfo> pages;
    const UINT count = document->GetSlideCount();
    for (UINT s = 0; s < count && kRuzuActionFirstDocumentPage + s <= kRuzuActionLastDocumentPage; ++s) {
        ZorRuzuPageInfo info;
        info.slideIndex = int(s);
        const Qel::Memory::SharePtr<CZorSlidePage> slide = document->GetSlideAt(s);
        if (CZorSlidePage* loaded = slide.Get()) {
            loaded->EnsureLoaded();
            info.title = GetSlideTitleText(*loaded).GetString();
            info.hidden = loaded->ruzu == 0;
            if (current && loaded == onScreen) *current = int(s);
        }
        pages.push_back(info);
    }
    const std::vector<std::u16string> texts = BuildPageTitleList(pages);
    for (size_t k = 0; k < texts.size(); ++k)
        items.push_back({UINT(kRuzuActionFirstDocumentPage + k), texts[k]});
    return items;
}

std::vector<ZorMenuItem> CZorViewerFrame::GetCustomShowItems()
{
    std::vector<ZorMenuItem> items;
    IZorMarker* marker = GetActiveMarker();
    PresentationModel* presentation = marker ? marker->GetPresentation() : nullptr;
    if (!presentation) return items;
    const auto& shows = presentation->GetCustomShows();
    for (size_t k = 0; k < shows.size() && kFirstCustomShowItem + k <= kLastCustomShowItem; ++k)
        if (const CustomRuzu* show = shows[k].Get())
            items.push_back({UINT(kFirstCustomShowItem + k), show->name.GetString()});
    return items;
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

void CZorViewerFrame::CreateStatusBar()
{
    if (m_statusBar) return;
    m_statusBar = std::make_unique<CQelStatusBar>(this);
    // The frame's status bar shows the progress unless a road without
    // windows set a sink of its own.
    if (IZorViewerSite* site = GetViewerSite())
        if (!site->GetProgress()) site->SetProgress(&m_progress);
    m_statusBar->SetPanes(ZorViewerFrameImpl::kStatusPanes, int(std::size(ZorViewerFrameImpl::kStatusPanes)));
    UpdateStatusPanes();
}

void CZorViewerFrame::XProgress::SetProgress(int position, int range, const WCHAR* text)
{
    if (CQelStatusBar* bar = m_owner->GetStatusBar()) bar->SetProgress(position, range, text);
}

std::u16string CZorViewerFrame::GetRegistryRoot()
{
    const WCHAR* root = ZorRegPath(kRegRowFrame);
    return root ? root : u"";
}

bool CZorViewerFrame::IsFrameMaximized()
{
    return IsZoomed(GetHwnd()) != FALSE;
}

std::u16string CZorViewerFrame::GetToolbarSetName()
{
    const QelToolbarSetRecord* set = m_bars ? m_bars->GetCurrentToolbarSet() : nullptr;
    return set && !set->name.empty() ? set->name : IQelStatusBarOwner::GetToolbarSetName();
}

bool CZorViewerFrame::OpenPaneMenu(CQelPopupItem* menu, POINT screen)
{
    return m_popupHost && menu && m_popupHost->OpenContextMenu(menu, screen);
}

std::u16string CZorViewerFrame::LoadPaneString(int stringId)
{
    CQelStringW text;
    if (stringId > 0) text.LoadString(QelGetProgramInstance(), UINT(stringId));
    return text.GetString();
}

void CZorViewerFrame::ReturnFocusToView()
{
    if (m_statusBar) m_statusBar->KillPaneFocus();
}

std::vector<int> CZorViewerFrame::GetZoomPresets()
{
    return {400, 300, 200, 150, 100, 75, 50, 25, 10};
}

void CZorViewerFrame::OnZoomRefused(int minZoom, int maxZoom)
{
    if (!m_statusBar) return;
    CQelStringW text;
    text.Format(u"Type a zoom from %d%% to %d%%.", minZoom, maxZoom);
    // The message stays until the pointer points at another command or a
    // zoom is taken.
    m_prompt = 0;
    m_zoomRefused = true;
    m_statusBar->SetPaneText(kStatusMessagePane, text.GetString());
}

void CZorViewerFrame::ClearRefusedZoomMessage()
{
    if (!m_zoomRefused || !m_statusBar) return;
    m_zoomRefused = false;
    if (m_prompt == 0) m_statusBar->SetPaneText(kStatusMessagePane, u"");
}

void CZorViewerFrame::UpdateStatusPanes()
{
    if (!m_statusBar) return;
    CQelStringW text;
    if (m_shown && GetSlideCount() > 0) {
        CQelStringW format;
        format.LoadShortString(QelGetProgramInstance(), ZorViewerFrameImpl::kSlideNumberFormat);
        text.Format(format.IsEmpty() ? u"Slide %d of %d" : format.GetString(), m_slide + 1, GetSlideCount());
    } else if (m_shown) {
        text = u"No slides";
    }
    m_statusBar->SetPaneText(kStatusSlidePane, text.GetString());
    m_statusBar->SetPaneZoom(kStatusZoomPane, m_zoom > 0 ? QEL_ZOOM_MODE_PERCENT : QEL_ZOOM_MODE_FIT,
                             m_shownZoom);
}

void CZorViewerFrame::SetZoom(int percent)
{
    percent = percent <= 0 ? 0 : std::clamp(percent, GetMinZoom(), GetMaxZoom());
    if (percent == m_zoom) {
        UpdateStatusPanes();
        return;
    }
    // The point in the middle of the view stays there.
    const RECT view = m_scroller.GetViewRect();
    const int halfWidth = int(view.right - view.left) / 2, halfHeight = int(view.bottom - view.top) / 2;
    const int before = m_zoom > 0 ? m_zoom : m_shownZoom;
    const int after = percent > 0 ? percent : m_shownZoom;
    const int x =
        before > 0 ? int((int64_t(m_scroller.GetOffsetX()) + halfWidth) * after / before) - halfWidth : 0;
    const int y =
        before > 0 ? int((int64_t(m_scroller.GetOffsetY()) + halfHeight) * after / before) - halfHeight : 0;
    m_zoom = percent;
    if (m_zoom > 0) m_shownZoom = m_zoom;
    m_pendingScroll = POINT{x, y};
    m_scrollPending = true;
    DropPicture();
    UpdateStatusPanes();
    if (HWND window = GetHwnd()) InvalidateRect(window, nullptr, FALSE);
}

RECT CZorViewerFrame::GetViewArea() const
{
    RECT area{};
    if (HWND window = GetHwnd()) area = QelGetClientRect(window);
    if (m_statusBar && m_statusBar->IsVisible())
        area.bottom = std::max(area.top, LONG(area.bottom - CQelStatusBar::GetBarHeight()));
    if (m_bars) {
        // The sites were laid out in the client area: the view is what they
        // leave.
        const RECT free = m_bars->GetDockClientRect();
        if (free.right > free.left && free.bottom > free.top) {
            area.left = std::max(area.left, free.left);
            area.top = std::max(area.top, free.top);
            area.right = std::min(area.right, free.right);
            area.bottom = std::min(area.bottom, free.bottom);
        }
        area.bottom = std::max(area.top, area.bottom);
    }
    return area;
}

IZorMarker* CZorViewerFrame::GetActiveMarker()
{
    return m_template ? m_template->GetMarker() : nullptr;
}

int CZorViewerFrame::GetRuzuMonitorIndex()
{
    IZorViewerEngine* engine = GetViewerEngine();
    CZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    return global ? global->GetRuzuMonitorIndex() : 0;
}

void CZorViewerFrame::OnRuzuEnding(IZorRuzuMarker* marker)
{
    m_endedDocument = nullptr;
    m_endedSlide = -1;
    if (!marker || !m_ruzuHost) return;
    const std::vector<CZorDocument*>& documents = m_ruzuHost->GetDocuments();
    if (documents.empty()) return;
    IZorRuzuPage* page = marker->GetCurrentPage();
    const CZorSlidePage* slide = page ? page->GetSlide() : nullptr;
    if (!slide) {
        // The end page closes the show's last deck (a show of several decks
        // plays them as one run): the window shows that deck's last slide.
        const int index = marker->GetCurrentDocumentIndex();
        CZorDocument* last =
            index > 0 && size_t(index) < documents.size() ? documents[size_t(index)] : documents.back();
        m_endedDocument = last;
        m_endedSlide = int(last->GetSlideCount()) - 1;
        return;
    }
    // The deck that holds the slide on screen.
    for (CZorDocument* document : documents)
        for (UINT s = 0; s < document->GetSlideCount(); ++s)
            if (document->GetSlideAt(s).Get() == slide) {
                m_endedDocument = document;
                m_endedSlide = int(s);
                return;
            }
}

void CZorViewerFrame::OnRuzuEnded()
{
    // The show's menus go with it.
    if (m_popupHost) m_popupHost->CloseChain();
    // The window shows the deck and the slide the show ended on (a show of
    // several decks may end on any of them).
    CZorDocument* ended = m_endedDocument;
    const int endedSlide = m_endedSlide;
    m_endedDocument = nullptr;
    m_endedSlide = -1;
    if (ended && ended != m_shown) ShowKeptDocument(ended);
    if (ended == m_shown && endedSlide >= 0) {
        GoToSlide(endedSlide);
    } else if (IZorDocPages* slides = ShownSlides()) {
        // Otherwise the show moved the document's current slide along.
        const int current = slides->GetCurrentIndex();
        if (current >= 0) GoToSlide(current);
    }
    // The commands the show held back run again, also when the show ended
    // on the slide it started from (no slide change refreshes them then).
    RefreshCommandUI();
    if (HWND window = GetHwnd()) {
        InvalidateRect(window, nullptr, FALSE);
        SetForegroundWindow(window);
    }
}

BOOL CZorViewerFrame::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT& result)
{
    if (message == WM_CREATE) {
        result = OnCreate();
        return TRUE;
    }
    if (CustomizeMessage(window, message, wParam, lParam, result)) return TRUE;
    if (message == WM_DESTROY && m_bars) {
        // The arrangement of the bars is kept for the next start.
        if (!SaveFrameSettings()) QelLogWarning("the bar layout or the tooltip settings were not saved");
        // A settings file that did not read cleanly is kept as it is.
        if (CQelContextMenuSet* menus = m_bars->GetMenuHost();
            menus && QelRegistryGetFileState(HKEY_CURRENT_USER) == QelSettingsFileState::Good &&
            !(QelGetRecoveryMode() & QEL_RECOVERY_ARMED) && !menus->Serialize(true))
            QelLogWarning("the context menus were not saved");
        if (!QelGetKeySetStore().Save()) QelLogWarning("the hotkey sets were not saved");
    }
    // The floating bars come and go with the window.
    if (message == WM_SHOWWINDOW && m_bars) m_bars->ShowFloatingBarFrames(wParam != 0);
    if (message == FrameCloseMessage()) {
        result = CloseFrame();
        return TRUE;
    }
    if (const UINT change = GetRegisteredMessage(ZorRegisteredMessage::MenuItemChange);
        change != 0 && message == change) {
        // A control's menu item changed: its command (a 16-bit id) runs
        // through the action manager; anything wider names no command.
        if (ULONG_PTR(lParam) <= 0xFFFF && m_frameUI) m_frameUI->Manager().ExecuteById(UINT(lParam));
        result = 1;
        return TRUE;
    }
    if (const UINT color = GetRegisteredMessage(ZorRegisteredMessage::QelColorChange);
        color != 0 && message == color) {
        // A control's colour was picked: the frame UI manager takes it with
        // a command-UI context of the frame made for the call.
        CZorFrameCmdUICtx context(GetApp() ? GetApp()->GetActionManager() : nullptr, GetActiveMarker());
        result = m_frameUI ? m_frameUI->Manager().OnColorPicked(UINT(LOWORD(wParam)), &context.GetUIContext(),
                                                                reinterpret_cast<const CQelColor*>(lParam))
                           : 0;
        return TRUE;
    }
    if (message == GetStatusPaneCommandMessage()) {
        // The zoom pane: the fitting mode or a percentage. A zoom taken ends
        // the message of one refused before.
        if (int(wParam) == kStatusZoomPane) {
            SetZoom(LOWORD(DWORD(lParam)) == QEL_ZOOM_MODE_FIT ? 0 : int(HIWORD(DWORD(lParam))));
            ClearRefusedZoomMessage();
        }
        result = 1;
        return TRUE;
    }
    // Another program's window came forward: the menus close. The focus
    // moving to one of the viewer's own windows (a menu, a sheet, or back
    // to the frame after a sheet hid) leaves them open.
    if (message == WM_KILLFOCUS && m_popupHost && !QelIsFocusInProgram()) m_popupHost->CloseChain();
    if (message == WM_RBUTTONUP && m_bars &&
        (m_bars->HitTestBars(POINT{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))}) ||
         m_bars->AnySiteContains(POINT{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))}))) {
        // A right click on a bar, or on the bars' band beside them, opens the
        // frame's context menu: the bars' menu. The item under the pointer
        // is the one the customisation commands act on; the bar under the
        // pointer then hears the release, so that what it holds there (a
        // toolbox command) becomes the item the menu's commands act on.
        const POINT client{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
        CQelFrameCtrlItem* clicked = nullptr;
        if (CQelToolBar* bar = m_bars->HitTestBars(client)) {
            clicked = bar->ItemFromPoint(client);
            if (clicked == bar->GetGripperItem()) clicked = nullptr;
        }
        // With the customisation sheet open, the bar shows the item's
        // customisation menu itself.
        if (m_customizing && clicked &&
            m_bars->OnBarMouseMessage(InitFrameMouseEvent(m_bars.get(), window, message, wParam, lParam))) {
            result = 0;
            return TRUE;
        }
        m_bars->GetCustomizeContext().SetClickedItem(CQelCustomizeContext::kBarItem, clicked);
        RuzuContextMenuAt(client);
        m_bars->OnBarMouseMessage(InitFrameMouseEvent(m_bars.get(), window, message, wParam, lParam));
        result = 0;
        return TRUE;
    }
    if (message == WM_COMMAND && RunDeckListCommand(int(LOWORD(wParam)))) {
        result = 1;
        return TRUE;
    }
    if (message == WM_COMMAND && m_bars && CQelFrame::IsBarRangeCommand(LOWORD(wParam)) &&
        m_bars->OnBarCommand(LOWORD(wParam))) {
        result = 1;
        return TRUE;
    }
    const bool mouse = message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                       message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
    if (m_bars && (mouse || message == WM_MOUSELEAVE || message == WM_MOUSEWHEEL)) {
        // The docked bars first: a message over a bar (or one a bar holds
        // since its press) is theirs.
        const CQelFrameItemMsg msg = InitFrameMouseEvent(m_bars.get(), window, message, wParam, lParam);
        if (RouteMouseToBars(window, message, wParam, lParam) && message != WM_MOUSELEAVE) {
            if (m_statusBar && message == WM_MOUSEMOVE) m_statusBar->OnMouseMessage(msg);
            result = 0;
            return TRUE;
        }
    }
    if ((mouse || message == WM_MOUSEWHEEL) && ScrollMessage(window, message, wParam, lParam)) {
        result = 0;
        return TRUE;
    }
    if (message == WM_RBUTTONUP && m_popupHost) {
        // A right click on the slide view opens its context menu.
        const POINT point{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
        const bool onBar = m_statusBar && m_statusBar->IsVisible() && m_statusBar->HitTest(point);
        RECT origin{};
        if (!onBar && QelGetWindowScreenRect(window, &origin)) {
            OpenSlideMenu(POINT{origin.left + point.x, origin.top + point.y});
            result = 0;
            return TRUE;
        }
    }
    if (m_statusBar && mouse && message != WM_RBUTTONUP) {
        const CQelFrameItemMsg msg = InitFrameMouseEvent(nullptr, window, message, wParam, lParam);
        const bool onBar = m_statusBar->HitTest(POINT{msg.x, msg.y});
        // A press elsewhere ends typing into a pane.
        if (!onBar && message == WM_LBUTTONDOWN) m_statusBar->KillPaneFocus();
        m_statusBar->OnMouseMessage(msg);
        if (onBar) {
            result = 0;
            return TRUE;
        }
    }
    if (message == WM_LBUTTONDBLCLK && m_shown && m_picture) {
        // A double click on a chart or an embedded object of the slide opens it.
        const POINT point{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
        if (OpenSlideObjectAt(window, *m_shown, m_slide, GetSlideRect(), point)) {
            result = 0;
            return TRUE;
        }
    }
    if (message == WM_COMMAND && m_bars && IsViewerToolboxPage(int(LOWORD(wParam)))) {
        // A tab of the menu tab bar: its page becomes the toolbox's.
        m_bars->GetTabs().ShowPage(int(LOWORD(wParam)));
        RefreshCommandUI();
        result = 0;
        return TRUE;
    }
    // The status bar's pane menu shows and hides its panes.
    if (message == WM_COMMAND && m_statusBar && m_statusBar->OnPaneMenuCommand(LOWORD(wParam))) {
        result = 0;
        return TRUE;
    }
    // The panes the user hid or showed stay so in the next session.
    if (message == WM_DESTROY && m_statusBar && m_statusBar->IsStateChanged()) m_statusBar->SaveState(true);
    if (message == WM_COMMAND && LOWORD(wParam) >= 0x8000 && LOWORD(wParam) <= 0xDFFF) {
        result = ExecuteFrameCommand(wParam);
        return TRUE;
    }
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && m_ruzuHost) {
        // Activated while a show runs (another monitor, a window switch):
        // the show's window takes the focus, so that the keys reach the show.
        const BOOL handled = CQelFrame::ProcessWindowMessage(window, message, wParam, lParam, result);
        if (const HWND show = m_ruzuHost->GetActiveViewWindow(); show && IsWindowEnabled(GetHwnd())) {
            // The show lost the focus to this window first: it hears so
            // (its comment windows close) before it takes the focus back.
            SendMessageW(show, WM_ACTIVATE, WA_INACTIVE, LPARAM(GetHwnd()));
            SetForegroundWindow(show);
            SetFocus(show);
        }
        return handled;
    }
    return CQelFrame::ProcessWindowMessage(window, message, wParam, lParam, result);
}

void CZorViewerFrame::OnFinalMessage(HWND window)
{
    CQelFrame::OnFinalMessage(window);
}

int CZorViewerFrame::CloseFrame()
{
    if (m_ruzuHost && m_ruzuHost->GetActiveView()) m_ruzuHost->EndRuzu(1);
    if (HWND window = GetHwnd()) ::DestroyWindow(window);
    return 1;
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

BOOL CZorViewerFrame::PreTranslateMessage(MSG* msg)
{
    if (!msg) return FALSE;
    // Keys and the mouse may open the menus: the slide list is made first.
    if ((msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP) ||
        (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MOUSEWHEEL))
        UpdateWaitingSlideList();
    // While a menu is open it takes the keys and the presses elsewhere.
    if (m_popupHost && m_popupHost->PreTranslate(*msg)) return TRUE;
    if (!m_ruzuHost || !m_ruzuHost->GetActiveView())
        if (msg->hwnd == GetHwnd() && msg->message == WM_KEYDOWN && msg->wParam == WPARAM(VK_APPS)) {
            PostMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(WORD(kRuzuActionPopupMenu), 0), 0);
            return TRUE;
        }
    // Alt alone and the keys of the keyboard menu mode reach the bars.
    if (!(m_ruzuHost && m_ruzuHost->GetActiveViewWindow()) && PreTranslateFrameMessage(msg)) return TRUE;
    // Keys go to the status-bar pane that is being typed into.
    if (m_statusBar && msg->hwnd == GetHwnd() && m_statusBar->HasPaneFocus() &&
        (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR)) {
        m_statusBar->OnKeyMessage(msg->message, msg->wParam, msg->lParam);
        return TRUE;
    }
    // The show's window takes its keys itself (the show view looks them up
    // in the show's key table); Alt alone does nothing there.
    const HWND show = m_ruzuHost ? m_ruzuHost->GetActiveViewWindow() : nullptr;
    if (show && msg->hwnd == show && msg->message == WM_SYSKEYDOWN && msg->wParam == WPARAM(VK_MENU))
        return TRUE;
    if (m_accelerators && msg->hwnd == GetHwnd() &&
        QelTranslateAcceleratorEx(GetHwnd(), m_accelerators, msg, nullptr))
        return TRUE;
    // F5 in the frame starts the show of its documents; Ctrl+O opens
    // File > Open.
    if (!show && msg->hwnd == GetHwnd() && msg->message == WM_KEYDOWN && msg->wParam == WPARAM(VK_F5)) {
        PostMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(WORD(kCmdRunShowsViewer), 0), 0);
        return TRUE;
    }
    if (!show && msg->hwnd == GetHwnd() && msg->message == WM_KEYDOWN && msg->wParam == WPARAM('O') &&
        (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000) &&
        !(GetKeyState(VK_MENU) & 0x8000)) {
        PostMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(WORD(kCmdOpenDocumentViewer), 0), 0);
        return TRUE;
    }
    return FALSE;
}

void CZorViewerFrame::XBarFrame::FilterMenuItems(
    std::vector<CQelFrameCtrlItem*>& displayList,
    std::vector<std::unique_ptr<CQelFrameCtrlItem>>& dynamicItems)
{
    FilterViewerMenuItems(*m_owner, displayList, dynamicItems);
}

void CZorViewerFrame::ExpandListPlaceholders(std::vector<ZorMenuItem>& items, std::vector<ZorMenuItem>* added)
{
    for (size_t i = 0; i < items.size();) {
        const UINT placeholder = items[i].command;
        if (placeholder != kPageListPlaceholder && placeholder != kDocumentListPlaceholder) {
            ++i;
            continue;
        }
        std::vector<ZorMenuItem> made;
        if (m_ruzuHost && placeholder == kPageListPlaceholder && m_shown) {
            std::vector<ZorRuzuPageInfo> pages;
            for (int s = 0; s < GetSlideCount(); ++s) {
                ZorRuzuPageInfo page;
                page.slideIndex = s;
                const Qel::Memory::SharePtr<CZorSlidePage> slide = m_shown->GetSlideAt(UINT(s));
                if (CZorSlidePage* loaded = slide.Get()) {
                    loaded->EnsureLoaded();
                    page.title = GetSlideTitleText(*loaded).GetString();
                    page.hidden = loaded->ruzu == 0;
                }
                pages.push_back(page);
            }
            const std::vector<std::u16string> texts = BuildPageTitleList(pages);
            for (size_t k = 0; k < texts.size(); ++k)
                made.push_back({UINT(kFirstPageItem + k), texts[k]});
        } else if (m_ruzuHost && placeholder == kDocumentListPlaceholder) {
            const std::vector<CZorDocument*>& documents = m_ruzuHost->GetDocuments();
            for (size_t k = 0; k < documents.size(); ++k)
                made.push_back({UINT(kFirstDocumentItem + k), documents[k]->GetName().GetString()});
        }
        items.erase(items.begin() + long(i));
        items.insert(items.begin() + long(i), made.begin(), made.end());
        if (added) added->insert(added->end(), made.begin(), made.end());
        i += made.size();
    }
}

void CZorViewerFrame::ReleaseShown()
{
    DropPicture();
    if (m_shown) m_shown->Release();
    m_shown = nullptr;
    m_slide = 0;
}

void CZorViewerFrame::ShowDocument(CZorDocument* document)
{
    if (document) document->AddRef();
    ReleaseShown();
    m_shown = document;
    UpdateCaption();
    m_slideListWaits = true;
    LoadSlide(m_slide);
    UpdateStatusPanes();
    RefreshCommandUI();
    if (HWND window = GetHwnd()) {
        InvalidateRect(window, nullptr, FALSE);
        if (m_shown && !IsWindowVisible(window)) {
            ShowWindow(window, SW_SHOW);
            SetForegroundWindow(window);
        }
    }
}

void CZorViewerFrame::ShowCurrentDocument()
{
    IZorDocument* face = GetCurrentDocument();
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    if (!document) return;
    if (document != m_shown) {
        ShowDocument(document);
    } else if (HWND window = GetHwnd(); window && !IsWindowVisible(window)) {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
    }
}

bool CZorViewerFrame::ShowKeptDocument(CZorDocument* document)
{
    if (!document || !m_ruzuHost) return false;
    const std::vector<CZorDocument*>& kept = m_ruzuHost->GetDocuments();
    if (std::find(kept.begin(), kept.end(), document) == kept.end()) return false;
    if (document == m_shown) return true;
    // The frame's commands (print, the show's start) act on the deck on
    // screen.
    if (m_template && m_template->GetDocument() != static_cast<IZorDocument*>(nullptr) &&
        m_template->GetDocument()->GetDocument() != document) {
        IZorDocument* face = nullptr;
        if (SUCCEEDED(document->QueryInterface(IID_IZorDocument, reinterpret_cast<void**>(&face))) && face) {
            m_template->SetDocument(face);
            face->Release();
        }
    }
    ShowDocument(document);
    UpdateWindowListMenu();
    return true;
}

CZorDocument* CZorViewerFrame::GetKeptDocument(int index) const
{
    if (!m_ruzuHost || index < 0) return nullptr;
    const std::vector<CZorDocument*>& kept = m_ruzuHost->GetDocuments();
    return size_t(index) < kept.size() ? kept[size_t(index)] : nullptr;
}

int CZorViewerFrame::GetSlideCount() const
{
    return m_shown ? int(m_shown->GetSlideCount()) : 0;
}

bool CZorViewerFrame::CanPrint() const
{
    return GetSlideCount() > 0;
}

bool CZorViewerFrame::CanRunShows() const
{
    if (GetSlideCount() > 0) return true;
    if (!m_shown || !m_ruzuHost) return false;
    const std::vector<CZorDocument*>& kept = m_ruzuHost->GetDocuments();
    return std::any_of(kept.begin(), kept.end(), [](const CZorDocument* document) {
        return document && document->GetSlideCount() > 0;
    });
}

bool CZorViewerFrame::GoToSlide(int index)
{
    const int count = GetSlideCount();
    if (count <= 0) return false;
    index = std::clamp(index, 0, count - 1);
    if (IZorDocPages* slides = ShownSlides())
        if (slides->GetCurrentIndex() != index) {
            slides->ClearSelection();
            slides->Select(index, TRUE);
        }
    if (index == m_slide) return false;
    m_slide = index;
    LoadSlide(index);
    UpdateStatusPanes();
    RefreshCommandUI();
    if (HWND window = GetHwnd()) InvalidateRect(window, nullptr, FALSE);
    return true;
}

void CZorViewerFrame::LoadSlide(int index)
{
    // A slide is read before the window paints it: a message about a part
    // that cannot be read then shows over a window that is drawn, not from
    // inside its painting, which would leave the window black meanwhile.
    if (!m_shown || index < 0 || index >= GetSlideCount()) return;
    const Qel::Memory::SharePtr<CZorSlidePage> slide = m_shown->GetSlideAt(UINT(index));
    if (CZorSlidePage* page = slide.Get()) page->EnsureLoaded();
}

IZorDocPages* CZorViewerFrame::ShownSlides()
{
    IZorMarker* marker = GetActiveMarker();
    IZorDocument* face = marker ? marker->GetDocumentInterface() : nullptr;
    if (!m_shown || !face || face->GetDocument() != m_shown) return nullptr;
    return marker->GetPages(1);
}

std::u16string CZorViewerFrame::CaptionOf(const CZorDocument* document) const
{
    IZorViewerEngine* engine = GetViewerEngine();
    std::u16string title = engine ? engine->GetApplicationTitle() : u"Pellimore Viewer";
    if (document && !document->GetName().IsEmpty())
        title = std::u16string(document->GetName().GetString()) + u" - " + title;
    return title;
}

void CZorViewerFrame::UpdateCaption()
{
    HWND window = GetHwnd();
    if (!window) return;
    SetWindowTextW(window, CaptionOf(m_shown).c_str());
    UpdateWindowListMenu();
}

std::vector<QelWindowListItem> CZorViewerFrame::GetViewerWindowList()
{
    std::vector<QelWindowListItem> items = GetWindowListItems();
    const size_t decks = m_ruzuHost ? m_ruzuHost->GetDocuments().size() : 0;
    if (decks < 2 || items.empty()) return items;
    // The decks this window holds stand in its place, each as the window
    // is captioned while it shows it; the program's other windows follow.
    std::vector<QelWindowListItem> listed;
    for (size_t i = 0; i < decks; ++i) {
        QelWindowListItem item;
        item.window = GetHwnd();
        item.caption = CaptionOf(m_ruzuHost->GetDocuments()[i]);
        listed.push_back(std::move(item));
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].window != GetHwnd()) listed.push_back(items[i]);
    if (listed.size() > size_t(kWindowListCommandCount)) listed.resize(size_t(kWindowListCommandCount));
    return listed;
}

void CZorViewerFrame::DropPicture()
{
    m_pictures.Drop();
    m_picture.reset();
    m_pictureWidth = m_pictureHeight = 0;
    m_pictureSlide = -1;
    m_pictureAreaWidth = m_pictureAreaHeight = 0;
}

void CZorViewerFrame::RecalcFrameLayout()
{
    // A new size draws the slide anew at its new scale.
    DropPicture();
    // The window's client area as it is now: a window shown at the size it
    // was made with has had no size message yet.
    RECT client = GetLastClientRect();
    if (RECT now{};
        GetHwnd() && GetClientRect(GetHwnd(), &now) && now.right > now.left && now.bottom > now.top)
        client = now;
    if (m_bars)
        m_bars->RecalcLayout(client);
    else if (m_statusBar)
        m_statusBar->SetItemRect(client);
}

RECT CZorViewerFrame::GetSlideRect() const
{
    if (!m_picture) return RECT{};
    // Centred in the view where it fits, else scrolled.
    const RECT view = m_scroller.GetViewRect();
    const LONG viewWidth = view.right - view.left, viewHeight = view.bottom - view.top;
    const LONG x = m_pictureWidth <= viewWidth ? view.left + (viewWidth - m_pictureWidth) / 2
                                               : view.left - m_scroller.GetOffsetX();
    const LONG y = m_pictureHeight <= viewHeight ? view.top + (viewHeight - m_pictureHeight) / 2
                                                 : view.top - m_scroller.GetOffsetY();
    return RECT{x, y, x + m_pictureWidth, y + m_pictureHeight};
}

bool CZorViewerFrame::ScrollMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = SHORT(LOWORD(DWORD(lParam))), y = SHORT(HIWORD(DWORD(lParam)));
    bool changed = false, taken = false;
    if (message == WM_MOUSEWHEEL && (LOWORD(DWORD(wParam)) & kWheelControlKey) && m_shown) {
        // Ctrl and the wheel zoom the slide by the zoom pane's steps: up
        // in, down out.
        const int direction = SHORT(HIWORD(DWORD(wParam))) > 0 ? 1 : 0;
        const int from = m_zoom > 0 ? m_zoom : m_shownZoom;
        SetZoom(CQelStatusZoomPane::StepZoom(from, direction, GetZoomStep(direction), GetMinZoom(),
                                             GetMaxZoom()));
        return true;
    }
    if (message == WM_MOUSEWHEEL) {
        changed = m_scroller.OnWheel(SHORT(HIWORD(DWORD(wParam))), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        taken = changed;
    } else if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
               message == WM_LBUTTONDBLCLK) {
        const bool wasDragging = m_scroller.IsDragging();
        taken = m_scroller.OnMouse(message, x, y, &changed);
        // A thumb's drag follows the pointer outside the window too.
        if (!wasDragging && m_scroller.IsDragging()) SetCapture(window);
        if (wasDragging && !m_scroller.IsDragging() && GetCapture() == window) ReleaseCapture();
    }
    if (changed) InvalidateRect(window, nullptr, FALSE);
    return taken;
}

void CZorViewerFrame::RenderPicture(int width, int height)
{
    m_picture.reset();
    m_pictureWidth = m_pictureHeight = 0;
    m_pictureSlide = -1;
    m_pictureAreaWidth = m_pictureAreaHeight = 0;
    if (!m_shown) return;
    // The picture drawn ahead when there is one: a slide change is one paint.
    const ZorSlidePicture* picture = m_pictures.Get(m_shown, m_slide, width, height, m_zoom, m_pixelScale);
    if (!picture) return;
    if (m_zoom <= 0 && picture->fitZoom > 0) {
        // The fitted zoom is the one the zoom pane shows.
        m_shownZoom = picture->fitZoom;
        if (m_statusBar) m_statusBar->SetPaneZoom(kStatusZoomPane, QEL_ZOOM_MODE_FIT, m_shownZoom);
    }
    m_picture.reset(cairo_surface_reference(picture->surface.get()));
    m_pictureWidth = picture->width;
    m_pictureHeight = picture->height;
    m_pictureSlide = m_slide;
    m_pictureAreaWidth = width;
    m_pictureAreaHeight = height;
}

void CZorViewerFrame::PaintBars(HDC dc, const RECT& frameClient, const RECT& paint)
{
    // The slide area: what the docked bars and the status bar leave.
    if (m_bars) {
        const RECT layout = m_bars->GetLayoutRect();
        if (layout.right - layout.left != frameClient.right - frameClient.left ||
            layout.bottom - layout.top != frameClient.bottom - frameClient.top)
            m_bars->RecalcLayout(frameClient);
    }
    RECT client = GetViewArea();
    if (!m_bars) {
        client = frameClient;
        if (m_statusBar && m_statusBar->IsVisible())
            client.bottom = std::max(client.top, LONG(client.bottom - CQelStatusBar::GetBarHeight()));
    }
    const int width = int(client.right - client.left);
    const int height = int(client.bottom - client.top);
    // On a HiDPI screen the slide is drawn at the screen's pixels.
    const int pixelScale = std::max(QelGetDeviceContextScale(dc), 1);
    if (m_shown && (m_pictureSlide != m_slide || m_pictureAreaWidth != width ||
                    m_pictureAreaHeight != height || m_pixelScale != pixelScale)) {
        m_pixelScale = pixelScale;
        try {
            RenderPicture(width, height);
        } catch (const std::exception& e) {
            QelLogWarning(std::string("the slide could not be drawn: ") + e.what());
            DropPicture();
        }
    }
    // A zoomed slide larger than the area scrolls: the bars take their room
    // and only the part in view is painted.
    m_scroller.Layout(client, m_zoom > 0 && m_picture ? m_pictureWidth : 0,
                      m_zoom > 0 && m_picture ? m_pictureHeight : 0);
    if (m_scrollPending && m_picture) {
        m_scroller.ScrollTo(int(m_pendingScroll.x), int(m_pendingScroll.y));
        m_scrollPending = false;
    }
    QelPaintFillRect(dc, client, kBackground);
    if (m_picture) {
        const RECT slide = GetSlideRect();
        const RECT view = m_scroller.GetViewRect();
        const RECT shown{std::max(slide.left, view.left), std::max(slide.top, view.top),
                         std::min(slide.right, view.right), std::min(slide.bottom, view.bottom)};
        cairo_t* cr = QelGetDeviceContextCairo(dc);
        if (cr && shown.right > shown.left && shown.bottom > shown.top) {
            // Only the part in view is painted.
            cairo_save(cr);
            cairo_rectangle(cr, double(shown.left), double(shown.top), double(shown.right - shown.left),
                            double(shown.bottom - shown.top));
            cairo_clip(cr);
            cairo_set_source_surface(cr, m_picture.get(), double(slide.left), double(slide.top));
            cairo_paint(cr);
            cairo_restore(cr);
            QelNoteSlidePainted();
        }
        // The slides on both sides are drawn while the window waits.
        m_pictures.DrawAhead(m_slide);
    }
    if (m_slideListWaits && !m_slideListIdle)
        m_slideListIdle = g_idle_add(
            [](gpointer self) -> gboolean {
                auto* frame = static_cast<CZorViewerFrame*>(self);
                frame->m_slideListIdle = 0;
                // Outside the message loop's guard: what it throws ends here.
                try {
                    frame->UpdateWaitingSlideList();
                } catch (const std::bad_alloc&) {
                    QelLogWarning("the slide list could not be made: out of memory");
                } catch (const std::logic_error& e) {
                    QelLogWarning(std::string("the slide list could not be made: ") + e.what());
                }
                return G_SOURCE_REMOVE;
            },
            this);
    CHDrawCtx ctx(dc);
    m_scroller.Draw(ctx);
    if (m_bars) m_bars->Draw(ctx);
    if (m_statusBar && m_statusBar->IsVisible()) {
        if (!m_bars) m_statusBar->SetItemRect(frameClient);
        m_statusBar->Draw(ctx);
    }
    (void)paint;
}

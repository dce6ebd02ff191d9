#include "app/window/viewerframe.h"

#include "app/files/doctemplate.h"
#include "app/settings/frameuisettings.h"
#include "app/settings/global.h"
#include "app/settings/registrypaths.h"
#include "app/settings/viewerservices.h"
#include "app/window/viewerbars.h"
#include "app/window/viewermenus.h"
#include "app/window/viewertoolbox.h"
#include "commands/actionmanager.h"
#include "commands/frameuimanager.h"
#include "commands/ruzuactionids.h"
#include "document/operations/pagequeries.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "editing/marker/marker.h"
#include "formats/marker/izormarker.h"
#include "foundation/string/qelstring.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/fixmenuroot.h"
#include "frame/controls/imagelist.h"
#include "frame/core/keysets.h"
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
#include "platform/base/log.h"
#include "platform/registry/registry.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"
#include "ruzu/view/ruzukeytable.h"
#include "shape/core/emu.h"
#include "shape/core/flag.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <glib.h>

namespace ZorViewerFrameImpl {

constexpr UINT kTitleFormatShown = 4003;
constexpr UINT kTitleFormatHidden = 4002;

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
    QelSetFixMenuItemsRoot(m_barFrame.GetRegistryName());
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

HBITMAP CZorViewerFrame::LoadPaneBitmap(int bitmapId)
{
    return bitmapId > 0 ? QelLoadBitmapResource(bitmapId) : nullptr;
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

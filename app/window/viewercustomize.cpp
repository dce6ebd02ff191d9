// The viewer window's customisation: the customisation sheet opened from
// the bars' menu, the window's bars in customisation mode while it is
// open, and the drag of a bar's button to another place.
#include "app/window/viewerbars.h"
#include "app/window/viewerframe.h"
#include "app/window/viewermenus.h"
#include "app/window/viewertoolbox.h"
#include "commands/ruzuactionids.h"
#include "commands/viewerhost.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/dialogtemplates.h"
#include "frame/manager/addins/addindialogs.h"
#include "frame/manager/customize/windowslistdlg.h"
#include "frame/manager/framewindowlist.h"
#include "frame/manager/sets/toolbarsettables.h"
#include "frame/toolbox/toolboxdata.h"
#include "platform/base/log.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"

namespace ZorViewerCustomizeImpl {

// Posted when the sheet closed: the frame lets it go after the message
// that closed it.
constexpr UINT kSheetClosedMessage = WM_USER + 0x121;
// The frame's commands of the windows list and the add-in dialog.
constexpr WORD kWindowsListCommand = 24122;
constexpr WORD kAddInCommand = 24133;

} // namespace ZorViewerCustomizeImpl

using namespace ZorViewerCustomizeImpl;

CQelToolbarSetStore* CZorViewerFrame::XCustomizeFrame::GetToolbarSetStore()
{
    if (!m_owner->m_toolbarSets)
        m_owner->m_toolbarSets = std::make_unique<CQelToolbarSetStore>(
            m_owner->GetRegistryRoot(),
            std::vector<QelBuiltinToolbarSet>{
                {kViewerToolbarSetName, GetViewerBarTable(), nullptr, nullptr, 1},
                {kViewerToolboxSetName, GetViewerToolboxBarTable(), nullptr, nullptr, 1}},
            QelIsThemeSetToolbarSet);
    return m_owner->m_toolbarSets.get();
}

void CZorViewerFrame::XCustomizeFrame::SetCustomizeMode(bool on)
{
    if (m_owner->m_customizing == on) return;
    m_owner->m_customizing = on;
    CQelFrameBarManager* bars = m_owner->m_bars.get();
    for (int i = 0; bars && i < bars->GetBars().GetBarCount(); ++i)
        if (CQelToolBar* bar = bars->GetBarAt(i)) bar->SetCustomizeMode(on);
    if (HWND window = m_owner->GetHwnd()) InvalidateRect(window, nullptr, FALSE);
}

void CZorViewerFrame::XCustomizeFrame::OnCustomizeSheetClosed()
{
    // Buttons put on a toolbar while the sheet was open take the labels the
    // others show.
    bool text = false, beside = false;
    ReadButtonLabels(&text, &beside);
    // Done after the sheet stored the bars: they are stored again.
    if (text && ApplyButtonLabels(text, beside) && m_owner->m_bars && !m_owner->m_bars->SaveDockLayout())
        QelLogWarning("the bars' labels were not saved");
    if (HWND window = m_owner->GetHwnd()) PostMessageW(window, kSheetClosedMessage, 0, 0);
}

std::vector<int> CZorViewerFrame::XCustomizeFrame::GetCustomizeCommands()
{
    // The commands the window's buttons can run: the toolbar's and closing.
    std::vector<int> commands;
    for (const int* id = GetViewerToolbarCommands(); id && *id; ++id)
        if (*id != 1) commands.push_back(*id);
    commands.push_back(int(kRuzuActionEnd));
    return commands;
}

std::u16string CZorViewerFrame::XCustomizeFrame::GetCommandName(int command)
{
    CQelCommandInfo* info = GetCommandInfoRegistry()->FindOrCreateCommandInfo(command);
    std::u16string name = info ? info->name.GetString() : u"";
    // The shown name without its mnemonic marks.
    std::u16string shown;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] != u'&' || (i + 1 < name.size() && name[i + 1] == u'&')) shown += name[i];
    return shown;
}

void CZorViewerFrame::XCustomizeFrame::PostShowSheetCommand()
{
    if (HWND window = m_owner->GetHwnd())
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(WORD(kQelCustomizeCommand), 0), 0);
}

namespace {

// The toolbars' buttons that can show a text label: those with a picture
// and a name. The menu bar's titles are texts already, the toolbox lays its
// sections out itself, and the bars' own parts and controls stay as they are.
template <typename Visit>
void ForEachLabelButton(CQelFrameBarManager* bars, Visit visit)
{
    for (int i = 0; bars && i < bars->GetBars().GetBarCount(); ++i) {
        CQelToolBar* bar = bars->GetBarAt(i);
        if (!bar || bar->GetBarKind() != QEL_BAR_TOOLBAR || bar->GetBarId() == QEL_TOOLBOX_BAR_ID) continue;
        for (int k = 0; k < bar->GetItemCount(); ++k) {
            CQelFrameCtrlItem* item = bar->GetItem(k);
            if (!item || !item->IsRuzuImage() || !item->GetText() || !*item->GetText()) continue;
            const int type = item->GetItemType();
            if (type != QEL_ITEM_PLAIN && type != 0 && type != QEL_ITEM_LATCH_BUTTON) continue;
            visit(item);
        }
    }
}

} // namespace

void CZorViewerFrame::XCustomizeFrame::ReadButtonLabels(bool* text, bool* beside)
{
    // The buttons are the truth (their labels are kept with the bars'
    // layout): labels are on when a button shows one, below the picture
    // when a labelled button is a large one.
    bool anyText = false, anyBelow = false;
    ForEachLabelButton(m_owner->m_bars.get(), [&](CQelFrameCtrlItem* item) {
        if (!item->IsRuzuText()) return;
        anyText = true;
        if (item->IsLarge()) anyBelow = true;
    });
    *text = anyText;
    *beside = anyText && !anyBelow;
}

bool CZorViewerFrame::XCustomizeFrame::GetButtonTextOption()
{
    bool text = false, beside = false;
    ReadButtonLabels(&text, &beside);
    return text;
}

bool CZorViewerFrame::XCustomizeFrame::GetButtonLabelOption()
{
    bool text = false, beside = false;
    ReadButtonLabels(&text, &beside);
    return beside;
}

void CZorViewerFrame::XCustomizeFrame::SetButtonTextOption(bool on)
{
    bool text = false, beside = false;
    ReadButtonLabels(&text, &beside);
    // Labels switched on start beside the pictures until told otherwise.
    ApplyButtonLabels(on, text ? beside : true);
}

void CZorViewerFrame::XCustomizeFrame::SetButtonLabelOption(bool on)
{
    bool text = false, beside = false;
    ReadButtonLabels(&text, &beside);
    ApplyButtonLabels(text, on);
}

bool CZorViewerFrame::XCustomizeFrame::ApplyButtonLabels(bool text, bool beside)
{
    CQelFrameBarManager* bars = m_owner->m_bars.get();
    if (!bars) return false;
    bool changed = false;
    ForEachLabelButton(bars, [&](CQelFrameCtrlItem* item) {
        const bool large = text && !beside;
        if (item->IsRuzuText() == text && item->IsLarge() == large) return;
        item->SetRuzuText(text);
        item->SetLarge(large, false);
        item->InvalidateSize();
        changed = true;
    });
    if (!changed) return false;
    bars->RequestLayout();
    RepaintAllWindows();
    return true;
}

void CZorViewerFrame::XCustomizeFrame::RepaintAllWindows()
{
    CQelFrameBarManager* bars = m_owner->m_bars.get();
    for (int i = 0; bars && i < bars->GetFloatingBarCount(); ++i)
        if (CQelFloatingBarWnd* floating = bars->GetFloatingBarAt(i); floating && floating->GetWindow())
            InvalidateRect(floating->GetWindow(), nullptr, TRUE);
    for (int i = 0; bars && i < bars->GetBars().GetBarCount(); ++i)
        if (CQelToolBar* bar = bars->GetBarAt(i)) bar->Invalidate();
    if (HWND window = m_owner->GetHwnd()) InvalidateRect(window, nullptr, TRUE);
}

void CZorViewerFrame::RuzuCustomizeSheet()
{
    if (!m_bars || !GetHwnd()) return;
    if (!m_customizeSheet) m_customizeSheet = std::make_unique<CQelCustomizeSheet>();
    if (!m_customizeSheet->RuzuSheet(&m_customizeFrame)) return;
    // The sheet's Help opens the help page of the current page's topic;
    // where none is installed the sheet offers no Help button.
    m_customizeSheet->ShowItem(kQelHelpButtonId, QelHasHelpTopic(m_customizeSheet->GetSheetHelpTopic()));
}

CQelBarCustomizeSite& CZorViewerFrame::CustomizeSite()
{
    if (!m_customizeSite)
        m_customizeSite =
            std::make_unique<CQelBarCustomizeSite>(m_bars.get(), [this] { return m_customizing; });
    return *m_customizeSite;
}

bool CZorViewerFrame::DragBarItem(WPARAM wParam, LPARAM lParam)
{
    const POINT client{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
    CQelToolBar* bar = m_bars ? m_bars->HitTestBars(client) : nullptr;
    CQelFrameCtrlItem* item = bar ? bar->ItemFromPoint(client) : nullptr;
    // The gripper keeps dragging the bar itself.
    if (!item || item == bar->GetGripperItem()) return false;
    // The bar picks the item (the open menus close: a menu title dragged
    // along its bar does not open its own menu) and starts the drag.
    m_barDragRan = false;
    m_bars->OnBarMouseMessage(InitFrameMouseEvent(m_bars.get(), GetHwnd(), WM_LBUTTONDOWN, wParam, lParam));
    return m_barDragRan;
}

void CZorViewerFrame::XBarFrame::ClearToolbarSetCustomRecord()
{
    if (m_owner->m_customizeSheet) m_owner->m_customizeSheet->ClearSavedLayout();
}

bool CZorViewerFrame::XBarFrame::DragBarItem(int startMode)
{
    if (!m_owner->m_bars) return false;
    CQelBarCustomizeSite& site = m_owner->CustomizeSite();
    site.Reset();
    QelCustomizeDragState state;
    state.site = &site;
    m_owner->m_itemDragRunning = true;
    DragCustomizeItem(&state, startMode);
    m_owner->m_itemDragRunning = false;
    site.Reset();
    m_owner->m_barDragRan = state.startMode != -1;
    return m_owner->m_barDragRan;
}

void CZorViewerFrame::XBarFrame::SetCustomizeSelection(const QelDropPosition* selection)
{
    // The customisation menu and the command "add to the workspace" act on
    // the entry picked.
    if (!m_owner->m_bars) return;
    const int kind = selection && selection->containerKind == 1 ? CQelCustomizeContext::kPopupItem
                                                                : CQelCustomizeContext::kBarItem;
    m_owner->m_bars->GetCustomizeContext().SetClickedItem(kind, selection ? selection->target : nullptr);
}

bool CZorViewerFrame::XBarFrame::RuzuCustomizeMenu(POINT client)
{
    HWND window = m_owner->GetHwnd();
    RECT origin{};
    if (!m_owner->m_bars || !m_owner->m_popupHost || !QelGetWindowScreenRect(window, &origin)) return false;
    return m_owner->m_bars->GetCustomizeContext().OpenContextMenu(
        m_owner->m_popupHost.get(), window, POINT{origin.left + client.x, origin.top + client.y}, window);
}

bool CZorViewerFrame::XBarFrame::DragMenuEntry(CQelFrameCtrlItem* menu, CQelFrameCtrlItem* entry)
{
    if (!m_owner->m_bars || !m_owner->m_customizing) return false;
    return m_owner->CustomizeSite().DragMenuEntry(QelAsPopupItem(menu), entry);
}

bool CZorViewerFrame::XBarFrame::OpenEntryCommandMenu(CQelFrameCtrlItem* entry, HWND window, POINT screen)
{
    if (!m_owner->m_bars || !m_owner->m_popupHost || !entry) return false;
    // The show's menus are not customised: a right click there shows nothing.
    CQelFrameCtrlItem* root = entry;
    while (root->GetParentItem())
        root = root->GetParentItem();
    if (root == m_owner->m_ruzuMenu.get()) return false;
    CQelCustomizeContext& context = m_owner->m_bars->GetCustomizeContext();
    context.SetClickedItem(CQelCustomizeContext::kPopupItem, entry);
    return context.OpenContextMenu(m_owner->m_popupHost.get(), window, screen, m_owner->GetHwnd());
}

bool CZorViewerFrame::CustomizeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result)
{
    (void)window;
    if (message == WM_COMMAND && LOWORD(wParam) == kQelCustomizeCommand) {
        RuzuCustomizeSheet();
        result = 0;
        return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kWindowsListCommand) {
        CQelSingleWindowListManager windows(GetHwnd());
        CQelWindowsListDlg dialog({&windows}, 7, [this](int mode, const std::vector<HWND>& chosen) {
            CQelFrameWindowList frames;
            frames.Add(this);
            TileFrameWindows(mode, frames, int(chosen.size()), chosen.empty() ? nullptr : chosen.data());
        });
        dialog.DoModal(GetHwnd());
        result = 0;
        return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kQelAddToWorkspaceCommand && m_bars) {
        // The command right-clicked on a bar goes into the user workspace.
        m_bars->AddCommandToWorkspace();
        result = 0;
        return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kAddInCommand) {
        CQelAddInDlg dialog(GetWindowClassName());
        dialog.DoModal(GetHwnd());
        result = 0;
        return true;
    }
    if (message == kSheetClosedMessage) {
        // The sheet is made anew the next time it is asked for.
        if (m_customizeSheet && !m_customizeSheet->IsWindowVisible()) m_customizeSheet.reset();
        // The bars' items show what can run again (while the sheet was open
        // every item could be dragged, so all looked enabled).
        RefreshCommandUI();
        result = 0;
        return true;
    }
    if (message == WM_DESTROY && m_customizeSheet) {
        // Closing the window with the sheet open cancels the sheet: the bars
        // go back to what they were before it opened.
        if (m_customizeSheet->IsWindowVisible()) m_customizeSheet->SheetCancel();
        m_customizeSheet.reset();
        return false;
    }
    // While the sheet is open a press on a bar's button drags it.
    if (message == WM_LBUTTONDOWN && m_customizing && DragBarItem(wParam, lParam)) {
        result = 0;
        return true;
    }
    return false;
}

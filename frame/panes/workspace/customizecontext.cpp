#include "frame/panes/workspace/customizecontext.h"

#include "frame/controls/commandinfo.h"
#include "frame/controls/ctrlitem.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupowner.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"

namespace {

std::u16string LoadFrameString(UINT id)
{
    CQelStringW text;
    text.LoadString(GetCommandInfoRegistry()->GetResourceModule(), id);
    return text.GetString();
}

// The context whose customisation menu is open (one in the process).
CQelCustomizeContext* g_openCustomizeMenu = nullptr;

// Items of the window list and of the toolbox's pages are not customised
// from this menu.
bool OffersCustomizeMenu(int command)
{
    return !(command >= 23808 && command <= 23817) && !(command >= 23936 && command <= 23956);
}

} // namespace

namespace QelCustomizeContextImpl {

// A row of a workspace page as the toolbox's panels read it. A group's
// record holds its mode (the panel's group kind), its flags, columns and
// rows; an item's row becomes an element made from the item's descriptor
// whose control the item finishes. A row of neither kind makes an empty
// element.
QelPanelLayoutRecord PanelRow(const QelWorkspaceLayoutRow& row)
{
    const int32_t* field = row.field;
    if (row.desc)
        return QelPanelLayoutRecord{QEL_PANEL_FROM_DESC, field[1], 0, uint32_t(field[3]),
                                    uint32_t(field[4]),  row.desc, 0, row.item};
    if (field[0] >= QEL_PANEL_GROUP_LARGE && field[0] <= QEL_PANEL_GROUP_SMALL2_BY_COLUMN)
        return QelPanelLayoutRecord{field[0], field[1], field[3], uint32_t(field[2]), 0, nullptr, 0, nullptr};
    return QelPanelLayoutRecord{QEL_PANEL_EMPTY, 0, 0, 0, 0, nullptr, 0, nullptr};
}

} // namespace QelCustomizeContextImpl

CQelCustomizeContext::~CQelCustomizeContext()
{
    m_menuTimer.Stop();
    if (g_openCustomizeMenu == this) g_openCustomizeMenu = nullptr;
}

CQelPopupItem* CQelCustomizeContext::GetContextMenu() const
{
    return QelAsPopupItem(m_menu.get());
}

bool CQelCustomizeContext::IsContextMenuOpen() const
{
    CQelPopupItem* menu = GetContextMenu();
    return menu && menu->GetPopup();
}

bool CQelCustomizeContext::OpenContextMenu(IQelFrameBarManager* host, HWND window, POINT screen,
                                           HWND commandWindow)
{
    IQelPopupOwner* owner = host ? host->GetPopupOwner() : nullptr;
    if (!owner || !OffersCustomizeMenu(m_clickedCommand)) return false;
    if (g_openCustomizeMenu == this && IsContextMenuOpen() && m_menuWindow == window) return true;
    if (g_openCustomizeMenu && g_openCustomizeMenu->IsContextMenuOpen())
        g_openCustomizeMenu->CloseContextMenu();
    if (!m_menu) m_menu = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
    CQelPopupItem* menu = GetContextMenu();
    if (!menu) return false;
    menu->RemoveAll();
    CQelMenu entries;
    std::u16string text = LoadFrameString(UINT(kQelCustomizeSheetCommand));
    text = text.substr(0, text.find(u'\n'));
    entries.AppendItem(kQelCustomizeSheetCommand, text);
    if (!menu->BuildFromMenu(entries)) return false;
    menu->SetCommandWindow(commandWindow);
    menu->SetNotifyByCommand(true);
    // Its entries run also while the frame customises (they are never
    // picked or dragged); the menus it opens over stay open.
    m_menuFocus = GetFocus();
    if (!menu->OpenAt(host, screen, true, window ? window : commandWindow)) return false;
    m_menuOwner = owner;
    m_menuWindow = window;
    g_openCustomizeMenu = this;
    m_menuTimer.Start(0, kMenuTimerPeriod, MenuTick, this);
    return true;
}

void CQelCustomizeContext::CloseContextMenu()
{
    m_menuTimer.Stop();
    if (g_openCustomizeMenu == this) g_openCustomizeMenu = nullptr;
    if (CQelPopupItem* menu = GetContextMenu(); menu && menu->GetPopup()) menu->ClosePopup();
    m_menuWindow = nullptr;
}

void CQelCustomizeContext::MenuTick(void* context, UINT_PTR)
{
    static_cast<CQelCustomizeContext*>(context)->OnMenuTimer();
}

void CQelCustomizeContext::OnMenuTimer()
{
    if (!IsContextMenuOpen()) {
        m_menuTimer.Stop();
        if (g_openCustomizeMenu == this) g_openCustomizeMenu = nullptr;
        return;
    }
    const HWND focus = GetFocus();
    if (focus == m_menuFocus || (focus && m_menuOwner && m_menuOwner->OwnsWindow(focus))) return;
    CloseContextMenu();
}

CQelWorkspaceNode& CQelCustomizeContext::GetRoot()
{
    if (!m_root) m_root = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    return *m_root;
}

void CQelCustomizeContext::SetClickedItem(int kind, CQelFrameCtrlItem* item)
{
    // An entry of this context's own menu is never the item it acts on.
    if (item && m_menu && item->GetParentItem() == m_menu.get()) return;
    m_clickedKind = item ? kind : 0;
    m_clickedCommand = item ? item->GetCommandId() : 0;
    const WCHAR* text = item ? item->GetText() : nullptr;
    m_clickedText = text ? text : u"";
}

bool CQelCustomizeContext::AddClickedCommand(HWND owner)
{
    if (!m_clickedKind || m_clickedCommand <= 0) return false;
    QelAddToWorkspaceRequest request;
    request.commandId = m_clickedCommand;
    request.text = m_clickedText;
    request.desc = GetCommandInfoRegistry()->FindDesc(m_clickedCommand);
    request.workspaceCaption = LoadFrameString(kQelUserWorkspaceCaptionId);
    request.pageCaption = LoadFrameString(kQelWorkspacePageCaptionId);
    if (AddCommandToWorkspace(GetRoot(), request) == QelAddToWorkspaceResult::Added) return true;
    const std::u16string message = LoadFrameString(kQelWorkspaceFullMessageId);
    QelMessageBox(owner, message.c_str(), nullptr, MB_ICONEXCLAMATION);
    return false;
}

bool CQelCustomizeContext::FindUserWorkspace(int pageId, int& workspaceValue,
                                             std::vector<QelUserWorkspacePage>& pages)
{
    pages.clear();
    CQelWorkspaceNode* workspace = FindWorkspaceById(GetRoot(), pageId);
    if (!workspace) return false;
    BuildWorkspacePageTable(*workspace);
    workspaceValue = workspace->workspaceValue;
    // The page table follows the page nodes in order.
    std::vector<const std::u16string*> captions;
    for (const auto& child : workspace->children)
        if (child->GetType() == QEL_WSNODE_PAGE) captions.push_back(&child->caption);
    for (const QelWorkspacePageEntry& entry : workspace->pageTable) {
        if (entry.pageNumber < 0) break;
        const size_t index = pages.size();
        pages.push_back(QelUserWorkspacePage{
            entry.pageNumber, entry.one, index < captions.size() ? *captions[index] : std::u16string(), {}});
        if (entry.layout)
            for (const QelWorkspaceLayoutRow& row : *entry.layout)
                pages.back().rows.push_back(QelCustomizeContextImpl::PanelRow(row));
    }
    return true;
}

/*
 * Owns the docking panes and keeps their ids unique. Menu items, ids for the frame and refreshes
 * all come from walking the same list, in the order the panes were added. The pointers it hands
 * out stay owned by the list.
 */
#include "frame/manager/docking/panemanager.h"

#include "frame/controls/commandinfo.h"
#include "frame/controls/ctrlitem.h"
#include "frame/menus/ctrlitemfactory.h"

CQelPaneManager::~CQelPaneManager() = default;

bool CQelPaneManager::AddPane(std::unique_ptr<IQelDockingPane> pane)
{
    // A refused pane is destroyed on return, since the caller has already given up ownership.
    if (!pane || FindPane(pane->GetPaneId())) return false;
    pane->Attach(this);
    m_panes.push_back(std::move(pane));
    return true;
}

IQelDockingPane* CQelPaneManager::FindPane(int id) const
{
    for (const auto& pane : m_panes)
        if (pane->GetPaneId() == id) return pane.get();
    return nullptr;
}

IQelDockingPane* CQelPaneManager::NextPane(IQelDockingPane* pane) const
{
    // Null starts the walk at the first pane; the last pane, or one not in the list, answers null,
    // which ends a caller's loop.
    if (!pane) return m_panes.empty() ? nullptr : m_panes.front().get();
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].get() == pane) return i + 1 < m_panes.size() ? m_panes[i + 1].get() : nullptr;
    return nullptr;
}

void CQelPaneManager::CollectPaneMenuItems(std::vector<std::unique_ptr<CQelFrameCtrlItem>>& list) const
{
    CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
    for (const auto& pane : m_panes) {
        // A hidden pane is left out unless its option flags ask for it to be listed.
        if (!pane->IsPaneShown() && !(pane->GetOptionFlags() & IQelDockingPane::kListedWhenHidden)) continue;
        std::u16string caption = pane->GetPaneCaption();
        if (caption.size() > kMaxCaption) caption.resize(kMaxCaption);
        CQelCommandInfo* info = registry ? registry->FindOrCreateCommandInfo(pane->GetPaneId()) : nullptr;
        std::unique_ptr<CQelFrameCtrlItem> item = info ? CreateFrameCtrlItem(*info) : nullptr;
        // Without a registry, command info or item, only this pane is skipped and the rest are
        // still collected.
        if (!item) continue;
        item->SetText(caption.c_str());
        // Marked as a menu text with an asterisk is (its picture shows),
        // with its check on (the menu shows it while the pane shows).
        item->SetRuzuMenuImage(true);
        item->SetChecked(true, false);
        list.push_back(std::move(item));
    }
}

void CQelPaneManager::PassPaneIdsToFrame() const
{
    // Calling an empty std::function would throw, so an unset callback ends the call here.
    if (!m_frameCommand) return;
    for (const auto& pane : m_panes)
        m_frameCommand(pane->GetPaneId());
}

void CQelPaneManager::RefreshOpenPanes() const
{
    for (const auto& pane : m_panes)
        if (pane->IsPaneOpen()) pane->Refresh();
}

/*
 * Carries out the part of running a command that all actions share, and the steps slide-show
 * commands have in common. The public calls wrap the caller's raw parameter set in a holder and
 * pass it to the On... operation a command overrides. Slide-show commands look up their show from
 * the marker taken at Init, and give up quietly when a link in that chain is null. The class
 * registry is filled on first use and must be sorted before names are looked up in it.
 */
#include "commands/action.h"

#include "commands/actionmanager.h"
#include "commands/ruzuhost.h"
#include "commands/ruzutools.h"
#include "platform/base/error.h"

#include <algorithm>
#include <cstring>

// The base pointers form a chain from CZorRuzuAction through CZorAction and CQelAction to
// CQelCmdTarget, whose null base ends it.
const QelRuntimeClass CQelCmdTarget::s_runtimeClass = {"CQelCmdTarget", nullptr, nullptr, 0};
const QelRuntimeClass CQelAction::s_runtimeClass = {"CQelAction", nullptr, &CQelCmdTarget::s_runtimeClass, 0};
const QelRuntimeClass CZorAction::s_runtimeClass = {"CZorAction", nullptr, &CQelAction::s_runtimeClass, 0};
const QelRuntimeClass CZorRuzuAction::s_runtimeClass = {"CZorRuzuAction", nullptr,
                                                        &CZorAction::s_runtimeClass, 0};

const QelRuntimeClass* CQelCmdTarget::GetRuntimeClass() const
{
    return &s_runtimeClass;
}

const QelRuntimeClass* CQelAction::GetRuntimeClass() const
{
    return &s_runtimeClass;
}

const QelRuntimeClass* CZorAction::GetRuntimeClass() const
{
    return &s_runtimeClass;
}

const QelRuntimeClass* CZorRuzuAction::GetRuntimeClass() const
{
    return &s_runtimeClass;
}

HRESULT CQelAction::QueryInterface(REFIID, void** out)
{
    // Cleared even though the call fails, so a caller that ignores the result holds null and not a
    // stale pointer.
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

int CQelAction::Init(IQelActionManager* site, const QelCommandRecord* record)
{
    // All three fields are overwritten before OnInit, so a reused object keeps nothing of its
    // previous command and OnInit can already read the new one. A null record gives id 0 and no
    // marker.
    m_site = site;
    m_commandId = record ? record->id : 0;
    m_marker = record ? record->marker : nullptr;
    return OnInit();
}

void CQelAction::Deactivate()
{
    OnDeactivate();
}

void CQelAction::UpdateCommandUI(IQelCommandUI* ui)
{
    OnUpdateCommandUI(ui);
}

int CQelAction::GetParameters(IQelParameterSet* set)
{
    CQelParameterSet holder(set);
    return OnGetParameters(holder);
}

int CQelAction::Confirm(IQelParameterSet* set)
{
    CQelParameterSet holder(set);
    return OnConfirm(holder);
}

// Kept apart from Execute so that an override can add steps of its own and still end in the
// ordinary execution.
int CQelAction::ExecuteCore(IQelParameterSet* set)
{
    CQelParameterSet holder(set);
    return OnExecute(holder);
}

int CQelAction::Execute(IQelParameterSet* set)
{
    return ExecuteCore(set);
}

DWORD CQelAction::GetParameterSetId()
{
    return OnGetParameterSetId();
}

IZorFrameRuzuManager* CZorRuzuAction::GetRuzuManager() const
{
    return GetMarker() ? FindRuzuHostOfMarker(GetMarker()) : nullptr;
}

int CZorRuzuAction::EndMemoEditing() const
{
    IZorFrameRuzuManager* host = GetRuzuManager();
    IZorRuzuMarker* marker = host ? host->GetRuzuMarker() : nullptr;
    IZorRuzuView* active = host ? host->GetActiveView() : nullptr;
    IZorRuzuViewContainer* container = host ? host->GetViewContainer() : nullptr;
    if (!marker || !active || !container) return 0;
    IZorViewComment* memos = active->GetCommentManager();
    if (!memos) {
        std::vector<IZorRuzuView*> views;
        // The loop stops at the first view with a memo manager; if none has one, memos is still
        // null and the check below returns 0.
        container->GetViewsOf(views, marker);
        for (IZorRuzuView* view : views)
            if (view && (memos = view->GetCommentManager()) != nullptr) break;
    }
    if (!memos) return 0;
    // Closing the balloon keeps what was typed into it.
    memos->CloseBalloons();
    return 1;
}

void CZorRuzuAction::RestoreDefaultEditors() const
{
    IZorFrameRuzuManager* host = GetRuzuManager();
    IZorRuzuMarker* marker = host ? host->GetRuzuMarker() : nullptr;
    IZorRuzuViewContainer* container = host ? host->GetViewContainer() : nullptr;
    if (!marker || !container) return;
    std::vector<IZorRuzuView*> views;
    container->GetViewsOf(views, marker);
    // A null view or holder, or a holder without the tool interface, makes the cast null and is
    // passed over.
    for (IZorRuzuView* view : views)
        if (auto* tools = dynamic_cast<IZorRuzuToolHolder*>(view ? view->GetStateEditorHolder() : nullptr))
            tools->RestoreDefaultTool();
}

void CZorRuzuAction::RunRuzuSync(int value) const
{
    // An action without a site falls back to the command engine's manager.
    IQelActionManager* manager = GetSite();
    if (!manager)
        if (IZorCommandEngine* engine = GetCommandEngine()) manager = engine->GetActionManager();
    if (!manager) return;
    const QelCommandRecord record{kZorRuzuSyncCommand, GetMarker()};
    IQelAction* sync = manager->GetAction(&record);
    if (!sync) return;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kZorRuzuSyncSet));
    if (!set) {
        // A set that could not be made sets error 2 but does not return, because the action taken
        // from the manager must still be released below.
        QelSetError(2);
    } else {
        ParamSetInt(set, kZorRuzuSyncItem, value, PARAM_INT32);
        // Straight to the command: no enabled check, no parameter dialog. A
        // show that cannot follow stays where it is; the command reports that
        // itself, and the caller has nothing to undo.
        (void)sync->Execute(set.Get());
    }
    manager->ReleaseAction(sync);
}

void CZorRuzuAction::NotifyViews(int code, IQelParameterSet* set) const
{
    IZorFrameRuzuManager* host = GetRuzuManager();
    IZorRuzuMarker* marker = host ? host->GetRuzuMarker() : nullptr;
    IZorRuzuViewContainer* container = host ? host->GetViewContainer() : nullptr;
    if (marker && container) container->Broadcast(marker, code, set);
}

void CZorRuzuAction::RunCommand(UINT id) const
{
    // Unlike RunRuzuSync, there is no fallback to the command engine: without a site nothing runs.
    if (!GetSite()) return;
    const QelCommandRecord record{id, GetMarker()};
    GetSite()->ExecuteCommand(&record);
}

int CZorRuzuAction::Execute(IQelParameterSet* set)
{
    // The resume command is left out because it would otherwise find the show still paused and ask
    // for itself again without end. For other commands the outcome of resuming is not checked;
    // they execute either way.
    if (GetCommandId() != kZorResumeRuzuCommand) {
        IZorFrameRuzuManager* host = GetRuzuManager();
        IZorRuzuView* view = host ? host->GetActiveView() : nullptr;
        IZorRuzuMarker* ruzu = view ? view->GetRuzuMarker() : nullptr;
        if (ruzu && ruzu->IsPaused()) RunCommand(kZorResumeRuzuCommand);
    }
    return ExecuteCore(set);
}

ActionClassRegistry& ActionClassRegistry::Instance()
{
    // Built once, in the table's order, which Find cannot search until Sort has run.
    static ActionClassRegistry registry = [] {
        ActionClassRegistry r;
        size_t count = 0;
        const QelRuntimeClass* const* classes = GetViewerActionClasses(&count);
        for (size_t i = 0; i < count; ++i)
            r.Add(classes[i]);
        return r;
    }();
    return registry;
}

void ActionClassRegistry::Add(const QelRuntimeClass* record)
{
    if (!record || !record->className) return;
    // A class registered again (or another of its name) is held once.
    for (const QelRuntimeClass* held : m_records)
        if (held == record || std::strcmp(held->className, record->className) == 0) return;
    // Appending ignores the sorted order, so a class added after Sort needs another Sort before
    // Find is reliable.
    m_records.push_back(record);
}

void ActionClassRegistry::Sort()
{
    std::sort(m_records.begin(), m_records.end(), [](const QelRuntimeClass* a, const QelRuntimeClass* b) {
        // Find depends on this descending order; changing the direction here means changing its
        // branches too.
        return std::strcmp(a->className, b->className) > 0;
    });
}

const QelRuntimeClass* ActionClassRegistry::Find(const char* name) const
{
    if (!name || m_records.empty()) return nullptr;
    // Signed indexes let hi fall to -1. With D, C, B, A held and E wanted, mid 1 (C) gives hi 0,
    // mid 0 (D) gives hi -1, and the loop ends with null.
    ptrdiff_t lo = 0, hi = ptrdiff_t(m_records.size()) - 1;
    while (lo <= hi) {
        const ptrdiff_t mid = (lo + hi) / 2;
        const int c = std::strcmp(m_records[size_t(mid)]->className, name);
        if (c == 0) return m_records[size_t(mid)];
        // Names descend: a smaller name here means the wanted one lies in front.
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

const QelRuntimeClass* FindViewerActionClass(const char* name)
{
    size_t count = 0;
    const QelRuntimeClass* const* classes = GetViewerActionClasses(&count);
    // A linear scan, so the table's order does not matter; a null name skips the loop and gives
    // null.
    for (size_t i = 0; name && i < count; ++i)
        if (std::strcmp(classes[i]->className, name) == 0) return classes[i];
    return nullptr;
}

// Before the registry is sorted this can miss a class that is held.
const QelRuntimeClass* FindActionClass(const char* name)
{
    return ActionClassRegistry::Instance().Find(name);
}

#include "commands/action.h"

#include "commands/actionmanager.h"
#include "commands/ruzuhost.h"

#include <algorithm>
#include <cstring>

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
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CQelAction::AddRef()
{
    return m_refs.fetch_add(1) + 1;
}

ULONG CQelAction::Release()
{
    ULONG count = m_refs.load();
    do {
        if (count == 0) return 0;
    } while (!m_refs.compare_exchange_weak(count, count - 1));
    if (count == 1) DeleteThis();
    return count - 1;
}

int CQelAction::Init(IQelActionManager* site, const QelCommandRecord* record)
{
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

int CZorRuzuAction::Execute(IQelParameterSet* set)
{
    if (GetCommandId() != kZorResumeRuzuCommand) {
        IZorFrameRuzuManager* host = FindRuzuHostOfMarker(GetMarker());
        IZorRuzuView* view = host ? host->GetActiveView() : nullptr;
        IZorRuzuMarker* ruzu = view ? view->GetRuzuMarker() : nullptr;
        if (ruzu && ruzu->IsPaused() && GetSite()) {
            const QelCommandRecord resume{kZorResumeRuzuCommand, GetMarker()};
            GetSite()->ExecuteCommand(&resume);
        }
    }
    return ExecuteCore(set);
}

ActionClassRegistry& ActionClassRegistry::Instance()
{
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
    m_records.push_back(record);
}

void ActionClassRegistry::Sort()
{
    std::sort(m_records.begin(), m_records.end(), [](const QelRuntimeClass* a, const QelRuntimeClass* b) {
        return std::strcmp(a->className, b->className) > 0;
    });
}

const QelRuntimeClass* ActionClassRegistry::Find(const char* name) const
{
    if (!name || m_records.empty()) return nullptr;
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
    for (size_t i = 0; name && i < count; ++i)
        if (std::strcmp(classes[i]->className, name) == 0) return classes[i];
    return nullptr;
}

const QelRuntimeClass* FindActionClass(const char* name)
{
    return ActionClassRegistry::Instance().Find(name);
}

/*
 * Keeps the process's transition objects in one list and finds them by id, by index or by a random
 * draw. Instance() creates the list when it is first asked for and fills it through Build(), which
 * registers the extended transitions and then the rows of the built-in table. Entries stay in
 * registration order, so a lookup walks the list and the first entry of an id answers for it. The
 * free functions at the end get records and names through Find().
 */
#include "animation/transitions/transitioncatalog.h"

#include "animation/core/animationrandom.h"
#include "animation/transitions/transitionbase.h"
#include "animation/transitions/transitiontable.h"
#include "document/model/exttransitions.h"
#include "foundation/string/qelstring.h"
#include "platform/win/resource.h"

#include <memory>

namespace Stsa {

namespace TransitionCatalogImpl {

std::unique_ptr<CTransitionCatalog>& ProcessCatalog()
{
    static std::unique_ptr<CTransitionCatalog> catalog;
    return catalog;
}

} // namespace TransitionCatalogImpl

CTransitionCatalog* CTransitionCatalog::Instance()
{
    auto& catalog = TransitionCatalogImpl::ProcessCatalog();
    if (!catalog) catalog = std::make_unique<CTransitionCatalog>();
    // A catalog emptied by Clear() is filled again here with new objects, so pointers that Find()
    // gave out before the Clear() must not be kept.
    if (!catalog->IsBuilt()) catalog->Build();
    return catalog.get();
}

CTransitionCatalog::~CTransitionCatalog()
{
    Clear();
}

void CTransitionCatalog::Build()
{
    // Set before anything is registered, so that a call of Instance() made during the fill returns
    // the partly filled catalog instead of starting a second Build().
    m_built = true;
    if (const ExtendedTransitionTable* table = GetExtendedTransitionTable()) {
        const int count = table->GetAdditionalTypeCount();
        for (int i = 0; i < count; ++i)
            if (const int typeId = table->GetAdditionalTypeId(i))
                Register(typeId, std::make_unique<CExtTransition>(typeId));
    }
    // These come after the extended entries, so an extended transition with the same id as a
    // built-in one is what Find() returns.
    for (int i = 0; i < TransitionRowCount(); ++i)
        if (const auto make = TransitionRowAt(i).make) Register(make());
    SetRandomId(kRandomTransitionId);
}

void CTransitionCatalog::Clear()
{
    // The list is empty before the transitions go.
    std::vector<std::pair<int, std::unique_ptr<ITransition>>> entries;
    entries.swap(m_entries);
    // The old transitions are destroyed when the local list goes at the closing brace, after this
    // flag is down.
    m_built = false;
}

void CTransitionCatalog::Register(std::unique_ptr<ITransition> transition)
{
    if (!transition) return;
    TransitionInfo info;
    const int id = transition->GetInfo(&info) ? info.id : 0;
    Register(id, std::move(transition));
}

void CTransitionCatalog::Register(int id, std::unique_ptr<ITransition> transition)
{
    if (transition) m_entries.emplace_back(id, std::move(transition));
}

int CTransitionCatalog::Remove(int id)
{
    // The erase makes the iterator invalid, so the loop must stop there. A second entry of the
    // same id stays and becomes the one Find() returns.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->first == id) {
            m_entries.erase(it);
            break;
        }
    return 1;
}

int CTransitionCatalog::IdAt(int index) const
{
    return index >= 0 && index < Count() ? m_entries[size_t(index)].first : 0;
}

ITransition* CTransitionCatalog::Find(int id) const
{
    for (const auto& entry : m_entries)
        if (entry.first == id) return entry.second.get();
    return nullptr;
}

int CTransitionCatalog::PickRandom(CAnimationRandom& random)
{
    if (Count() == 0) return 0;
    // The limit ends the loop when the list holds nothing but entries of the random id.
    for (int draw = 0; draw < 100; ++draw) {
        const int id = IdAt(random.Below(Count()));
        if (id != m_randomId) return id;
    }
    return 0;
}

int GetTransitionInfo(int id, TransitionInfo* info, const ITransitionCatalog* catalog)
{
    // Tested first, so a call without a record does not build the catalog.
    if (!info) return 0;
    if (!catalog) catalog = CTransitionCatalog::Instance();
    ITransition* transition = catalog ? catalog->Find(id) : nullptr;
    *info = TransitionInfo();
    return transition && transition->GetInfo(info) ? 1 : 0;
}

std::u16string GetTransitionName(int id, const ITransitionCatalog* catalog)
{
    TransitionInfo info;
    if (!GetTransitionInfo(id, &info, catalog)) return {};
    // A positive name id is looked up in the string resources, and a failed load gives an empty
    // name without asking the table.
    if (info.nameId > 0) {
        CQelStringW name;
        if (name.LoadString(QelGetProgramInstance(), UINT(info.nameId)) > 0)
            return std::u16string(name.GetString(), size_t(name.GetLength()));
        return {};
    }
    const ExtendedTransitionTable* table = GetExtendedTransitionTable();
    if (!table) return {};
    const CQelStringW type = table->ConvertXmlTransitionIDToString(id);
    return std::u16string(type.GetString(), size_t(type.GetLength()));
}

} // namespace Stsa

#include "commands/frameuimanager.h"

#include "commands/actionmanager.h"
#include "commands/dialogex.h"
#include "formats/marker/izormarker.h"
#include <algorithm>
#include <initializer_list>

namespace {

bool InList(UINT id, std::initializer_list<UINT> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool InRange(UINT id, UINT first, UINT last)
{
    return id >= first && id <= last;
}

// Gallery, list and page picks that the pickers' own handlers take.
bool IsHandledItemPick(UINT id)
{
    return InList(id, {45545, 45546, 45537, 45587, 45588, 45589, 45590, 45597, 33844, 33845,
                       33574, 33577, 33289, 33192, 33644, 45533, 45534, 33954, 33955, 33985,
                       33974, 33975, 34071, 34089, 34309, 34310, 53447, 53449, 53450}) ||
           InRange(id, 45558, 45563) || InRange(id, 45604, 45609) || InRange(id, 33536, 33541) ||
           InRange(id, 33545, 33548) || InRange(id, 33294, 33297);
}

struct PairRow
{
    UINT id;
    UINT command;
    bool firstIsIndex;
};

constexpr PairRow kPairRows[] = {
    {33133, 33133, false}, {33134, 33153, true},  {33135, 33153, true},  {34049, 34050, true},
    {34144, 34145, true},  {34151, 34151, true},  {34153, 34153, true},  {34154, 34155, true},
    {45542, 45440, false}, {45543, 45440, false}, {45547, 45446, false}, {45585, 45518, false},
    {45586, 45518, false},
};

class CEngineRoad final : public IZorFrameUIRoad
{
public:
    IZorMarker* CurrentMarker() override { return m_source ? m_source() : nullptr; }

    bool RunCommandWithSet(IZorMarker* marker, UINT id, IQelParameterSet* set) override
    {
        const QelActionForCommand found = GetActionForCommand(id, marker);
        if (!found.action) return false;
        // The answer is whether an action ran; a command reports its own
        // failure to the user.
        (void)found.action->Execute(set);
        found.manager->ReleaseAction(found.action);
        return true;
    }

    int ExecuteCommand(IZorMarker* marker, UINT id) override
    {
        IZorCommandEngine* engine = GetCommandEngine();
        IQelActionManager* manager = engine ? engine->GetActionManager() : nullptr;
        if (!manager) return 0;
        const QelCommandRecord record{id, marker};
        return manager->ExecuteCommand(&record);
    }

    bool RunCommandWithDialog(IZorMarker* marker, UINT id, IQelParameterSet* set) override
    {
        const QelActionForCommand found = GetActionForCommand(id, marker);
        if (!found.action) return false;
        // The parameter step fills the set (the command's dialog); only a
        // confirmation of 1 lets the command run.
        // The command reports its own failure to the user.
        if (found.action->GetParameters(set) && found.action->Confirm(set) == 1)
            (void)found.action->Execute(set);
        found.manager->ReleaseAction(found.action);
        return true;
    }

    IZorFrameUIMemory* Memory() override { return m_memory; }
    // A command dialog's live preview is running.
    bool IsPreviewing() override { return QelGetActionPreviewManager().IsPreviewing(); }

    IZorMarker* (*m_source)() = nullptr;
    IZorFrameUIMemory* m_memory = nullptr;
};

CEngineRoad& EngineRoad()
{
    static CEngineRoad road;
    return road;
}

} // namespace

ZorItemPickRoute ZorRouteItemPicked(UINT id)
{
    for (const PairRow& row : kPairRows)
        if (row.id == id) return {ZorItemPickKind::Pair, row.command, row.firstIsIndex};
    if (IsHandledItemPick(id)) return {ZorItemPickKind::Handler, id, false};
    return {};
}

bool ZorFrameUIHandlesColor(UINT id)
{
    return InList(id, {33125, 45544, 45551, 45612, 33126, 33130, 33820, 34334, 34475, 45568, 45569, 45596});
}

bool ZorFrameUIHandlesIndex(UINT id)
{
    return InList(id, {45554, 45555, 45556, 33131, 33132});
}

bool ZorFrameUIHandlesCommit(UINT id)
{
    return InList(id, {32945, 33281, 33282, 33808, 33809, 33854, 53325, 53683, 53451, 53682, 33393, 33139,
                       33140, 33633, 33634, 45570, 45601, 33636, 33637, 45571, 45602, 33632, 33635});
}

bool ZorFrameUIHandlesUpdate(UINT id)
{
    return InList(id, {33281, 33808, 33282, 33809});
}

std::array<ZorFramePopupItem, 6> ZorSplitFramePopupItems(const std::wstring& text)
{
    std::array<ZorFramePopupItem, 6> items;
    std::wstring::size_type pos = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].command = UINT(4096 + i);
        if (pos > text.size()) continue;
        const std::wstring::size_type end = text.find(L';', pos);
        const std::wstring part =
            text.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
        pos = end == std::wstring::npos ? text.size() + 1 : end + 1;
        if (!part.empty()) {
            items[i].text = part;
            items[i].separator = false;
        }
    }
    return items;
}

int CZorFrameUIManager::InitControl(UINT id, IZorFrameUICombo& combo)
{
    if (id == 33281) {
        combo.RemoveAll();
        combo.InsertItem(0, std::u16string(), 0xFFFF0001u, 6);
        combo.SelectItem(0);
    } else if (id == 33808) {
        combo.RemoveAll();
    } else if (id == 32945) {
        LoadFindHistory(combo);
    }
    return 1;
}

int CZorFrameUIManager::ExecuteById(UINT id)
{
    // The marker may be null: the action manager's enabled check decides.
    m_road.ExecuteCommand(m_road.CurrentMarker(), id);
    return 1;
}

int CZorFrameUIManager::OnPairPicked(UINT id, int first, int second)
{
    if (id != 33121) return 1;
    // The table grid: rows and columns.
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return 1;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(12408));
    ParamSetInt(set, kZorFrameUIFirstItem, first, PARAM_UINT16);
    ParamSetInt(set, kZorFrameUIDataItem, second, PARAM_UINT16);
    m_road.RunCommandWithSet(marker, 33120, set.Get());
    return 1;
}

int CZorFrameUIManager::OnItemPicked(UINT id, int index, std::intptr_t data, std::intptr_t extra)
{
    const ZorItemPickRoute route = ZorRouteItemPicked(id);
    // The sets' items are 32 bits wide: a wider data value is not sent cut
    // short, nor taken as an index.
    if (data < INT32_MIN || data > INT32_MAX) return 1;
    if (route.kind == ZorItemPickKind::Pair) {
        RunCommandWithPair(route.command, route.firstIsIndex ? index : 0, LONG(data));
        return 1;
    }
    if (route.kind != ZorItemPickKind::Handler) return 1;
    if (id == 45545 || id == 45546 || InRange(id, 45558, 45563) || InRange(id, 45604, 45609) || id == 45537 ||
        id == 45587 || InRange(id, 45588, 45590) || id == 45597) {
        PickEffect(id, index, data);
    } else if (id == 33844 || id == 33845) {
        PickBullets(id == 33845, data);
    } else if (id == 33289 || InRange(id, 33294, 33297)) {
        PickWordArt(id, data);
    } else if (id == 45533 || id == 45534) {
        PickShapeTool(index, int(data));
    } else if (id == 33644) {
        PickShapeTool(8, int(data));
    } else if (InRange(id, 33536, 33541) || InRange(id, 33545, 33548) || id == 33574 || id == 33577) {
        PickChart(id, index, data);
    } else if (id == 33192) {
        // Command 33193 + data, when that is still a command id.
        if (m_road.CurrentMarker() && data >= 0 && data <= 0xFFFF - 33193)
            m_road.ExecuteCommand(m_road.CurrentMarker(), UINT(33193 + data));
    } else if (id == 34309 || id == 34310) {
        PickTransition(index, data, extra);
    } else {
        PickPage(id, index, data);
    }
    return 1;
}

bool CZorFrameUIManager::RunWithSet(UINT id, IQelParameterSet* set)
{
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return false;
    return m_road.RunCommandWithSet(marker, id, set);
}

bool CZorFrameUIManager::RunCommandWithPair(UINT id, LONG first, LONG data)
{
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return false;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kZorFrameUIPairSetId));
    // A set that cannot be made leaves the error state set; the command
    // still runs with no set.
    ParamSetInt(set, kZorFrameUIFirstItem, first, PARAM_ULONG);
    ParamSetInt(set, kZorFrameUIDataItem, data, PARAM_ULONG);
    return m_road.RunCommandWithSet(marker, id, set.Get());
}

bool CZorFrameUIManager::RunCommandWithFloat(UINT id, float value)
{
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return false;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kZorFrameUIFloatSetId));
    ParamSetFloat(set, kZorFrameUIFirstItem, value);
    return m_road.RunCommandWithSet(marker, id, set.Get());
}

IZorFrameUIRoad& GetEngineFrameUIRoad()
{
    return EngineRoad();
}

void SetFrameUIMarkerSource(IZorMarker* (*source)())
{
    EngineRoad().m_source = source;
}

void SetFrameUIMemory(IZorFrameUIMemory* memory)
{
    EngineRoad().m_memory = memory;
}

CZorFrameUIManager& GetFrameUIManager()
{
    static CZorFrameUIManager manager(EngineRoad());
    return manager;
}

CZorFrameUIContext::CZorFrameUIContext(IZorMarker* marker)
    : m_fill([marker](IQelParameterSet* set) { return marker ? marker->GetGlobalParameters(set) : 0; })
{}

int CZorFrameUIContext::GetParameterSet(DWORD setId, IQelParameterSet** out)
{
    if (!out) return 0;
    auto it = m_cache.find(setId);
    if (it == m_cache.end()) {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(setId));
        if (!set) return 0;
        if (m_fill) m_fill(set.Get());
        it = m_cache.emplace(setId, std::move(set)).first;
    }
    if (*out) (*out)->Release();
    *out = it->second.Get();
    (*out)->AddRef();
    return 1;
}

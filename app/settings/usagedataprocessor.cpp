/*
 * Turns a command event into a flat list of typed entries and passes it to the sink, or as text
 * fields to the usage-data manager when no sink is set. Record converts the parameter set into a
 * tree of items, MakeEntries flattens that tree, and Send picks the receiver. Conversion recurses
 * through nested sets and arrays and drops what may not be recorded on the way, so later steps see
 * only numbers. The manager owns the processor; this code remembers just its id, to remove it on
 * release or at exit.
 */
#include "app/settings/usagedataprocessor.h"

#include "foundation/params/qelparameterset.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace ZorUsageDataImpl {

CZorUsageDataProcessor::Sink g_sink;
std::mutex g_listLock;
// Null until a processor is made and again after a release. Ids are kept instead of pointers
// because the manager owns the objects.
std::unique_ptr<std::vector<BYTE>> g_made; // ids of the processors the program made

// Declared ahead because ConvertArray and ConvertValue call each other for arrays inside arrays.
bool ConvertValue(const ParameterItem& item, UsageDataItem& out, bool inArray);

std::vector<UsageDataItem> ConvertArray(IQelParameterArray* array)
{
    std::vector<UsageDataItem> elements;
    if (!array) return elements;
    for (int i = 0; i < array->GetCount(); ++i) {
        ParameterItem item;
        if (!array->GetAt(i, &item)) continue;
        UsageDataItem element;
        if (ConvertValue(item, element, true)) elements.push_back(std::move(element));
    }
    return elements;
}

// Fills the kind and value of a converted item; false when it is left out.
bool ConvertValue(const ParameterItem& item, UsageDataItem& out, bool inArray)
{
    // Set before the kind is known, so on a false result the item is half filled and the caller
    // must discard it.
    out.typeCode = item.type;
    switch (item.type) {
    case PARAM_INT8:
    case PARAM_INT16:
    case PARAM_INT32:
    case PARAM_LONG:
    case PARAM_UINT8:
    case PARAM_UINT16:
    case PARAM_UINT32:
    case PARAM_ULONG:
    case PARAM_FLOAT:
        out.kind = 5;
        // The 32-bit word is taken as it is, for a float too: the record holds that word, not a
        // rounded number, and the type code tells a reader how to take it.
        out.value = int64_t(item.value.dwVal);
        return true;
    case PARAM_FLOAT2:
        // Both words; an array element keeps only the first.
        out.kind = inArray ? 5 : 6;
        // With raw 0x0000000200000001 a set item records 8589934593 as kind 6, an array element 1
        // as kind 5.
        out.value = inArray ? int64_t(DWORD(item.value.raw)) : int64_t(item.value.raw);
        return true;
    case PARAM_SET:
        out.kind = 1;
        out.children = CZorUsageDataProcessor::ConvertItems(item.value.pSet);
        // A nested set left with nothing to record is dropped from a set, but as an array element
        // it stays and goes out as an empty list.
        return inArray || !out.children.empty();
    case PARAM_ARRAY:
        out.kind = 2;
        out.children = ConvertArray(item.value.pArray);
        return inArray || !out.children.empty();
    default:
        // Texts (what the user typed, passwords among them), custom and
        // empty items are not recorded.
        return false;
    }
}

// Flattens each item to its id (set items only), its type code, then its value or a nested list. A
// set item with id 10 and value 3 gives 10, the type code, 3; an array element gives just the last
// two.
void AddEntries(const std::vector<UsageDataItem>& items, bool withIds, std::vector<UsageDataEntry>& out)
{
    for (const UsageDataItem& item : items) {
        if (withIds) out.push_back({5, item.id, {}});
        out.push_back({5, item.typeCode, {}});
        if (item.kind == 5 || item.kind == 6) {
            out.push_back({item.kind, item.value, {}});
        } else {
            UsageDataEntry nested{3, 0, {}};
            // The item's own kind decides about ids, so a set inside an array has them again.
            AddEntries(item.children, item.kind == 1, nested.nested);
            out.push_back(std::move(nested));
        }
    }
}

// Writes an entry as its type, a colon and its content: a list of the numbers 10 and 3 becomes
// "3:[5:10,5:3]", and types 1 and 7 give only "1:" and "7:".
std::u16string EntryText(const UsageDataEntry& entry)
{
    std::string text = std::to_string(entry.type) + ":";
    if (entry.type == 5 || entry.type == 6) text += std::to_string(entry.value);
    if (entry.type == 3) {
        text += "[";
        for (size_t i = 0; i < entry.nested.size(); ++i) {
            if (i) text += ",";
            const std::u16string inner = EntryText(entry.nested[i]);
            // Narrowing to char loses nothing, since the text is made of ASCII digits, signs and
            // brackets only.
            text.append(inner.begin(), inner.end());
        }
        text += "]";
    }
    return std::u16string(text.begin(), text.end());
}

// Each top-level entry is one field, however deep its list. Event 7 with context 0 and no items
// gives the four fields "5:7", "7:", "5:0" and "1:".
void SubmitToManager(const std::vector<UsageDataEntry>& entries)
{
    auto record = std::make_unique<CQelUfbData>(int(entries.size()), CZorUsageDataProcessor::kProcessorId);
    for (size_t i = 0; i < entries.size(); ++i)
        (void)record->SetField(int(i), EntryText(entries[i]));
    CQelUfbDataMgr::Get().Submit(std::move(record));
}

void ReleaseAtExit()
{
    ReleaseUsageDataProcessors();
}

} // namespace ZorUsageDataImpl

std::vector<UsageDataItem> CZorUsageDataProcessor::ConvertItems(IQelParameterSet* set)
{
    std::vector<UsageDataItem> items;
    if (!set) return items;
    ParamPosition position = set->GetStartPosition();
    while (position) {
        ParameterItem item;
        // GetNextItem also moves the position on, which is what ends the loop.
        const DWORD id = set->GetNextItem(position, &item);
        UsageDataItem converted;
        converted.id = int32_t(id);
        if (ZorUsageDataImpl::ConvertValue(item, converted, false)) items.push_back(std::move(converted));
    }
    return items;
}

std::vector<UsageDataEntry> CZorUsageDataProcessor::MakeEntries(const UsageDataEvent& event)
{
    // The number, the text (never recorded: empty), the context number, then
    // the items or an empty entry.
    std::vector<UsageDataEntry> entries{{5, int64_t(event.number), {}}, {7, 0, {}}, {5, event.context, {}}};
    // Decided by the items kept, not by hasItems: a set that held only texts gives the same empty
    // entry as no set.
    if (event.items.empty()) {
        entries.push_back({1, 0, {}});
    } else {
        UsageDataEntry items{3, 0, {}};
        ZorUsageDataImpl::AddEntries(event.items, true, items.nested);
        entries.push_back(std::move(items));
    }
    return entries;
}

void CZorUsageDataProcessor::Record(const void* data)
{
    const auto* event = static_cast<const QelUfbEvent*>(data);
    // Nothing is sent and the recorded flag stays untouched for a null event or while a picker is
    // drawing.
    if (!event || QelUfbIsPickerDrawing()) return;
    UsageDataEvent record;
    record.number = event->number;
    record.context = m_context;
    auto* set = static_cast<IQelParameterSet*>(event->parameters);
    record.hasItems = set != nullptr;
    record.items = ConvertItems(set);
    Send(record);
    SetRecordedFlag(1);
}

void CZorUsageDataProcessor::Send(const UsageDataEvent& event)
{
    const std::vector<UsageDataEntry> entries = MakeEntries(event);
    if (ZorUsageDataImpl::g_sink)
        ZorUsageDataImpl::g_sink(entries);
    else
        ZorUsageDataImpl::SubmitToManager(entries);
}

void CZorUsageDataProcessor::SetSink(Sink sink)
{
    ZorUsageDataImpl::g_sink = std::move(sink);
}

CZorUsageDataProcessor* GetUsageDataProcessor()
{
    using namespace ZorUsageDataImpl;
    CQelUfbDataMgr& manager = CQelUfbDataMgr::Get();
    // An existing processor of this kind is reused; if it is of another class, the cast makes the
    // result null.
    if (IQelUfbDataProc* existing = manager.GetProcInst(CZorUsageDataProcessor::kProcessorId))
        return dynamic_cast<CZorUsageDataProcessor*>(existing);
    std::unique_ptr<CZorUsageDataProcessor> made(new (std::nothrow) CZorUsageDataProcessor);
    if (!made) return nullptr;
    // Taken before the move, which leaves made empty.
    CZorUsageDataProcessor* processor = made.get();
    if (!manager.AddProcInst(std::move(made))) return nullptr;
    std::lock_guard<std::mutex> g(g_listLock);
    if (!g_made) {
        g_made = std::make_unique<std::vector<BYTE>>();
        // Registered along with a new list, so again after a release; a surplus run at exit finds
        // no list and returns.
        std::atexit(&ReleaseAtExit);
    }
    g_made->push_back(processor->GetProcessorId());
    return processor;
}

// Removes only processors listed here, then drops the list so that a second call does nothing.
// Pointers from GetUsageDataProcessor must not be used afterwards.
void ReleaseUsageDataProcessors()
{
    using namespace ZorUsageDataImpl;
    std::lock_guard<std::mutex> g(g_listLock);
    if (!g_made) return;
    for (BYTE id : *g_made)
        CQelUfbDataMgr::Get().RemoveProcInst(id);
    g_made.reset();
}

/*
 * Keeps, per gallery, the ids of recently chosen entries, and mirrors them into the gallery's
 * group 0. The lists are read from the registry on construction and written back on destruction;
 * in between they sit in a map keyed by the negated command id. The provider turns control ids
 * into those keys and forwards the engines' calls. A gallery must be registered before its choices
 * are recorded, because a key without a list is ignored.
 */
#include "frame/pickers/recentuselists.h"

#include "platform/registry/registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace QelRecentUseImpl {

constexpr int kRecentGalleryType = 34;
constexpr uint32_t kRecentStyle = 0x200;
// A kept list longer than this is damaged data: its rest is not read.
constexpr uint32_t kMaxIds = 4096;

// Writes the lowest byte first whatever the machine's byte order, so that GetInt can reverse it:
// 512 becomes 00 02 00 00.
void PutInt(std::vector<uint8_t>& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

bool GetInt(const uint8_t* data, size_t size, size_t& at, int32_t* value)
{
    // The size test comes first because size - 4 would wrap round for a smaller size. With 10
    // bytes, position 6 is the last that can be read. On failure neither the position nor the
    // value changes.
    if (size < 4 || at > size - 4) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(data[at + size_t(i)]) << (8 * i);
    *value = int32_t(v);
    at += 4;
    return true;
}

} // namespace QelRecentUseImpl

using namespace QelRecentUseImpl;

CQelRecentUseLists::CQelRecentUseLists(std::u16string appKey) : m_key(std::move(appKey))
{
    Load();
}

CQelRecentUseLists::~CQelRecentUseLists()
{
    Save();
}

CQelRecentUseLists::Group* CQelRecentUseLists::Find(int key)
{
    const auto it = m_groups.find(key);
    return it == m_groups.end() ? nullptr : it->second.get();
}

const CQelRecentUseLists::Group* CQelRecentUseLists::FindGroup(int key) const
{
    const auto it = m_groups.find(key);
    return it == m_groups.end() ? nullptr : it->second.get();
}

// Both signs of a command id lead to one list: 5 and -5 give key -5. A list that exists, perhaps
// loaded from the registry, keeps its ids and limit and only takes a picker that is not null.
// Attach relies on this early return, as its record carries nothing but an id.
void CQelRecentUseLists::RegisterPicker(IQelGroupPickEngine* picker, const CQelCommandInfo& record)
{
    const int key = -std::abs(record.id);
    if (Group* group = Find(key)) {
        if (picker) group->picker = picker;
        return;
    }
    const QelCtrlItemDesc* desc = record.desc;
    if (!desc || desc->type != kRecentGalleryType || !(desc->style & kRecentStyle)) return;
    auto group = std::make_unique<Group>();
    group->key = key;
    group->picker = picker;
    // A param[8] of 0x0003000A gives a limit of 10.
    group->limit = int(desc->param[8] & 0xFFFF);
    m_groups.emplace(key, std::move(group));
}

bool CQelRecentUseLists::FindItem(IQelGroupPickEngine* picker, int id, int* group, int* index)
{
    if (!picker) return false;
    const int groups = picker->GetGroupCount();
    // The recent group holds copies with the same ids as their originals, so it is skipped;
    // otherwise the search would find the copy instead of the entry in its own group.
    const int first = groups > 0 && picker->GetGroupID(0) == QEL_RECENT_GROUP_ID ? 1 : 0;
    for (int g = first; g < groups; ++g)
        for (int i = 0; i < picker->GetItemCount(g); ++i)
            if (picker->GetItemID(g, i) == id) {
                if (group) *group = g;
                if (index) *index = i;
                return true;
            }
    return false;
}

bool CQelRecentUseLists::FindPickerItem(IQelGroupPickEngine* picker, int id, int* group, int* index) const
{
    return FindItem(picker, id, group, index);
}

// Takes a position in the shown gallery, where the recent group is group 0, to one without that
// group. Shown group 3 becomes 2 with the same index; an entry of group 0 is looked up by its id.
// A key without a list passes the position through unchanged.
void CQelRecentUseLists::MapRecentPosition(int key, IQelGroupPickEngine* picker, int group, int index,
                                           int* outGroup, int* outIndex)
{
    Group* list = Find(key);
    if (!list) {
        if (outGroup) *outGroup = group;
        if (outIndex) *outIndex = index;
        return;
    }
    if (group > 0) {
        if (outGroup) *outGroup = group - 1;
        if (outIndex) *outIndex = index;
        return;
    }
    // outGroup is read as well as written: the caller must set it to 0 before asking about a
    // recent entry. When the index is out of range or the id is not found, both outputs keep the
    // caller's values.
    if (outGroup && *outGroup != 0) return;
    if (index < 0 || index >= int(list->ids.size())) return;
    int g = 0, i = 0;
    if (FindItem(picker ? picker : list->picker, list->ids[size_t(index)], &g, &i)) {
        if (outGroup) *outGroup = g - 1;
        if (outIndex) *outIndex = i;
    }
}

int CQelRecentUseLists::IndexOfRecent(int key, int id) const
{
    const Group* list = FindGroup(key);
    if (!list) return -1;
    const auto it = std::find(list->ids.begin(), list->ids.end(), id);
    return it == list->ids.end() ? -1 : int(it - list->ids.begin());
}

void CQelRecentUseLists::RemoveRecent(int key, IQelGroupPickEngine* picker, int group, int index)
{
    Group* list = Find(key);
    if (!list) return;
    IQelGroupPickEngine* source = picker ? picker : list->picker;
    if (!source) return;
    // The id is read from the picker, so the entry must still be there when this is called.
    const int id = source->GetItemID(group, index);
    list->ids.erase(std::remove(list->ids.begin(), list->ids.end(), id), list->ids.end());
    // An empty recent group is hidden; FillRecentCategory shows it again when it next fills it.
    if (source->GetItemCount(0) == 0) (void)source->SetVisibleGroup(0, FALSE);
}

void CQelRecentUseLists::AddRecentId(int key, int id)
{
    Group* list = Find(key);
    if (!list || id == -1) return;
    // An id already in the list leaves it as it is, order included.
    if (std::find(list->ids.begin(), list->ids.end(), id) != list->ids.end()) return;
    list->ids.insert(list->ids.begin(), id);
    // A list that reaches its limit lets its oldest id go: it keeps fewer
    // ids than the limit (none for a limit of 0).
    if (list->ids.size() >= size_t(std::max(list->limit, 0))) list->ids.pop_back();
}

void CQelRecentUseLists::AddRecent(int key, int group, int index)
{
    Group* list = Find(key);
    if (!list || !list->picker) return;
    // A click in the recent group itself changes nothing.
    if (list->picker->GetGroupID(group) == QEL_RECENT_GROUP_ID) return;
    AddRecentId(key, list->picker->GetItemID(group, index));
}

// Brings group 0 of the picker in line with the list. A group that has entries is corrected
// position by position, and the result tells whether one was replaced or inserted. An empty group
// is shown and filled from the start, which returns true even if none of the ids is found.
bool CQelRecentUseLists::FillRecentCategory(int key, IQelGroupPickEngine* picker)
{
    Group* list = Find(key);
    if (!list || list->ids.empty() || !picker) return false;
    bool put = false;
    const int shown = picker->GetItemCount(0);
    if (shown > 0) {
        // For ids 7, 3 and shown entries 3, 9, the first pass replaces 3 by 7 and the second
        // replaces 9 by 3. An id that the gallery's own groups lack leaves its position alone.
        for (size_t i = 0; i < list->ids.size(); ++i) {
            if (picker->GetItemID(0, int(i)) == list->ids[i]) continue;
            int g = 0, at = 0;
            if (!FindItem(picker, list->ids[i], &g, &at)) continue;
            const CGPItem* source = picker->GetItem(g, at);
            if (!source) continue;
            // Copied by value before the delete and insert, which change the picker's items while
            // source points into the picker.
            const CGPItem copy = *source;
            if (int(i) < picker->GetItemCount(0)) (void)picker->DeleteItemNotify(0, int(i));
            picker->InsertItem(0, int(i), copy);
            put = true;
        }
        // The trimming stops at an entry the picker does not delete.
        while (picker->GetItemCount(0) > int(list->ids.size()))
            if (FAILED(picker->DeleteItemNotify(0, picker->GetItemCount(0) - 1))) break;
        return put;
    }
    (void)picker->SetVisibleGroup(0, TRUE);
    for (int id : list->ids) {
        int g = 0, at = 0;
        if (!FindItem(picker, id, &g, &at)) continue;
        if (const CGPItem* source = picker->GetItem(g, at)) {
            const CGPItem copy = *source;
            picker->InsertItem(0, -1, copy);
        }
    }
    return true;
}

// Each list is written as key, limit, number of ids and then the ids, four bytes each: a list of
// two ids takes 20 bytes. The number of lists is not in the bytes; Save stores it separately as
// "Count".
std::vector<uint8_t> CQelRecentUseLists::Serialize() const
{
    std::vector<uint8_t> out;
    for (const auto& [key, group] : m_groups) {
        PutInt(out, key);
        PutInt(out, group->limit);
        PutInt(out, int32_t(group->ids.size()));
        for (int id : group->ids)
            PutInt(out, id);
    }
    return out;
}

void CQelRecentUseLists::Deserialize(const uint8_t* data, size_t size, uint32_t count)
{
    size_t at = 0;
    for (uint32_t n = 0; n < count && data; ++n) {
        int32_t key = 0, limit = 0, ids = 0;
        if (!GetInt(data, size, at, &key) || !GetInt(data, size, at, &limit) || !GetInt(data, size, at, &ids))
            return;
        if (ids < 0 || uint32_t(ids) > kMaxIds) return;
        auto group = std::make_unique<Group>();
        group->key = key;
        group->limit = limit;
        for (int32_t i = 0; i < ids; ++i) {
            int32_t id = 0;
            // Fewer than four bytes are left here. The ids read so far are kept, and the next
            // round ends at its first GetInt.
            if (!GetInt(data, size, at, &id)) break;
            if (id != -1) group->ids.push_back(id);
        }
        m_groups.emplace(key, std::move(group));
    }
}

bool CQelRecentUseLists::Save()
{
    if (m_key.empty()) return false;
    const std::u16string path = m_key + u"\\RecentUseItem";
    CQelRegistry registry(path.c_str(), HKEY_CURRENT_USER);
    const std::vector<uint8_t> data = Serialize();
    // Both values are written before the one Commit, since Load needs the count and the bytes to
    // match. A failed write returns without committing.
    CQelRegistryTransaction transaction;
    if (!registry.WriteDwordValue(nullptr, u"Count", DWORD(m_groups.size()))) return false;
    if (!registry.WriteBinaryValue(nullptr, u"RecentGroupData", data.data(), DWORD(data.size())))
        return false;
    return transaction.Commit() != FALSE;
}

void CQelRecentUseLists::Load()
{
    // The lists are loaded once; a later call would otherwise read them again.
    if (m_loaded || m_key.empty()) return;
    m_loaded = true;
    const std::u16string path = m_key + u"\\RecentUseItem";
    CQelRegistry registry(path.c_str(), HKEY_CURRENT_USER);
    DWORD count = 0;
    if (!registry.GetDwordValue(nullptr, u"Count", &count)) return;
    DWORD size = 0;
    // The first call passes no buffer and only asks for the size. A false result is accepted as
    // long as a size came back.
    if (!registry.GetBinaryValue(nullptr, u"RecentGroupData", nullptr, &size) && size == 0) return;
    std::vector<uint8_t> data(size);
    if (size == 0 || !registry.GetBinaryValue(nullptr, u"RecentGroupData", data.data(), &size)) return;
    Deserialize(data.data(), std::min<size_t>(size, data.size()), count);
}

// ---------------------------------------------------------------------------
// The provider

void CQelRecentUseProvider::Init(IQelGroupPickEngine* picker, const CQelCommandInfo* record)
{
    if (record) m_lists.RegisterPicker(picker, *record);
}

bool CQelRecentUseProvider::MapDrawnItem(int controlId, IQelGroupPickEngine* picker, int group, int item,
                                         int* outGroup, int* outItem)
{
    // A drawn position of the shown gallery (its recent group first) to the
    // gallery's own groups: an entry of the recent group by its id.
    const int key = -std::abs(controlId);
    // MapRecentPosition resolves a recent entry only if the group output is 0 on entry, and these
    // values also stand when it finds nothing.
    if (outGroup) *outGroup = 0;
    if (outItem) *outItem = item;
    m_lists.MapRecentPosition(key, picker, group, item, outGroup, outItem);
    return m_lists.FindGroup(key) != nullptr;
}

bool CQelRecentUseProvider::FindItem(IQelGroupPickEngine* picker, int id, int* group, int* item)
{
    return m_lists.FindPickerItem(picker, id, group, item);
}

// The order matters: the id is added, then the shown group is refilled, and only then is the index
// taken, so that it fits the updated list. The index is -1 if the gallery has no list or the id
// did not stay in it.
void CQelRecentUseProvider::OnItemChosen(int controlId, int itemId, int* index)
{
    const int key = -std::abs(controlId);
    m_lists.AddRecentId(key, itemId);
    const CQelRecentUseLists::Group* group = m_lists.FindGroup(key);
    if (group && group->picker) m_lists.FillRecentCategory(key, group->picker);
    if (index) *index = m_lists.IndexOfRecent(key, itemId);
}

void CQelRecentUseProvider::OnItemDeleting(int controlId, IQelGroupPickEngine* picker, int group, int item)
{
    // An entry that goes from the gallery goes from its recent list too.
    m_lists.RemoveRecent(-std::abs(controlId), picker, group, item);
}

int CQelRecentUseProvider::Attach(int controlId, IQelGroupPickEngine* picker)
{
    const int key = -std::abs(controlId);
    const CQelRecentUseLists::Group* group = m_lists.FindGroup(key);
    if (!group) return 0;
    // Only the id is filled in, which is enough because the list was found above and
    // RegisterPicker merely replaces its picker.
    CQelCommandInfo record;
    record.id = controlId;
    m_lists.RegisterPicker(picker, record);
    return m_lists.FillRecentCategory(key, picker) ? 1 : 0;
}

// CQelRecentUseLists: the recently used entries of the frame's galleries.
// Per gallery (keyed by its item's command id negated) a short list of the
// ids of the entries chosen last, most recent first, which the gallery
// shows as its first group (id 23344). The lists map positions of the
// shown gallery back to the gallery's own groups, refill the recent group,
// and are kept in the settings store under "<application key>\RecentUseItem"
// from one run to the next: loaded when the owner is made, saved when it
// goes.
//
// CQelRecentUseProvider is the frame's group picker provider on top of the
// lists: what the galleries' engines call.
#pragma once

#include "frame/pickers/groupitems.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CQelRecentUseLists
{
public:
    struct Group
    {
        int key = 0;
        IQelGroupPickEngine* picker = nullptr; // not owned, not kept
        int limit = 0;
        std::vector<int> ids;
    };

    // The application's key below HKEY_CURRENT_USER (empty: nothing is kept
    // in the settings store). Loads the kept lists.
    explicit CQelRecentUseLists(std::u16string appKey);
    // Saves the lists.
    ~CQelRecentUseLists();
    CQelRecentUseLists(const CQelRecentUseLists&) = delete;
    CQelRecentUseLists& operator=(const CQelRecentUseLists&) = delete;

    // Registers the gallery of a command record: a new empty list when the
    // record's descriptor is a gallery (type 34) with a recent group (style
    // 0x200); an existing list takes the picker. The limit is the low half
    // of param[8].
    void RegisterPicker(IQelGroupPickEngine* picker, const CQelCommandInfo& record);
    void MapRecentPosition(int key, IQelGroupPickEngine* picker, int group, int index, int* outGroup,
                           int* outIndex);
    bool FindPickerItem(IQelGroupPickEngine* picker, int id, int* group, int* index) const;
    int IndexOfRecent(int key, int id) const;
    void RemoveRecent(int key, IQelGroupPickEngine* picker, int group, int index);
    // Puts the entry's id first; the list keeps at most its limit of ids.
    void AddRecent(int key, int group, int index);
    // Adds an id directly (the provider's choice by id).
    void AddRecentId(int key, int id);
    bool FillRecentCategory(int key, IQelGroupPickEngine* picker);

    const Group* FindGroup(int key) const;
    size_t GetGroupCount() const { return m_groups.size(); }

    // The settings record: "Count" and "RecentGroupData".
    bool Save();
    void Load();
    // The record's bytes of the lists, and the lists of a record (stops at
    // the end of the data; ids of -1 are dropped; a key seen twice keeps its
    // first list).
    std::vector<uint8_t> Serialize() const;
    void Deserialize(const uint8_t* data, size_t size, uint32_t count);

private:
    Group* Find(int key);
    static bool FindItem(IQelGroupPickEngine* picker, int id, int* group, int* index);

    std::u16string m_key;
    std::map<int, std::unique_ptr<Group>> m_groups;
    bool m_loaded = false;
};

class CQelRecentUseProvider final : public IQelGroupPickerProvider
{
public:
    explicit CQelRecentUseProvider(CQelRecentUseLists& lists) : m_lists(lists) {}

    void Init(IQelGroupPickEngine* picker, const CQelCommandInfo* record) override;
    bool MapDrawnItem(int controlId, IQelGroupPickEngine* picker, int group, int item, int* outGroup,
                      int* outItem) override;
    bool FindItem(IQelGroupPickEngine* picker, int id, int* group, int* item) override;
    void OnItemChosen(int controlId, int itemId, int* index) override;
    void OnItemDeleting(int controlId, IQelGroupPickEngine* picker, int group, int item) override;
    int Attach(int controlId, IQelGroupPickEngine* picker) override;

private:
    CQelRecentUseLists& m_lists;
};

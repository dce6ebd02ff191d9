// The list of add-in modules behind the add-in dialog: every application's
// "Modules" keys read into one list, edited in memory, and written back only
// when the dialog is confirmed. Each entry remembers the key it was read
// from, so that writing back keeps every entry under its own key.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct QelAddInModule
{
    int application = 0;
    bool inUse = true;
    int kind = 0;
    int group = 0;
    int status = 0;
    std::u16string name;
    std::u16string path;
    std::u16string sourceKey; // the key it was read from (empty: new)

    // Equal entries: every field but the source key.
    bool operator==(const QelAddInModule& other) const
    {
        return application == other.application && inUse == other.inUse && kind == other.kind &&
               group == other.group && status == other.status && name == other.name && path == other.path;
    }
};

class CQelAddInModuleList
{
public:
    // Reads every known key. A missing in-use value reads as in use and is
    // written as such, so it exists from then on whatever the dialog does.
    void Read();
    // Adds an entry unless an equal one is listed; false then.
    bool AddEntry(const QelAddInModule& entry);
    // The listed entry equal to entry is marked removed; false when none.
    bool MarkRemoved(const QelAddInModule& entry);
    // The listed entry equal to old takes the new values; false when none.
    bool ReplaceEntry(const QelAddInModule& values, const QelAddInModule& old);
    const std::vector<QelAddInModule>& GetEntries() const { return m_entries; }
    // Writes the list back: each key of the table is emptied, then every
    // entry not removed is written under its application's key of its kind.
    // False when a write failed.
    bool Save() const;

private:
    std::vector<QelAddInModule> m_entries;
};

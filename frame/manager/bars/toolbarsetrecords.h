// CQelToolbarSets: the toolbar sets a bar manager knows. It keeps the
// registered sets by name, the current one, the program's built-in sets
// with the theme sets' listing of them, the user's default set, and the
// remap and style tables of the built-in sets. Switching sets (what happens
// to the bars and the stored layouts) is the manager's work; this object
// answers what the sets hold.
#pragma once

#include "frame/manager/bars/barregistry.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class CQelStringW;

// One entry of the remap table: a set's name and up to twenty pairs of
// (command id, the id shown in its place); a pair of command 0 ends the
// entry early.
struct QelToolbarSetRemap
{
    const WCHAR* setName;
    int pairs[20][2];
};
// The id shown for a command in the named set: the first pair of an entry
// of that name whose command is id. The table's last entry is a closing
// one and never searched; without a match the id itself.
int QelMapToolbarCommand(const QelToolbarSetRemap* table, size_t count, const WCHAR* currentSet, int id);

// One entry of the style table: a set's name (null: an entry no set
// matches) and the style id of that set (23456 to 23462).
struct QelToolbarStyleEntry
{
    const WCHAR* setName;
    int styleId;
};
// The toolbar style of the default set: the first entry whose name matches
// it (ASCII letters in either case) and whose style id is known gives 23456
// -> 0, 23457 -> 1, 23458 -> 3, 23459 -> 4, 23460 -> 2, 23461 -> 5, 23462 ->
// 6; without one, 1 when fallbackOption is set, else 0.
int QelToolbarStyleOf(const QelToolbarStyleEntry* table, size_t count, const std::u16string& defaultSet,
                      bool fallbackOption);

// A registered toolbar set: its name (at most 259 characters), its bar
// table (ended by a row of id -1, not owned) and the extra value its
// registration kept with it (the program registers 0).
struct QelToolbarSetRecord
{
    std::u16string name;
    const QelBarDescriptor* barTable = nullptr;
    const void* workspaceTable = nullptr;
    int extraValue = 0;
};

class CQelToolbarSets
{
public:
    CQelToolbarSets() = default;
    CQelToolbarSets(const CQelToolbarSets&) = delete;
    CQelToolbarSets& operator=(const CQelToolbarSets&) = delete;

    // False without a name or when a set of that name (cut to 259
    // characters) is registered already.
    bool Register(const WCHAR* name, const QelBarDescriptor* table, const void* workspaceTable,
                  int extraValue);
    // The sets whose first bar is shown by default.
    int CountUsable() const;
    // The set of the name; null without a name or when none is registered.
    QelToolbarSetRecord* Find(const WCHAR* name) const;

    const QelToolbarSetRecord* GetCurrent() const { return m_current; }
    void SetCurrent(QelToolbarSetRecord* set) { m_current = set; }
    // The current set's bar table and its row with the id (null: none).
    const QelBarDescriptor* GetCurrentBarTable() const { return m_current ? m_current->barTable : nullptr; }
    const QelBarDescriptor* FindBarDescriptor(int id) const;
    // The caption of the current set's row with the id (its string
    // resource, at most 260 characters, cut at the first line feed); false
    // when the set has no such row.
    bool GetBarCaption(int id, CQelStringW& out) const;
    // Whether the current set's first toolbox row has style bit 31; false
    // (and the value left alone) for a set without workspace table.
    bool ComputeToolboxFlag(int& flag) const;
    // The current set's key below the frame's key (empty when either has
    // no name).
    std::u16string GetCurrentKey(const std::u16string& frameKey) const;

    // The user's default set, looked up once under the frame's key (empty:
    // no settings) and then kept; see CQelFrameBarManager.
    std::u16string GetDefault(const std::u16string& frameKey);
    // Writes the name under the frame's key and keeps it; false when
    // there is no name or it could not be written (it is kept then too,
    // unless there was no name).
    bool SetDefault(const WCHAR* name, const std::u16string& frameKey);

    void SetBuiltin(const QelBuiltinToolbarSet* rows, size_t count, QelThemeSetFilter listed)
    {
        m_builtinRows = rows;
        m_builtinCount = rows ? count : 0;
        m_themeListed = std::move(listed);
    }
    bool HasBuiltin() const { return m_builtinCount > 0; }

    void SetTables(const QelToolbarSetRemap* remap, size_t remapCount, const QelToolbarStyleEntry* styles,
                   size_t styleCount);
    // The id the current set shows in the command's place.
    int MapCommandId(int id) const;
    // The toolbar style the style table names for the default set.
    int GetToolbarStyle(const std::u16string& frameKey);

private:
    std::map<std::u16string, std::unique_ptr<QelToolbarSetRecord>> m_sets;
    QelToolbarSetRecord* m_current = nullptr;
    std::u16string m_defaultName;
    const QelToolbarSetRemap* m_remap = nullptr;
    size_t m_remapCount = 0;
    const QelToolbarStyleEntry* m_styles = nullptr;
    size_t m_styleCount = 0;
    const QelBuiltinToolbarSet* m_builtinRows = nullptr;
    size_t m_builtinCount = 0;
    QelThemeSetFilter m_themeListed;
};

// The toolbar-set store: lists the built-in and the user's toolbar sets for
// the set chooser, registers the user's sets with the bar manager at start,
// creates a user set from the current one, makes a chosen set current and
// deletes a user set. A user set lives in the settings store below the
// frame's key as "UserTBSet\<encoded name>" with the name of the built-in set
// it was made from ("BaseSet") and its own dock layout.
#pragma once

#include "frame/manager/bars/barmanager.h"

#include <string>
#include <vector>

// One row of the set chooser: the text shown and the index of the built-in
// record, or -1 for a user set.
struct QelToolbarSetItem
{
    std::u16string text;
    int data = -1;
};

inline constexpr char16_t kQelUserToolbarSetKey[] = u"UserTBSet";
// A display name of this many UTF-16 units or more has no key name.
inline constexpr size_t kQelMaxToolbarSetNameLength = 64;

// Key name of a display name: four lower-case hex digits per UTF-16 unit;
// empty for an empty name or one longer than kQelMaxToolbarSetNameLength.
std::u16string QelEncodeToolbarSetName(const std::u16string& displayName);
// The display name of a key name; empty for a key name that is not one.
std::u16string QelDecodeToolbarSetName(const std::u16string& keyName);

class CQelToolbarSetStore
{
public:
    // frameKey: the frame's key below HKEY_CURRENT_USER. listed: whether a
    // theme set names a built-in set (none given: every set counts as
    // named). language: the user's language abbreviation ("KOR" shows the
    // sets of the Korean user interface); empty reads the user's own.
    CQelToolbarSetStore(std::u16string frameKey, std::vector<QelBuiltinToolbarSet> builtins,
                        QelThemeSetFilter listed = {}, std::u16string language = {});

    // The chooser's rows: the selectable built-in sets in record order, then
    // the user's sets in the order the settings store lists them. A set of
    // the Korean user interface only is offered to a Korean user; a set is
    // offered only when a theme set names it, unless no set is named (then,
    // as at start-up, every selectable set is).
    std::vector<QelToolbarSetItem> ListSets() const;
    // Registers every user set whose base set is a selectable built-in set.
    int RegisterUserToolbarSets(CQelFrameBarManager& manager) const;
    // The row of the named set, -1 when none.
    static int FindCurrentItem(const std::u16string& currentSetName,
                               const std::vector<QelToolbarSetItem>& items);
    // The set name (the bar manager's key) of a row.
    std::u16string GetSetName(const QelToolbarSetItem& item) const;
    // Makes the row's set current; false when nothing changed.
    bool ApplySet(CQelFrameBarManager& manager, const QelToolbarSetItem& item) const;
    // A display name no row has yet, made from the prefix and the selected
    // row's text (or from the fallback when none is selected).
    static std::u16string MakeSetName(const std::vector<QelToolbarSetItem>& items, int selected,
                                      const std::u16string& prefix, const std::u16string& fallback);
    const QelBuiltinToolbarSet* FindBuiltin(const std::u16string& name) const;
    std::u16string GetBuiltinNameByTable(const QelBarDescriptor* table) const;

    enum class CreateResult
    {
        Created,
        EmptyName,
        NameTooLong,
        Duplicate,
        NoCurrentSet,
        WriteFailed,
    };
    // Makes a user set of the display name from the current set (its layout
    // saved under both) and makes it current.
    CreateResult CreateUserSet(CQelFrameBarManager& manager, const std::vector<QelToolbarSetItem>& items,
                               const std::u16string& displayName) const;
    // Deletes the key of a user set with everything below it. Refused
    // (false) for a name with no key name, so that a bad name never deletes
    // the key that holds every user set.
    bool DeleteUserSet(const std::u16string& displayName) const;
    // Deletes the frame's sub-key named by a set name; refused for an empty
    // name and for the bare user-set key.
    bool DeleteToolbarSetKey(const std::u16string& setName) const;

private:
    bool IsSelectable(const QelBuiltinToolbarSet& set) const;
    std::u16string m_frameKey;
    std::vector<QelBuiltinToolbarSet> m_builtins;
    QelThemeSetFilter m_listed;
    bool m_korean;
};

// The ids of the toolbars a user makes; every other id is a built-in bar.
inline constexpr int kQelFirstUserToolbarId = 23680;
inline constexpr int kQelLastUserToolbarId = 23806;
inline bool QelIsUserToolbarId(int id)
{
    return id >= kQelFirstUserToolbarId && id <= kQelLastUserToolbarId;
}
// Deletes a user's toolbar; false for a built-in bar's id or no such bar.
bool QelDeleteUserToolbar(CQelFrameBarManager& manager, int id);

/*
 * Moves the program's options between the registry and a parameter set that holds one sub-set per
 * option group. Constant tables drive both directions: a group names its sub-set and rows, and a
 * row names the registry value, its type, its default and where it may come from. Loading tries a
 * row's places in order and falls back to the default, so a loaded sub-set has a value for each
 * row. Saving writes under the current user alone, whichever place a value was read from. The user
 * information group holds texts and takes its own path both ways.
 */
#include "app/settings/optiongroups.h"

#include "app/settings/registrypaths.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/baselibrary.h"
#include "platform/registry/registry.h"

#include <iterator>
#include <vector>

namespace ZorOptionGroups {

// Where an option is read from.
enum class Source
{
    User,     // the group's own key of the user
    Policy,   // the program's policies and options, machine-wide and the user's
    AppState, // the frame's "AppState" policies and values
};

struct Row
{
    DWORD item;
    // The registry value's name, used for reading and writing alike. Renaming one leaves the
    // values users have already stored unread, and the default applies again.
    const WCHAR* name;
    WORD type;
    // Counts only while no place holds the value. Saving writes defaults out too, so a changed
    // default does not reach a user whose options were saved before.
    LONG defaultValue;
    Source source;
};

const Row kEdit[] = {
    {ZorEditOption::UndoCount, u"OptionEditUndoCount", PARAM_UINT32, 20, Source::User},
    {ZorEditOption::RecentCount, u"OptionEditRecentCount", PARAM_UINT32, 9, Source::User},
    {ZorEditOption::DrawResize, u"OptionEditDrawResize", PARAM_UINT8, 0, Source::User},
    {ZorEditOption::AutoTitle, u"OptionEditAutoTitle", PARAM_UINT8, 1, Source::User},
    {ZorEditOption::AutoBody, u"OptionEditAutoBody", PARAM_UINT8, 1, Source::User},
    {ZorEditOption::SmartTag, u"OptionEditSmartTag", PARAM_UINT8, 1, Source::User},
    {ZorEditOption::RuzuTempDoc, u"OptionRuzuTempDoc", PARAM_UINT8, 1, Source::User},
};

const Row kFile[] = {
    {ZorFileOption::AutoSave, u"OptionFileAutoSave", PARAM_UINT8, 1, Source::Policy},
    {ZorFileOption::AutoSaveMinutes, u"OptionFileAutoSaveMinute", PARAM_UINT32, 10, Source::Policy},
    {ZorFileOption::IdleAutoSave, u"OptionFileIdleAutoSave", PARAM_UINT8, 1, Source::Policy},
    {ZorFileOption::IdleAutoSaveSeconds, u"OptionFileIdleAutoSaveSecond", PARAM_UINT32, 30, Source::Policy},
    {ZorFileOption::Compress, u"OptionFileCompress", PARAM_UINT8, 1, Source::User},
    {ZorFileOption::Backup, u"OptionFileBackup", PARAM_UINT8, 0, Source::Policy},
    {ZorFileOption::SavePassword, u"OptionFileSavePassword", PARAM_UINT8, 0, Source::User},
    {ZorFileOption::WarnTempFolder, u"OptionFileWarnTempFolder", PARAM_UINT8, 0, Source::User},
    {ZorFileOption::Resolution, u"OptionResolution", PARAM_UINT8, 0, Source::User},
    {ZorFileOption::ResolutionValue, u"OptionResolutionValue", PARAM_UINT32, 1, Source::User},
    {ZorFileOption::DocumentFormat, u"SaveDocumenFormat", PARAM_ULONG, 0, Source::AppState},
};

const Row kFont[] = {
    {ZorFontOption::Preview, u"OptionFontPreview", PARAM_UINT8, 1, Source::User},
    {ZorFontOption::Recent, u"OptionFontRecent", PARAM_UINT8, 1, Source::User},
    {ZorFontOption::RecentCount, u"OptionFontRecentCount", PARAM_UINT32, 5, Source::User},
    {ZorFontOption::UseCategory, u"OptionFontUseCategory", PARAM_UINT8, 0, Source::User},
};

const Row kOther[] = {
    {ZorOtherOption::RuzuDialog, u"OptionEtcRuzuDialog", PARAM_UINT8, 1, Source::User},
    {ZorOtherOption::RuzuLivePreview, u"OptionEtcRuzuLivePreview", PARAM_UINT8, 1, Source::User},
    {ZorOtherOption::LobbyStyle, u"OptionEtcLobbyStyle", PARAM_UINT8, 0, Source::User},
};
// Has no row in the table above, so it is neither read from the registry nor written to it;
// loading just sets it.
constexpr DWORD kOtherTextItem = ZorOtherOption::RunText;

struct TextRow
{
    DWORD item;
    const WCHAR* name;
};
// In the order they are read: the defaults of the later ones depend on
// nothing read before.
const TextRow kUser[] = {
    {ZorUserOption::UserName, u"UserName"},         {ZorUserOption::UserInitial, u"UserInitial"},
    {ZorUserOption::CompanyName, u"CompanyName"},   {ZorUserOption::AdminName, u"AdminName"},
    {ZorUserOption::DivisionName, u"DivisionName"},
};

struct Group
{
    DWORD item;
    DWORD setId;
    // Used for rows of Source::User only; the other sources bring their own keys, so one group can
    // be spread over several.
    int row; // the key of the group's own options
    // Null with a count of 0 for the user information group, whose texts are listed in kUser
    // instead.
    const Row* rows;
    size_t count;
};

const Group kGroups[] = {
    {kOptionGroupEdit, 12432, kRegRowProgram, kEdit, std::size(kEdit)},
    {kOptionGroupFile, 12433, kRegRowProgram, kFile, std::size(kFile)},
    {kOptionGroupFont, 12434, kRegRowFonts, kFont, std::size(kFont)},
    {kOptionGroupUser, 12435, kRegRowProgram, nullptr, 0},
    {kOptionGroupOther, 12436, kRegRowProgram, kOther, std::size(kOther)},
};

struct Place
{
    HKEY root;
    int row;
};

// The keys an option is looked for in, first to last.
std::vector<Place> PlacesOf(const Group& group, const Row& row)
{
    switch (row.source) {
    case Source::Policy:
        // Policies come before stored values, and the machine's policy before the user's. Among
        // the stored values the user's own comes first, so the machine-wide one acts as a default.
        return {{HKEY_LOCAL_MACHINE, kRegRowProgramPolicy},
                {HKEY_CURRENT_USER, kRegRowProgramPolicy},
                {HKEY_CURRENT_USER, kRegRowProgram},
                {HKEY_LOCAL_MACHINE, kRegRowProgram}};
    case Source::AppState:
        return {{HKEY_LOCAL_MACHINE, kRegRowAppStatePolicy},
                {HKEY_CURRENT_USER, kRegRowAppStatePolicy},
                {HKEY_CURRENT_USER, kRegRowAppState},
                {HKEY_LOCAL_MACHINE, kRegRowAppState}};
    case Source::User:
        break;
    }
    return {{HKEY_CURRENT_USER, group.row}};
}

// The row the option is written to (in the user's settings).
int SavedRowOf(const Group& group, const Row& row)
{
    // Must name a key that PlacesOf also searches under HKEY_CURRENT_USER, or a saved option would
    // not be found at the next load. Policy keys are never written: a changed option goes to the
    // ordinary key, and a policy still overrides it when loading.
    switch (row.source) {
    case Source::Policy:
        return kRegRowProgram;
    case Source::AppState:
        return kRegRowAppState;
    case Source::User:
        break;
    }
    return group.row;
}

bool ReadDword(const Place& place, const WCHAR* name, DWORD& value)
{
    const WCHAR* path = ZorRegPath(place.row);
    // An unknown path counts as a value not found, so the caller goes on to its next place or
    // default.
    if (!path) return false;
    CQelRegistry key(path, place.root);
    return key.GetDwordValue(nullptr, name, &value) != FALSE;
}

bool ReadText(HKEY root, int row, const WCHAR* name, std::u16string& text)
{
    const WCHAR* path = ZorRegPath(row);
    if (!path) return false;
    CQelRegistry key(path, root);
    return key.GetStringValue(nullptr, name, text) != FALSE;
}

// The first place that holds the value ends the search, even when the value is 0. With
// OptionFileAutoSaveMinute at 5 in the user's policy and 15 in the user's own key, the result is
// 5; with neither there nor machine-wide, it is 10.
void LoadNumbers(const Group& group, IQelParameterSet* set)
{
    const CQelParameterSet holder(set);
    for (size_t i = 0; i < group.count; ++i) {
        const Row& row = group.rows[i];
        LONG value = row.defaultValue;
        for (const Place& place : PlacesOf(group, row)) {
            DWORD read = 0;
            if (ReadDword(place, row.name, read)) {
                // The registry holds unsigned numbers and the set signed ones: 0xFFFFFFFF becomes
                // -1 here, and the cast in WriteNumbers turns -1 back into 0xFFFFFFFF.
                value = LONG(read);
                break;
            }
        }
        ParamSetInt(holder, row.item, value, row.type);
    }
}

std::u16string CurrentUserName()
{
    WCHAR name[261] = {};
    DWORD size = 261;
    return QelGetUserName(name, &size) ? std::u16string(name) : std::u16string();
}

void LoadUser(IQelParameterSet* set)
{
    const CQelParameterSet holder(set);
    // Fetched once, before the loop, because both the name and the initial fall back on it. It is
    // empty when the system gives no name.
    const std::u16string user = CurrentUserName();
    for (const TextRow& row : kUser) {
        std::u16string value;
        if (ReadText(HKEY_CURRENT_USER, kRegRowProgram, row.name, value)) {
            ParamSetString(holder, row.item, value.c_str());
            continue;
        }
        switch (row.item) {
        case ZorUserOption::UserName:
            value = user;
            break;
        case ZorUserOption::UserInitial:
            value = DefaultUserInitial(user);
            break;
        case ZorUserOption::CompanyName:
            // A failed read may have touched the text, so it is emptied before being stored.
            if (!ReadText(HKEY_LOCAL_MACHINE, kRegRowSystem, u"RegisteredOrganization", value)) value.clear();
            break;
        // The administrator and division names have no source to fall back on and stay empty.
        default:
            break;
        }
        ParamSetString(holder, row.item, value.c_str());
    }
}

bool WriteNumbers(const Group& group, IQelParameterSet* set)
{
    const CQelParameterSet holder(set);
    bool ok = true;
    for (size_t i = 0; i < group.count; ++i) {
        const Row& row = group.rows[i];
        // Opened anew for each row, since rows of one group can go to different keys: in the file
        // group the document format goes to the AppState key and the rest to the program's.
        CQelRegistry key(ZorRegPath(SavedRowOf(group, row)), HKEY_CURRENT_USER);
        // The write stands before "&& ok" so that it still runs after an earlier failure; the
        // other way round, one failed value would keep all later ones from being written.
        ok = key.WriteDwordValue(nullptr, row.name, DWORD(ParamGetInt(holder, row.item))) && ok;
    }
    return ok;
}

bool WriteUser(IQelParameterSet* set)
{
    const CQelParameterSet holder(set);
    CQelRegistry key(ZorRegPath(kRegRowProgram), HKEY_CURRENT_USER);
    bool ok = true;
    for (const TextRow& row : kUser) {
        const WCHAR* text = ParamGetString(holder, row.item);
        ok = key.WriteStringValue(nullptr, row.name, text ? text : u"") && ok;
    }
    return ok;
}

} // namespace ZorOptionGroups

// A name starting with an ASCII character gives that character, so "Kim" gives "K"; a name
// starting with any other character is returned whole.
std::u16string DefaultUserInitial(const std::u16string& userName)
{
    if (userName.empty()) return {};
    return userName[0] < 0x80 ? userName.substr(0, 1) : userName;
}

void LoadOptionGroups(IQelParameterSet* options)
{
    using namespace ZorOptionGroups;
    if (!options) return;
    for (const Group& group : kGroups) {
        IQelParameterSet* set = options->CreateSubSet(group.item, group.setId);
        // A group whose sub-set cannot be made is left out, and the others still load.
        if (!set) continue;
        if (group.item == kOptionGroupUser) {
            LoadUser(set);
            continue;
        }
        LoadNumbers(group, set);
        if (group.item == kOptionGroupOther) ParamSetString(CQelParameterSet(set), kOtherTextItem, u"");
    }
}

bool SaveOptionGroups(IQelParameterSet* options)
{
    using namespace ZorOptionGroups;
    if (!options) return false;
    CQelRegistryTransaction transaction;
    bool ok = true;
    for (const Group& group : kGroups) {
        IQelParameterSet* set = options->GetSubSet(group.item);
        // A group that is absent is passed over and does not count as a failure.
        if (!set) continue;
        ok = (group.item == kOptionGroupUser ? WriteUser(set) : WriteNumbers(group, set)) && ok;
    }
    // Commit comes first in the expression, so it runs even when a write failed; the result is
    // true only if the writes and the commit all succeeded.
    return transaction.Commit() && ok;
}

/*
 * Reads administrators' values from the registry and passes them on in three ways: into the user's
 * own keys, into the settings record, and into the base library's options. The small read helpers
 * report whether a value was found and leave the choice of order and default to their callers.
 * That order differs: the settings record takes the first key that has the value, while the
 * execute options let a later key overwrite an earlier one.
 */
#include "app/settings/adminsettings.h"

#include "app/settings/registrypaths.h"
#include "commands/action.h"
#include "commands/actionmanager.h"
#include "platform/base/baselibrary.h"
#include "platform/base/log.h"
#include "platform/registry/registry.h"

namespace ZorAdminSettingsImpl {

// The language of the program's own texts.
constexpr const WCHAR* kResourceLanguage = u"enu";

constexpr const WCHAR* kCopiedProgramOptions[] = {
    u"OptionFileAutoSave",           u"OptionFileAutoSaveMinute", u"OptionFileIdleAutoSave",
    u"OptionFileIdleAutoSaveSecond", u"OptionFileBackup",         u"GrayoutOption",
};

constexpr UINT kOpenBinaryCommand = 53371;
constexpr UINT kNoBinaryCommand = 53370;

// The result tells whether the value exists, so a stored 0 can be told from a missing value. A
// null key counts as missing.
bool ReadDword(const WCHAR* key, HKEY root, const WCHAR* name, DWORD& value)
{
    if (!key) return false;
    CQelRegistry registry(key, root);
    return registry.GetDwordValue(nullptr, name, &value) != FALSE;
}

bool ReadString(const std::u16string& key, HKEY root, const WCHAR* name, std::u16string& text)
{
    if (key.empty()) return false;
    CQelRegistry registry(key.c_str(), root);
    return registry.GetStringValue(nullptr, name, text) != FALSE;
}

// A value the machine's key lacks is skipped, which leaves the user's own value as it was. A
// failed write is only logged, so the remaining options are still copied.
void CopyDword(int row, const WCHAR* name)
{
    DWORD value = 0;
    if (!ReadDword(ZorRegPath(row), HKEY_LOCAL_MACHINE, name, value)) return;
    CQelRegistry user(ZorRegPath(row), HKEY_CURRENT_USER);
    if (!user.WriteDwordValue(nullptr, name, value))
        QelLogWarning("an administrator's setting could not be copied to the user's settings");
}

// The value from the user's policy key, the user's key or the machine's key,
// whichever has it first.
bool ReadAdminValue(const WCHAR* name, DWORD& value)
{
    // The chain stops at the first key that has the value, even when that value is 0: a policy of
    // 0 hides a 1 in the machine's key.
    return ReadDword(ZorRegPath(kRegRowProgramPolicy), HKEY_CURRENT_USER, name, value) ||
           ReadDword(ZorRegPath(kRegRowProgram), HKEY_CURRENT_USER, name, value) ||
           ReadDword(ZorRegPath(kRegRowProgram), HKEY_LOCAL_MACHINE, name, value);
}

} // namespace ZorAdminSettingsImpl

// Trailing backslashes go first, because the suffix belongs to the last key name: "A\B\" becomes
// "A\B_enu", not "A\B\_enu".
std::u16string LanguageSuffixedKey(const WCHAR* path)
{
    if (!path || !*path) return {};
    std::u16string key = path;
    while (!key.empty() && key.back() == u'\\')
        key.pop_back();
    return key + u"_" + ZorAdminSettingsImpl::kResourceLanguage;
}

void CopyMachineOptions()
{
    using namespace ZorAdminSettingsImpl;
    DWORD define = 0;
    if (!ReadDword(ZorRegPath(kRegRowProgram), HKEY_LOCAL_MACHINE, u"DefineAction", define) || define != 1)
        return;
    // One write of the user's file for all of them.
    CQelRegistryTransaction transaction;
    for (const WCHAR* name : kCopiedProgramOptions)
        CopyDword(kRegRowProgram, name);
    CopyDword(kRegRowAppState, u"SaveDocumenFormat");
    // The same suffixed path serves both roots: it is read under the machine's and written under
    // the user's.
    const std::u16string frame = LanguageSuffixedKey(ZorRegPath(kRegRowFrame));
    std::u16string toolbarSet;
    if (ReadString(frame, HKEY_LOCAL_MACHINE, u"DefaultToolbarSet", toolbarSet)) {
        CQelRegistry user(frame.c_str(), HKEY_CURRENT_USER);
        if (!user.WriteStringValue(nullptr, u"DefaultToolbarSet", toolbarSet.c_str()))
            QelLogWarning("the administrator's toolbar set could not be copied to the user's settings");
    }
    if (!transaction.Commit()) QelLogWarning("the user's settings file could not be written");
}

int ReadOnlineServicePolicy()
{
    DWORD value = 0;
    const bool read = ZorAdminSettingsImpl::ReadDword(kZorExecuteOptionKey, HKEY_LOCAL_MACHINE,
                                                      u"DisableOnlineService", value);
    // The service is switched off only by a value that was found and is exactly 1; a missing value
    // or any other number leaves it on.
    return read && value == 1 ? 0 : 1;
}

void ReadAdminSettings(ZorAdminSettings& settings, IQelActionManager* manager)
{
    using namespace ZorAdminSettingsImpl;
    DWORD value = 0;
    // The stored value means "greyed out" and the field means "enabled", so it is turned round: 1
    // gives 0, and 0 gives 1.
    if (ReadAdminValue(u"GrayoutUserSeting", value)) settings.userSettingsEnabled = value == 0 ? 1 : 0;
    if (ReadAdminValue(u"GrayoutOption", value)) settings.optionsEnabled = value == 0 ? 1 : 0;
    if (ReadAdminValue(u"openPpt", value) && manager) {
        const QelCommandRecord record{value != 0 ? kOpenBinaryCommand : kNoBinaryCommand, nullptr};
        manager->ExecuteCommand(&record);
    }
    std::u16string set;
    // The policy key is asked first. A set name other than the two below leaves toolbarSetKind
    // unchanged.
    if (ReadString(LanguageSuffixedKey(ZorRegPath(kRegRowFramePolicy)), HKEY_CURRENT_USER,
                   u"DefaultToolbarSet", set) ||
        ReadString(LanguageSuffixedKey(ZorRegPath(kRegRowFrame)), HKEY_CURRENT_USER, u"DefaultToolbarSet",
                   set)) {
        if (set == u"DefaultSet_Office8")
            settings.toolbarSetKind = 2;
        else if (set == u"DefaultSet")
            settings.toolbarSetKind = 1;
    }
}

void ReadExecuteOptions()
{
    using ZorAdminSettingsImpl::ReadDword;
    struct Option
    {
        const WCHAR* name;
        int index;
        DWORD fallback;
    };
    static constexpr Option kOptions[] = {
        {u"UsageData", 0, 0}, {u"CrashReporter", 3, 0}, {u"CrashRecord", 7, 1}};
    for (const Option& option : kOptions) {
        DWORD value = option.fallback;
        DWORD read = 0;
        // The user's key is read second so that it overwrites the machine's: for "CrashRecord",
        // machine 0 and user 1 give 1, and with neither present the fallback 1 stays.
        if (ReadDword(kZorExecuteOptionKey, HKEY_LOCAL_MACHINE, option.name, read)) value = read;
        if (ReadDword(kZorExecuteOptionKey, HKEY_CURRENT_USER, option.name, read)) value = read;
        QelSetExecuteOption(option.index, value);
    }
}

// What administrators put into the settings store for the engine: options
// copied from the machine's key into the user's, the online-service policy,
// the administrator settings record (which settings the user may change, the
// default toolbar set, whether old binary presentations open), and the base
// library's execute options.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

struct IQelActionManager;
struct ZorAdminSettings;

// The machine key of the shared execute options.
inline constexpr const WCHAR* kZorExecuteOptionKey = u"Software\\QEL\\Shared\\ExecuteOption\\";

// The key path without its trailing backslash, then "_" and the language of
// the program's texts ("enu"); empty for an empty or null path.
std::u16string LanguageSuffixedKey(const WCHAR* path);

// When the machine's "DefineAction" is 1: the file options and the document
// format that exist in the machine's keys are written into the user's, and
// the default toolbar set of the language-suffixed frame key.
void CopyMachineOptions();

// 0 when the machine's "DisableOnlineService" is 1, else 1.
int ReadOnlineServicePolicy();

// Fills the record from the first of the user's policy, the user's and the
// machine's program keys that has each value (fields without one keep their
// value); "openPpt" runs command 53371 (non-zero) or 53370 through the
// manager when there is one.
void ReadAdminSettings(ZorAdminSettings& settings, IQelActionManager* manager);

// The execute options from the machine's and then the user's
// "Software\QEL\Shared\ExecuteOption" key (the user's value wins):
// "UsageData" option 0 (recording usage data, off unless turned on),
// "CrashReporter" option 3 (off unless turned on) and "CrashRecord" option 7
// (on unless turned off).
void ReadExecuteOptions();

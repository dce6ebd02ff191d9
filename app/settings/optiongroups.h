// The persistent options of the program: five option groups, nested sets of
// one parameter set, read from the settings store when the global settings
// are made and written back once when the program closes.
//
// A value is looked for in order: the machine-wide policy, the user's policy,
// the user's value, the machine-wide value, and the option's default is used
// when none of them has it. Options without a policy are the user's only.
#pragma once

#include "formats/engine/optionkeys.h"
#include "platform/base/wintypes.h"

#include <string>

struct IQelParameterSet;

constexpr DWORD kZorOptionsSetId = 12431;

// Creates the five groups in the set (which must be empty) and loads each
// from the settings store.
void LoadOptionGroups(IQelParameterSet* options);
// Writes every group the set holds to the user's settings, all in one
// change of the settings file; false when the file could not be written.
[[nodiscard]] bool SaveOptionGroups(IQelParameterSet* options);

// The default initial of a user name: its first character when that is
// below 0x80, else the whole name.
std::u16string DefaultUserInitial(const std::u16string& userName);

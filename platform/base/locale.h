// The user's locale as a Windows locale id, taken from the process locale
// (LC_ALL, else LC_MESSAGES, else LANG): "ko_KR.UTF-8" is the language tag
// "ko-KR" and so the id 0x0412. A locale that names no known language, "C"
// and "POSIX" give en-US (1033).
#pragma once

#include "platform/base/wintypes.h"

constexpr LCID QEL_LCID_EN_US = 0x0409;

// The base library's user locale id.
LCID QelGetUserLCID();
// The Windows forms of the same: the user's default locale and its language.
LCID GetUserDefaultLCID();
LANGID GetUserDefaultLangID();

// The locale id of a POSIX locale name; 1033 for names that give none.
LCID QelLcidFromLocaleName(const char* name);

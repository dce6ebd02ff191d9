// The module the file formats load their program strings from (format names
// and descriptions, open and save messages, progress texts, theme display
// names): the program's string table, read on first use.
#pragma once

#include "platform/base/wintypes.h"

HMODULE FormatsResourceModule();

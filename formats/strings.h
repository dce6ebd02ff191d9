// The program strings of the file formats (format names and descriptions,
// open and save messages, progress texts, theme display names), registered
// in the program's string table on first use.
#pragma once

#include "platform/base/wintypes.h"

// Registers the strings (once) and answers the module they are kept under,
// the module the filters load their string resources from.
HMODULE FormatsResourceModule();

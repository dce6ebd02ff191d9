// The module the document layer loads its program strings from (the tooltips
// of the placeholders' content menu, the prompts of empty placeholders): the
// program's string table, read on first use.
#pragma once

#include "platform/base/wintypes.h"

HMODULE DocumentResourceModule();

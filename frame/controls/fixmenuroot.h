// The settings key the fixed-menu items store their state below (the
// frame's key below HKEY_CURRENT_USER; empty: the state lives for the
// process only). The frame's fixed-menu settings hand their key on here.
#pragma once

#include <string>

void QelSetFixMenuItemsRoot(const std::u16string& frameKey);
std::u16string QelGetFixMenuItemsRoot();

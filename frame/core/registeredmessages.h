// The window messages the program shares with the dialog and control
// framework by name: the system gives every caller that registers a name
// the same number. The program registers the whole table once, at the start
// of the run before any window exists (RegisterProgramMessages); the
// windows that handle one compare incoming messages with its number.
#pragma once

#include "platform/base/wintypes.h"

#include <cstddef>

enum class ZorRegisteredMessage : int
{
    ThemeChanged, // "QEL_THEME_CHANGED": the skin changed
    // "HDLGM_BROADCAST": the frame relays it to its bars; no code of this
    // program sends it (the dialog framework's other users do).
    DialogBroadcast,
    ContextHelp,          // "HDLGM_CONTEXT_HELP"
    MenuItemChange,       // "HCWN_MENUITEM_CHANGE"
    ColorChange,          // "HCWN_COLOR_CHANGE"
    QelColorChange,       // "HCWN_QELCOLOR_CHANGE"
    GroupChange,          // "HCWN_GROUP_CHANGE"
    DialogControlChanged, // "HDWM_DLGCTRL_CHANGED"
    ColorFocusChange,     // "HCWN_COLOR_FOCUSCHANGE"
    QelColorFocusChange,  // "HCWN_QELCOLOR_FOCUSCHANGE"
    TransparencyChanging, // "HCWN_TRANSPARENCY_CHANGING"
    TransparencyChanged,  // "HCWN_TRANSPARENCY_CHANGED"
    TableFocusChange,     // "HCWN_TABLE_FOCUSCHANGE"
    ImageFocusChange,     // "HCWN_IMAGE_FOCUSCHANGE"
    GroupFocusChange,     // "HCWN_GROUP_FOCUSCHANGE"
    GroupRButtonUp,       // "HCWN_GROUP_RBUTTONUP"
    ColorClosed,          // "HCWN_COLOR_CLOSED"
    ImageClosed,          // "HCWN_IMAGE_CLOSED"
    GroupClose,           // "HCWN_GROUP_CLOSE"
    StatusPaneCommand,    // "HCWN_STATUS_PANE_COMMAND"
    ShellListAddItemPidl, // "HDWM_SLCVL_ADDITEM_PIDL"
    ShellListAddItemVfs,  // "HDWM_SLCVL_ADDITEM_VFS"
    ShellListEndAddItem,  // "HDWM_SLCVL_END_ADDITEM"
    Count,
};

// Registers every name of the table; a second call changes nothing.
void RegisterProgramMessages();
// The number of the message; 0 before the table is registered (or when the
// system refused the name).
UINT GetRegisteredMessage(ZorRegisteredMessage message);
// The name of the message, as the framework spells it.
const WCHAR* GetRegisteredMessageName(ZorRegisteredMessage message);

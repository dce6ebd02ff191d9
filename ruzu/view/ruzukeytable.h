// The keys of the slide show: one table of keys and their show actions. The
// show view looks its keys up here first (before the interaction mode sees
// them); the viewer's main frame makes its accelerator table from the same
// entries for its own window (its page steps and help while no show runs).
#pragma once

#include "commands/ruzuactionids.h"
#include "platform/win/accelerator.h"

// The table, 44 entries ended by an all-zero one (QelCreateAcceleratorTable
// with count -1 takes it whole).
const QEL_ACCEL* GetRuzuAcceleratorTable();

// The show action bound to the key with the modifiers (QEL_HOTKEY_SHIFT,
// QEL_HOTKEY_CONTROL, QEL_HOTKEY_ALT); kRuzuActionNone when none is.
ZorRuzuAction RuzuKeyAction(int virtualKey, DWORD modifiers);

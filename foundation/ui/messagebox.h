// Message boxes owned by the right window of the program, which a preset
// answer from the application engine can skip.
#pragma once

#include "platform/base/wintypes.h"

// What the application engine supplies: its main frame window (null when
// there is none) and the preset-answer word (0 when unset). Until it
// registers them there is no frame and no preset answer.
using MainFrameWindowFn = HWND (*)();
using PresetAnswerWordFn = DWORD (*)();
void SetMainFrameWindowSource(MainFrameWindowFn source);
void SetPresetAnswerWordSource(PresetAnswerWordFn source);

// The window that owns the program's dialogs: the last active pop-up of the
// main frame (or of the top-level window of the viewer's class) that is a
// pop-up and no tool window, else the frame's top-level owner.
HWND GetDialogOwnerWindow();
// The preset button for the message box type, or 0 to show the box. One
// four-bit group of the engine's word per button type; a group with exactly
// one of its bits set answers.
int GetPresetMessageBoxAnswer(UINT type);

int RuzuMessageBox(UINT type, const WCHAR* text, const WCHAR* caption);
void RuzuMessageBoxWithOwner(UINT type, HWND owner, const WCHAR* text, const WCHAR* caption);
// The text is the module's string resource.
int RuzuResourceMessageBox(UINT type, HMODULE module, UINT stringId);
void RuzuResourceMessageBoxWithOwner(UINT type, HWND owner, HMODULE module, UINT stringId);

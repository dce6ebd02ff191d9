// The frame application's crash filter and crash-recovery prompt. (The
// program reads its command line once, in app/commandline.h.)
#pragma once

#include "platform/base/wintypes.h"

#include <functional>
#include <string>

// Exception-filter answers.
constexpr int kFrameExceptionExecuteHandler = 1;
constexpr int kFrameExceptionContinueSearch = 0;
constexpr int kFrameExceptionContinueExecution = -1;

// The recovery decision after a crash: asks the user unless recovery is off
// or the user chose to keep recovering; answers the default or one of the
// codes above, and leaves the recovery mode the answer chose.
int SafeModePrompt(int defaultAnswer);
// The process's crash filter: usage record, dump and screenshot when the
// execute options ask for them, then the prompt.
int CrashExceptionFilter();
// The writer of the crash dump and screenshot (none by default); the name
// of the dump written, empty when none.
using FrameCrashDumpWriter = std::function<std::u16string()>;
void SetFrameCrashDumpWriter(FrameCrashDumpWriter writer);

// Services of the maker's base library that the program's start-up and
// shut-down use: the execute options, the library's own version, the user's
// name and the working-set trim. The module definition through which a
// program registers its resources is in platform/win/moduledef.h, with the
// modules and resources it works through.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

// Execute options by index (0 usage-data recording, 3 start the crash
// reporter, 7 write a crash dump and a screenshot). Every option is 0 until
// set; an index outside 0 to 31 reads 0 and cannot be set.
DWORD GetQelExecuteOption(int index);
void QelSetExecuteOption(int index, DWORD value);
// Named numeric execute options ("EnableErrorRecovery" ...): 0 until set.
DWORD GetQelExecuteOptionStr(const WCHAR* name);
void QelSetExecuteOptionStr(const WCHAR* name, DWORD value);
// Named text execute options ("DefaultToolbarSet" ...): empty until set;
// an empty text unsets one.
std::u16string GetQelExecuteOptionText(const WCHAR* name);
void QelSetExecuteOptionText(const WCHAR* name, const std::u16string& text);

// The application's title, as the program names itself in its windows'
// captions (the program sets it when it starts; empty until then).
std::u16string GetQelAppTitle();
void QelSetAppTitle(const std::u16string& title);

// The base library's file version as two words: major << 16 | minor and
// build << 16 | revision.
void QelGetBaseLibraryVersion(DWORD* mostSignificant, DWORD* leastSignificant);

// The login name of the user running the program. size holds the buffer's
// units, then the units written with the terminator (or needed, with
// ERROR_INSUFFICIENT_BUFFER, when the buffer is too small).
[[nodiscard]] BOOL QelGetUserName(WCHAR* buffer, DWORD* size);

// The working set: (SIZE_T)-1 for both limits hands the memory the program
// no longer uses back to the system.
HANDLE GetCurrentProcess();
BOOL SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum);

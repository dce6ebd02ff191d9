// Services of the maker's base library that the program's start-up and
// shut-down use: the execute options, the library's own version, the module
// definition through which a program registers its resources, the user's
// name and the working-set trim.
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

// The base library's file version as two words: major << 16 | minor and
// build << 16 | revision.
void QelGetBaseLibraryVersion(DWORD* mostSignificant, DWORD* leastSignificant);

// A program module as the base library knows it: its instance and the
// instance whose resources hold its texts (set by QelInitModule).
struct QEL_MODULE_DEF
{
    HINSTANCE instance = nullptr;
    HINSTANCE resourceInstance = nullptr;
};

// The program's module definition (index 0; other indexes give null).
QEL_MODULE_DEF* QelGetModuleDef(int index);
// Reads the program's string table into the module's resources and records
// the resource instance; null when the string table cannot be read (the
// instance is still recorded, its texts are then missing).
HINSTANCE QelInitModule(QEL_MODULE_DEF* module);
// Forgets the resource instance of the module.
void QelExitModule(QEL_MODULE_DEF* module);

// Defines the folder variable "${name}" as the folder of the module's file;
// FALSE when the module has no file or the variable cannot be set.
BOOL QelRegisterModulePath(const WCHAR* name, HINSTANCE module);

// The login name of the user running the program. size holds the buffer's
// units, then the units written with the terminator (or needed, with
// ERROR_INSUFFICIENT_BUFFER, when the buffer is too small).
BOOL QelGetUserName(WCHAR* buffer, DWORD* size);

// The working set: (SIZE_T)-1 for both limits hands the memory the program
// no longer uses back to the system.
HANDLE GetCurrentProcess();
BOOL SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum);

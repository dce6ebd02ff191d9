// Libraries that the program loads by path: resource-only modules such as the
// preset catalog. They are built into the program: a module is registered at
// start-up under its file name, together with the resources it carries, and
// LoadLibraryW finds it by the file name of an absolute path. Relative paths
// are refused, so nothing is ever looked up in the current directory.
#pragma once

#include "platform/base/wintypes.h"

// Registers (or finds) the built-in module of that file name ("catalog.dll",
// compared without regard to ASCII case) and returns its handle.
HMODULE QelRegisterModule(const WCHAR* fileName);

// The built-in module named by the last component of an absolute path, with
// one more load count; null (ERROR_MOD_NOT_FOUND) for a relative path or an
// unknown module.
HMODULE LoadLibraryW(const WCHAR* path);
// Drops one load count; FALSE for a handle that is not a loaded module.
BOOL FreeLibrary(HMODULE module);
// The built-in module named by the last component of the path while it is
// loaded (a load count above 0), without a load count of its own; null
// (ERROR_MOD_NOT_FOUND) when it is not loaded.
HMODULE GetModuleHandleW(const WCHAR* path);

// The functions a built-in module exports: registered with the module,
// found by name (null, ERROR_PROC_NOT_FOUND, when the module has none of that
// name; a null function removes the export).
using FARPROC = void (*)();
void QelRegisterModuleProc(HMODULE module, const char* name, FARPROC proc);
FARPROC GetProcAddress(HMODULE module, const char* name);

// The file path of a module: the running program for the program's own
// instance (and for null), the program's folder and the file name for a
// built-in module. Returns the units copied (without terminator); a path that
// does not fit is cut, terminated, size is returned and
// ERROR_INSUFFICIENT_BUFFER set; 0 for an unknown module.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

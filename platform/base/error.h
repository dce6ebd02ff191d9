// The base library's per-thread error state. Code 2 means out of memory;
// file errors are kept as HRESULTs of facility WIN32.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

constexpr DWORD QEL_ERROR_OUTOFMEMORY = 2;

void QelSetError(DWORD code);
DWORD QelGetError();
// Records a failed system call: the errno value is mapped to the matching
// Win32 error code and kept as HRESULT_FROM_WIN32 of it.
void QelSetFileError(int errnoValue);
// The same for a file operation on a path: the path is kept beside the code
// (null: none) until the next error is set.
void QelSetFileError(int errnoValue, const WCHAR* path);
// The path kept with the error in force; empty when it names none.
std::u16string QelGetErrorPath();
// The Win32 error code that corresponds to an errno value.
DWORD QelWin32ErrorFromErrno(int errnoValue);

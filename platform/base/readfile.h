// Reading a whole file that comes from outside (linked pictures and the
// like): only regular files are read (no devices, pipes or folders, which
// could hang or never end), and only up to a byte limit.
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <vector>

constexpr DWORD ERROR_FILE_TOO_LARGE = 223;

// S_OK with the bytes; E_INVALIDARG for an empty path; the Win32 error of a
// missing file or folder; E_ACCESSDENIED for what is not a regular file or
// cannot be opened; HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) over maxBytes;
// E_OUTOFMEMORY; HRESULT_FROM_WIN32(ERROR_IO_DEVICE) when reading fails.
[[nodiscard]] HRESULT QelReadRegularFile(const std::string& path, size_t maxBytes, std::vector<BYTE>& out);

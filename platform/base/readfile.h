// Reading a whole file that comes from outside (linked pictures and the
// like): only regular files are opened and read (no devices, pipes or
// folders, which could act when opened, hang or never end, and no files of
// the kernel's /proc and /sys), and only up to a byte limit.
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <sys/stat.h>
#include <vector>

constexpr DWORD ERROR_FILE_TOO_LARGE = 223;

// What a path names, looked at without opening it: S_OK with its status
// in `looked` when it is a regular file; E_INVALIDARG for an empty path;
// the Win32 error of a missing file or folder; E_ACCESSDENIED for anything
// else (a device, a pipe, a folder, a file of /proc or /sys) or what
// cannot be looked at.
[[nodiscard]] HRESULT QelLookAtRegularFile(const std::string& path, struct stat& looked);
// Opens the file the path names for reading when it is still the file
// looked at (the same device and node; a path that was changed to name
// another file in between is refused, and a pipe it names never makes the
// open wait): the descriptor, which the caller closes, with the file's
// status in `st`; -1 otherwise, with E_ACCESSDENIED or the error of the
// open in `why`.
[[nodiscard]] int QelOpenLookedAtFile(const std::string& path, const struct stat& looked, struct stat& st,
                                      HRESULT* why = nullptr);
// Both in one: the descriptor of the regular file the path names, -1 with
// the reason in `why` otherwise. The file looked at is the one opened (its
// look's descriptor reopened through /proc/self/fd, never the path a second
// time), so a path changed in between opens nothing else.
[[nodiscard]] int QelOpenRegularFile(const std::string& path, struct stat& st, HRESULT* why = nullptr);

// S_OK with the bytes; E_INVALIDARG for an empty path; the Win32 error of a
// missing file or folder; E_ACCESSDENIED for what is not a regular file or
// cannot be opened; HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) over maxBytes;
// E_OUTOFMEMORY; HRESULT_FROM_WIN32(ERROR_IO_DEVICE) when reading fails.
[[nodiscard]] HRESULT QelReadRegularFile(const std::string& path, size_t maxBytes, std::vector<BYTE>& out);

// Disks, free space and the sharing locks of open files.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;

// The kind of drive that holds the path: DRIVE_REMOVABLE when the block
// device (or the disk its partition belongs to) says it is removable,
// DRIVE_REMOTE for network file systems, DRIVE_FIXED otherwise,
// DRIVE_NO_ROOT_DIR when the path does not exist.
UINT QelGetDriveType(const std::string& path);

// Bytes available to the caller and in all on the file system of the path.
[[nodiscard]] BOOL QelGetDiskFreeSpaceEx(const std::string& path, ULONGLONG* available, ULONGLONG* total);

// Sharing locks: an opening that admits no other takes an exclusive lock on
// its file, any other opening a shared one (flock). The locks belong to the
// open file description, so two openings in one process conflict as two
// processes do.
// False when another opening's lock conflicts.
bool QelLockOpenFile(int fd, bool exclusive);
// Takes the advisory read locks other programs respect on the whole file:
// a shared flock (the program's own openings) and an fcntl read lock of the
// open file description (other programs' byte-range locks). False when
// another opening holds a conflicting lock; the descriptor stays usable.
bool QelLockFileForReading(int fd);
// Whether the file at the path is held by an opening with a lock (so an
// opening that admits no other would fail). False for a missing file.
bool QelIsFileLockedByOther(const std::string& path);

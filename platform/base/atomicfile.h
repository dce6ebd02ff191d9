// Replacing a file's content in one step: the new content goes to a fresh
// file beside the target (same folder, so the same file system), is flushed to
// disk, takes the replaced file's permissions and is renamed over the target;
// the folder is then flushed so that the rename itself survives a crash. On
// any failure the fresh file is removed and the target is left as it was. A
// symbolic link at the target is replaced by the file, not followed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Writes size bytes. 0 on success, else the errno of the first failure (also
// recorded with QelSetFileError).
[[nodiscard]] int QelWriteFileAtomic(const std::string& path, const void* bytes, size_t size);

// Streams the content: write receives the open file and returns false (with
// errno set, or EIO assumed) when it fails, which abandons the save.
[[nodiscard]] int QelWriteFileAtomic(const std::string& path, const std::function<bool(int fd)>& write);

// For writers that make their file themselves from a path (a package library
// that writes its own archive, a converter): write receives the path of a
// fresh, empty file made exclusively beside the target, named
// ".STEM.XXXXXX.EXT" so that the target's extension stays (the writers know a
// format by it). The writer writes that file in place or replaces it within
// the same folder; the result is then flushed, takes the replaced file's
// permissions and is renamed over the target, and the folder is flushed. A
// write that returns false, or leaves no regular file behind, abandons the
// save: the fresh file goes and the target is left as it was. 0 on success,
// else the errno of the first failure (EIO when the writer gave none).
[[nodiscard]] int QelWriteFileAtomicAt(const std::string& path,
                                       const std::function<bool(const std::string& tempPath)>& write);

// Why a file cannot be written at path, in words to follow "cannot be
// written: " (it is a folder; there is no folder F; F is not a folder; the
// system's reason, such as no right to make files in its folder), or empty
// when it can be tried. The file is written beside its name and renamed over
// it, so its folder must exist and take new files: a file is made there and
// removed at once, which gives the system's own answer (a read-only or full
// file system, a folder that takes no new files) where the rights alone do
// not.
std::string QelFileWriteProblem(const std::string& path);
// Why a folder that cannot be looked at stands in the way (stat's error):
// "there is no folder F" when it is missing, else "F: " and the system's
// reason.
std::string QelMissingFolderReason(const std::string& folder, int error);

// For a writer that may not allocate (a signal handler): everything here is
// async-signal-safe. QelCreateFreshFile makes "FOLDER/.NAME.XXXXXX" beside
// path exclusively (tempPath, of capacity bytes, receives its name) and
// returns its descriptor, or -1 with errno set.
[[nodiscard]] int QelCreateFreshFile(const char* path, char* tempPath, size_t capacity);
// Gives the fresh file the name path only if no file has that name yet (a
// link, which never replaces), removes the fresh name and flushes the folder.
// When fd is not -1 it is flushed and closed first (closed in every case). 0
// on success, else the errno: EEXIST when the name is taken (the fresh file
// stays, for another name with fd -1); on any other failure the fresh file is
// removed.
[[nodiscard]] int QelPublishFreshFile(int fd, const char* tempPath, const char* path);

// Writes all of size bytes to fd, retrying short writes and EINTR; false with
// errno set on failure.
[[nodiscard]] bool QelWriteAll(int fd, const void* bytes, size_t size);

// Test seam: when set, called with the fresh file's path after its content is
// flushed and before the rename (a test may end the process there to stand for
// a crash). Null removes it.
using QelAtomicWriteProbe = void (*)(const char* tempPath);
void QelSetAtomicWriteProbe(QelAtomicWriteProbe probe);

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
int QelWriteFileAtomic(const std::string& path, const void* bytes, size_t size);

// Streams the content: write receives the open file and returns false (with
// errno set, or EIO assumed) when it fails, which abandons the save.
int QelWriteFileAtomic(const std::string& path, const std::function<bool(int fd)>& write);

// Writes all of size bytes to fd, retrying short writes and EINTR; false with
// errno set on failure.
bool QelWriteAll(int fd, const void* bytes, size_t size);

// Test seam: when set, called with the fresh file's path after its content is
// flushed and before the rename (a test may end the process there to stand for
// a crash). Null removes it.
using QelAtomicWriteProbe = void (*)(const char* tempPath);
void QelSetAtomicWriteProbe(QelAtomicWriteProbe probe);

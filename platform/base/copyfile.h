// Copying a file to a new name that must not exist yet: the copy is created
// exclusively (an existing file, or a link placed there, is never written
// through or replaced). Only regular files are copied.
#pragma once

#include <string>

// 0 on success; EEXIST when the target exists; otherwise the errno of the
// failure (EINVAL for a source that is not a regular file). A partly
// written target is removed.
[[nodiscard]] int QelCopyFileExclusive(const std::string& from, const std::string& to);

// Copies what is left to read of one open file into another, from their
// current offsets, until the end of the first (interrupted calls are
// repeated). 0 on success, else the errno of the failed read or write (EIO
// when a write failed without one).
[[nodiscard]] int QelCopyFileData(int from, int to);

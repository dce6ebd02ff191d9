// Paths, temporary files and whole-file reading and writing of the shape
// library. Both '\' and '/' separate path components; joining uses '/'.
#pragma once

#include "foundation/string/qelstring.h"

#include <memory>
#include <vector>

namespace Qel::Util {

// folder + separator + name. An empty folder stands for the current
// directory; a separator is added only when the folder does not end with one.
CQelStringW CombinePath(const CQelStringW& folder, const CQelStringW& name);
// The name between the last separator and the last dot; empty when the name
// has no dot.
CQelStringW GetFileTitle(const CQelStringW& path);
// The text after the last separator (the whole path without one); empty when
// the only separator is the first character.
CQelStringW GetFileName(const CQelStringW& path);
// A new empty file with a unique name in the program's private temporary
// folder; its path, or the empty text on failure. The caller deletes it.
CQelStringW CreateTempFile(const CQelStringW& prefix);

// The bytes of a whole file, read at once; the file stays open while the
// buffer holds it.
class FileBuffer
{
public:
    FileBuffer() = default;
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // False when the file cannot be opened or read, or is empty.
    bool Open(const CQelStringW& path);
    void Close();
    const BYTE* GetBytes() const { return m_bytes.data(); }
    size_t GetSize() const { return m_bytes.size(); }

private:
    int m_fd = -1;
    std::vector<BYTE> m_bytes;
};

// Writes the bytes to a temporary file beside the target and renames it over
// the target, so that a failed write never leaves a truncated file. False for
// no bytes, a short write or any failed step.
[[nodiscard]] bool WriteWholeFile(const BYTE* bytes, size_t count, const CQelStringW& path);

// The full paths of the folder's entries whose names match the pattern
// (wildcards * and ?, ASCII case ignored; empty or "*.*" matches every name),
// "." and ".." included, in name order. None when nothing matched or the
// folder is not absolute.
[[nodiscard]] std::unique_ptr<std::vector<CQelStringW>> ListFolder(const CQelStringW& folder,
                                                                   const CQelStringW& pattern);

} // namespace Qel::Util

/*
 * Splits and joins paths, and reads, writes and lists files. Paths arrive as UTF-16 text and
 * become UTF-8 for the system calls; names coming back go the opposite way. FileBuffer owns a
 * descriptor together with the bytes read from it and releases both at once. Failures are reported
 * as false, empty text or a null list.
 */
#include "shape/core/fileutil.h"

#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/tempfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Qel::Util {

namespace {

std::u16string U16(const CQelStringW& s)
{
    return std::u16string(s.GetString(), s.GetLength());
}

CQelStringW W(const std::u16string& s)
{
    return CQelStringW(s.data(), static_cast<int>(s.size()));
}

std::string Narrow(const CQelStringW& s)
{
    return QelUtf16ToUtf8(U16(s));
}

int LastSeparator(const CQelStringW& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (path[i] == u'\\' || path[i] == u'/') return i;
    return -1;
}

int LastDot(const CQelStringW& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (path[i] == u'.') return i;
    return -1;
}

// Reads up to count bytes, going on after interruptions and partial reads.
bool ReadAll(int fd, BYTE* out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 means the file ended early, for example because it was cut short after its
        // size was taken. That fails too, so true means the buffer is full.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

CQelStringW CombinePath(const CQelStringW& folder, const CQelStringW& name)
{
    CQelStringW result = folder;
    if (result.IsEmpty()) {
        char buf[PATH_MAX];
        if (getcwd(buf, sizeof buf)) result = W(QelUtf8ToUtf16(buf));
    }
    // Still empty when getcwd failed; the root then serves as the folder.
    if (result.IsEmpty()) {
        result = u"/";
    } else {
        const WCHAR last = result[result.GetLength() - 1];
        if (last != u'\\' && last != u'/') result += u'/';
    }
    if (!name.IsEmpty()) result += name;
    return result;
}

CQelStringW GetFileTitle(const CQelStringW& path)
{
    const int sep = LastSeparator(path);
    const int dot = LastDot(path);
    // LastDot also sees dots in folder names: /a.b/c has its dot before the last separator and
    // gives no title, while /a/x.tar.gz gives x.tar.
    if (dot < 0 || dot < sep) return CQelStringW();
    return path.Mid(sep + 1, dot - sep - 1);
}

CQelStringW GetFileName(const CQelStringW& path)
{
    const int sep = LastSeparator(path);
    if (sep < 0) return path;
    if (sep == 0) return CQelStringW();
    return path.Mid(sep + 1);
}

CQelStringW CreateTempFile(const CQelStringW& prefix)
{
    return W(QelUtf8ToUtf16(QelCreateTempFile(Narrow(prefix), "tmp")));
}

FileBuffer::~FileBuffer()
{
    Close();
}

bool FileBuffer::Open(const CQelStringW& path)
{
    const int fd = open(Narrow(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        QelSetFileError(errno);
        return false;
    }
    struct stat st;
    // A file's size is a 32-bit value to its readers; larger files are refused.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > INT_MAX) {
        close(fd);
        return false;
    }
    std::vector<BYTE> bytes;
    try {
        bytes.resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        close(fd);
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return false;
    }
    if (!ReadAll(fd, bytes.data(), bytes.size())) {
        close(fd);
        return false;
    }
    // The old file is released only now, so a failed Open leaves the earlier bytes and descriptor
    // in place.
    Close();
    m_fd = fd;
    m_bytes = std::move(bytes);
    return true;
}

void FileBuffer::Close()
{
    if (m_fd >= 0) close(m_fd);
    // -1 marks that no file is open, so a second Close, such as the destructor's, cannot close a
    // descriptor number that has since been reused.
    m_fd = -1;
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

bool WriteWholeFile(const BYTE* bytes, size_t count, const CQelStringW& path)
{
    if (!bytes || path.IsEmpty()) return false;
    return QelWriteFileAtomic(Narrow(path), bytes, count) == 0;
}

std::unique_ptr<std::vector<CQelStringW>> ListFolder(const CQelStringW& folder, const CQelStringW& pattern)
{
    std::string pat = Narrow(pattern);
    // fnmatch would demand a dot for *.* and leave out names such as README.
    if (pat.empty() || pat == "*.*") pat = "*";
    // Only absolute folders are listed: nothing is read from the current directory.
    const std::string dir = Narrow(folder);
    if (dir.empty() || dir[0] != '/') return nullptr;
    DIR* d = opendir(dir.c_str());
    if (!d) return nullptr;
    std::vector<std::string> names;
    // Without FNM_PERIOD a leading dot matches * as well, so callers must expect hidden names and
    // the two folder entries. Each name is copied at once because readdir may reuse its entry.
    while (const dirent* e = readdir(d))
        if (fnmatch(pat.c_str(), e->d_name, FNM_CASEFOLD) == 0) names.emplace_back(e->d_name);
    closedir(d);
    if (names.empty()) return nullptr;
    // readdir promises no order; this one compares UTF-8 bytes, so B comes before a.
    std::sort(names.begin(), names.end());
    auto list = std::make_unique<std::vector<CQelStringW>>();
    list->reserve(names.size());
    for (const std::string& n : names)
        list->push_back(CombinePath(folder, W(QelUtf8ToUtf16(n))));
    return list;
}

} // namespace Qel::Util

/*
 * Implements a byte stream over a file descriptor and over a growing memory block. CQelFile owns
 * its descriptor and passes each call to the system, with -1 standing for a closed file.
 * CQelMemoryIO owns a malloc block and keeps its position between 0 and m_size, with Grow as the
 * one place that enlarges the content. Closing a memory stream only ends reading and writing: the
 * content stays until DetachBlock hands it over, or ResetForWrite or the destructor frees it, and
 * GetFilePath can put it into a temporary file.
 */
#include "foundation/stream/qelbufio.h"

#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/tempfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void setInvalidArg()
{
    QelSetError(static_cast<DWORD>(E_INVALIDARG));
}

// Copies a text into a fixed buffer; FALSE when it does not fit.
bool copyText(WCHAR* dst, size_t size, const WCHAR* src)
{
    size_t n = 0;
    while (src && src[n])
        ++n;
    // One unit is kept for the terminator, so 259 units fit a buffer of 260. A text that does not
    // fit leaves dst untouched; a null one counts as empty.
    if (n >= size) return false;
    std::copy(src, src + n, dst);
    dst[n] = 0;
    return true;
}

} // namespace

// The base stream.

CQelBufIO::~CQelBufIO() = default;

void CQelBufIO::Close() {}

const WCHAR* CQelBufIO::GetFilePath()
{
    return nullptr;
}

// Files.

CQelFile::~CQelFile()
{
    Close();
}

// Takes over the descriptor after closing the previous one. A path longer than 259 units is cut,
// not refused.
void CQelFile::Attach(int fd, const WCHAR* path)
{
    Close();
    m_fd = fd;
    size_t n = 0;
    while (path && path[n] && n < 259)
        ++n;
    if (n) std::copy(path, path + n, m_path);
    m_path[n] = 0;
}

LONG CQelFile::Read(void* buffer, LONG count)
{
    // A closed file reads as 0 bytes, like the end of a file, and not as an error.
    if (m_fd < 0) return 0;
    if (count < 0 || (!buffer && count > 0)) {
        setInvalidArg();
        return -1;
    }
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(count));
        if (n >= 0) return static_cast<LONG>(n);
        // A read interrupted by a signal is repeated; other errors end the loop.
        if (errno != EINTR) break;
    }
    QelSetFileError(errno);
    return -1;
}

LONG CQelFile::Write(const void* buffer, LONG count)
{
    if (m_fd < 0) return 0;
    if (count < 0 || (!buffer && count > 0)) {
        setInvalidArg();
        return -1;
    }
    if (!QelWriteAll(m_fd, static_cast<const BYTE*>(buffer), static_cast<size_t>(count))) {
        QelSetFileError(errno);
        return -1;
    }
    return count;
}

LONG CQelFile::Seek(LONG offset, int origin)
{
    // Indexed by origin: 0 from the start, 1 from the current position, 2 from the end.
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) {
        setInvalidArg();
        return -1;
    }
    if (m_fd < 0) {
        QelSetFileError(EBADF);
        return -1;
    }
    const off_t pos = ::lseek(m_fd, offset, whence[origin]);
    if (pos < 0) {
        QelSetFileError(errno);
        return -1;
    }
    if (pos > LONG_MAX) {
        QelSetFileError(EOVERFLOW);
        return -1;
    }
    return static_cast<LONG>(pos);
}

// Measures by seeking to the end and back, so the shared file position moves for a moment.
LONG CQelFile::GetSize()
{
    const LONG here = Seek(0, 1);
    if (here < 0) return -1;
    const LONG end = Seek(0, 2);
    Seek(here, 0);
    return end;
}

LONG CQelFile::SetSize(LONG size)
{
    if (size < 0) {
        setInvalidArg();
        return -1;
    }
    // The position is left at the new size, also after cutting the file.
    if (Seek(size, 0) < 0) return -1;
    if (::ftruncate(m_fd, size) != 0) {
        QelSetFileError(errno);
        return -1;
    }
    return size;
}

void CQelFile::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    // Makes a second Close, such as the destructor's, do nothing.
    m_fd = -1;
}

// Memory.

CQelMemoryIO::CQelMemoryIO(void* block, LONG size)
{
    // The block must come from malloc, since it is later passed to realloc and free.
    m_data = static_cast<BYTE*>(block);
    if (!block || size < 0) return; // closed (a block is still owned and freed)
    m_capacity = m_size = size;
}

CQelMemoryIO::~CQelMemoryIO()
{
    std::free(m_data);
    if (m_tempPath[0]) ::unlink(QelUtf16ToUtf8(m_tempPath).c_str());
}

// Never shrinks. The capacity is rounded up to whole 1024-byte steps, so an end of 1500 gives
// (1500 + 1023) / 1024 * 1024 = 2048. If realloc fails, the old block and size stay valid.
BOOL CQelMemoryIO::Grow(LONG end)
{
    if (end <= m_size) return TRUE;
    if (end >= m_capacity) {
        const long long rounded = (static_cast<long long>(end) + 1023) / 1024 * 1024;
        void* data = rounded <= LONG_MAX ? std::realloc(m_data, static_cast<size_t>(rounded)) : nullptr;
        if (!data) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
            return FALSE;
        }
        m_data = static_cast<BYTE*>(data);
        m_capacity = static_cast<LONG>(rounded);
    }
    // Zeroes the added bytes, which SetSize exposes without writing them.
    std::memset(m_data + m_size, 0, static_cast<size_t>(end - m_size));
    m_size = end;
    return TRUE;
}

LONG CQelMemoryIO::Read(void* buffer, LONG count)
{
    if (IsClosed() || count < 0 || (!buffer && count > 0)) {
        setInvalidArg();
        return -1;
    }
    // Cut to what is left, so a read at the end returns 0.
    const LONG n = std::min(count, m_size - m_position);
    if (n > 0) std::memcpy(buffer, m_data + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

LONG CQelMemoryIO::Write(const void* buffer, LONG count)
{
    if (IsClosed() || count < 0 || (!buffer && count > 0)) {
        setInvalidArg();
        return -1;
    }
    if (count == 0) return 0;
    // Summed as long long, so the check itself cannot overflow before the LONG addition below.
    if (static_cast<long long>(m_position) + count > LONG_MAX) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return -1;
    }
    if (!Grow(m_position + count)) return -1;
    std::memcpy(m_data + m_position, buffer, static_cast<size_t>(count));
    m_position += count;
    return count;
}

LONG CQelMemoryIO::Seek(LONG offset, int origin)
{
    if (IsClosed() || origin < 0 || origin > 2) {
        setInvalidArg();
        return -1;
    }
    const long long base = origin == 0 ? 0 : origin == 1 ? m_position : m_size;
    const long long pos = base + offset;
    // Positions past the end are refused without setting an error, and the old position stays.
    if (pos < 0 || pos > m_size) return -1;
    m_position = static_cast<LONG>(pos);
    return m_position;
}

LONG CQelMemoryIO::SetSize(LONG size)
{
    if (IsClosed() || size < 0) {
        setInvalidArg();
        return -1;
    }
    // A size below the current one changes nothing and returns the current size.
    return Grow(size) ? m_size : -1;
}

void CQelMemoryIO::Close()
{
    if (IsClosed()) return;
    // Trims the spare capacity; if that fails, the larger block is simply kept. Size 0 is left out
    // because realloc to 0 may free the block.
    if (m_size > 0 && m_size < m_capacity) {
        if (void* data = std::realloc(m_data, static_cast<size_t>(m_size))) m_data = static_cast<BYTE*>(data);
    }
    m_capacity = -1;
}

void* CQelMemoryIO::DetachBlock(LONG* size)
{
    Close();
    void* block = m_data;
    // An empty stream still yields a block, so null means only that memory ran out. The caller
    // must release the result with free.
    if (!block) block = std::malloc(1);
    if (!block) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return nullptr;
    }
    if (size) *size = m_size;
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    m_capacity = -1;
    return block;
}

void CQelMemoryIO::ResetForWrite()
{
    Close();
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    // 0 and not the -1 set by Close: the stream is open again, and the first write allocates.
    m_capacity = 0;
    SetMode(ModeWrite);
}

BOOL CQelMemoryIO::SetExtension(const WCHAR* extension)
{
    // Null clears the extension; one that does not fit returns FALSE and keeps the previous one.
    return copyText(m_extension, 256, extension ? extension : u"");
}

const WCHAR* CQelMemoryIO::GetFilePath()
{
    // The file is written on the first successful call only; later calls return the same path, and
    // the destructor deletes the file.
    if (m_tempPath[0]) return m_tempPath;
    const std::u16string extension = m_extension[0] ? m_extension : m_gif ? u"gif" : u"tmp";
    // The extension only names the file: it may not reach into other folders.
    if (extension.find(u'/') != std::u16string::npos) {
        setInvalidArg();
        return nullptr;
    }
    int fd = -1;
    const std::string name = QelCreateTempFile("mem", QelUtf16ToUtf8(extension), &fd);
    if (name.empty()) return nullptr;
    const bool written = QelWriteAll(fd, m_data, static_cast<size_t>(std::max<LONG>(m_size, 0)));
    // Saved because close may overwrite errno before the write error is reported.
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    const std::u16string path = QelUtf8ToUtf16(name);
    if (!written || !closed || !copyText(m_tempPath, 260, path.c_str())) {
        QelSetFileError(!written ? savedErrno : !closed ? errno : ENAMETOOLONG);
        ::unlink(name.c_str());
        m_tempPath[0] = 0;
        return nullptr;
    }
    return m_tempPath;
}

/*
 * Keeps one descriptor and the size and modification time taken when it was opened, and serves
 * every read from them. Each reading method calls Open first, so callers need no opening step.
 * ReadAt uses positioned reads and leaves the shared file position to the stream that NewStream
 * hands out. GetZip builds the archive on such a stream once and keeps it, or its failure, for
 * later callers.
 */
#include "ooxml/filesource.h"

#include "ooxml/ooxmlerror.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/zipfile.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CZorFileSource::CZorFileSource(const WCHAR* path) : m_path(path ? path : u"") {}

CZorFileSource::~CZorFileSource()
{
    // The archive keeps its own stream: packages opened from the source read
    // on after it has gone.
    if (m_fd >= 0) ::close(m_fd);
}

bool CZorFileSource::Open()
{
    // Set before the attempt, so a failed open is remembered too: later calls answer false and
    // m_openError keeps the first errno.
    if (m_tried) return m_fd >= 0;
    m_tried = true;
    if (m_path.IsEmpty()) {
        m_openError = ENOENT;
        return false;
    }
    // Without blocking: a pipe under the path must not hold the open road
    // waiting for a writer (it is refused below).
    const int fd = ::open(QelUtf16ToUtf8(m_path.GetString()).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_openError = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        m_openError = errno;
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        // A folder, a device or a pipe: no document is read from it.
        m_openError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    // Non-blocking mode was wanted for the open alone. Duplicated descriptors share these flags,
    // so clearing them here also covers the streams made by NewStream.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_size = static_cast<uint64_t>(st.st_size);
    m_modified = st.st_mtim;
    return true;
}

size_t CZorFileSource::ReadAt(uint64_t offset, void* out, size_t count)
{
    if (!Open() || !out) return 0;
    size_t done = 0;
    // pread may return fewer bytes than asked, so the loop goes on until the count is met, the
    // file ends or an error stops it. Bytes read before an error still count.
    while (done < count) {
        const ssize_t n =
            ::pread(m_fd, static_cast<char*>(out) + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool CZorFileSource::CopyInto(int fd)
{
    if (!Open() || fd < 0) return false;
    char buffer[65536];
    uint64_t offset = 0;
    for (;;) {
        const size_t n = ReadAt(offset, buffer, sizeof buffer);
        // ReadAt gives 0 for the end and for an error alike, so the offset decides: a file opened
        // at 100 bytes must end at exactly 100, with its times unchanged.
        if (n == 0) return offset == m_size && IsUnchanged();
        for (size_t written = 0; written < n;) {
            const ssize_t w = ::write(fd, buffer + written, n - written);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            written += static_cast<size_t>(w);
        }
        offset += n;
    }
}

bool CZorFileSource::IsUnchanged() const
{
    if (m_fd < 0) return false;
    struct stat st;
    return ::fstat(m_fd, &st) == 0 && static_cast<uint64_t>(st.st_size) == m_size &&
           st.st_mtim.tv_sec == m_modified.tv_sec && st.st_mtim.tv_nsec == m_modified.tv_nsec;
}

FILE* CZorFileSource::NewStream()
{
    if (!Open()) return nullptr;
    // The stream gets its own descriptor, so closing it leaves m_fd open. Both still share one
    // file position.
    const int copy = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    FILE* stream = ::fdopen(copy, "rb");
    if (!stream) ::close(copy);
    return stream;
}

void CZorFileSource::KeepProbedPackage(std::unique_ptr<OOXML::COOXMLPackage> package)
{
    m_probedPackage = std::move(package);
}

std::unique_ptr<OOXML::COOXMLPackage> CZorFileSource::TakeProbedPackage()
{
    return std::move(m_probedPackage);
}

std::shared_ptr<OOXML::CZipFile> CZorFileSource::GetZip(HRESULT* hr, std::string* text)
{
    if (!m_zipTried) {
        m_zipTried = true;
        if (!Open()) {
            QelSetFileError(m_openError);
            m_zipResult = HRESULT_FROM_WIN32(QelWin32ErrorFromErrno(m_openError));
            m_zipText = "cannot open the file";
        } else if (FILE* stream = NewStream()) {
            m_zip = OOXML::CZipFile::Open(stream, OOXML::COOXMLPackageLimits(), &m_zipResult, &m_zipText);
        } else {
            m_zipResult = OOXML_E_NOTZIP;
            m_zipText = "cannot read the file";
        }
    }
    if (hr) *hr = m_zip ? S_OK : m_zipResult;
    if (text) *text = m_zip ? std::string() : m_zipText;
    return m_zip;
}

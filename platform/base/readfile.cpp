#include "platform/base/readfile.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

HRESULT OpenError(int error)
{
    if (error == ENOENT) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (error == ENOTDIR) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    return E_ACCESSDENIED;
}

// The kernel's file systems of process and device state (/proc, /sys and
// the debug and trace ones beneath it): their "regular" files are views of
// memory and devices.
bool IsKernelFileSystem(const struct statfs& fs)
{
    return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC || fs.f_type == DEBUGFS_MAGIC ||
           fs.f_type == TRACEFS_MAGIC;
}

} // namespace

HRESULT QelLookAtRegularFile(const std::string& path, struct stat& looked)
{
    if (path.empty() || path.find('\0') != std::string::npos) return E_INVALIDARG;
    // O_PATH names the file without opening it: no device acts, no pipe
    // waits for a writer.
    const int probe = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (probe < 0) return OpenError(errno);
    struct statfs fs;
    const bool regular = fstat(probe, &looked) == 0 && S_ISREG(looked.st_mode) && fstatfs(probe, &fs) == 0 &&
                         !IsKernelFileSystem(fs);
    ::close(probe);
    return regular ? S_OK : E_ACCESSDENIED;
}

int QelOpenLookedAtFile(const std::string& path, const struct stat& looked, struct stat& st, HRESULT* why)
{
    if (path.empty() || path.find('\0') != std::string::npos) {
        if (why) *why = E_INVALIDARG;
        return -1;
    }
    // O_NONBLOCK: a pipe put in the file's place cannot make the open wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (why) *why = OpenError(errno);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != looked.st_dev ||
        st.st_ino != looked.st_ino) {
        ::close(fd);
        if (why) *why = E_ACCESSDENIED;
        return -1;
    }
    return fd;
}

int QelOpenRegularFile(const std::string& path, struct stat& st, HRESULT* why)
{
    const auto fail = [why](HRESULT hr) {
        if (why) *why = hr;
        return -1;
    };
    if (path.empty() || path.find('\0') != std::string::npos) return fail(E_INVALIDARG);
    const int probe = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (probe < 0) return fail(OpenError(errno));
    struct stat looked;
    struct statfs fs;
    if (fstat(probe, &looked) != 0 || !S_ISREG(looked.st_mode) || fstatfs(probe, &fs) != 0 ||
        IsKernelFileSystem(fs)) {
        ::close(probe);
        return fail(E_ACCESSDENIED);
    }
    // What was looked at is opened, never the path again: the descriptor's
    // own entry in /proc names that very file, whatever the path names by
    // now (a link turned to a pipe in between is never opened).
    const std::string own = "/proc/self/fd/" + std::to_string(probe);
    const int fd = ::open(own.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const int error = errno;
    ::close(probe);
    if (fd < 0) return fail(error == ENOENT ? E_ACCESSDENIED : OpenError(error));
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != looked.st_dev ||
        st.st_ino != looked.st_ino) {
        ::close(fd);
        return fail(E_ACCESSDENIED);
    }
    return fd;
}

HRESULT QelReadRegularFile(const std::string& path, size_t maxBytes, std::vector<BYTE>& out)
{
    out.clear();
    struct stat st;
    HRESULT why = E_ACCESSDENIED;
    const int fd = QelOpenRegularFile(path, st, &why);
    if (fd < 0) return why;
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    }
    try {
        out.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return E_OUTOFMEMORY;
    }
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got != out.size()) {
        out.clear();
        return HRESULT_FROM_WIN32(ERROR_IO_DEVICE);
    }
    return S_OK;
}

#include "platform/base/atomicfile.h"

#include "platform/base/error.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<QelAtomicWriteProbe> g_probe{nullptr};

// The process's file creation mask, read without changing it (umask() would
// set it, racing with other threads).
mode_t currentUmask()
{
    FILE* f = std::fopen("/proc/self/status", "re");
    mode_t mask = 022;
    if (!f) return mask;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = mode_t(value & 0777);
            break;
        }
    }
    std::fclose(f);
    return mask;
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems cannot flush a folder; the rename has happened either way.
    ::fsync(fd);
    ::close(fd);
}

int fail(int err)
{
    QelSetFileError(err);
    return err;
}

} // namespace

bool QelWriteAll(int fd, const void* bytes, size_t size)
{
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

void QelSetAtomicWriteProbe(QelAtomicWriteProbe probe)
{
    g_probe.store(probe);
}

int QelWriteFileAtomic(const std::string& path, const void* bytes, size_t size)
{
    if (!bytes && size) return fail(EINVAL);
    return QelWriteFileAtomic(path, [&](int fd) { return QelWriteAll(fd, bytes, size); });
}

int QelWriteFileAtomic(const std::string& path, const std::function<bool(int fd)>& write)
{
    if (path.empty() || path.back() == '/' || !write) return fail(EINVAL);
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // A hidden name beside the target; a very long name falls back to a fixed
    // stem so the fresh file's name still fits.
    std::string temp = folder;
    temp += '/';
    temp += '.';
    temp += base.size() <= 200 ? base : std::string("qel-save");
    temp += ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);

    // A replaced file keeps its permission bits; a new one gets what creating
    // it directly would have given.
    struct stat st;
    const mode_t mode = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777)
                                                                              : (0666 & ~currentUmask());
    int err = 0;
    errno = 0;
    if (!write(fd)) err = errno ? errno : EIO;
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err) {
        if (QelAtomicWriteProbe probe = g_probe.load()) probe(temp.c_str());
        if (::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    }
    if (err) {
        ::unlink(temp.c_str());
        return fail(err);
    }
    syncFolder(folder);
    return 0;
}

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

struct Target
{
    std::string folder; // "." for a bare name, "/" for the root
    std::string base;
};

Target splitTarget(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {path.substr(0, slash ? slash : 1), path.substr(slash + 1)};
}

// The common end of a save: fd (open on the fresh file, or -1) takes the
// permissions, is flushed and closed; on success the fresh file is renamed
// over the target and the folder flushed, else it is removed.
int finish(int fd, int err, const std::string& temp, const std::string& path, const std::string& folder)
{
    // A replaced file keeps its permission bits; a new one gets what creating
    // it directly would have given.
    struct stat st;
    const mode_t mode = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777)
                                                                              : (0666 & ~currentUmask());
    if (!err && fd < 0) err = EIO;
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (fd >= 0 && ::close(fd) != 0 && !err) err = errno;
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
    const Target target = splitTarget(path);
    // A hidden name beside the target; a very long name falls back to a fixed
    // stem so the fresh file's name still fits.
    std::string temp = target.folder;
    temp += '/';
    temp += '.';
    temp += target.base.size() <= 200 ? target.base : std::string("qel-save");
    temp += ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);

    int err = 0;
    errno = 0;
    if (!write(fd)) err = errno ? errno : EIO;
    return finish(fd, err, temp, path, target.folder);
}

int QelWriteFileAtomicAt(const std::string& path,
                         const std::function<bool(const std::string& tempPath)>& write)
{
    if (path.empty() || path.back() == '/' || !write) return fail(EINVAL);
    const Target target = splitTarget(path);
    // ".STEM.XXXXXX.EXT": the extension stays last for the writers that go by
    // it; a very long stem falls back to a fixed one.
    const size_t dot = target.base.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot != 0 && target.base.size() - dot <= 32;
    const std::string stem = hasExtension ? target.base.substr(0, dot) : target.base;
    const std::string extension = hasExtension ? target.base.substr(dot) : std::string();
    std::string temp = target.folder;
    temp += "/.";
    temp += stem.size() <= 200 ? stem : std::string("qel-save");
    temp += ".XXXXXX";
    temp += extension;
    const int made = ::mkostemps(temp.data(), int(extension.size()), O_CLOEXEC);
    if (made < 0) return fail(errno);
    // The name is ours; the writer opens the file by it (or replaces it), so
    // this descriptor is not the one that sees the content.
    ::close(made);

    int err = 0;
    errno = 0;
    if (!write(temp)) err = errno ? errno : EIO;
    int fd = -1;
    if (!err) {
        // The file the writer left under the name, never one it links to.
        fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat st;
        if (fd < 0)
            err = errno;
        else if (::fstat(fd, &st) != 0)
            err = errno;
        else if (!S_ISREG(st.st_mode))
            err = EIO;
    }
    return finish(fd, err, temp, path, target.folder);
}

int QelCreateFreshFile(const char* path, char* tempPath, size_t capacity)
{
    if (!path || !tempPath || capacity == 0) {
        errno = EINVAL;
        return -1;
    }
    const char* slash = std::strrchr(path, '/');
    const size_t folderLength = slash ? size_t(slash - path) : 0;
    const char* base = slash ? slash + 1 : path;
    // "FOLDER/.BASE.PID-N": the process number and a counter make the name;
    // the exclusive creation makes it ours (mkostemp is not on the list of
    // calls a signal handler may make).
    char pid[24];
    size_t pidLength = 0;
    for (unsigned long n = static_cast<unsigned long>(::getpid()); n || !pidLength; n /= 10)
        pid[pidLength++] = char('0' + n % 10);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        size_t length = 0;
        auto add = [&](const char* text, size_t count) {
            for (size_t i = 0; i < count && length + 1 < capacity; ++i)
                tempPath[length++] = text[i];
        };
        if (slash) add(path, folderLength + 1);
        add(".", 1);
        add(base, std::strlen(base));
        add(".", 1);
        for (size_t i = pidLength; i > 0; --i)
            add(&pid[i - 1], 1);
        add("-", 1);
        char digits[4];
        size_t count = 0;
        for (unsigned n = attempt; n || !count; n /= 10)
            digits[count++] = char('0' + n % 10);
        for (size_t i = count; i > 0; --i)
            add(&digits[i - 1], 1);
        if (length + 1 >= capacity) {
            errno = ENAMETOOLONG;
            return -1;
        }
        tempPath[length] = '\0';
        const int fd = ::open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int QelPublishFreshFile(int fd, const char* tempPath, const char* path)
{
    if (!tempPath || !path) {
        if (fd >= 0) ::close(fd);
        return EINVAL;
    }
    int err = 0;
    if (fd >= 0) {
        if (::fsync(fd) != 0) err = errno;
        if (::close(fd) != 0 && !err) err = errno;
    }
    if (!err && ::link(tempPath, path) != 0) err = errno;
    if (err == EEXIST) return err;
    ::unlink(tempPath);
    if (err) return err;
    // The folder is named by the path up to its last slash, copied without
    // allocating.
    char folder[4096];
    const char* slash = std::strrchr(path, '/');
    size_t length = slash ? size_t(slash - path) : 0;
    if (slash && length == 0) length = 1;
    if (length + 1 > sizeof folder) return 0;
    if (slash)
        std::memcpy(folder, path, length);
    else
        folder[length++] = '.';
    folder[length] = '\0';
    const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

std::string QelMissingFolderReason(const std::string& folder, int error)
{
    return error == ENOENT ? "there is no folder " + folder : folder + ": " + std::strerror(error);
}

std::string QelFileWriteProblem(const std::string& path)
{
    struct stat st
    {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "it is a folder";
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    if (stat(folder.c_str(), &st) != 0) return QelMissingFolderReason(folder, errno);
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    std::string probe = folder + (folder == "/" ? "" : "/") + ".write-probe-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return {};
}

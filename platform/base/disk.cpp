#include "platform/base/disk.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

bool readFlag(const std::string& file)
{
    std::ifstream in(file);
    int v = 0;
    return in >> v && v != 0;
}

} // namespace

UINT QelGetDriveType(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return DRIVE_NO_ROOT_DIR;
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) == 0) {
        switch (static_cast<unsigned long>(fs.f_type)) {
        case NFS_SUPER_MAGIC:
        case SMB_SUPER_MAGIC:
        case 0xFF534D42u: // CIFS
        case 0xFE534D42u: // SMB2
            return DRIVE_REMOTE;
        default:
            break;
        }
    }
    char dev[64];
    std::snprintf(dev, sizeof dev, "/sys/dev/block/%u:%u", major(st.st_dev), minor(st.st_dev));
    const std::string base(dev);
    // A partition has no flag of its own: its disk, one level up, has it.
    if (readFlag(base + "/removable") || readFlag(base + "/../removable")) return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

BOOL QelGetDiskFreeSpaceEx(const std::string& path, ULONGLONG* available, ULONGLONG* total)
{
    struct statvfs fs;
    if (path.empty() || ::statvfs(path.c_str(), &fs) != 0) return FALSE;
    if (available) *available = ULONGLONG(fs.f_bavail) * fs.f_frsize;
    if (total) *total = ULONGLONG(fs.f_blocks) * fs.f_frsize;
    return TRUE;
}

bool QelLockOpenFile(int fd, bool exclusive)
{
    // flock works on descriptors opened for reading only, and its locks
    // belong to the open file description.
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        if (errno != EINTR) return false;
    return true;
}

bool QelLockFileForReading(int fd)
{
    bool locked = QelLockOpenFile(fd, false);
    struct flock range = {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    // Locks of the open file description stay while this descriptor is open,
    // whatever other descriptors of the same file the process closes.
    int r;
    while ((r = ::fcntl(fd, F_OFD_SETLK, &range)) != 0 && errno == EINTR) {}
    if (r != 0 && errno == EINVAL)
        while ((r = ::fcntl(fd, F_SETLK, &range)) != 0 && errno == EINTR) {}
    return locked && r == 0;
}

bool QelIsFileLockedByOther(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool locked = !QelLockOpenFile(fd, true);
    ::close(fd); // drops the probe's own lock
    return locked;
}

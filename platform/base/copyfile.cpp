/*
 * Copies a regular file to a new name in blocks of 64 KiB, reporting failures as errno values.
 */
#include "platform/base/copyfile.h"

#include "platform/base/atomicfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int QelCopyFileExclusive(const std::string& from, const std::string& to)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the fstat check then
    // turns it away.
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno;
    struct stat st
    {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return EINVAL;
    }
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (out < 0) {
        const int error = errno;
        close(in);
        return error;
    }
    int error = QelCopyFileData(in, out);
    close(in);
    // close can report a late write error; an earlier error takes precedence. The unlink removes a
    // file this call created, as O_EXCL guaranteed.
    if (close(out) != 0 && !error) error = errno;
    if (error) unlink(to.c_str());
    return error;
}

int QelCopyFileData(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        errno = 0;
        if (!QelWriteAll(to, buffer, static_cast<size_t>(n))) return errno ? errno : EIO;
    }
}

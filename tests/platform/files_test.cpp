#include "platform/base/atomicfile.h"
#include "platform/base/copyfile.h"
#include "platform/base/paths.h"
#include "platform/base/readfile.h"
#include "platform/base/tempfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

mode_t modeOf(const std::string& path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void crashBeforeRename(const char*)
{
    ::_exit(3);
}

constexpr int kNoPrivateMount = 77;

// Runs body in a child process with a small tmpfs of its own mounted on
// folder (in a private mount namespace, so nothing outside sees it) and
// returns the child's exit status: body's result, or kNoPrivateMount when the
// system lets this process make no such mount. The child reports through its
// exit status only.
int inPrivateTmpfs(const std::string& folder, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0)
            ::_exit(kNoPrivateMount);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Writes size bytes through a plain file opened by path, as a writer that
// makes its own file does.
bool writeThroughPath(const std::string& path, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const std::string bytes(size, 'x');
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

} // namespace

TEST(AtomicWrite, ReplacesKeepingTheModeAndLeavesNothingBeside)
{
    const std::string folder = QelCreateTempFolder("atomic");
    ASSERT_FALSE(folder.empty());
    const std::string target = folder + "/settings.xml";
    ASSERT_EQ(QelWriteFileAtomic(target, "first", 5), 0);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(modeOf(target), 0666 & ~mask); // a new file as a plain create would make it
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(QelWriteFileAtomic(target, "second", 6), 0);
    EXPECT_EQ(readText(target), "second");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"settings.xml"});

    EXPECT_EQ(QelWriteFileAtomic(folder + "/missing/out.bin", "x", 1), ENOENT);
    EXPECT_EQ(QelWriteFileAtomic(folder + "/", "x", 1), EINVAL);
    EXPECT_EQ(QelWriteFileAtomic(target, nullptr, 1), EINVAL);
}

TEST(AtomicWrite, AFailedOrInterruptedSaveKeepsTheOriginal)
{
    const std::string folder = QelCreateTempFolder("atomic");
    const std::string target = folder + "/doc.bin";
    ASSERT_EQ(QelWriteFileAtomic(target, "original", 8), 0);

    // The writer fails half-way (a full disk, say): its error is returned, the
    // half-written file is removed.
    const int err = QelWriteFileAtomic(target, [](int fd) {
        EXPECT_TRUE(QelWriteAll(fd, "half", 4));
        errno = ENOSPC;
        return false;
    });
    EXPECT_EQ(err, ENOSPC);
    EXPECT_EQ(readText(target), "original");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"doc.bin"});

    // The process dies after writing and before the rename.
    EXPECT_EXIT(
        {
            QelSetAtomicWriteProbe(crashBeforeRename);
            (void)QelWriteFileAtomic(target, "replacement", 11);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readText(target), "original");
}

TEST(AtomicWrite, AWriterThatMakesItsOwnFileGetsAFreshOneWithTheTargetsExtension)
{
    const std::string folder = QelCreateTempFolder("atomic");
    const std::string target = folder + "/deck.v2.pptx";
    ASSERT_EQ(QelWriteFileAtomic(target, "original", 8), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);

    std::string seen;
    ASSERT_EQ(QelWriteFileAtomicAt(target,
                                   [&](const std::string& temp) {
                                       seen = temp;
                                       struct stat st
                                       {};
                                       // Made already, empty and private until it replaces the target.
                                       return ::stat(temp.c_str(), &st) == 0 && st.st_size == 0 &&
                                              (st.st_mode & 077) == 0 && writeThroughPath(temp, 3);
                                   }),
              0);
    EXPECT_EQ(seen.rfind(folder + "/.deck.v2.", 0), 0u) << seen;
    EXPECT_EQ(seen.substr(seen.size() - 5), ".pptx");
    EXPECT_EQ(readText(target), "xxx");
    EXPECT_EQ(modeOf(target), 0604u);

    // A writer may replace the fresh file by a rename within the folder (a
    // package library writes its own temporary file and renames it).
    ASSERT_EQ(QelWriteFileAtomicAt(target,
                                   [&](const std::string& temp) {
                                       const std::string own = folder + "/own.tmp";
                                       return writeThroughPath(own, 5) &&
                                              ::rename(own.c_str(), temp.c_str()) == 0;
                                   }),
              0);
    EXPECT_EQ(readText(target), "xxxxx");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"deck.v2.pptx"});

    // A writer that fails, or that leaves no file (or something other than a
    // file) under the name, changes nothing.
    struct Case
    {
        const char* what;
        std::function<bool(const std::string&)> write;
        int err;
    };
    const Case cases[] = {
        {"fails half-way",
         [](const std::string& temp) {
             writeThroughPath(temp, 2);
             errno = ENOSPC;
             return false;
         },
         ENOSPC},
        {"fails without an errno",
         [](const std::string&) {
             errno = 0;
             return false;
         },
         EIO},
        {"removes the file", [](const std::string& temp) { return ::unlink(temp.c_str()) == 0; }, ENOENT},
        {"leaves a folder",
         [](const std::string& temp) {
             return ::unlink(temp.c_str()) == 0 && ::mkdir(temp.c_str(), 0700) == 0;
         },
         EIO},
        {"leaves a link",
         [&](const std::string& temp) {
             return ::unlink(temp.c_str()) == 0 && ::symlink(target.c_str(), temp.c_str()) == 0;
         },
         ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QelWriteFileAtomicAt(target, c.write), c.err);
        EXPECT_EQ(readText(target), "xxxxx");
        // The folder case leaves its folder; nothing else stays.
        for (const std::string& name : namesIn(folder))
            if (name != "deck.v2.pptx") ::rmdir((folder + "/" + name).c_str());
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"deck.v2.pptx"});
    }

    EXPECT_EXIT(
        {
            QelSetAtomicWriteProbe(crashBeforeRename);
            (void)QelWriteFileAtomicAt(target,
                                       [](const std::string& temp) { return writeThroughPath(temp, 9); });
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readText(target), "xxxxx");
}

// A full disk and a read-only folder, for real: a small tmpfs of the test's
// own, first filled, then made read-only. Both writers give the file
// system's error and leave the original whole with nothing beside it.
TEST(AtomicWrite, AFullDiskOrAReadOnlyFolderKeepsTheOriginal)
{
    const std::string folder = QelCreateTempFolder("atomic");
    const int status = inPrivateTmpfs(folder, [&] {
        const std::string target = folder + "/doc.pptx";
        const std::string big(64 * 1024, 'b');
        if (QelWriteFileAtomic(target, "original", 8) != 0) return 10;
        if (QelWriteFileAtomic(target, big.data(), big.size()) != ENOSPC) return 11;
        if (QelWriteFileAtomicAt(
                target, [](const std::string& temp) { return writeThroughPath(temp, 64 * 1024); }) != ENOSPC)
            return 12;
        if (readText(target) != "original" || namesIn(folder) != std::vector<std::string>{"doc.pptx"})
            return 13;

        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return kNoPrivateMount;
        if (QelWriteFileAtomic(target, "new", 3) != EROFS) return 20;
        if (QelWriteFileAtomicAt(target, [](const std::string& temp) { return writeThroughPath(temp, 3); }) !=
            EROFS)
            return 21;
        if (readText(target) != "original" || namesIn(folder) != std::vector<std::string>{"doc.pptx"})
            return 22;
        return 0;
    });
    if (status == kNoPrivateMount) GTEST_SKIP() << "this system allows no private mount for the test";
    EXPECT_EQ(status, 0) << "the check that failed is numbered in the test";
}

TEST(AtomicWrite, AFreshFileTakesAFreeNameOnlyWhenWhole)
{
    const std::string folder = QelCreateTempFolder("atomic");
    const std::string taken = folder + "/record.crash";
    ASSERT_EQ(QelWriteFileAtomic(taken, "first", 5), 0);
    char fresh[512];
    const int fd = QelCreateFreshFile(taken.c_str(), fresh, sizeof fresh);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(std::string(fresh).rfind(folder + "/.record.crash.", 0), 0u) << fresh;
    EXPECT_EQ(modeOf(fresh), 0600u);
    ASSERT_TRUE(QelWriteAll(fd, "second", 6));
    // A name that is taken is never replaced: the fresh file waits for another.
    EXPECT_EQ(QelPublishFreshFile(fd, fresh, taken.c_str()), EEXIST);
    EXPECT_EQ(readText(taken), "first");
    EXPECT_EQ(QelPublishFreshFile(-1, fresh, (folder + "/record-1.crash").c_str()), 0);
    EXPECT_EQ(readText(folder + "/record-1.crash"), "second");
    std::vector<std::string> names = namesIn(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"record-1.crash", "record.crash"}));

    // A name too long for the buffer is refused, not cut.
    char small[8];
    errno = 0;
    EXPECT_EQ(QelCreateFreshFile(taken.c_str(), small, sizeof small), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(TempFiles, AreNewPrivateAndPlainlyNamed)
{
    const std::string root = QelTempFolder() + "/";
    struct Case
    {
        const char* prefix;
        const char* extension;
        const char* start; // the name begins with this
        const char* end;   // and ends with this
    };
    const Case cases[] = {
        {"mem", "gif", "mem", ".gif"},
        {"part", ".png", "part", ".png"},             // a leading dot is optional
        {"pre/x", "../../etc", "pre_x", "._____etc"}, // no separator survives
        {"img", "", "img", ""},                       // no extension, no dot
        {"", "a\\b c", "", ".a_b_c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " / " + c.extension);
        int fd = -1;
        const std::string path = QelCreateTempFile(c.prefix, c.extension, &fd);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(path.rfind(root, 0), 0u);
        const std::string name = path.substr(root.size());
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.rfind(c.start, 0), 0u);
        EXPECT_EQ(name.size(), std::string(c.start).size() + 6 + std::string(c.end).size());
        EXPECT_EQ(name.substr(name.size() - std::string(c.end).size()), c.end);
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        ::close(fd);
        ::unlink(path.c_str());
    }
    const std::string a = QelCreateTempFile("same", "tmp"), b = QelCreateTempFile("same", "tmp");
    EXPECT_NE(a, b);
    EXPECT_EQ(QelCreateTempFile(std::string(100, 'p'), std::string(100, 'e')).size(),
              root.size() + 32 + 6 + 1 + 16);
    const std::string folder = QelCreateTempFolder("../up");
    EXPECT_EQ(folder.rfind(root + "___up", 0), 0u);
    EXPECT_EQ(modeOf(folder), 0700u);
}

// The copy loop the file copies, the atomic saves and the printer's PDF
// delivery share: from the current offset of the source to its end, across
// many reads, and a failed write gives its errno.
TEST(FileCopy, CopiesFromTheOffsetToTheEndAndReportsAFailedWrite)
{
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 23);
    int in = -1, out = -1;
    const std::string from = QelCreateTempFile("copyfrom", "", &in);
    const std::string to = QelCreateTempFile("copyto", "", &out);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    ASSERT_EQ(::write(in, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ASSERT_EQ(::lseek(in, 1000, SEEK_SET), 1000);
    EXPECT_EQ(QelCopyFileData(in, out), 0);
    EXPECT_EQ(readText(to), bytes.substr(1000));

    // A target open for reading only refuses the write.
    ASSERT_EQ(::lseek(in, 0, SEEK_SET), 0);
    const int readOnly = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    EXPECT_EQ(QelCopyFileData(in, readOnly), EBADF);
    ::close(readOnly);
    ::close(in);
    ::close(out);
    ::unlink(from.c_str());
    ::unlink(to.c_str());
}

namespace {

// Whether act opens the FIFO (for a moment is enough). The kernel reports
// every open of the pipe to an inotify watch before the open returns, so the
// events queued once act is back say it exactly. The test keeps both ends of
// the pipe open itself (before watching), so an open by act never blocks.
bool OpensTheFifo(const std::string& fifo, const std::function<void()>& act)
{
    const int ends = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(ends, 0);
    EXPECT_GE(watch, 0);
    EXPECT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
    act();
    alignas(struct inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    if (watch >= 0) ::close(watch);
    if (ends >= 0) ::close(ends);
    return got > 0;
}

} // namespace

// Files that come from outside: only a regular file is opened, and only the
// one that was looked at; devices, pipes, folders and the kernel's files
// are refused without being opened.
TEST(OutsideFiles, OnlyTheRegularFileLookedAtIsOpened)
{
    const std::string folder = QelCreateTempFolder("outside");
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "/picture.png", other = folder + "/other.png", fifo = folder + "/pipe",
                      link = folder + "/link";
    {
        std::ofstream(file, std::ios::binary) << "picture";
        std::ofstream(other, std::ios::binary) << "other";
    }
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (folder + "/to-pipe").c_str()), 0);
    ASSERT_EQ(::symlink(folder.c_str(), (folder + "/to-folder").c_str()), 0);
    ASSERT_EQ(::symlink(file.c_str(), (folder + "/to-picture").c_str()), 0);

    struct Case
    {
        std::string path;
        HRESULT result;
    };
    const Case cases[] = {
        {file, S_OK},
        {folder + "/to-picture", S_OK},
        {file + "/inside", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {folder + "/missing.png", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {folder, E_ACCESSDENIED},
        {folder + "/to-folder", E_ACCESSDENIED},
        {fifo, E_ACCESSDENIED},
        {folder + "/to-pipe", E_ACCESSDENIED},
        {"/dev/zero", E_ACCESSDENIED},
        {"/proc/self/mem", E_ACCESSDENIED},
        {"/proc/self/status", E_ACCESSDENIED},
        {"/sys/kernel/mm/transparent_hugepage/enabled", E_ACCESSDENIED},
        {"", E_INVALIDARG},
        {std::string("picture.png\0/etc/passwd", 23), E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.path.rfind("/sys/", 0) == 0 && ::access(c.path.c_str(), F_OK) != 0) continue;
        std::vector<BYTE> bytes;
        EXPECT_EQ(QelReadRegularFile(c.path, 1024, bytes), c.result);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.result == S_OK ? "picture" : "");
    }
    // The pipe is never opened, not even for a moment (so no writer is
    // let through), straight or through a link. The watch itself sees an
    // open through the link.
    EXPECT_TRUE(OpensTheFifo(fifo, [&] {
        const int fd = ::open((folder + "/to-pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }));
    for (const std::string& path : {fifo, folder + "/to-pipe"}) {
        std::vector<BYTE> bytes;
        EXPECT_FALSE(OpensTheFifo(fifo, [&] { (void)QelReadRegularFile(path, 1024, bytes); })) << path;
    }

    // A link changed between the look and the open: the file opened is not
    // the one looked at, and is refused; a pipe put in its place neither
    // makes the open wait nor is kept open.
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    struct stat looked, st;
    ASSERT_EQ(QelLookAtRegularFile(link, looked), S_OK);
    const auto swap = [&](const std::string& to) {
        ::unlink(link.c_str());
        return ::symlink(to.c_str(), link.c_str()) == 0;
    };
    HRESULT why = S_OK;
    ASSERT_TRUE(swap(other));
    EXPECT_EQ(QelOpenLookedAtFile(link, looked, st, &why), -1);
    EXPECT_EQ(why, E_ACCESSDENIED);
    ASSERT_TRUE(swap(fifo));
    EXPECT_EQ(QelOpenLookedAtFile(link, looked, st, &why), -1);
    ASSERT_TRUE(swap(folder));
    EXPECT_EQ(QelOpenLookedAtFile(link, looked, st, &why), -1);
    ASSERT_TRUE(swap(file));
    const int fd = QelOpenLookedAtFile(link, looked, st, &why);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(st.st_ino, looked.st_ino);
    if (fd >= 0) ::close(fd);

    for (const char* name :
         {"/picture.png", "/other.png", "/pipe", "/link", "/to-pipe", "/to-folder", "/to-picture"})
        ::unlink((folder + name).c_str());
    ::rmdir(folder.c_str());
}

// A link flipped between a picture and a pipe while it is read: what is
// read is the picture or nothing, and the pipe is never opened, for
// however short a time (a writer waiting on it would be let through).
TEST(OutsideFiles, ALinkFlippedToAPipeNeverOpensThePipe)
{
    const std::string folder = QelCreateTempFolder("flipped");
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "/picture.png", fifo = folder + "/pipe", link = folder + "/link",
                      next = folder + "/next";
    std::ofstream(file, std::ios::binary) << "picture";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    // A writer that waits on the pipe and counts the readers that opened it.
    std::atomic<bool> stopping{false};
    std::atomic<int> opened{0};
    std::thread writer([&] {
        while (!stopping) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            if (!stopping) ++opened;
        }
    });
    // The link turns from the picture to the pipe and back, each turn an
    // atomic rename of a fresh link over it.
    std::atomic<bool> flipping{true};
    std::thread flipper([&] {
        for (bool toPipe = true; flipping; toPipe = !toPipe) {
            ::unlink(next.c_str());
            if (::symlink((toPipe ? fifo : file).c_str(), next.c_str()) == 0)
                ::rename(next.c_str(), link.c_str());
        }
    });
    int pictures = 0;
    for (int i = 0; i < 400; ++i) {
        std::vector<BYTE> bytes;
        const HRESULT hr = QelReadRegularFile(link, 1024, bytes);
        if (hr == S_OK) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "picture");
            ++pictures;
        } else {
            EXPECT_EQ(hr, E_ACCESSDENIED);
        }
    }
    flipping = false;
    flipper.join();
    stopping = true;
    // The writer waits for a reader: one opened here lets it go.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) ::close(reader);
    EXPECT_EQ(opened, 0);
    EXPECT_GT(pictures, 0);

    for (const char* name : {"/picture.png", "/pipe", "/link", "/next"})
        ::unlink((folder + name).c_str());
    ::rmdir(folder.c_str());
}

#include "platform/base/atomicfile.h"
#include "platform/base/copyfile.h"
#include "platform/base/paths.h"
#include "platform/base/tempfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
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
        QelWriteAll(fd, "half", 4);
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
            QelWriteFileAtomic(target, "replacement", 11);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readText(target), "original");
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

#include "document/model/docengine.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace BinCacheTest {

std::string Utf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(std::u16string_view(text.GetString(), size_t(text.GetLength())));
}

CQelStringW Wide(const std::string& text)
{
    const std::u16string wide = QelUtf8ToUtf16(text);
    return CQelStringW(wide.c_str(), int(wide.size()));
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const std::string& path)
{
    struct stat info
    {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

struct SourceFiles
{
    SourceFiles()
    {
        std::ofstream(full, std::ios::binary) << "WAVDATA";
        std::ofstream(empty, std::ios::binary);
    }
    ~SourceFiles()
    {
        ::unlink(full.c_str());
        ::unlink(empty.c_str());
    }
    std::string full = QelCreateTempFile("src", "wav");
    std::string empty = QelCreateTempFile("empty", "mp4");
};

// Ids count from 1 in the order entries come; a file added again is the same
// entry (by exact path); unknown ids give nothing and change nothing.
TEST(BinaryCache, IdsEntriesAndSources)
{
    SourceFiles sources;
    CZorBinCacheManager cache;
    const char bytes[] = "abc";
    EXPECT_EQ(cache.Add(bytes, 3), 1);
    EXPECT_EQ(cache.Add(nullptr, 3), -2);
    EXPECT_EQ(cache.Add(bytes, 0), -2);
    EXPECT_EQ(cache.Add(bytes, 2), 2);
    EXPECT_EQ(cache.Add(bytes, 1), 3);
    const CQelStringW source = Wide(sources.full);
    EXPECT_EQ(cache.AddFile(source, 0), 4);
    EXPECT_EQ(cache.AddFile(source, 1), 4);
    EXPECT_EQ(cache.AddFile(CQelStringW(), 0), -2);
    EXPECT_EQ(cache.Add(bytes, 1), 5);

    EXPECT_EQ(cache.GetSize(4), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cache.GetData(4)), 7), "WAVDATA");
    EXPECT_EQ(cache.GetSourcePath(4), source);
    EXPECT_TRUE(cache.GetSourcePath(1).IsEmpty());

    // The same path in other letters is another file name.
    std::string upper = sources.full;
    upper.replace(upper.rfind(".wav"), 4, ".WAV");
    EXPECT_EQ(cache.AddFile(Wide(upper), 0), 6);

    for (int id : {0, -1, -2, 7})
        EXPECT_EQ(cache.GetData(id), nullptr) << id;
    cache.SetData(7, bytes, 3);
    cache.SetData(-1, bytes, 3);
    EXPECT_EQ(cache.GetSize(7), 0u);
    cache.SetData(2, "xyz", 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cache.GetData(2)), 3), "xyz");
}

// Files of the cache: "cifNNNNN.ext" in the folder "cifNNNNN" of a private
// folder, a fresh name when that one is taken, modes 0700 and 0600, no
// file for an empty extension; an empty or unreadable file added is kept as
// a copy; everything the cache wrote goes with it, the sources stay, and the
// working folder never changes.
TEST(BinaryCache, FilesArePrivateAndGoWithTheCache)
{
    SourceFiles sources;
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    std::string folder, first, second, copy;
    {
        CZorBinCacheManager cache;
        cache.Add("a", 1);
        cache.Add("b", 1);
        ASSERT_EQ(cache.Add("png!", 4), 3);
        first = Utf8(cache.GetFilePath(3, u"p/n.g"));
        folder = cache.GetFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(first, folder + "/cif00003/cif00003.png");
        EXPECT_EQ(Read(first), "png!");
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(ModeOf(folder + "/cif00003"), 0700u);
        EXPECT_EQ(ModeOf(first), 0600u);

        second = Utf8(cache.GetFilePath(3, u"png"));
        EXPECT_NE(second, first);
        EXPECT_EQ(second.rfind(folder + "/cif00003/~X", 0), 0u) << second;
        EXPECT_EQ(second.substr(second.size() - 4), ".png");
        EXPECT_EQ(Read(second), "png!");
        EXPECT_TRUE(cache.GetFilePath(3, u"").IsEmpty());
        EXPECT_TRUE(cache.GetFilePath(9, u"png").IsEmpty());

        // A link planted at the next name is never written through.
        const std::string planted = folder + "/cif00002/cif00002.bin";
        ASSERT_EQ(::mkdir((folder + "/cif00002").c_str(), 0700), 0);
        ASSERT_EQ(::symlink(sources.full.c_str(), planted.c_str()), 0);
        const std::string beside = Utf8(cache.GetFilePath(2, u"bin"));
        EXPECT_NE(beside, planted);
        EXPECT_EQ(Read(beside), "b");
        EXPECT_EQ(Read(sources.full), "WAVDATA");
        ::unlink(planted.c_str());

        // An empty file cannot be held in memory: the entry is a copy.
        const int id = cache.AddFile(Wide(sources.empty), 0);
        ASSERT_EQ(id, 4);
        EXPECT_EQ(cache.GetData(id), nullptr);
        EXPECT_EQ(cache.GetSize(id), 0u);
        copy = Utf8(cache.GetFilePath(id, u"ignored"));
        EXPECT_EQ(copy, folder + "/cif00004/cif00004.mp4");
        EXPECT_EQ(Utf8(cache.GetFilePath(id, u"")), copy);
        struct stat info
        {};
        EXPECT_EQ(::stat(copy.c_str(), &info), 0);
        // Kept as a file until bytes are set; then new files are written.
        cache.SetData(id, "new", 3);
        EXPECT_EQ(Read(Utf8(cache.GetFilePath(id, u"mp4"))), "new");
    }
    for (const std::string& path : {first, second, copy, folder + "/cif00003", folder})
        EXPECT_NE(::access(path.c_str(), F_OK), 0) << path;
    EXPECT_EQ(Read(sources.full), "WAVDATA");
    EXPECT_EQ(::access(sources.empty.c_str(), F_OK), 0);
    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
}

} // namespace BinCacheTest

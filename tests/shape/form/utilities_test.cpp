/*
 * Checks the helpers for path pieces, GUID and number texts, flag order, file access and stream
 * data. U and W convert between the wide string class and standard strings, so results compare as
 * UTF-16 and one path can serve both the helpers and the POSIX calls. The file tests work on real
 * files under the temporary folder, and their steps build on each other: the file written first is
 * the one whose mode, bytes and listing are checked later.
 */
#include "foundation/file/filenames.h"
#include "shape/core/fileutil.h"
#include "shape/core/flag.h"
#include "shape/core/guidtext.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/libraryhandle.h"
#include "shape/form/streamdatautil.h"

#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qel::Util;

namespace {

std::u16string U(const CQelStringW& s)
{
    // The length is passed on, so a zero character inside the string would not cut it short.
    return std::u16string(s.GetString(), s.GetLength());
}

CQelStringW W(const std::string& s)
{
    const std::u16string u = QelUtf8ToUtf16(s);
    return CQelStringW(u.data(), static_cast<int>(u.size()));
}

} // namespace

TEST(Utilities, PathPieces)
{
    // A separator is added only where the folder has none at its end, and both kinds of slash
    // count as one. An empty name leaves the folder with its trailing slash.
    EXPECT_EQ(U(CombinePath(u"/a/b/", u"c.txt")), u"/a/b/c.txt");
    EXPECT_EQ(U(CombinePath(u"C:\\x\\", u"c.txt")), u"C:\\x\\c.txt");
    EXPECT_EQ(U(CombinePath(u"/a/b", u"c.txt")), u"/a/b/c.txt");
    EXPECT_EQ(U(CombinePath(u"/a", u"")), u"/a/");
    // Two empty parts still give an absolute folder. Its text depends on where the test runs, so
    // only its first and last characters are checked.
    const std::u16string cwd = U(CombinePath(u"", u""));
    EXPECT_EQ(cwd.front(), u'/');
    EXPECT_EQ(cwd.back(), u'/');

    struct Case
    {
        const char16_t *path, *ext, *title, *name;
    } cases[] = {
        {u"/x/pic.tar.gz", u".gz", u"pic.tar", u"pic.tar.gz"},
        {u"/x.d/file", u"", u"", u"file"},
        {u"name.png", u".png", u"name", u"name.png"},
        {u"\\name.png", u".png", u"name", u""},
        {u"C:\\dir\\a.b", u".b", u"a", u"a.b"},
    };
    for (const Case& c : cases) {
        // Only the last dot of the last piece counts: pic.tar.gz has the extension .gz, and the
        // dot in the folder /x.d gives none. For a path with just a leading backslash the title
        // and the name differ, and the table pins that.
        EXPECT_EQ(PathDotExtension(c.path), c.ext);
        EXPECT_EQ(U(GetFileTitle(c.path)), c.title);
        EXPECT_EQ(U(GetFileName(c.path)), c.name);
    }
}

TEST(Utilities, GuidsAndNumbers)
{
    const GUID g{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    GUID parsed{};
    ParseGuidOrCreate(parsed, CQelStringW::FromGuid(g));
    EXPECT_TRUE(GuidEquals(parsed, g));
    GUID made{};
    // Without braces the text is not read here: a fresh GUID is made, neither g nor null.
    // ParseGuidText below does accept the same digits unbraced.
    ParseGuidOrCreate(made, CQelStringW(u"12345678-9ABC-DEF0-0123-456789ABCDEF"));
    EXPECT_FALSE(GuidEquals(made, g));
    EXPECT_FALSE(GuidEquals(made, GUID_NULL));
    // Full GUID texts, braced or not; anything else leaves the GUID as it was.
    for (const char16_t* text :
         {u"{12345678-9abc-DEF0-0123-456789ABCDEF}", u"12345678-9ABC-DEF0-0123-456789ABCDEF"}) {
        GUID read{};
        EXPECT_TRUE(ParseGuidText(CQelStringW(text), read));
        EXPECT_TRUE(GuidEquals(read, g));
    }
    for (const char16_t* text :
         {u"", u"my-style", u"{12345678-9ABC-DEF0-0123-456789ABCDEZ}",
          u"[12345678-9ABC-DEF0-0123-456789ABCDEF]", u"12345678x9ABC-DEF0-0123-456789ABCDEF"}) {
        GUID read = g;
        // Marks the GUID so that it differs from g. A parser that wrote fields as it read them
        // would be caught by the text whose only wrong digit is the last one.
        read.Data1 = 7;
        EXPECT_FALSE(ParseGuidText(CQelStringW(text), read));
        EXPECT_EQ(read.Data1, 7u);
    }
    GUID lower = g;
    // Only the last byte differs, 0xEE against 0xEF, so the comparison has to get through all the
    // fields before it.
    lower.Data4[7] = 0xEE;
    EXPECT_TRUE(GuidLess(lower, g));
    EXPECT_FALSE(GuidLess(g, g));

    EXPECT_TRUE(IsNumberToken(5, u"-12.5"));
    // Full-width digits count as digits too.
    EXPECT_TRUE(IsNumberToken(2, u"\uFF11\uFF12"));
    EXPECT_FALSE(IsNumberToken(3, u"1-2"));
    EXPECT_FALSE(IsNumberToken(3, u"1e5"));
    // Length 0 passes for any text that is not null; the x is not looked at. A null text fails
    // even at length 0.
    EXPECT_TRUE(IsNumberToken(0, u"x"));
    EXPECT_FALSE(IsNumberToken(0, nullptr));
    EXPECT_EQ(U(FormatNameNumber(CQelStringW(u"connsiteX"), 3)), u"connsiteX3");
    // 4000000000 lies above 2147483647, so formatting it as a signed 32-bit number would give a
    // negative text.
    EXPECT_EQ(U(FormatUnsigned(4000000000u)), u"4000000000");
}

TEST(Utilities, FlagOrder)
{
    Qel::Type::Flag a, b;
    a.Set(3, true);
    b.Set(5, true);
    // As plain numbers a would be 8 and b 32, yet b sorts first: bit 3, the lowest one that
    // differs, is set in a and clear in b.
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < a);
    EXPECT_TRUE((a | b).Get(5));
    EXPECT_NE(a, b);
    // An index beyond the flag's range is ignored, and reading it back gives false.
    a.Set(70, true);
    EXPECT_FALSE(a.Get(70));
}

TEST(Utilities, FilesAreWrittenWholeOrNotAtAll)
{
    const std::string folder = QelTempFolder() + "/files";
    // The result is not checked, since the folder may be there from an earlier run.
    mkdir(folder.c_str(), 0700);
    const CQelStringW target = W(folder + "/out.bin");
    const BYTE bytes[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(WriteWholeFile(bytes, sizeof bytes, target));
    // Gives the file a mode of its own, so the next write shows whether replacing the file carries
    // the mode over.
    chmod((folder + "/out.bin").c_str(), 0640);
    ASSERT_TRUE(WriteWholeFile(bytes, 3, target)); // replaces, keeping the mode
    struct stat st;
    ASSERT_EQ(stat((folder + "/out.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_size, 3);
    // Null data with a size, and a folder that does not exist, are both refused. The reads that
    // follow find the three bytes still in place.
    EXPECT_FALSE(WriteWholeFile(nullptr, 3, target));
    EXPECT_FALSE(WriteWholeFile(bytes, 3, W(folder + "/missing/out.bin")));

    FileBuffer buf;
    ASSERT_TRUE(buf.Open(target));
    EXPECT_EQ(buf.GetSize(), 3u);
    EXPECT_EQ(buf.GetBytes()[2], 3);
    EXPECT_FALSE(buf.Open(W(folder + "/none")));

    // The pattern matches without regard to case: *.BIN finds out.bin.
    const auto list = ListFolder(W(folder), CQelStringW(u"*.BIN"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u); // no temporary file was left behind
    EXPECT_EQ(U((*list)[0]), QelUtf8ToUtf16(folder + "/out.bin"));
    const auto all = ListFolder(W(folder), CQelStringW());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3u); // ".", ".." and the file
    // No match gives no list at all, not an empty one, so callers test the result before using it.
    // The name without a leading slash and the empty folder name do the same.
    EXPECT_FALSE(ListFolder(W(folder), CQelStringW(u"*.png")));
    EXPECT_FALSE(ListFolder(CQelStringW(u"files"), CQelStringW()));
    EXPECT_FALSE(ListFolder(CQelStringW(), CQelStringW()));

    // The slash in the prefix becomes an underscore, so the file lands directly in the temporary
    // folder. It is really created, hence the unlink at the end.
    const CQelStringW temp = CreateTempFile(CQelStringW(u"pre/x"));
    ASSERT_FALSE(temp.IsEmpty());
    const std::string tempPath = QelUtf16ToUtf8(U(temp));
    EXPECT_EQ(tempPath.rfind(QelTempFolder() + "/pre_x", 0), 0u);
    unlink(tempPath.c_str());
}

TEST(Utilities, StreamDataFilesAndResources)
{
    using namespace Qel::Shape;
    const BYTE bytes[] = {'d', 'a', 't', 'a'};
    StreamDataPtr a = CreateStreamDataFromBytes(bytes, 4);
    const CQelStringW path = W(QelTempFolder() + "/stream.bin");
    ASSERT_TRUE(SaveStreamDataToFile(a, path));
    StreamDataPtr loaded = LoadStreamDataFromFile(path);
    ASSERT_FALSE(loaded.IsEmpty());
    // Compares the contents: the loaded data is a different object from the saved one.
    EXPECT_TRUE(*loaded == *a);
    unlink(QelUtf16ToUtf8(U(path)).c_str());
    EXPECT_FALSE(SaveStreamDataToFile(StreamDataPtr(), path));

    HMODULE m = QelRegisterModule(u"streamres.dll");
    QelRegisterResourceData(m, u"XML_BINARY", MAKEINTRESOURCEW(101), "xyz", 3);
    LibraryHandle lib;
    // The module is registered under its bare name, but loading it needs a path; the file name at
    // the end of the path then finds it.
    EXPECT_FALSE(lib.Load(CQelStringW(u"streamres.dll")));
    ASSERT_TRUE(lib.Load(CQelStringW(u"/lib/streamres.dll")));
    StreamDataPtr res = LoadResourceData(u"XML_BINARY", MAKEINTRESOURCEW(101), lib);
    ASSERT_FALSE(res.IsEmpty());
    EXPECT_EQ(res->GetSize(), 3u);
    // An unknown resource id and a library that was never loaded both give an empty handle instead
    // of an error.
    EXPECT_TRUE(LoadResourceData(u"XML_BINARY", MAKEINTRESOURCEW(102), lib).IsEmpty());
    EXPECT_TRUE(LoadResourceData(u"XML_BINARY", MAKEINTRESOURCEW(101), LibraryHandle()).IsEmpty());
}

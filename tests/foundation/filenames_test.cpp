/*
 * Checks the path helpers in two groups. The first works on text alone: taking paths apart,
 * joining them, cutting out tokens and telling file kinds by extension. The second touches the
 * real system: free space, folder creation, file locks, temporary files and the program's own
 * folders. Tests of the second group write below fresh temporary folders, and one of them changes
 * an environment variable for a while and puts it back. The small helpers at the top convert
 * between the string class and standard strings, so that results compare by content.
 */
#include "foundation/file/compoundfile.h"
#include "foundation/file/filenames.h"

#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/tempfile.h"
#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies by length instead of stopping at the first NUL, so a stray NUL inside a result would make
// the comparison fail.
std::u16string u(const CQelStringW& s)
{
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

CQelStringW w(const std::string& s)
{
    const std::u16string t = QelUtf8ToUtf16(s);
    return CQelStringW(t.data(), int(t.size()));
}

// A path that does not exist makes stat fail and counts as no folder, so the same helper serves to
// check for absence.
bool isFolder(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

TEST(FileNames, PathsAreTakenApartAtBothSeparators)
{
    struct Extension
    {
        const WCHAR* path;
        bool found;
        const WCHAR* ext;
    } extensions[] = {
        {u"C:\\a.b\\file", false, u""}, {u".profile", false, u""},      {u"dir/file.txt", true, u"txt"},
        {u"C:/x.y/z", false, u""},      {u"a.b/c.tar.gz", true, u"gz"}, {u"", false, u""},
    };
    // The output starts as "old", which shows that a path without an extension clears it and does
    // not leave the former text behind.
    for (const Extension& e : extensions) {
        SCOPED_TRACE(QelUtf16ToUtf8(e.path));
        CQelStringW out(u"old");
        EXPECT_EQ(GetFileExtension(e.path, out), e.found);
        EXPECT_EQ(u(out), e.ext);
    }

    // The extension of a file name alone, in both string kinds.
    const struct
    {
        const char* path;
        const char* ext;
        const char* lower;
    } names[] = {
        {"dir/Deck.PPTX", "PPTX", "pptx"},
        {"a.b/c.tar.gz", "gz", "gz"},
        {"a.b/file", "", ""},
        {"a.b\\file", "", ""},
        {"dir/.profile", "", ""},
        {"x/name.", "", ""},
        {"", "", ""},
        {"slide1.Png", "Png", "png"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.path);
        EXPECT_EQ(PathExtension(std::string_view(n.path)), n.ext);
        EXPECT_EQ(LowerPathExtension(std::string_view(n.path)), n.lower);
        // The view refers to a converted string that lives only until the end of this statement,
        // so the result is compared right here and not kept.
        EXPECT_EQ(PathExtension(std::u16string_view(QelUtf8ToUtf16(n.path))), QelUtf8ToUtf16(n.ext));
        EXPECT_EQ(LowerPathExtension(std::u16string_view(QelUtf8ToUtf16(n.path))), QelUtf8ToUtf16(n.lower));
    }

    CQelStringW p(u"C:\\a/b\\c.txt");
    StripToFileName(p);
    EXPECT_EQ(u(p), u"c.txt");
    p = u"C:\\a/b\\c.txt";
    // The folder part keeps its final separator, so folder and file name put together give the
    // whole path again.
    GetFolderPart(p);
    EXPECT_EQ(u(p), u"C:\\a/b\\");

    struct Replace
    {
        const WCHAR* path;
        // The text after the last dot of the file name is replaced, and a name without an
        // extension gets one appended. Dots in folder names and a leading dot are left alone.
        const WCHAR* result;
    } replaces[] = {{u"report", u"report.pdf"},
                    {u"report.old.txt", u"report.old.pdf"},
                    {u"dir.v2/report", u"dir.v2/report.pdf"},
                    {u".hidden", u".hidden.pdf"}};
    for (const Replace& r : replaces) {
        CQelStringW path(r.path);
        ReplaceFileExtension(path, CQelStringW(u"pdf"));
        EXPECT_EQ(u(path), r.result);
    }

    struct Join
    {
        const WCHAR* base;
        const WCHAR* relative;
        // The joint has exactly one separator, in the style the base already uses: "C:\a" takes a
        // backslash, "a/b" a slash. A leading backslash in the second part does not make it
        // absolute, while a drive or a leading slash replaces the base.
        const WCHAR* result;
    } joins[] = {
        {u"C:\\a\\", u"\\b", u"C:\\a\\b"},
        {u"C:\\a", u"b", u"C:\\a\\b"},
        {u"a/b", u"c", u"a/b/c"},
        {u"a/b", u"D:\\x", u"D:\\x"},
        {u"/home/u", u"/etc/x", u"/etc/x"}, // a leading '/' is absolute
        {u"", u"x", u"x"},
        {u"a", u"", u"a"},
        {u"a/", u"b", u"a/b"},
    };
    for (const Join& j : joins) {
        CQelStringW base(j.base);
        JoinPath(base, CQelStringW(j.relative));
        EXPECT_EQ(u(base), j.result) << QelUtf16ToUtf8(j.base) << " + " << QelUtf16ToUtf8(j.relative);
    }

    CQelStringW name;
    const CQelStringW media(u"C:\\Temp\\media\\a.png");
    GetContainingFolderName(media, name);
    EXPECT_EQ(u(name), u"media");
    EXPECT_EQ(u(media), u"C:\\Temp\\media\\a.png");
    GetContainingFolderName(CQelStringW(u"media/a.png"), name);
    EXPECT_EQ(u(name), u"media");
    // A bare file name has no folder, and the "media" from the call before must be cleared.
    GetContainingFolderName(CQelStringW(u"a.png"), name);
    EXPECT_EQ(u(name), u"");
}

TEST(FileNames, DotExtensionAndFolderOfAPath)
{
    struct Case
    {
        const char16_t *path, *dotExtension, *folder;
    };
    // Unlike GetFileExtension, this one keeps the dot, and it takes ".profile" whole as an
    // extension and "a." as ".". The two are not interchangeable.
    const Case cases[] = {
        {u"/x/pic.tar.gz", u".gz", u"/x/"},
        {u"/x.d/file", u"", u"/x.d/"},
        {u"name.png", u".png", u""},
        {u".profile", u".profile", u""},
        {u"C:\\dir\\a.b", u".b", u"C:\\dir\\"},
        {u"/mixed\\dir/a.", u".", u"/mixed\\dir/"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QelUtf16ToUtf8(c.path));
        EXPECT_EQ(PathDotExtension(c.path), c.dotExtension);
        EXPECT_EQ(PathFolder(c.path), c.folder);
    }
}

TEST(FileNames, SlicesAndTokens)
{
    const CQelStringW s(u"abcdef");
    CQelStringW out;
    AssignLeft(out, s, 2);
    EXPECT_EQ(u(out), u"ab");
    // Counts out of range are clamped: a negative one gives empty text, one beyond the length
    // gives the whole string.
    AssignRight(out, s, -1);
    EXPECT_EQ(u(out), u"");
    AssignRight(out, s, 99);
    EXPECT_EQ(u(out), u"abcdef");
    out = s;
    AssignLeft(out, out, 3); // in place
    EXPECT_EQ(u(out), u"abc");

    CQelStringW list(u"a,b,c"), head;
    ASSERT_TRUE(SplitFirstToken(list, head, u','));
    EXPECT_EQ(u(head), u"a");
    EXPECT_EQ(u(list), u"b,c");
    CQelStringW one(u"abc");
    // Without a separator the whole text is the token and the list becomes empty; the next call
    // then returns false. A loop can therefore run until false and still get the last token.
    ASSERT_TRUE(SplitFirstToken(one, head, u','));
    EXPECT_EQ(u(head), u"abc");
    EXPECT_TRUE(one.IsEmpty());
    EXPECT_FALSE(SplitFirstToken(one, head, u','));
    CQelStringA narrow("x;y"), narrowHead;
    ASSERT_TRUE(SplitFirstTokenA(narrow, narrowHead, ';'));
    EXPECT_STREQ(narrowHead.GetString(), "x");
    EXPECT_STREQ(narrow.GetString(), "y");
}

TEST(FileNames, KindsByExtension)
{
    EXPECT_EQ(GetImageFormatId(CQelStringW(u"PICTURE.JPEG")), 4);
    EXPECT_EQ(GetImageFormatId(CQelStringW(u"file")), -1);
    EXPECT_EQ(GetImageFormatId(CQelStringW(u"a/b.Emf")), 19);
    EXPECT_EQ(GetImageFormatId(CQelStringW(u"a.svgz")), -1);
    // These take a bare extension, not a path, and ignore letter case. Blanks are not trimmed, so
    // "pptx " is refused below.
    EXPECT_TRUE(IsNativeDocExtension(CQelStringW(u"TOLV")));
    EXPECT_TRUE(IsThemeExtension(CQelStringW(u"thmx")));
    EXPECT_TRUE(IsThemeExtension(CQelStringW(u"ZTheme")));
    EXPECT_FALSE(IsPptxExtension(CQelStringW(u"pptx ")));
    EXPECT_TRUE(IsPdfExtension(CQelStringW(u"PDF")));
}

TEST(FileNames, DiskSpaceKeepsAMarginOnFixedDisks)
{
    const ULONGLONG mib = 1 << 20;
    EXPECT_FALSE(DiskSpaceSuffices(2 * mib, 1, false));
    EXPECT_TRUE(DiskSpaceSuffices(2 * mib, 1, true));
    // The margin is 3 MiB on top of the wanted size, and the limit itself still passes; one byte
    // less fails. With the last argument true, 2 MiB were enough for one byte.
    EXPECT_TRUE(DiskSpaceSuffices(3 * mib + 10, 10, false));
    EXPECT_FALSE(DiskSpaceSuffices(3 * mib + 9, 10, false));
    EXPECT_TRUE(DiskSpaceSuffices(0xFFFFFFFFull + 3 * mib, 0xFFFFFFFFu, false)); // no 32-bit overflow
    ULONGLONG free = 0;
    EXPECT_TRUE(GetFreeDiskSpace(w(QelTempFolder()), free));
    EXPECT_GT(free, 0u);
    EXPECT_FALSE(GetFreeDiskSpace(CQelStringW(u"/nonexistent/folder"), free));
}

TEST(FileNames, FilesAndFolders)
{
    const std::string folder = QelCreateTempFolder("names");
    const std::string deep = folder + "/x/y/z";
    EXPECT_TRUE(CreateDirectoryTree(w(deep))); // made on the second attempt
    EXPECT_TRUE(isFolder(deep));
    // False therefore does not prove that the folder is missing. A caller that only needs it to
    // exist has to look for itself.
    EXPECT_FALSE(CreateDirectoryTree(w(deep))); // exists: the last attempt fails
    EXPECT_TRUE(CreateDirectoryTree(w(folder + "/x/new")));

    const std::string file = folder + "/doc.bin";
    // The unnamed stream closes at the end of this statement, so the test holds no handle of its
    // own when the lock checks run.
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileExistsA(file.c_str()));
    EXPECT_FALSE(FileExistsA(folder.c_str()));
    EXPECT_FALSE(FileExistsA(""));
    EXPECT_FALSE(IsFileLocked(w(file)));
    EXPECT_FALSE(IsFileLocked(w(folder)));
    CQelCompoundFile held;
    // Holding the file with exclusive sharing is what makes it count as locked; Close ends that.
    ASSERT_TRUE(
        held.Create(STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, QelUtf8ToUtf16(file).c_str()));
    EXPECT_TRUE(IsFileLocked(w(file)));
    held.Close();
    EXPECT_FALSE(IsFileLocked(w(file)));

    CQelStringW temp;
    // The call creates the file and does not merely pick a name, as the access check shows, so the
    // file has to be removed afterwards.
    ASSERT_TRUE(MakeTempFilePath(CQelStringW(u"pic"), temp));
    const std::string tempPath = QelUtf16ToUtf8(u(temp));
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(tempPath.rfind(QelTempFolder() + "/pic", 0), 0u);
    EXPECT_EQ(::access(tempPath.c_str(), F_OK), 0);
    EXPECT_TRUE(IsTempOrCachePath(temp));
    EXPECT_FALSE(IsTempOrCachePath(CQelStringW(u"/usr/share/a.png")));
    EXPECT_FALSE(IsTempOrCachePath(w(QelSystemTempFolder() + "x/a.png"))); // "/tmpx" is not "/tmp"
    ::unlink(tempPath.c_str());

    const WCHAR* t = GetTempFolder();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QelUtf16ToUtf8(t), QelTempFolder() + "/");
}

TEST(FileNames, ProgramFolders)
{
    const std::string data = QelCreateTempFolder("xdg");
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards saved
    // serves only to tell an unset variable from an empty one.
    const std::string restore = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    WCHAR buffer[MAX_PATH] = {};
    GetUserSharedFolder(buffer);
    EXPECT_EQ(QelUtf16ToUtf8(buffer), data + "/pellimore-viewer/USER/Shared80");
    // Asking for the folder also creates it: nothing else has made it below the new data folder.
    EXPECT_TRUE(isFolder(data + "/pellimore-viewer/USER/Shared80"));
    CQelStringW theme;
    GetUserDocThemeFolder(theme);
    EXPECT_EQ(QelUtf16ToUtf8(u(theme)), data + "/pellimore-viewer/USER/Shared80/DocTheme/");
    // Later tests in this process see the same environment. Only EXPECT checks stand between the
    // change and this point, since a failed ASSERT would leave the test before the old value is
    // back.
    if (saved)
        ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    CQelStringW suffix(u"x");
    GetLanguageSuffix(suffix); // the program's own module has no language in its name
    EXPECT_TRUE(suffix.IsEmpty());
    CQelStringW module;
    GetResourceModulePath(module);
    EXPECT_EQ(QelUtf16ToUtf8(u(module)).rfind(QelProgramFolder() + "/", 0), 0u);
    // No icons stand beside the tests: they come from the data folder.
    ASSERT_FALSE(isFolder(QelProgramFolder() + "/Icons"));
    CQelStringW icon;
    GetLocalizedIconPath(CQelStringW(u"a/b.png"), icon);
    EXPECT_EQ(QelUtf16ToUtf8(u(icon)), QelProgramDataFolder() + "/Icons/en/a/b.png");
    // Backslashes in the given name come out as slashes, so both spellings reach the same kind of
    // path.
    GetLocalizedIconPath(CQelStringW(u"Common\\x.png"), icon);
    EXPECT_EQ(QelUtf16ToUtf8(u(icon)), QelProgramDataFolder() + "/Icons/en/Common/x.png");
    CQelStringW dll;
    GetExtRuzuDllPath(dll);
    EXPECT_EQ(QelUtf16ToUtf8(u(dll)), QelProgramFolder() + "/QelExtRuzu.dll");
}

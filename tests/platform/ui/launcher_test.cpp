/*
 * Tests how link targets are opened, with the desktop and the user replaced by two recording
 * functions. The fixture installs both before each of its tests, clears the globals they write to
 * and makes a temporary folder for files. Each test passes targets to QelOpenLinkTarget and
 * compares the result code with the records, since an empty record shows that a refused target
 * went no further. Path resolution needs none of this and is tested on returned strings alone.
 */
#include "platform/ui/launcher.h"

#include "platform/base/paths.h"
#include "platform/base/tempfile.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace LauncherTest {

// The recording functions get no context argument, so their records are globals, which SetUp
// empties to keep one test's entries out of the next.
std::vector<std::string> g_opened;
std::vector<std::u16string> g_asked;
// The answer RecordAsk gives; a test has to set IDYES itself before a file can open.
int g_answer = IDNO;

int RecordOpen(const std::string& uri)
{
    g_opened.push_back(uri);
    return QEL_LINK_OPENED;
}

int RecordAsk(HWND, const WCHAR* question)
{
    g_asked.emplace_back(question);
    return g_answer;
}

class Launcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_opened.clear();
        g_asked.clear();
        g_answer = IDNO;
        QelSetUriOpener(&RecordOpen);
        QelSetLinkAsker(&RecordAsk);
        folder = QelCreateTempFolder("links");
        // A fatal failure here keeps gtest from running the test body, where an empty folder name
        // would turn "/notes.txt" into a file at the root.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        QelSetUriOpener(nullptr);
        QelSetLinkAsker(nullptr);
        // Files go first, because rmdir only removes an empty folder.
        for (const std::string& file : files)
            ::unlink(file.c_str());
        ::rmdir(folder.c_str());
    }
    // The temporary stream closes at the end of its statement, so the content is written before
    // the mode changes. The path is kept for TearDown to delete.
    std::string MakeFile(const std::string& name, const std::string& content, mode_t mode)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << content;
        ::chmod(path.c_str(), mode);
        files.push_back(path);
        return path;
    }
    std::string folder;
    std::vector<std::string> files;
};

// Only http, https and mailto reach the desktop, unchanged and whole; any
// other scheme, a malformed address and shell text are refused untouched.
TEST_F(Launcher, AddressesOfThreeSchemesOnly)
{
    // A well-formed address of another scheme is refused, while a known scheme with nothing after
    // it, or text with no scheme, is a bad target. Schemes match in either letter case.
    const struct
    {
        const char16_t* target;
        int result;
    } cases[] = {
        {u"http://example.org/a?b=1&c=2", QEL_LINK_OPENED},
        {u"HTTPS://example.org/x", QEL_LINK_OPENED},
        {u"mailto:someone@example.org?subject=Hi", QEL_LINK_OPENED},
        {u"mailto:", QEL_LINK_BAD_TARGET},
        {u"http://", QEL_LINK_BAD_TARGET},
        {u"http://example.org/a b; rm -rf ~", QEL_LINK_BAD_TARGET},
        {u"http://example.org/\n", QEL_LINK_BAD_TARGET},
        {u"javascript:alert(1)", QEL_LINK_REFUSED},
        {u"ftp://example.org/file", QEL_LINK_REFUSED},
        {u"smb://server/share", QEL_LINK_REFUSED},
        {u"; rm -rf /", QEL_LINK_BAD_TARGET},
        {u"http://;rm${IFS}-rf$(echo)/`id`", QEL_LINK_BAD_TARGET},
        {u"", QEL_LINK_BAD_TARGET},
    };
    for (const auto& c : cases) {
        g_opened.clear();
        const int result = QelOpenLinkTarget(nullptr, QelLinkKind::Address, c.target, nullptr);
        EXPECT_EQ(result, c.result) << std::string(c.target,
                                                   c.target + std::char_traits<char16_t>::length(c.target));
        EXPECT_EQ(g_opened.size(), c.result == QEL_LINK_OPENED ? 1u : 0u);
    }
    QelOpenLinkTarget(nullptr, QelLinkKind::Address, u"http://example.org/a?b=1&c=2", nullptr);
    EXPECT_EQ(g_opened.back(), "http://example.org/a?b=1&c=2");
    EXPECT_TRUE(g_asked.empty());
}

// A file opens only after a yes; no is the default, and a program, an
// executable file or a desktop entry are refused without asking.
TEST_F(Launcher, FilesAskFirstAndProgramsAreRefused)
{
    const std::string doc = MakeFile("notes.txt", "hello", 0600);
    const std::string exe = MakeFile("tool", "#!/bin/sh\necho hi\n", 0700);
    // Mode 0600 has no execute bit, so the refusal of this file cannot come from its permissions.
    const std::string entry = MakeFile("run.desktop", "[Desktop Entry]\nExec=sh\n", 0600);
    // Widens byte by byte, which is right only while the path is ASCII.
    const std::u16string base(folder.begin(), folder.end());

    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::File, u"notes.txt", base.c_str(), u"Open %s?"),
              QEL_LINK_DECLINED);
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0], u"Open " + std::u16string(doc.begin(), doc.end()) + u"?");
    EXPECT_TRUE(g_opened.empty());

    g_answer = IDYES;
    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::File, u".\\notes.txt", base.c_str()), QEL_LINK_OPENED);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], "file://" + doc);

    // The answer stays IDYES from here on, so the refusals below cannot be the user's no.
    g_asked.clear();
    g_opened.clear();
    const std::u16string exeWide(exe.begin(), exe.end());
    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::File, exeWide.c_str(), nullptr), QEL_LINK_REFUSED);
    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::File, u"run.desktop", base.c_str()), QEL_LINK_REFUSED);
    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::Program, exeWide.c_str(), nullptr), QEL_LINK_REFUSED);
    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::Program, u"/bin/sh", nullptr), QEL_LINK_REFUSED);
    const std::u16string fileUri = u"file://" + exeWide;
    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::Address, fileUri.c_str(), nullptr), QEL_LINK_REFUSED);
    EXPECT_TRUE(g_asked.empty());
    EXPECT_TRUE(g_opened.empty());

    // Missing files, relative paths without a folder and shell text are not
    // found; nothing is asked.
    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::File, u"notes.txt", nullptr), QEL_LINK_BAD_TARGET);
    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::File, u"; rm -rf ~", base.c_str()), QEL_LINK_NOT_FOUND);
    EXPECT_EQ(QelOpenLinkTarget(nullptr, QelLinkKind::File, u"missing.pptx", base.c_str()),
              QEL_LINK_NOT_FOUND);
    EXPECT_TRUE(g_asked.empty());
}

// Works on the text alone, so the folders need not exist. From /home/u/decks three ".." steps
// reach the root and the fourth stays there, leaving /etc/passwd. An empty result means there was
// no absolute folder to start from.
TEST(LauncherPaths, RelativeTargetsResolveByName)
{
    EXPECT_EQ(QelResolveLinkPath(u"../../../../etc/passwd", u"/home/u/decks"), "/etc/passwd");
    EXPECT_EQ(QelResolveLinkPath(u"..\\..\\..\\..\\x", u"/a/b"), "/x");
    EXPECT_EQ(QelResolveLinkPath(u"sub//./f.pptx", u"/a/"), "/a/sub/f.pptx");
    EXPECT_EQ(QelResolveLinkPath(u"f.pptx", nullptr), "");
    EXPECT_EQ(QelResolveLinkPath(u"f.pptx", u"relative"), "");
    EXPECT_EQ(QelResolveLinkPath(u"/abs/f", u"/ignored"), "/abs/f");
}

} // namespace LauncherTest

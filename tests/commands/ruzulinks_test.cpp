/*
 * Checks what happens when a hyperlink is followed: an address text is completed to a URI, a
 * target is opened, refused or put to the user, and failure codes and gallery sounds are looked
 * up. The RuzuLinks fixture installs RecordOpen and Answer as the opener and the asker, so a test
 * sees what would be launched or asked. Both are plain functions and report through globals; SetUp
 * resets the list, the count and the answer. The message and sound tests need no fixture.
 */
#include "commands/ruzulinks.h"

#include "document/shapes/hyperlinkactions.h"
#include "platform/base/tempfile.h"
#include "platform/ui/launcher.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace RuzuLinksTest {

std::vector<std::string> g_opened;
int g_questions = 0;
int g_answer = IDYES;
std::u16string g_lastQuestion;

// Reports success for any URI, so an entry in g_opened shows that the target was let through.
int RecordOpen(const std::string& uri)
{
    g_opened.push_back(uri);
    return QEL_LINK_OPENED;
}

// Copies the text, so the pointer need only be valid during the call. The copy is checked only
// after g_questions has been compared with the expected count.
int Answer(HWND, const WCHAR* question)
{
    ++g_questions;
    g_lastQuestion = question;
    return g_answer;
}

class RuzuLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        QelLoadProgramStringTable();
        g_opened.clear();
        g_questions = 0;
        g_answer = IDYES;
        QelSetUriOpener(&RecordOpen);
        QelSetLinkAsker(&Answer);
    }
    void TearDown() override
    {
        QelSetUriOpener(nullptr);
        QelSetLinkAsker(nullptr);
    }
};

TEST_F(RuzuLinks, AddressTextsBecomeUris)
{
    const struct
    {
        const char16_t* text;
        const char16_t* uri;
    } cases[] = {
        {u"example.org/page", u"http://example.org/page"},
        {u"www.example.org", u"http://www.example.org"},
        {u"ftp://files.example.org/a", u"ftp://files.example.org/a"},
        {u"someone@example.org", u"mailto:someone@example.org"},
        {u"mailto:someone@example.org", u"mailto:someone@example.org"},
        {u"; rm -rf ~", u"http://; rm -rf ~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZorHyperlinkAddress(c.text), CQelStringW(c.uri)) << int(c.text[0]);
}

// Hostile targets of the three kinds are refused or not found, even when the
// user would say yes, or the user is asked about the file they really name;
// nothing reaches the desktop. A plain address and a confirmed plain file
// open.
TEST_F(RuzuLinks, HostileTargetsAreRefused)
{
    const std::string folder = QelCreateTempFolder("deck");
    ASSERT_FALSE(folder.empty());
    const std::string tool = folder + "/tool.sh";
    // If the script is ever executed it leaves a file named ran, which the access check below
    // looks for. The temporary stream closes at the end of its statement, before chmod makes the
    // script executable.
    std::ofstream(tool) << "#!/bin/sh\ntouch " << folder << "/ran\n";
    ::chmod(tool.c_str(), 0700);
    const std::string notes = folder + "/notes.pdf";
    std::ofstream(notes) << "%PDF-1.4\n";
    // Widens the path byte by byte, which is right only while the folder name is plain ASCII.
    const CQelStringW base(std::u16string(folder.begin(), folder.end()).c_str());

    const struct
    {
        std::unique_ptr<IZorHyperlinkAction> action;
        int result;
    } hostile[] = {
        {std::make_unique<CZorHyperlinkTargetAction>(u"; rm -rf ~"), QEL_LINK_NOT_FOUND},
        {std::make_unique<CZorHyperlinkTargetAction>(u"javascript:alert(1)"), QEL_LINK_NOT_FOUND},
        {std::make_unique<CZorHyperlinkTargetAction>(u"smb://host/share"), QEL_LINK_REFUSED},
        {std::make_unique<CZorHyperlinkFileAction>(u"tool.sh"), QEL_LINK_REFUSED},
        {std::make_unique<CZorHyperlinkFileAction>(u"notes.pdf; rm -rf ~"), QEL_LINK_NOT_FOUND},
        {std::make_unique<CZorHyperlinkProgramAction>(u"tool.sh"), QEL_LINK_REFUSED},
        {std::make_unique<CZorHyperlinkProgramAction>(u"/bin/sh -c 'rm -rf ~'"), QEL_LINK_REFUSED},
    };
    for (const auto& c : hostile)
        EXPECT_EQ(ZorOpenHyperlinkTarget(*c.action, base), c.result);
    EXPECT_TRUE(g_opened.empty());
    // g_answer is still IDYES here, so a count of 0 shows that the results above were decided
    // without the user.
    EXPECT_EQ(g_questions, 0);
    EXPECT_NE(::access((folder + "/ran").c_str(), F_OK), 0);

    // A path out of the presentation's folder names its real target in the
    // question; no (the default) opens nothing.
    g_answer = IDNO;
    EXPECT_EQ(ZorOpenHyperlinkTarget(CZorHyperlinkFileAction(u"../../../../../../../../etc/passwd"), base),
              QEL_LINK_DECLINED);
    EXPECT_EQ(g_questions, 1);
    EXPECT_NE(g_lastQuestion.find(u"/etc/passwd?"), std::u16string::npos);
    EXPECT_TRUE(g_opened.empty());
    g_answer = IDYES;

    EXPECT_EQ(ZorOpenHyperlinkTarget(CZorHyperlinkTargetAction(u"www.example.org/a?b=1&c=2"), base),
              QEL_LINK_OPENED);
    EXPECT_EQ(ZorOpenHyperlinkTarget(CZorHyperlinkFileAction(u"notes.pdf"), base), QEL_LINK_OPENED);
    // One of these is the declined question above, so the web address and notes.pdf added just one
    // between them.
    EXPECT_EQ(g_questions, 2);
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[0], "http://www.example.org/a?b=1&c=2");
    EXPECT_EQ(g_opened[1], "file://" + notes);
    EXPECT_EQ(ZorOpenHyperlinkTarget(CZorHyperlinkNoAction(), base), 0);

    ::unlink(tool.c_str());
    ::unlink(notes.c_str());
    ::rmdir(folder.c_str());
}

TEST(RuzuLinkMessages, FailureCodesNameTheirTexts)
{
    // Several codes share a text, such as 2 and 3 with 9402. The codes 1 and 33 have none, which
    // is reported as 0.
    const std::pair<int, UINT> codes[] = {{0, 9401},  {8, 9401},  {2, 9402},  {3, 9402},  {11, 9403},
                                          {5, 9404},  {27, 9405}, {30, 9406}, {29, 9407}, {28, 9408},
                                          {32, 9409}, {31, 9410}, {26, 9411}, {1, 0},     {33, 0}};
    for (const auto& [code, id] : codes)
        EXPECT_EQ(ZorShellErrorStringId(code), id) << code;
}

} // namespace RuzuLinksTest

TEST(RuzuLinkSounds, AGallerySoundIsFoundByItsNameOnly)
{
    // The name finds the gallery's file whatever the path the record keeps;
    // a name the gallery lacks plays nothing.
    const HyperlinkSound chime(CQelStringW(u"elsewhere/other.wav"), CQelStringW(u"Chime"), 1);
    const CQelStringW path = GetHyperlinkSoundPath(chime, nullptr);
    const std::u16string text(path.GetString());
    // "/Chime.wav" has 10 characters; with a shorter path, size() - 10 would wrap round and substr
    // would throw.
    ASSERT_GE(text.size(), 10u);
    EXPECT_EQ(text.substr(text.size() - 10), u"/Chime.wav");
    // The path has the gallery file's name on purpose: the empty result shows that it is no
    // fallback when the sound's name is not found.
    const HyperlinkSound missing(CQelStringW(u"Chime.wav"), CQelStringW(u"Applause"), 1);
    EXPECT_TRUE(GetHyperlinkSoundPath(missing, nullptr).IsEmpty());
    // Without the gallery flag the record's own path is the file.
    const HyperlinkSound linked(CQelStringW(u"/sounds/own.wav"), CQelStringW(u"Chime"), 0);
    EXPECT_EQ(std::u16string(GetHyperlinkSoundPath(linked, nullptr).GetString()), u"/sounds/own.wav");
}

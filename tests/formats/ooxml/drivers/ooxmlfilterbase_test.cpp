/*
 * Tests helpers of the OOXML filter base directly, and opens encrypted packages from detection to
 * loaded slides through the filter manager. For the second kind the fixture writes a plain deck
 * and encrypts it under a chosen password; Open then detects, imports and loads it, and gathers
 * the outcome and the messages in one result. The engine's frame command plays the password dialog
 * by setting a password on the document being opened, which m_opening points to while Open runs.
 * The engine's command record grows over a whole test, so it has to be cleared before asks are
 * counted afresh.
 */
#include "formats/ooxml/drivers/ooxmlfilterbase.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "formats/engine/optionkeys.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/package/encryptedpackage.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/ui/ui.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/package/testreaders.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/support/messageboxes.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace FilterItemBaseTest {

using namespace FormatsTest;

// The string is a temporary: W(x).c_str() may be passed to a call but not kept beyond that
// statement.
std::u16string W(const std::string& text)
{
    return QelUtf8ToUtf16(text);
}

TEST(FilterItemBase, PicturesAreSavedAtTheResolutionTheSettingsChoose)
{
    // An empty optional means the option is not put into the settings at all, which differs from
    // an option present with the value 0.
    struct Case
    {
        std::optional<LONG> compress;
        std::optional<LONG> choice;
        float dpi;
    };
    // With compression on, choices 0 to 3 each give a resolution; 7 and -1 lie outside that range
    // and give 0, as does compression being off or absent.
    const Case cases[] = {
        {std::nullopt, 2, 0.0f}, // no compression setting
        {0, 0, 0.0f},            // compression off
        {1, 0, 300.0f},
        {1, 1, 200.0f},
        {1, 2, 150.0f},
        {1, 3, 96.0f},
        {1, 7, 0.0f},
        {1, -1, 0.0f},
        {1, std::nullopt, 200.0f}, // an unreadable choice counts as 1
    };
    for (const Case& c : cases) {
        // A new engine for each case starts without options left by the case before. It also ends
        // with the pass, which the check after the loop relies on.
        TestEngine engine;
        // Tests whether a value is present, not whether it is nonzero, so a compression of 0 is
        // still stored.
        if (c.compress) engine.options.push_back({kOptionGroupFile, ZorFileOption::Resolution, *c.compress});
        if (c.choice) engine.options.push_back({kOptionGroupFile, ZorFileOption::ResolutionValue, *c.choice});
        // In the failure text -99 marks an option that was not set.
        EXPECT_EQ(CZorFilterItemOOXMLBase::GetPictureResolution(), c.dpi)
            << (c.compress ? *c.compress : -99) << "/" << (c.choice ? *c.choice : -99);
    }
    // Without an engine (and its settings) pictures are kept as they are.
    EXPECT_EQ(CZorFilterItemOOXMLBase::GetPictureResolution(), 0.0f);
}

TEST(FilterItemBase, FolderSizesCountEveryFileButNoFolderWhoseNameStartsWithADot)
{
    OOXMLTest::TempDir dir;
    const std::filesystem::path root = dir.File("tree");
    std::filesystem::create_directories(root / "sub" / "deeper");
    std::filesystem::create_directories(root / ".cache");
    std::filesystem::create_directories(root / "sub" / ".git");
    // A fatal assertion in a lambda leaves only the lambda, so a failed write is reported but the
    // test goes on.
    const auto write = [](const std::filesystem::path& path, size_t size) {
        ASSERT_TRUE(OOXMLTest::WriteFile(path.string(), std::string(size, 'x')));
    };
    write(root / "a.xml", 10);
    write(root / ".rels", 5); // a file of a dot name still counts
    write(root / "sub" / "b.png", 20);
    write(root / "sub" / "deeper" / "c.emf", 300);
    write(root / ".cache" / "skipped", 1000);
    write(root / "sub" / ".git" / "skipped", 2000);
    // A link is not followed into what it names.
    std::filesystem::create_symlink(root / "sub", root / "link");

    // 10 + 5 + 20 + 300 = 335. The sizes tell a mistake apart: counting .cache would add 1000,
    // .git 2000, and following the link another 320.
    EXPECT_EQ(CZorFilterItemOOXMLBase::GetFolderSize(W(root.string()).c_str()), 335u);
    // 20 + 300 = 320, with the .git folder inside left out again.
    EXPECT_EQ(CZorFilterItemOOXMLBase::GetFolderSize(W((root / "sub").string()).c_str()), 320u);
    // A missing folder and a null path both count as empty.
    EXPECT_EQ(CZorFilterItemOOXMLBase::GetFolderSize(W(dir.File("missing")).c_str()), 0u);
    EXPECT_EQ(CZorFilterItemOOXMLBase::GetFolderSize(nullptr), 0u);
}

TEST(FilterItemBase, WorkFolderNamesAreNewFoldersOfTheTemporaryFolderLeftUnmade)
{
    const std::string temp = QelTempFolder();
    ASSERT_FALSE(temp.empty());
    for (int i = 0; i < 20; ++i) {
        const std::string path = QelUtf16ToUtf8(CZorFilterItemOOXMLBase::MakeWorkFolderPath().GetString());
        // One slash and four characters follow the temporary folder. Fatal, because substr below
        // throws when its start lies beyond the end of the string.
        ASSERT_EQ(path.size(), temp.size() + 5) << path;
        EXPECT_EQ(path.substr(0, temp.size() + 1), temp + "/");
        const std::string name = path.substr(temp.size() + 1);
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return std::isxdigit(c) != 0; }))
            << name;
        // Only the name is handed out; creating the folder is left to the caller.
        EXPECT_FALSE(std::filesystem::is_directory(path)) << path;
    }
}

class EncryptedDetectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before a package is opened, so that a message box does not wait for a person to
        // close it.
        QelUiSetHeadless(true);
        m_plain = m_dir.File("plain.pptx");
        ASSERT_TRUE(OOXMLTest::WriteZip(m_plain, RichDeck(true)));
    }
    // Encrypts whatever m_plain holds at the time of the call, so a test with its own deck must
    // write it there first. The path is returned even if encryption failed, since EXPECT does not
    // leave the function.
    std::string Encrypted(const char* name, const char16_t* password)
    {
        const std::string path = m_dir.File(name);
        EXPECT_EQ(EncryptPackageFile(W(path).c_str(), password, W(m_plain).c_str()), kCodecOk);
        return path;
    }
    // Detects and reads the file through the filter manager; the answer of
    // each step, and the message boxes shown.
    struct Opened
    {
        bool detected = false;
        bool read = false;
        int boxes = 0;
        // Stays 0 unless the read succeeded and the document has a presentation.
        size_t slides = 0;
        std::string said; // the messages' texts
    };
    // The password dialog answers OK with each of the passwords in turn,
    // then Cancel.
    void TypePasswords(std::vector<std::u16string> passwords)
    {
        // The list and the position are kept inside the function, so each ask moves on by one.
        // With two passwords the first two asks return 1 and the third returns 0, which is Cancel.
        // Calling TypePasswords again starts from a new list.
        m_engine.frameCommand = [this, passwords, next = size_t(0)](int) mutable {
            if (next >= passwords.size() || !m_opening) return 0;
            m_opening->SetOpenPassword(passwords[next++].c_str());
            return 1;
        };
    }
    // Counts the asks since the commands were last cleared, not those of the latest Open.
    size_t PasswordAsks() const
    {
        return size_t(
            std::count(m_engine.commands.begin(), m_engine.commands.end(), kZorOpenPasswordCommand));
    }
    // Borrowed from the document local to Open, and null outside it, so the dialog function cannot
    // reach a document that is gone.
    CZorDocument* m_opening = nullptr;
    Opened Open(const std::string& path, const char16_t* password)
    {
        Opened result;
        CZorDocumentPtr document = CreateDocument();
        m_opening = document.get();
        CZorFilterManager manager;
        WCHAR name[32] = {};
        // Starts before detection, because a package can already be refused there with a message.
        testing::internal::CaptureStderr();
        result.detected = manager.DetectFormat(W(path).c_str(), name) != 0;
        if (result.detected) {
            TestMarker marker(document.get());
            manager.SetDocumentPassword(password);
            result.read = manager.ImportEx(&marker, W(path).c_str(), name, nullptr, 0) != 0;
            manager.SetDocumentPassword(u"");
            // Every slide read, as a person who looks at each does.
            if (result.read && document->GetPresentation())
                for (UINT i = 0; i < document->GetSlideCount(); ++i)
                    if (const auto slide = document->GetSlideAt(i); slide.Get()) slide->EnsureLoaded();
        }
        // Ends after the slides are loaded, so messages that come up only when a slide is read are
        // included.
        result.said = testing::internal::GetCapturedStderr();
        result.boxes = QelTest::CountMessageBoxes(result.said);
        m_opening = nullptr;
        // The document ends with this function, so the count has to be taken here.
        if (result.read && document->GetPresentation())
            result.slides = document->GetPresentation()->GetSlides().GetCount();
        return result;
    }
    bool AskedForThePassword() const
    {
        return std::count(m_engine.commands.begin(), m_engine.commands.end(), kZorOpenPasswordCommand) > 0;
    }

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    TestReaders m_readers;
    std::string m_plain;
};

TEST_F(EncryptedDetectionTest, APackageOfTheDefaultPasswordIsRefusedWithOneMessageAndTheErrorTold)
{
    const Opened opened = Open(Encrypted("default.pptx", kDefaultPackagePassword), u"");
    // The refusal comes at detection: Open skips the import for an undetected file, so the message
    // and the reported error both stem from DetectFormat.
    EXPECT_FALSE(opened.detected);
    EXPECT_EQ(opened.boxes, 1);
    EXPECT_EQ(m_engine.errorReported, 1);
    EXPECT_FALSE(AskedForThePassword());
}

TEST_F(EncryptedDetectionTest, AGivenPasswordIsUsedWithoutAskingAndWithoutOneThePasswordCommandAsks)
{
    const std::string locked = Encrypted("locked.pptx", u"secret");
    const Opened given = Open(locked, u"secret");
    EXPECT_TRUE(given.read);
    EXPECT_EQ(given.slides, 3u);
    // Has to be checked before the second open, whose ask stays in the same record.
    EXPECT_FALSE(AskedForThePassword());

    m_engine.frameCommand = [](int) { return 0; }; // the dialog cancelled
    const Opened cancelled = Open(locked, u"");
    // Detection succeeds without the password; a cancelled dialog shows only in the read.
    EXPECT_TRUE(cancelled.detected);
    EXPECT_FALSE(cancelled.read);
    EXPECT_TRUE(AskedForThePassword());
}

TEST_F(EncryptedDetectionTest, AWrongTypedPasswordIsSaidWithTheFileAndAskedForAgain)
{
    const std::string locked = Encrypted("locked.pptx", u"secret");
    TypePasswords({u"wrong", u"secret"});
    const Opened retried = Open(locked, u"");
    EXPECT_TRUE(retried.read);
    EXPECT_EQ(retried.slides, 3u);
    // Two asks but one box: the wrong password is reported, and the right one then opens the file
    // silently.
    EXPECT_EQ(PasswordAsks(), 2u);
    EXPECT_EQ(retried.boxes, 1);
    EXPECT_NE(retried.said.find("not correct: it does not open " + locked), std::string::npos)
        << retried.said;

    // Wrong, then the dialog cancelled: the open ends after the second ask.
    m_engine.commands.clear();
    // One password only, so the second ask finds the list used up and answers Cancel, which makes
    // two asks in all.
    TypePasswords({u"wrong"});
    const Opened cancelled = Open(locked, u"");
    EXPECT_FALSE(cancelled.read);
    EXPECT_EQ(PasswordAsks(), 2u);

    // A password the caller gave is not asked for again: one message names
    // the file.
    m_engine.commands.clear();
    const Opened given = Open(locked, u"wrong");
    EXPECT_FALSE(given.read);
    EXPECT_EQ(PasswordAsks(), 0u);
    EXPECT_EQ(given.boxes, 1);
    EXPECT_NE(given.said.find("The file " + locked + " cannot be opened: the password is not correct"),
              std::string::npos)
        << given.said;
}

TEST_F(EncryptedDetectionTest, APartLeftOutOfAProtectedFileIsSaidOfTheFileNotOfItsDecryptedCopy)
{
    std::vector<Entry> deck = RichDeck(true);
    // A second opening bracket inside the tag makes the slide's XML malformed, while the other
    // parts stay readable.
    ReplaceInEntry(deck, "ppt/slides/slide3.xml", "<p:cSld", "<p:cSld <");
    // Must come before Encrypted, which takes its content from this file.
    ASSERT_TRUE(OOXMLTest::WriteZip(m_plain, deck));
    const std::string locked = Encrypted("damaged.pptx", u"secret");
    const Opened opened = Open(locked, u"secret");
    // One damaged slide does not fail the open; it is only named in the message checked next.
    EXPECT_TRUE(opened.read);
    EXPECT_NE(opened.said.find("Some parts of " + locked + " could not be read"), std::string::npos)
        << opened.said;
    EXPECT_EQ(opened.said.find("~X"), std::string::npos) << opened.said;
}

} // namespace FilterItemBaseTest

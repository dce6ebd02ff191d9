// The open road reads a file through one opened source: a presentation, a
// theme and one of the program's own packages are each opened exactly once
// from the detection of their format to the end of their import, and files
// the road cannot read are refused with a message, never half opened.
#include "apptestsupport.h"

#include "app/files/docload.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "formats/ooxml/package/encryptedpackage.h"
#include "platform/base/convert.h"
#include "tests/formats/packagefixtures.h"
#include "tests/support/messageboxes.h"

#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace DocLoadTest {

using namespace FormatsTest;

// Counts the opens of one file, by whatever name or road: the kernel
// reports each open of the file to a watch on it. Reads and closes are
// watched as well: the kernel merges two identical reports in a row, so two
// opens count apart whenever the file is read or closed between them (as
// every reader of the road does).
class OpenCounter
{
public:
    explicit OpenCounter(const std::string& path)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0) m_watch = ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    bool Watching() const { return m_fd >= 0 && m_watch >= 0; }
    // The opens reported since the watch began.
    int Opens()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN) ++m_opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_opens;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
    int m_opens = 0;
};

// How many message boxes the captured output shows.
int MessageBoxes(const std::string& output)
{
    return QelTest::CountMessageBoxes(output);
}

class DocLoad : public StartedViewer
{
protected:
    // Opens the file as the open road does; the document's face or null,
    // and the message boxes shown on the way.
    IZorDocument* Open(const std::string& path, std::string* messages = nullptr,
                       const char16_t* password = u"")
    {
        testing::internal::CaptureStderr();
        IZorDocument* face = OpenNativeDocument(QelUtf8ToUtf16(path).c_str(), password);
        const std::string err = testing::internal::GetCapturedStderr();
        if (messages) *messages = err;
        return face;
    }
};

// A presentation, a theme, one of the program's own packages and a
// presentation protected with a password (whose compound file is read from
// a private copy of the opened file).
TEST_F(DocLoad, APresentationAThemeAndANativePackageAreEachOpenedOnce)
{
    const std::string deck = folder + "/deck.pptx", native = folder + "/deck.tolv",
                      theme = folder + "/look.thmx", locked = folder + "/locked.pptx";
    std::filesystem::copy_file(QEL_SAMPLES_DIR "/welcome.pptx", deck);
    std::filesystem::copy_file(QEL_SAMPLES_DIR "/welcome.pptx", native);
    ASSERT_TRUE(OOXMLTest::WriteZip(theme, ThemeManagerPackage()));
    ASSERT_EQ(EncryptPackageFile(QelUtf8ToUtf16(locked).c_str(), u"secret", QelUtf8ToUtf16(deck).c_str()),
              kCodecOk);
    // Each twice: the second open follows a detection that remembers the
    // item of the first.
    for (const std::string& path : {deck, native, theme, locked, theme, deck, locked, native}) {
        OpenCounter counter(path);
        ASSERT_TRUE(counter.Watching()) << path;
        IZorDocument* face = Open(path, nullptr, path == locked ? u"secret" : u"");
        ASSERT_NE(face, nullptr) << path;
        CZorDocument* document = face->GetDocument();
        ASSERT_NE(document->GetPresentation(), nullptr) << path;
        if (path == theme)
            EXPECT_GT(document->GetPresentation()->GetMasters().GetCount(), 0u);
        else
            EXPECT_GT(document->GetPresentation()->GetSlides().GetCount(), 0u);
        face->Release();
        EXPECT_EQ(counter.Opens(), 1) << path;
    }
}

// Files the road cannot read: each is refused with its message, no document
// comes back, and the file is opened once even on the way to the refusal.
TEST_F(DocLoad, FilesThatCannotBeReadAreRefusedWithTheirReason)
{
    const std::string sample = OOXMLTest::ReadFile(QEL_SAMPLES_DIR "/welcome.pptx");
    ASSERT_GT(sample.size(), 1000u);
    std::vector<Entry> entries;
    ASSERT_TRUE(OOXMLTest::ReadZip(QEL_SAMPLES_DIR "/welcome.pptx", entries));
    AddPart(entries, "ppt/presentation.xml",
            "application/vnd.openxmlformats-officedocument.presentationml."
            "presentation.main+xml",
            "no XML at all");
    const std::string brokenPath = folder + "/broken.zip";
    ASSERT_TRUE(OOXMLTest::WriteZip(brokenPath, entries));
    const std::string brokenDeck = OOXMLTest::ReadFile(brokenPath);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty.pptx", "", "cannot be opened: it is empty"},
        {"empty.tolv", "", "cannot be opened: it is empty"},
        {"text.pptx", "plain words, no package", "not a presentation"},
        // A zip archive's first bytes and nothing readable behind them.
        {"damaged.pptx", "PK\x03\x04" + std::string(200, 'x'), "damaged"},
        {"damaged.tolv", "PK\x03\x04" + std::string(200, 'x'), "damaged"},
        // The first half of a deck: its index is gone.
        {"cut.pptx", sample.substr(0, sample.size() / 2), "damaged"},
        {"cut.thmx", sample.substr(0, sample.size() / 2), "damaged"},
        // A whole index whose presentation part is no XML: the probe takes
        // it, the import cannot read it and tells so.
        {"broken.pptx", brokenDeck, "could not be read"},
        {"broken.tolv", brokenDeck, "could not be read"},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "/" + c.name;
        ASSERT_TRUE(OOXMLTest::WriteFile(path, c.bytes));
        OpenCounter counter(path);
        std::string messages;
        EXPECT_EQ(Open(path, &messages), nullptr) << c.name;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
        EXPECT_EQ(MessageBoxes(messages), 1) << c.name << ": " << messages;
        EXPECT_EQ(counter.Opens(), 1) << c.name;
    }
    std::string messages;
    EXPECT_EQ(Open(folder + "/missing.pptx", &messages), nullptr);
    EXPECT_NE(messages.find("not a presentation"), std::string::npos) << messages;
}

// Encrypted files the road cannot read: one message each, naming the file
// and the reason (an encryption it does not read; a package that, once
// decrypted, holds no presentation; a password it cannot ask for).
TEST_F(DocLoad, AnEncryptedFileItCannotReadIsNamedOnceWithTheReason)
{
    const std::string odd = folder + "/odd.pptx";
    ASSERT_TRUE(WriteCompoundFile(
        odd, {{"EncryptionInfo", std::string(8, '\0')}, {"EncryptedPackage", std::string(16, '\0')}}));
    const std::string plainLetter = folder + "/plain-letter.docx", letter = folder + "/letter.docx";
    ASSERT_TRUE(OOXMLTest::WriteZip(
        plainLetter,
        PresentationOfKind(
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")));
    ASSERT_EQ(
        EncryptPackageFile(QelUtf8ToUtf16(letter).c_str(), u"secret", QelUtf8ToUtf16(plainLetter).c_str()),
        kCodecOk);
    const struct
    {
        std::string path;
        const char16_t* password;
        const char* reason;
    } cases[] = {
        {odd, u"", "encryption"},
        {letter, u"secret", "not a presentation"},
        {letter, u"", "cannot be asked for without a display"},
    };
    for (const auto& c : cases) {
        std::string messages;
        EXPECT_EQ(Open(c.path, &messages, c.password), nullptr) << c.path;
        EXPECT_EQ(MessageBoxes(messages), 1) << c.path << ": " << messages;
        EXPECT_NE(messages.find(c.path), std::string::npos) << messages;
        EXPECT_NE(messages.find(c.reason), std::string::npos) << messages;
    }
}

} // namespace DocLoadTest

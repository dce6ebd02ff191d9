/*
 * Opens, saves and reopens real packages to check that the package items keep the slides, the
 * document kind, the encryption and the pages that were never read. Most tests write a deck into a
 * temporary folder, load it into a document through a marker, export it, and inspect the new file
 * both as a zip and as a reopened document. Unread pages are the delicate part: they stay pending
 * and are fetched later, so their source must remain readable after a save. The PDF, theme,
 * OpenDocument and native items are called directly, without the filter manager.
 */
#include "formats/filter/packageitems.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "formats/filter/filtermanager.h"
#include "formats/filter/slideitem.h"
#include "formats/ooxml/package/encryptedpackage.h"
#include "ooxml/filesource.h"
#include "ooxml/sdinfo.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/ui/ui.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/package/testreaders.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/support/messageboxes.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

using namespace FormatsTest;

std::u16string Wide(const std::string& text)
{
    return QelUtf8ToUtf16(text);
}

// The deck with its main part of another kind.
std::vector<Entry> DeckOfKind(const char* mainContentType)
{
    std::vector<Entry> deck = RichDeck(true);
    // Only the main part's content type changes, so the three kinds of deck hold the same slides
    // and differ in nothing but what they claim to be.
    ReplaceInEntry(deck, "[Content_Types].xml", kPresentationMain, mainContentType);
    return deck;
}

// Gives 0 when the file's information cannot be read, so a broken file fails the comparison with
// the expected kind.
int DocTypeOf(const std::string& path)
{
    sd::CSDInfo info;
    return GetSDDocInfo(Wide(path).c_str(), &info) ? info.docType : 0;
}

// The converter's work folders and converted packages in the program's
// private temporary folder.
size_t ConversionLeftovers()
{
    size_t n = 0;
    // With the error code a folder that does not exist yet gives an empty walk, and so a count of
    // 0, instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(QelTempFolder(), error)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        if (name.rfind("convert", 0) == 0 || name.rfind("_odp", 0) == 0) ++n;
    }
    return n;
}

// Sets PATH for its lifetime.
class ScopedPath
{
public:
    explicit ScopedPath(const std::string& value)
    {
        // The old value is copied before PATH is changed, because the pointer from getenv may not
        // survive the setenv call.
        if (const char* old = std::getenv("PATH")) m_old = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", m_old.c_str(), 1); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::string m_old;
};

class PackageItemsTest : public ::testing::Test
{
protected:
    // Headless mode keeps a message box from waiting for a user; the tests look for its text on
    // stderr instead.
    void SetUp() override { QelUiSetHeadless(true); }
    // Opens the file through the filter manager into a new document.
    CZorDocumentPtr Open(const std::string& path, const char16_t* password = u"",
                         std::string* format = nullptr)
    {
        CZorDocumentPtr document = CreateDocument();
        CZorFilterManager manager;
        WCHAR name[32] = {};
        // A null document stands for both failures, no format detected and a failed import, so
        // callers need only test the pointer.
        if (!manager.DetectFormat(Wide(path).c_str(), name)) return CZorDocumentPtr(nullptr, nullptr);
        if (format) *format = QelUtf16ToUtf8(name);
        TestMarker marker(document.get());
        manager.SetDocumentPassword(password);
        const int read = manager.ImportEx(&marker, Wide(path).c_str(), name, nullptr, 0);
        // The password is cleared before the result is looked at, so that it happens after a
        // failed import too.
        manager.SetDocumentPassword(u"");
        if (!read) return CZorDocumentPtr(nullptr, nullptr);
        return document;
    }
    int Save(CZorDocument* document, const std::string& path, const char16_t* format)
    {
        CZorFilterManager manager;
        TestMarker marker(document);
        return manager.Export(&marker, Wide(path).c_str(), format, nullptr);
    }

    // Declared first and so destroyed last: the folder and its files outlive the engine and the
    // readers.
    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    TestReaders m_readers;
};

TEST_F(PackageItemsTest, PresentationsTemplatesAndShowsOpenAndSaveBackWithUnreadPagesCarriedOver)
{
    struct Case
    {
        const char* file;
        const char* mainType;
        const char* format;
        int docType;
    };
    const Case cases[] = {
        {"deck.pptx", kPresentationMain, "PPTX", sd::SD_DOCTYPE_PRESENTATION},
        {"deck.ppsx", kShowMain, "PPSX", sd::SD_DOCTYPE_SHOW},
        {"deck.potx", kTemplateMain, "POTX", sd::SD_DOCTYPE_TEMPLATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<Entry> source = DeckOfKind(c.mainType);
        const std::string path = m_dir.File(c.file);
        ASSERT_TRUE(OOXMLTest::WriteZip(path, source));
        std::string format;
        CZorDocumentPtr document = Open(path, u"", &format);
        ASSERT_TRUE(document);
        EXPECT_EQ(format, c.format);
        PresentationModel* presentation = document->GetPresentation();
        ASSERT_EQ(presentation->GetSlides().GetCount(), 3u);
        // The third slide has not been read yet, which makes it the sample for pages that are
        // carried over.
        EXPECT_TRUE(presentation->GetSlides().GetAt(2)->IsPending());

        const std::string saved = m_dir.File(std::string("saved-") + c.file);
        // Drops the values reported while opening, so the last one checked below comes from the
        // save.
        m_engine.progress.clear();
        ASSERT_EQ(Save(document.get(), saved, Wide(c.format).c_str()), 1);
        EXPECT_EQ(m_engine.progress.back(), 100);
        EXPECT_EQ(DocTypeOf(saved), c.docType);
        std::vector<Entry> written;
        ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
        // The slide's data is the same before and after: an unread page is copied as it is, not
        // parsed and written anew.
        EXPECT_EQ(EntryData(written, "ppt/slides/slide3.xml"), EntryData(source, "ppt/slides/slide3.xml"));
        // Saving must not load the page as a side effect.
        EXPECT_TRUE(presentation->GetSlides().GetAt(2)->IsPending());

        CZorDocumentPtr reopened = Open(saved);
        ASSERT_TRUE(reopened);
        ASSERT_EQ(reopened->GetPresentation()->GetSlides().GetCount(), 3u);
        // Now the page is read from the saved package, which shows that the copied data is usable
        // and not merely equal.
        EXPECT_EQ(reopened->GetPresentation()->GetSlides().GetAt(2)->EnsureLoaded(), kPageLoadRead);
    }
}

TEST_F(PackageItemsTest, APasswordProtectedPackageOpensWithItsPasswordAndSavesEncryptedAgain)
{
    const std::string plain = m_dir.File("plain.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(plain, RichDeck(true)));
    const std::string locked = m_dir.File("locked.pptx");
    ASSERT_EQ(EncryptPackageFile(Wide(locked).c_str(), u"secret", Wide(plain).c_str()), kCodecOk);

    // A wrong password may print a message; capturing it keeps the test output quiet, and its
    // wording is not checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Open(locked, u"wrong"));
    testing::internal::GetCapturedStderr();
    CZorDocumentPtr document = Open(locked, u"secret");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetPresentation()->GetSlides().GetCount(), 3u);

    // Saved again under its password: the target is encrypted, the plain
    // copy written first is gone, and the pages never read still read.
    const std::string saved = m_dir.File("saved.pptx");
    // Save passes no password, and Open has cleared the one it set, yet the target must come out
    // protected.
    ASSERT_EQ(Save(document.get(), saved, u"PPTX"), 1);
    EXPECT_EQ(ProbeEncryptedPackage(Wide(saved).c_str()), kProbeNeedsPassword);
    // Here the page is fetched after the save, so saving must not have cut the open document off
    // from its unread pages.
    EXPECT_EQ(document->GetPresentation()->GetSlides().GetAt(2)->EnsureLoaded(), kPageLoadRead);
    CZorDocumentPtr reopened = Open(saved, u"secret");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetPresentation()->GetSlides().GetCount(), 3u);
}

TEST_F(PackageItemsTest, PdfAndThemeExportsAnswerWhatTheyDid)
{
    CZorDocumentPtr document = CreateDocument();
    TestMarker marker(document.get());
    const std::u16string target = Wide(m_dir.File("out.pdf"));
    // Printing is not there yet: the PDF export fails instead of claiming success.
    std::unique_ptr<CZorFilterItem> pdf(CreatePackageFilterItem(kFilterPDF));
    EXPECT_EQ(pdf->Export(&marker, target.c_str(), nullptr), 0);
    // A document without masters has no theme to write.
    std::unique_ptr<CZorFilterItem> theme(CreatePackageFilterItem(kFilterTHMX));
    EXPECT_EQ(theme->Export(&marker, Wide(m_dir.File("out.thmx")).c_str(), nullptr), 0);
    // A refused export must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("out.thmx")));
}

TEST_F(PackageItemsTest, OpenDocumentGoesThroughTheInstalledConverterOrIsRefused)
{
    const std::string deck = m_dir.File("talk.odp");
    ASSERT_TRUE(OOXMLTest::WriteZip(deck, RichDeck(true)));
    std::unique_ptr<CZorFilterItem> odp(CreatePackageFilterItem(kFilterODP));
    const std::string bin = m_dir.File("bin");
    std::filesystem::create_directory(bin);
    {
        // No converter: refused with a message, nothing read.
        ScopedPath path(bin);
        CZorDocumentPtr document = CreateDocument();
        TestMarker marker(document.get());
        testing::internal::CaptureStderr();
        CZorFileSource source(Wide(deck).c_str());
        EXPECT_EQ(odp->ImportEx(&marker, source, nullptr, 0), 0);
        EXPECT_GT(QelTest::CountMessageBoxes(testing::internal::GetCapturedStderr()), 0);
        EXPECT_EQ(m_engine.errorReported, 1);
    }
    // A stand-in converter that copies its input file to the output folder
    // under the asked extension, and records its arguments.
    const std::string log = m_dir.File("arguments");
    // The script bears the converter's program name, and its folder is put on PATH below. It
    // writes one argument per line, so a search for "--headless" with a line break finds that
    // argument at the end of a line.
    const std::string script = bin + "/soffice";
    ASSERT_TRUE(
        OOXMLTest::WriteFile(script, "#!/bin/sh\n"
                                     "printf '%s\\n' \"$@\" > '" +
                                         log +
                                         "'\n"
                                         "while [ $# -gt 0 ]; do case \"$1\" in\n"
                                         "--outdir) out=\"$2\"; shift;; --convert-to) to=\"$2\"; shift;;\n"
                                         "*) in=\"$1\";; esac; shift; done\n"
                                         "name=$(basename \"$in\"); cp \"$in\" \"$out/${name%.*}.$to\"\n"));
    ::chmod(script.c_str(), 0700);
    ScopedPath path(bin + ":/usr/bin:/bin");
    // Counted beforehand because the temporary folder may already hold files from elsewhere; the
    // checks below compare with this number and not with zero.
    const size_t leftBefore = ConversionLeftovers();
    CZorDocumentPtr document = CreateDocument();
    TestMarker marker(document.get());
    CZorFileSource source(Wide(deck).c_str());
    ASSERT_EQ(odp->ImportEx(&marker, source, nullptr, 0), 1);
    EXPECT_EQ(document->GetPresentation()->GetSlides().GetCount(), 3u);
    const std::string arguments = OOXMLTest::ReadFile(log);
    EXPECT_NE(arguments.find("--headless\n"), std::string::npos);
    // The user's file name never reaches the converter's command line.
    EXPECT_EQ(arguments.find("talk"), std::string::npos);

    const std::string saved = m_dir.File("saved.odp");
    ASSERT_EQ(odp->Export(&marker, Wide(saved).c_str(), nullptr), 1);
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
    EXPECT_FALSE(EntryData(written, "ppt/presentation.xml").empty());
    // The pages never read still read after the intermediate package went.
    EXPECT_EQ(document->GetPresentation()->GetSlides().GetAt(2)->EnsureLoaded(), kPageLoadRead);
    // The converter's folders went at once; the converted package goes with the document.
    EXPECT_EQ(ConversionLeftovers(), leftBefore + 1);
    // Destroying the document releases the converted package its unread pages came from, and the
    // count returns to where it started.
    document.reset();
    EXPECT_EQ(ConversionLeftovers(), leftBefore);
}

TEST_F(PackageItemsTest, TheNativeItemReadsAndWritesPackagesUnderTheNativeExtension)
{
    const std::string path = m_dir.File("deck.tolv");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, RichDeck(true)));
    const std::string other = m_dir.File("deck.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(other, RichDeck(true)));

    // The new document takes the counter's current value, 7, as its sequence number and leaves 8
    // for the next one.
    std::atomic<int> counter{7};
    CZorDocumentPtr document = CZorFilterItemSlide::NewViewerDocument(&counter);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(counter.load(), 8);
    EXPECT_EQ(document->GetSequenceNumber(), 7);
    TestMarker marker(document.get());
    {
        CZorFilterItemSlide item;
        CZorFileSource otherSource(Wide(other).c_str()), source(Wide(path).c_str());
        // Both files hold the same deck, so it is the .pptx name alone that makes the item refuse
        // this one.
        EXPECT_EQ(item.Probe(otherSource), 0);
        ASSERT_EQ(item.Probe(source), 1);
        // One item goes through Probe, Prepare and Import in this order on the same source.
        ASSERT_EQ(item.Prepare(source, &marker, nullptr), 1);
        m_engine.progress.clear();
        ASSERT_EQ(item.Import(&marker, source), 1);
        // The progress was cleared just before, so 99 is the last value of this import; the item
        // itself does not report 100.
        EXPECT_EQ(m_engine.progress.back(), 99);
    }
    EXPECT_EQ(document->GetPresentation()->GetSlides().GetCount(), 3u);
    const std::string saved = m_dir.File("saved.tolv");
    {
        // A fresh item does the export, so nothing the importing item remembered can help it; what
        // it needs has to come from the document.
        CZorFilterItemSlide item;
        ASSERT_EQ(item.Export(&marker, Wide(saved).c_str(), nullptr), 1);
    }
    CZorFilterItemSlide item;
    CZorFileSource source(Wide(saved).c_str());
    ASSERT_EQ(item.Probe(source), 1);
    // Reads the saved file into an ordinary document, not a viewer one, to show that the package
    // does not depend on how its first document was made.
    CZorDocumentPtr reopened = CreateDocument();
    TestMarker reader(reopened.get());
    ASSERT_EQ(item.Prepare(source, &reader, nullptr), 1);
    ASSERT_EQ(item.Import(&reader, source), 1);
    EXPECT_EQ(reopened->GetPresentation()->GetSlides().GetCount(), 3u);
}

} // namespace

#include "formats/ooxml/drivers/exportdriver.h"

#include "document/pages/document.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/pages/viewproperties.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/drivers/ooxmlfilterbase.h"
#include "formats/ooxml/package/encryptedpackage.h"
#include "formats/ooxml/package/partdelayloader.h"
#include "formats/ooxml/presentationml/presentationelement.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "shape/style/theme.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/package/testreaders.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/support/messageboxes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace FormatsTest;
using Qel::Memory::SharePtr;

int ExportMessageBoxes(const std::string& told)
{
    return QelTest::CountMessageBoxes(told);
}

// Counts the parts whose names begin with the prefix. Relationship parts are left out, since
// ppt/slideLayouts/_rels/slideLayout1.xml.rels would otherwise count as a second layout.
int EntriesUnder(const std::vector<Entry>& entries, const std::string& prefix)
{
    int n = 0;
    for (const Entry& e : entries)
        if (e.name.rfind(prefix, 0) == 0 && e.name.find("_rels") == std::string::npos) ++n;
    return n;
}

class ExportDriverTest : public ::testing::Test
{
protected:
    // Keeps the entries in m_source so that written parts can be compared with what went in. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void Open(const std::vector<Entry>& entries, const std::string& name = "deck.pptx")
    {
        m_source = entries;
        m_path = m_dir.File(name);
        ASSERT_TRUE(OOXMLTest::WriteZip(m_path, entries));
        ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(m_path).c_str(), m_document.get(), &m_engine));
    }
    bool Save(const std::string& path, CZorDocument* document = nullptr)
    {
        return WritePresentationPackage(document ? document : m_document.get(), QelUtf8ToUtf16(path).c_str(),
                                        kExportPresentation, false, 0.0f, &m_engine);
    }
    PresentationModel* Presentation() { return m_document->GetPresentation(); }
    CZorSlidePage* Slide(UINT i) { return Presentation()->GetSlides().GetAt(i).Get(); }

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    TestReaders m_readers;
    CZorDocumentPtr m_document = CreateDocument();
    std::vector<Entry> m_source;
    std::string m_path;
};

// Follows pending pages through two saves. Equal bytes show that a part was copied, and the
// writers' record shows that no writer was called for it.
TEST_F(ExportDriverTest, PagesNeverReadAreCopiedUnchangedAndStayReadableFromTheSavedFile)
{
    Open(RichDeck(true));
    const std::string saved = m_dir.File("saved.pptx");
    ASSERT_TRUE(Save(saved));
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
    // The thumbnail is drawn first and reads slide 1, which is then written
    // as read; slides 2 and 3 and the notes slide are copied from the source
    // as they were.
    for (const char* name : {"ppt/slides/slide2.xml", "ppt/slides/slide3.xml",
                             "ppt/notesSlides/notesSlide1.xml", "ppt/theme/themeOverride1.xml"})
        EXPECT_EQ(EntryData(written, name), EntryData(m_source, name)) << name;
    // Among the slide parts only slide 1 may appear in the record. Parts outside the slides folder
    // are not restricted here.
    for (const std::string& part : m_readers.written)
        EXPECT_TRUE(part.find("/ppt/slides/") != 0 || part == "/ppt/slides/slide1.xml") << part;
    EXPECT_EQ(EntriesUnder(written, "ppt/slideLayouts/"), 1);
    EXPECT_EQ(EntriesUnder(written, "ppt/notesSlides/"), 1);
    EXPECT_FALSE(EntryData(written, "docProps/thumbnail.jpeg").empty());
    // Copying must not load the page: slide 3 is in the saved file and still unread in memory.
    EXPECT_TRUE(Slide(2)->IsPending());

    // The saved file opens as a presentation of three slides with their notes.
    CZorDocumentPtr reopened = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(saved).c_str(), reopened.get(), &m_engine));
    ASSERT_EQ(reopened->GetPresentation()->GetSlides().GetCount(), 3u);
    CZorSlidePage* second = reopened->GetPresentation()->GetSlides().GetAt(1).Get();
    ASSERT_NE(second->GetNotesSlide(), nullptr);
    EXPECT_EQ(second->GetNotesSlide()->EnsureLoaded(), kPageLoadRead);

    // The saved document's own pending pages now read from the saved file.
    std::filesystem::remove(m_path);
    EXPECT_EQ(Slide(2)->EnsureLoaded(), kPageLoadRead);

    // Saving again copies them from the first saved package.
    const std::string again = m_dir.File("again.pptx");
    m_readers.written.clear();
    ASSERT_TRUE(Save(again));
    std::vector<Entry> second_;
    ASSERT_TRUE(OOXMLTest::ReadZip(again, second_));
    // The notes slide was loaded only in the reopened document, never in this one. It is still
    // pending here, so the second save has to copy it as well, this time from the first saved
    // file.
    EXPECT_EQ(EntryData(second_, "ppt/notesSlides/notesSlide1.xml"),
              EntryData(m_source, "ppt/notesSlides/notesSlide1.xml"));
}

// One failing slide must not stop the export before the others had their turn, yet the save as a
// whole fails, shows one message box and leaves no file.
TEST_F(ExportDriverTest, EveryPartThatFailsIsReportedAndTheOthersAreStillWritten)
{
    Open(RichDeck(true));
    // Pending slides would be copied without their writer being called. Loading them sends all
    // three through the writers, where the failure can be triggered and the calls counted.
    for (UINT i = 0; i < 3; ++i)
        Slide(i)->EnsureLoaded();
    m_readers.failingWrites = {"/ppt/slides/slide1.xml"};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Save(m_dir.File("saved.pptx")));
    EXPECT_EQ(ExportMessageBoxes(testing::internal::GetCapturedStderr()), 1);
    int slides = 0;
    for (const std::string& part : m_readers.written)
        if (part.rfind("/ppt/slides/", 0) == 0) ++slides;
    // The record lists attempts: slide 1 is counted although its writer failed.
    EXPECT_EQ(slides, 3);
    // A slide whose layout was not written fails the export too; a failed
    // export saves nothing.
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("saved.pptx")));
    m_readers.failingWrites.clear();
    // A slide built with a null layout has no layout part it could refer to, which is the second
    // way for an export to fail.
    auto orphan = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(nullptr));
    Presentation()->AddSlide(orphan);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Save(m_dir.File("orphan.pptx")));
    EXPECT_EQ(ExportMessageBoxes(testing::internal::GetCapturedStderr()), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("orphan.pptx")));
}

TEST_F(ExportDriverTest, AFailedSaveWritesNothingAndThePagesStillReadFromTheirOwnPackage)
{
    Open(RichDeck(true));
    // The package the document's pending pages are read from.
    const auto source = [&]() -> const COOXMLFilterBase* {
        const auto* loader = dynamic_cast<const CPartDelayLoader*>(m_document->GetPartLoader());
        return loader ? loader->GetFilter() : nullptr;
    };
    const COOXMLFilterBase* read = source();
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(Slide(1)->IsPending());
    // The thumbnail reads the first slide, whose part then fails half way
    // through the export; the second and third slides were never read.
    m_readers.failingWrites = {"/ppt/slides/slide1.xml"};
    const std::string target = m_dir.File("target.pptx");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Save(target));
    testing::internal::GetCapturedStderr();
    m_readers.failingWrites.clear();
    EXPECT_FALSE(std::filesystem::exists(target));
    // The same filter as before the attempt: the failed export has not rebound the document to a
    // file that does not exist.
    EXPECT_EQ(source(), read);
    EXPECT_FALSE(Slide(0)->IsPending());
    // Slides 2 and 3 are read for the first time here, which shows that the original package can
    // still be read after the failure.
    for (UINT i = 1; i < 3; ++i)
        EXPECT_EQ(Slide(i)->EnsureLoaded(), kPageLoadRead) << i;
    ASSERT_NE(Slide(1)->GetNotesSlide(), nullptr);
    EXPECT_EQ(Slide(1)->GetNotesSlide()->EnsureLoaded(), kPageLoadRead);
    // A later save that succeeds binds the document to what it wrote.
    ASSERT_TRUE(Save(target));
    EXPECT_NE(source(), read);
    // A document that lost its loader would also differ from the earlier filter, so null is ruled
    // out separately.
    EXPECT_NE(source(), nullptr);
}

// The second master gets a default theme renamed to match the first one's. Merging themes by name
// would leave one theme part for two masters.
TEST_F(ExportDriverTest, TwoThemesOfOneNameStayTwoThemeParts)
{
    Open(RichDeck());
    auto second = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(
        SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true))));
    second->GetTheme()->SetName(Presentation()->GetMasters().GetAt(0)->GetTheme()->GetName());
    Presentation()->AddMaster(second);
    ASSERT_TRUE(Save(m_dir.File("saved.pptx")));
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(m_dir.File("saved.pptx"), written));
    // The prefix ppt/theme/theme also matches names such as ppt/theme/themeOverride1.xml, so the
    // overrides are counted on their own and taken off.
    EXPECT_EQ(EntriesUnder(written, "ppt/theme/theme") - EntriesUnder(written, "ppt/theme/themeOverride"), 2);
    EXPECT_EQ(EntriesUnder(written, "ppt/slideMasters/"), 2);
}

// Source and target are the same file here, while slides that are still pending have to be copied
// out of it. Slide 3 is read afterwards to show that its data survived the replacement.
TEST_F(ExportDriverTest, SavingOverTheSourceKeepsItsPagesAndAFailedSaveKeepsTheTarget)
{
    Open(RichDeck(true));
    ASSERT_TRUE(Save(m_path));
    EXPECT_EQ(Slide(2)->EnsureLoaded(), kPageLoadRead);
    CZorDocumentPtr reopened = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(m_path).c_str(), reopened.get(), &m_engine));
    EXPECT_EQ(reopened->GetPresentation()->GetSlides().GetCount(), 3u);
    // No folder to write into: nothing is written, the document is kept.
    EXPECT_FALSE(Save(m_dir.File("missing/deck.pptx")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing")));
}

TEST_F(ExportDriverTest, AnInterruptedEncryptedSaveLeavesTheOriginalIntact)
{
    const std::string plain = m_dir.File("plain.pptx");
    const std::string target = m_dir.File("locked.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(plain, RichDeck()));
    ASSERT_TRUE(OOXMLTest::WriteFile(target, "the original"));
    // The block runs in a child process. The probe ends it with 7 in the middle of the write, and
    // the 1 at the end is reached only if the probe was never called, which fails the check.
    // Leaving by _exit skips the child's destructors, so nothing gets tidied up, as in a real
    // interruption.
    EXPECT_EXIT(
        {
            QelSetAtomicWriteProbe([](const char*) { _exit(7); });
            EncryptPackageFile(QelUtf8ToUtf16(target).c_str(), u"secret", QelUtf8ToUtf16(plain).c_str());
            _exit(1);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(OOXMLTest::ReadFile(target), "the original");

    // Through the filter item base: the plain copy it writes first goes
    // afterwards, and the target opens with the document's password.
    CZorDocumentPtr document = CreateDocument();
    document->SetOpenPassword(u"secret");
    TestMarker marker(document.get());
    CZorFilterItemOOXMLBase base;
    base.SetWorkingPath(QelUtf8ToUtf16(target).c_str());
    // From here on the working path names a separate file for the plain package, no longer the
    // target. It is read back below because the export would write there.
    ASSERT_TRUE(base.PrepareEncryptedSave());
    const std::string working = QelUtf16ToUtf8(base.GetWorkingPath().GetString());
    EXPECT_EQ(working.substr(working.size() - 5), ".pptx");
    // Copying the plain deck takes the place of the export. Overwriting is allowed because the
    // working file may already exist.
    std::filesystem::copy_file(plain, working, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(base.EncryptPackage(&marker, QelUtf8ToUtf16(target).c_str()));
    // The unencrypted copy has to be gone once the target is written, or the protected content
    // would stay readable beside it.
    EXPECT_FALSE(std::filesystem::exists(working));
    EXPECT_EQ(DecryptPackageFile(QelUtf8ToUtf16(target).c_str(), QelUtf8ToUtf16(m_dir.File("back")).c_str(),
                                 u"secret"),
              kCodecOk);
    EXPECT_EQ(OOXMLTest::ReadFile(m_dir.File("back")), OOXMLTest::ReadFile(plain));
}

} // namespace

TEST_F(ExportDriverTest, ThePresentationElementAndTableStylesGoOutAndComeBackThroughTheRealReaders)
{
    // The stand-in readers elsewhere, the presentation element's own here.
    GetPartElementReaders().presentation = &ImportPresentationElement;
    GetPartElementWriters().presentation = &ExportPresentationElement;
    Open(RichDeck(true));
    ASSERT_EQ(Presentation()->GetSlides().GetCount(), 3u);
    // Set by hand so that the attribute in the file, and the value read back at the end, can only
    // come from the document's state.
    Presentation()->rtl = 1;
    const std::string saved = m_dir.File("saved.pptx");
    ASSERT_TRUE(Save(saved));
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
    const std::string presentation = EntryData(written, "ppt/presentation.xml");
    EXPECT_NE(presentation.find("rtl=\"1\""), std::string::npos);
    // The slides keep the ids they were read with.
    EXPECT_NE(presentation.find("<p:sldId id=\"256\""), std::string::npos);
    EXPECT_NE(presentation.find("<p:sldId id=\"258\""), std::string::npos);
    EXPECT_NE(EntryData(written, "ppt/tableStyles.xml").find("a:tblStyleLst"), std::string::npos);

    CZorDocumentPtr reopened = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(saved).c_str(), reopened.get(), &m_engine));
    EXPECT_EQ(reopened->GetPresentation()->GetSlides().GetCount(), 3u);
    EXPECT_EQ(reopened->GetPresentation()->GetMasters().GetCount(), 1u);
    EXPECT_EQ(reopened->GetPresentation()->rtl, 1);
}

namespace {

// Presentation and view properties are always written: a document that
// holds none writes each part with its element empty.
TEST_F(ExportDriverTest, PresentationAndViewPropertiesPartsAreAlwaysWritten)
{
    Open(RichDeck(true));
    // Both are cleared after opening, so whatever the deck brought along cannot reach the file and
    // the parts have to come from the writer itself.
    m_document->SetPresentationProperties(nullptr);
    m_document->SetViewProperties(nullptr);
    const std::string saved = m_dir.File("bare.pptx");
    ASSERT_TRUE(Save(saved));
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
    const std::string presentation = EntryData(written, "ppt/_rels/presentation.xml.rels");
    EXPECT_NE(presentation.find("relationships/presProps"), std::string::npos) << presentation;
    EXPECT_NE(presentation.find("relationships/viewProps"), std::string::npos) << presentation;
    std::string presProps, viewProps;
    // The parts are looked up by a piece of their name, so the test does not depend on the folder
    // or number they are written under.
    for (const Entry& entry : written) {
        if (entry.name.find("presProps") != std::string::npos) presProps = entry.data;
        if (entry.name.find("viewProps") != std::string::npos) viewProps = entry.data;
    }
    EXPECT_NE(presProps.find("presentationPr"), std::string::npos) << presProps;
    EXPECT_NE(viewProps.find("viewPr"), std::string::npos) << viewProps;
}

} // namespace

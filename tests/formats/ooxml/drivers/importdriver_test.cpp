/*
 * Imports small presentation packages and checks what the document then holds, which parts were
 * read, and how many message boxes were shown. Each test starts from the entries of a sample deck
 * and may edit them; most hand them to the fixture, which writes a zip into a temporary folder and
 * imports it into its document. Slides and notes can stay pending after an import, so some tests
 * call EnsureLoaded to bring about the later read. Readers and engine keep their records for a
 * whole test, so a test that opens several packages takes a new document and resets the records it
 * goes on to check. Message boxes are counted from captured stderr, so a capture has to start
 * before the import it covers.
 */
#include "formats/ooxml/drivers/importdriver.h"

#include "document/model/docsummary.h"
#include "document/pages/document.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/package/encryptedpackage.h"
#include "formats/ooxml/package/partdelayloader.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "shape/style/theme.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/package/testreaders.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/support/messageboxes.h"

#include <algorithm>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace FormatsTest;
using Qel::Memory::SharePtr;

std::string ImportUtf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

int MessageBoxes(const std::string& told)
{
    return QelTest::CountMessageBoxes(told);
}

// The decrypted copies (named "~X" with the unsafe character made safe)
// in the program's private temporary folder.
std::vector<std::string> DecryptedCopies()
{
    std::vector<std::string> copies;
    const std::string folder = QelTempFolder();
    // A folder that cannot be opened gives an empty list and no error, so a caller that expects a
    // copy has to check the count itself.
    if (DIR* dir = opendir(folder.c_str())) {
        // Searching backwards from position 0 can match only at the start of the name: "_X12" is
        // taken, "a_X" is not.
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind("_X", 0) == 0)
                copies.push_back(folder + "/" + entry->d_name);
        closedir(dir);
    }
    return copies;
}

// Members are destroyed in reverse order, so the document goes first, while the readers, the
// engine and the folder holding its package still exist. Keep m_document last: its pending pages
// depend on the others.
class ImportDriverTest : public ::testing::Test
{
protected:
    // Imports the package; the document keeps what was read.
    bool Import(const std::vector<Entry>& entries)
    {
        // Each import writes to the same file name, so a second import in one test replaces the
        // package of the first.
        const std::string path = m_dir.File("deck.pptx");
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns bool.
        EXPECT_TRUE(OOXMLTest::WriteZip(path, entries));
        return ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), m_document.get(), &m_engine);
    }
    PresentationModel* Presentation() { return m_document->GetPresentation(); }
    // The index is passed on unchecked and the result is a raw pointer, so a test should establish
    // the slide count first and use the pointer only while the document lives.
    CZorSlidePage* Slide(UINT i) { return Presentation()->GetSlides().GetAt(i).Get(); }

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    TestReaders m_readers;
    CZorDocumentPtr m_document = CreateDocument();
};

TEST_F(ImportDriverTest, ReadsThePartsInTheirOrderAndLeavesSlidesAndNotesPending)
{
    ASSERT_TRUE(Import(RichDeck(true)));
    // The whole list is compared, so a missing, extra or swapped read fails. No slide or notes
    // part is in it, which shows that the import itself did not read them.
    EXPECT_EQ(m_readers.order,
              (std::vector<std::string>{"/docProps/app.xml", "/docProps/core.xml", "/ppt/presentation.xml",
                                        "/ppt/commentAuthors.xml", "/ppt/presProps.xml",
                                        "/ppt/theme/theme1.xml", "/ppt/slideMasters/slideMaster1.xml",
                                        "/ppt/slideLayouts/slideLayout1.xml", "/ppt/comments/comment1.xml"}));
    // Fatal, because the checks below index slides 0 to 2.
    ASSERT_EQ(Presentation()->GetSlides().GetCount(), 3u);
    ASSERT_EQ(Presentation()->GetMasters().GetCount(), 1u);
    ASSERT_EQ(Presentation()->GetNotesMasters().GetCount(), 1u);
    EXPECT_EQ(ImportUtf8(m_document->GetSummary()->title), "Fixture & test");
    EXPECT_EQ(ImportUtf8(Presentation()->GetMasters().GetAt(0)->GetTheme()->GetName()), "Office");
    EXPECT_EQ(Slide(0)->GetComments().size(), 2u);
    EXPECT_NE(Slide(2)->GetOwnThemeOverride().Get(), nullptr);
    for (UINT i = 0; i < 3; ++i)
        EXPECT_TRUE(Slide(i)->IsPending()) << i;
    // The notes object is already attached to its slide although its part has not been read; only
    // its content is pending.
    CZorNotesSlide* notes = Slide(1)->GetNotesSlide();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->IsPending());
    EXPECT_EQ(m_engine.progress.back(), 90);
    EXPECT_TRUE(DocumentAllowsPassThrough(m_document.get()));
    EXPECT_EQ(m_engine.commands.size(), 0u);

    // A slide is read on its first use, once; its notes after it.
    EXPECT_EQ(notes->EnsureLoaded(), kPageLoadRead);
    // Loading the notes has already read slide 2, so the slide itself has nothing left to load and
    // the count for its part stays at 1.
    EXPECT_EQ(Slide(1)->EnsureLoaded(), kPageLoadNothing);
    EXPECT_EQ(m_readers.Count("/ppt/slides/slide2.xml"), 1);
    EXPECT_EQ(m_readers.Count("/ppt/notesSlides/notesSlide1.xml"), 1);
    // Slide 1 was not asked for, so reading slide 2 must not have pulled it in.
    EXPECT_EQ(m_readers.Count("/ppt/slides/slide1.xml"), 0);
    EXPECT_EQ(ImportUtf8(notes->GetName()), "Notes 2");
}

TEST_F(ImportDriverTest, OneQuestionForDamagedPartsAndNoStopsTheImport)
{
    // Two parts fail but one box is expected: the Yes given for the first also covers the second.
    m_readers.failing = {"presentationProperties", "/ppt/comments/comment1.xml"};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Import(RichDeck()));
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(MessageBoxes(told), 1) << told; // the question, answered Yes
    EXPECT_EQ(Presentation()->GetSlides().GetCount(), 3u);

    // Answering No ends the import after the part that asked.
    SetPresetAnswerWordSource([] { return DWORD(0x20000); });
    m_readers.failing = {"presentationProperties"};
    // Without emptying both records, the reads of the first import would be counted too, and the
    // master read there would break the check for 0 below.
    m_readers.order.clear();
    m_readers.reads.clear();
    m_document = CreateDocument();
    EXPECT_FALSE(Import(RichDeck()));
    // The answer source is set by a free function and not by the fixture, so it has to be taken
    // back here or No would go on being answered. The EXPECT above does not leave the test, so
    // this line is reached even when it fails.
    SetPresetAnswerWordSource(nullptr);
    // In the full order the theme and the master come after this part, so it being last, with no
    // read of the master, shows that the import stopped here.
    EXPECT_EQ(m_readers.order.back(), "/ppt/presProps.xml") << testing::PrintToString(m_readers.order);
    EXPECT_EQ(m_readers.Count("/ppt/slideMasters/slideMaster1.xml"), 0);
}

TEST_F(ImportDriverTest, ASlideWithoutItsLayoutIsLeftOutAndTheOthersAreRead)
{
    std::vector<Entry> deck = RichDeck();
    // Only the layout relationship is removed. The slide stays listed in the presentation, so the
    // import meets it and has to leave it out itself.
    ReplaceInEntry(deck, "ppt/slides/_rels/slide2.xml.rels",
                   "<Relationship Id=\"rId1\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout\" "
                   "Target=\"../slideLayouts/slideLayout1.xml\"/>",
                   "");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Import(deck));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(MessageBoxes(told), 1) << told;
    EXPECT_NE(told.find("left out"), std::string::npos) << told;
    // Three slides less the one without a layout.
    ASSERT_EQ(Presentation()->GetSlides().GetCount(), 2u);
    Slide(0)->EnsureLoaded();
    Slide(1)->EnsureLoaded();
    EXPECT_EQ(ImportUtf8(Slide(1)->GetName()), "");
    // The list closes up: index 1 now stands for slide3.xml, which the EnsureLoaded above read
    // once, while slide2.xml was not read at all.
    EXPECT_EQ(m_readers.Count("/ppt/slides/slide3.xml"), 1);
    EXPECT_EQ(m_readers.Count("/ppt/slides/slide2.xml"), 0);
}

TEST_F(ImportDriverTest, ANotesSlideOfAnotherSlideIsDroppedAndItsSlideReadAtOnce)
{
    // Slide 2's notes say they belong to slide 1, whose notes they are not.
    std::vector<Entry> deck = RichDeck(true);
    ReplaceInEntry(deck, "ppt/notesSlides/_rels/notesSlide1.xml.rels", "../slides/slide2.xml",
                   "../slides/slide1.xml");
    // The application version written into the package, and the message boxes expected for it. The
    // version decides only whether the user is told; the checks on the document are the same for
    // both.
    struct Case
    {
        const char* version;
        int boxes;
    };
    for (const Case c : {Case{"1.0", 1}, Case{"8.0", 0}}) {
        // Each pass edits a fresh copy, because the replacement looks for version 1.0, which a
        // deck already changed to another version would no longer contain.
        std::vector<Entry> copy = deck;
        ReplaceInEntry(copy, "docProps/app.xml", "<AppVersion>1.0</AppVersion>",
                       std::string("<AppVersion>") + c.version + "</AppVersion>");
        m_document = CreateDocument();
        // Otherwise the second pass would add to the first and the count of 1 below would become
        // 2.
        m_readers.reads.clear();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Import(copy));
        EXPECT_EQ(MessageBoxes(testing::internal::GetCapturedStderr()), c.boxes) << c.version;
        EXPECT_EQ(Slide(1)->GetNotesSlide(), nullptr);
        // With its notes dropped the slide is read during the import: it is not pending, holds no
        // loader, and its part counts one read although no test line called EnsureLoaded.
        EXPECT_FALSE(Slide(1)->IsPending());
        EXPECT_EQ(Slide(1)->GetPartLoader(), nullptr);
        EXPECT_EQ(m_readers.Count("/ppt/slides/slide2.xml"), 1);
    }
}

TEST_F(ImportDriverTest, MastersRelatingOneThemePartShareItsTheme)
{
    std::vector<Entry> deck = RichDeck();
    const std::string master = EntryData(deck, "ppt/slideMasters/slideMaster1.xml");
    AddPart(deck, "ppt/slideMasters/slideMaster2.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml", master);
    // Relationship ids belong to the part that owns them, so rId1 and rId2 do not clash with those
    // of the first master. This master gets a layout part of its own; only the theme part is
    // shared.
    AddRelationship(deck, "ppt/slideMasters/slideMaster2.xml", "rId1", "slideLayout",
                    "../slideLayouts/slideLayout2.xml");
    AddRelationship(deck, "ppt/slideMasters/slideMaster2.xml", "rId2", "theme", "../theme/theme1.xml");
    AddPart(deck, "ppt/slideLayouts/slideLayout2.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml",
            EntryData(deck, "ppt/slideLayouts/slideLayout1.xml"));
    // The id has to be the one named by the sldMasterId entry added below, which is how the
    // presentation finds the new master.
    AddRelationship(deck, "ppt/presentation.xml", "rId40", "slideMaster", "slideMasters/slideMaster2.xml");
    ReplaceInEntry(deck, "ppt/presentation.xml", "</p:sldMasterIdLst>",
                   "<p:sldMasterId id=\"2147483650\" r:id=\"rId40\"/></p:sldMasterIdLst>");
    ASSERT_TRUE(Import(deck));
    ASSERT_EQ(Presentation()->GetMasters().GetCount(), 2u);
    // Compares the pointers, not the names: both masters must hold the very same theme object, and
    // two equal copies would fail.
    EXPECT_EQ(Presentation()->GetMasters().GetAt(0)->GetTheme().Get(),
              Presentation()->GetMasters().GetAt(1)->GetTheme().Get());
    EXPECT_EQ(m_readers.Count("/ppt/theme/theme1.xml"), 1);
}

// A master that cannot be read is told about wherever it stands in the list:
// a later master that reads well does not make the import a success.
TEST_F(ImportDriverTest, AnUnreadableMasterIsReportedWhereverItStands)
{
    for (const bool first : {true, false}) {
        std::vector<Entry> deck = RichDeck();
        // The XML ends inside an open element, so it is not well formed and cannot be parsed to
        // its end.
        AddPart(
            deck, "ppt/slideMasters/slideMaster2.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml",
            "<p:sldMaster xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld>");
        AddRelationship(deck, "ppt/presentation.xml", "rId40", "slideMaster",
                        "slideMasters/slideMaster2.xml");
        const std::string entry = "<p:sldMasterId id=\"2147483650\" r:id=\"rId40\"/>";
        // Placed after the opening tag the broken master comes before the good one; placed before
        // the closing tag it comes last.
        if (first)
            ReplaceInEntry(deck, "ppt/presentation.xml", "<p:sldMasterIdLst>", "<p:sldMasterIdLst>" + entry);
        else
            ReplaceInEntry(deck, "ppt/presentation.xml", "</p:sldMasterIdLst>",
                           entry + "</p:sldMasterIdLst>");
        m_document = CreateDocument();
        testing::internal::CaptureStderr();
        // The import returns true in both positions. The failure shows in the single message and
        // in the count: two masters are listed and one remains.
        EXPECT_TRUE(Import(deck));
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(MessageBoxes(told), 1) << (first ? "first" : "last") << "\n" << told;
        EXPECT_EQ(Presentation()->GetMasters().GetCount(), 1u);
    }
}

TEST_F(ImportDriverTest, EncryptedPresentationsOpenThroughTheFilterManagerFromAPrivateCopy)
{
    const std::string plain = m_dir.File("plain.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(plain, RichDeck()));
    const std::u16string locked = QelUtf8ToUtf16(m_dir.File("locked.pptx"));
    ASSERT_EQ(EncryptPackageFile(locked.c_str(), u"secret", QelUtf8ToUtf16(plain).c_str()), kCodecOk);
    // Other tests of this program may leave temporary files of the same
    // kind behind them: only the copies this open makes are counted.
    const std::vector<std::string> before = DecryptedCopies();
    // Lists the folder anew on each call, so the same function serves while the copy should exist
    // and after it should be gone.
    const auto madeHere = [&before] {
        std::vector<std::string> made;
        for (const std::string& copy : DecryptedCopies())
            if (std::find(before.begin(), before.end(), copy) == before.end()) made.push_back(copy);
        return made;
    };

    CZorFilterManager manager;
    WCHAR name[32] = {};
    // Detection fills in the format name that ImportEx is then given, so it has to run first.
    ASSERT_EQ(manager.DetectFormat(locked.c_str(), name), 1);
    {
        TestMarker marker(m_document.get());
        manager.SetDocumentPassword(u"secret");
        EXPECT_EQ(manager.ImportEx(&marker, locked.c_str(), name, nullptr, 0), 1);
        manager.SetDocumentPassword(u"");
    }
    EXPECT_EQ(Presentation()->GetSlides().GetCount(), 3u);
    EXPECT_EQ(ImportUtf8(m_document->GetOpenPassword()), "secret");
    const std::vector<std::string> copies = madeHere();
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_EQ(copies.size(), 1u);
    struct stat st;
    ASSERT_EQ(stat(copies.back().c_str(), &st), 0);
    // The mask keeps the permission bits alone; 0600 lets the owner read and write and gives group
    // and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The copy serves the pages still to be read, and goes with the document.
    EXPECT_EQ(Slide(2)->EnsureLoaded(), kPageLoadRead);
    m_document.reset();
    EXPECT_TRUE(madeHere().empty());

    // A wrong password and a cancelled prompt open nothing and leave nothing.
    for (const char16_t* password : {u"wrong", u""}) {
        CZorDocumentPtr document = CreateDocument();
        TestMarker marker(document.get());
        // Set back so that the 1 expected below comes from this pass.
        m_engine.errorReported = 0;
        ASSERT_EQ(manager.DetectFormat(locked.c_str(), name), 1);
        manager.SetDocumentPassword(password);
        testing::internal::CaptureStderr();
        EXPECT_EQ(manager.ImportEx(&marker, locked.c_str(), name, nullptr, 0), 0);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(MessageBoxes(told), *password ? 1 : 0) << told; // the password message, no open error
        EXPECT_EQ(m_engine.errorReported, 1);
        // Checked while this pass's document is still alive, so the failed open must have removed
        // its copy itself and not left that to the document's end.
        EXPECT_TRUE(madeHere().empty());
    }
}

} // namespace

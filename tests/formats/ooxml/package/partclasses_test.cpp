/*
 * Exercises the part classes that read a presentation package into the document model:
 * presentation, masters, layouts, slides, notes, themes and property parts. Most tests write a
 * small deck to a temporary zip, open it and hand it to a reference-counted filter, through which
 * the part classes then load. The test readers record which parts were read and in what order, and
 * they fail on request by name, so a test can follow both lazy reading and the status a failure
 * leaves behind. Open has to run before the other helpers of the fixture, as they all work through
 * the filter and document it sets up. Filter lifetime is checked as well, because pages that are
 * still pending or have failed keep the package alive.
 */
#include "document/model/docsummary.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "formats/catalog/themecatalog.h"
#include "formats/ooxml/base/animationinfo.h"
#include "formats/ooxml/package/notesmasterparts.h"
#include "formats/ooxml/package/partdelayloader.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/package/themeparts.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/package/testreaders.h"
#include "tests/formats/packagefixtures.h"
#include "tests/support/messageboxes.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace FormatsTest;
using Qel::Memory::SharePtr;

std::string Utf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

// Takes the stderr text captured around a load, since a headless run writes its message boxes
// there.
int PartClassesMessageBoxes(const std::string& told)
{
    return QelTest::CountMessageBoxes(told);
}

// A filter that tells when it goes.
class TestFilter final : public COOXMLFilterBase
{
public:
    // The flag must outlive the filter, as the destructor writes to it. Null is accepted and
    // simply tells nothing.
    explicit TestFilter(bool* destroyed) : m_destroyed(destroyed) {}

protected:
    // Protected, so test code cannot delete the filter or put it on the stack; it ends through
    // Release, once the last reference has gone.
    ~TestFilter() override
    {
        if (m_destroyed) *m_destroyed = true;
    }

private:
    bool* m_destroyed;
};

// An opened package, the filter that owns it and a document with a presentation.
class PackageTest : public ::testing::Test
{
protected:
    // Returns void because the ASSERT macros need that. On success the filter owns the package,
    // and the document has an empty presentation for slides and masters to join.
    void Open(const std::vector<Entry>& entries)
    {
        // Kept so that a test can compare a saved package with the very bytes that went in.
        m_entries = entries;
        m_path = m_dir.File("deck.pptx");
        ASSERT_TRUE(OOXMLTest::WriteZip(m_path, entries));
        auto package = std::make_unique<OOXML::CPresentationDoc>();
        ASSERT_TRUE(package->Open(QelUtf8ToUtf16(m_path).c_str()));
        // The new filter starts with one reference, which stands for the opener. The fixture gives
        // it back once, in ReleaseOpener or in TearDown.
        m_filter = new TestFilter(&m_destroyed);
        // From here on the package is reached through the filter, as Part does; the local pointer
        // is empty after the move.
        m_filter->AdoptPackageDocument(std::move(package));
        m_filter->SetDocument(m_document.get());
        m_document->SetPresentation(std::make_unique<PresentationModel>());
    }
    void TearDown() override
    {
        // The filter is null when Open stopped early, and m_released keeps the opener's reference
        // from being released twice. This runs before the members are destroyed, so pending pages
        // may keep the filter alive a little longer.
        if (m_filter && !m_released) m_filter->Release();
    }
    // The opener lets go of its reference.
    void ReleaseOpener()
    {
        // Set before the release, which may destroy the filter; TearDown then leaves the pointer
        // alone.
        m_released = true;
        m_filter->Release();
    }
    OOXML::COOXMLPart* Part(const std::string& name)
    {
        return m_filter->GetPackageDocument()->GetPackage()->GetPartUtf8(name);
    }
    // Gives null for a part the package lacks, so the caller's load sees a missing root element.
    OOXMLElement* Root(const std::string& name)
    {
        OOXML::COOXMLPart* part = Part(name);
        return part ? part->GetRootElement() : nullptr;
    }
    PresentationModel* Presentation() { return m_document->GetPresentation(); }

    // Reads the master at once and leaves the layout and the slides pending.
    void ReadMasterLayoutAndSlides(int slides)
    {
        // The master comes first because the layout is loaded against its page, and each slide in
        // turn against the layout's page.
        ASSERT_EQ(m_master.Load(Root("/ppt/slideMasters/slideMaster1.xml"), *m_filter, m_document.get(), {}),
                  1);
        // The layout has already been read by the time the slides and notes are listed, as the
        // recorded reader order in the tests shows. Only the slides are still waiting after this.
        m_layout = std::make_shared<CSlideLayoutPart>();
        ASSERT_EQ(m_layout->Load(*m_filter, m_document.get(), m_master.GetPageRef().Get(),
                                 Part("/ppt/slideLayouts/slideLayout1.xml")),
                  1);
        // Part names count from 1 and m_slides from 0, so with three slides m_slides[2] stands for
        // slide3.xml.
        for (int i = 1; i <= slides; ++i) {
            auto slide = std::make_shared<CSlidePart>();
            // The page has to exist before a layout can be set on it. Load then only ties the page
            // to its package part; the XML is read on the first EnsureLoaded.
            slide->CreatePage(m_document.get());
            CZorSlidePage::SetLayout(*slide->GetPageRef(), m_layout->GetPageRef().Get());
            ASSERT_EQ(slide->Load(*m_filter, Part("/ppt/slides/slide" + std::to_string(i) + ".xml"),
                                  m_layout->GetPageRef()),
                      1);
            m_slides.push_back(slide);
        }
    }

    OOXMLTest::TempDir m_dir;
    std::string m_path;
    std::vector<Entry> m_entries;
    TestReaders m_readers;
    // Declared ahead of m_document and m_slides, and so destroyed after them. Pages that go with
    // those members may release the last reference, and the filter's destructor then still has a
    // live flag to write to.
    bool m_destroyed = false;
    bool m_released = false;
    CZorDocumentPtr m_document = CreateDocument();
    // A plain pointer that stands for one counted reference. It dangles once the count reaches
    // zero, so nothing may go through it after that.
    TestFilter* m_filter = nullptr;
    CSlideMasterPart m_master;
    std::shared_ptr<CSlideLayoutPart> m_layout;
    std::vector<std::shared_ptr<CSlidePart>> m_slides;
};

TEST_F(PackageTest, PresentationPartFillsItsListsAndHandsOverTheModel)
{
    Open(PresentationOfKind(kPresentationMain, 3));
    CPresentationPart part;
    EXPECT_EQ(part.Load(Root("/ppt/presentation.xml"), *m_filter, m_document.get()), 1);
    EXPECT_EQ(Utf8(part.GetName()), "/ppt/presentation.xml");
    ASSERT_EQ(part.SlideMasterIds().size(), 1u);
    ASSERT_EQ(part.SlideIds().size(), 3u);
    EXPECT_EQ(part.SlideIds()[2].id, 258u);
    // An entry holds an id, and PartOfEntry finds the part behind it. The entry at index 2 has id
    // 258 and leads to slide3.xml, so the list keeps slide order.
    ASSERT_NE(part.PartOfEntry(part.SlideIds()[2]), nullptr);
    EXPECT_EQ(Utf8(part.PartOfEntry(part.SlideIds()[2])->GetName()), "/ppt/slides/slide3.xml");
    // Ownership moves to the caller, so the part answers null from now on. Its lists and animation
    // info do not depend on the model and stay usable below.
    std::unique_ptr<PresentationModel> model = part.TakePresentation();
    ASSERT_NE(model, nullptr);
    // Sizes are in EMU, 914400 to the inch, so 9144000 is a slide ten inches wide.
    EXPECT_EQ(model->SlideSize().cx, 9144000);
    EXPECT_EQ(part.GetPresentation(), nullptr);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
    EXPECT_EQ(m_filter->GetHighestStatus(), 0);

    // A failed read keeps what was read, asks once whether to go on (a
    // headless run answers Yes) and answers 0.
    m_readers.failing.insert("presentation");
    CPresentationPart failed;
    testing::internal::CaptureStderr();
    EXPECT_EQ(failed.Load(Root("/ppt/presentation.xml"), *m_filter, m_document.get()), 0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(PartClassesMessageBoxes(told), 1);
    EXPECT_NE(told.find("deck.pptx"), std::string::npos) << told;
    EXPECT_EQ(failed.GetLoadStatus(), PartLoadChildFailed);
    EXPECT_EQ(failed.SlideIds().size(), 3u);
    // The Yes answer lets loading go on, so the filter is not stopped although this part failed.
    EXPECT_FALSE(m_filter->IsStopped());

    // The timing states are made once, on request.
    CAnimationInfo* info = part.GetAnimationInfo();
    EXPECT_EQ(part.GetAnimationInfo(), info);
    EXPECT_NE(part.GetAnimationExportInfo(), nullptr);
}

TEST_F(PackageTest, EachPartTakesTheStatusItsFailureGives)
{
    Open(RichDeck());
    // The page has a name before any comments are loaded, which lets the end of the test show that
    // reading comments leaves its other content alone.
    auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(nullptr));
    slide->SetName(CQelStringW(u"kept"));
    // Shared by the extended and the core properties: the application data comes from app.xml and
    // the title from core.xml, each filling its own fields.
    DocumentSummary summary;
    struct Case
    {
        const char* reader;
        std::function<int(bool ok)> load; // loads a fresh part, answers its status * 10 + answer
    };
    // The part comes in by reference and its status is read in here, after the Load in the
    // argument list has finished. Passing the status itself as an argument could read it before
    // the load, as argument order is not fixed.
    auto run = [&](CPartBase& part, int answer) { return part.GetLoadStatus() * 10 + answer; };
    // Each entry builds a new part on every call, so the status of an earlier load cannot carry
    // over into the next one.
    const std::vector<std::pair<std::string, std::function<int()>>> loads = {
        {"commentAuthors",
         [&] {
             CCommentAuthorPart part;
             return run(part, part.Load(Root("/ppt/commentAuthors.xml"), *m_filter, m_document.get()));
         }},
        {"presentationProperties",
         [&] {
             CPresentationPropertiesPart part;
             return run(part, part.Load(Root("/ppt/presProps.xml"), *m_filter, m_document.get()));
         }},
        {"viewProperties",
         [&] {
             CViewPropertiesPart part;
             return run(part, part.Load(Root("/ppt/presProps.xml"), *m_filter, m_document.get()));
         }},
        {"comments",
         [&] {
             CCommentPart part;
             return run(part,
                        part.Load(Root("/ppt/comments/comment1.xml"), *m_filter, m_document.get(), slide));
         }},
        {"extendedProperties",
         [&] {
             CPropertiesPart part;
             return run(part, part.Load(Root("/docProps/app.xml"), *m_filter, m_document.get(), summary));
         }},
        {"coreProperties",
         [&] {
             CCorePropertiesPart part;
             return run(part, part.Load(Root("/docProps/core.xml"), *m_filter, m_document.get(), summary));
         }},
    };
    // Status * 10 + answer when the reader succeeds and when it fails.
    const std::map<std::string, std::pair<int, int>> expected = {
        {"commentAuthors", {1, 21}}, {"presentationProperties", {1, 11}}, {"viewProperties", {1, 1}},
        {"comments", {1, 21}},       {"extendedProperties", {1, 20}},     {"coreProperties", {1, 21}},
    };
    // The failing loads may write to stderr, and that text is dropped here. The capture must be
    // ended before another starts, as googletest allows one at a time.
    testing::internal::CaptureStderr();
    // The good load runs before the failing one, so the checks after the loop also show that a
    // failure does not wipe out what was read. Erasing the name keeps one reader's failure from
    // reaching the next; a reader without a row in expected makes at() throw.
    for (const auto& [reader, load] : loads) {
        EXPECT_EQ(load(), expected.at(reader).first) << reader;
        m_readers.failing.insert(reader);
        EXPECT_EQ(load(), expected.at(reader).second) << reader;
        m_readers.failing.erase(reader);
    }
    testing::internal::GetCapturedStderr();
    // What the successful reads filled.
    ASSERT_NE(Presentation()->GetCommentAuthors(), nullptr);
    EXPECT_EQ(Utf8(Presentation()->GetCommentAuthors()->authors[0]->name), "Ann");
    EXPECT_NE(m_document->GetPresentationProperties(), nullptr);
    EXPECT_EQ(Utf8(summary.GetApplication().appVersion), "1.0");
    EXPECT_EQ(Utf8(summary.title), "Fixture & test");
    // Comments of a failed read are dropped; the page keeps its content.
    EXPECT_EQ(slide->GetComments().size(), 2u);
    EXPECT_EQ(Utf8(slide->GetName()), "kept");

    // Without a root element a part is not handled and its status stays.
    CCommentAuthorPart none;
    EXPECT_EQ(none.Load(nullptr, *m_filter, m_document.get()), 0);
    EXPECT_EQ(none.GetLoadStatus(), 0);
    CViewPropertiesPart noView;
    // Answers 0 here, while a failing reader above still gave 1: a missing root is not the same as
    // a damaged one.
    EXPECT_EQ(noView.Load(nullptr, *m_filter, m_document.get()), 0);
    // Table styles are read from an a:tblStyleLst root only.
    CTableStyleListPart tableStyles;
    EXPECT_EQ(tableStyles.Load(Root("/ppt/presProps.xml"), *m_filter, m_document.get()), 0);
}

TEST_F(PackageTest, LayoutsSlidesAndNotesAreReadOnceOnFirstUse)
{
    Open(RichDeck());
    ReadMasterLayoutAndSlides(3);
    // Declared before the notes part, which gets its address, so that it outlives the part. Its
    // theme reference is empty.
    CZorNotesMaster notesMaster(SharePtr<Qel::Shape::Theme>{});
    CNotesSlidePart notes;
    ASSERT_EQ(notes.Load(*m_filter, m_document.get(), Part("/ppt/notesSlides/notesSlide1.xml"), &notesMaster,
                         m_slides[1]->GetPageRef()),
              1);
    // A master reads its layouts as it lists them; slides and notes wait.
    EXPECT_EQ(m_readers.order, (std::vector<std::string>{"/ppt/slideMasters/slideMaster1.xml",
                                                         "/ppt/slideLayouts/slideLayout1.xml"}));
    EXPECT_EQ(Utf8(m_layout->GetPage()->GetName()), "Title Slide");
    EXPECT_EQ(Presentation()->GetSlides().GetCount(), 3u);
    EXPECT_EQ(m_master.GetPageRef()->GetLayouts().GetCount(), 1u);
    for (const auto& slide : m_slides)
        EXPECT_TRUE(slide->GetPageRef()->IsPending());
    // Each pending page holds one reference, hence 1 + 3 + 1. The master and the layout are
    // already read and hold none.
    EXPECT_EQ(m_filter->GetRefCount(), 5); // the opener, three slides and the notes

    // The notes page asks for its slide first.
    CZorNotesSlide* notesPage = m_slides[1]->GetPageRef()->GetNotesSlide();
    // The slide and the notes part lead to the same page object, so loading through either one
    // fills it for both.
    ASSERT_EQ(notesPage, notes.GetNotesPage());
    EXPECT_EQ(notesPage->EnsureLoaded(), kPageLoadRead);
    EXPECT_EQ(m_readers.order, (std::vector<std::string>{
                                   "/ppt/slideMasters/slideMaster1.xml", "/ppt/slideLayouts/slideLayout1.xml",
                                   "/ppt/slides/slide2.xml", "/ppt/notesSlides/notesSlide1.xml"}));
    // The two values differ, so mixing up the two fields would show here.
    EXPECT_EQ(notesPage->ruzuMasterShapes, 0);
    EXPECT_EQ(notesPage->ruzuMasterAnimations, 1);
    EXPECT_EQ(Utf8(notesPage->GetName()), "Notes 2");
    // The second round must find the page already read and not call the reader again, so the count
    // below stays 1.
    for (int i = 0; i < 2; ++i)
        m_slides[0]->GetPageRef()->EnsureLoaded();
    EXPECT_EQ(m_readers.Count("/ppt/slides/slide1.xml"), 1);
    EXPECT_EQ(m_readers.Count("/ppt/slideLayouts/slideLayout1.xml"), 1);
    // A page gives its reference back once it is read. Slide 2, its notes and slide 1 have been
    // read, so 5 falls to 2.
    EXPECT_EQ(m_filter->GetRefCount(), 2); // the opener and slide 3
    EXPECT_EQ(m_filter->GetHighestStatus(), 0);
    // A part that holds no XML fails as a whole when its page is first used.
    ASSERT_EQ(Part("/ppt/slides/slide3.xml")->SetData("not xml"), S_OK);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_slides[2]->GetPageRef()->EnsureLoaded(), kPageLoadFailed);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_slides[2]->GetLoadStatus(), PartLoadPartFailed);
}

TEST_F(PackageTest, AFailedSlideOpensEmptyWithOneWarningAndKeepsItsPartUntilTheDocumentGoes)
{
    Open(RichDeck());
    ReadMasterLayoutAndSlides(3);
    // Loading is declared over before any slide is used, so the failures below happen on demand,
    // after the opening has ended.
    m_filter->SetFinished();
    // The set takes part paths as well as reader names such as "presentation", so single slides
    // can be made to fail.
    m_readers.failing = {"/ppt/slides/slide1.xml", "/ppt/slides/slide3.xml"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_slides[0]->GetPageRef()->EnsureLoaded(), kPageLoadFailed);
    EXPECT_EQ(m_slides[2]->GetPageRef()->EnsureLoaded(), kPageLoadFailed);
    // Slide 2 is read after both failures, which shows that a broken slide does not stop its
    // neighbours from loading.
    EXPECT_EQ(m_slides[1]->GetPageRef()->EnsureLoaded(), kPageLoadRead);
    const std::string told = testing::internal::GetCapturedStderr();
    // Two slides failed, yet the user sees a single box.
    EXPECT_EQ(PartClassesMessageBoxes(told), 1) << told;
    EXPECT_EQ(m_filter->GetHighestStatus(), PartLoadPartFailed);
    CZorSlidePage& failed = *m_slides[0]->GetPageRef();
    EXPECT_TRUE(failed.HasLoadFailed());
    // A failed page can still be used and hands out empty content, so callers need no null check
    // on it.
    EXPECT_EQ(failed.GetContent().GetName().GetLength(), 0);
    // The failed pages still hold the package; it goes with the document.
    ReleaseOpener();
    EXPECT_FALSE(m_destroyed);
    // Opener plus three slides made 4. Slide 2 gave its reference back when it was read and the
    // opener has just released, which leaves the two failed slides. That is also why the filter
    // pointer may still be used on this line.
    EXPECT_EQ(m_filter->GetRefCount(), 2);
    // The parts share their pages with the document, so both sides have to let go before the
    // pages, and with them the last references to the filter, disappear.
    m_slides.clear();
    m_layout.reset();
    m_document.reset();
    EXPECT_TRUE(m_destroyed);
}

TEST_F(PackageTest, UntouchedPagesAreCopiedByteForByteAndStayReadable)
{
    Open(RichDeck());
    ReadMasterLayoutAndSlides(3);
    CZorNotesMaster notesMaster(SharePtr<Qel::Shape::Theme>{});
    CNotesSlidePart notes;
    ASSERT_EQ(notes.Load(*m_filter, m_document.get(), Part("/ppt/notesSlides/notesSlide1.xml"), &notesMaster,
                         m_slides[1]->GetPageRef()),
              1);
    // A new package receives slides 1 and 2, slide 2's notes and what they relate.
    OOXML::CPresentationDoc target;
    target.CreateMainPart();
    OOXML::COOXMLPackage* package = target.GetPackage();
    const char* slideType = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
    OOXML::COOXMLPart* newSlide = package->CreatePartUtf8("/ppt/slides/slide1.xml", slideType);
    OOXML::COOXMLPart* newSecond = package->CreatePartUtf8("/ppt/slides/slide2.xml", slideType);
    OOXML::COOXMLPart* newNotes =
        package->CreatePartUtf8("/ppt/notesSlides/notesSlide1.xml", kNotesSlideType);
    // Copies the raw bytes of the pending part and brings along the parts it relates to, without
    // running a reader. The answer is 1 for a copy and 0 when nothing was copied.
    EXPECT_EQ(m_slides[0]->CopyPendingPart(newSlide), 1);
    EXPECT_EQ(m_slides[1]->CopyPendingPart(newSecond), 1);
    EXPECT_EQ(notes.CopyPendingPart(newNotes), 1);
    EXPECT_EQ(m_slides[0]->CopyPendingPart(nullptr), 0);
    // A layout that was read has no pending part to copy.
    EXPECT_EQ(m_layout->CopyPendingPart(newSlide), 0);
    const std::string saved = m_dir.File("saved.pptx");
    ASSERT_TRUE(target.Save(QelUtf8ToUtf16(saved).c_str()));
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
    // Zip entry names have no leading slash, unlike the part names used with the package.
    EXPECT_EQ(EntryData(written, "ppt/slides/slide1.xml"), EntryData(m_entries, "ppt/slides/slide1.xml"));
    EXPECT_EQ(EntryData(written, "ppt/slides/slide2.xml"), EntryData(m_entries, "ppt/slides/slide2.xml"));
    EXPECT_EQ(EntryData(written, "ppt/notesSlides/notesSlide1.xml"),
              EntryData(m_entries, "ppt/notesSlides/notesSlide1.xml"));
    EXPECT_EQ(EntryData(written, "ppt/slides/_rels/slide1.xml.rels"),
              EntryData(m_entries, "ppt/slides/_rels/slide1.xml.rels"));
    // The image was never copied by name; it arrives through the relationships of the copied
    // parts.
    EXPECT_EQ(EntryData(written, "ppt/media/image1.png"), EntryData(m_entries, "ppt/media/image1.png"));
    EXPECT_EQ(m_readers.Count("/ppt/slides/slide1.xml"), 0); // copied, never read
    EXPECT_EQ(m_readers.Count("/ppt/notesSlides/notesSlide1.xml"), 0);

    // Bound to the saved package, the page still reads on first use - from there.
    auto reopened = std::make_unique<OOXML::CPresentationDoc>();
    ASSERT_TRUE(reopened->Open(QelUtf8ToUtf16(saved).c_str()));
    bool newDestroyed = false;
    auto* newFilter = new TestFilter(&newDestroyed);
    // Looked up before the package document is moved into the filter, as the local pointer is
    // empty afterwards. The part belongs to the package, so it stays valid while the filter lives.
    OOXML::COOXMLPart* savedSlide = reopened->GetPackage()->GetPartUtf8("/ppt/slides/slide1.xml");
    newFilter->AdoptPackageDocument(std::move(reopened));
    // Moves the pending page over to the new filter and part. The page takes its own reference to
    // that filter, which is why the Release below does not destroy it.
    m_slides[0]->RearmPending(*newFilter, savedSlide);
    newFilter->Release();
    EXPECT_FALSE(newDestroyed);
    // Reading gives back the page's reference. It was the last one, so the new filter and its
    // package go as soon as the slide is loaded.
    EXPECT_EQ(m_slides[0]->GetPageRef()->EnsureLoaded(), kPageLoadRead);
    EXPECT_EQ(m_readers.Count("/ppt/slides/slide1.xml"), 1);
    EXPECT_EQ(m_slides[0]->GetPackagePart(), savedSlide);
    EXPECT_TRUE(newDestroyed);
}

TEST_F(PackageTest, NotesAndHandoutMastersAreReadWholeAndJoinThePresentation)
{
    Open(RichDeck());
    // One theme object is shared by the masters of this test; the page must refer to this very
    // object and not to a copy, hence the pointer comparison below.
    auto theme = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
    CNotesMasterPart notes;
    ASSERT_TRUE(notes.Load(Root("/ppt/notesMasters/notesMaster1.xml"), *m_filter, m_document.get(), theme));
    CZorNotesMaster* page = notes.GetPageRef().Get();
    EXPECT_EQ(Presentation()->GetNotesMasters().GetAt(0).Get(), page);
    EXPECT_EQ(page->GetTheme().Get(), theme.Get());
    EXPECT_EQ(Utf8(page->GetName()), "Notes Master");
    ASSERT_NE(page->GetOwnColorMap(), nullptr);
    // A map equal to a default-built one would mean that the master's own mapping was lost.
    EXPECT_NE(*page->GetOwnColorMap(), Qel::Shape::ColorMap()); // accent1 maps to accent2
    EXPECT_EQ(notes.GetLoadStatus(), PartLoadClean);

    // The handout master reads the same children; its page joins (a copy
    // would share its shapes' texts with the part's page).
    CHandoutMasterPart handout;
    // Loaded from the notes master's root as well, yet the page joins the list of handout masters:
    // the part class decides the list, not the part's name.
    ASSERT_TRUE(handout.Load(Root("/ppt/notesMasters/notesMaster1.xml"), *m_filter, m_document.get(), theme));
    ASSERT_EQ(Presentation()->GetHandoutMasters().GetCount(), 1u);
    EXPECT_EQ(Presentation()->GetHandoutMasters().GetAt(0).Get(), handout.GetPageRef().Get());

    // A failed child makes the part fail; the page is kept as read.
    m_readers.failing.insert("headerFooter");
    CNotesMasterPart failed;
    testing::internal::CaptureStderr();
    // Load still answers true although a child failed, so a caller that wants to know about damage
    // has to ask for the status.
    EXPECT_TRUE(failed.Load(Root("/ppt/notesMasters/notesMaster1.xml"), *m_filter, m_document.get(), theme));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed.GetLoadStatus(), PartLoadPartFailed);
    EXPECT_EQ(Utf8(failed.GetPage()->GetName()), "Notes Master");
    // The first notes master and the damaged one have both joined; the handout master is not
    // counted here.
    EXPECT_EQ(Presentation()->GetNotesMasters().GetCount(), 2u);
    // Without the presentation nothing joins.
    m_document->SetPresentation(nullptr);
    CNotesMasterPart orphan;
    EXPECT_FALSE(orphan.Load(Root("/ppt/notesMasters/notesMaster1.xml"), *m_filter, m_document.get(), theme));
    EXPECT_FALSE(orphan.Load(nullptr, *m_filter, m_document.get(), theme));
}

TEST_F(PackageTest, ThemesTakeTheirDisplayNamesAndOverridesKeepWhatWasRead)
{
    Open(RichDeck());
    // The translator is shared by the whole process, so it is cleared right after the load. Names
    // are mapped while the theme loads, which is why the checks below still find the shown names
    // once it has gone.
    SetThemeNameTranslator([](const CQelStringW& name) {
        return name.Compare(u"Office") == 0 ? CQelStringW(u"Office shown") : CQelStringW();
    });
    CThemePart part;
    EXPECT_EQ(part.Load(Root("/ppt/theme/theme1.xml"), *m_filter, m_document.get()), 1);
    SetThemeNameTranslator(nullptr);
    SharePtr<Qel::Shape::Theme> theme = part.GetThemeRef();
    ASSERT_NE(theme.Get(), nullptr);
    EXPECT_EQ(Utf8(theme->GetName()), "Office shown");
    ASSERT_NE(theme->GetColorScheme(false), nullptr);
    EXPECT_EQ(Utf8(theme->GetColorScheme(false)->GetName()), "Office shown");
    // Schemes it only inherits become its own, with their names mapped.
    EXPECT_NE(theme->GetFontScheme(false), nullptr);
    EXPECT_NE(theme->GetFormatScheme(false), nullptr);
    CThemePart empty;
    // A missing root counts as success for a theme part, unlike the parts that answer 0. The
    // caller has to test the theme reference itself.
    EXPECT_EQ(empty.Load(nullptr, *m_filter, m_document.get()), 1);
    EXPECT_EQ(empty.GetThemeRef().Get(), nullptr);

    CThemeOverridePart override;
    EXPECT_EQ(override.Load(Root("/ppt/theme/themeOverride1.xml"), *m_filter, m_document.get()), 1);
    ASSERT_NE(override.GetThemeOverrideRef().Get(), nullptr);
    EXPECT_EQ(Utf8(override.GetThemeOverrideRef()->GetColorScheme()->GetName()), "Override colours");
    EXPECT_EQ(Utf8(override.GetThemeOverrideRef()->GetFontScheme()->GetName()), "Override fonts");
    // The override carries colours and fonts but no format scheme. What it leaves out stays null
    // and is not filled with a default.
    EXPECT_EQ(override.GetThemeOverrideRef()->GetFormatScheme(), nullptr);
    EXPECT_EQ(override.GetLoadStatus(), PartLoadClean);
    m_readers.failing.insert("fontScheme");
    CThemeOverridePart damaged;
    testing::internal::CaptureStderr();
    EXPECT_EQ(damaged.Load(Root("/ppt/theme/themeOverride1.xml"), *m_filter, m_document.get()), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(damaged.GetLoadStatus(), PartLoadPartFailed);
    // The colour scheme survives the failure of the font scheme, so a damaged override can still
    // be used for what was read.
    EXPECT_NE(damaged.GetThemeOverrideRef()->GetColorScheme(), nullptr);
}

TEST(ThemeCatalogTest, NamesMapThroughTheBuiltInTableAndTheDefaultThemeFileIsFound)
{
    EXPECT_EQ(BuiltInThemeNameId(u"Strategy"), 13108u);
    EXPECT_EQ(BuiltInThemeNameId(u"Economy"), 13115u); // the first of the two rows
    EXPECT_EQ(BuiltInThemeNameId(u"Balance"), 13257u);
    // Lookup is case-sensitive, and 0 means the name is not in the table.
    EXPECT_EQ(BuiltInThemeNameId(u"economy"), 0u);
    // With no translator set, a name comes back unchanged.
    EXPECT_EQ(Utf8(MapThemeName(u"Cat")), "Cat");
    EXPECT_EQ(Utf8(MapThemeName(u"Quilor Office")), "Quilor Office");
    SetThemeNameTranslator([](const CQelStringW&) { return CQelStringW(u"translated"); });
    EXPECT_EQ(Utf8(MapThemeName(u"Cat")), "translated");
    SetThemeNameTranslator(nullptr);

    ExternThemeManager* manager = GetExternThemeManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GetExternThemeManager(), manager);
    ASSERT_EQ(manager->GetBuiltInThemes().size(), 1u);
    EXPECT_EQ(Utf8(manager->GetBuiltInThemes()[0].name), "Quilor Office");
    EXPECT_EQ(manager->current, -1);

    OOXMLTest::TempDir data;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the text that getenv returned. After
    // that the old pointer only tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    const std::string folder = data.Path() + "/pellimore-viewer/USER/Shared80/DocTheme/";
    std::filesystem::create_directories(folder);
    // The files are created in the order given. found is the bare name of the expected file, empty
    // when no file should match.
    struct Case
    {
        std::vector<std::string> files;
        std::string found;
    };
    // The first two rows create the same files in opposite order, and the .ztheme file wins both
    // times, so creation order does not decide. The later rows show that the name must match in
    // case and to its very end: neither "default theme.thmx" nor a trailing ".bak" is accepted.
    const Case cases[] = {
        {{"Default Theme.thmx", "Default Theme.ztheme"}, "Default Theme.ztheme"},
        {{"Default Theme.ztheme", "Default Theme.thmx"}, "Default Theme.ztheme"},
        {{"Default Theme.thmx"}, "Default Theme.thmx"},
        {{"default theme.thmx"}, ""},
        {{"Default Theme.ztheme.bak", "Other.thmx"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Emptied for every row, or files of an earlier row would still be found.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const std::string& file : c.files)
            OOXMLTest::WriteFile(folder + file, "x");
        const std::string path = Utf8(manager->GetDefaultThemePath());
        // Only the part after the last slash is compared, since the folder is a temporary one. An
        // empty path stays empty and matches the rows where nothing should be found.
        EXPECT_EQ(path.empty() ? "" : path.substr(path.rfind('/') + 1), c.found);
    }
    // A variable that was not set before is removed again and not left as an empty string, so
    // later tests see the same environment.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace

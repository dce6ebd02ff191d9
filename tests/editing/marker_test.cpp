/*
 * Checks the marker, the object through which an open deck is edited, against small decks built in
 * memory and a fake site. The fixture owns the document, and each test creates its own marker on
 * it, so marker state never passes from one test to the next. Where a test needs views or a
 * selection it attaches a TestSite, whose fields are set directly and whose views record the
 * repaints they receive. The tests cover interface lookup, undo during a preview, the temporary
 * copy and file lock, the current theme, repainting, ink, page snapshots and placeholder prompts.
 */
#include "editing/marker/marker.h"

#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "formats/marker/markersite.h"
#include "foundation/file/filenames.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/ui/ui.h"
#include "shape/core/optrect.h"
#include "shape/form/group.h"
#include "shape/style/theme.h"
#include "tests/editing/editingtesthelpers.h"
#include "tests/formats/testengine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;

// A view that counts its updates.
class TestView final : public IZorView
{
public:
    explicit TestView(int kind) : kind(kind) {}
    int GetViewKind() override { return kind; }
    // A null area stands for the whole view. In that case lastArea keeps the rectangle of an
    // earlier call, so it means something only while lastWhole is false.
    void Update(int code, const Qel::Shape::OptRectF* area) override
    {
        ++updates;
        lastCode = code;
        lastWhole = area == nullptr;
        if (area) lastArea = *area;
    }
    int kind;
    int updates = 0;
    int lastCode = 0;
    bool lastWhole = false;
    Qel::Shape::OptRectF lastArea{};
};

// A site with a view mode, views that count their updates and a selection.
class TestSite final : public EditingTest::SiteBase<TestView>, public IZorShapeScan
{
public:
    using View = TestView;
    // The site is its own selection scan: the marker asks it for the count, which a test sets
    // through the selected field.
    IZorShapeScan* GetSelection() override { return this; }
    void GetSelectionBounds(Qel::Shape::OptRectF& out) override { out = bounds; }
    // Packs both arguments into one number, so the pair 1 and 1 is recorded as 11.
    void SiteCommand(int a, int b) override { commands.push_back(a * 10 + b); }
    // Moves the selection 100 to the right, which makes the bounds before and after the step
    // differ and lets a test see whether both were repainted.
    void StepForward() override { bounds = Qel::Shape::OptRectF{1, 100, 0, 10, 10}; }

    int GetCount() override { return selected; }
    // There are no real forms behind the count, so only commands that get by with the number of
    // selected forms can be tested with this site.
    Qel::Shape::Form* GetFormAt(int) override { return nullptr; }

    int selected = 0;
    Qel::Shape::OptRectF bounds{1, 0, 0, 10, 10};
    std::vector<int> commands;
};

// The document starts without a presentation; tests that need pages call BuildDeck first, and
// until then the presentation pointer is null.
class MarkerTest : public ::testing::Test
{
protected:
    void SetUp() override { QelUiSetHeadless(true); }

    // A presentation with a master on theme A (one layout, one slide) and a
    // master on theme B (one layout).
    void BuildDeck()
    {
        auto model = std::make_unique<PresentationModel>();
        // The raw pointer is taken before the model moves into the document, which owns it from
        // then on.
        presentation = model.get();
        document->SetPresentation(std::move(model));
        themeA = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
        // A second default theme, equal in content but a separate object, so the theme tests can
        // tell the masters apart by address.
        themeB = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
        masterA = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(themeA));
        masterB = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(themeB));
        presentation->AddMaster(masterA);
        presentation->AddMaster(masterB);
        // Kept in a local because the slide below is built on this layout; the layout of master B
        // is needed by nobody else and goes straight in.
        auto layoutA = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(masterA.Get()));
        masterA->AddLayout(layoutA);
        masterB->AddLayout(
            SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(masterB.Get())));
        slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layoutA.Get()));
        presentation->AddSlide(slide);
    }

    // Declared first and therefore destroyed last, after the handles to themes, masters and slide
    // below. Markers are locals of the tests and go before any of these members.
    CZorDocumentPtr document = CreateDocument();
    PresentationModel* presentation = nullptr;
    SharePtr<Qel::Shape::Theme> themeA, themeB;
    SharePtr<CZorSlideMaster> masterA, masterB;
    SharePtr<CZorSlidePage> slide;
};

TEST_F(MarkerTest, AnswersOnlyItsThreeInterfacesAndMakesScansForTheOfficeEngine)
{
    MarkerPtr marker(CZorMarker::Create(document.get()));
    void* out = nullptr;
    // A successful query adds a reference, so each one here is paired with a Release; otherwise
    // the marker would outlive its test.
    ASSERT_EQ(marker->QueryInterface(IID_IZorMarker, &out), S_OK);
    EXPECT_EQ(out, static_cast<IZorMarker*>(marker.get()));
    marker->Release();
    ASSERT_EQ(marker->QueryInterface(IID_IUnknown, &out), S_OK);
    marker->Release();
    // This reference is held in office while the scans are made and given back at the end of the
    // test.
    ASSERT_EQ(marker->QueryInterface(IID_IQelOfficeMarker, &out), S_OK);
    auto* office = static_cast<IQelOfficeMarker*>(out);
    EXPECT_EQ(marker->QueryInterface(IID_IQelOfficeScan, &out), E_NOINTERFACE);
    // A refused query also clears the out pointer, which still held the office interface from the
    // query before.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(marker->QueryInterface(IID_IZorDocument, &out), E_NOINTERFACE);

    // Every request makes a new scan that answers only its own interfaces.
    IQelOfficeScan* first = office->CreateOfficeScan();
    // The first scan is still alive here, so different addresses prove that there are two objects.
    IQelOfficeScan* second = office->CreateOfficeScan();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->ScanCheck(nullptr), 1);
    EXPECT_EQ(first->ScanMatch(nullptr, nullptr), 0);
    EXPECT_EQ(first->QueryInterface(IID_IQelOfficeScan, &out), S_OK);
    // Gives back the reference added by the query. The refused query that follows adds none, so
    // the next Release drops the one from creation.
    first->Release();
    EXPECT_EQ(first->QueryInterface(IID_IZorMarker, &out), E_NOINTERFACE);
    first->Release();
    second->Release();
    office->Release();
}

TEST_F(MarkerTest, EditsDuringAnActionPreviewGoToThePreviewHistoryAndLeaveTheDocumentAlone)
{
    // The marker is not handed this object, yet its previewRunning switch decides which undo
    // history the marker returns.
    FormatsTest::TestEngine engine;
    MarkerPtr marker(CZorMarker::Create(document.get()));
    CZorUndoManager* documentUndo = marker->GetUndoManager();
    ASSERT_NE(documentUndo, nullptr);
    // The modified flag is set before the preview starts, so that a change leaking through from
    // the preview would be visible as a cleared flag.
    EXPECT_EQ(marker->SetModified(1), 1);
    EXPECT_TRUE(document->IsModified());

    engine.previewRunning = 1;
    CZorUndoManager* previewUndo = marker->GetUndoManager();
    EXPECT_NE(previewUndo, documentUndo);
    // The result is the number of groups now open: 1 after this call, and 0 after the matching
    // EndUndoGroup.
    EXPECT_EQ(marker->BeginUndoGroup(), 1);
    EXPECT_EQ(previewUndo->GetPending(), 1);
    EXPECT_EQ(documentUndo->GetPending(), 0);
    // During a preview the request to clear the flag is turned down: the result is not 0 and the
    // document stays modified. The same call after the preview returns 0 and does clear it.
    EXPECT_NE(marker->SetModified(0), 0);
    EXPECT_TRUE(document->IsModified()); // untouched while the preview runs
    EXPECT_EQ(marker->EndUndoGroup(), 0);

    engine.previewRunning = 0;
    // The document's own history is the same object as before, not a new one made after the
    // preview.
    EXPECT_EQ(marker->GetUndoManager(), documentUndo);
    EXPECT_EQ(marker->SetModified(0), 0);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(MarkerTest, TemporaryCopyPathTakesTheFileNameWithoutItsLastExtension)
{
    const std::string temp = QelUtf16ToUtf8(QelPathToAbsolute(u"${Temp}"));
    std::string folder = temp;
    // The expected paths add their own slash, so one at the end of the temporary folder would be
    // doubled.
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    struct Case
    {
        const char16_t* path;
        const char16_t* name;
        std::string base;
    };
    const Case cases[] = {
        {u"/home/user/deck.v2.pptx", u"", "deck.v2"},
        {u"/home/my.folder/deck", u"", "deck"},     // the dot of a folder is not the extension's
        {u"C:\\talks\\q3.deck\\plan", u"", "plan"}, // backslashes separate too
        {u"", u"Notes", "Notes"},                   // no path: the name, without a dot kept whole
        {u"", u"Budget.pptx", "Budget"},
    };
    // For "/home/user/deck.v2.pptx" the folder and the last extension go, leaving "deck.v2", and
    // the result is the temporary folder followed by "/deck.v2.tmp".
    for (const Case& c : cases) {
        document->SetPath(c.path);
        document->SetName(c.name);
        MarkerPtr marker(CZorMarker::Create(document.get()));
        CQelStringW out;
        marker->GetTempCopyPath(out);
        EXPECT_EQ(QelUtf16ToUtf8(out.GetString()), folder + "/" + c.base + ".tmp") << c.base;
    }
}

TEST_F(MarkerTest, HoldsTheDocumentFileAndDeletesTheTemporaryCopyOnlyWhenAsked)
{
    const std::string temp = QelUtf16ToUtf8(QelPathToAbsolute(u"${Temp}"));
    const std::string file = temp + "/marker-held.pptx";
    const std::string copy = temp + "/marker-copy.tmp";
    std::ofstream(file) << "package";
    std::ofstream(copy) << "copy";
    MarkerPtr marker(CZorMarker::Create(document.get()));
    // With no path on the document there is nothing to hold, and the call reports 0 instead of
    // failing harder.
    EXPECT_EQ(marker->LockDocumentFile(), 0); // no path

    document->SetPath(QelUtf8ToUtf16(file).c_str());
    marker->SetTempCopyPath(QelUtf8ToUtf16(copy).c_str());
    ASSERT_EQ(marker->LockDocumentFile(), 1);
    EXPECT_TRUE(IsFileLocked(QelUtf8ToUtf16(file).c_str())); // an exclusive opening is refused
    EXPECT_EQ(marker->LockDocumentFile(), 1);                // a second hold replaces the first

    // Argument 0 lets go of the document file but keeps the temporary copy; argument 1 deletes the
    // copy as well.
    marker->UnlockDocumentFile(0);
    EXPECT_FALSE(marker->IsDocumentFileLocked());
    EXPECT_FALSE(IsFileLocked(QelUtf8ToUtf16(file).c_str()));
    EXPECT_TRUE(std::filesystem::exists(copy));
    // Unlocking when nothing is held has no effect, and 0 still keeps the copy. The call with 1
    // deletes it even though the lock went earlier.
    marker->UnlockDocumentFile(0);
    marker->UnlockDocumentFile(1);
    EXPECT_FALSE(std::filesystem::exists(copy));
    // Repeated with the copy already gone: the call must cope with the absent file and must not
    // touch the document file instead.
    marker->UnlockDocumentFile(1);
    EXPECT_TRUE(std::filesystem::exists(file));

    // A marker that goes deletes the copy it was given.
    std::ofstream(copy) << "copy";
    marker->SetTempCopyPath(QelUtf8ToUtf16(copy).c_str());
    // Dropping the last reference destroys the marker, and no unlock call comes before it.
    marker.reset();
    EXPECT_FALSE(std::filesystem::exists(copy));
    std::filesystem::remove(file);
}

TEST_F(MarkerTest, CurrentThemeFollowsTheCollectionTheViewModeEdits)
{
    BuildDeck();
    TestSite site;
    // Created without a document, which is attached below together with the site; the marker has
    // to answer null until then.
    MarkerPtr marker(CZorMarker::Create(nullptr));
    EXPECT_EQ(marker->GetCurrentTheme(), nullptr); // no site
    marker->AttachDocument(document.get());
    marker->SetSite(&site);
    // The collection lists each master followed by its layouts: master A at 0, its layout at 1,
    // master B at 2 and its layout at 3. That is why index 2 is selected further down.
    ASSERT_EQ(marker->GetPages(kZorPagesSlideMasters)->GetCount(), 4); // two masters, each with a layout

    struct Case
    {
        int mode;
        Qel::Shape::Theme* theme;
    };
    // The current slide and the current master both lead to theme A at this point, so these rows
    // show which modes have a theme at all, not which collection supplied it. Modes 0 and 12 have
    // none.
    const Case cases[] = {{1, themeA.Get()}, {2, themeA.Get()}, {11, themeA.Get()},
                          {4, themeA.Get()}, {0, nullptr},      {12, nullptr}};
    for (const Case& c : cases) {
        site.viewMode = c.mode;
        EXPECT_EQ(marker->GetCurrentTheme(), c.theme) << c.mode;
    }
    // The master collection's current page decides: the second master.
    marker->GetPages(kZorPagesSlideMasters)->Select(2, TRUE);
    site.viewMode = 11;
    // Selecting the second master changed the answer for mode 11 from theme A to theme B, so this
    // mode reads the master collection.
    EXPECT_EQ(marker->GetCurrentTheme(), themeB.Get());
    // Notes pages: this deck has none.
    site.viewMode = 3;
    EXPECT_EQ(marker->GetCurrentTheme(), nullptr);
}

TEST_F(MarkerTest, StepsRepaintTheUnitedSelectionBoundsInTheEditingViewsOnly)
{
    TestSite site;
    for (int kind : {1, 2, 4, 7})
        site.views.push_back(std::make_unique<TestSite::View>(kind));
    MarkerPtr marker(CZorMarker::Create(document.get()));
    EXPECT_EQ(marker->SiteStepForward(), 0); // no site, no views
    marker->SetSite(&site);
    // The result counts the views that were repainted. Of the kinds 1, 2, 4 and 7 only 1 and 4
    // are, hence 2.
    EXPECT_EQ(marker->SiteStepForward(), 2);
    EXPECT_EQ(site.views[0]->updates, 1);
    EXPECT_EQ(site.views[1]->updates, 0);
    EXPECT_EQ(site.views[2]->updates, 1);
    EXPECT_EQ(site.views[3]->updates, 0);
    EXPECT_EQ(site.views[0]->lastCode, 6);
    // The repainted area joins the bounds before and after the step: 0 to 10 and 100 to 110 across
    // give a left edge of 0 and a width of 110. Repainting only the new place would leave the old
    // image on screen.
    EXPECT_EQ(site.views[0]->lastArea, (Qel::Shape::OptRectF{1, 0, 0, 110, 10}));

    EXPECT_EQ(marker->GetSelectionMode(), 0);
    site.selected = 1;
    // The mode follows the count alone: 0 with nothing selected, 3 with one form.
    EXPECT_EQ(marker->GetSelectionMode(), 3);
    marker->SiteRefresh();
    // One refresh sends the site a single command with the arguments 1 and 1.
    EXPECT_EQ(site.commands, std::vector<int>{11});
}

TEST_F(MarkerTest, InksAreShownAndHiddenAcrossTheSlidesAndTheFirstInkedSlideAnswers)
{
    BuildDeck();
    // The new slide shares the first slide's layout and stands after it in the deck, an order the
    // last part of this test depends on.
    auto second = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(slide->GetLayout()));
    presentation->AddSlide(second);
    MarkerPtr marker(CZorMarker::Create(document.get()));
    EXPECT_EQ(marker->HasInks(), 0);
    // A deck without ink answers 0 here too, so this 0 alone does not mean that hidden ink exists.
    EXPECT_EQ(marker->AreInksShown(), 0);

    // An empty group serves as an ink form, since these calls look only at presence and the hidden
    // flag.
    auto ink = [] {
        auto theme = std::unique_ptr<Qel::Shape::Theme>();
        return SharePtr<Qel::Shape::Form>::Adopt(std::make_unique<Qel::Shape::Group>());
    };
    second->GetInk().Append(Qel::Shape::IdPolicy::Keep, ink());
    second->GetInk().Append(Qel::Shape::IdPolicy::Keep, ink());
    EXPECT_EQ(marker->HasInks(), 1);
    // The first slide has no ink and is skipped, so the second slide answers; new forms are not
    // hidden.
    EXPECT_EQ(marker->AreInksShown(), 1);
    marker->RuzuInks(0);
    EXPECT_EQ(marker->AreInksShown(), 0);
    // Looks at the second ink form, because AreInksShown could be right even if only the first had
    // been hidden.
    EXPECT_TRUE(second->GetInk().GetAt(1)->IsHidden());
    // Only the first slide with ink counts.
    second->GetInk().GetAt(0)->SetHidden(false);
    slide->GetInk().Append(Qel::Shape::IdPolicy::Keep, ink());
    slide->GetInk().GetAt(0)->SetHidden(true);
    // The first slide now has hidden ink while the second has a visible form; the answer is 0
    // because the search stops at the first slide with ink.
    EXPECT_EQ(marker->AreInksShown(), 0);
    marker->RuzuInks(1);
    EXPECT_EQ(marker->AreInksShown(), 1);
}

TEST_F(MarkerTest, PageSnapshotCarriesTheSizesAndACopyOfTheCurrentSlide)
{
    BuildDeck();
    presentation->SetSlideSize(SlideSizeRecord{1000, 2000, 6});
    MarkerPtr marker(CZorMarker::Create(nullptr));
    marker->AttachDocument(document.get());
    // No collection is current until a view names its kind.
    EXPECT_EQ(marker->CreatePageSnapshot()->GetSlides().GetCount(), 0u);
    marker->SetCurrentPagesKind(kZorPagesSlides);
    // A reference to the marker's own holder rather than a copy of it, which the address
    // comparison near the end confirms. Once the snapshot is released, this name is empty as well.
    SharePtr<PresentationModel>& snapshot = marker->CreatePageSnapshot();
    ASSERT_NE(snapshot.Get(), nullptr);
    EXPECT_EQ(snapshot->SlideSize(), (SlideSizeRecord{1000, 2000, 6}));
    ASSERT_EQ(snapshot->GetSlides().GetCount(), 1u);
    // The slide in the snapshot is a copy, so later edits to the document's slide are not made on
    // the same object.
    EXPECT_NE(snapshot->GetSlides().GetAt(0).Get(), slide.Get());
    // The slide comes with copies of the layout and master it is drawn on.
    ASSERT_EQ(snapshot->GetMasters().GetCount(), 1u);
    ASSERT_EQ(snapshot->GetMasters().GetAt(0)->GetLayouts().GetCount(), 1u);
    // The copied slide must point at the layout inside the snapshot. A pointer to the document's
    // layout would tie the snapshot to pages it does not own.
    EXPECT_EQ(snapshot->GetSlides().GetAt(0)->GetLayout(),
              snapshot->GetMasters().GetAt(0)->GetLayouts().GetAt(0).Get());
    EXPECT_NE(snapshot->GetSlides().GetAt(0)->GetLayout(), slide->GetLayout());
    EXPECT_EQ(&marker->GetPageSnapshot(), &snapshot);
    marker->ReleasePageSnapshot();
    EXPECT_EQ(marker->GetPageSnapshot().Get(), nullptr);
}

} // namespace

TEST_F(MarkerTest, PlaceholderPromptsComeFromThePagesTablesForEveryPageType)
{
    MarkerPtr marker(CZorMarker::Create(document.get()));
    // Called through the interface, as users of the marker would, and compared with the free
    // function of the same name.
    IZorMarker* face = marker.get();
    // Every placeholder type of each of the six page types answers as the
    // pages' tables do; each page type has a prompt for at least one type.
    for (int pageType = kPageSlide; pageType <= kPageHandoutMaster; ++pageType) {
        int prompts = 0;
        for (int type = 0; type <= 16; ++type) {
            // Starting from a known text shows whether a call that finds nothing leaves the
            // caller's string alone.
            CQelStringW expected, got(u"unchanged");
            const int found = GetPlaceholderPrompt(pageType, type, expected);
            ASSERT_EQ(face->GetPlaceholderPrompt(pageType, type, got), found) << pageType << "/" << type;
            if (found) {
                EXPECT_EQ(got, expected) << pageType << "/" << type;
                EXPECT_FALSE(got.IsEmpty());
                ++prompts;
            }
        }
        EXPECT_GT(prompts, 0) << pageType;
    }
    // Page types without a table: the call returns 0 and does not write to the string.
    for (const int pageType : {0, 7, -1}) {
        CQelStringW got(u"unchanged");
        EXPECT_EQ(face->GetPlaceholderPrompt(pageType, kPhTitle, got), 0);
        EXPECT_EQ(got, CQelStringW(u"unchanged"));
    }
}

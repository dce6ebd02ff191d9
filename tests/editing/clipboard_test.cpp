/*
 * Exercises copy and paste against small decks built in memory. ClipDeck joins a document, a
 * marker and a fake site; MakeClipboardData turns what that site reports as selected into a
 * payload with a private document, and Paste puts the payload into the deck of the marker it is
 * given. View mode, current page and editor state decide the kind of payload, so a test calls Show
 * and sets the site's fields before it copies or pastes. The fakes record what a paste asks of the
 * editor, the options button and the views, and the tests check these records, the pages and the
 * undo history.
 */
#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/oleobject.h"
#include "editing/clipboard/pagedata.h"
#include "editing/clipboard/shapedata.h"
#include "editing/clipboard/textdata.h"
#include "editing/marker/marker.h"
#include "editing/undo/undoitem.h"
#include "editing/undo/undomanager.h"
#include "platform/ui/ui.h"
#include "shape/core/colormap.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/render/rendercolor.h"
#include "shape/render/surface.h"
#include "shape/style/colorscheme.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/editing/editingtesthelpers.h"
#include "tests/editing/editingview.h"
#include "text/edit/textchanger.h"
#include "text/edit/textengineservices.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/docbodyprops.h"
#include "text/model/doctextconvert.h"
#include "text/model/textbrush.h"
#include "text/model/textformats.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;

// Builds a text outside any document, with no owner or site. The characters go in through the
// insert changer at offset 0. Without a font manager it is created without a face table.
std::unique_ptr<CZorTextObject> ClipText(const char16_t* characters)
{
    CZorTextFontManager* fonts = TextFontManagerObject();
    std::unique_ptr<CZorTextObject> text = CZorTextObject::Create(
        fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr, nullptr, 1, FaceTableKey());
    CZorTextInsertChanger insert{CQelStringW(characters)};
    insert.ApplyAtOffset(text.get(), 0);
    return text;
}

// An in-place editor that hands out a text it was given and collects what
// is inserted into it.
class ClipEditor final : public IZorSiteTextEditor
{
public:
    bool HasActiveEdit() override { return active; }
    bool HasSelection() override { return selection != nullptr; }
    std::unique_ptr<CZorTextObject> CopySelectedText() override
    {
        // A clone is handed out, so the payload never owns the text the test put here, and the
        // test may drop that text after copying.
        return selection ? selection->CloneText() : nullptr;
    }
    bool InsertText(const CZorTextObject& text) override
    {
        // The text is recorded even when no edit is active; only the returned value then reports
        // the failure.
        inserted.push_back(text.GetPlainText());
        return active;
    }
    bool InsertString(const CQelStringW& text) override
    {
        // The prefix tells a plain insertion from a formatted one, since both go into the same
        // list.
        inserted.push_back(CQelStringW(u"plain:") + text);
        return active;
    }
    bool BeginEdit(Qel::Shape::Form& form) override
    {
        // The form is noted and the edit becomes active even when the editor then declines the
        // form. A test that pastes again and wants no caret must set active to false first.
        edited = &form;
        active = true;
        return acceptsForms;
    }
    bool GetSelectedEntries(int& first, int& last) override
    {
        // The entries are filled in even without a selection; the returned value tells whether
        // they count.
        first = entries[0];
        last = entries[1];
        return selection != nullptr;
    }
    bool SelectionCoversEntry() override { return coversEntry; }
    void SelectEntries(int first, int last) override { selectedEntries = {first, last}; }

    bool active = false;
    bool acceptsForms = false;
    bool coversEntry = false;
    int entries[2] = {0, 0};
    std::unique_ptr<CZorTextObject> selection;
    std::vector<CQelStringW> inserted;
    Qel::Shape::Form* edited = nullptr;
    std::vector<int> selectedEntries;
};

class ClipView final : public IZorView
{
public:
    int GetViewKind() override { return 1; }
    void Update(int, const Qel::Shape::OptRectF*) override {}
};

// The shape editor's selection of inks.
class ClipInkEditor final : public IZorShapeEditorInterface, public IZorShapeScan
{
public:
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>&) override {}
    void* GetObject() override { return nullptr; }
    // Records the forms the marker selects (flag 1: the only one).
    void* SelectForm(int, void* form, int flag) override
    {
        // Flag 1 empties the list first, so with a form it leaves that form alone selected, and
        // with null it leaves nothing. Another flag adds to the list.
        if (flag == 1) inks.clear();
        // The untyped argument is read as a pointer to a shared pointer, not as the form itself. A
        // caller that passes the form directly would break the cast.
        if (form) inks.push_back(static_cast<SharePtr<Qel::Shape::Form>*>(form)->Get());
        return nullptr;
    }
    int GetCount() override { return static_cast<int>(inks.size()); }
    // The index is not checked, and the list holds plain pointers: the forms must be kept alive by
    // a page or by the test.
    Qel::Shape::Form* GetFormAt(int index) override { return inks[static_cast<size_t>(index)]; }
    std::vector<Qel::Shape::Form*> inks;
};

// Stands in for the view around the marker. Selected shapes and selected inks are two separate
// lists, and the inks are reached only through the editor interface.
class ClipSite final : public EditingTest::SiteBase<ClipView>, public IZorShapeScan
{
public:
    IZorShapeScan* GetSelection() override { return this; }
    IZorShapeEditorInterface* GetEditorInterface() override
    {
        // With no ink selected and inkEditing off there is no shape editor at all, which lets most
        // tests work on shapes alone.
        return inkEditor.inks.empty() && !inkEditing ? nullptr : &inkEditor;
    }
    int GetCount() override { return static_cast<int>(selected.size()); }
    Qel::Shape::Form* GetFormAt(int index) override { return selected[static_cast<size_t>(index)]; }
    void GetSelectionBounds(Qel::Shape::OptRectF&) override {}
    void SiteCommand(int, int) override {}
    void StepForward() override {}
    IZorSiteTextEditor* GetTextEditor() override { return withEditor ? &editor : nullptr; }

    std::vector<Qel::Shape::Form*> selected;
    ClipInkEditor inkEditor;
    bool inkEditing = false; // the ink editor answers while nothing is selected
    ClipEditor editor;
    bool withEditor = true;
};

// One master with a layout, a notes master and a handout master, and slides
// on the layout, each with a notes page.
struct ClipDeck
{
    // Builds from the top down: a layout needs its master, a slide its layout and a notes page its
    // notes master. The marker comes last, on a document that is already complete.
    explicit ClipDeck(int slides)
    {
        auto model = std::make_unique<PresentationModel>();
        // The document takes the model over in the next statement; this plain pointer remains for
        // the tests to reach it.
        presentation = model.get();
        document->SetPresentation(std::move(model));
        // The slide, notes and handout masters share this one theme object. Two decks built this
        // way start with equal themes, on which the paste options test depends.
        auto theme = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
        auto master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(theme));
        presentation->AddMaster(master);
        master->AddLayout(SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get())));
        auto notesMaster = SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(theme));
        presentation->AddNotesMaster(notesMaster);
        presentation->AddHandoutMaster(
            SharePtr<CZorHandoutMaster>::Adopt(std::make_unique<CZorHandoutMaster>(theme)));
        for (int i = 0; i < slides; ++i) {
            auto slide = SharePtr<CZorSlidePage>::Adopt(
                std::make_unique<CZorSlidePage>(master->GetLayouts().GetAt(0).Get()));
            presentation->AddSlide(slide);
            slide->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.Get()));
        }
        marker = CZorMarker::Create(document.get());
        marker->SetSite(&site);
    }
    // Makes the page current in the view that edits it.
    void Show(int view, int pagesKind, int index)
    {
        // The view mode goes straight into the site, while the marker is told the pages and the
        // index. Clearing first leaves one page selected. In the slide masters list, index 0 is
        // the master and index 1 its layout.
        site.viewMode = view;
        marker->SetCurrentPagesKind(pagesKind);
        marker->GetPages(pagesKind)->ClearSelection();
        marker->GetPages(pagesKind)->Select(index, TRUE);
    }
    CZorSlidePage* Slide(int index) { return presentation->GetSlides().GetAt(index).Get(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // marker goes before the site and the document it was given.
    CZorDocumentPtr document = CreateDocument();
    PresentationModel* presentation = nullptr;
    ClipSite site;
    MarkerPtr marker;
};

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override { QelUiSetHeadless(true); }
    // The shape engines lay the copied texts out and flatten their styles,
    // whichever test runs first.
    EditingTest::DeckFilters engines;
};

TEST_F(ClipboardTest, ShapesOfMastersLayoutsAndNotesRoundTripOnAPageOfTheirKind)
{
    using DocTest::kInch;
    // The leading 1 marks the rectangle as valid; x, y, width and height follow. The same form is
    // used for the rectangles throughout this file.
    const Qel::Shape::OptRectF frame{1, kInch, kInch, 2 * kInch, kInch};
    struct Case
    {
        const char* name;
        int view;
        int pagesKind;
        int index;
        int kind;
        int contentType;
    } cases[] = {
        {"slide master", ZorViewMaster, kZorPagesSlideMasters, 0, kZorClipSlideMasterShapes,
         kPageSlideMaster},
        {"layout", ZorViewMaster, kZorPagesSlideMasters, 1, kZorClipSlideLayoutShapes, kPageLayout},
        {"notes master", ZorViewNotesMaster, kZorPagesNotesMaster, 0, kZorClipNoteMasterShapes,
         kPageNotesMaster},
        {"notes page", ZorViewNotesPage, kZorPagesNotesSlides, 1, kZorClipNoteSlideShapes, kPageNotesSlide},
        {"handout master", ZorViewHandoutMaster, kZorPagesHandoutMaster, 0, kZorClipHandoutMasterShapes,
         kPageHandoutMaster},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a deck of its own, so the form counts below start from zero.
        ClipDeck deck(2);
        deck.Show(c.view, c.pagesKind, c.index);
        CZorBaseSlide* page = deck.marker->GetCurrentPages()->GetCurrentPage();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetPageType(), c.contentType);
        SharePtr<Qel::Shape::Form> rect = DocTest::ZorRect(frame, DocTest::Solid(10, 20, 30));
        DocTest::Add(*page, rect);
        // The site keeps a plain pointer; the page and the local shared pointer keep the form
        // alive.
        deck.site.selected = {rect.Get()};

        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(deck.marker.get());
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->GetKind(), c.kind);
        CZorBaseSlide* content = payload->GetContentPage();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->GetPageType(), c.contentType);
        ASSERT_EQ(content->GetContent().GetForms().GetCount(), 1);
        // Copying keeps the form's id. A new one is given only when the payload is pasted, as the
        // check further down shows.
        EXPECT_EQ(content->GetContent().GetForms().GetAt(0)->GetId(), rect->GetId());
        EXPECT_NE(payload->GetContentTheme(), nullptr);
        // The private document holds nothing of the source's other pages.
        EXPECT_LE(payload->GetDocument()->GetPresentation()->GetSlides().GetCount(), 1u);

        // Pasted back onto the same page: a second form under a fresh id,
        // with either formatting.
        payload->pasteMode = c.contentType % 2 ? PASTE_KEEP_SOURCE : PASTE_USE_DESTINATION;
        ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
        // A reference to the page's own list, so it shows the pasted form beside the original.
        const Qel::Shape::Forms& forms = page->GetContent().GetForms();
        ASSERT_EQ(forms.GetCount(), 2);
        EXPECT_NE(forms.GetAt(1)->GetId(), rect->GetId());
        EXPECT_EQ(forms.GetAt(1)->GetTransform().frame.width, frame.width);
    }
}

// A slide's body pasted onto a notes page arrives as an ordinary shape whose
// text is rebuilt for the notes page; its body keeps the settings the text
// does not hold (warp and columns, its own and those it inherited) beside
// what the rebuilt text gives.
TEST_F(ClipboardTest, APlaceholderPastedAsAShapeKeepsItsWarpAndColumns)
{
    using DocTest::kInch;
    // Text bodies reach text as the program's start sets them up.
    RegisterDocTextConversions();
    ClipDeck source(1);
    source.Show(ZorViewSlide, kZorPagesSlides, 0);
    const Qel::Shape::OptRectF frame{1, kInch, kInch, 4 * kInch, kInch};
    // The layout's body gives right-to-left columns and a column spacing the
    // slide's own body overrides.
    CZorPlaceholder* layoutBody =
        DocTest::Add(*source.Slide(0)->GetLayout(), DocTest::Placeholder(kPhBody, 1, &frame));
    ASSERT_NE(layoutBody, nullptr);
    // The body is created directly on the layout, so the slide's placeholder has something to
    // inherit.
    layoutBody->SetTextBody(std::make_unique<DocTextBody>(), nullptr, false);
    auto* inherited =
        dynamic_cast<CZorDocTextBodyProperties*>(layoutBody->GetTextBody(false)->GetBodyProperties());
    ASSERT_NE(inherited, nullptr);
    ParamSetInt(inherited->GetAttributes(), DocBodyKey::RtlCol, 1, PARAM_UINT8);
    ParamSetInt(inherited->GetAttributes(), DocBodyKey::SpcCol, 45720, PARAM_ULONG);
    // The type and index match the layout's placeholder, and that makes the layout's one its
    // parent.
    const SharePtr<Qel::Shape::Form> list = DocTest::Placeholder(kPhBody, 1, &frame);
    CZorPlaceholder* placeholder = DocTest::Add(*source.Slide(0), list);
    ASSERT_NE(placeholder, nullptr);
    ASSERT_EQ(placeholder->GetParentPlaceholder(), layoutBody);
    placeholder->SetContents(ClipText(u"Heading"));
    auto properties = std::make_unique<CZorDocTextBodyProperties>();
    auto warp = std::make_unique<TextWarp>();
    warp->preset = 7;
    properties->SetTextWarp(std::move(warp));
    // The slide's body sets the column count, its own spacing and the anchor, but no column
    // direction. That value can only come from the layout.
    ParamSetInt(properties->GetAttributes(), DocBodyKey::NumCol, 2, PARAM_UINT16);
    ParamSetInt(properties->GetAttributes(), DocBodyKey::SpcCol, 91440, PARAM_ULONG);
    ParamSetInt(properties->GetAttributes(), DocBodyKey::Anchor, 2, PARAM_LONG);
    // The body as a file gives it: its paragraphs those of the text.
    DocTextBody* body = placeholder->GetTextBody(true);
    ASSERT_NE(body, nullptr);
    body->SetBodyProperties(std::move(properties));
    source.site.selected = {list.Get()};
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(source.marker.get());
    ASSERT_NE(payload, nullptr);

    ClipDeck target(1);
    target.Show(ZorViewNotesPage, kZorPagesNotesSlides, 0);
    CZorBaseSlide* notes = target.marker->GetCurrentPages()->GetCurrentPage();
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(payload->Paste(target.marker.get()), 1);
    const Qel::Shape::Forms& forms = notes->GetContent().GetForms();
    ASSERT_GE(forms.GetCount(), 1);
    Qel::Shape::Form* pasted = forms.GetAt(forms.GetCount() - 1).Get();
    // The form keeps its text but no longer counts as a placeholder on the notes page.
    ASSERT_EQ(AsPlaceholder(pasted), nullptr);
    IZorShape* shape = AsZorShape(pasted);
    ASSERT_NE(shape, nullptr);
    SharePtr<Qel::Shape::Contents> contents;
    // The shared pointer filled here keeps the text alive while the plain pointer taken from it is
    // used below.
    dynamic_cast<Qel::Shape::ContentsSite*>(pasted)->GetContents(contents);
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text->GetPlainText().GetString()), u"Heading");
    EXPECT_EQ(text->GetKind(), kPageNotesSlide);
    // The body as stored and as the live text gives it back.
    for (const bool sync : {false, true}) {
        SCOPED_TRACE(sync);
        const DocTextBody* body = shape->GetTextBody(sync);
        ASSERT_NE(body, nullptr);
        const auto* kept = dynamic_cast<const CZorDocTextBodyProperties*>(body->GetBodyProperties());
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(kept->GetTextWarp().Get(), nullptr);
        EXPECT_EQ(kept->GetTextWarp()->preset, 7);
        EXPECT_EQ(ParamGetInt(kept->GetAttributes(), DocBodyKey::NumCol), 2);
        // The slide's own 91440 wins over the layout's 45720, while the 1 for the direction in the
        // next check comes from the layout. Both have been written into the pasted body, which has
        // no parent placeholder to ask.
        EXPECT_EQ(ParamGetInt(kept->GetAttributes(), DocBodyKey::SpcCol), 91440);
        EXPECT_EQ(ParamGetInt(kept->GetAttributes(), DocBodyKey::RtlCol), 1);
        EXPECT_EQ(ParamGetInt(kept->GetAttributes(), DocBodyKey::Anchor), 2);
        EXPECT_EQ(body->GetParagraphs().size(), 1u);
    }
    // The anchor value 2 of the body has reached the live text as well, as its bottom anchor.
    EXPECT_EQ(text->GetDocument()->GetAnchor(), ZorAnchorBottom);
}

// A member copied out of a group that scales its children stands where it
// stood on the page and belongs to no group: the group may go before the
// copy is pasted.
TEST_F(ClipboardTest, AShapeCopiedOutOfAGroupKeepsItsPlaceOnThePageAndLeavesTheGroup)
{
    using DocTest::kInch;
    ClipDeck deck(1);
    deck.Show(ZorViewSlide, kZorPagesSlides, 0);
    std::unique_ptr<Qel::Shape::Group> library = Qel::Shape::Group::CreateGroup();
    // Children laid out on a 1-inch square, drawn on a 2-inch one at (1, 1) inch.
    library->SetTransform(Qel::Shape::Transformation({1, kInch, kInch, 2 * kInch, 2 * kInch}, {}));
    // The 1-inch child square fills the 2-inch frame, so what is inside is drawn at twice its
    // size.
    library->SetChildFrame({1, 0, 0, kInch, kInch});
    SharePtr<Qel::Shape::Form> member =
        DocTest::ZorRect({1, kInch / 2, 0, kInch / 2, kInch / 4}, DocTest::Solid(10, 20, 30));
    library->AppendChild(member);
    auto group = SharePtr<Qel::Shape::Form>::Adopt(NewZorShape(
        SharePtr<Qel::Shape::Form>::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(library)))));
    DocTest::Add(*deck.Slide(0), group);
    // The member alone is selected, not the group that stands on the slide.
    deck.site.selected = {member.Get()};

    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(deck.marker.get());
    ASSERT_NE(payload, nullptr);
    const Qel::Shape::Forms& held = payload->GetContentPage()->GetContent().GetForms();
    ASSERT_EQ(held.GetCount(), 1);
    EXPECT_EQ(held.GetAt(0)->GetOwner(), nullptr);
    // The member at (0.5, 0) with a size of 0.5 by 0.25 inch is doubled and moved by the group's
    // (1, 1). It stands at (2, 1) inch with a size of 1 by 0.5.
    const Qel::Shape::OptRectF onPage{1, 2 * kInch, kInch, kInch, kInch / 2};
    EXPECT_EQ(held.GetAt(0)->GetTransform().frame, onPage);

    // The group goes; the copy pastes at the member's place.
    deck.site.selected.clear();
    Qel::Shape::Forms& forms = deck.Slide(0)->GetContent().GetForms();
    // Page, group and member are all let go, so the paste can use only what the payload holds.
    forms.Clear();
    group = {};
    member = {};
    ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
    ASSERT_EQ(forms.GetCount(), 1);
    EXPECT_EQ(forms.GetAt(0)->GetOwner(), nullptr);
    EXPECT_EQ(forms.GetAt(0)->GetTransform().frame, onPage);
}

TEST_F(ClipboardTest, ThePictureOfCopiedShapesIsAsLargeAsTheirDrawnBoundsAndAPixelMore)
{
    using DocTest::kInch;
    ClipDeck deck(1);
    deck.Show(ZorViewSlide, kZorPagesSlides, 0);
    SharePtr<Qel::Shape::Form> rect =
        DocTest::ZorRect({1, 2 * kInch, kInch, 914400.0f, 457200.0f}, DocTest::Solid(200, 0, 0));
    DocTest::Add(*deck.Slide(0), rect);
    deck.site.selected = {rect.Get()};
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(deck.marker.get());
    ASSERT_NE(payload, nullptr);
    // An empty payload has no content to draw and gives no picture.
    EXPECT_EQ(CZorClipboardSlidePageData().RenderPicture(nullptr).Get(), nullptr);

    const Qel::Shape::Render::ResolvedColor white = Qel::Shape::Render::ResolvedColor::FromRgb(255, 255, 255);
    struct Case
    {
        const Qel::Shape::Render::ResolvedColor* background;
        // The colour expected in the first pixel, which lies outside the rectangle: opaque white
        // on the white background, fully transparent without one.
        DWORD corner;
    } cases[] = {{&white, 0xFFFFFFFFu}, {nullptr, 0u}};
    for (const Case& c : cases) {
        Qel::Memory::SharePtr<Qel::Shape::Render::Image> picture = payload->RenderPicture(c.background);
        ASSERT_NE(picture.Get(), nullptr);
        Qel::Shape::Render::Pixels pixels(picture);
        // The rectangle is twice as wide as it is high; 98 by 50 is 96 by 48 with two pixels more
        // each way.
        ASSERT_EQ(pixels.GetWidth(), 98u);
        ASSERT_EQ(pixels.GetHeight(), 50u);
        const DWORD* bits = pixels.GetBits();
        ASSERT_NE(bits, nullptr);
        // The pixel in row 25 and column 49 is inside the rectangle. It is opaque, and its red of
        // 200 is C8 in hexadecimal. The index takes a row to be exactly 98 pixels long.
        EXPECT_EQ(bits[25 * 98 + 49], 0xFFC80000u);
        EXPECT_EQ(bits[0], c.corner);
    }
}

TEST_F(ClipboardTest, MastersLayoutsTablesAndInksRoundTripIntoAnotherDeck)
{
    using DocTest::kInch;
    ClipDeck source(1);
    ClipDeck target(1);
    // Only the source's master and layout are named, so a name found in the target shows which
    // page arrived.
    source.presentation->GetMasters().GetAt(0)->SetName(CQelStringW(u"Harbour"));
    source.presentation->GetMasters().GetAt(0)->GetLayouts().GetAt(0)->SetName(CQelStringW(u"Quay"));

    // A master, from the view that lists masters and layouts.
    source.Show(ZorViewMasterList, kZorPagesSlideMasters, 0);
    target.Show(ZorViewMasterList, kZorPagesSlideMasters, 0);
    std::unique_ptr<CZorClipboardData> masters = MakeClipboardData(source.marker.get());
    ASSERT_NE(masters, nullptr);
    ASSERT_EQ(masters->GetKind(), kZorClipSlideMasters);
    // The target keeps its own master and the pasted one follows it, with its layout.
    ASSERT_EQ(masters->Paste(target.marker.get()), 1);
    ASSERT_EQ(target.presentation->GetMasters().GetCount(), 2u);
    EXPECT_EQ(target.presentation->GetMasters().GetAt(1)->GetName(), CQelStringW(u"Harbour"));
    EXPECT_EQ(target.presentation->GetMasters().GetAt(1)->GetLayouts().GetCount(), 1u);
    // The pasted master is marked to be kept (saved with preserve="1").
    EXPECT_EQ(target.presentation->GetMasters().GetAt(1)->preserve, 1);
    // The mark belongs to the pasted copy; the source's master must not be touched by the paste.
    EXPECT_EQ(source.presentation->GetMasters().GetAt(0)->preserve, 0);

    // A layout, after the layout selected in the target.
    source.Show(ZorViewMasterList, kZorPagesSlideMasters, 1);
    std::unique_ptr<CZorClipboardData> layouts = MakeClipboardData(source.marker.get());
    ASSERT_NE(layouts, nullptr);
    ASSERT_EQ(layouts->GetKind(), kZorClipSlideLayouts);
    target.Show(ZorViewMasterList, kZorPagesSlideMasters, 1);
    // The layout goes into the master whose layout is selected, here the target's first and not
    // the one pasted above.
    CZorSlideMaster* first = target.presentation->GetMasters().GetAt(0).Get();
    ASSERT_EQ(layouts->Paste(target.marker.get()), 1);
    ASSERT_EQ(first->GetLayouts().GetCount(), 2u);
    EXPECT_EQ(first->GetLayouts().GetAt(1)->GetName(), CQelStringW(u"Quay"));

    // A table, from the slide view onto the other deck's slide.
    source.Show(ZorViewSlide, kZorPagesSlides, 0);
    target.Show(ZorViewSlide, kZorPagesSlides, 0);
    // Two rows and two columns, so that the counts of the pasted table can be told from those of a
    // single cell.
    auto table = Qel::Shape::Table::Table::CreateSizedTable(
        2, 2,
        Qel::Shape::Transformation(0, Qel::Shape::OptRectF{1, 0, 0, 2 * kInch, kInch},
                                   Qel::Util::Degree(0.0f)),
        {}, {}, true, false);
    SharePtr<Qel::Shape::Form> frame = SharePtr<Qel::Shape::Form>::Adopt(
        NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::make_unique<Qel::Shape::GraphicFrame>(
            SharePtr<Qel::Shape::Form>::Adopt(std::move(table))))));
    DocTest::Add(*source.Slide(0), frame);
    source.site.selected = {frame.Get()};
    std::unique_ptr<CZorClipboardData> tables = MakeClipboardData(source.marker.get());
    ASSERT_NE(tables, nullptr);
    ASSERT_EQ(tables->GetKind(), kZorClipTableShapes);
    ASSERT_EQ(tables->Paste(target.marker.get()), 1);
    ASSERT_EQ(target.Slide(0)->GetContent().GetForms().GetCount(), 1);
    Qel::Shape::Table::Table* pasted =
        Qel::Shape::Table::TableFromForm(target.Slide(0)->GetContent().GetForms().GetAt(0).Get());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetRowCount(), 2u);
    EXPECT_EQ(pasted->GetColumnCount(), 2u);

    // Inks the shape editor selected: after the target slide's inks, and
    // never onto a page that is no slide.
    SharePtr<Qel::Shape::Form> stroke =
        DocTest::LibraryRect({1, 0, 0, kInch, kInch}, DocTest::Solid(0, 0, 0));
    source.Slide(0)->GetInk().Append(Qel::Shape::IdPolicy::AssignTree, stroke);
    // The table is still in the site's shape selection, yet the payload made next is one of inks:
    // selected inks go before selected shapes.
    source.site.inkEditor.inks = {stroke.Get()};
    std::unique_ptr<CZorClipboardData> inks = MakeClipboardData(source.marker.get());
    ASSERT_NE(inks, nullptr);
    ASSERT_EQ(inks->GetKind(), kZorClipSlideInks);
    // The inks are not among the forms of the payload's page; that list stays empty.
    EXPECT_EQ(inks->GetContentPage()->GetContent().GetForms().GetCount(), 0);
    ASSERT_EQ(inks->Paste(target.marker.get()), 1);
    // Pasting does not use the payload up, so a second paste adds a second ink.
    ASSERT_EQ(inks->Paste(target.marker.get()), 1);
    EXPECT_EQ(target.Slide(0)->GetInk().GetCount(), 2);
    target.Show(ZorViewMaster, kZorPagesSlideMasters, 0);
    EXPECT_EQ(inks->Paste(target.marker.get()), 0);
}

// Pasted shapes belong to the page they land on: their text takes its page
// kind (the text styles it draws with) and its master's faces, whatever page
// or deck they were copied from.
TEST_F(ClipboardTest, PastedShapesTextTakesThePageItLandsOn)
{
    ClipDeck source(1);
    source.Show(ZorViewSlide, kZorPagesSlides, 0);
    std::unique_ptr<CZorShape> box = CreateTextBox(nullptr);
    box->SetContents(ClipText(u"Moved"));
    // Ties the text to the source slide's master and page kind, the very values the paste has to
    // replace.
    box->SetTextStyleContext(source.Slide(0)->GetMasterId(), kPageSlide);
    auto form = SharePtr<Qel::Shape::Form>::Adopt(std::move(box));
    DocTest::Add(*source.Slide(0), form);
    source.site.selected = {form.Get()};
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(source.marker.get());
    ASSERT_NE(payload, nullptr);

    struct Case
    {
        const char* name;
        int view;
        int pagesKind;
        int pageType;
        int mode;
    } cases[] = {
        {"a slide of another deck", ZorViewSlide, kZorPagesSlides, kPageSlide, PASTE_USE_DESTINATION},
        {"a notes page", ZorViewNotesPage, kZorPagesNotesSlides, kPageNotesSlide, PASTE_USE_DESTINATION},
        {"a notes page, keeping the source look", ZorViewNotesPage, kZorPagesNotesSlides, kPageNotesSlide,
         PASTE_KEEP_SOURCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One payload serves every case, each time with a new target deck and its own paste mode.
        ClipDeck target(1);
        target.Show(c.view, c.pagesKind, 0);
        CZorBaseSlide* page = target.marker->GetCurrentPages()->GetCurrentPage();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetPageType(), c.pageType);
        payload->pasteMode = c.mode;
        ASSERT_EQ(payload->Paste(target.marker.get()), 1);
        const Qel::Shape::Forms& forms = page->GetContent().GetForms();
        ASSERT_GE(forms.GetCount(), 1);
        SharePtr<Qel::Shape::Contents> contents;
        // The last form of the page is the pasted one. Its contents are held by the shared pointer
        // while the text is read.
        dynamic_cast<Qel::Shape::ContentsSite*>(forms.GetAt(forms.GetCount() - 1).Get())
            ->GetContents(contents);
        auto* pasted = dynamic_cast<CZorTextObject*>(contents.Get());
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->GetPlainText(), CQelStringW(u"Moved"));
        EXPECT_EQ(pasted->GetKind(), c.pageType);
        // The faces follow the master of the page the shape lands on, even when the source's look
        // is kept.
        EXPECT_TRUE(pasted->GetFontReference() == MasterFaceKey(page->GetMasterId()));
    }
}

TEST_F(ClipboardTest, PayloadKindFollowsTheViewThePageAndTheTextEditor)
{
    ClipDeck deck(1);
    // The expected kinds rest on view, page and active edit alone, since nothing is selected in
    // this deck. An active edit gives text in the slide and notes views, and the outline view
    // gives the outline kind with or without one.
    struct Case
    {
        int view;
        int pagesKind;
        int index;
        bool editing;
        int kind; // 0: none
    } cases[] = {
        {ZorViewSlide, kZorPagesSlides, 0, true, kZorClipText},
        {ZorViewNotesPage, kZorPagesNotesSlides, 0, true, kZorClipText},
        {ZorViewOutline, kZorPagesSlides, 0, true, kZorClipOutline},
        {ZorViewOutline, kZorPagesSlides, 0, false, kZorClipOutline},
        {ZorViewNotesPage, kZorPagesNotesSlides, 0, false, kZorClipNoteSlideShapes},
        {ZorViewMaster, kZorPagesSlideMasters, 0, false, kZorClipSlideMasterShapes},
        {ZorViewMaster, kZorPagesSlideMasters, 1, false, kZorClipSlideLayoutShapes},
        {ZorViewMasterList, kZorPagesSlideMasters, 1, false, kZorClipSlideLayouts},
        {ZorViewHandoutMaster, kZorPagesHandoutMaster, 0, false, kZorClipHandoutMasterShapes},
        {ZorViewNotesMaster, kZorPagesNotesMaster, 0, false, kZorClipNoteMasterShapes},
        {ZorViewSlideOther, kZorPagesSlides, 0, true, kZorClipText},
        {ZorViewSlideOther, kZorPagesSlides, 0, false, 0},
    };
    for (const Case& c : cases) {
        deck.Show(c.view, c.pagesKind, c.index);
        deck.site.editor.active = c.editing;
        // This call only chooses and creates the kind of payload and does not fill it, so it gives
        // an object where MakeClipboardData would return null for want of a selection.
        std::unique_ptr<CZorClipboardData> data = CreateClipboardData(deck.marker.get());
        EXPECT_EQ(data ? data->GetKind() : 0, c.kind) << c.view << " " << c.editing;
    }
    // Each number from 1 to 13 gives a payload of that kind, except the outline, which cannot be
    // created from its number.
    for (int kind = 1; kind <= 13; ++kind) {
        std::unique_ptr<CZorClipboardData> data = CreateClipboardDataOfKind(kind);
        EXPECT_EQ(data ? data->GetKind() : 0, kind == kZorClipOutline ? 0 : kind);
    }
}

TEST_F(ClipboardTest, TextIsHeldOnThePageItCameFromAndPastedAtTheCaretOrAsANewTextBox)
{
    ClipDeck deck(1);
    deck.Show(ZorViewSlide, kZorPagesSlides, 0);
    ClipEditor& editor = deck.site.editor;

    // No selection and no active edit: nothing to carry.
    EXPECT_EQ(MakeClipboardData(deck.marker.get()), nullptr);

    editor.active = true;
    editor.selection = ClipText(u"Hello world");
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(deck.marker.get());
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(payload->GetKind(), kZorClipText);
    CZorBaseSlide* content = payload->GetContentPage();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetPageType(), kPageSlide);
    ASSERT_EQ(content->GetContent().GetForms().GetCount(), 1);
    auto* text = static_cast<CZorClipboardTextData*>(payload.get());
    // Text in a single plain format is classified as 1; a later test covers the formatted value 2.
    EXPECT_EQ(text->ClassifyTextForPasteOptions(), 1);

    // At the caret of the active edit, formatted (with the destination's or
    // the source's formatting) or as plain characters.
    ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
    // The same payload is pasted again in another mode. The mode is read at each paste, so it may
    // change in between.
    payload->pasteMode = PASTE_KEEP_SOURCE;
    ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
    payload->pasteMode = PASTE_TEXT_ONLY;
    ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
    ASSERT_EQ(editor.inserted.size(), 3u);
    EXPECT_EQ(editor.inserted[0], CQelStringW(u"Hello world"));
    EXPECT_EQ(editor.inserted[1], CQelStringW(u"Hello world"));
    // The text-only mode reaches the editor as a plain string, which the prefix shows. The two
    // formatted modes hand over a text object.
    EXPECT_EQ(editor.inserted[2], CQelStringW(u"plain:Hello world"));
    EXPECT_EQ(deck.Slide(0)->GetContent().GetForms().GetCount(), 0);

    // Nothing edited and nothing selected: a new text box holding the text,
    // handed to the editor.
    editor.active = false;
    payload->pasteMode = PASTE_USE_DESTINATION;
    // The editor declines the new box, since acceptsForms is false, and the paste still succeeds:
    // the box already holds the text and needs nothing inserted.
    ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
    const Qel::Shape::Forms& forms = deck.Slide(0)->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1);
    EXPECT_EQ(editor.edited, forms.GetAt(0).Get());
    SharePtr<Qel::Shape::Contents> contents;
    dynamic_cast<Qel::Shape::ContentsSite*>(forms.GetAt(0).Get())->GetContents(contents);
    auto* pasted = dynamic_cast<CZorTextObject*>(contents.Get());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetPlainText(), CQelStringW(u"Hello world"));

    // The payload outlives the text it was copied from and its document.
    editor.selection.reset();
    // Without a text editor the site gives the text no place to go, so the paste reports 0.
    deck.site.withEditor = false;
    EXPECT_EQ(payload->Paste(deck.marker.get()), 0);
}

// A slide shape framing a new table of the size, an inch high and an inch
// a column wide, with the cells of its first row from the first to the
// last column selected.
SharePtr<Qel::Shape::Form> ClipTable(uint32_t rows, uint32_t columns, uint32_t lastColumn,
                                     Qel::Shape::Table::Table*& cells)
{
    using DocTest::kInch;
    auto table = Qel::Shape::Table::Table::CreateSizedTable(
        rows, columns,
        Qel::Shape::Transformation(0, Qel::Shape::OptRectF{1, 0, 0, float(columns) * kInch, kInch},
                                   Qel::Util::Degree(0.0f)),
        {}, {}, true, false);
    // The pointer is taken before the table moves into its frame. It stays good only while the
    // returned form lives, which the caller has to see to.
    cells = table.get();
    // The arguments are the first row and column, then the last row and column. With lastColumn 2
    // the selection is the first three cells of row 0.
    cells->SetCellSelection(Qel::Shape::Table::CellSelection::Between(0, 0, 0, lastColumn));
    return SharePtr<Qel::Shape::Form>::Adopt(NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(
        std::make_unique<Qel::Shape::GraphicFrame>(SharePtr<Qel::Shape::Form>::Adopt(std::move(table))))));
}

// Text copied from a deck that closes before the paste: the payload's text
// is a text of its own page (its presentation's line-break rules and text
// styles), and what is pasted a text of the target's, as a new text box
// (the shape handler adds it as one undo step and selects it) or in each
// cell of a range; nothing of the closed deck is read.
TEST_F(ClipboardTest, CopiedTextKeepsNothingOfItsDeckAndPastesAsATextOfTheTarget)
{
    // The texts are laid out by the text engine.
    struct Services
    {
        // Registering in an object declared before the decks keeps the engine available until they
        // are gone, also when a failed assertion leaves the test early.
        Services() { RegisterTextEngineServices(); }
        ~Services() { UnregisterTextEngineServices(); }
    } services;
    ClipDeck target(1);
    target.Show(ZorViewSlide, kZorPagesSlides, 0);
    // Declared outside the block, so the payload outlives the source deck.
    std::unique_ptr<CZorClipboardData> payload;
    {
        ClipDeck source(1);
        source.Show(ZorViewSlide, kZorPagesSlides, 0);
        source.site.editor.active = true;
        // As the source's editor hands it out: a text of the source deck.
        std::unique_ptr<CZorTextObject> selected = ClipText(u"From a closed deck");
        // The text is tied to the source's line-break rules here and to its slide's text style in
        // the next step. Both would be dangling once the deck closes, so the payload must not keep
        // either.
        selected->SetOwnerObject(source.presentation->GetKinsoku());
        CZorTextObject::AttachSiteObject(*selected, source.Slide(0)->GetTextStyle(kTextStyleDefault));
        source.site.editor.selection = std::move(selected);
        payload = MakeClipboardData(source.marker.get());
        ASSERT_NE(payload, nullptr);
        CZorBaseSlide* content = payload->GetContentPage();
        ASSERT_EQ(content->GetContent().GetForms().GetCount(), 1);
        SharePtr<Qel::Shape::Contents> contents;
        dynamic_cast<Qel::Shape::ContentsSite*>(content->GetContent().GetForms().GetAt(0).Get())
            ->GetContents(contents);
        const auto* held = dynamic_cast<const CZorTextObject*>(contents.Get());
        ASSERT_NE(held, nullptr);
        // The held text points to the rules and the style of the payload's private document
        // instead.
        EXPECT_EQ(held->GetOwnerObject(), payload->GetDocument()->GetPresentation()->GetKinsoku());
        EXPECT_EQ(held->GetSiteObject(), content->GetTextStyle(kTextStyleDefault));
        // The selected text refers to objects of the source deck, so it is dropped before that
        // deck goes.
        source.site.editor.selection.reset();
    }
    // Only the identity of the rules matters here, so a plain address is enough for the
    // comparisons below.
    void* rules = target.presentation->GetKinsoku();
    ASSERT_NE(rules, nullptr);
    // The contents stay held while their text is looked at.
    SharePtr<Qel::Shape::Contents> held;
    // The text returned is kept alive by the shared pointer outside the lambda, and the next call
    // replaces that. A result must therefore be used before textOf is called again.
    const auto textOf = [&held](Qel::Shape::ContentsSite& site) {
        site.GetContents(held);
        return dynamic_cast<CZorTextObject*>(held.Get());
    };

    // A new text box (laid out as it is made, which reads the rules): the
    // target's rules and text styles.
    CZorUndoManager& history = *target.marker->GetUndoManager();
    ASSERT_EQ(payload->Paste(target.marker.get()), 1);
    const Qel::Shape::Forms& forms = target.Slide(0)->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1);
    CZorTextObject* box = textOf(*dynamic_cast<Qel::Shape::ContentsSite*>(forms.GetAt(0).Get()));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPlainText(), CQelStringW(u"From a closed deck"));
    EXPECT_EQ(box->GetOwnerObject(), rules);
    EXPECT_EQ(box->GetSiteObject(), target.Slide(0)->GetTextStyle(kTextStyleDefault));
    EXPECT_EQ(box->GetKind(), kPageSlide);
    EXPECT_EQ(target.site.editor.edited, forms.GetAt(0).Get());
    // Making the box, putting the text in and selecting it count as one step, and the undo below
    // removes the whole box.
    EXPECT_EQ(history.CountUndoGroups(), 1);
    ASSERT_EQ(history.Undo(target.marker.get(), 1), 1);
    EXPECT_EQ(forms.GetCount(), 0);

    // Every cell of a range, with either formatting or as plain text.
    Qel::Shape::Table::Table* cells = nullptr;
    // One row of two cells, both selected, so the paste has a range to fill and no cell outside
    // it.
    SharePtr<Qel::Shape::Form> frame = ClipTable(1, 2, 1, cells);
    DocTest::Add(*target.Slide(0), frame);
    target.site.selected = {frame.Get()};
    for (int mode : {PASTE_KEEP_SOURCE, PASTE_USE_DESTINATION, PASTE_TEXT_ONLY}) {
        payload->pasteMode = mode;
        // An active edit would draw the text to its caret and away from the cells, and the new
        // text box above left the editor active.
        target.site.editor.active = false;
        ASSERT_EQ(payload->Paste(target.marker.get()), 1) << mode;
        for (uint32_t column = 0; column < 2; ++column) {
            CZorTextObject* text = textOf(*cells->GetCell(0, column));
            ASSERT_NE(text, nullptr) << mode;
            EXPECT_EQ(text->GetPlainText(), CQelStringW(u"From a closed deck")) << mode;
            // The cell's text has the target's rules in every mode, also when the source's
            // formatting is kept.
            EXPECT_EQ(text->GetOwnerObject(), rules) << mode;
        }
    }
}

// Gives the plain text of a shape or cell. The marker word for a missing text object keeps that
// case apart from a text that is present but empty, a difference the tests below rely on.
CQelStringW TextOfContents(Qel::Shape::ContentsSite& site)
{
    SharePtr<Qel::Shape::Contents> contents;
    site.GetContents(contents);
    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
    return text ? text->GetPlainText() : CQelStringW(u"(none)");
}

TEST_F(ClipboardTest, TextGoesIntoTheSelectedShapeOrEveryCellOfARange)
{
    using DocTest::kInch;
    ClipDeck deck(1);
    deck.Show(ZorViewSlide, kZorPagesSlides, 0);
    ClipEditor& editor = deck.site.editor;
    editor.active = true;
    editor.selection = ClipText(u"Cells");
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(deck.marker.get());
    ASSERT_NE(payload, nullptr);
    // The edit ends once the text is copied; otherwise the paste would go to its caret and not to
    // the selected shape.
    editor.active = false;

    // One selected shape the editor takes: the text goes in at its caret.
    SharePtr<Qel::Shape::Form> rect =
        DocTest::ZorRect({1, kInch, kInch, kInch, kInch}, DocTest::Solid(1, 2, 3));
    DocTest::Add(*deck.Slide(0), rect);
    deck.site.selected = {rect.Get()};
    editor.acceptsForms = true;
    ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
    EXPECT_EQ(editor.edited, rect.Get());
    // The shape had no text: it was given one for the editor to insert into.
    EXPECT_NE(TextOfContents(*dynamic_cast<Qel::Shape::ContentsSite*>(rect.Get())), CQelStringW(u"(none)"));
    // The text arrives once and without the plain prefix, so it came as a formatted text object.
    ASSERT_EQ(editor.inserted.size(), 1u);
    EXPECT_EQ(editor.inserted[0], CQelStringW(u"Cells"));
    // The selected shape took the text, so no new text box was made beside it.
    EXPECT_EQ(deck.Slide(0)->GetContent().GetForms().GetCount(), 1);
    // One undo step takes the given text object back with what went in.
    CZorUndoManager& history = *deck.marker->GetUndoManager();
    // Two things happened, the shape was given a text object and text was inserted, yet there is
    // only one group.
    EXPECT_EQ(history.CountUndoGroups(), 1);
    ASSERT_EQ(history.Undo(deck.marker.get(), 1), 1);
    EXPECT_EQ(TextOfContents(*dynamic_cast<Qel::Shape::ContentsSite*>(rect.Get())), CQelStringW(u"(none)"));
    ASSERT_EQ(history.Redo(deck.marker.get(), 1), 1);
    EXPECT_NE(TextOfContents(*dynamic_cast<Qel::Shape::ContentsSite*>(rect.Get())), CQelStringW(u"(none)"));

    // A range of three cells: each gets the text, whatever the mode; the
    // cell outside keeps its own.
    Qel::Shape::Table::Table* cells = nullptr;
    // The frame is not added to the slide: the paste finds the cells through the site's selection
    // alone.
    SharePtr<Qel::Shape::Form> frame = ClipTable(2, 3, 2, cells);
    deck.site.selected = {frame.Get()};
    // Beginning the edit of the shape above made the editor active, so it has to be switched off
    // again for the cells to be the target.
    editor.active = false;
    editor.inserted.clear();
    payload->pasteMode = PASTE_USE_DESTINATION;
    ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
    for (uint32_t column = 0; column < 3; ++column) {
        EXPECT_EQ(TextOfContents(*cells->GetCell(0, column)), CQelStringW(u"Cells")) << column;
        // The cell's text is the page's: its kind and its master's faces.
        SharePtr<Qel::Shape::Contents> contents;
        cells->GetCell(0, column)->GetContents(contents);
        const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetKind(), kPageSlide);
        EXPECT_TRUE(text->GetFontReference() == MasterFaceKey(deck.Slide(0)->GetMasterId())) << column;
    }
    // The second row lies outside the selection, and its cell has not even been given an empty
    // text object.
    EXPECT_EQ(TextOfContents(*cells->GetCell(1, 0)), CQelStringW(u"(none)"));
    // Cells are filled directly and the editor is not asked to insert.
    EXPECT_TRUE(editor.inserted.empty());
    EXPECT_EQ(static_cast<CZorClipboardTextData*>(payload.get())->OfferedOptions(), 0);
}

TEST_F(ClipboardTest, TextWithStylesOrSeveralFormatsIsClassifiedFormatted)
{
    ClipDeck deck(1);
    deck.Show(ZorViewSlide, kZorPagesSlides, 0);
    deck.site.editor.active = true;
    struct Case
    {
        // The 6 is the index of the w in the second word, so that case mixes two formats. In the
        // case with 0 all characters are bold; one uniform style still counts as formatted.
        int boldFrom; // -1: no bold character
        int classified;
    } cases[] = {{-1, 1}, {0, 2}, {6, 2}};
    for (const Case& c : cases) {
        std::unique_ptr<CZorTextObject> text = ClipText(u"Plain words");
        if (c.boldFrom >= 0) {
            CZorTextString* string = text->GetString();
            // A copy of the first character's font, changed to bold and then given to each
            // character from boldFrom on. Every character keeps its own brush.
            CZorTextFont bold = string->At(0).GetRunFormat().GetFont();
            bold.SetBold(true);
            for (int i = c.boldFrom; i < string->Length(true); ++i)
                string->At(i).SetRunFormat(bold, string->At(i).GetRunFormat().GetBrush());
        }
        deck.site.editor.selection = std::move(text);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(deck.marker.get());
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(static_cast<CZorClipboardTextData*>(payload.get())->ClassifyTextForPasteOptions(),
                  c.classified)
            << c.boldFrom;
    }
    // A payload without any text gives 0, the third possible answer.
    EXPECT_EQ(CZorClipboardTextData().ClassifyTextForPasteOptions(), 0);
}

TEST_F(ClipboardTest, TextOfANotesPageIsHeldOnTheNotesPageOfTheFirstSlide)
{
    // With two slides and the second notes page current, the checks show that the payload does not
    // copy the deck's arrangement.
    ClipDeck deck(2);
    deck.Show(ZorViewNotesPage, kZorPagesNotesSlides, 1);
    deck.site.editor.active = true;
    deck.site.editor.selection = ClipText(u"Speaker notes");
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(deck.marker.get());
    ASSERT_NE(payload, nullptr);
    CZorBaseSlide* content = payload->GetContentPage();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetPageType(), kPageNotesSlide);
    PresentationModel* held = payload->GetDocument()->GetPresentation();
    // The private document has one slide, which is there to carry the notes page; the payload's
    // content is that page and not the slide.
    ASSERT_EQ(held->GetSlides().GetCount(), 1u);
    EXPECT_EQ(held->GetSlides().GetAt(0)->GetNotesSlide(), content);
    // The carrying slide brings no slide master with it. Only the notes master is needed for the
    // held page.
    EXPECT_EQ(held->GetMasters().GetCount(), 0u);
    EXPECT_EQ(held->GetNotesMasters().GetCount(), 1u);
}

TEST_F(ClipboardTest, AnOutlineSelectionCarriesSlidesOnlyWhenItSpansThem)
{
    ClipDeck deck(3);
    deck.Show(ZorViewOutline, kZorPagesSlides, 0);
    // FALSE adds the second slide to the selection, where Show selects with TRUE after clearing.
    // Slides 0 and 1 are now both selected.
    deck.marker->GetPages(kZorPagesSlides)->Select(1, FALSE);
    ClipEditor& editor = deck.site.editor;
    editor.active = true;
    editor.selection = ClipText(u"Title one");

    // Inside one slide's text: text only.
    editor.entries[0] = editor.entries[1] = 0;
    std::unique_ptr<CZorClipboardData> inside = MakeClipboardData(deck.marker.get());
    ASSERT_NE(inside, nullptr);
    auto* outline = static_cast<CZorClipboardOutlineData*>(inside.get());
    // Two slides are selected among the pages, but the editor's entries lie within one, and it is
    // the entries that decide.
    EXPECT_EQ(outline->GetSlides(), nullptr);
    ASSERT_NE(outline->GetText(), nullptr);
    // The outline payload has two possible parts and answers with the document of one of them:
    // here the text's, and the slides' when it carries both.
    EXPECT_EQ(inside->GetDocument(), outline->GetText()->GetDocument());

    // Across two slides: both; pasted in a slide list it brings the slides,
    // in the slide view the text.
    editor.entries[1] = 1;
    std::unique_ptr<CZorClipboardData> across = MakeClipboardData(deck.marker.get());
    ASSERT_NE(across, nullptr);
    outline = static_cast<CZorClipboardOutlineData*>(across.get());
    ASSERT_NE(outline->GetSlides(), nullptr);
    ASSERT_NE(outline->GetText(), nullptr);
    EXPECT_EQ(across->GetDocument(), outline->GetSlides()->GetDocument());
    EXPECT_EQ(across->GetDocument()->GetPresentation()->GetSlides().GetCount(), 2u);

    // The view mode at the time of the paste picks the part that is used. In the slide list the
    // two carried slides join the three there, which makes five.
    deck.site.viewMode = ZorViewSlideList;
    ASSERT_EQ(across->Paste(deck.marker.get()), 1);
    EXPECT_EQ(deck.presentation->GetSlides().GetCount(), 5u);
    EXPECT_TRUE(editor.inserted.empty());

    deck.site.viewMode = ZorViewSlide;
    deck.marker->SetCurrentPagesKind(kZorPagesSlides);
    // The same payload in the slide view gives its text to the active editor, and the number of
    // slides stays at five.
    ASSERT_EQ(across->Paste(deck.marker.get()), 1);
    EXPECT_EQ(deck.presentation->GetSlides().GetCount(), 5u);
    ASSERT_EQ(editor.inserted.size(), 1u);
    EXPECT_EQ(editor.inserted[0], CQelStringW(u"Title one"));

    // Without an editor there is no outline selection to carry.
    deck.site.viewMode = ZorViewOutline;
    // The outline payload takes its text and entries from the editor, so without one nothing is
    // made at all.
    deck.site.withEditor = false;
    EXPECT_EQ(MakeClipboardData(deck.marker.get()), nullptr);
}

// The paste options button: what the pastes hand it.
class ClipPasteOptions final : public IZorPasteOptions
{
public:
    // Installs itself as the one paste options object of the program and takes itself off again
    // when it goes, so later tests do not reach a dead object.
    ClipPasteOptions() { SetZorPasteOptions(this); }
    ~ClipPasteOptions() { SetZorPasteOptions(nullptr); }
    void SetTarget(CZorClipboardData* data, int owns, int enabled) override
    {
        target = data;
        owned = owns;
        offered = enabled;
        ++registrations;
    }
    void Reset() override
    {
        target = nullptr;
        ++resets;
    }
    void SetIndex(int value) override { index = value; }
    void SetPastedShape(const SharePtr<Qel::Shape::Form>& shape) override { pasted = shape.Get(); }

    CZorClipboardData* target = nullptr;
    // The numbers start at -1 so that a value never handed over cannot be mistaken for a 0 that
    // was.
    int owned = -1;
    int offered = -1;
    int registrations = 0;
    int resets = 0;
    int index = -1;
    Qel::Shape::Form* pasted = nullptr;
};

TEST_F(ClipboardTest, PastesHandTheirDataToThePasteOptionsOfferingThemWhenThemesDiffer)
{
    using DocTest::kInch;
    // Declared before the payloads and therefore destroyed after them: a payload still shown by
    // the button calls Reset on it when it goes.
    ClipPasteOptions options;
    ClipDeck source(1);
    ClipDeck target(2);
    source.Show(ZorViewSlide, kZorPagesSlides, 0);
    target.Show(ZorViewSlide, kZorPagesSlides, 0);
    SharePtr<Qel::Shape::Form> rect =
        DocTest::ZorRect({1, kInch, kInch, kInch, kInch}, DocTest::Solid(10, 20, 30));
    DocTest::Add(*source.Slide(0), rect);
    source.site.selected = {rect.Get()};
    std::unique_ptr<CZorClipboardData> shapes = MakeClipboardData(source.marker.get());
    ASSERT_NE(shapes, nullptr);

    // Equal themes: registered next to the first pasted form, no options.
    ASSERT_EQ(shapes->Paste(target.marker.get()), 1);
    EXPECT_EQ(options.target, shapes.get());
    // The button is told that it does not own the payload, since the test holds it.
    EXPECT_EQ(options.owned, 0);
    EXPECT_EQ(options.offered, 0);
    EXPECT_EQ(options.pasted, target.Slide(0)->GetContent().GetForms().GetAt(0).Get());

    // The target's theme differs: the options are offered.
    target.presentation->GetMasters().GetAt(0)->GetTheme()->SetName(CQelStringW(u"Other"));
    ASSERT_EQ(shapes->Paste(target.marker.get()), 1);
    EXPECT_EQ(options.offered, 1);
    // The second paste is form 1, so the button has moved on from the first pasted form.
    EXPECT_EQ(options.pasted, target.Slide(0)->GetContent().GetForms().GetAt(1).Get());

    // Slides pasted with the destination's formatting: next to the last
    // inserted slide, offered as the themes differ.
    source.Show(ZorViewSlideList, kZorPagesSlides, 0);
    std::unique_ptr<CZorClipboardData> slides = MakeClipboardData(source.marker.get());
    ASSERT_NE(slides, nullptr);
    ASSERT_EQ(slides->GetKind(), kZorClipSlidePages);
    target.Show(ZorViewSlideList, kZorPagesSlides, 0);
    ASSERT_EQ(slides->Paste(target.marker.get()), 1);
    EXPECT_EQ(options.target, slides.get());
    // The slide went in after the selected slide 0, which puts it at index 1, between the two
    // slides the target had.
    EXPECT_EQ(options.index, 1);
    EXPECT_EQ(options.offered, 1);

    // A payload the button does not own lets go of it when it goes.
    const int resets = options.resets;
    slides.reset();
    // Exactly one more reset comes from the payload's end, and it clears the button's plain
    // pointer to it.
    EXPECT_EQ(options.resets, resets + 1);
    EXPECT_EQ(options.target, nullptr);
}

// The views a paste of pages tells: what was called, in order.
class ClipPasteViews final : public IZorPasteViews
{
public:
    // Registered for the lifetime of the object, like the paste options above, so a failed
    // assertion cannot leave the pointer behind.
    ClipPasteViews() { SetZorPasteViews(this); }
    ~ClipPasteViews() { SetZorPasteViews(nullptr); }
    // All three calls write to one list, which lets the tests compare their order as well as their
    // presence.
    void RefreshSelectedPages(IZorMarker&) override { calls.push_back("selected"); }
    void UpdateCurrentPageState(IZorMarker&) override { calls.push_back("current"); }
    void UpdateAllViews(IZorMarker&, int code) override { calls.push_back("all " + std::to_string(code)); }
    std::vector<std::string> calls;
};

TEST_F(ClipboardTest, PastesOfPagesTellTheViewsOnlyWhenTheySucceed)
{
    ClipPasteViews views;
    ClipDeck source(1);
    ClipDeck target(1);
    using Calls = std::vector<std::string>;

    // Slides: the pasted (selected) slides are drawn anew, then every view.
    source.Show(ZorViewSlideList, kZorPagesSlides, 0);
    std::unique_ptr<CZorClipboardData> slides = MakeClipboardData(source.marker.get());
    ASSERT_NE(slides, nullptr);
    target.Show(ZorViewSlideList, kZorPagesSlides, 0);
    // Set explicitly, because the mode decides how the slides go in; the unknown mode further down
    // is refused.
    slides->pasteMode = PASTE_KEEP_SOURCE;
    ASSERT_EQ(slides->Paste(target.marker.get()), 1);
    // The selected pages come first and all views second, and the whole list is compared, so an
    // extra call would fail too.
    EXPECT_EQ(views.calls, (Calls{"selected", "all 0"}));
    // A paste mode the slides do not know pastes nothing and tells nobody.
    views.calls.clear();
    // No slide paste exists for this value. The call returns 0, and the list emptied just before
    // must stay empty.
    slides->pasteMode = 7;
    EXPECT_EQ(slides->Paste(target.marker.get()), 0);
    EXPECT_TRUE(views.calls.empty());

    // Masters and layouts: the current page's state, then every view.
    source.Show(ZorViewMasterList, kZorPagesSlideMasters, 0);
    std::unique_ptr<CZorClipboardData> masters = MakeClipboardData(source.marker.get());
    ASSERT_NE(masters, nullptr);
    target.Show(ZorViewMasterList, kZorPagesSlideMasters, 0);
    ASSERT_EQ(masters->Paste(target.marker.get()), 1);
    EXPECT_EQ(views.calls, (Calls{"current", "all 0"}));
    views.calls.clear();
    source.Show(ZorViewMasterList, kZorPagesSlideMasters, 1);
    std::unique_ptr<CZorClipboardData> layouts = MakeClipboardData(source.marker.get());
    ASSERT_NE(layouts, nullptr);
    ASSERT_EQ(layouts->GetKind(), kZorClipSlideLayouts);
    target.Show(ZorViewMasterList, kZorPagesSlideMasters, 1);
    ASSERT_EQ(layouts->Paste(target.marker.get()), 1);
    EXPECT_EQ(views.calls, (Calls{"current", "all 0"}));
    // Outside the master views neither pastes.
    views.calls.clear();
    // The payloads are the ones that pasted well a moment ago; only the target's view has changed,
    // so the refusal depends on that alone.
    target.Show(ZorViewSlide, kZorPagesSlides, 0);
    EXPECT_EQ(masters->Paste(target.marker.get()), 0);
    EXPECT_EQ(layouts->Paste(target.marker.get()), 0);
    EXPECT_TRUE(views.calls.empty());
}

TEST_F(ClipboardTest, ARangeOfCellsIsCopiedAsATableAndPastedIntoTheSelectedCells)
{
    using DocTest::kInch;
    // Adds a table with cells one inch square at (1, 2) inch, selects its frame in the deck's site
    // and returns the table. The pointer stays good as long as the slide keeps the frame.
    auto addTable = [](ClipDeck& deck, uint32_t rows, uint32_t columns) {
        auto table = Qel::Shape::Table::Table::CreateSizedTable(
            rows, columns,
            Qel::Shape::Transformation(
                0, Qel::Shape::OptRectF{1, kInch, 2 * kInch, columns * kInch, rows * kInch},
                Qel::Util::Degree(0.0f)),
            {}, {}, true, false);
        Qel::Shape::Table::Table* cells = table.get();
        SharePtr<Qel::Shape::Form> frame = SharePtr<Qel::Shape::Form>::Adopt(
            NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::make_unique<Qel::Shape::GraphicFrame>(
                SharePtr<Qel::Shape::Form>::Adopt(std::move(table))))));
        DocTest::Add(*deck.Slide(0), frame);
        deck.site.selected = {frame.Get()};
        return cells;
    };
    ClipDeck source(1);
    ClipDeck target(1);
    source.Show(ZorViewSlide, kZorPagesSlides, 0);
    target.Show(ZorViewSlide, kZorPagesSlides, 0);
    Qel::Shape::Table::Table* grid = addTable(source, 3, 3);
    // Only the cell in row 1 and column 2 gets a B and the others an A, so one letter shows
    // whether rows and columns kept their places.
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t column = 0; column < 3; ++column)
            grid->GetCell(row, column)->SetContents(ClipText(row == 1 && column == 2 ? u"B" : u"A"));
    // Rows 1 to 2 and columns 1 to 2. The B is at (1, 2) in the source and so at (0, 1) in the
    // copied block.
    grid->SetCellSelection(Qel::Shape::Table::CellSelection::Between(1, 1, 2, 2));

    // The selected 2 x 2 range alone, where the source table stands.
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(source.marker.get());
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(payload->GetKind(), kZorClipTableShapes);
    const Qel::Shape::Forms& held = payload->GetContentPage()->GetContent().GetForms();
    ASSERT_EQ(held.GetCount(), 1);
    Qel::Shape::Table::Table* copied = Qel::Shape::Table::TableFromForm(held.GetAt(0).Get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetRowCount(), 2u);
    EXPECT_EQ(copied->GetColumnCount(), 2u);
    // The copy takes the position of the whole source table, one inch from the left, not the two
    // inches at which the selected cells begin. Its width is that of two columns.
    EXPECT_EQ(held.GetAt(0)->GetTransform().frame.x, kInch);
    EXPECT_FLOAT_EQ(held.GetAt(0)->GetTransform().frame.width, 2 * kInch);
    EXPECT_EQ(TextOfContents(*copied->GetCell(0, 1)), CQelStringW(u"B"));

    // Into a target table's selected cell: the block lands there; no new
    // form is added.
    Qel::Shape::Table::Table* into = addTable(target, 3, 3);
    // One selected cell is enough: it marks the top left corner, and the 2 by 2 block spreads from
    // there over cells that were not selected.
    into->SetCellSelection(Qel::Shape::Table::CellSelection::Between(0, 0, 0, 0));
    ASSERT_EQ(payload->Paste(target.marker.get()), 1);
    EXPECT_EQ(target.Slide(0)->GetContent().GetForms().GetCount(), 1);
    EXPECT_EQ(TextOfContents(*into->GetCell(0, 1)), CQelStringW(u"B"));
    // This A comes from the source cell (2, 2). The target cell (2, 2) in the next check lies
    // beyond the block and still has no text.
    EXPECT_EQ(TextOfContents(*into->GetCell(1, 1)), CQelStringW(u"A"));
    EXPECT_EQ(TextOfContents(*into->GetCell(2, 2)), CQelStringW(u"(none)"));
    // The pasted cells' texts are the target page's: its master's faces.
    {
        SharePtr<Qel::Shape::Contents> contents;
        into->GetCell(0, 1)->GetContents(contents);
        const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetKind(), kPageSlide);
        EXPECT_TRUE(text->GetFontReference() == MasterFaceKey(target.Slide(0)->GetMasterId()));
    }
    // One undo step gives the cells back as they were.
    CZorUndoManager& history = *target.marker->GetUndoManager();
    // Four cells were filled by one paste, which makes one step and not four.
    EXPECT_EQ(history.CountUndoGroups(), 1);
    ASSERT_EQ(history.Undo(target.marker.get(), 1), 1);
    EXPECT_EQ(TextOfContents(*into->GetCell(0, 1)), CQelStringW(u"(none)"));
    ASSERT_EQ(history.Redo(target.marker.get(), 1), 1);
    EXPECT_EQ(TextOfContents(*into->GetCell(0, 1)), CQelStringW(u"B"));

    // A selection outside the table's cells changes nothing.
    into->SetCellSelection(Qel::Shape::Table::CellSelection::Between(5, 5, 5, 5));
    EXPECT_EQ(payload->Paste(target.marker.get()), 0);
    EXPECT_EQ(TextOfContents(*into->GetCell(2, 2)), CQelStringW(u"(none)"));

    // Without a cell selection the table is pasted as a shape; one from
    // another program's clipboard is centred on the view point (the origin
    // here).
    into->SetCellSelection(Qel::Shape::Table::CellSelection{});
    // Marks the payload as coming from another program, which makes the paste ignore the position
    // it holds.
    payload->foreign = 1;
    ASSERT_EQ(payload->Paste(target.marker.get()), 1);
    ASSERT_EQ(target.Slide(0)->GetContent().GetForms().GetCount(), 2);
    const Qel::Shape::OptRectF placed =
        target.Slide(0)->GetContent().GetForms().GetAt(1)->GetTransform().frame;
    // The block is two inches wide and high, so centring it on the origin puts its corner one inch
    // to the left and one inch above.
    EXPECT_FLOAT_EQ(placed.x, -kInch);
    EXPECT_FLOAT_EQ(placed.y, -kInch);
}

TEST_F(ClipboardTest, ANewTextBoxIsAsLargeAsItsTextAndCentredOnTheViewPoint)
{
    // The text is measured by the text engine.
    struct Services
    {
        Services() { RegisterTextEngineServices(); }
        ~Services() { UnregisterTextEngineServices(); }
    } services;
    ClipDeck deck(1);
    deck.Show(ZorViewSlide, kZorPagesSlides, 0);
    ClipEditor& editor = deck.site.editor;
    // Copies and pastes one text and returns the frame of its new box. The edit is active only for
    // the copy, as an active one would take the text at its caret.
    auto pasteBox = [&](const char16_t* characters) {
        editor.active = true;
        editor.selection = ClipText(characters);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(deck.marker.get());
        editor.active = false;
        EXPECT_NE(payload, nullptr);
        // The ASSERT macros cannot be used in a lambda that returns a value. A failure gives a
        // rectangle that is not valid, which the test asserts on afterwards.
        if (!payload || payload->Paste(deck.marker.get()) != 1) return Qel::Shape::OptRectF{};
        const Qel::Shape::Forms& forms = deck.Slide(0)->GetContent().GetForms();
        return forms.GetAt(forms.GetCount() - 1)->GetTransform().frame;
    };
    const Qel::Shape::OptRectF narrow = pasteBox(u"Hi");
    const Qel::Shape::OptRectF wide = pasteBox(u"A much longer line of pasted text");
    ASSERT_TRUE(narrow.valid && wide.valid);
    // The second text has 33 characters against 2, so its box must be more than twice as wide.
    EXPECT_GT(wide.width, 2 * narrow.width);
    // Equal heights show that the long text stays on one line and makes the box wider, not taller.
    EXPECT_NEAR(narrow.height, wide.height, 1.0f);
    // The view point is the origin here.
    EXPECT_NEAR(wide.x + wide.width / 2, 0.0f, 1.0f);
    EXPECT_NEAR(wide.y + wide.height / 2, 0.0f, 1.0f);
}

} // namespace

TEST_F(ClipboardTest, ANewTextBoxAndPastedInksAreOneNamedUndoStepEachThePastedInksSelected)
{
    using DocTest::kInch;
    ClipDeck source(1);
    ClipDeck target(1);
    source.Show(ZorViewSlide, kZorPagesSlides, 0);
    target.Show(ZorViewSlide, kZorPagesSlides, 0);
    CZorUndoManager& history = *target.marker->GetUndoManager();
    target.site.editor.active = false;

    source.site.editor.active = true;
    source.site.editor.selection = ClipText(u"Quay");
    std::unique_ptr<CZorClipboardData> text = MakeClipboardData(source.marker.get());
    ASSERT_NE(text, nullptr);
    source.site.editor.active = false;
    // The text is copied and the editor emptied before the ink is selected, so the next payload
    // cannot be taken for text.
    source.site.editor.selection.reset();
    SharePtr<Qel::Shape::Form> stroke =
        DocTest::LibraryRect({1, 0, 0, kInch, kInch}, DocTest::Solid(0, 0, 0));
    source.Slide(0)->GetInk().Append(Qel::Shape::IdPolicy::AssignTree, stroke);
    source.site.inkEditor.inks = {stroke.Get()};
    std::unique_ptr<CZorClipboardData> inks = MakeClipboardData(source.marker.get());
    ASSERT_NE(inks, nullptr);
    ASSERT_EQ(inks->GetKind(), kZorClipSlideInks);

    const Qel::Shape::Forms& forms = target.Slide(0)->GetContent().GetForms();
    const Qel::Shape::Forms& strokes = target.Slide(0)->GetInk();
    // The step's description as the edit menu shows it.
    const auto lastStep = [&history] {
        // Takes the first record of the newest group, which carries the description. With no such
        // record the zeroed buffer gives an empty string.
        int position = history.LastGroupStart();
        IZorUndoItem* step = history.GetUndoItem(&position);
        WCHAR description[64] = {};
        if (step) step->GetDescription(description, 64);
        return std::u16string(description);
    };
    // An ink already on the target: the pasted one goes after it and
    // becomes the only selected ink.
    SharePtr<Qel::Shape::Form> earlier =
        DocTest::LibraryRect({1, kInch, kInch, kInch, kInch}, DocTest::Solid(0, 0, 0));
    target.Slide(0)->GetInk().Append(Qel::Shape::IdPolicy::AssignTree, earlier);
    // The target has no selected ink yet, so without this the site would offer no shape editor,
    // and there would be nothing to receive the selection.
    target.site.inkEditing = true;
    ASSERT_EQ(text->Paste(target.marker.get()), 1);
    EXPECT_EQ(lastStep(), u"Paste");
    // The shape handler made the new text box the selection; the view
    // drops it when the inks are pasted (which this editor does not see).
    ASSERT_EQ(forms.GetCount(), 1);
    // This fake keeps whatever form it is told to select, so the new text box appears in its list
    // of inks.
    EXPECT_EQ(target.site.inkEditor.inks, std::vector<Qel::Shape::Form*>{forms.GetAt(0).Get()});
    target.site.inkEditor.inks.clear();
    ASSERT_EQ(inks->Paste(target.marker.get()), 1);
    EXPECT_EQ(lastStep(), u"Paste Ink");
    ASSERT_EQ(forms.GetCount(), 1);
    ASSERT_EQ(strokes.GetCount(), 2);
    // The new ink is the second stroke, after the one already there, and replaces the earlier
    // selection.
    EXPECT_EQ(target.site.inkEditor.inks, std::vector<Qel::Shape::Form*>{strokes.GetAt(1).Get()});
    const Qel::Shape::Form* box = forms.GetAt(0).Get();
    EXPECT_EQ(history.CountUndoGroups(), 2);

    // The newest step goes first: the ink disappears and the text box stays until the second undo.
    ASSERT_EQ(history.Undo(target.marker.get(), 1), 1);
    EXPECT_EQ(strokes.GetCount(), 1);
    EXPECT_EQ(forms.GetCount(), 1);
    ASSERT_EQ(history.Undo(target.marker.get(), 1), 1);
    EXPECT_EQ(forms.GetCount(), 0);
    ASSERT_EQ(history.Redo(target.marker.get(), 2), 1);
    ASSERT_EQ(forms.GetCount(), 1);
    // The redo brings back the very form that was removed, not a copy, so pointers kept to it are
    // valid again.
    EXPECT_EQ(forms.GetAt(0).Get(), box);
    EXPECT_EQ(strokes.GetCount(), 2);
}

// A host that hands its documents' objects itself as their site.
class ClipHost final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        // Answers for the container site alone; the out pointer has already been set to null for
        // every other interface.
        if (!IsEqualIID(iid, IID_IZorContainerSite)) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Counts down without deleting, because the hosts are local variables of the test.
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
};

// Finds the embedded object inside the frame of a form. It gives null when the form holds no
// graphic frame or the frame shows something else, such as a table.
CZorOleObject* ClipObjectOf(Qel::Shape::Form* form)
{
    const Qel::Shape::GraphicFrame* frame = Qel::Shape::GraphicFrameHolder(form).Get();
    return frame ? dynamic_cast<CZorOleObject*>(frame->GetGraphic().Get()) : nullptr;
}

TEST_F(ClipboardTest, CopiedObjectsLeaveTheirDocumentAndBelongToTheOneTheyArePastedInto)
{
    // The hosts are declared outside the block of the decks, so they outlive every object and
    // document that refers to them.
    ClipHost sourceHost;
    ClipHost targetHost;
    {
        ClipDeck source(1);
        ClipDeck target(1);
        source.document->SetContainer(&sourceHost);
        target.document->SetContainer(&targetHost);
        SharePtr<Qel::Shape::Form> frame = SharePtr<Qel::Shape::Form>::Adopt(
            NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::make_unique<Qel::Shape::GraphicFrame>(
                SharePtr<Qel::Shape::Form>::Adopt(std::make_unique<CZorOleObject>(&sourceHost))))));
        DocTest::Add(*source.Slide(0), frame);
        // The object starts out tied to the source's host, which gives the null found in the
        // payload its meaning.
        ASSERT_EQ(ClipObjectOf(frame.Get())->GetSite(), &sourceHost);

        // As a shape: the payload's copy has no site (its document has no
        // host), the pasted one the target's.
        source.Show(ZorViewSlide, kZorPagesSlides, 0);
        target.Show(ZorViewSlide, kZorPagesSlides, 0);
        source.site.selected = {frame.Get()};
        std::unique_ptr<CZorClipboardData> shapes = MakeClipboardData(source.marker.get());
        ASSERT_NE(shapes, nullptr);
        const Qel::Shape::Forms& held = shapes->GetContentPage()->GetContent().GetForms();
        ASSERT_EQ(held.GetCount(), 1);
        ASSERT_NE(ClipObjectOf(held.GetAt(0).Get()), nullptr);
        // A copy that kept the source's site would still reach into a document that may be closed
        // before the paste.
        EXPECT_EQ(ClipObjectOf(held.GetAt(0).Get())->GetSite(), nullptr);
        ASSERT_EQ(shapes->Paste(target.marker.get()), 1);
        const Qel::Shape::Forms& forms = target.Slide(0)->GetContent().GetForms();
        ASSERT_EQ(forms.GetCount(), 1);
        ASSERT_NE(ClipObjectOf(forms.GetAt(0).Get()), nullptr);
        EXPECT_EQ(ClipObjectOf(forms.GetAt(0).Get())->GetSite(), &targetHost);

        // With its slide, either formatting.
        for (int mode : {PASTE_USE_DESTINATION, PASTE_KEEP_SOURCE}) {
            // The source goes back to the slide list in each pass, so the payload carries the
            // whole slide with the object on it.
            source.Show(ZorViewSlideList, kZorPagesSlides, 0);
            std::unique_ptr<CZorClipboardData> slides = MakeClipboardData(source.marker.get());
            ASSERT_NE(slides, nullptr);
            slides->pasteMode = mode;
            target.Show(ZorViewSlideList, kZorPagesSlides, 0);
            ASSERT_EQ(slides->Paste(target.marker.get()), 1);
            // Each paste goes after slide 0, which Show selects again, so the newest slide is at
            // index 1 in both passes.
            CZorSlidePage* pasted = target.Slide(1);
            ASSERT_EQ(pasted->GetContent().GetForms().GetCount(), 1);
            EXPECT_EQ(ClipObjectOf(pasted->GetContent().GetForms().GetAt(0).Get())->GetSite(), &targetHost)
                << mode;
        }
        // The documents let go of their hosts before the decks are torn down.
        source.document->SetContainer(nullptr);
        target.document->SetContainer(nullptr);
    }
}

TEST_F(ClipboardTest, KeptShapesResolveTextAndBackgroundColoursThroughTheSourcesColourMap)
{
    // The source master maps the text colour onto the light colour; a shape
    // filled with the text colour is light there and stays light when kept,
    // from a slide and from a layout.
    using DocTest::kInch;
    struct Case
    {
        const char* name;
        int view;
        int pagesKind;
        int index;
    } cases[] = {{"slide", ZorViewSlide, kZorPagesSlides, 0},
                 {"layout", ZorViewMaster, kZorPagesSlideMasters, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipDeck source(1);
        ClipDeck target(1);
        Qel::Shape::ColorMap inverted;
        // Text takes the light colour and background the dark one, the reverse of the usual
        // assignment. The target keeps its own map.
        inverted.Set(Qel::Shape::Color::kTx1, Qel::Shape::Color::kLt1);
        inverted.Set(Qel::Shape::Color::kBg1, Qel::Shape::Color::kDk1);
        source.presentation->GetMasters().GetAt(0)->SetColorMap(inverted);
        const auto text = Qel::Memory::UniquePtr<Qel::Shape::Brush>::Adopt(
            Qel::Shape::SolidBrush::Create(Qel::Shape::Color::FromScheme(Qel::Shape::Color::kTx1)));
        SharePtr<Qel::Shape::Form> rect = DocTest::ZorRect({1, kInch, kInch, kInch, kInch}, text);
        source.Show(c.view, c.pagesKind, c.index);
        target.Show(c.view, c.pagesKind, c.index);
        // The shape goes onto whichever page the case has made current, the slide or the layout.
        DocTest::Add(*source.marker->GetCurrentPages()->GetCurrentPage(), rect);
        source.site.selected = {rect.Get()};
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(source.marker.get());
        ASSERT_NE(payload, nullptr);
        // The mode under test: only when the source's look is kept do its colours have to survive
        // the change of map.
        payload->pasteMode = PASTE_KEEP_SOURCE;
        ASSERT_EQ(payload->Paste(target.marker.get()), 1);

        CZorBaseSlide* page = target.marker->GetCurrentPages()->GetCurrentPage();
        const Qel::Shape::Forms& forms = page->GetContent().GetForms();
        ASSERT_EQ(forms.GetCount(), 1);
        Qel::Shape::Shape* pasted = Qel::Shape::ShapeHolder(forms.GetAt(0).Get()).Get();
        ASSERT_NE(pasted, nullptr);
        const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = page->GetTheme();
        Qel::Memory::UniquePtr<Qel::Shape::Brush> fill;
        pasted->GetEffectiveFill(fill, theme.Get());
        ASSERT_FALSE(fill.IsEmpty());
        const Qel::Shape::OptionalColor colour = fill->GetRepresentativeColor();
        ASSERT_TRUE(colour.set);
        // The fill has become a fixed RGB value. A scheme colour would be looked up again through
        // the target's map and could turn dark.
        EXPECT_EQ(colour.color.GetKind(), Qel::Shape::Color::kSrgb);
        // Built without a colour map, so the indexes name the theme's own light and dark colours
        // directly.
        const Qel::Shape::SchemeColorContext scheme(theme->GetColorScheme(true), nullptr);
        const auto resolve = [&](int index) {
            return Qel::Shape::Color::FromScheme(index)
                .Resolve(&scheme, Qel::Shape::ColorOutputMode(0))
                .GetRgb();
        };
        // If light and dark were equal in this theme, the last check would pass for either of
        // them.
        ASSERT_NE(resolve(Qel::Shape::Color::kLt1), resolve(Qel::Shape::Color::kDk1));
        EXPECT_EQ(colour.color.GetRgb(), resolve(Qel::Shape::Color::kLt1));
    }
}

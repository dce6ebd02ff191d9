// Handouts: the six layouts' cells, slide rectangles and note areas on
// portrait and landscape notes pages, the grouping of slides into pages,
// what a page shows in pixels (slides, ruled lines and the room they leave,
// frames, short last pages) and the handouts printed to PDF, with the
// handout master's footer, date and page number read back from a file.
#include "document/pages/notesmaster.h"
#include "document/pages/presentation.h"
#include "document/render/sliderender.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "formats/marker/izorprintproperty.h"
#include "platform/base/convert.h"
#include "print/job/printservice.h"
#include "print/render/handoutlayouts.h"
#include "shape/form/forms.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "tests/print/printtestsupport.h"
#include "tests/support/fixturedecks.h"
#include "text/fonts/facetablekey.h"
#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <memory>

using namespace PrintTest;
using Qel::Shape::GetDefaultTheme;
using Qel::Shape::OptRectF;

namespace {

// Installs a printing panel that does nothing for as long as the object lives, so print runs in a
// test show no progress window. It has to be constructed before the first print call and outlive
// the last one.
struct QuietHandoutPanels
{
    QuietHandoutPanels()
    {
        struct Quiet final : IZorPrintingPanel
        {
            void Ruzu() override {}
            void Update(int, int, int) override {}
            void Hide() override {}
        };
        // The factory builds a new panel on each call and captures nothing, so it does not depend
        // on this object's address.
        SetPrintingPanelFactory([] { return std::make_unique<Quiet>(); });
    }
    // Clears the factory instead of putting back an earlier one, so with two of these alive at
    // once the first to go would end the quiet mode for both.
    ~QuietHandoutPanels() { SetPrintingPanelFactory(nullptr); }
};

// A deck of 4:3 slides on portrait (or landscape) notes pages, with the
// handout settings.
struct HandoutDeck : DocDeck
{
    // The base class builds the slides and the marker first, because the settings are borrowed
    // from that marker. An order of 0 fills the cells row by row, 1 column by column. The order of
    // the slides is left to Paginate, which each test calls itself.
    explicit HandoutDeck(int slides, int printWhat, bool lines = false, int order = 0, bool landscape = false)
        : DocDeck(slides)
    {
        // Swaps the portrait sides of 6858000 x 9144000. This is done before the renderer is
        // created, so the renderer never sees the deck with its former page size.
        if (landscape) presentation->SetNotesSize(SlideSizeRecord{9144000, 6858000, 0});
        settings = marker->GetPrintProperty();
        settings->SetPrintWhat(printWhat);
        settings->SetHandoutNoteLines(lines ? 1 : 0);
        settings->SetHandoutOrder(order);
        // Frames are black like the ruled lines, so they are turned off here to keep them out of
        // the tests that count black pixels. A test that wants frames turns them on afterwards.
        settings->SetFrameSlides(0);
        renderer = CreateHandoutLayoutRender(settings, printWhat);
    }
    // Borrowed from the marker and valid until the base class releases it. The renderer was
    // created with the same pointer.
    IZorPrintProperty* settings = nullptr;
    // Null when printWhat is no handout layout. As a member of the derived class it is destroyed
    // before the base destructor releases the marker whose settings it was given.
    std::unique_ptr<CZorPrintWhatHandoutLayoutRender> renderer;
};

// Compares in document units with a tolerance of 1, which absorbs float rounding and thirds such
// as 3637333.33. A mismatch does not stop the test, so what must name the case.
void ExpectRect(const OptRectF& got, const OptRectF& want, const std::string& what)
{
    EXPECT_TRUE(got.valid) << what;
    EXPECT_NEAR(got.x, want.x, 1.0f) << what;
    EXPECT_NEAR(got.y, want.y, 1.0f) << what;
    EXPECT_NEAR(got.width, want.width, 1.0f) << what;
    EXPECT_NEAR(got.height, want.height, 1.0f) << what;
}

// Pixels of a handout page at 96 dpi: 9525 units to the pixel.
int Px(double units)
{
    // Truncates toward zero, so an edge between two pixels lands on the left or upper one: 2860000
    // / 9525 = 300.26 gives row 300. The portrait page of 6858000 x 9144000 comes out as 720 x
    // 960, the picture size the page tests use.
    return int(units / 9525.0);
}

bool IsBlack(DWORD pixel)
{
    // Exact black only. Slide colours, white paper and a blended grey edge do not count, so a line
    // has to cover its pixel row fully to be seen.
    return pixel == 0x000000;
}

} // namespace

// Checks one cell per layout against worked numbers. Without note lines the cells are 540000
// apart: for two slides on a portrait page each cell is (8424000 - 540000) / 2 = 3942000 high, the
// second starts at 360000 + 3942000 + 540000 = 4842000, and a 4:3 slide in it is 5256000 wide,
// centred at x = 801000. With note lines and three or more slides the gap is 120000: (8424000 -
// 240000) / 3 = 2728000.
TEST(HandoutLayouts, SlidesAndNoteAreasOfEveryLayout)
{
    // Content area on the portrait notes page: (360000, 360000, 6138000,
    // 8424000); on the landscape one (360000, 360000, 8424000, 6138000).
    struct Case
    {
        const char* name;
        int what;
        bool lines;
        // 0 goes across, 1 goes down. The two "6" portrait cases show the difference: the same
        // rectangle at y = 3348000 belongs to index 2 across and to index 1 down.
        int order;
        bool landscape;
        // The number of cells the layout offers, whatever the deck holds; the decks here have a
        // single slide.
        size_t slides;
        // Zero-based cell to compare. An index past the first is used where possible, since it
        // also proves the gap and the order.
        int index;
        OptRectF slide;
        // Number of note areas, 0 for a layout that has none in this setting. Three to a page has
        // areas even without note lines.
        size_t areas;
        OptRectF area; // of the same index, when there are areas
    } cases[] = {
        {"1 centred", kPrintHandout1, false, 0, false, 1, 0, {1, 360000, 2270250, 6138000, 4603500}, 0, {}},
        {"1 lines portrait",
         kPrintHandout1,
         true,
         0,
         false,
         1,
         0,
         {1, 360000, 360000, 6138000, 4603500},
         1,
         {1, 360000, 360000, 6138000, 8424000}},
        {"1 lines landscape",
         kPrintHandout1,
         true,
         0,
         true,
         1,
         0,
         {1, 360000, 360000, 5896800, 4422600},
         1,
         {1, 360000, 360000, 8424000, 6138000}},
        {"2 portrait", kPrintHandout2, false, 0, false, 2, 1, {1, 801000, 4842000, 5256000, 3942000}, 0, {}},
        {"2 landscape", kPrintHandout2, false, 0, true, 2, 1, {1, 4842000, 1950750, 3942000, 2956500}, 0, {}},
        {"2 lines",
         kPrintHandout2,
         true,
         0,
         false,
         2,
         1,
         {1, 360000, 4632000, 4296600, 3222450},
         2,
         {1, 360000, 4572000, 6138000, 4212000}},
        // Without note lines each slide's area is its own size beside it.
        {"3 portrait",
         kPrintHandout3,
         false,
         0,
         false,
         3,
         1,
         {1, 360000, 3522375, 2799000, 2099250},
         3,
         {1, 3699000, 3522375, 2799000, 2099250}},
        {"3 landscape",
         kPrintHandout3,
         false,
         0,
         true,
         3,
         2,
         {1, 6336000, 841500, 2448000, 1836000},
         3,
         {1, 6336000, 4180500, 2448000, 1836000}},
        {"3 lines",
         kPrintHandout3,
         true,
         0,
         false,
         3,
         2,
         {1, 360000, 6056000, 3637333, 2728000},
         3,
         {1, 360000, 6056000, 6138000, 2728000}},
        {"4 across", kPrintHandout4, false, 0, false, 4, 1, {1, 3699000, 360000, 2799000, 2099250}, 0, {}},
        {"4 down", kPrintHandout4, false, 1, false, 4, 1, {1, 360000, 4842000, 2799000, 2099250}, 0, {}},
        {"4 lines",
         kPrintHandout4,
         true,
         0,
         false,
         4,
         3,
         {1, 3489000, 4632000, 3009000, 2256750},
         4,
         {1, 3489000, 4632000, 3009000, 4152000}},
        {"6 across", kPrintHandout6, false, 0, false, 6, 2, {1, 360000, 3348000, 2799000, 2099250}, 0, {}},
        {"6 down", kPrintHandout6, false, 1, false, 6, 1, {1, 360000, 3348000, 2799000, 2099250}, 0, {}},
        {"6 landscape", kPrintHandout6, false, 0, true, 6, 1, {1, 3348000, 360000, 2448000, 1836000}, 0, {}},
        {"9 across", kPrintHandout9, false, 0, false, 9, 5, {1, 4812000, 3348000, 1686000, 1264500}, 0, {}},
        {"9 lines landscape",
         kPrintHandout9,
         true,
         1,
         true,
         9,
         1,
         {1, 360000, 2446000, 1909600, 1432200},
         9,
         {1, 360000, 2446000, 2728000, 1966000}},
    };
    for (const Case& c : cases) {
        HandoutDeck deck(1, c.what, c.lines, c.order, c.landscape);
        ASSERT_NE(deck.renderer, nullptr) << c.name;
        const std::vector<OptRectF> slides = deck.renderer->ComputeHandoutSlideRects();
        const std::vector<OptRectF> areas = deck.renderer->ComputeHandoutNoteAreas();
        // Asserted before the indexing below, which would otherwise read past the end of a shorter
        // vector. The note areas are guarded in the same way.
        ASSERT_EQ(slides.size(), c.slides) << c.name;
        ExpectRect(slides[size_t(c.index)], c.slide, c.name);
        ASSERT_EQ(areas.size(), c.areas) << c.name;
        if (c.areas) ExpectRect(areas[size_t(c.index)], c.area, std::string(c.name) + " area");
    }

    // Without a presentation nothing has a size.
    CZorPrintWhatHandout6Render alone(nullptr);
    // With no settings to reach a presentation through, the rectangles may still be returned but
    // must have no surface, so a width or a height of zero is enough.
    for (const OptRectF& rect : alone.ComputeHandoutSlideRects())
        EXPECT_EQ(rect.width * rect.height, 0.0f);
}

// Paginate cuts the given list into runs of the layout's size and keeps its order: {4, 1, 0} stays
// one page in that order, and seven slides at six to a page give a full page and a page holding
// slide 6. An empty list gives no pages at all.
TEST(HandoutLayouts, SlidesAreGroupedIntoPagesInPrintOrder)
{
    struct Case
    {
        int what;
        std::vector<uint32_t> slides;
        std::vector<std::vector<uint32_t>> pages;
    } cases[] = {
        {kPrintHandout1, {2, 0}, {{2}, {0}}},
        {kPrintHandout6, {0, 1, 2, 3, 4, 5, 6}, {{0, 1, 2, 3, 4, 5}, {6}}},
        {kPrintHandout3, {4, 1, 0}, {{4, 1, 0}}},
        {kPrintHandout9, {}, {}},
        {kPrintHandout2, {0, 1, 2, 3, 4}, {{0, 1}, {2, 3}, {4}}},
    };
    DocDeck deck(7);
    // Nothing is drawn in this test; the small picture is there because Paginate takes a device
    // context.
    PictureDc picture(10, 10);
    for (const Case& c : cases) {
        auto renderer = CreateHandoutLayoutRender(deck.marker->GetPrintProperty(), c.what);
        ASSERT_NE(renderer, nullptr);
        renderer->Paginate(picture.dc, c.slides);
        EXPECT_EQ(renderer->GetPages(), c.pages) << c.what;
        EXPECT_EQ(renderer->PageCount(), c.pages.size()) << c.what;
        // A handout page has no single slide of its own, so -1 is expected even for one slide to a
        // page, and also when there are no pages.
        EXPECT_EQ(renderer->GetPageSlide(0), -1);
    }
    // Notes pages are no handout layout, so the factory answers null, and its callers have to
    // check for that.
    EXPECT_EQ(CreateHandoutLayoutRender(deck.marker->GetPrintProperty(), kPrintNotes), nullptr);
}

TEST(HandoutPages, AShortLastPageFillsOnlyItsFirstCells)
{
    // Seven slides, six to a page with note lines: the second page has one
    // slide in the first cell and lines under it, and nothing elsewhere.
    HandoutDeck deck(7, kPrintHandout6, true);
    PictureDc picture(720, 960);
    // Paginate has to run before PrintPage, which takes a zero-based index into the pages it made.
    // Here these are page 0 with six slides and page 1 with the seventh.
    deck.renderer->Paginate(picture.dc, {0, 1, 2, 3, 4, 5, 6});
    deck.renderer->PrintPage(picture.dc, 1);
    picture.Keep("handout-6-lines-page-2");
    const std::vector<OptRectF> slides = deck.renderer->ComputeHandoutSlideRects();
    const std::vector<OptRectF> areas = deck.renderer->ComputeHandoutNoteAreas();
    // The slide's rectangle (3 x 2 inches at (1, 2) of 10 x 7.5) in its colour.
    const auto colourAt = [&](const OptRectF& slide) {
        // The rectangle covers 1 to 4 of 10 inches across and 2 to 4 of 7.5 inches down, so its
        // centre lies at 2.5 / 10 = 0.25 and 3 / 7.5 = 0.4 of the slide, far from blended edges.
        return picture.Pixel(Px(slide.x + slide.width * 0.25), Px(slide.y + slide.height * 0.4));
    };
    // The colours repeat after five, so the slide with index 6 takes entry 1, which packs to
    // 0x2040C0 as red, green, blue.
    const BYTE* seventh = kSlideColours[6 % 5];
    EXPECT_EQ(colourAt(slides[0]), DWORD(seventh[0] << 16 | seventh[1] << 8 | seventh[2]));
    // The cell is ruled every 250000 where the slide and its margin of
    // 120000 leave room: below the slide, once (at 2860000).
    const int column = Px(areas[0].x + areas[0].width / 2);
    int lines = 0;
    // The column runs through the middle of the slide as well. The coloured rectangle ends at 0.4
    // of the slide's width, and neither its colour nor white paper counts as black, so only ruled
    // lines add to the sum.
    for (int y = Px(areas[0].y); y < Px(areas[0].y + areas[0].height); ++y)
        lines += IsBlack(picture.Pixel(column, y));
    EXPECT_EQ(lines, 1);
    // The tenth line lies at 360000 + 10 x 250000 = 2860000, which is pixel row 300. This pins the
    // position, where the count alone would accept a line at another height.
    EXPECT_TRUE(IsBlack(picture.Pixel(column, 300)));
    // Samples the middle column of the other five cells. It must be white from top to bottom, so
    // an empty cell gets neither a slide nor lines.
    for (size_t i = 1; i < 6; ++i) {
        const OptRectF& cell = areas[i];
        for (int y = Px(cell.y); y < Px(cell.y + cell.height); ++y)
            ASSERT_EQ(picture.Pixel(Px(cell.x + cell.width / 2), y), 0xFFFFFFu) << "cell " << i << " y " << y;
    }

    // A page past the end gets no slides.
    PictureDc past(720, 960);
    // Seven slides made pages 0 and 1, so index 2 is the first one past the end. The pixel checked
    // is the one where a slide in the first cell would show its colour.
    deck.renderer->PrintPage(past.dc, 2);
    EXPECT_EQ(past.Pixel(Px(slides[0].x + slides[0].width / 4), Px(slides[0].y + slides[0].height * 0.4)),
              0xFFFFFFu);
}

TEST(HandoutPages, RuledLinesLeaveTheSlideAndItsMarginFree)
{
    // Three slides with note lines: full-width strips ruled every 250000,
    // the lines stopping 120000 short of the slide.
    HandoutDeck deck(3, kPrintHandout3, true);
    PictureDc picture(720, 960);
    deck.renderer->Paginate(picture.dc, {0, 1, 2});
    deck.renderer->PrintPage(picture.dc, 0);
    picture.Keep("handout-3-lines");
    const std::vector<OptRectF> slides = deck.renderer->ComputeHandoutSlideRects();
    for (size_t i = 0; i < 3; ++i) {
        const OptRectF& s = slides[i];
        // Ten lines (2728000 / 250000) in the strip, right of the slide.
        const int right = Px(s.x + s.width + 120000 + 300000);
        int lines = 0;
        // The slide fills the strip's height, so its top is the strip's top too. The tenth line is
        // at 2500000 and an eleventh at 2750000 would miss the strip. A count of 10 also requires
        // each line to be one pixel thick.
        for (int y = Px(s.y); y < Px(s.y + 2728000); ++y)
            lines += IsBlack(picture.Pixel(right, y));
        EXPECT_EQ(lines, 10) << i;
        // The first line's row: black right of the margin, not within it.
        const int row = Px(s.y + 250000) + (IsBlack(picture.Pixel(right, Px(s.y + 250000))) ? 0 : 1);
        // Without this assertion the two checks below would pass on an empty row and prove
        // nothing.
        ASSERT_TRUE(IsBlack(picture.Pixel(right, row))) << i;
        // 60000 is the middle of the 120000 margin.
        EXPECT_FALSE(IsBlack(picture.Pixel(Px(s.x + s.width + 60000), row))) << i;
        EXPECT_FALSE(IsBlack(picture.Pixel(Px(s.x + s.width / 2), row))) << i;
    }

    // Without note lines each slide gets an area of its own size beside it
    // with seven lines, the last on its bottom edge; frames outline the
    // slides.
    HandoutDeck plain(3, kPrintHandout3);
    // Set after the renderer was created, and still expected to take effect because the renderer
    // works with the same settings object.
    plain.settings->SetFrameSlides(1);
    PictureDc framed(720, 960);
    plain.renderer->Paginate(framed.dc, {0, 1, 2});
    plain.renderer->PrintPage(framed.dc, 0);
    framed.Keep("handout-3-framed");
    const std::vector<OptRectF> areas = plain.renderer->ComputeHandoutNoteAreas();
    const std::vector<OptRectF> placed = plain.renderer->ComputeHandoutSlideRects();
    for (size_t i = 0; i < 3; ++i) {
        int lines = 0;
        // Two extra pixels on either side, because the last line lies on the area's bottom edge
        // and may round to the row just outside it.
        for (int y = Px(areas[i].y) - 2; y <= Px(areas[i].y + areas[i].height) + 2; ++y)
            lines += IsBlack(framed.Pixel(Px(areas[i].x + areas[i].width / 2), y));
        EXPECT_EQ(lines, 7) << i;
        // The frame's left edge, half-way down the slide.
        const int y = Px(placed[i].y + placed[i].height / 2);
        // The edge may round to either of two neighbouring columns, so black in one of them is
        // enough.
        EXPECT_TRUE(IsBlack(framed.Pixel(Px(placed[i].x), y)) ||
                    IsBlack(framed.Pixel(Px(placed[i].x) + 1, y)))
            << i;
    }
}

TEST(HandoutPages, DrawRuledLinesDrawsNothingWithoutAreaOrSpacing)
{
    DocDeck deck(1);
    PictureDc picture(100, 100);
    auto surface = CreateDcSurface(picture.dc, {0.0f, 0.0f}, 1.0f, nullptr, nullptr);
    ASSERT_TRUE(surface);
    // 952500 units are 100 pixels, so the area covers the whole picture.
    const OptRectF area{1, 0, 0, 952500, 952500};
    DrawRuledLines(OptRectF{}, *surface, OptRectF{}, 250000);
    DrawRuledLines(area, *surface, OptRectF{}, 0.0f);
    // Stepping down by zero or by a negative amount would never reach the bottom of the area, so
    // such a spacing must draw nothing.
    DrawRuledLines(area, *surface, OptRectF{}, -250000.0f);
    // Checked before the valid call below, which draws into the same picture.
    for (int y = 0; y < 100; ++y)
        ASSERT_EQ(picture.Pixel(50, y), 0xFFFFFFu) << y;
    // Lines every 250000 (about 26 pixels): three, none on the top edge.
    DrawRuledLines(area, *surface, OptRectF{}, 250000);
    int lines = 0;
    for (int y = 0; y < 100; ++y)
        lines += IsBlack(picture.Pixel(50, y));
    // Lines fall at about 26, 52 and 79 pixels; a fourth at 105 would be outside the area.
    EXPECT_EQ(lines, 3);
    EXPECT_FALSE(IsBlack(picture.Pixel(50, 0)));
}

// The page counts are seven slides divided by the layout's size and rounded up, for example 7 / 3
// gives 3 and 7 / 4 gives 2. Note lines change what a cell shows but never the number of pages.
TEST(HandoutPrint, EveryLayoutPrintsItsPagesAndLeavesTheDocumentAsItWas)
{
    // Declared first so that it is in place for the print runs and is destroyed after the deck.
    QuietHandoutPanels quiet;
    DocDeck deck(7);
    PresentationModel* presentation = deck.presentation;
    // Starting from no handout master is what gives the same check after the runs its meaning.
    ASSERT_EQ(presentation->GetHandoutMasters().GetItems().size(), 0u);
    const std::string folder = TempFolder();
    struct Case
    {
        int what;
        int pages;
    } cases[] = {{kPrintHandout1, 7}, {kPrintHandout2, 4}, {kPrintHandout3, 3},
                 {kPrintHandout4, 2}, {kPrintHandout6, 2}, {kPrintHandout9, 1}};
    for (const Case& c : cases) {
        for (int lines : {0, 1}) {
            const std::string path = folder + "/handouts.pdf";
            // Printing to PDF has a property set of its own, so the layout is set there and not on
            // the print property the other tests use.
            deck.marker->GetPdfProperty()->SetPrintWhat(c.what);
            deck.marker->GetPdfProperty()->SetHandoutNoteLines(lines);
            ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1) << c.what;
            EXPECT_EQ(PdfPages(path), c.pages) << c.what;
            double width = 0, height = 0;
            PdfPageSize(path, 1, width, height);
            // The sheet follows the portrait notes page, not the slides, which are wider than
            // high.
            EXPECT_LT(width, height) << c.what;
            if (c.what == kPrintHandout3 && lines) KeepPdf(path, "handouts-3-lines");
        }
    }
    // The handout master lent for the runs is gone, and nothing is modified.
    EXPECT_EQ(presentation->GetHandoutMasters().GetItems().size(), 0u);
    EXPECT_FALSE(deck.document->IsModified());
}

namespace {

// A placeholder of the type on the master with a text of its own, showing
// its prompt or not.
void AddMasterText(CZorHandoutMaster& master, int32_t type, uint32_t idx, const std::u16string& text,
                   bool prompt)
{
    // Each idx gets its own row: the rows are 500000 apart and 457200 high, so frames with
    // different idx do not overlap.
    const OptRectF frame{1, 0.0f, float(idx) * 500000.0f, 2971800.0f, 457200.0f};
    // The master holds the placeholder from here on, and the pointer is only borrowed to give it
    // its text below.
    CZorPlaceholder* placeholder = Add(master, Placeholder(type, idx, &frame));
    std::unique_ptr<CZorTextObject> contents =
        CZorTextObject::Create(nullptr, placeholder, nullptr, 0, FaceTableKey());
    contents->GetString()->InsertText(0, text.data(), int(text.size()), CZorTextFont(), CZorTextBrush(), 0);
    // The text went straight into the string, so the document is told of the added length
    // separately.
    contents->GetDocument()->AdjustLength(0, int(text.size()));
    contents->SetPlaceholderTextShown(prompt ? 1 : 0);
    // Hands over ownership, so the text has to be complete by now; contents is empty afterwards.
    placeholder->SetContents(std::move(contents));
}

// The forms as type:text, in order.
std::string MasterFormsText(const Qel::Shape::Forms& forms)
{
    std::string out;
    for (const Qel::Shape::Forms::FormPtr& form : forms) {
        CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
        if (!placeholder) {
            out += "form ";
            continue;
        }
        Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
        placeholder->GetContents(contents);
        // Missing contents and contents that are no text both end up null here and are written as
        // "-".
        const auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
        out += std::to_string(placeholder->GetType()) + ":" +
               (text ? QelUtf16ToUtf8(text->GetPlainText().GetString()) : std::string("-")) + " ";
    }
    return out;
}

} // namespace

// FilterHandoutMasterForms is run on one master under several records. The master carries two
// headers, two footers and two numbers, so the cases can tell a placeholder showing its prompt
// from one with real text, and the first number from the second.
TEST(HandoutMaster, TheRecordAndThePromptsDecideWhatTheMasterShows)
{
    DocDeck deck(1);
    auto master = SharePtr<CZorHandoutMaster>::Adopt(std::make_unique<CZorHandoutMaster>(GetDefaultTheme()));
    AddMasterText(*master, kPhHeader, 1, u"Head", false);
    AddMasterText(*master, kPhHeader, 7, u"HeadPrompt", true);
    AddMasterText(*master, kPhSlideNumber, 2, u"First", false);
    AddMasterText(*master, kPhFooter, 3, u"Foot", false);
    AddMasterText(*master, kPhDate, 4, u"Day", true);
    AddMasterText(*master, kPhSlideNumber, 5, u"Second", false);
    AddMasterText(*master, kPhFooter, 6, u"Prompt", true);
    Add(*master, ZorRect({1, 0, 0, 100, 100}, Solid(0, 0, 0)));
    deck.presentation->AddHandoutMaster(master);
    CZorPrintWhatHandout3Render renderer(deck.marker->GetPrintProperty());
    // Taken before any filtering, to prove at the end that the filter worked on a copy of the
    // list.
    const std::string all = MasterFormsText(master->GetContent().GetForms());

    struct Case
    {
        // The values stand in the order date, footer, header, number, as the cases show: {0, 1, 0,
        // 0} leaves the footer and {1, 0, 0, 1} the date and the numbers.
        HeaderFooterSettings record;
        bool hasRecord;
        // Each entry ends in a space, the last one too, because MasterFormsText writes them that
        // way.
        const char* forms;
    } cases[] = {
        // No record: only what is no header, footer, date or number.
        {{}, false, "form "},
        // Everything shown: headers and footers showing their prompts go,
        // the date stays with its prompt, the first number is drawn last and
        // the second stays where it is.
        {{1, 1, 1, 1}, true, "7:Head 6:Foot 4:Day 5:Second form 5:First "},
        {{0, 1, 0, 0}, true, "6:Foot form "},
        {{1, 0, 0, 1}, true, "4:Day 5:Second form 5:First "},
    };
    for (const Case& c : cases) {
        // The master is shared by the cases, so each one sets its record, and null removes the one
        // left by the case before.
        master->SetHeaderFooter(c.hasRecord ? std::make_unique<HeaderFooterSettings>(c.record) : nullptr);
        const std::unique_ptr<Qel::Shape::Forms> forms = FilterHandoutMasterForms(renderer, 2);
        ASSERT_NE(forms, nullptr);
        EXPECT_EQ(MasterFormsText(*forms), c.forms) << c.record.date << c.record.footer << c.record.header;
    }
    // The master keeps its forms.
    EXPECT_EQ(MasterFormsText(master->GetContent().GetForms()), all);
}

#ifdef QEL_DECK_RENDER

namespace {

// Inserts before the first occurrence of the mark and keeps the mark itself. The assertion leaves
// only this function, so after a failure the caller carries on with the text unchanged.
void HandoutInsertBefore(std::string& text, const std::string& mark, const std::string& what)
{
    const size_t at = text.find(mark);
    ASSERT_NE(at, std::string::npos) << mark;
    text.insert(at, what);
}

// Builds one placeholder shape, with type serving as both its name and its placeholder type. The
// paragraph is placed as raw XML inside a:p, so the caller has to pass well-formed, escaped
// markup.
std::string HandoutMasterShape(int id, const char* type, int idx, long long y, const std::string& paragraph)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + type +
           "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"" + type + "\" idx=\"" +
           std::to_string(idx) + "\"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"" +
           std::to_string(y) +
           "\"/><a:ext cx=\"5943600\" cy=\"457200\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom>"
           "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p>" +
           paragraph + "</a:p></p:txBody></p:sp>";
}

// Seven slides and a handout master that shows its date, footer and two
// page numbers, and a header without text.
void WriteHandoutMasterDeck(const std::string& path)
{
    // The package needs the new part announced in three places: its content type, its entry in the
    // presentation's list and the relationship that leads to the file. The id rId7 in the list
    // must match the one in the relationship.
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation(7, 0);
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    for (OOXMLTest::Entry& e : entries) {
        if (e.name == "[Content_Types].xml")
            HandoutInsertBefore(
                e.data, "</Types>",
                "<Override PartName=\"/ppt/handoutMasters/handoutMaster1.xml\" ContentType=\""
                "application/vnd.openxmlformats-officedocument.presentationml.handoutMaster+xml"
                "\"/>");
        if (e.name == "ppt/presentation.xml")
            HandoutInsertBefore(
                e.data, "<p:sldIdLst>",
                "<p:handoutMasterIdLst><p:handoutMasterId r:id=\"rId7\"/></p:handoutMasterIdLst>");
        if (e.name == "ppt/_rels/presentation.xml.rels")
            HandoutInsertBefore(e.data, "</Relationships>",
                                "<Relationship Id=\"rId7\" Type=\"" + rel +
                                    "handoutMaster\" Target=\"handoutMasters/handoutMaster1.xml\"/>");
    }
    // Left open on purpose after the a:t tag: each use appends its stored number and the closing
    // tags. The stored 17 and 99 can't be mistaken for a page of this three-page handout.
    const std::string number =
        "<a:fld id=\"{5C1F3A52-7D2B-4E0F-9B61-2A7C8E4D1F03}\" type=\"slidenum\"><a:rPr "
        "lang=\"en-US\"/><a:t>";
    const std::string shapes =
        HandoutMasterShape(2, "hdr", 1, 0, "<a:endParaRPr lang=\"en-US\"/>") +
        HandoutMasterShape(3, "dt", 2, 500000, "<a:r><a:rPr lang=\"en-US\"/><a:t>Course day</a:t></a:r>") +
        HandoutMasterShape(4, "ftr", 3, 8600000,
                           "<a:r><a:rPr lang=\"en-US\"/><a:t>Course notes</a:t></a:r>") +
        HandoutMasterShape(5, "sldNum", 4, 8100000,
                           "<a:r><a:rPr lang=\"en-US\"/><a:t>Page </a:t></a:r>" + number +
                               "17</a:t></a:fld>") +
        HandoutMasterShape(6, "sldNum", 5, 7600000,
                           "<a:r><a:rPr lang=\"en-US\"/><a:t>Sheet </a:t></a:r>" + number +
                               "99</a:t></a:fld>");
    // The p:hf element without attributes turns on date, footer, header and number, since each
    // defaults to true. Leaving the element out would mean no record, and then none of the four is
    // shown.
    entries.push_back(
        {"ppt/handoutMasters/handoutMaster1.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>") +
             "<p:handoutMaster xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
             "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
             "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
             shapes +
             "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" "
             "accent1=\"accent1\" "
             "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
             "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/><p:hf/></p:handoutMaster>"});
    // The master uses the theme part the presentation already has, so no second theme is added to
    // the package.
    entries.push_back({"ppt/handoutMasters/_rels/handoutMaster1.xml.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                       "Id=\"rId1\" Type=\"" +
                           rel + "theme\" Target=\"../theme/theme1.xml\"/></Relationships>"});
    ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
}

} // namespace

TEST(HandoutMaster, EveryPageShowsTheMastersFooterDateAndItsOwnNumber)
{
    const std::string folder = TempFolder();
    WriteHandoutMasterDeck(folder + "/handouts.pptx");
    const std::string pdf = folder + "/handouts.pdf";
    // QEL_DECK_RENDER joins the neighbouring literals, so it must expand to a string literal.
    // Errors go to a file, which the assertion below prints if the program fails.
    const std::string command = "'" QEL_DECK_RENDER "' '" + folder + "/handouts.pptx' --pdf '" + pdf +
                                "' --print handouts3 </dev/null 2>'" + folder + "/stderr'";
    ASSERT_EQ(std::system(command.c_str()), 0) << PrintTest::Run("cat '" + folder + "/stderr'");
    KeepPdf(pdf, "handouts-master");
    // Seven slides at three to a page make pages of 3, 3 and 1.
    ASSERT_EQ(PdfPages(pdf), 3);
    for (int page = 1; page <= 3; ++page) {
        const std::string text = PdfText(pdf, page);
        // The first number shows the page, whichever slides it holds; the
        // second keeps its own text.
        EXPECT_NE(text.find("Page " + std::to_string(page)), std::string::npos) << page << ": " << text;
        EXPECT_NE(text.find("Sheet 99"), std::string::npos) << page << ": " << text;
        // Needed beside the first check: on page 1 a search for "Page 1" would also succeed on an
        // unreplaced "Page 17".
        EXPECT_EQ(text.find("Page 17"), std::string::npos) << page << ": " << text;
        EXPECT_NE(text.find("Course notes"), std::string::npos) << page << ": " << text;
        EXPECT_NE(text.find("Course day"), std::string::npos) << page << ": " << text;
    }
}

#endif

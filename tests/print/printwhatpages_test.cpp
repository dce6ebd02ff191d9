// Notes pages and the outline, printed from the sample decks and the code
// deck: page counts, page sizes and words of the PDFs, the outline's lines in
// order, how lines wrap, and that a print run leaves the document as it was
// (no notes master, notes slides or handout master stay behind).
#include "document/model/docsummary.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/render/sliderender.h"
#include "editing/marker/marker.h"
#include "formats/marker/izorprintproperty.h"
#include "platform/base/convert.h"
#include "print/core/printercache.h"
#include "print/job/printservice.h"
#include "print/render/printwhatnotes.h"
#include "print/render/printwhatoutline.h"
#include "shape/style/shapesurface.h"
#include "tests/print/printtestsupport.h"

using namespace PrintTest;

namespace {

struct QuietPrintPanels
{
    QuietPrintPanels()
    {
        struct Quiet final : IZorPrintingPanel
        {
            void Ruzu() override {}
            void Update(int, int, int) override {}
            void Hide() override {}
        };
        SetPrintingPanelFactory([] { return std::make_unique<Quiet>(); });
    }
    ~QuietPrintPanels() { SetPrintingPanelFactory(nullptr); }
};

// What a print run may lend the document.
struct LentPages
{
    explicit LentPages(CZorDocument& document)
    {
        PresentationModel* p = document.GetPresentation();
        notesMasters = p->GetNotesMasters().GetItems().size();
        handoutMasters = p->GetHandoutMasters().GetItems().size();
        for (UINT i = 0; i < document.GetSlideCount(); ++i)
            notesSlides += document.GetSlideAt(i)->GetNotesSlide() != nullptr;
        modified = document.IsModified();
    }
    bool operator==(const LentPages&) const = default;
    size_t notesMasters = 0, handoutMasters = 0, notesSlides = 0;
    bool modified = false;
};

} // namespace

TEST(NotesPages, ADeckWithoutANotesMasterPrintsNotesPagesAndStaysWithoutOne)
{
    QuietPrintPanels quiet;
    DocDeck deck(3);
    const LentPages before(*deck.document);
    ASSERT_EQ(before.notesMasters, 0u);
    const std::string path = TempFolder() + "/notes.pdf";
    deck.marker->GetPdfProperty()->SetPrintWhat(kPrintNotes);
    ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    KeepPdf(path, "notes-code-deck");
    EXPECT_EQ(PdfPages(path), 3);
    EXPECT_EQ(LentPages(*deck.document), before);

    // While the renderer lives the slides have their notes pages.
    {
        auto notes = CZorPrintWhatSlideNoteRender::Create(deck.marker->GetPdfProperty());
        ASSERT_EQ(deck.presentation->GetNotesMasters().GetItems().size(), 1u);
        PictureDc picture(400, 560);
        notes->Paginate(picture.dc, {2});
        notes->PrintPage(picture.dc, 0);
        EXPECT_NE(deck.Slide(2)->GetNotesSlide(), nullptr);
        EXPECT_EQ(notes->GetPageSlide(0), 2);
        EXPECT_EQ(notes->GetPageSlide(1), 0);
        picture.Keep("notes-page-code-deck");
    }
    EXPECT_EQ(LentPages(*deck.document), before);
}

TEST(Outline, ADeckWithoutAHandoutMasterPrintsItsOutlineAndStaysWithoutOne)
{
    QuietPrintPanels quiet;
    DocDeck deck(2);
    const LentPages before(*deck.document);
    ASSERT_EQ(before.handoutMasters, 0u);
    const std::string path = TempFolder() + "/outline.pdf";
    deck.marker->GetPdfProperty()->SetPrintWhat(kPrintOutline);
    ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    EXPECT_EQ(PdfPages(path), 1);
    // Slides without titles still get their numbers.
    const std::string text = PdfText(path, 1);
    EXPECT_LT(text.find('1'), text.find('2')) << text;
    EXPECT_EQ(LentPages(*deck.document), before);
}

TEST(Outline, LinesBreakAtTheLastBlankThatFits)
{
    DocDeck deck(1);
    auto outline = CZorPrintWhatOutlineRender::Create(deck.marker->GetPdfProperty());
    PictureDc picture(200, 200, DT_RASDISPLAY);
    auto surface = CreateDcSurface(picture.dc, {0.0f, 0.0f}, 1.0f, nullptr, nullptr);
    ASSERT_TRUE(surface);
    struct Case
    {
        const char16_t* text;
        const char16_t* fits; // a text as wide as the line may be
        const char16_t* line;
        const char16_t* rest;
    } cases[] = {
        {u"Hello world again", u"Hello wor", u"Hello", u" world again"},
        {u"short", u"short and more", u"short", u""},
        {u"", u"x", u"", u""},
        // No blank: as much as fits, never nothing.
        {u"Unbreakable", u"Unbr", u"Unbr", u"eakable"},
        {u"Wide", u"", u"W", u"ide"},
    };
    for (const Case& c : cases) {
        CQelStringW line(c.text), rest;
        // The width of the fitting text, measured as the renderer measures.
        CQelStringW probe(c.fits), none;
        float width = 0.0f;
        for (float w = 0.5f; w < 2000.0f; w += 0.5f) {
            CQelStringW copy = probe;
            outline->WrapOutlineLine(*surface, copy, none, w);
            if (none.IsEmpty()) {
                width = w;
                break;
            }
        }
        outline->WrapOutlineLine(*surface, line, rest, width);
        EXPECT_EQ(std::u16string(line.GetString()), c.line) << QelUtf16ToUtf8(c.text);
        EXPECT_EQ(std::u16string(rest.GetString()), c.rest) << QelUtf16ToUtf8(c.text);
    }
}

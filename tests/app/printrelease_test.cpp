// A document opened only to be printed lets each slide (and its notes slide)
// go back to its unread state once the pages that draw it are printed, and
// reads it again, the same, when it is asked for; a document that was
// changed, or was not opened only to be printed, keeps its slides; a slide
// that cannot be read again fails the print instead of printing blank.
#include "apptestsupport.h"

#include "app/files/docload.h"
#include "document/pages/document.h"
#include "document/pages/notesslide.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "editing/marker/marker.h"
#include "formats/marker/izorprintproperty.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/renderimpl.h"

#include <cstdlib>

namespace PrintReleaseTest {

const std::string kSamples = QEL_SAMPLES_DIR;

// A deck opened as the print roads open it, with its marker.
struct OpenedDeck
{
    OpenedDeck(const std::string& path, bool printOnly)
    {
        face = OpenNativeDocument(QelUtf8ToUtf16(path).c_str(), u"", printOnly);
        if (!face) return;
        document = face->GetDocument();
        marker = CZorMarker::Create(document).release();
        marker->AttachDocument(document);
    }
    ~OpenedDeck()
    {
        if (marker) marker->Release();
        if (face) face->Release();
    }
    OpenedDeck(const OpenedDeck&) = delete;
    OpenedDeck& operator=(const OpenedDeck&) = delete;

    int Print(const std::string& pdf, int what)
    {
        IZorPdfProperty* settings = marker->GetPdfProperty();
        settings->SetFrameSlides(0);
        settings->SetPrintWhat(what);
        return marker->PrintToPdfFile(QelUtf8ToUtf16(pdf).c_str());
    }
    CZorSlidePage& Slide(UINT index) { return *document->GetSlideAt(index).Get(); }

    IZorDocument* face = nullptr;
    CZorDocument* document = nullptr;
    CZorMarker* marker = nullptr;
};

class PrintRelease : public StartedViewer
{
protected:
    // The page drawn at a quarter of 96 dpi, as PNG bytes.
    std::string Picture(CZorBaseSlide& page, bool notes, CZorDocument& document)
    {
        float width = 0.0f, height = 0.0f;
        if (notes)
            document.GetNotesSizeF(width, height);
        else
            document.GetSlideSizeF(width, height);
        const SlidePicture picture = RenderSlideToImage({width, height}, page, 0.25f, Qel::Type::Flag());
        const std::string path = folder + "/page-" + std::to_string(++m_pictures) + ".png";
        if (!picture.Get() || !picture->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(path).c_str()),
                                                              Qel::Shape::kImagePng, 96.0f))
            return {};
        return ReadText(path);
    }

    // The pages of two PDFs, at 20 dpi in grey, that differ (their numbers,
    // or "pages" when the counts differ); empty when they are the same.
    std::string DifferingPages(const std::string& a, const std::string& b)
    {
        const std::string options = "pdftoppm -r 20 -gray '";
        if (std::system((options + a + "' '" + folder + "/a'").c_str()) != 0 ||
            std::system((options + b + "' '" + folder + "/b'").c_str()) != 0)
            return "pdftoppm failed";
        std::string differing;
        int page = 1;
        for (;; ++page) {
            const std::string n = "-" + std::to_string(page) + ".pgm";
            const bool inA = std::filesystem::exists(folder + "/a" + n);
            const bool inB = std::filesystem::exists(folder + "/b" + n);
            if (inA != inB) differing += "pages ";
            if (!inA || !inB) break;
            if (ReadText(folder + "/a" + n) != ReadText(folder + "/b" + n))
                differing += std::to_string(page) + " ";
            std::filesystem::remove(folder + "/a" + n);
            std::filesystem::remove(folder + "/b" + n);
        }
        return differing;
    }

    int m_pictures = 0;
};

TEST_F(PrintRelease, PrintedSlidesAreLetGoAndReadAgainAsTheyWere)
{
    const std::string deck = kSamples + "/welcome.pptx"; // six slides, each with notes
    const struct
    {
        const char* name;
        int what;
        UINT letGo;    // the first slides let go: those printed before the last page
        bool notesToo; // and their notes slides, which it printed
    } kKinds[] = {
        // The last page's slides stay: nothing is printed after them.
        {"slides", kPrintSlides, 5, false},
        {"notes", kPrintNotes, 5, true},
        {"handouts", kPrintHandout3, 3, false}, // two pages of three
        // Every outline page reads every slide's text: nothing goes.
        {"outline", kPrintOutline, 0, false},
    };
    // The pictures of the slides and notes pages of a document that keeps
    // them.
    OpenedDeck reference(deck, false);
    ASSERT_NE(reference.document, nullptr);
    const UINT count = reference.document->GetSlideCount();
    ASSERT_EQ(count, 6u);
    std::vector<std::string> slides, notes;
    for (UINT i = 0; i < count; ++i) {
        reference.Slide(i).EnsureLoaded();
        slides.push_back(Picture(reference.Slide(i), false, *reference.document));
        CZorNotesSlide* page = reference.Slide(i).GetNotesSlide();
        ASSERT_NE(page, nullptr);
        page->EnsureLoaded();
        notes.push_back(Picture(*page, true, *reference.document));
        ASSERT_FALSE(slides.back().empty());
    }

    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // The pages of a document that keeps its slides.
        const std::string expected = folder + "/" + kind.name + "-kept.pdf";
        {
            OpenedDeck kept(deck, false);
            ASSERT_EQ(kept.Print(expected, kind.what), 1);
            for (UINT i = 0; i < count; ++i)
                EXPECT_EQ(kept.Slide(i).IsPending(), 0) << "kept slide " << i;
        }
        OpenedDeck printed(deck, true);
        ASSERT_NE(printed.document, nullptr);
        EXPECT_TRUE(printed.document->IsPrintOnly());
        const std::string pdf = folder + "/" + kind.name + ".pdf";
        ASSERT_EQ(printed.Print(pdf, kind.what), 1);
        EXPECT_EQ(DifferingPages(pdf, expected), "");
        for (UINT i = 0; i < count; ++i) {
            CZorSlidePage& slide = printed.Slide(i);
            CZorNotesSlide* page = slide.GetNotesSlide();
            ASSERT_NE(page, nullptr);
            const bool letGo = i < kind.letGo;
            EXPECT_EQ(slide.IsPending() != 0, letGo) << "slide " << i;
            if (kind.notesToo) {
                EXPECT_EQ(page->IsPending() != 0, letGo) << "notes " << i;
            }
            if (letGo) {
                EXPECT_EQ(slide.GetContent().GetForms().GetCount(), 0) << "slide " << i;
            }
        }
        // Printed again, the slides read again print the same pages.
        const std::string again = folder + "/" + kind.name + "-again.pdf";
        ASSERT_EQ(printed.Print(again, kind.what), 1);
        EXPECT_EQ(DifferingPages(again, expected), "");
        // Asked for, each slide and its notes are read again as they were.
        for (UINT i = 0; i < count; ++i) {
            CZorSlidePage& slide = printed.Slide(i);
            CZorNotesSlide* page = slide.GetNotesSlide();
            EXPECT_NE(slide.EnsureLoaded(), kPageLoadFailed);
            EXPECT_NE(page->EnsureLoaded(), kPageLoadFailed);
            EXPECT_EQ(slide.GetContent().GetForms().GetCount(),
                      reference.Slide(i).GetContent().GetForms().GetCount());
            EXPECT_TRUE(Picture(slide, false, *printed.document) == slides[i]) << "slide " << i;
            EXPECT_TRUE(Picture(*page, true, *printed.document) == notes[i]) << "notes " << i;
        }
    }
}

TEST_F(PrintRelease, AChangedDocumentKeepsItsSlides)
{
    OpenedDeck printed(kSamples + "/welcome.pptx", true);
    ASSERT_NE(printed.document, nullptr);
    printed.marker->SetModified(1);
    EXPECT_FALSE(printed.document->IsPrintOnly());
    ASSERT_EQ(printed.Print(folder + "/changed.pdf", kPrintSlides), 1);
    for (UINT i = 0; i < printed.document->GetSlideCount(); ++i) {
        EXPECT_EQ(printed.Slide(i).IsPending(), 0) << "slide " << i;
        EXPECT_FALSE(printed.document->ReleasePrintedSlide(i));
    }
    // Changed back to unchanged, it is still not a print-only document.
    printed.marker->SetModified(0);
    EXPECT_FALSE(printed.document->ReleasePrintedSlide(0));
}

TEST_F(PrintRelease, ASlideThatCannotBeReadAgainFailsThePrint)
{
    // A copy of the deck, written over once its slides were printed and let
    // go: reading them again fails.
    const std::string deck = folder + "/copy.pptx";
    std::filesystem::copy_file(kSamples + "/welcome.pptx", deck);
    OpenedDeck printed(deck, true);
    ASSERT_NE(printed.document, nullptr);
    ASSERT_EQ(printed.Print(folder + "/first.pdf", kPrintSlides), 1);
    ASSERT_NE(printed.Slide(0).IsPending(), 0);
    {
        const std::string bytes = ReadText(deck);
        std::ofstream over(deck, std::ios::binary | std::ios::in | std::ios::out);
        over << std::string(bytes.size(), 'x');
    }
    EXPECT_EQ(printed.Print(folder + "/second.pdf", kPrintSlides), 0);
    EXPECT_TRUE(printed.document->HasSlideReloadFailed(0));
    EXPECT_TRUE(printed.Slide(0).HasLoadFailed());
}

TEST_F(PrintRelease, PrintingLeavesTheSlidesOfAKeptDocumentAsTheyWere)
{
    // A printed page lets go of what its drawing kept (laid-out paths, the
    // texts' resolved data); the slides look the same afterwards, and print
    // the same pages again. The fifth slide holds a table.
    const std::string deck = kSamples + "/welcome.pptx";
    OpenedDeck reference(deck, false);
    ASSERT_NE(reference.document, nullptr);
    const UINT count = reference.document->GetSlideCount();
    std::vector<std::string> slides;
    for (UINT i = 0; i < count; ++i) {
        reference.Slide(i).EnsureLoaded();
        slides.push_back(Picture(reference.Slide(i), false, *reference.document));
    }
    for (const int what : {kPrintSlides, kPrintHandout3}) {
        SCOPED_TRACE(what);
        OpenedDeck kept(deck, false);
        const std::string first = folder + "/first.pdf", second = folder + "/second.pdf";
        ASSERT_EQ(kept.Print(first, what), 1);
        for (UINT i = 0; i < count; ++i)
            EXPECT_TRUE(Picture(kept.Slide(i), false, *kept.document) == slides[i]) << "slide " << i;
        ASSERT_EQ(kept.Print(second, what), 1);
        EXPECT_EQ(DifferingPages(first, second), "");
    }
}

} // namespace PrintReleaseTest

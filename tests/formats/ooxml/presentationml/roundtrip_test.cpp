// A presentation as an office program writes it opens through the filter
// manager with the registered element readers, draws every slide, saves
// through the package export and opens again into the same model.
#include "app/startup/engines.h"
#include "document/model/docsummary.h"
#include "document/pages/document.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/pages/slidetransition.h"
#include "document/pages/viewproperties.h"
#include "document/render/sliderender.h"
#include "document/shapes/comment.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/package/partdelayloader.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlpackage.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/core/streamdata.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderimpl.h"
#include "shape/style/imagebrush.h"
#include "shape/table/table.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/presentationml/fulldeck.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/shape/testsupport.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

using namespace FormatsTest;
using Qel::Memory::SharePtr;

namespace {

std::string RoundTripUtf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

// The registered readers and writers of the program for a test's lifetime.
class ProgramReaders
{
public:
    // The members copy both tables before the body runs, so they hold the state from before
    // StartDeckEngines. Starting the engines in the initialiser list, ahead of the copies, would
    // save the changed tables and leave nothing to restore.
    ProgramReaders() : m_readers(GetPartElementReaders()), m_writers(GetPartElementWriters())
    {
        StartDeckEngines();
    }
    ~ProgramReaders()
    {
        // Puts the tables back, so that a later test in the same process finds the readers and
        // writers it would have found without this one.
        GetPartElementReaders() = m_readers;
        GetPartElementWriters() = m_writers;
    }

private:
    // Held by value: a reference would follow the changes made to the tables and restore nothing.
    PartElementReaders m_readers;
    PartElementWriters m_writers;
};

// Opens a file the way the program does: the filter manager detects the format from the file, then
// imports it into a new document. The result is an empty pointer when detection fails, when the
// format is not PPTX, when the import fails, or when it leaves no presentation, so callers assert
// on it before use.
CZorDocumentPtr Open(const std::string& path)
{
    CZorDocumentPtr document = CreateDocument();
    CZorFilterManager manager;
    WCHAR format[32] = {};
    const std::u16string wide = QelUtf8ToUtf16(path);
    if (!manager.DetectFormat(wide.c_str(), format) || RoundTripUtf8(CQelStringW(format)) != "PPTX")
        return CZorDocumentPtr(nullptr, nullptr);
    // The marker gets a plain pointer to the document, which stays owned by the local variable and
    // is handed to the caller at the end.
    TestMarker marker(document.get());
    if (!manager.ImportEx(&marker, wide.c_str(), format, nullptr, 0) || !document->GetPresentation())
        return CZorDocumentPtr(nullptr, nullptr);
    return document;
}

// Returns a form's plain text, or an empty string when the form is no IZorShape or its contents
// are not a text object. The cast of a null contents pointer gives null as well, so a shape
// without contents needs no test of its own.
std::string RoundTripTextOf(Qel::Shape::Form* form)
{
    IZorShape* shape = AsZorShape(form);
    if (!shape) return "";
    SharePtr<Qel::Shape::Contents> contents;
    shape->GetContents(contents);
    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
    return text ? RoundTripUtf8(text->GetPlainText()) : "";
}

// Writes one line per form, followed by lines for its text, picture and table where it has them.
// The tests search for pieces of this output word for word, so a change of spacing or wording here
// means changing the expected strings too.
void DescribeForms(std::ostream& out, const Qel::Shape::Forms& forms)
{
    for (int i = 0; i < forms.GetCount(); ++i) {
        Qel::Shape::Form* form = forms.GetAt(i).Get();
        const Qel::Shape::OptRectF& frame = form->GetTransform().frame;
        out << "  form " << ClassifyShape(form) << " '" << RoundTripUtf8(form->GetName()) << "'";
        if (CZorPlaceholder* placeholder = AsPlaceholder(form))
            out << " ph " << placeholder->GetType() << "/" << placeholder->GetIndex();
        // The frame is optional. Leaving it out when it is not valid keeps a form without a
        // position of its own apart from one placed at 0,0, and a save that wrote such a frame
        // would show up as a difference.
        if (frame.valid)
            out << " at " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
        out << "\n";
        const std::string text = RoundTripTextOf(form);
        if (!text.empty()) out << "    text [" << text << "]\n";
        if (Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(form).Get()) {
            const Qel::Shape::ImageBrush* brush = picture->GetImageBrush();
            const auto source = brush ? brush->GetImageSource() : Qel::Shape::Render::ImageSourcePtr();
            ULONG size = 0;
            // GetBytes fills in size, which the comparison below needs to build the string. A
            // picture without a brush, a source or data ends as a null pointer and is reported as
            // "no bytes".
            const BYTE* bytes =
                source.Get() && source->GetBytes().Get() ? source->GetBytes()->GetBytes(&size) : nullptr;
            out << "    picture "
                << (bytes ? std::string(reinterpret_cast<const char*>(bytes), size) == FullDeckPicture()
                                ? "same bytes"
                                : "other bytes"
                          : "no bytes")
                << "\n";
        }
        // Each row becomes a line and each cell a pair of brackets. A cell without text still
        // prints [], so the number of columns can be read from the output.
        if (Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromGraphicFrame(form)) {
            for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
                out << "    row";
                for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
                    SharePtr<Qel::Shape::Contents> contents;
                    table->GetCell(r, c)->GetContents(contents);
                    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
                    out << " [" << (text ? RoundTripUtf8(text->GetPlainText()) : "") << "]";
                }
                out << "\n";
            }
        }
    }
}

// A page's own background: the fill's type and colour (kind, then the
// colour's value or scheme index).
std::string Background(const SlideBackground* background, const Qel::Shape::Theme* theme)
{
    // A page without a background of its own says "none", which differs from the -1 printed below
    // for a background whose brush could not be resolved.
    if (!background) return "none";
    const auto brush = background->ResolveBrush(theme);
    std::ostringstream out;
    out << "fill " << (brush.Get() ? int(brush->GetType()) : -1);
    const Qel::Shape::OptionalColor colour =
        brush.Get() ? brush->GetRepresentativeColor() : Qel::Shape::OptionalColor();
    if (colour.set) {
        const auto rgb = colour.color.GetRgb();
        out << " colour " << colour.color.GetKind() << " ";
        // Kind 0 prints its value and other kinds their index, so a theme colour that had been
        // turned into a fixed one would be noticed. The deck's slide 1 gives "colour 0 31,56,100",
        // which is 1F3864 in hex, and the master gives "colour 2 #12".
        if (colour.color.GetKind() == 0)
            out << int(rgb.red) << "," << int(rgb.green) << "," << int(rgb.blue);
        else
            out << "#" << colour.color.GetIndex();
    }
    return out.str();
}

// The position of a slide in the presentation from 1; 0 for none.
int SlideNumber(PresentationModel& presentation, const CZorSlidePage* slide)
{
    // Compares addresses, so the slide has to belong to this very presentation. A null slide
    // matches nothing and falls through to 0.
    for (UINT i = 0; i < presentation.GetSlides().GetCount(); ++i)
        if (slide && presentation.GetSlides().GetAt(i).Get() == slide) return int(i + 1);
    return 0;
}

// What a user sees of the model: pages, layouts, forms with their names,
// frames and texts, pictures, tables, transitions, comments and notes.
std::string Describe(CZorDocument& document)
{
    // The text is used in two ways: searched for expected pieces, and compared whole between a
    // document and its saved copy. It must therefore hold nothing that differs from one run to the
    // next, such as an address or a file path.
    std::ostringstream out;
    PresentationModel& presentation = *document.GetPresentation();
    for (UINT m = 0; m < presentation.GetMasters().GetCount(); ++m) {
        const SharePtr<CZorSlideMaster>& master = presentation.GetMasters().GetAt(m);
        // Masters, layouts, slides and notes are loaded on demand, so each is loaded before its
        // content is read. A side effect the tests rely on is that Describe leaves each of these
        // pages loaded.
        master->EnsureLoaded();
        out << "master " << m << " bg "
            << Background(master->GetContent().GetBackground(), master->GetTheme().Get()) << "\n";
        DescribeForms(out, master->GetContent().GetForms());
        for (UINT l = 0; l < master->GetLayouts().GetCount(); ++l) {
            const SharePtr<CZorSlideLayout>& layout = master->GetLayouts().GetAt(l);
            layout->EnsureLoaded();
            out << " layout '" << RoundTripUtf8(layout->GetName()) << "' type " << layout->layoutType << "\n";
            DescribeForms(out, layout->GetContent().GetForms());
        }
    }
    for (UINT s = 0; s < presentation.GetSlides().GetCount(); ++s) {
        CZorSlidePage& slide = *presentation.GetSlides().GetAt(s);
        slide.EnsureLoaded();
        // A slide's background is resolved without a theme, while a master passes its own.
        out << "slide " << s << " on '"
            << (slide.GetLayout() ? RoundTripUtf8(slide.GetLayout()->GetName()) : "?") << "' bg "
            << Background(slide.GetContent().GetBackground(), nullptr) << "\n";
        DescribeForms(out, slide.GetContent().GetForms());
        // A slide with no transition, or with one of another type, prints no line here; the count
        // of these lines is checked in the first test.
        if (auto* transition = dynamic_cast<const Stsa::CNextTransitionInfo*>(slide.GetTransition()))
            out << "  transition " << transition->transitionId << "/" << transition->option << " "
                << transition->durationMs << "ms\n";
        for (const SharePtr<Comment>& comment : slide.GetComments()) {
            // The parts of the date are printed without leading zeros, so five minutes past two
            // reads 14:5:0.0 in the expected text. Milliseconds are included because a comment's
            // time carries them.
            const SYSTEMTIME& d = comment->date;
            out << "  comment " << comment->index << " by "
                << (comment->author ? RoundTripUtf8(comment->author->name) : "?") << " ("
                << (comment->author ? RoundTripUtf8(comment->author->initials) : "?") << ") " << d.wYear
                << "-" << d.wMonth << "-" << d.wDay << " " << d.wHour << ":" << d.wMinute << ":" << d.wSecond
                << "." << d.wMilliseconds << " at " << comment->x << "," << comment->y << " ["
                << RoundTripUtf8(comment->text) << "]\n";
        }
        if (CZorNotesSlide* notes = slide.GetNotesSlide()) {
            notes->EnsureLoaded();
            out << "  notes\n";
            DescribeForms(out, notes->GetContent().GetForms());
        }
    }
    // Outline entries point to slides, so they are written as slide numbers, which mean the same
    // in both documents. An entry without a slide would read "outline slide 0".
    if (const ViewProperties* view = document.GetViewProperties())
        if (const OutlineViewProperties* outline = view->GetOutlineView())
            for (const OutlineViewSlide& entry : outline->slides)
                out << "outline slide " << SlideNumber(presentation, entry.slide.Get()) << " collapse "
                    << entry.collapse << "\n";
    // The title line comes directly after the outline entries. Tests look for "collapse 0\ntitle"
    // or "collapse 1\ntitle" to prove that no further entry follows, so nothing may be printed in
    // between.
    const DocumentSummary* summary = document.GetSummary();
    if (summary)
        out << "title [" << RoundTripUtf8(summary->GetTitle()) << "] by ["
            << RoundTripUtf8(summary->GetCreator()) << "] company [" << RoundTripUtf8(summary->GetCompany())
            << "]\n";
    return out.str();
}

// Runs the whole path: write the package, open it, describe and draw it, save it, open the save,
// and compare description, pixels and raw XML. The three comparisons cover different ground: the
// model, the drawing, and what the model does not hold.
TEST(PackageRoundTrip, AFullPresentationOpensDrawsSavesAndOpensAgainTheSame)
{
    // The readers, the engine and the folder are declared ahead of the documents, so they are
    // destroyed after them. A document loads pages on demand and needs them for as long as it
    // lives.
    ProgramReaders readers;
    TestEngine engine;
    TempDir dir;
    const std::string source = dir.File("review.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(source, FullDeck()));

    CZorDocumentPtr first = Open(source);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->GetSlideCount(), 3u);
    const std::string described = Describe(*first);
    // What the package holds came in (the description is compared whole below).
    for (const char* seen :
         {"master 0 bg fill 1 colour 2 #12", " layout 'Title Slide' type 0",
          " layout 'Title and Content' type ", "slide 0 on 'Title Slide' bg fill 1 colour 0 31,56,100",
          "text [Quarterly Review]", "text [Results\nRevenue up\nCosts down\nPlans]", "form 4 'Picture 3'",
          "picture same bytes", "row [Region] [Sales]", "row [South] [95]",
          "comment 1 by Ann Lee (AL) 2026-3-1 9:30:15.123 at ", "[Check the totals]",
          "comment 1 by Bo Park (BP) 2026-3-2 14:5:0.0", "notes\n", "text [Mention the new region.]",
          "title [Quarterly Review] by [Ann Lee] company [Harbour Ltd]",
          "outline slide 3 collapse 1\noutline slide 1 collapse 0\ntitle"})
        EXPECT_NE(described.find(seen), std::string::npos) << seen << "\n" << described;
    // Counts the transition lines, moving one character past each find so that the same one is not
    // found again. Three slides give three lines.
    size_t transitions = 0;
    for (size_t at = described.find("transition "); at != std::string::npos;
         at = described.find("transition ", at + 1))
        ++transitions;
    EXPECT_EQ(transitions, 3u) << described;

    float width = 0.0f, height = 0.0f;
    first->GetSlideSizeF(width, height);
    // When this variable names a folder, the drawn slides and the saved package are also put there
    // for a person to look at. Unset, it gives null and those steps are skipped; the checks are
    // the same either way.
    const char* folder = std::getenv("QEL_FORMATS_PNG_DIR");
    std::vector<SlidePicture> pictures;
    for (UINT i = 0; i < 3; ++i) {
        const SharePtr<CZorSlidePage> slide = first->GetSlideAt(i);
        // The pictures are kept in the list because the saved copy is compared with them further
        // down.
        pictures.push_back(RenderSlideToImage({width, height}, *slide, 0.5f, {}));
        ASSERT_NE(pictures.back().Get(), nullptr);
        if (folder) {
            const std::string path = std::string(folder) + "/roundtrip-" + std::to_string(i + 1) + ".png";
            pictures.back()->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(path).c_str()),
                                                   Qel::Shape::kImagePng, 96.0f);
        }
    }
    // At 48 pixels per inch: the own dark background of slide 1 and the
    // master's white one behind slide 2; the picture's green; the table's
    // header row in the first accent colour of its style, its first band
    // lighter.
    const auto near = [&](int slide, int x, int y, uint32_t colour) {
        // Slides are counted from 1 here and pictures from 0. The mask drops the top byte and
        // leaves the three colour channels.
        const uint32_t p = ShapeTest::PixelOf(pictures[size_t(slide - 1)]->GetImpl(), x, y) & 0xFFFFFFu;
        // Each channel may differ by up to 8, which leaves room for rounding and smoothing.
        // Against an expected 0x38 (56), a value of 64 passes and 65 does not.
        for (int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 8)
                return ::testing::AssertionFailure()
                       << std::hex << p << " at slide " << std::dec << slide << " " << x << "," << y;
        return ::testing::AssertionSuccess();
    };
    // Two points far apart, near the top left and the bottom right, show that the background
    // covers the page and not just a corner.
    EXPECT_TRUE(near(1, 10, 10, 0x1F3864u));
    EXPECT_TRUE(near(1, 470, 350, 0x1F3864u));
    EXPECT_TRUE(near(2, 10, 340, 0xFFFFFFu));
    EXPECT_TRUE(near(2, 360, 192, 0x20A030u));
    EXPECT_TRUE(near(3, 200, 86, 0x4F81BDu));
    EXPECT_TRUE(near(3, 200, 106, 0xCFD5EAu));

    const std::string saved = dir.File("saved.pptx");
    {
        // The block ends the life of the manager and the marker before the saved file is opened
        // again.
        CZorFilterManager manager;
        TestMarker marker(first.get());
        ASSERT_EQ(manager.Export(&marker, QelUtf8ToUtf16(saved).c_str(), u"PPTX", nullptr), 1);
    }
    if (folder)
        std::filesystem::copy_file(saved, std::string(folder) + "/roundtrip.pptx",
                                   std::filesystem::copy_options::overwrite_existing);
    CZorDocumentPtr second = Open(saved);
    ASSERT_TRUE(second);
    // Equal descriptions mean that anything Describe prints survived the save, including parts
    // that the list of expected strings above does not name.
    EXPECT_EQ(Describe(*second), described);
    // And it draws the same.
    for (UINT i = 0; i < 3; ++i) {
        const SlidePicture again = RenderSlideToImage({width, height}, *second->GetSlideAt(i), 0.5f, {});
        ASSERT_NE(again.Get(), nullptr);
        const auto* a = pictures[i]->GetImpl();
        const auto* b = again->GetImpl();
        // The sizes are asserted first because the loops below run over the first picture's size
        // and read both pictures at the same points.
        ASSERT_EQ(a->GetWidth(), b->GetWidth());
        ASSERT_EQ(a->GetHeight(), b->GetHeight());
        int differing = 0;
        // Unlike the colour checks above, this one allows no tolerance: both pictures come from
        // the same renderer, so an equal model should give equal pixels. Counting the differences,
        // instead of stopping at the first, shows how far apart they are.
        for (int y = 0; y < int(a->GetHeight()); ++y)
            for (int x = 0; x < int(a->GetWidth()); ++x)
                if (ShapeTest::PixelOf(a, x, y) != ShapeTest::PixelOf(b, x, y)) ++differing;
        EXPECT_EQ(differing, 0) << "slide " << i + 1;
        if (folder) {
            const std::string path =
                std::string(folder) + "/roundtrip-saved-" + std::to_string(i + 1) + ".png";
            again->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(path).c_str()), Qel::Shape::kImagePng,
                                         96.0f);
        }
    }

    // The animations and the extensions of the slide and of its notes, which
    // no model holds, are written back as they were read.
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
    // Returns the text from the first opening tag to the first closing tag after it, both
    // included. If the opening tag is missing, the second search starts past the end and finds
    // nothing, and the result is an empty string.
    const auto between = [](const std::string& xml, const std::string& open, const std::string& close) {
        const size_t from = xml.find(open);
        const size_t to = xml.find(close, from);
        return from == std::string::npos || to == std::string::npos
                   ? std::string()
                   : xml.substr(from, to + close.size() - from);
    };
    EXPECT_NE(EntryData(written, "docProps/app.xml").find("PresentationFormat>On-screen Show</"),
              std::string::npos);
    // The expected XML is taken from the deck's source text and not from the opened document, so
    // it is independent of the reader.
    const std::string slide = EntryData(FullDeck(), "ppt/slides/slide3.xml");
    const std::string savedSlide = EntryData(written, "ppt/slides/slide3.xml");
    for (const auto& [open, close] :
         {std::pair{"<p:timing>", "</p:timing>"}, {"<p:extLst>", "</p:extLst>"}}) {
        // Without this check the next line would also pass when the element is missing on both
        // sides, since two empty strings are equal.
        EXPECT_FALSE(between(slide, open, close).empty()) << open;
        EXPECT_EQ(between(savedSlide, open, close), between(slide, open, close));
    }
    const std::string notes = EntryData(FullDeck(), "ppt/notesSlides/notesSlide1.xml");
    const std::string savedNotes = EntryData(written, "ppt/notesSlides/notesSlide1.xml");
    // As with the slide, an empty find must stop the test before the comparison.
    ASSERT_FALSE(between(notes, "<p:extLst>", "</p:extLst>").empty());
    EXPECT_EQ(between(savedNotes, "<p:extLst>", "</p:extLst>"), between(notes, "<p:extLst>", "</p:extLst>"))
        << savedNotes;
}

// Pages drop their parsed XML after loading, yet a save must still write what the model does not
// hold. The test checks both halves: first that the trees are gone, then that the unmodelled XML
// and the unused picture are in the saved package.
TEST(PackageRoundTrip, PagesLetTheXmlTheyReadGoAndASaveStillWritesWhatTheyDidNotModel)
{
    ProgramReaders readers;
    TestEngine engine;
    TempDir dir;
    // Slides 1 and 3 relate a picture that neither shows.
    std::vector<Entry> deck = FullDeck();
    const std::string spare = "spare picture bytes";
    AddPart(deck, "ppt/media/spare.png", "image/png", spare);
    // Both slides use the same id for the same picture, and slide 2 has no such relationship. No
    // shape refers to rId7, so just the relationship can carry the picture into the save.
    AddRelationship(deck, "ppt/slides/slide1.xml", "rId7", "image", "../media/spare.png");
    AddRelationship(deck, "ppt/slides/slide3.xml", "rId7", "image", "../media/spare.png");
    const std::string source = dir.File("review.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(source, deck));
    CZorDocumentPtr first = Open(source);
    ASSERT_TRUE(first);
    // The package behind an open document is reached through its part loader. The pointer taken
    // below is borrowed and is valid while the document is open.
    const auto* loader = dynamic_cast<const CPartDelayLoader*>(first->GetPartLoader());
    ASSERT_TRUE(loader && loader->GetFilter() && loader->GetFilter()->GetPackageDocument());
    OOXML::COOXMLPackage* package = loader->GetFilter()->GetPackageDocument()->GetPackage();

    // Every page read on demand (the slides, their layouts, the notes) holds
    // what it read; the package keeps no element tree of its part.
    const std::string described = Describe(*first);
    // Describe has to come first: it loads these pages, and before that an unparsed part would
    // prove nothing about letting the XML go.
    for (const char* name : {"/ppt/slides/slide1.xml", "/ppt/slides/slide2.xml", "/ppt/slides/slide3.xml",
                             "/ppt/slideLayouts/slideLayout1.xml", "/ppt/slideLayouts/slideLayout2.xml",
                             "/ppt/notesSlides/notesSlide1.xml"}) {
        OOXML::COOXMLPart* part = package->GetPartUtf8(name);
        ASSERT_NE(part, nullptr) << name;
        EXPECT_FALSE(part->IsParsed()) << name;
    }

    const std::string saved = dir.File("saved.pptx");
    {
        CZorFilterManager manager;
        TestMarker marker(first.get());
        ASSERT_EQ(manager.Export(&marker, QelUtf8ToUtf16(saved).c_str(), u"PPTX", nullptr), 1);
    }
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
    // The unshown picture is written once, and both slides relate it under
    // their ids.
    std::string spareName;
    int spares = 0;
    // The picture is searched for by its bytes, because the export is free to give the part
    // another name. The name found is used for the expected target below.
    for (const Entry& entry : written)
        if (entry.data == spare) {
            ++spares;
            spareName = entry.name;
        }
    EXPECT_EQ(spares, 1);
    // Finds the relationship with the given id and returns its target, or an empty string. The
    // target must start before the element's end, otherwise it would be that of a later
    // relationship. The 8 is the length of Target=" including the quote.
    const auto targetOf = [](const std::string& rels, const std::string& id) {
        const size_t at = rels.find("Id=\"" + id + "\"");
        const size_t end = rels.find("/>", at);
        const size_t target = rels.find("Target=\"", at);
        if (at == std::string::npos || target == std::string::npos || target > end) return std::string();
        return rels.substr(target + 8, rels.find('"', target + 8) - target - 8);
    };
    // Targets are relative to the slide's folder, so a part ppt/media/x.png is expected as
    // ../media/x.png.
    const std::string expected = "../media/" + spareName.substr(spareName.rfind('/') + 1);
    EXPECT_EQ(targetOf(EntryData(written, "ppt/slides/_rels/slide1.xml.rels"), "rId7"), expected);
    EXPECT_EQ(targetOf(EntryData(written, "ppt/slides/_rels/slide3.xml.rels"), "rId7"), expected);
    // What no model holds (the timing and extensions of slide 3) is as read.
    const std::string slide = EntryData(deck, "ppt/slides/slide3.xml");
    const std::string savedSlide = EntryData(written, "ppt/slides/slide3.xml");
    for (const char* kept : {"<p:timing>", "<p:extLst>"}) {
        // Skips the opening bracket of the tag, so "<p:timing>" gives "</p:timing>".
        const std::string close = std::string("</") + (kept + 1);
        const size_t from = slide.find(kept);
        ASSERT_NE(from, std::string::npos) << kept;
        const std::string part = slide.substr(from, slide.find(close, from) + close.size() - from);
        EXPECT_NE(savedSlide.find(part), std::string::npos) << kept;
    }

    CZorDocumentPtr second = Open(saved);
    ASSERT_TRUE(second);
    // The first document was saved after its pages had dropped their XML, so an equal description
    // also shows that nothing of the model was lost with it.
    EXPECT_EQ(Describe(*second), described);
}

TEST(PackageRoundTrip, TheOutlineListEndsAtAnEntryThatNamesNoSlide)
{
    ProgramReaders readers;
    TestEngine engine;
    TempDir dir;
    std::vector<Entry> deck = FullDeck();
    // Points the relationship of the second outline entry at a slide master. The relationship
    // still resolves, but not to a slide.
    ReplaceInEntry(deck, "ppt/_rels/viewProps.xml.rels", "slides/slide1.xml",
                   "slideMasters/slideMaster1.xml");
    const std::string source = dir.File("review.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(source, deck));
    CZorDocumentPtr document = Open(source);
    ASSERT_TRUE(document);
    const std::string described = Describe(*document);
    // The entry for slide 3 comes first and is kept. The title follows at once, so the second
    // entry is gone altogether and has not become a "slide 0".
    EXPECT_NE(described.find("outline slide 3 collapse 1\ntitle"), std::string::npos) << described;
}

// The link elements of a part's XML in order, each as the attributes that
// say where it leads: its action and relationship id, or a sound's id and name.
std::vector<std::string> LinksOf(const std::string& xml)
{
    std::vector<std::string> links;
    // Matches the start tags of both elements, whether or not they close themselves, and captures
    // the name. The word boundary keeps out longer names that begin the same way.
    const std::regex element("<a:(hlinkClick|snd)\\b[^>]*>");
    const std::regex attribute("\\b(action|r:id|r:embed|name)=\"([^\"]*)\"");
    for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element); e != std::sregex_iterator(); ++e) {
        // The tag needs a variable of its own: the inner iterator keeps positions in the string,
        // and a temporary would be gone before the loop runs.
        const std::string text = e->str();
        std::vector<std::string> attributes;
        for (auto a = std::sregex_iterator(text.begin(), text.end(), attribute); a != std::sregex_iterator();
             ++a)
            attributes.push_back((*a)[1].str() + "=" + (*a)[2].str());
        // The order of attributes has no meaning in XML, and a writer may choose another one.
        // Sorted, r:id="rId2" action="x" gives "hlinkClick action=x r:id=rId2" in either order.
        std::sort(attributes.begin(), attributes.end());
        std::string link = (*e)[1];
        for (const std::string& a : attributes)
            link += " " + a;
        links.push_back(link);
    }
    return links;
}

TEST(PackageRoundTrip, LinksThatLeadNowhereLeaveTheirSlideWholeAndGoOutAsRead)
{
    ProgramReaders readers;
    TestEngine engine;
    TempDir dir;
    const std::vector<Entry> deck = OOXMLTest::DeckWithLinksThatLeadNowhere();
    const std::string source = dir.File("links.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(source, deck));
    CZorDocumentPtr first = Open(source);
    ASSERT_TRUE(first);
    const SharePtr<CZorSlidePage> slide = first->GetSlideAt(0);
    slide->EnsureLoaded();
    // A link that leads nowhere must not make the whole slide count as unreadable.
    EXPECT_FALSE(slide->HasLoadFailed());
    const std::string described = Describe(*first);
    // The list of words ends with a null pointer.
    for (const char* const* word = OOXMLTest::kLinksThatLeadNowhereWords; *word; ++word)
        EXPECT_NE(described.find(*word), std::string::npos) << *word << "\n" << described;

    // Saved, and the save saved again: the links are written as read, and
    // every relationship id the slide names is related by the saved slide
    // exactly when the file related it, to the target and of the type it
    // had (a target the package lacks too).
    const std::vector<std::string> links = LinksOf(EntryData(deck, "ppt/slides/slide1.xml"));
    // Fixes the number of links found in the source, so that the comparison below cannot pass with
    // two empty lists.
    ASSERT_EQ(links.size(), 13u);
    const std::string readRels = EntryData(deck, "ppt/slides/_rels/slide1.xml.rels");
    // Returns the whole relationship element as text, or an empty string if the id is not there.
    // Comparing this text covers the type, the target and the target mode in one step.
    const auto relationship = [](const std::string& rels, const std::string& id) {
        std::smatch found;
        const std::regex one("<Relationship Id=\"" + id + "\"[^>]*/>");
        return std::regex_search(rels, found, one) ? found.str() : std::string();
    };
    // From holds the document to save next; first is empty after the move.
    CZorDocumentPtr from = std::move(first);
    // The second round saves what was read from the first save. A change that one save makes
    // without harm but that builds up, or a link lost on reading back, shows there.
    for (const char* name : {"saved.pptx", "again.pptx"}) {
        SCOPED_TRACE(name);
        const std::string saved = dir.File(name);
        {
            // The marker points to the current document, so its block has to end before that
            // document is replaced at the end of the round.
            CZorFilterManager manager;
            TestMarker marker(from.get());
            ASSERT_EQ(manager.Export(&marker, QelUtf8ToUtf16(saved).c_str(), u"PPTX", nullptr), 1);
        }
        std::vector<Entry> written;
        ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
        const std::string xml = EntryData(written, "ppt/slides/slide1.xml");
        EXPECT_EQ(LinksOf(xml), links);
        const std::string rels = EntryData(written, "ppt/slides/_rels/slide1.xml.rels");
        for (const char* id : {"rId2", "rId7", "rId8", "rId404", "rId405"}) {
            SCOPED_TRACE(id);
            // The id must still stand in the slide's XML, even when no relationship belongs to it.
            EXPECT_NE(xml.find(std::string("=\"") + id + "\""), std::string::npos);
            const std::string was = relationship(readRels, id);
            const std::string is = relationship(rels, id);
            // An id without a relationship in the source must not gain one in the save, and one
            // that had it must not lose it.
            EXPECT_EQ(is.empty(), was.empty()) << rels;
            if (!was.empty()) {
                EXPECT_EQ(is, was);
            }
        }
        // Replaces the document just saved, which is released here, and makes the reopened one the
        // source of the next round.
        from = Open(saved);
        ASSERT_TRUE(from);
        EXPECT_EQ(Describe(*from), described);
    }
}

} // namespace

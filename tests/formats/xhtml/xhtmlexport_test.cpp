/*
 * Checks how a slide becomes clipboard HTML, looking at the finished text, at the model tree
 * behind it and at single fills written to a node. The fixture opens a sample deck, and the tests
 * pick a slide by index, often edit its shapes or table in memory, and run an exporter on it.
 * ExportToString gives the text that is searched for tags and picture links; BuildExportDocument
 * leaves a tree whose cells refer by number to border and shading tables. Pictures land as
 * numbered files in the folder handed to the exporter. One test goes through the filter manager
 * instead, with PageContent as the clipboard's content.
 */
#include "formats/xhtml/xhtmlexport.h"

#include "document/pages/slidepage.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "formats/filter/clipboardcontent.h"
#include "formats/filter/filtermanager.h"
#include "formats/html/html/cfhtml.h"
#include "platform/base/convert.h"
#include "platform/win/oleclipboard.h"
#include "shape/form/contents.h"
#include "shape/form/forms.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"
#include "shape/render/surface.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/gradientstops.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/renderconverters.h"
#include "shape/style/solidbrush.h"
#include "shape/table/style/tablestyle.h"
#include "shape/table/table.h"
#include "tests/formats/ooxml/timing/timingdeck.h"
#include "tests/formats/testengine.h"
#include "tests/support/fixturedecks.h"
#include "text/edit/textchanger.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <string>

namespace XhtmlExportTest {

using FormatsTest::OpenPresentation;
using FormatsTest::TestEngine;
using FormatsTest::TimingReaders;
using OOXMLTest::TempDir;

// The kind of copy handed to each exporter here and given back by PageContent::GetPayload, so that
// direct exports and the filter's renderings ask for the same thing.
constexpr int kSlideShapes = 4;

// The sample deck's slides: 3 holds shapes with text, 4 a stretched and a
// cropped picture, 5 a table.
class XhtmlExport : public ::testing::Test
{
protected:
    // Runs again for each test on a new fixture object, so a test may clear or restyle a slide
    // without the next one seeing it. If the deck does not open, the fatal assertion keeps the
    // test body from running.
    void SetUp() override
    {
        document = OpenPresentation(std::string(QEL_SAMPLES_DIR) + "/welcome.pptx");
        ASSERT_TRUE(document);
    }
    // Exports one slide and returns the whole clipboard text. The index counts from 0, so the
    // deck's slide 3 is Export(2). The checks are EXPECT rather than ASSERT because a fatal
    // assertion cannot be used in a function that returns a value.
    std::string Export(UINT slide, const std::string& folder, int* pictures = nullptr)
    {
        CZorSlidePage* page = document->GetSlideAt(slide).Get();
        EXPECT_NE(page, nullptr);
        CXHTMLExport exporter(page, kSlideShapes, folder);
        std::string html;
        EXPECT_EQ(exporter.ExportToString(html), 1);
        // The count is read after the export, since the pictures are made while it runs.
        if (pictures) *pictures = exporter.PictureCount();
        return html;
    }

    // Members are destroyed in reverse order, so the document goes first, while the readers and
    // the engine it was opened with still exist. Keep it declared last.
    TimingReaders readers;
    TestEngine engine;
    CZorDocumentPtr document{nullptr, nullptr};
};

// Parses the HTML part of a clipboard copy, joins its text nodes in document order with nothing
// between them, and adds the number of td elements to cells. The caller sets cells to 0 first, as
// it is counted up and not reset. HTML that cannot be parsed gives an empty string. Text inside
// conditional comments is not collected, because the parser keeps a comment as a node of another
// type.
std::string BodyText(const std::string& cfhtml, int& cells)
{
    const std::string html = CfHtmlDocument(cfhtml);
    // The name "copy.html" just labels the document; the bytes come from memory. The options keep
    // the parser off the network and silence its messages about markup it does not know.
    htmlDocPtr doc = htmlReadMemory(html.data(), int(html.size()), "copy.html", "UTF-8",
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    if (!doc) return {};
    std::string text;
    // The lambda gets itself as an argument because it has no name to call itself by. The written
    // return type is needed too: the inner call comes before a return type could be deduced.
    const auto walk = [&](auto&& self, xmlNode* node) -> void {
        // Siblings are handled by the loop and children by the recursion, so the call depth
        // follows the nesting of the elements and not the length of the page.
        for (xmlNode* n = node; n; n = n->next) {
            if (n->type == XML_TEXT_NODE && n->content) text += reinterpret_cast<const char*>(n->content);
            if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "td") == 0) ++cells;
            self(self, n->children);
        }
    };
    walk(walk, xmlDocGetRootElement(doc));
    // The nodes belong to the document, so it is freed after the walk. The text was copied into a
    // string of its own and outlives it.
    xmlFreeDoc(doc);
    return text;
}

// The pixel size in a PNG file's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
{
    const std::string bytes = OOXMLTest::ReadFile(path);
    // The size ends at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4
    // each for width and height. A shorter file gives {0, 0}, which matches no expected size.
    if (bytes.size() < 24) return {0, 0};
    // PNG numbers have their high byte first: 00 00 00 40 is 64. Each char passes through uint8_t
    // before it is widened, or a byte of 0x80 and up would spread its sign over the higher bits
    // where char is signed.
    const auto word = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

TEST_F(XhtmlExport, ATableTravelsAsAnHtmlTableWithItsText)
{
    TempDir folder;
    const std::string html = Export(4, folder.Path());
    int cells = 0;
    const std::string text = BodyText(html, cells);
    // A lower bound only; the exact number of cells is checked against the table's own rows and
    // columns in the style test further down.
    EXPECT_GE(cells, 4);
    for (const char* piece : {"Quarter", "Visitors"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;
    EXPECT_NE(html.find("border-collapse:collapse;"), std::string::npos);
}

// A table formatted by its table style travels with the look the style
// gives its cells: the style's fill and borders, not default lines.
// A cell that spans rows is written as tall as the rows it covers.
TEST_F(XhtmlExport, ACellSpanningRowsIsAsTallAsItsRows)
{
    CZorSlidePage* page = document->GetSlideAt(4).Get();
    ASSERT_NE(page, nullptr);
    // The page is loaded before its forms are walked, since this test goes to the content directly
    // and not through an exporter.
    page->EnsureLoaded();
    Qel::Shape::Table::Table* table = nullptr;
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    // Stops at the first form that yields a table; for other forms the loop relies on
    // TableFromForm giving null.
    for (int i = 0; i < int(forms.GetCount()) && !table; ++i)
        table = Qel::Shape::Table::TableFromForm(forms.GetAt(i).Get());
    ASSERT_NE(table, nullptr);
    // The merge below covers rows 1 and 2, so the table needs at least three rows.
    ASSERT_GE(table->GetRowCount(), 3u);
    // A vertical merge is written in two places: the upper cell says how many rows it spans, and
    // the cell beneath is marked as covered. Setting one without the other would leave the table
    // contradicting itself.
    table->GetCell(1, 0)->rowSpan = 2;
    table->GetCell(2, 0)->vMerge = true;
    TempDir folder;
    CXHTMLExport exporter(page, kSlideShapes, folder.Path());
    // Builds the model tree without writing it out as text, which is enough to read the cells'
    // numbers exactly.
    ASSERT_EQ(exporter.BuildExportDocument(), 1);
    // Turns document units into hundredths of a point, the measure of the HTML model: 914400 units
    // are an inch or 72 points, so a row of 457200 units is 36 points and gives 3600.
    const auto hundredths = [](float units) { return LONG(units * 72.0f / 914400.0f * 100.0f); };
    int found = 0;
    const auto walk = [&](auto&& self, HtmlTreeNode* node) -> void {
        for (; node; node = node->next) {
            const CZorHtmlNode& cell = node->value;
            // One cell per row is enough to check heights, so the walk looks at column 0, the
            // column with the merge. The default of -1 keeps out a cell that has no column number.
            if (cell.elementId == kHtmlTableCell && HtmlGetInt(cell, HtmlCellKey::GridColumn, -1) == 0) {
                const LONG row = HtmlGetInt(cell, HtmlCellKey::GridRow, -1);
                // Row 2 of this column is covered by the cell above it, so no cell of its own may
                // appear there.
                EXPECT_NE(row, 2);
                float height = table->GetRow(uint32_t(row))->height;
                // The merged cell stands for rows 1 and 2 and must be as tall as both: rows of 36
                // and 24 points would give 6000.
                if (row == 1) height += table->GetRow(2)->height;
                // A difference of 2 hundredths of a point is allowed, because heights may be
                // rounded before or after they are added up.
                EXPECT_NEAR(HtmlGetInt(cell, HtmlCellKey::Height, 0), hundredths(height), 2) << row;
                ++found;
            }
            self(self, node->firstChild);
        }
    };
    walk(walk, exporter.Context().Tree().Begin().node);
    // One cell fewer than there are rows, for the covered one. This also catches a walk that met
    // no cells at all and so checked nothing.
    EXPECT_EQ(found, int(table->GetRowCount()) - 1);
}

TEST_F(XhtmlExport, TablesTravelWithTheLookTheirStyleGivesThem)
{
    using namespace Qel::Shape;
    using namespace Qel::Shape::Table;
    using Qel::Memory::UniquePtr;
    CZorSlidePage* page = document->GetSlideAt(4).Get();
    page->EnsureLoaded();
    Qel::Shape::Table::Table* table = nullptr;
    for (int i = 0; i < int(page->GetContent().GetForms().GetCount()) && !table; ++i)
        table = TableFromForm(page->GetContent().GetForms().GetAt(i).Get());
    ASSERT_NE(table, nullptr);
    // The cells lose their own look; a style of green cells with 3-point
    // blue edges takes its place.
    for (uint32_t r = 0; r < table->GetRowCount(); ++r)
        for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
            // Fill and border pens are emptied on each cell, so that a colour or width found in
            // the export can only have come from the style set below.
            const CellPtr cell = table->GetCell(r, c);
            cell->SetFill({});
            for (int pen = 0; pen < kCellPenCount; ++pen)
                cell->SetBorderPen(pen, {});
        }
    auto cellStyle = std::make_unique<TableCellStyle>();
    cellStyle->SetFill(
        BrushInfo::CreateValue(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(0, 200, 0)))));
    // The four outer edges and the two inner ones get the same pen, so a cell shows the same
    // border on its four sides wherever it stands in the table.
    for (const LONG key :
         {kBorderLeft, kBorderTop, kBorderRight, kBorderBottom, kBorderInsideH, kBorderInsideV})
        cellStyle->SetBorder(
            key, PenInfo::CreateValue(UniquePtr<Pen>::Adopt(Pen::Create(
                     Color::FromRgb(0, 0, 255), 3 * 12700.0f, Render::CompoundSingle, Render::DashSolid,
                     Render::CapFlat, Render::JoinMiter, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                     Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter))));
    std::unique_ptr<TableStyle> style = TableStyle::Create(CQelStringW(u"Export test"));
    // The whole-table part applies to the cells regardless of their row or column, so no header or
    // banding rule has to be considered in the checks.
    style->SetPart(kPartWholeTbl,
                   CellPropertyPtr::Adopt(std::make_unique<CellProperty>(std::move(cellStyle), nullptr)));
    // The table's settings take ownership of the style, and `style` must not be used after this.
    // The applied grid is reset after the new style is in place, not before.
    table->GetStyleSettings().SetOwnStyle(std::move(style));
    table->ResetAppliedStyleGrid();

    // An empty folder will do, since solid fills and plain borders need no picture files.
    CXHTMLExport exporter(page, kSlideShapes, "");
    ASSERT_EQ(exporter.BuildExportDocument(), 1);
    HtmlContext& context = exporter.Context();
    int cells = 0;
    // Steps through the tree's nodes in one flat loop with Next, so no recursion is needed to
    // reach the cells.
    for (HtmlNodePosition at = context.Tree().Begin(); !at.AtEnd(); at = at.Next()) {
        const CZorHtmlNode& node = at.node->value;
        if (node.elementId != kHtmlTableCell) continue;
        ++cells;
        // A cell holds the number of its border, not the border itself; FindEntry looks the number
        // up in the context's table. A cell without the item asks for -1, which is expected to
        // find nothing and so fails the assertion.
        const CZorHtmlNode* border =
            context.FindEntry(HtmlTable::Border, HtmlGetInt(node, HtmlCellKey::Border, -1));
        ASSERT_NE(border, nullptr);
        // Widths are in hundredths of a point, so the style's 3-point pen is 300 on each side.
        for (const HtmlBorderKey width : {HtmlBorderKey::WidthTop, HtmlBorderKey::WidthLeft,
                                          HtmlBorderKey::WidthBottom, HtmlBorderKey::WidthRight})
            EXPECT_EQ(HtmlGetInt(*border, width, 0), 300);
        // Colours are stored with red in the lowest byte and blue in the third, so pure blue reads
        // 0xFF0000.
        EXPECT_EQ(HtmlGetInt(*border, HtmlBorderKey::ColourTop, -1), 0xFF0000);
        const CZorHtmlNode* shading =
            context.FindEntry(HtmlTable::Shading, HtmlGetInt(node, HtmlCellKey::Shading, -1));
        ASSERT_NE(shading, nullptr);
        EXPECT_EQ(HtmlGetInt(*shading, HtmlShadingKey::Kind, -1), 1);
        // Green 200 is 0xC8 in the middle byte, hence 0x00C800.
        EXPECT_EQ(HtmlGetInt(*shading, HtmlShadingKey::Background, -1), 0x00C800);
    }
    EXPECT_EQ(cells, int(table->GetRowCount() * table->GetColumnCount()));
}

TEST_F(XhtmlExport, ShapesTravelAsVmlWithTheirText)
{
    TempDir folder;
    const std::string html = Export(2, folder.Path());
    // The VML stands in a conditional comment, which readers without VML pass over.
    EXPECT_NE(html.find("<!--[if gte vml 1]>"), std::string::npos);
    EXPECT_NE(html.find("<v:textbox"), std::string::npos) << html;
    EXPECT_NE(html.find("Shadow"), std::string::npos);
    EXPECT_NE(html.find("Shapes take their look from the theme"), std::string::npos);
    // The rounded rectangle keeps its corner as a 16.16 fraction of its size
    // ("10923f" is a sixth).
    const size_t arc = html.find("<v:roundrect");
    ASSERT_NE(arc, std::string::npos);
    // The search starts at the roundrect tag, so that an arcsize standing earlier in the text is
    // not picked up.
    const size_t arcsize = html.find("arcsize=\"", arc);
    ASSERT_NE(arcsize, std::string::npos);
    // The 9 is the length of arcsize=" up to and including the quote; the value runs from there to
    // the next quote.
    const size_t end = html.find('"', arcsize + 9);
    ASSERT_NE(end, std::string::npos);
    const std::string value = html.substr(arcsize + 9, end - arcsize - 9);
    ASSERT_FALSE(value.empty());
    EXPECT_EQ(value.back(), 'f') << value;
    // std::stod stops at the trailing f, so "10923f" reads as 10923, and 10923 / 65536 is about
    // 0.167.
    const double fraction = std::stod(value) / 65536.0;
    EXPECT_GT(fraction, 0.0);
    // At one half the corners already meet in the middle of the side, so a larger fraction would
    // make no sense.
    EXPECT_LE(fraction, 0.5);
}

// A run's Latin and East Asian faces both travel; a theme reference the
// theme cannot resolve keeps its text.
TEST_F(XhtmlExport, RunsCarryTheirLatinAndEastAsianFaces)
{
    CZorSlidePage* page = document->GetSlideAt(2).Get();
    ASSERT_NE(page, nullptr);
    page->EnsureLoaded();
    CZorTextObject* text = nullptr;
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    // Looks for the first form whose contents are text that is not empty. A form that is no
    // contents site leaves `contents` empty, the cast then gives null, and the loop goes on.
    for (int i = 0; i < int(forms.GetCount()) && !text; ++i) {
        auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(forms.GetAt(i).Get());
        SharePtr<Qel::Shape::Contents> contents;
        if (site) site->GetContents(contents);
        text = dynamic_cast<CZorTextObject*>(contents.Get());
        if (text && text->IsEmpty()) text = nullptr;
    }
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->GetFaceNameTable(), nullptr);
    // Inserts a run at the very start of the text with its own pair of faces. A failed ASSERT in
    // here leaves the lambda but not the test, so the searches at the end would then fail as well.
    const auto insert = [&](const char16_t* characters, const char16_t* latin, const char16_t* eastAsian) {
        FaceMap faces{{FontSlotLatin, CQelStringW(latin)}, {FontSlotEastAsian, CQelStringW(eastAsian)}};
        CZorTextFont font;
        font.SetSize(20.0f);
        // A font holds no face names, just an index into the text's face name table. The pair is
        // therefore entered there first, together with the text's own font reference.
        font.SetFaceIndex(text->GetFaceNameTable()->AddEntry(faces, text->GetFontReference()));
        CZorTextInsertChanger changer{CQelStringW(characters)};
        changer.SetFont(&font);
        ASSERT_TRUE(changer.ApplyAtOffset(text, 0));
    };
    insert(u"Inked ", u"Georgia", u"MS Mincho");
    // Goes in at offset 0 like the run before it and so stands in front of it: "Themed Inked ".
    // Its East Asian face is the theme reference that cannot be resolved.
    insert(u"Themed ", u"Verdana", u"+zz-ea");
    TempDir folder;
    CXHTMLExport exporter(page, kSlideShapes, folder.Path());
    std::string html;
    ASSERT_EQ(exporter.ExportToString(html), 1);
    EXPECT_NE(html.find("Georgia"), std::string::npos);
    EXPECT_NE(html.find("MS Mincho"), std::string::npos) << html;
    // The unresolved reference is expected in the HTML just as it was entered, not dropped or
    // replaced by another face.
    EXPECT_NE(html.find("+zz-ea"), std::string::npos);
}

TEST_F(XhtmlExport, PicturesAreNewFilesInTheExportsFolder)
{
    TempDir folder;
    int pictures = 0;
    const std::string html = Export(3, folder.Path(), &pictures);
    ASSERT_GE(pictures, 2);
    // The exporter numbers its pictures from 1 with five digits, in the order it makes them: the
    // stretched picture comes first, the cropped one second.
    for (const char* name : {"cif00001.png", "cif00002.png"}) {
        const std::string path = folder.File(name);
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        // A PNG's signature alone takes 8 bytes, so a larger file holds something beyond it.
        EXPECT_GT(std::filesystem::file_size(path), 8u);
        EXPECT_NE(html.find("<v:imagedata src=\"file://" + path + "\""), std::string::npos) << html;
        EXPECT_NE(html.find("<img width="), std::string::npos);
    }
    // The stretched picture travels as its own picture (the sample's is 64
    // by 48 pixels, stretched by its frame), the cropped one as a drawing of
    // its shape: the shape's size at 96 dpi with a pixel to spare on every
    // side.
    EXPECT_EQ(PngSize(folder.File("cif00001.png")), (std::pair<uint32_t, uint32_t>{64, 48}));
    // One pixel on each side is taken off, then pixels at 96 to the inch become points at 72 to
    // the inch, which is three quarters: a picture 130 pixels wide gives 128 * 3 / 4 = 96 points.
    // The search text ends after the height's whole points, so a fraction behind them does no
    // harm.
    const auto [width, height] = PngSize(folder.File("cif00002.png"));
    EXPECT_NE(html.find(std::to_string((width - 2) * 3 / 4) + "pt\" height=\"" +
                        std::to_string((height - 2) * 3 / 4)),
              std::string::npos)
        << width << "x" << height;
    // A second export into the same folder never writes through the files
    // already there: its pictures are not made, and the first stay whole.
    const auto size = std::filesystem::file_size(folder.File("cif00001.png"));
    CZorSlidePage* page = document->GetSlideAt(3).Get();
    // Uses the folder that already holds both pictures. The export as a whole must still succeed,
    // although its picture names are taken.
    CXHTMLExport again(page, kSlideShapes, folder.Path());
    std::string second;
    EXPECT_EQ(again.ExportToString(second), 1);
    EXPECT_EQ(std::filesystem::file_size(folder.File("cif00001.png")), size);
    // Without a folder no picture is made, and the copy still goes out.
    CXHTMLExport none(page, kSlideShapes, "");
    EXPECT_EQ(none.ExportToString(second), 1);
    // The count covers pictures made, not pictures met on the slide, so it is 0 here.
    EXPECT_EQ(none.PictureCount(), 0);
}

// A plain picture travels as its own picture without its effects: its
// greyscale, brightness and contrast go with it, read back as VML image
// settings; a black-and-white picture says so.
TEST_F(XhtmlExport, PicturesCarryTheirColourModeBrightnessAndContrast)
{
    using Qel::Memory::SharePtr;
    using Qel::Memory::UniquePtr;
    using Qel::Shape::Brush;
    using Qel::Shape::ImageBrush;
    using Qel::Shape::Shape;
    using ShapeEffect = Qel::Shape::Effect;
    CZorSlidePage* page = document->GetSlideAt(3).Get();
    page->EnsureLoaded();
    // The stretched (plain) picture is the slide's first picture.
    Shape* picture = nullptr;
    // The kind is asked for before the form is taken as a library shape, so other shapes ahead of
    // the picture are passed over.
    for (int i = 0; i < int(page->GetContent().GetForms().GetCount()) && !picture; ++i)
        if (ClassifyShape(page->GetContent().GetForms().GetAt(i).Get()) == kShapeKindPicture)
            picture = AsLibraryShape(page->GetContent().GetForms().GetAt(i).Get());
    ASSERT_NE(picture, nullptr);
    auto* pictureForm = dynamic_cast<Qel::Shape::Picture*>(picture);
    ASSERT_NE(pictureForm, nullptr);
    // Gives the picture a copy of its image brush that carries exactly the listed effects. The
    // list starts out empty on each call, so effects from an earlier call are not kept. The copy
    // is changed and then put in place of the old brush, which is reached as const.
    const auto effected = [&](std::initializer_list<SharePtr<ShapeEffect>> list) {
        const auto* image = dynamic_cast<const ImageBrush*>(pictureForm->GetImageFill().fill.Get());
        ASSERT_NE(image, nullptr);
        std::unique_ptr<Brush> copy = image->Clone();
        std::unique_ptr<Qel::Shape::Effects> effects = Qel::Shape::Effects::Create();
        for (const auto& effect : list)
            effects->Set(effect);
        // The cast holds because the copy was cloned from a brush just proved to be an ImageBrush.
        static_cast<ImageBrush&>(*copy).SetEffects(std::move(effects));
        pictureForm->GetImageFill().fill = UniquePtr<Brush>::Adopt(std::move(copy));
    };
    effected({SharePtr<ShapeEffect>::Adopt(Qel::Shape::Grayscale::Create()),
              SharePtr<ShapeEffect>::Adopt(Qel::Shape::Luminance::Create(0.2f, -0.3f))});
    TempDir folder;
    const std::string html = Export(3, folder.Path());
    const size_t data = html.find("<v:imagedata src=\"file://" + folder.File("cif00001.png") + "\"");
    ASSERT_NE(data, std::string::npos) << html;
    // Cuts out the one imagedata element up to its closing bracket, so that an attribute of
    // another picture cannot satisfy the checks.
    const std::string element = html.substr(data, html.find('>', data) - data);
    EXPECT_NE(element.find("grayscale=\"t\""), std::string::npos) << element;
    // Brightness 20 and contrast -30 as the 16.16 black level and gain the
    // VML picture reader turns back into them.
    EXPECT_NE(element.find("blacklevel=\"6540f\""), std::string::npos) << element;
    // The gain is a 16.16 fraction of one less the lowered contrast: 0.7 * 65536 is 45875.2, and
    // the fraction is dropped. The black level's 6540 / 65536 is about 0.1, half the brightness of
    // 0.2.
    EXPECT_NE(element.find("gain=\"45875f\""), std::string::npos) << element;
    // Still its own picture, in its own colours.
    EXPECT_EQ(PngSize(folder.File("cif00001.png")), (std::pair<uint32_t, uint32_t>{64, 48}));

    effected({SharePtr<ShapeEffect>::Adopt(std::make_unique<Qel::Shape::BiLevel>(0.5f))});
    // A second folder is needed: in the first one cif00001.png already exists, and the exporter
    // does not write over it.
    TempDir other;
    const std::string bilevel = Export(3, other.Path());
    const size_t at = bilevel.find("<v:imagedata src=\"file://" + other.File("cif00001.png") + "\"");
    ASSERT_NE(at, std::string::npos);
    const std::string second = bilevel.substr(at, bilevel.find('>', at) - at);
    EXPECT_NE(second.find("bilevel=\"t\""), std::string::npos) << second;
    // The luminance was replaced along with the rest of the effect list, so no black level may be
    // left over.
    EXPECT_EQ(second.find("blacklevel"), std::string::npos) << second;
}

// The copy as the clipboard's content sees it: a page and the folders the
// renderings leave with it.
class PageContent final : public IZorClipboardContent
{
public:
    // Both pointers are borrowed, so the document and the page must outlive this object. Null for
    // both makes a content with nothing to offer.
    PageContent(CZorDocument* document, CZorBaseSlide* page) : m_document(document), m_page(page) {}
    Qel::Memory::SharePtr<Qel::Shape::Render::Image>
    RenderPicture(const Qel::Shape::Render::ResolvedColor*) override
    {
        // No ready-made picture and, below, no plain text: what a filter renders has to come from
        // the payload and the page.
        return {};
    }
    bool GetPlainText(std::u16string&) override { return false; }
    // Success depends on the document alone. The outputs are written either way, so a caller has
    // to look at the result before using them.
    bool GetPayload(CZorDocument*& document, int& kind) override
    {
        document = m_document;
        kind = kSlideShapes;
        return m_document != nullptr;
    }
    CZorBaseSlide* GetContentPage() override { return m_page; }
    // Collects the folder of each rendering in call order, which is how the test learns where the
    // pictures went and what it has to delete.
    void KeepRenderFolder(const std::string& folder) override { folders.push_back(folder); }

    std::vector<std::string> folders;

private:
    CZorDocument* m_document;
    CZorBaseSlide* m_page;
};

TEST_F(XhtmlExport, TheHtmlFilterRendersTheCopyWithAFolderOfItsOwnPerRendering)
{
    CZorFilterManager manager;
    EXPECT_EQ(manager.CanRenderClipboard(u"XHTML"), 1);
    PageContent content(document.get(), document->GetSlideAt(3).Get());
    // The content is registered by address for the filter to find. It must stay alive until
    // another one or null is set, which happens before the test ends.
    SetZorClipboardContent(&content);
    std::vector<std::string> rendered;
    for (int i = 0; i < 2; ++i) {
        STGMEDIUM medium;
        // The filter fills the medium, and from then on the caller owns it and must release it.
        ASSERT_EQ(manager.RenderClipboard(u"XHTML", &medium), 1);
        ASSERT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
        const auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
        // Copied by the block's size, not up to a terminator, and before the medium is released,
        // because the bytes go away with it.
        rendered.emplace_back(bytes, GlobalSize(medium.hGlobal));
        ReleaseStgMedium(&medium);
    }
    // Nothing to render: a failure, not an empty success.
    PageContent empty(nullptr, nullptr);
    SetZorClipboardContent(&empty);
    STGMEDIUM medium;
    EXPECT_EQ(manager.RenderClipboard(u"XHTML", &medium), 0);
    SetZorClipboardContent(nullptr);

    ASSERT_EQ(content.folders.size(), 2u);
    // The two renderings must not share a folder, or the second would find its picture names
    // already taken by the first.
    EXPECT_NE(content.folders[0], content.folders[1]);
    for (size_t i = 0; i < 2; ++i) {
        const std::string& folder = content.folders[i];
        // Read, write and enter for the owner and nothing for group or others; the mask leaves
        // special bits such as the sticky bit out of the comparison.
        EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        const std::string picture = folder + "/cif00001.png";
        EXPECT_TRUE(std::filesystem::is_regular_file(picture));
        EXPECT_NE(rendered[i].find(picture), std::string::npos);
        EXPECT_EQ(rendered[i].compare(0, 11, "Version:1.0"), 0);
        // The header has a fixed length, so the document must start exactly kCfHtmlHeaderSize
        // bytes in.
        EXPECT_EQ(rendered[i].compare(kCfHtmlHeaderSize, 5, "<html"), 0);
        // The folders were handed over through KeepRenderFolder, so removing them is left to
        // whoever holds the content, here the test.
        std::filesystem::remove_all(folder);
    }
}

// Fills as the fill child carries them: colours with their opacity,
// gradients as a picture of themselves, patterns not at all.
// A shape of its own geometry travels as a VML shape with its path: the
// points from the frame's corner in whole points (hundredths), a curve as a
// curve, rather than as a picture of itself.
TEST_F(XhtmlExport, ShapesOfTheirOwnGeometryTravelAsTheirPath)
{
    using namespace Qel::Shape;
    // Document units in a point, so that the geometry below can be written in points.
    constexpr float kPoint = 12700.0f;
    CZorSlidePage* page = document->GetSlideAt(0).Get();
    page->EnsureLoaded();
    // With the slide emptied, the picture count and the one path in the HTML can only belong to
    // the shape added below.
    page->GetContent().GetForms().Clear();
    // 10.5 points right of the frame's edge, then down 36 points by a curve
    // and back.
    auto path = std::make_unique<PathCommandList>();
    // The path's own size equals the frame's 21 by 36 points, so its coordinates reach the frame
    // without any scaling.
    path->width = 21 * kPoint;
    path->height = 36 * kPoint;
    path->MoveTo(GuidePoint::FromDocumentUnitsXY(0, 0));
    path->LineTo(GuidePoint::FromDocumentUnitsXY(10.5f * kPoint, 0));
    // Both control points lie at the right edge and the end point at the bottom left, so the curve
    // swings out to the right on its way down.
    path->CubicBezTo(GuidePoint::FromDocumentUnitsXY(21 * kPoint, 12 * kPoint),
                     GuidePoint::FromDocumentUnitsXY(21 * kPoint, 24 * kPoint),
                     GuidePoint::FromDocumentUnitsXY(0, 36 * kPoint));
    path->LineTo(GuidePoint::FromDocumentUnitsXY(0, 0));
    ShapeGeometry geometry(PathList::CreateWith(PathCommandListPtr::Adopt(std::move(path))));
    geometry.presetType = 0;
    std::unique_ptr<Shape> own =
        Shape::CreateInFrame(OptRectF{1, 72 * kPoint, 72 * kPoint, 21 * kPoint, 36 * kPoint}, 0);
    own->SetGeometry(geometry);
    page->GetContent().GetForms().Append(
        IdPolicy::AssignTree, Forms::FormPtr::Adopt(NewZorShape(SharePtr<Form>::Adopt(std::move(own)))));

    TempDir folder;
    int pictures = 0;
    const std::string html = Export(0, folder.Path(), &pictures);
    EXPECT_EQ(pictures, 0) << html;
    const size_t at = html.find("path=\"m");
    ASSERT_NE(at, std::string::npos) << html;
    // The 6 skips path=" and keeps the m of the first command; the value ends at the next quote.
    const std::string value = html.substr(at + 6, html.find('"', at + 6) - at - 6);
    // The line's end at 10.5 points is cut to 10 whole points, and 10 points are 1000 hundredths.
    EXPECT_EQ(value.compare(0, 10, "m0,0l1000,"), 0) << value;
    EXPECT_EQ(std::count(value.begin(), value.end(), 'c'), 1) << value;
    EXPECT_EQ(value.substr(value.size() - 5), "l0,0e") << value;
    // The coordinate space is the frame in hundredths of a point, 21 by 36 points, so the path's
    // numbers can be read against it directly.
    EXPECT_NE(html.find("coordsize=\"2100,3600\""), std::string::npos) << html;
}

TEST_F(XhtmlExport, FillsAsColoursAndPictures)
{
    using namespace Qel::Shape;
    TempDir folder;
    CXHTMLExport exporter(document->GetSlideAt(0).Get(), kSlideShapes, folder.Path());
    // Writes one brush into a fresh shading node without running an export, so each fill can be
    // checked by itself. The frame is optional and matters for gradients.
    const auto fill = [&](const Brush* brush, const OptRectF* frame = nullptr) {
        CZorHtmlNode node(kHtmlShading);
        exporter.WriteBrush(node, brush, frame);
        return node;
    };
    const SolidBrush red(Color::FromRgb(255, 0, 0));
    const CZorHtmlNode opaque = fill(&red);
    EXPECT_EQ(HtmlGetInt(opaque, HtmlShadingKey::Kind, -1), 1);
    // Red is the lowest byte of the stored colour, so pure red is 0x0000FF.
    EXPECT_EQ(HtmlGetInt(opaque, HtmlShadingKey::Background, -1), 0x0000FF);
    EXPECT_EQ(HtmlGetInt(opaque, HtmlShadingKey::Opacity, -1), 255);
    // Opacity travels as 0 to 255, so an alpha of 64 / 255 has to come back as exactly 64.
    const SolidBrush faint(Color(255, 0, 0, 64 / 255.0f));
    EXPECT_EQ(HtmlGetInt(fill(&faint), HtmlShadingKey::Opacity, -1), 64);
    // A missing brush is written as kind 0 and is not an error.
    EXPECT_EQ(HtmlGetInt(fill(nullptr), HtmlShadingKey::Kind, -1), 0);

    GradientStops stops;
    stops.Insert(0, Color::FromRgb(255, 0, 0), 0.0f);
    stops.Insert(1, Color::FromRgb(0, 0, 255), 1.0f);
    const GradientBrush gradient(stops, 0.0f, Render::OffsetRect{}, Render::OffsetRect{});
    OptRectF frame;
    frame.valid = 1;
    // One inch by half an inch, the area over which the gradient is drawn.
    frame.width = 914400.0f;
    frame.height = 457200.0f;
    const CZorHtmlNode pictured = fill(&gradient, &frame);
    EXPECT_EQ(HtmlGetInt(pictured, HtmlShadingKey::Kind, -1), 2);
    EXPECT_EQ(HtmlGetInt(pictured, HtmlShadingKey::PictureFrame, -1), 5);
    const WCHAR* path = HtmlGetString(pictured, HtmlShadingKey::Picture);
    ASSERT_NE(path, nullptr);
    const std::string file = QelUtf16ToUtf8(path);
    // The gradient is the first fill here that needs a file: the solid fills before it used up no
    // picture number.
    EXPECT_EQ(file, folder.File("cif00001.png"));
    EXPECT_GT(std::filesystem::file_size(file), 8u);
    // Without a frame to draw over, a gradient says only that it is a
    // picture fill.
    EXPECT_EQ(HtmlGetString(fill(&gradient), HtmlShadingKey::Picture), nullptr);
}

// A picture fill travels as the picture it shows: drawn with its effects,
// so that a greyscale picture arrives grey.
TEST_F(XhtmlExport, PictureFillsTravelWithTheirEffects)
{
    using namespace Qel::Shape;
    CZorSlidePage* page = document->GetSlideAt(3).Get();
    page->EnsureLoaded();
    const ImageBrush* sample = nullptr;
    // Takes the brush of the first picture that has an image fill. The pointer is borrowed from
    // the slide, which stays unchanged while it is in use.
    for (int i = 0; i < int(page->GetContent().GetForms().GetCount()) && !sample; ++i)
        if (auto* picture =
                dynamic_cast<Picture*>(AsLibraryShape(page->GetContent().GetForms().GetAt(i).Get())))
            sample = dynamic_cast<const ImageBrush*>(picture->GetImageFill().fill.Get());
    ASSERT_NE(sample, nullptr);
    // How far a PNG's pixels are from grey at most.
    const auto colourfulness = [](const std::string& file) {
        const Render::ImagePtr image = Render::LoadImageFile(CQelStringW(QelUtf8ToUtf16(file).c_str()));
        EXPECT_TRUE(image.Get()) << file;
        // An unreadable file gives -1, which would pass the "at most 2" check for grey; the EXPECT
        // above is what makes that case fail.
        if (!image.Get()) return -1;
        Render::Pixels pixels(image);
        // One factor is widened first, so the product is not worked out in 32 bits.
        std::vector<DWORD> words(size_t(pixels.GetWidth()) * pixels.GetHeight());
        EXPECT_TRUE(pixels.ReadBits(words.data()));
        int most = 0;
        for (const DWORD w : words) {
            const int r = int(w >> 16 & 0xFF), g = int(w >> 8 & 0xFF), b = int(w & 0xFF);
            // Takes the widest gap between two channels over the whole picture: a pixel of 200,
            // 180, 190 counts 20, a pure grey 0.
            most = std::max({most, std::abs(r - g), std::abs(g - b), std::abs(r - b)});
        }
        return most;
    };
    TempDir folder;
    CXHTMLExport exporter(page, kSlideShapes, folder.Path());
    const auto written = [&](const Brush& brush) {
        CZorHtmlNode node(kHtmlShading);
        // No frame is passed: unlike a gradient, a picture fill is expected to give a file without
        // one.
        exporter.WriteBrush(node, &brush, nullptr);
        EXPECT_EQ(HtmlGetInt(node, HtmlShadingKey::Kind, -1), 2);
        const WCHAR* path = HtmlGetString(node, HtmlShadingKey::Picture);
        return path ? QelUtf16ToUtf8(path) : std::string();
    };
    const std::string plain = written(*sample);
    ASSERT_FALSE(plain.empty());
    // Shows that the sample has strong colours to begin with; without that, a grey result further
    // down would prove nothing.
    EXPECT_GT(colourfulness(plain), 40);

    // The effects go onto a clone, so the slide's own brush keeps its colours.
    std::unique_ptr<Brush> grey = sample->Clone();
    std::unique_ptr<Effects> effects = Effects::Create();
    effects->Set(Qel::Memory::SharePtr<Qel::Shape::Effect>::Adopt(Grayscale::Create()));
    static_cast<ImageBrush&>(*grey).SetEffects(std::move(effects));
    const std::string greyed = written(*grey);
    ASSERT_FALSE(greyed.empty());
    // The same exporter writes both, so the grey picture needs a file of its own and must not
    // reuse the plain one's name.
    EXPECT_NE(greyed, plain);
    // Leaves room for channels that differ by a step or two from rounding.
    EXPECT_LE(colourfulness(greyed), 2);
}

TEST(XhtmlExportValues, ShapeTypesAndPngNames)
{
    EXPECT_EQ(PresetToShapeType(200), 1);
    EXPECT_EQ(PresetToShapeType(810), 41);
    EXPECT_EQ(PresetToShapeType(804), 47);
    // A preset with no matching shape type gives -1 and not some default shape.
    EXPECT_EQ(PresetToShapeType(-12345), -1);
    for (const auto& [type, count] : {std::pair{2, 1}, {13, 2}, {41, 3}, {77, 4}, {52, 5}, {1, 0}, {75, 0}})
        EXPECT_EQ(ShapeTypeAdjustCount(type), count) << type;
    // Only an extension in the last part of the path is replaced. The dot in the folder a.b does
    // not count, a leading dot as in .hidden starts a name and not an extension, and a name
    // without an extension is returned unchanged.
    const struct
    {
        const char16_t* in;
        const char16_t* out;
    } names[] = {
        {u"/tmp/~X12.tmp", u"/tmp/~X12.png"},
        {u"/tmp/a.b/~X12.tmp", u"/tmp/a.b/~X12.png"},
        {u"/tmp/a.b/name", u"/tmp/a.b/name"},
        {u"/tmp/.hidden", u"/tmp/.hidden"},
    };
    for (const auto& n : names)
        EXPECT_EQ(SetPngExtension(n.in), n.out);
}

} // namespace XhtmlExportTest

/*
 * Builds small trees of HTML nodes in memory, writes them to a clipboard HTML string and checks
 * the result by searching for the exact fragments expected. A test fills a Model, calls Write, and
 * compares pieces of the text; the tables hold interned formats whose number a node then stores.
 * The first tests call the header, marker, conditional comment and CSS helpers directly, and the
 * later ones go through the whole writer, ending with a parse of the output by libxml2. BuildSlide
 * gives two of these tests the same tree, so a change to it changes what both expect.
 */
#include "formats/html/css/htmlformatcss.h"
#include "formats/html/export/htmlwriter.h"
#include "formats/html/html/cfhtml.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/image.h"
#include "tests/support/fixturedecks.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace HtmlWriterTest {

// A small model: a root with one text body, built node by node.
struct Model
{
    // Holds both the tree and the format tables, so a number returned by Format has a meaning only
    // inside the same Model.
    HtmlContext context;
    HtmlTreeNode* body = nullptr;

    // The root has to exist before Add can hang the text body under it; tests then append their
    // paragraphs to body.
    Model()
    {
        HtmlTreeNode* root = context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot)).node;
        body = Add(root, kHtmlTextBody);
    }
    // Returns the node that the tree reports, not the local one, which is gone when the call ends.
    // Callers go on setting values and adding children through that pointer.
    HtmlTreeNode* Add(HtmlTreeNode* parent, int id, std::u16string text = {})
    {
        CZorHtmlNode node(id);
        node.text = std::move(text);
        return context.Tree().AppendChild(parent, node).node;
    }
    // The node is filled before it is interned, and it never joins the tree. The number returned
    // is what a run, cell or paragraph format stores to refer to the entry, as the Border and
    // Shading values of a table cell do further down.
    int Format(HtmlTable table, std::initializer_list<std::pair<HtmlAnyKey, LONG>> items, int id)
    {
        CZorHtmlNode node(id);
        for (const auto& [key, value] : items)
            EXPECT_TRUE(HtmlSetInt(node, key, value));
        return context.InternEntry(table, node);
    }
    // The check on the return value does not stop the test, so the text is returned even after a
    // failed write and the caller's own searches then report what is absent.
    std::string Write()
    {
        CZorHtmlWriter writer;
        std::string out;
        EXPECT_EQ(writer.WriteToString(context, out), 1);
        return out;
    }
};

// Reads the ten characters that follow the name as a decimal number, so leading zeros are
// harmless: "0000000105" gives 105. The name must include its colon, because the digits are taken
// from right behind it. A name that is not found gives npos, which no real offset equals.
size_t Offset(const std::string& text, const char* name)
{
    const size_t at = text.find(name);
    return at == std::string::npos ? std::string::npos : std::stoul(text.substr(at + std::strlen(name), 10));
}

TEST(CfHtml, HeaderOffsetsCountUtf8Bytes)
{
    Model m;
    HtmlTreeNode* p = m.Add(m.body, kHtmlParagraph);
    // Eight UTF-16 units become 14 bytes: four of one byte, two letters of two bytes and two
    // ideographs of three. Offsets counted in characters would come out six short from here on,
    // which the two end offsets below would show.
    m.Add(p, kHtmlRun, u"Gr\u00fc\u00dfe \u4e16\u754c");
    const std::string text = m.Write();
    ASSERT_EQ(text.compare(0, 13, "Version:1.0\r\n"), 0);
    EXPECT_EQ(CfHtmlBlankHeader().size(), kCfHtmlHeaderSize);
    // The markup starts directly behind the fixed-size header with nothing between, so the header
    // size is also the StartHTML value.
    EXPECT_EQ(text.compare(kCfHtmlHeaderSize, 5, "<html"), 0);
    EXPECT_EQ(Offset(text, "StartHTML:"), kCfHtmlHeaderSize);
    EXPECT_EQ(Offset(text, "EndHTML:"), text.size());
    // The fragment offsets point at the marker comments themselves, not at the content behind
    // them. The lengths 13 and 11 are those of the two shortened marker strings.
    EXPECT_EQ(text.compare(Offset(text, "StartFragment:"), 13, "<!--StartFrag"), 0);
    EXPECT_EQ(text.compare(Offset(text, "EndFragment:"), 11, "<!--EndFrag"), 0);
    // The literal is split before the "e" because a hex escape takes in as many hex digits as
    // follow; written in one piece, the byte 9f and the letter would be read as a single, larger
    // escape.
    EXPECT_NE(text.find("Gr\xc3\xbc\xc3\x9f"
                        "e \xe4\xb8\x96\xe7\x95\x8c"),
              std::string::npos);
    EXPECT_EQ(CfHtmlDocument(text).compare(0, 5, "<html"), 0);
}

TEST(CfHtml, MissingMarkersFailInsteadOfZeroOffsets)
{
    // The earlier content shows which calls touch the output on failure: wrapping leaves "kept" in
    // place, while the writer at the end of this test empties the same string.
    std::string out = "kept";
    EXPECT_FALSE(WrapCfHtml("<html><body>no markers</body></html>", out));
    EXPECT_EQ(out, "kept");
    // With a start marker but no end marker the patch has to report failure, and the EndFragment
    // field still holds the ten zeros of the blank header.
    std::string text = CfHtmlBlankHeader() + "<html><!--StartFragment-->";
    EXPECT_FALSE(PatchCfHtmlOffsets(text));
    EXPECT_NE(text.find("EndFragment:0000000000"), std::string::npos);
    // A context without a tree cannot be written.
    HtmlContext empty;
    CZorHtmlWriter writer;
    EXPECT_EQ(writer.WriteToString(empty, out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(CfHtml, ConditionalCommentsKeepLength)
{
    // Each changed piece is replaced by one of equal length: the opening "<!--" becomes two spaces
    // and "<!", and the closing "-->" becomes ">" and two spaces, so byte offsets measured before
    // the change still hold. The third case changes the first opening and leaves the second, as no
    // end follows it. The last has a condition without "!" and stays a real comment, hidden from
    // browsers.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<!--[if !vml]><img/><![endif]-->b", "a  <![if !vml]><img/><![endif]>  b"},
        {"<!--[if !supportEmptyParas]>&nbsp;<![endif]--><o:p>",
         "  <![if !supportEmptyParas]>&nbsp;<![endif]>  <o:p>"},
        {"<!--[if !vml]>x<!--[if !vml]>", "  <![if !vml]>x<!--[if !vml]>"},
        {"<!--[if gte vml 1]>v<![endif]-->", "<!--[if gte vml 1]>v<![endif]-->"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        FixConditionalComments(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

// A fragment or a document without a body gets one, the rest of the text
// kept as it was.
TEST(CfHtml, DocumentsWithoutBodyGetOne)
{
    // The cases cover where the body tags go. Text without an html element gets both wrappers, and
    // an upper-case BODY counts as present. With a closed head the body starts right after it;
    // with an unclosed head it starts before the first paragraph, after the title. The closing tag
    // goes before the html end tag, keeping a trailing newline, or at the end of the text when
    // there is none, and no html end tag is added then.
    static const struct
    {
        const char* html;
        const char* expected;
    } kCases[] = {
        {"<meta charset=\"utf-8\"><p>x</p>", "<html><body><meta charset=\"utf-8\"><p>x</p></body></html>"},
        {"<html><BODY><p>x</p></BODY></html>", "<html><BODY><p>x</p></BODY></html>"},
        {"<html><head><title>t</title></head><p>x</p></html>",
         "<html><head><title>t</title></head><body><p>x</p></body></html>"},
        {"<html><p>x</p>", "<html><body><p>x</p></body>"},
        {"<html><head><meta charset=utf-8><title>a</title><p>x</p></HTML>\n",
         "<html><head><meta charset=utf-8><title>a</title><body><p>x</p></body></HTML>\n"},
        {"", "<html><body></body></html>"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(HtmlWithBody(c.html), c.expected) << c.html;
}

TEST(HtmlFormatCss, ParagraphAndCharacterDeclarations)
{
    Model m;
    HtmlContext& ctx = m.context;
    // The numbers do not all pass through as hundredths of a point: a padding of 150 gives 1.5pt,
    // yet with 1000 as the largest size a left margin of 2000 gives 10.0pt and an exact line
    // spacing of 2400 gives 12.00pt. A right margin of zero is still written, since the key is
    // present. In the list case, list 2 shows up as l2 and also as lfo3, and level 0 as level1.
    const struct
    {
        std::initializer_list<std::pair<HtmlAnyKey, LONG>> items;
        int32_t largest;
        const char* expected;
    } paragraphs[] = {
        {{{HtmlParaFormatKey::Alignment, 3}},
         1000,
         "text-align:center;mso-pagination:none;text-autospace:none;mso-padding-alt:0pt 0pt 0pt 0pt;"},
        {{{HtmlParaFormatKey::MarginLeft, 2000}}, 1000, "margin-left:10.0pt;"},
        {{{HtmlParaFormatKey::MarginRight, 0}}, 1000, "margin-right:0pt;"},
        {{{HtmlParaFormatKey::LineSpacingRule, 2}, {HtmlParaFormatKey::LineSpacing, 200}},
         1000,
         "line-height:110%;"},
        {{{HtmlParaFormatKey::LineSpacingRule, 1}, {HtmlParaFormatKey::LineSpacing, 2400}},
         1000,
         "line-height:12.00pt;mso-line-height-rule:exactly;"},
        {{{HtmlParaFormatKey::WidowControl, 1}, {HtmlParaFormatKey::PaddingLeft, 150}},
         1000,
         "mso-pagination:widow-orphan;text-autospace:none;mso-padding-alt:0pt "
         "0pt 0pt 1.5pt;"},
        {{{HtmlParaFormatKey::InList, 1},
          {HtmlParaFormatKey::Level, 0},
          {HtmlParaFormatKey::List, 2},
          {HtmlParaFormatKey::OutlineKind, 1}},
         1000,
         "mso-list:l2 level1 lfo3;mso-outline-level:1;"},
    };
    for (const auto& p : paragraphs) {
        // A fresh node for each case keeps keys from an earlier case out of the result. The
        // expected text is searched for and not compared whole, because the function adds
        // declarations for values that were not set, such as the pagination and padding in the
        // first case.
        CZorHtmlNode format(kHtmlParaFormat);
        for (const auto& [key, value] : p.items)
            EXPECT_TRUE(HtmlSetInt(format, key, value));
        std::string out;
        EXPECT_TRUE(ParagraphFormatCss(ctx, format, out, p.largest));
        EXPECT_NE(out.find(p.expected), std::string::npos) << out;
    }

    CZorHtmlNode characters(kHtmlCharFormat);
    EXPECT_TRUE(HtmlSetInt(characters, HtmlCharKey::Size, 1050));
    // Letter spacing counts tenths of a point while the size above counts hundredths: 15 gives
    // 1.5pt and 1050 gives 10.5pt.
    EXPECT_TRUE(HtmlSetInt(characters, HtmlCharKey::LetterSpacing, 15));
    EXPECT_TRUE(HtmlSetInt(characters, HtmlCharKey::Bold, 1));
    // Red sits in the low byte, as in a Windows COLORREF, so 0x0000FF has to come out as #ff0000
    // and not as blue.
    EXPECT_TRUE(HtmlSetInt(characters, HtmlCharKey::Colour, 0x0000FF));
    EXPECT_TRUE(HtmlSetString(characters, HtmlCharKey::Face, u"Latin Face"));
    EXPECT_TRUE(HtmlSetString(characters, HtmlCharKey::FarEastFace, u"Other Face"));
    std::string latin, other;
    // The first flag picks the face that goes into the plain font-family: the Latin one when true,
    // the far-east one when false. The face not picked goes into an mso- property instead, so a
    // run in either script keeps both.
    CharacterFormatCss(ctx, characters, latin, true, true);
    CharacterFormatCss(ctx, characters, other, false, true);
    for (const char* piece :
         {"font-size:10.5pt;", "letter-spacing:1.5pt;", "font-weight:bold;", "color:#ff0000;",
          "font-family:Latin Face;", "mso-ascii-font-family:Other Face;"})
        EXPECT_NE(latin.find(piece), std::string::npos) << piece << " in " << latin;
    EXPECT_NE(other.find("mso-fareast-font-family:Latin Face;"), std::string::npos);
    EXPECT_NE(other.find("font-family:Other Face;"), std::string::npos);
    // With the last flag off no face is written at all; searching for "family" rules out the plain
    // property and its mso- variants in one go.
    std::string noFaces;
    CharacterFormatCss(ctx, characters, noFaces, true, false);
    EXPECT_EQ(noFaces.find("family"), std::string::npos);
    // No character format was interned in this context, so 7 finds none. The "x" put in beforehand
    // shows that the output is emptied on this failure.
    std::string unknown = "x";
    EXPECT_FALSE(CharacterFormatCss(ctx, 7, unknown, true, true));
    EXPECT_TRUE(unknown.empty());

    CZorHtmlNode list(kHtmlList);
    // The level placeholder "^1" turns into "%1" and the dot gets a backslash in front, which is
    // one character in the output although the literal below shows two.
    EXPECT_TRUE(HtmlSetString(list, HtmlListKey::LevelText, u"^1."));
    // A tab position of zero differs from one that is not set: it has to be written as 0pt.
    EXPECT_TRUE(HtmlSetInt(list, HtmlListKey::TabPosition, 0));
    std::string levels;
    ListDefinitionCss(ctx, list, levels);
    EXPECT_NE(levels.find("mso-level-text:%1\\.;\n"), std::string::npos) << levels;
    EXPECT_NE(levels.find("mso-level-tab-stop:0pt;\n"), std::string::npos);

    // A border that has a kind but a width of zero must stay visible, so the expected width is
    // 0.25pt and not 0. Colour 0 is a real value, black.
    const int border = m.Format(
        HtmlTable::Border,
        {{HtmlBorderKey::KindLeft, 1}, {HtmlBorderKey::WidthLeft, 0}, {HtmlBorderKey::ColourLeft, 0}},
        kHtmlBorder);
    CZorHtmlNode bordered(kHtmlParaFormat);
    EXPECT_TRUE(HtmlSetInt(bordered, HtmlParaFormatKey::Border, border));
    std::string withBorder;
    ParagraphFormatCss(ctx, bordered, withBorder);
    EXPECT_NE(withBorder.find("mso-border-left-alt:"), std::string::npos) << withBorder;
    EXPECT_NE(withBorder.find("#000000 0.25pt;"), std::string::npos) << withBorder;
}

TEST(HtmlWriter, TablesAndPlacement)
{
    Model m;
    HtmlTreeNode* p = m.Add(m.body, kHtmlParagraph);
    HtmlTreeNode* table = m.Add(p, kHtmlTable);
    // The placement is a child node of the table, beside the rows. Its horizontal offset of 720
    // hundredths becomes the table's left margin of 7.20pt, while the vertical anchor set here
    // must leave no trace in the output.
    HtmlTreeNode* placement = m.Add(table, kHtmlLayout);
    EXPECT_TRUE(HtmlSetInt(placement->value, HtmlBoxKey::Placement, 1));
    EXPECT_TRUE(HtmlSetInt(placement->value, HtmlBoxKey::HorizontalOffset, 720));
    EXPECT_TRUE(HtmlSetInt(placement->value, HtmlBoxKey::VerticalAnchor, 1));
    HtmlTreeNode* row = m.Add(table, kHtmlTableRow);
    EXPECT_TRUE(HtmlSetInt(row->value, HtmlRowKey::RowSpan, 3));
    HtmlTreeNode* wide = m.Add(row, kHtmlTableCell);
    EXPECT_TRUE(HtmlSetInt(wide->value, HtmlCellKey::ColumnSpan, 2));
    EXPECT_TRUE(HtmlSetInt(wide->value, HtmlCellKey::Width, 7200));
    // The border entry sets two sides differently: the top has kind, width and colour, so 200 and
    // 0xFF give "solid #ff0000 2.00pt", and the left has just a kind, which also comes out as
    // solid. The bottom is not mentioned and must be written as none.
    EXPECT_TRUE(HtmlSetInt(wide->value, HtmlCellKey::Border,
                           m.Format(HtmlTable::Border,
                                    {{HtmlBorderKey::KindTop, 1},
                                     {HtmlBorderKey::WidthTop, 200},
                                     {HtmlBorderKey::ColourTop, 0xFF},
                                     {HtmlBorderKey::KindLeft, 20}},
                                    kHtmlBorder)));
    EXPECT_TRUE(HtmlSetInt(wide->value, HtmlCellKey::Shading,
                           m.Format(HtmlTable::Shading,
                                    {{HtmlShadingKey::Kind, 1}, {HtmlShadingKey::Background, 0x00FF00}},
                                    kHtmlShading)));
    HtmlTreeNode* text = m.Add(wide, kHtmlTextContainer);
    m.Add(m.Add(text, kHtmlParagraph), kHtmlRun, u"cell text");
    // A cell with nothing set shows the defaults: no colspan, no width and no borders, but still
    // the vertical alignment and the padding, where -0.01pt is a value of -1 in hundredths of a
    // point.
    m.Add(row, kHtmlTableCell);
    const std::string html = m.Write();

    EXPECT_NE(html.find("<table style=\"border-collapse:collapse;margin-left:7.20pt;\">"), std::string::npos)
        << html;
    EXPECT_EQ(html.find("mso-table-anchor-vertical"), std::string::npos);
    // The row's span goes out as a style property on the tr element, not as a rowspan attribute on
    // its cells.
    EXPECT_NE(html.find("<tr style=\"mso-xlrowspan:3;\">"), std::string::npos);
    EXPECT_NE(
        html.find("<td valign=\"top\" colspan=\"2\" style=\"width:72.00pt;padding:-0.01pt -0.01pt -0.01pt "
                  "-0.01pt;border-top:solid #ff0000 2.00pt;border-left:solid "),
        std::string::npos)
        << html;
    EXPECT_NE(html.find("border-bottom:none;"), std::string::npos);
    EXPECT_NE(html.find("background:#00ff00;"), std::string::npos);
    EXPECT_NE(html.find("<td valign=\"top\" style=\"padding:-0.01pt"), std::string::npos);
    // The paragraph that holds the table gets no element of its own.
    EXPECT_EQ(html.find("<p><table"), std::string::npos);
    EXPECT_NE(html.find("<p>cell text</p>"), std::string::npos);
}

// A slide's worth of content: a rectangle with text and a picture fill, a
// picture, and a table.
void BuildSlide(Model& m)
{
    // Interned first, because the run further down stores the number returned here as its
    // character format.
    const int bold = m.Format(HtmlTable::CharacterFormat, {{HtmlCharKey::Bold, 1}, {HtmlCharKey::Size, 2400}},
                              kHtmlCharFormat);
    HtmlTreeNode* p1 = m.Add(m.body, kHtmlParagraph);
    HtmlTreeNode* rect = m.Add(p1, kHtmlRect);
    HtmlTreeNode* layout = m.Add(rect, kHtmlLayout);
    EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Width, 14400));
    EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Height, 7200));
    // The text box flag and the fit flag belong to the layout node, while the text direction
    // belongs to the container below; the writer joins fit and direction into a single style on
    // v:textbox.
    EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::HasTextBox, 1));
    EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::FitShapeToText, 1));
    m.Add(rect, kHtmlStroke);
    HtmlTreeNode* fill = m.Add(rect, kHtmlShading);
    EXPECT_TRUE(HtmlSetInt(fill->value, HtmlShadingKey::Kind, 2));
    EXPECT_TRUE(HtmlSetInt(fill->value, HtmlShadingKey::Opacity, 255));
    // The picture is named but no file is created for it here, and the tests that use this tree
    // look for its path in the text.
    EXPECT_TRUE(HtmlSetString(fill->value, HtmlShadingKey::Picture, u"/tmp/pictures/cif00001.png"));
    EXPECT_TRUE(HtmlSetInt(fill->value, HtmlShadingKey::PictureFrame, 5));
    HtmlTreeNode* box = m.Add(rect, kHtmlTextContainer);
    // Flow 3 is text running upwards: it needs both layout-flow:vertical and the bottom-to-top
    // alternative in the text box style.
    EXPECT_TRUE(HtmlSetInt(box->value, HtmlContainerKey::Flow, 3));
    HtmlTreeNode* inner = m.Add(box, kHtmlParagraph);
    // The angle brackets and the ampersand must reach the output as entities, or the text would be
    // read as markup.
    HtmlTreeNode* run = m.Add(inner, kHtmlRun, u"Shape <text> & more");
    EXPECT_TRUE(HtmlSetInt(run->value, HtmlRunKey::CharacterFormat, bold));

    HtmlTreeNode* p2 = m.Add(m.body, kHtmlParagraph);
    HtmlTreeNode* picture = m.Add(p2, kHtmlPicture);
    EXPECT_TRUE(HtmlSetString(picture->value, HtmlPictureKey::Path, u"/tmp/pictures/cif00002.png"));
    HtmlTreeNode* pictureLayout = m.Add(picture, kHtmlLayout);
    // Both sizes end in a fraction of a point so that rounding would show: 1550 is 15.5pt and must
    // give 15, and 999 is 9.99pt and must give 9.
    EXPECT_TRUE(HtmlSetInt(pictureLayout->value, HtmlShapeLayoutKey::Width, 1550));
    EXPECT_TRUE(HtmlSetInt(pictureLayout->value, HtmlShapeLayoutKey::Height, 999));

    HtmlTreeNode* p3 = m.Add(m.body, kHtmlParagraph);
    HtmlTreeNode* table = m.Add(p3, kHtmlTable);
    // The row gives the letter and the column the digit, so the cells read A1, A2, B1 and B2. The
    // parsing test counts one table and four cells, and would need new numbers if this grid grew.
    for (int r = 0; r < 2; ++r) {
        HtmlTreeNode* row = m.Add(table, kHtmlTableRow);
        for (int c = 0; c < 2; ++c) {
            HtmlTreeNode* cell = m.Add(row, kHtmlTableCell);
            HtmlTreeNode* text = m.Add(cell, kHtmlTextContainer);
            m.Add(m.Add(text, kHtmlParagraph), kHtmlRun,
                  u"cell " + std::u16string(1, char16_t(u'A' + r)) + std::u16string(1, char16_t(u'1' + c)));
        }
    }
    // Left empty on purpose, to bring out the filler that keeps an empty paragraph from
    // collapsing.
    m.Add(m.body, kHtmlParagraph);
}

TEST(HtmlWriter, DrawingsAsVmlWithPictureFallback)
{
    Model m;
    BuildSlide(m);
    const std::string html = m.Write();
    // The rectangle: VML with its picture fill, a text box with one style
    // declaration list, and the text escaped.
    EXPECT_NE(html.find("<!--[if gte vml 1]><v:rect id=\"_x"), std::string::npos) << html;
    EXPECT_NE(html.find("/tmp/pictures/cif00001.png\""), std::string::npos);
    EXPECT_NE(html.find("type=\"frame\""), std::string::npos);
    EXPECT_NE(
        html.find(
            "<v:textbox style=\"mso-fit-shape-to-text:t;layout-flow:vertical;mso-layout-flow-alt:bottom-"
            "to-top;\"><div>"),
        std::string::npos)
        << html;
    EXPECT_NE(html.find("Shape &lt;text&gt; &amp; more"), std::string::npos);
    // The picture: the frame's shape type, then the fallback picture for
    // browsers without VML, sized in whole points.
    const size_t picture = html.find("<v:shapetype id=\"_x0000_t75\"");
    ASSERT_NE(picture, std::string::npos) << html;
    EXPECT_NE(html.find("<v:imagedata src=\"file:///tmp/pictures/cif00002.png\""), picture);
    // The two leading spaces are what remains of the comment opening after the conditional comment
    // was rewritten; they show that the rewrite also ran on the writer's own output.
    EXPECT_NE(
        html.find(
            "  <![if !vml]><img width=\"15pt\" height=\"9pt\" src=\"file:///tmp/pictures/cif00002.png\" "
            "alt=\"\" v:shapes=\"_x"),
        std::string::npos)
        << html;
    EXPECT_NE(html.find("<![endif]>  "), std::string::npos);
    // The empty last paragraph keeps its filler.
    EXPECT_NE(html.find("<p>  <![if !supportEmptyParas]>&nbsp;<![endif]>  <o:p></o:p></p>"),
              std::string::npos);
}

// A picture goes out with its image data whole: its crops and title, and a
// metafile packed into the write's picture folder, where the copy's other
// pictures are (the original left as it was).
TEST(HtmlWriter, PicturesCarryTheirCropsTitleAndPackedMetafiles)
{
    OOXMLTest::TempDir dir;
    const std::string photo = dir.File("photo.png");
    {
        Qel::Gdiplus::Bitmap bitmap(200, 100);
        CLSID png{};
        ASSERT_TRUE(Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &png));
        std::vector<BYTE> bytes;
        ASSERT_EQ(bitmap.Save(bytes, &png), Qel::Gdiplus::Status::Ok);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before the writer reads it.
        std::ofstream(photo, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string drawing = dir.File("drawing.emf");
    // These bytes are not a real metafile, just 500 letters under an .emf name, and the picture is
    // expected to be packed all the same. The round size is checked again at the end.
    std::ofstream(drawing, std::ios::binary) << std::string(500, 'E');
    const std::string pictures = dir.File("pictures");
    std::filesystem::create_directories(pictures);

    Model m;
    // Puts each picture in a paragraph of its own with the same box. The photo has to be added
    // first, since the check below reads the first cropleft in the text.
    const auto add = [&](const std::string& path, LONG cropLeft) {
        HtmlTreeNode* picture = m.Add(m.Add(m.body, kHtmlParagraph), kHtmlPicture);
        EXPECT_TRUE(HtmlSetString(picture->value, HtmlPictureKey::Path, QelUtf8ToUtf16(path)));
        EXPECT_TRUE(HtmlSetInt(picture->value, HtmlPictureKey::CropLeft, cropLeft));
        HtmlTreeNode* layout = m.Add(picture, kHtmlLayout);
        EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Width, 7200));
        EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Height, 3600));
        m.Add(picture, kHtmlStroke);
    };
    // The photo is 200 pixels (about 15000 hundredths of a point at 96 dpi):
    // a quarter of it is cropped, a 16.16 fraction of about 16384.
    add(photo, 3750);
    add(drawing, 0);
    CZorHtmlWriter writer;
    // Must come before the write, because the packed copy of the metafile is created in this
    // folder during it.
    writer.SetFileFolder(QelUtf8ToUtf16(pictures));
    std::string html;
    ASSERT_EQ(writer.WriteToString(m.context, html), 1);
    const size_t crop = html.find("cropleft=\"");
    ASSERT_NE(crop, std::string::npos) << html;
    // Ten is the length of the searched name with its equals sign and quote, and the number is
    // read up to the first character that does not fit one. The tolerance of 16 in 65536, about
    // 0.02 percent, allows for the photo's size in points being approximate.
    EXPECT_NEAR(std::stod(html.substr(crop + 10)), 16384.0, 16.0);
    EXPECT_NE(html.find("o:title=\"photo\""), std::string::npos);
    // The metafile: an .emz of the folder's own.
    const size_t packed = html.find(HtmlFileUrl(QelUtf8ToUtf16(pictures)) + "/XHIm");
    ASSERT_NE(packed, std::string::npos) << html;
    // The first quote after the packed name closes the attribute, so the four characters before it
    // are the file's extension.
    EXPECT_EQ(html.substr(html.find('"', packed) - 4, 4), ".emz");
    EXPECT_NE(html.find("o:title=\"drawing\""), std::string::npos);
    int packedFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        packedFiles += entry.path().extension() == ".emz" ? 1 : 0;
    EXPECT_EQ(packedFiles, 1);
    EXPECT_EQ(std::filesystem::file_size(drawing), 500u);
}

// Each drawing kind goes out through its VML element writer: a group with
// its coordinate space, a rectangle with rounded corners as a v:roundrect
// with its arc size as a 16.16 fraction, an arc as a path through its box,
// a polyline's points from the group's corner, and a line outside a group
// in points.
TEST(HtmlWriter, DrawingKindsAsTheirVmlElements)
{
    Model m;
    HtmlTreeNode* p1 = m.Add(m.body, kHtmlParagraph);
    // Gives a shape its box and an empty stroke node. The numbers are plain group units for shapes
    // inside the group and hundredths of a point for the line outside it.
    const auto box = [&](HtmlTreeNode* shape, int left, int top, int width, int height) {
        HtmlTreeNode* layout = m.Add(shape, kHtmlLayout);
        EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Left, left));
        EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Top, top));
        EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Width, width));
        EXPECT_TRUE(HtmlSetInt(layout->value, HtmlShapeLayoutKey::Height, height));
        m.Add(shape, kHtmlStroke);
    };
    HtmlTreeNode* group = m.Add(p1, kHtmlGroup);
    box(group, 0, 0, 7200, 3600);
    HtmlTreeNode* rounded = m.Add(group, kHtmlRect);
    // The arc size is a percentage: 25 of 100 is a quarter, and a quarter of 65536 is the expected
    // 16384f. Having it is also what turns the rectangle into a v:roundrect.
    EXPECT_TRUE(HtmlSetInt(rounded->value, HtmlRectKey::ArcSize, 25));
    box(rounded, 0, 0, 1000, 1000);
    HtmlTreeNode* arc = m.Add(group, kHtmlArc);
    // The path starts with the ellipse's box, centre minus and plus radius, so 50, 50 to 150, 150.
    // The start point 150, 100 and the end point 100, 50 follow unchanged.
    for (const auto& [key, value] : std::vector<std::pair<HtmlArcKey, int>>{{HtmlArcKey::CentreX, 100},
                                                                            {HtmlArcKey::CentreY, 100},
                                                                            {HtmlArcKey::RadiusX, 50},
                                                                            {HtmlArcKey::RadiusY, 50},
                                                                            {HtmlArcKey::StartX, 150},
                                                                            {HtmlArcKey::StartY, 100},
                                                                            {HtmlArcKey::EndX, 100},
                                                                            {HtmlArcKey::EndY, 50}})
        EXPECT_TRUE(HtmlSetInt(arc->value, key, value));
    box(arc, 0, 0, 200, 200);
    HtmlTreeNode* polyline = m.Add(group, kHtmlPolyline);
    // Points are relative to the polyline's own box, which is placed at 100, 200 below, so the
    // last point 50, 40 must be written as 150, 240.
    EXPECT_TRUE(WriteHtmlPointArray(polyline->value, {{0, 0}, {50, 0}, {50, 40}}));
    box(polyline, 100, 200, 50, 40);
    HtmlTreeNode* p2 = m.Add(m.body, kHtmlParagraph);
    HtmlTreeNode* line = m.Add(p2, kHtmlLine);
    // The end is relative to the box as well: 10000 plus the left of 1000 is 110.00pt, and 5000
    // plus the top of 2000 is 70.00pt. The start is not set and counts as zero, which gives
    // 10.00pt, 20.00pt.
    EXPECT_TRUE(HtmlSetInt(line->value, HtmlLineKey::EndX, 10000));
    EXPECT_TRUE(HtmlSetInt(line->value, HtmlLineKey::EndY, 5000));
    box(line, 1000, 2000, 10000, 5000);

    const std::string html = m.Write();
    EXPECT_NE(html.find("coordsize=\"7200, 3600\" coordorigin=\"0, 0\""), std::string::npos) << html;
    const size_t roundrect = html.find("<v:roundrect id=\"_x");
    ASSERT_NE(roundrect, std::string::npos) << html;
    EXPECT_NE(html.find("arcsize=\"16384f\"", roundrect), std::string::npos) << html;
    EXPECT_NE(html.find("path=\"wr50, 50,150, 150,150, 100,100, 50,e\""), std::string::npos) << html;
    EXPECT_NE(html.find("points=\"100, 200, 150, 200, 150, 240\""), std::string::npos) << html;
    EXPECT_NE(html.find("from=\"10.00pt, 20.00pt\" to=\"110.00pt, 70.00pt\""), std::string::npos) << html;
}

// Walks a list of siblings and goes into the children of each, so text is gathered in document
// order. The counters are added to and never reset, so the caller must start them at zero. Comment
// nodes are neither text nor elements, which keeps the VML inside conditional comments out of the
// result.
void CollectText(xmlNode* node, std::string& out, int& tables, int& cells)
{
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_TEXT_NODE && n->content) out += reinterpret_cast<const char*>(n->content);
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "table") == 0) ++tables;
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "td") == 0) ++cells;
        CollectText(n->children, out, tables, cells);
    }
}

TEST(HtmlWriter, DocumentReadsAsHtmlWithItsText)
{
    Model m;
    BuildSlide(m);
    const std::string text = m.Write();
    const std::string document = CfHtmlDocument(text);
    htmlParserCtxtPtr parser = htmlNewParserCtxt();
    ASSERT_NE(parser, nullptr);
    // The header is already cut off, so the parser sees markup alone. The length is in bytes, and
    // the encoding is given so that it does not have to be guessed from the content.
    htmlDocPtr doc = htmlCtxtReadMemory(parser, document.data(), int(document.size()), "copy.html", "UTF-8",
                                        HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr);
    // Only the office elements ("o:p") are unknown to an HTML reader; no
    // other error.
    const xmlError* error = xmlCtxtGetLastError(parser);
    if (error) {
        EXPECT_EQ(error->code, XML_HTML_UNKNOWN_TAG) << error->message;
    }
    xmlNode* html = xmlDocGetRootElement(doc);
    ASSERT_NE(html, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(html->name), "html");
    // The body need not be the first child of html, as a head or white space can come before it,
    // so the siblings are searched.
    xmlNode* body = html->children;
    while (body && !(body->type == XML_ELEMENT_NODE && xmlStrcmp(body->name, BAD_CAST "body") == 0))
        body = body->next;
    ASSERT_NE(body, nullptr);
    std::string seen;
    int tables = 0, cells = 0;
    CollectText(body->children, seen, tables, cells);
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(cells, 4);
    for (const char* piece : {"cell A1", "cell A2", "cell B1", "cell B2"})
        EXPECT_NE(seen.find(piece), std::string::npos) << piece;
    // The document is not owned by the parser context and has to be freed on its own. The error
    // read above belongs to the context, which therefore stays alive until the checks are done.
    xmlFreeDoc(doc);
    htmlFreeParserCtxt(parser);
}

} // namespace HtmlWriterTest

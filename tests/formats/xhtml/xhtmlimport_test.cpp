// The HTML import's conversions (lengths, rotations, fills, character and
// paragraph items), the two-colour pattern bitmap, the text route's limits,
// the detection of the HTML's source and the results the import reports.
#include "formats/xhtml/xhtmlimport.h"

#include "formats/filter/xhtmlfilteritem.h"
#include "formats/html/html/htmlreader.h"
#include "formats/xhtml/xhtmlplacement.h"
#include "ooxml/filesource.h"
#include "shape/core/streamdata.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/render/surface.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/solidbrush.h"
#include "tests/formats/testmarker.h"
#include "tests/support/tempfolder.h"
#include "text/edit/textchanger.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <fstream>
#include <gtest/gtest.h>

namespace XhtmlImportTest {

// Builds a node with whole-number items and expects each one to be accepted, so a test cannot go
// on unnoticed with an item missing. String items are added separately with HtmlSetString.
CZorHtmlNode Node(int elementId, std::initializer_list<std::pair<HtmlAnyKey, LONG>> items)
{
    CZorHtmlNode node(elementId);
    for (const auto& [key, value] : items)
        EXPECT_TRUE(HtmlSetInt(node, key, value));
    return node;
}

TEST(XhtmlImport, LengthsRotationsAndOffsets)
{
    // Lengths come in hundredths of a point: 7200 is 72 points, an inch, which is 914400 document
    // units, and a single point is 12700.
    EXPECT_FLOAT_EQ(XhtmlLengthToUnits(7200), 914400.0f);
    EXPECT_FLOAT_EQ(XhtmlLengthToUnits(100), 12700.0f);
    // Values from 0 to 360 stay as they are, including 360 itself. Others are brought into one
    // turn: 400 gives 40, -90 gives 270, and 720 gives 0, not 360.
    const std::pair<LONG, float> rotations[] = {{0, 0},    {90, 90},   {360, 360},
                                                {400, 40}, {-90, 270}, {720, 0}};
    for (const auto& [item, degrees] : rotations)
        EXPECT_FLOAT_EQ(XhtmlNormaliseRotation(item), degrees) << item;

    const CZorHtmlNode position = Node(kHtmlLayout, {{HtmlShapeLayoutKey::Width, 7200},
                                                     {HtmlShapeLayoutKey::Height, 3600},
                                                     {HtmlShapeLayoutKey::Rotation, 400}});
    Qel::Shape::OptRectF frame;
    // Reads the size; this node has no Left or Top, so the position stays at 0.
    ASSERT_TRUE(XhtmlReadPlacement(&position, frame));
    EXPECT_FLOAT_EQ(frame.width, 914400.0f);
    EXPECT_FLOAT_EQ(frame.height, 457200.0f);
    // Offsets of 0 leave the frame where it is.
    XhtmlApplyOffsets(frame, &position);
    EXPECT_FLOAT_EQ(frame.x, 0.0f);
    const CZorHtmlNode moved =
        Node(kHtmlLayout, {{HtmlShapeLayoutKey::Left, 100}, {HtmlShapeLayoutKey::Top, 200}});
    // The offsets are applied on top of the frame read before, which had x and y of 0, so one
    // point gives 12700 units and two give 25400.
    XhtmlApplyOffsets(frame, &moved);
    EXPECT_FLOAT_EQ(frame.x, 12700.0f);
    EXPECT_FLOAT_EQ(frame.y, 25400.0f);
    // The rotation is read on its own and comes back already brought into one turn, 400 as 40.
    EXPECT_FLOAT_EQ(XhtmlReadRotation(&position), 40.0f);
    // Without a position child: a zero frame, no rotation.
    EXPECT_FALSE(XhtmlReadPlacement(nullptr, frame));
    // The frame still held the size read earlier, so a failed read must clear it and not leave the
    // old values behind.
    EXPECT_FLOAT_EQ(frame.width, 0.0f);
    EXPECT_FLOAT_EQ(XhtmlReadRotation(nullptr), 0.0f);
}

TEST(XhtmlImport, FillKindsBecomeBrushes)
{
    using Qel::Shape::Brush;
    // No items: no fill. Unknown kinds and hatch indexes: the fill stays.
    EXPECT_EQ(XhtmlMakeFillBrush(Node(kHtmlShading, {}))->GetType(), Brush::kEmpty);
    // Null and the empty brush mean different things: the empty brush takes the fill away, while
    // null tells the caller to leave the existing fill alone.
    EXPECT_EQ(XhtmlMakeFillBrush(Node(kHtmlShading, {{HtmlShadingKey::Kind, 3}})), nullptr);
    EXPECT_EQ(
        XhtmlMakeFillBrush(Node(kHtmlShading, {{HtmlShadingKey::Kind, 4}, {HtmlShadingKey::Pattern, 6}})),
        nullptr);
    // A picture that cannot be read gives no brush.
    EXPECT_EQ(XhtmlMakeFillBrush(Node(kHtmlShading, {{HtmlShadingKey::Kind, 2}})), nullptr);

    const auto solid = XhtmlMakeFillBrush(Node(
        kHtmlShading,
        {{HtmlShadingKey::Kind, 1}, {HtmlShadingKey::Background, 0x0000FF}, {HtmlShadingKey::Opacity, 128}}));
    const auto* colour = dynamic_cast<const Qel::Shape::SolidBrush*>(solid.get());
    ASSERT_NE(colour, nullptr);
    const auto resolved = colour->GetColor().Resolve(nullptr, Qel::Shape::kColorOutputAsIs);
    // The item 0x0000FF has red in its lowest byte, so the resolved colour must have a full first
    // channel and an empty third. Reading the bytes the other way round would give blue.
    EXPECT_EQ(resolved.value[0], 255);
    EXPECT_EQ(resolved.value[2], 0);
    // Opacity 128 of 255 goes through a fraction and back, so it may end up one step off.
    EXPECT_NEAR(resolved.alpha, 128, 1);

    // Index 4 is among the patterns with a hatch style of their own, whereas 6 above gave no
    // brush.
    const auto hatch =
        XhtmlMakeFillBrush(Node(kHtmlShading, {{HtmlShadingKey::Kind, 4}, {HtmlShadingKey::Pattern, 4}}));
    ASSERT_NE(dynamic_cast<const Qel::Shape::HatchBrush*>(hatch.get()), nullptr);
    EXPECT_EQ(int(static_cast<const Qel::Shape::HatchBrush&>(*hatch).GetStyle()), 43);

    // One row of input items and what must come of them. `second` goes in as FocusY; the fields
    // from `style` on are expected results.
    struct Gradient
    {
        LONG kind, angle, focus, second;
        int style;
        float degrees, tileRight, fillToRight, fillToLeft;
    };
    // The angle is not passed straight through: 0 with focus 0 comes out as 270, and 45 gives 45
    // or 225 depending on the focus. A focus of 50 also halves the tile, with a right inset of
    // 0.5. Kind 2 shrinks to the centre, half from the left and half from the right. Kind 4
    // shrinks to the left edge for focus 0 and to the right edge for focus 100.
    const Gradient gradients[] = {
        {1, 45, 100, 0, 0, 45, 0, 0, 0},   {1, 45, 50, 50, 0, 225, 0.5f, 0, 0},
        {1, 0, 0, 100, 0, 270, 0, 0, 0},   {1, 90, 100, 0, 0, 180, 0, 0, 0},
        {2, 0, 0, 0, 1, 0, 0, 0.5f, 0.5f}, {4, 0, 0, 0, 2, 0, 0, 1, 0},
        {4, 0, 100, 100, 2, 0, -1, 0, 1},
    };
    for (const Gradient& g : gradients) {
        // Names the row in each failure message, since the checks below are the same for all of
        // them.
        SCOPED_TRACE(testing::Message() << g.kind << " " << g.angle << " " << g.focus << " " << g.second);
        const auto brush = XhtmlMakeFillBrush(Node(kHtmlShading, {{HtmlShadingKey::Kind, 8},
                                                                  {HtmlShadingKey::GradientKind, g.kind},
                                                                  {HtmlShadingKey::GradientAngle, g.angle},
                                                                  {HtmlShadingKey::FocusX, g.focus},
                                                                  {HtmlShadingKey::FocusY, g.second}}));
        const auto* gradient = dynamic_cast<const Qel::Shape::GradientBrush*>(brush.get());
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(int(gradient->GetStyle()), g.style);
        EXPECT_FLOAT_EQ(float(gradient->GetAngle()), g.degrees);
        EXPECT_FLOAT_EQ(gradient->GetTileRect().right, g.tileRight);
        EXPECT_FLOAT_EQ(gradient->GetFillToRect().right, g.fillToRight);
        EXPECT_FLOAT_EQ(gradient->GetFillToRect().left, g.fillToLeft);
    }
}

// A picture fill and a picture carry their effects whole: the fill its
// opacity (opaque when none is given) and a luminance that changes nothing,
// the picture its luminance even without brightness and contrast.
TEST(XhtmlImport, PicturesCarryTheirOpacityAndLuminance)
{
    const std::string folder = std::string(QEL_TEST_DATA_DIR) + "/htmlformat/page_files";
    // Stays alive to the end of the test, so it covers both the fill and the picture that are read
    // from this folder.
    HtmlPictureScope scope(QelUtf8ToUtf16(folder));
    // Checks for a luminance of zero brightness and contrast, and for the opacity given as alpha.
    // A negative alpha means that there must be no opacity effect at all, which is not the same as
    // full opacity.
    const auto expectEffects = [](const Qel::Shape::ImageBrush* brush, float alpha) {
        ASSERT_NE(brush, nullptr);
        const Qel::Shape::Effects* effects = brush->GetEffects();
        ASSERT_NE(effects, nullptr);
        const auto luminance = effects->Find(Qel::Shape::EffectType::Luminance);
        // The effect has to be present although both its values are 0; leaving it out as having no
        // effect would fail here.
        ASSERT_FALSE(luminance.IsEmpty());
        EXPECT_FLOAT_EQ(static_cast<const Qel::Shape::Luminance&>(*luminance).GetBrightness(), 0.0f);
        EXPECT_FLOAT_EQ(static_cast<const Qel::Shape::Luminance&>(*luminance).GetContrast(), 0.0f);
        const auto opacity = effects->Find(Qel::Shape::EffectType::AlphaModFix);
        if (alpha < 0) {
            EXPECT_TRUE(opacity.IsEmpty());
            return;
        }
        ASSERT_FALSE(opacity.IsEmpty());
        EXPECT_NEAR(static_cast<const Qel::Shape::AlphaModFix&>(*opacity).GetAmount(), alpha, 0.001f);
    };
    CZorHtmlNode fill = Node(kHtmlShading, {{HtmlShadingKey::Kind, 2}});
    ASSERT_TRUE(HtmlSetString(fill, HtmlShadingKey::Picture, QelUtf8ToUtf16(folder + "/picture.png")));
    // No opacity item is set yet, and the brush must still carry an opacity effect with an amount
    // of 1.
    const auto opaque = XhtmlMakeFillBrush(fill);
    expectEffects(dynamic_cast<const Qel::Shape::ImageBrush*>(opaque.get()), 1.0f);
    ASSERT_TRUE(HtmlSetInt(fill, HtmlShadingKey::Opacity, 128));
    const auto half = XhtmlMakeFillBrush(fill);
    // 128 of 255 is an amount of about 0.502.
    expectEffects(dynamic_cast<const Qel::Shape::ImageBrush*>(half.get()), 128.0f / 255.0f);

    CZorHtmlNode picture(kHtmlPicture);
    ASSERT_TRUE(HtmlSetString(picture, HtmlPictureKey::Path, QelUtf8ToUtf16(folder + "/picture.png")));
    // No target is needed to build a single element, so the import gets null.
    CXHTMLImport import(nullptr);
    const auto shape = import.BuildElement(picture);
    // `built` points into `shape` and is good for as long as that is held.
    Qel::Shape::Picture* built = Qel::Shape::PictureHolder(shape.Get()).Get();
    ASSERT_NE(built, nullptr);
    // A picture, unlike a picture fill, gets no opacity effect.
    expectEffects(built->GetImageBrush(), -1.0f);
}

// The pattern picture is made whole in memory: a bitmap of one bit a pixel
// whose palette holds the two colours, which reads back as a picture of
// those colours (whatever the pattern file's own depth was).
TEST(XhtmlImport, APatternBecomesATwoColourBitmapThatReadsBack)
{
    // Dark, light, transparent / light, dark, dark.
    const uint32_t pixels[] = {0xFF000000, 0xFFFFFFFF, 0x00000000, 0xFFEEEEEE, 0xFF202020, 0xFF000000};
    // Six pixels as 3 by 2, with the colour for dark pixels first and the one for light pixels
    // second, both with red in the lowest byte: dark becomes red, light and transparent become
    // green.
    const std::vector<uint8_t> bmp = XhtmlTwoColourBitmap(pixels, 6, 3, 2, 0x0000FF, 0x00FF00);
    // The headers take 14 and 40 bytes and the two palette entries 8, together 62. A row of 3
    // pixels needs 3 bits but is padded to 4 bytes, so two rows add 8 and the whole is 70.
    ASSERT_EQ(bmp.size(), 62u + 2 * 4);
    EXPECT_EQ(bmp[0], 'B');
    // The file's size stands in its header with the low byte first; two of its bytes are enough
    // for 70.
    EXPECT_EQ(bmp[2] | bmp[3] << 8, int(bmp.size()));
    // The pixels start right behind the headers and the palette.
    EXPECT_EQ(bmp[10], 62);
    EXPECT_EQ(bmp[28], 1); // bits a pixel
    const auto bytes = Qel::Shape::CreateStreamDataFromBytes(bmp.data(), ULONG(bmp.size()));
    const auto source =
        Qel::Shape::Render::ImageSourceRegistry::Acquire(CQelStringW(u"pattern.bmp"), bytes, true);
    ASSERT_NE(source.Get(), nullptr);
    // Reading goes through the same image loading as for a real picture file, so a header that
    // merely looks right is not enough to pass.
    Qel::Shape::Render::Pixels read(source->GetImage(source->GetSize()));
    ASSERT_EQ(read.GetWidth(), 3u);
    ASSERT_EQ(read.GetHeight(), 2u);
    DWORD words[6] = {};
    ASSERT_TRUE(read.ReadBits(words));
    // Pixels read back carry alpha in the top byte and then red, green and blue, so the red passed
    // as 0x0000FF is 0xFFFF0000 here.
    const DWORD red = 0xFFFF0000, green = 0xFF00FF00;
    // Listed from the top row down, like the input, so a bitmap with its rows swapped would fail.
    const DWORD expected[] = {red, green, green, green, red, red};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(words[i], expected[i]) << i;
    // Sizes that do not fit are refused.
    EXPECT_TRUE(XhtmlTwoColourBitmap(pixels, 6, 0, 2, 0, 0).empty());
    // Five pixels cannot fill 3 by 2, so the count is checked before anything is read from the
    // array.
    EXPECT_TRUE(XhtmlTwoColourBitmap(pixels, 5, 3, 2, 0, 0).empty());
    EXPECT_TRUE(XhtmlTwoColourBitmap(nullptr, 6, 3, 2, 0, 0).empty());
}

TEST(XhtmlImport, CharacterAndParagraphItems)
{
    CZorTextFont font;
    XhtmlRunFormat format;
    // Superscript then subscript: subscript wins; sizes drop their fraction;
    // a bold item of 0 (the reader's "normal") sets nothing.
    CZorHtmlNode entry = Node(kHtmlCharFormat, {{HtmlCharKey::Superscript, 1},
                                                {HtmlCharKey::Subscript, 1},
                                                {HtmlCharKey::Size, 1150},
                                                {HtmlCharKey::Bold, 0},
                                                {HtmlCharKey::Italic, 1},
                                                {HtmlCharKey::Colour, 0x123456}});
    EXPECT_TRUE(HtmlSetString(entry, HtmlCharKey::Face, u"Arial"));
    // One call fills two targets: what the font can hold goes there, while the colour and the face
    // names are kept in the run format.
    XhtmlApplyCharacterItems(entry, font, format);
    EXPECT_TRUE(font.IsSubscript());
    EXPECT_FALSE(font.IsSuperscript());
    EXPECT_EQ(font.GetBaselineOffset(), -24);
    // 1150 is 11.5 points in hundredths, and the half is cut off, not rounded up.
    EXPECT_FLOAT_EQ(font.GetSize(), 11.0f);
    EXPECT_FALSE(font.IsBold());
    EXPECT_TRUE(font.IsItalic());
    EXPECT_TRUE(format.hasColour);
    EXPECT_EQ(format.colour, 0x123456u);
    // The name waits in the run format because a font refers to faces by an index into a text's
    // table, and there is no text here.
    EXPECT_EQ(format.faces[0], u"Arial");

    // The items do not follow the order left, centre, right: 2 is right and 3 is centre. Both 0
    // and 4 give -1, no alignment to set.
    const std::pair<LONG, int> alignments[] = {
        {0, -1}, {1, ZorAlignLeft}, {2, ZorAlignRight}, {3, ZorAlignCentre}, {4, -1}};
    for (const auto& [item, alignment] : alignments)
        EXPECT_EQ(XhtmlParagraphAlignment(Node(kHtmlParaFormat, {{HtmlParaFormatKey::Alignment, item}})),
                  alignment)
            << item;
}

// A model of one body with one paragraph per text, each centred.
struct CentredModel
{
    // Builds a root with one body and, for each text, a paragraph holding one run. An empty list
    // leaves the body without paragraphs, for a test that adds its own.
    explicit CentredModel(std::initializer_list<std::u16string> texts)
    {
        HtmlTreeNode* root = Append(nullptr, kHtmlRoot);
        HtmlTreeNode* body = Append(root, kHtmlTextBody);
        CZorHtmlNode format = Node(kHtmlParaFormat, {{HtmlParaFormatKey::Alignment, 3}});
        // The format is entered once, and the paragraphs share it by its number.
        const int number = context.InternEntry(HtmlTable::ParagraphFormat, format);
        for (const std::u16string& text : texts) {
            HtmlTreeNode* paragraph = Append(body, kHtmlParagraph);
            EXPECT_TRUE(HtmlSetInt(paragraph->value, HtmlParagraphKey::ParagraphFormat, number));
            // The characters belong to the run; the paragraph node carries just its format and its
            // children.
            Append(paragraph, kHtmlRun)->value.text = text;
        }
    }
    // Adds a last child, or makes the root when parent is null. Returning the tree node lets calls
    // be nested to build a paragraph and its run in one expression.
    HtmlTreeNode* Append(HtmlTreeNode* parent, int elementId)
    {
        HtmlNodePosition position = parent ? context.Tree().AppendChild(parent, CZorHtmlNode(elementId))
                                           : context.Tree().SetRoot(CZorHtmlNode(elementId));
        // Each node's value is told its own place in the tree, which is known only after the
        // insertion.
        position.node->value.place = position.node;
        return position.node;
    }
    HtmlContext context;
};

// Makes a text outside any slide, holding the given characters. It uses the shared font manager's
// face name table when there is one, and null otherwise.
std::unique_ptr<CZorTextObject> NewText(const char16_t* characters)
{
    CZorTextFontManager* fonts = TextFontManagerObject();
    auto text = CZorTextObject::Create(fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr, nullptr, 0,
                                       FaceTableKey());
    CZorTextInsertChanger(CQelStringW(characters)).ApplyAtOffset(text.get(), 0);
    return text;
}

// The paragraph's alignment reaches the paragraphs the import inserted, not
// the text that was there.
TEST(XhtmlImport, TextImportAlignsOnlyWhatItInserted)
{
    CentredModel model({u"One", u"Two"});
    std::unique_ptr<CZorTextObject> text = NewText(u"Keep\n");
    // Just behind the break of "Keep\n", which is the start of the second, still empty paragraph.
    uint16_t offset = 5;
    CXHTMLImport import(nullptr, model.context);
    ASSERT_EQ(import.ImportIntoText(*text, offset), 1);
    // The position is passed by reference and moves past what was inserted: 5 + 3 for "One" + 1
    // for the break + 3 for "Two" = 12.
    EXPECT_EQ(offset, 12);
    const CZorTextDocument* document = text->GetDocument();
    // "Two" went into the empty paragraph that followed "Keep", so no blank one is left at the
    // end.
    ASSERT_EQ(document->ParagraphCount(), 3);
    // Guards the text that was there: a format applied from the text's start, and not from the
    // insert position, would centre this paragraph too.
    EXPECT_NE(document->ParagraphAt(0)->GetParaData().GetAlignment(), ZorAlignCentre);
    EXPECT_EQ(document->ParagraphAt(1)->GetParaData().GetAlignment(), ZorAlignCentre);
    EXPECT_EQ(document->ParagraphAt(2)->GetParaData().GetAlignment(), ZorAlignCentre);
}

// A model of several bodies: each body's paragraphs go in with line breaks
// between them, and the next body's follow the last of them directly.
TEST(XhtmlImport, TextImportTakesEveryBodyInTurn)
{
    CentredModel model({u"One", u"Two"});
    HtmlTreeNode* root = model.context.Tree().Begin().node;
    ASSERT_NE(root, nullptr);
    // Bodies are siblings under the root, so the import has to go on from one to the next.
    HtmlTreeNode* second = model.Append(root, kHtmlTextBody);
    model.Append(model.Append(second, kHtmlParagraph), kHtmlRun)->value.text = u"Three";
    // Something other than a body between them does not end the walk.
    model.Append(root, kHtmlParaFormat);
    HtmlTreeNode* third = model.Append(root, kHtmlTextBody);
    model.Append(model.Append(third, kHtmlParagraph), kHtmlRun)->value.text = u"Four";
    std::unique_ptr<CZorTextObject> text = NewText(u"");
    uint16_t offset = 0;
    CXHTMLImport import(nullptr, model.context);
    ASSERT_EQ(import.ImportIntoText(*text, offset), 1);
    // The text is compared up to the length that was inserted, so an end mark behind it does not
    // matter.
    EXPECT_EQ(std::u16string(text->GetPlainText().GetString()).substr(0, 16), u"One\nTwoThreeFour");
    // 3 + 1 + 3 for the first body, 5 for "Three" and 4 for "Four".
    EXPECT_EQ(offset, 16);
}

// Text pasted at the caret: a paragraph without children is no line of
// its own, and the text ends with the last paragraph's runs.
TEST(XhtmlImport, TextImportSkipsParagraphsWithoutChildren)
{
    CentredModel model({u"One"});
    HtmlTreeNode* body = model.context.Tree().Begin().node->firstChild;
    ASSERT_NE(body, nullptr);
    // A paragraph with no run at all, between two that have one.
    model.Append(body, kHtmlParagraph);
    model.Append(model.Append(body, kHtmlParagraph), kHtmlRun)->value.text = u"Two";
    std::unique_ptr<CZorTextObject> text = NewText(u"");
    uint16_t offset = 0;
    CXHTMLImport import(nullptr, model.context);
    ASSERT_EQ(import.ImportIntoText(*text, offset), 1);
    // One break and not two: the empty paragraph added none.
    EXPECT_EQ(std::u16string(text->GetPlainText().GetString()).substr(0, 7), u"One\nTwo");
    EXPECT_EQ(offset, 7);
}

// The model's first face is the run's Latin face, its second the East
// Asian one.
TEST(XhtmlImport, FacesReachTheirScriptsSlots)
{
    CentredModel model({u"Faces"});
    CZorHtmlNode format(kHtmlCharFormat);
    ASSERT_TRUE(HtmlSetString(format, HtmlCharKey::Face, u"Georgia"));
    ASSERT_TRUE(HtmlSetString(format, HtmlCharKey::FarEastFace, u"MS Mincho"));
    const int number = model.context.InternEntry(HtmlTable::CharacterFormat, format);
    // The path down is root, body, paragraph, run.
    HtmlTreeNode* run = model.context.Tree().Begin().node->firstChild->firstChild->firstChild;
    ASSERT_NE(run, nullptr);
    // The run refers to its format by number, as the paragraphs do, so the format had to be
    // entered first.
    ASSERT_TRUE(HtmlSetInt(run->value, HtmlRunKey::CharacterFormat, number));
    std::unique_ptr<CZorTextObject> text = NewText(u"");
    uint16_t offset = 0;
    CXHTMLImport import(nullptr, model.context);
    ASSERT_EQ(import.ImportIntoText(*text, offset), 1);
    const CZorTextFont& font = text->GetString()->At(0).GetRunFormat().GetFont();
    FaceMap faces;
    // The font's index means something only in this text's table and with its font reference, so
    // both are used to get the names back.
    ASSERT_TRUE(text->GetFaceNameTable()->GetEntry(font.GetFaceIndex(), faces, text->GetFontReference()));
    EXPECT_EQ(std::u16string(faces[FontSlotLatin].GetString()), u"Georgia");
    EXPECT_EQ(std::u16string(faces[FontSlotEastAsian].GetString()), u"MS Mincho");
}

// The bullet character a paragraph format gives (a drawing's text carries
// its bullets so) becomes the paragraph's bullet; the symbol font's dot is
// the bullet sign, and a list item's own mark wins.
TEST(XhtmlImport, ParagraphFormatsBulletCharactersBecomeBullets)
{
    // A kind of -1 stands for a paragraph that must not end up with a character bullet; `code` is
    // not looked at then.
    struct Case
    {
        LONG bulletChar;
        const char16_t* listMark;
        int kind;
        WORD code;
    };
    const Case cases[] = {
        {0x2022, nullptr, ZorBulletCharacter, 0x2022}, {0xF0B7, nullptr, ZorBulletCharacter, 0x2022},
        {0x00B7, nullptr, ZorBulletCharacter, 0x2022}, {0x25AA, nullptr, ZorBulletCharacter, 0x25AA},
        {0x2022, u"o", ZorBulletCharacter, u'o'},      {0, nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulletChar);
        // Starts without paragraphs, so the one added below is the first, and its format has no
        // centring.
        CentredModel model(std::initializer_list<std::u16string>{});
        HtmlTreeNode* body = model.context.Tree().Begin().node->firstChild;
        ASSERT_NE(body, nullptr);
        // The flag goes with the character: a case with character 0 is marked as not bulleted.
        CZorHtmlNode format = Node(kHtmlParaFormat, {{HtmlParaFormatKey::Bulleted, c.bulletChar ? 1 : 0},
                                                     {HtmlParaFormatKey::BulletChar, c.bulletChar}});
        const int number = model.context.InternEntry(HtmlTable::ParagraphFormat, format);
        HtmlTreeNode* paragraph = model.Append(body, kHtmlParagraph);
        EXPECT_TRUE(HtmlSetInt(paragraph->value, HtmlParagraphKey::ParagraphFormat, number));
        // The item is set only for the case that has a mark, so in the others the character from
        // the format is what counts.
        if (c.listMark) {
            EXPECT_TRUE(HtmlSetString(paragraph->value, HtmlParagraphKey::ListMark, c.listMark));
        }
        // The run is needed, because a paragraph without children would be skipped and its bullet
        // with it.
        model.Append(paragraph, kHtmlRun)->value.text = u"Item";
        std::unique_ptr<CZorTextObject> text = NewText(u"");
        uint16_t offset = 0;
        CXHTMLImport import(nullptr, model.context);
        ASSERT_EQ(import.ImportIntoText(*text, offset), 1);
        const CZorTextParaData& data = text->GetDocument()->ParagraphAt(0)->GetParaData();
        if (c.kind == -1) {
            EXPECT_NE(data.GetBulletKind(), ZorBulletCharacter);
        } else {
            EXPECT_EQ(data.GetBulletKind(), c.kind);
            EXPECT_EQ(data.GetBulletCode(), c.code);
        }
    }
}

// The 16-bit insert position never wraps round to the text's start: a run
// that would pass the limit is refused and the position stays.
TEST(XhtmlImport, TextImportStopsAtTheSixteenBitLimit)
{
    CentredModel model({u"0123456789abcdefghij"});
    std::unique_ptr<CZorTextObject> text = NewText(u"");
    // 0xFFF0 is 65520, and 20 more characters would make 65540, past the 65535 that 16 bits can
    // hold; wrapped round, the position would be 4.
    uint16_t offset = 0xFFF0;
    CXHTMLImport import(nullptr, model.context);
    // Refusing the run does not count as a failed import: the result is still 1.
    EXPECT_EQ(import.ImportIntoText(*text, offset), 1);
    EXPECT_EQ(offset, 0xFFF0);
    // The run is refused whole, so not even the 15 characters that would still fit are inserted.
    EXPECT_EQ(text->GetPlainText().GetLength(), 0);
}

TEST(XhtmlImport, TheFirstTagTellsTheSource)
{
    // The html tag has to open the text and carry the namespace itself, in double quotes: a
    // namespace on body, a character in front of the tag or single quotes all give Unknown. With
    // both the presentation and the word processor namespace present the latter wins, even when it
    // stands second.
    const std::pair<const char*, XhtmlSource> cases[] = {
        {"<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
         "xmlns:w=\"urn:schemas-microsoft-com:office:word\"><body></body></html>",
         XhtmlSource::WordProcessor},
        {"<html><body xmlns:w=\"urn:schemas-microsoft-com:office:word\"></body></html>",
         XhtmlSource::Unknown},
        {"> <html xmlns:w=\"urn:schemas-microsoft-com:office:word\">", XhtmlSource::Unknown},
        {"<html xmlns:p=\"urn:schemas-microsoft-com:office:tolvira\" "
         "xmlns:w=\"urn:schemas-microsoft-com:office:word\">",
         XhtmlSource::WordProcessor},
        {"<html xmlns:p=\"urn:schemas-microsoft-com:office:tolvira\">", XhtmlSource::Presentation},
        {"<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\">", XhtmlSource::Spreadsheet},
        {"<html xmlns:w='urn:schemas-microsoft-com:office:word'>", XhtmlSource::Unknown},
        {"", XhtmlSource::Unknown},
    };
    for (const auto& [text, source] : cases)
        EXPECT_EQ(XhtmlDetectSource(text), source) << text;
}

// The item reports what happened: nothing read or nothing placed is a
// failure, never a success.
TEST(XhtmlImport, TheItemReportsFailuresAsFailures)
{
    QelTest::TempFolder folder;
    FormatsTest::TestMarker marker;
    CZorFilterItemXHTML item;
    item.Init();
    WCHAR options[260] = u"clipboard:1";
    // Writes the bytes to a file and imports it. A file is made even for empty bytes, except under
    // the name "missing", so an empty file and one that is not there are separate cases.
    const auto import = [&](const std::string& name, const std::string& bytes) {
        const std::string path = folder.File(name);
        if (!bytes.empty() || name != "missing") std::ofstream(path, std::ios::binary) << bytes;
        // Widens the path character by character, which is correct for plain ASCII paths.
        const std::u16string wide(path.begin(), path.end());
        CZorFileSource source(wide.c_str());
        return item.ImportEx(&marker, source, options, 260);
    };
    const std::string word =
        "<html xmlns:w=\"urn:schemas-microsoft-com:office:word\"><body><p>Text</p></body></html>";
    EXPECT_EQ(import("missing", ""), 0);
    EXPECT_EQ(import("empty", ""), 0);
    // The file can be read, but its tag names no known source, and that too must be reported as a
    // failure.
    EXPECT_EQ(import("other", "<html><body><p>Text</p></body></html>"), 0);
    // Read, but with no slide to place it on.
    EXPECT_EQ(import("word", word), 0);
    // The source was recognised although the import failed, so that failure came after the
    // detection and not from it.
    EXPECT_EQ(item.GetSource(), XhtmlSource::WordProcessor);
    CZorFileSource missing(u"/nonexistent/file.html");
    EXPECT_EQ(item.Detect(missing), 0);
    // Detecting on a file that cannot be opened leaves the last source as it was and does not
    // reset it to Unknown.
    EXPECT_EQ(item.GetSource(), XhtmlSource::WordProcessor);
}

} // namespace XhtmlImportTest

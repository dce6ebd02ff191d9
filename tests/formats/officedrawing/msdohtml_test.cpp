#include "formats/officedrawing/msdohtml.h"

#include "../testmarker.h"
#include "formats/filter/clipboardpackageitems.h"
#include "formats/filter/msdofilter.h"
#include "msdofixtures.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/gdiplus/image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace MsdoHtmlTest {

using namespace MsdoFixtures;

// A PNG of 254 by 127 pixels at 254 dots per inch: 7200 by 3600
// hundredths of a point.
Bytes PngPicture()
{
    // One inch wide and half an inch high, so a crop given as a fraction of the width is easy to
    // work out: a quarter is 1800.
    Qel::Gdiplus::Bitmap bitmap(254, 127);
    bitmap.SetResolution(254, 254);
    CLSID png{};
    EXPECT_TRUE(Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &png));
    Bytes out;
    EXPECT_EQ(bitmap.Save(out, &png), Qel::Gdiplus::Status::Ok);
    return out;
}

Bytes Rtf(const char* text)
{
    // The text ends at its terminating zero, which does not go into the record.
    const std::string s = text;
    return Bytes(s.begin(), s.end());
}

// The drawing read into a document: the elements of the body's paragraph.
struct Built
{
    // Goes from the root to the presentation body to its paragraph. The checks here are the
    // non-fatal kind, because gtest's fatal ones return from the function and cannot be used in a
    // constructor; each step therefore allows for null, and Elements gives an empty list when no
    // paragraph was found.
    explicit Built(const Bytes& file)
    {
        bytes = file;
        drawing.Parse(bytes);
        EXPECT_EQ(BuildMsdoHtml(drawing, context), 1);
        CZorHtmlNode* root = context.Root();
        EXPECT_TRUE(root && root->elementId == kHtmlRoot);
        CZorHtmlNode* body = root ? FirstChildWithId(*root, kHtmlPresentationBody) : nullptr;
        paragraph = body ? FirstChildWithId(*body, kHtmlParagraph) : nullptr;
        EXPECT_NE(paragraph, nullptr);
    }
    ~Built()
    {
        // The group is checked first because the destructor also runs when the parse gave none.
        if (drawing.group)
            for (const CMSDOBlip& blip : drawing.group->blips)
                if (!blip.path.empty()) std::remove(blip.path.c_str());
    }
    std::vector<HtmlTreeNode*> Elements() const
    {
        std::vector<HtmlTreeNode*> out;
        // Lists the paragraph's direct children only; what lies inside a group or a text box is
        // reached through the nodes themselves.
        for (HtmlTreeNode* n = paragraph ? paragraph->place->firstChild : nullptr; n; n = n->next)
            out.push_back(n);
        return out;
    }
    static std::vector<int> Kinds(const HtmlTreeNode* n)
    {
        std::vector<int> out;
        for (const HtmlTreeNode* c = n->firstChild; c; c = c->next)
            out.push_back(c->value.elementId);
        return out;
    }
    // Gives the first direct child of that kind, or null. The pointer leads into the tree, so it
    // is good only while the Built object lives.
    static const CZorHtmlNode* Child(const HtmlTreeNode* n, int id)
    {
        for (const HtmlTreeNode* c = n->firstChild; c; c = c->next)
            if (c->value.elementId == id) return &c->value;
        return nullptr;
    }

    // Declared before drawing, so the bytes are still there while the drawing is destroyed.
    Bytes bytes;
    CMSDODrawing drawing;
    HtmlContext context;
    CZorHtmlNode* paragraph = nullptr;
};

TEST(MsdoHtml, ShapesBecomeElementsWithTheirChildren)
{
    // After the first number come the ids of the start shape, the end shape and the connector
    // itself; the last number is the end site. The rule thus belongs to shape 2003, which is the
    // first of the two connectors.
    const Bytes rule = Rec(0xF012, 0, Cat({U32(1), U32(2001), U32(2002), U32(2003), U32(1), U32(3)}));
    const Bytes text = Rec(0xF00C, 0, Rtf("{\\rtf1\\ansi\\pard\\b Hello\\par}"));
    // Nine shapes go in. The order matters, because the checks below address the results by index,
    // and the free form 2006 has vertices but no segments, so everything after it moves up by one
    // place.
    Built built(Drawing(
        {},
        {
            Shape({ShapeRecord(1, 2001), Properties({{4, 90u << 16}, {191, 0x000F0002}, {135, 4}}),
                   Anchor(10, 20, 110, 70), text}),
            Shape({ShapeRecord(2, 2002), Properties({{4, 0xFFA60000}}), Anchor(0, 0, 100, 50)}),
            Shape({ShapeRecord(20, 2004, 0x40), Anchor(0, 0, 100, 50)}),
            Shape({ShapeRecord(203, 2005), Properties({{327, 5400}})}),
            Shape({ShapeRecord(0, 2006), Properties({{325, 10, Array(1, 4, Cat({U16(1), U16(2)}))}})}),
            Shape({ShapeRecord(33, 2003), Anchor(0, 0, 10, 10)}),
            Shape({ShapeRecord(37, 2007)}),
            Shape({ShapeRecord(3, 2008), Properties({{191, 0x000F0003}}), text}),
            Rec(0xF003, 0,
                Cat({Shape({ShapeRecord(0, 2100), Anchor(0, 0, 10, 10)}), Shape({ShapeRecord(1, 2101)})})),
        },
        Rec(0xF005, 0, rule)));
    const std::vector<HtmlTreeNode*> e = built.Elements();
    // Fatal, because the rest of the test indexes up to e[7].
    ASSERT_EQ(e.size(), 8u); // the free form without segments adds nothing
    std::vector<int> kinds;
    for (const HtmlTreeNode* n : e)
        kinds.push_back(n->value.elementId);
    EXPECT_EQ(kinds, (std::vector<int>{kHtmlRect, kHtmlRect, kHtmlLine, kHtmlPresetShape, kHtmlConnector,
                                       kHtmlConnector, kHtmlOval, kHtmlGroup}));

    // A rectangle turned by 90 degrees trades width and height, keeps its
    // place; its text reads into the text box.
    EXPECT_EQ(Built::Kinds(e[0]),
              (std::vector<int>{kHtmlTextContainer, kHtmlStroke, kHtmlLayout, kHtmlShading}));
    // The box keeps the shape's id as its entry number. Sizes and places are 12 times the anchor's
    // units: the anchor is 100 by 50 at (10, 20), so it would be 1200 by 600 at (120, 240) before
    // the turn. The rotation is in 16.16 fixed point, 90 << 16 for 90 degrees.
    const CZorHtmlNode* box = Built::Child(e[0], kHtmlLayout);
    EXPECT_EQ(box->entryNumber, 2001);
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::Width, 0), 600);
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::Height, 0), 1200);
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::Left, 0), 120);
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::Top, 0), 240);
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::Rotation, 0), 90);
    // Set because the shape has a text record.
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::HasTextBox, 0), 1);
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::FitShapeToText, 0), 1);
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::TextAnchorVertical, -1), 1); // middle, centred
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::TextAnchorHorizontal, -1), 3);
    // The shape sets no inset, so a default applies. 91440 EMU is 2.54 mm, taken here as a whole 3
    // mm, and 3 mm is 850 hundredths of a point.
    EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::TextInsetLeft, 0), 850); // 91440 EMU: 3 mm
    const HtmlTreeNode* textBox = e[0]->firstChild;
    // The text lies three levels down, from text box to paragraph to text, so the pointers are
    // checked fatally on the way.
    ASSERT_NE(textBox->firstChild, nullptr);
    EXPECT_EQ(textBox->firstChild->value.elementId, kHtmlParagraph);
    ASSERT_NE(textBox->firstChild->firstChild, nullptr);
    EXPECT_EQ(textBox->firstChild->firstChild->value.text, u"Hello");

    // A rotation of -90 degrees is 270; a round rectangle has no text.
    const CZorHtmlNode* turned = Built::Child(e[1], kHtmlLayout);
    // 0xFFA60000 is -90 in 16.16 fixed point, and adding a full turn gives 270. Width and height
    // change places here too: 600 is 12 times the anchor's height of 50.
    EXPECT_EQ(HtmlGetInt(*turned, HtmlShapeLayoutKey::Rotation, 0), 270);
    EXPECT_EQ(HtmlGetInt(*turned, HtmlShapeLayoutKey::Width, 0), 600);
    // The default of -1 comes back, which shows that the item is absent and not merely 0.
    EXPECT_EQ(HtmlGetInt(*turned, HtmlShapeLayoutKey::HasTextBox, -1), -1);

    // A line flipped horizontally runs from (width, 0) to (0, height).
    EXPECT_EQ(Built::Kinds(e[2]), (std::vector<int>{kHtmlStroke, kHtmlLayout}));
    // Flag 0x40 is the flip. The anchor of 100 by 50 gives a width of 1200 and a height of 600.
    const LONG line[] = {
        HtmlGetInt(e[2]->value, HtmlLineKey::StartX, -1), HtmlGetInt(e[2]->value, HtmlLineKey::StartY, -1),
        HtmlGetInt(e[2]->value, HtmlLineKey::EndX, -1), HtmlGetInt(e[2]->value, HtmlLineKey::EndY, -1)};
    EXPECT_EQ(std::vector<LONG>(line, line + 4), (std::vector<LONG>{1200, 0, 0, 600}));

    // Types above the catalogue's are preset shapes with their adjust values.
    EXPECT_EQ(HtmlGetInt(e[3]->value, HtmlPresetShapeKey::Preset, 0), 203);
    std::vector<int32_t> adjust;
    // Ten values are read although the shape sets only one, property 327, which comes first.
    ASSERT_EQ(ReadHtmlIntArray(e[3]->value, HtmlPresetShapeKey::Adjustments, adjust), 10u);
    EXPECT_EQ(adjust[0], 5400);

    // The connector with a rule carries its ends; one without keeps none.
    EXPECT_EQ(HtmlGetInt(e[4]->value, HtmlConnectorKey::Kind, -1), 1);
    // Shape 2003 gets its ends from the rule; the ids are those of the shapes in the drawing, not
    // positions in the tree.
    EXPECT_EQ(HtmlGetInt(e[4]->value, HtmlConnectorKey::StartShape, -1), 2001);
    EXPECT_EQ(HtmlGetInt(e[4]->value, HtmlConnectorKey::EndShape, -1), 2002);
    EXPECT_EQ(HtmlGetInt(e[4]->value, HtmlConnectorKey::EndSite, -1), 3);
    // Shape 2007 is named in no rule, so the kind is missing and the default of -1 comes back.
    EXPECT_EQ(HtmlGetInt(e[5]->value, HtmlConnectorKey::Kind, -1), -1);
    EXPECT_EQ(Built::Kinds(e[5]), (std::vector<int>{kHtmlStroke, kHtmlLayout}));

    // 0x000F0003 does not grow the shape to its text.
    EXPECT_EQ(HtmlGetInt(*Built::Child(e[6], kHtmlLayout), HtmlShapeLayoutKey::FitShapeToText, -1), 0);

    // The group's own record gives its stroke and box; its shapes follow.
    EXPECT_EQ(Built::Kinds(e[7]), (std::vector<int>{kHtmlStroke, kHtmlLayout, kHtmlRect}));
}

TEST(MsdoHtml, PicturesAndFreeForms)
{
    const Bytes png = PngPicture();
    // One 16-byte id and a single byte come before the PNG data.
    const Bytes blip = Rec(0xF01E, 0x6E0, Cat({Bytes(16, 0), Bytes{0xFF}, png}));
    // Two segments of two bytes. 0x0001 must read as kind 0 and 0x2001, which has bit 13 set, as
    // kind 1.
    const Bytes segments = Array(2, 2, Cat({U16(0x0001), U16(0x2001)}));
    const Bytes vertices = Array(3, 8, Cat({U32(0), U32(0), U32(10), U32(0), U32(10), U32(10)}));
    // Property 260 is the picture's number in the store, counted from 1, so 2 is already past the
    // single entry. Property 258 is the left crop as a 16.16 fraction: 0x4000 is a quarter, and a
    // quarter of 7200 is 1800.
    Built built(
        Drawing(Rec(0xF001, 1, BlipEntry(blip)),
                {
                    Shape({ShapeRecord(75, 3001), Properties({{260, 1}, {258, 0x4000}})}),
                    Shape({ShapeRecord(75, 3002), Properties({{260, 2}})}),
                    Shape({ShapeRecord(0, 3003), Properties({{325, uint32_t(vertices.size()), vertices},
                                                             {326, uint32_t(segments.size()), segments}})}),
                }));
    const std::vector<HtmlTreeNode*> e = built.Elements();
    ASSERT_EQ(e.size(), 2u); // a picture index past the store names nothing
    EXPECT_EQ(e[0]->value.elementId, kHtmlPicture);
    EXPECT_EQ(Built::Kinds(e[0]), (std::vector<int>{kHtmlLayout, kHtmlStroke}));
    // Fatal, because the next line builds a string from the pointer.
    ASSERT_NE(HtmlGetString(e[0]->value, HtmlPictureKey::Path), nullptr);
    EXPECT_FALSE(std::u16string(HtmlGetString(e[0]->value, HtmlPictureKey::Path)).empty());
    EXPECT_EQ(HtmlGetInt(e[0]->value, HtmlPictureKey::CropLeft, -1), 1800);

    EXPECT_EQ(e[1]->value.elementId, kHtmlFreeform);
    EXPECT_EQ(HtmlGetInt(e[1]->value, HtmlFreeformKey::PointCount, -1), 3);
    std::vector<std::pair<int32_t, int32_t>> points;
    EXPECT_EQ(ReadHtmlPointArray(e[1]->value, points), 3u);
    std::vector<int32_t> kinds;
    ASSERT_EQ(ReadHtmlIntArray(e[1]->value, HtmlFreeformKey::SegmentKinds, kinds), 2u);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1}));

    // Without a blip store a picture frame is a rectangle.
    Built plain(Drawing({}, {Shape({ShapeRecord(75, 3004)})}));
    ASSERT_EQ(plain.Elements().size(), 1u);
    EXPECT_EQ(plain.Elements()[0]->value.elementId, kHtmlRect);
}

// The paragraph import the XHTML import would install: counts the drawing
// elements of each paragraph it is given.
class CountingImport final : public IZorHtmlParagraphImport
{
public:
    // Counts only the direct children of the paragraph, so a group would count as one. The result
    // is whatever answer holds, which lets the test play an import that fails.
    int ImportParagraph(IZorMarker*, HtmlContext&, const CZorHtmlNode& paragraph) override
    {
        ++calls;
        for (HtmlTreeNode* n = paragraph.place ? paragraph.place->firstChild : nullptr; n; n = n->next)
            ++elements;
        return answer;
    }
    int calls = 0;
    int elements = 0;
    int answer = 1;
};

struct TempData
{
    // The descriptor from the temporary file goes to fdopen, and fclose then closes both, so it
    // must not be closed again. If no file was made, fdopen gives null and the check fails.
    explicit TempData(const Bytes& bytes)
    {
        int fd = -1;
        path = QelCreateTempFile("msdo", "bin", &fd);
        FILE* f = fdopen(fd, "wb");
        EXPECT_TRUE(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
        if (f) std::fclose(f);
    }
    ~TempData() { std::remove(path.c_str()); }
    std::u16string Wide() const { return QelUtf8ToUtf16(path); }
    std::string path;
};

// The item's import of the clipboard file at the path.
int ImportClip(CZorFilterItemMSDO& item, FormatsTest::TestMarker& marker, const WCHAR* path)
{
    CZorFileSource source(path);
    return item.ImportEx(&marker, source, nullptr, 0);
}

// Both shapes become elements of one paragraph, so one paste means one call of the import with two
// elements.
TEST(MsdoHtml, ClipboardItemInsertsTheDrawingsParagraph)
{
    const TempData drawing(Drawing({}, {Shape({ShapeRecord(1, 5)}), Shape({ShapeRecord(3, 6)})}));
    // A drawing group without a drawing, so there are no shapes to build from.
    const TempData noDrawing(Rec(0xF000, 0, {}));
    FormatsTest::TestMarker marker;
    CZorFilterItemMSDO item;
    item.Init();
    // This item only imports; an export answers 0.
    EXPECT_EQ(item.Export(&marker, drawing.Wide().c_str(), nullptr), 0);

    // Without a paragraph import nothing can be inserted.
    SetZorHtmlParagraphImport(nullptr);
    EXPECT_EQ(ImportClip(item, marker, drawing.Wide().c_str()), 0);

    CountingImport import;
    // From here on the import is reached through the global pointer, and import must stay alive
    // until the pointer is reset below.
    SetZorHtmlParagraphImport(&import);
    EXPECT_EQ(ImportClip(item, marker, drawing.Wide().c_str()), 1);
    EXPECT_EQ(import.calls, 1);
    EXPECT_EQ(import.elements, 2);
    import.answer = 0;
    EXPECT_EQ(ImportClip(item, marker, drawing.Wide().c_str()), 0);
    import.answer = 1;
    EXPECT_EQ(ImportClip(item, marker, noDrawing.Wide().c_str()), 0);
    EXPECT_EQ(ImportClip(item, marker, u"/nonexistent/clip.bin"), 0);
    // Only the accepted paste and the refused one reached the import; the file without a drawing
    // and the missing file stopped before it.
    EXPECT_EQ(import.calls, 2);
    SetZorHtmlParagraphImport(nullptr);

    // A document whose root is of another kind pastes nothing, and says so
    // as success.
    CMSDOFilter<IZorMarker> filter(&marker);
    // The presentation body is put in directly as root, where the import looks for a root element
    // around it.
    filter.Context().Tree().SetRoot(CZorHtmlNode(kHtmlPresentationBody));
    EXPECT_EQ(filter.InsertParagraphs(), 1);
}

} // namespace MsdoHtmlTest

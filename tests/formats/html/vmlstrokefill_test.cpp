/*
 * Checks how outline and interior attributes are read into stroke and shading nodes and written
 * back as VML. The readers take values from the shape element and from its v:stroke or v:fill
 * child; the writers split them again between the two. The written form is a normal one, not a
 * copy of the input: names come out in lower case, defaults are filled in and values that do not
 * apply are left out. Colours are numbers with red in the lowest byte, so 0x0000FF is written as
 * #ff0000.
 */
#include "formats/html/css/cssdeclarations.h"
#include "formats/html/vml/vmlstrokefill.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>

namespace VmlStrokeFillTest {

// A function of the same name exists in VmlShapesTest. Both have external linkage, so the
// namespaces keep them apart if they are linked into one program.
std::string Xml(const pugi::xml_node& node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

TEST(VmlStroke, ReadAndWrittenBack)
{
    pugi::xml_document doc;
    // One document holds three top-level elements, which pugixml accepts, so each can be picked by
    // name.
    ASSERT_TRUE(doc.load_string(
        "<a stroked='F'><v:stroke dashstyle='dash'/></a>"
        "<b><v:stroke dashstyle='1 1' endcap='round' linestyle='thickThin' startarrow='block'"
        " startarrowlength='long' startarrowwidth='narrow' endarrowlength='long' weight='2pt'/></b>"
        "<c><v:stroke dashstyle='1 1' endarrow='oval' endarrowwidth='wide' weight='-1pt'/></c>"));
    CZorHtmlNode a(kHtmlStroke);
    // The style is preset to 1 to show that stroked='F' overwrites it with 0. The dash of such an
    // outline is not read.
    EXPECT_TRUE(HtmlSetInt(a, HtmlStrokeKey::Style, 1));
    ReadVmlStroke(doc.child("a"), a);
    EXPECT_EQ(HtmlGetInt(a, HtmlStrokeKey::Style, -1), 0);
    EXPECT_EQ(HtmlGetInt(a, HtmlStrokeKey::Dash, -1), -1);

    CZorHtmlNode b(kHtmlStroke);
    ReadVmlStroke(doc.child("b"), b);
    // The same dashstyle of 1 1 gives 8 with a round endcap and 2 without one, as in the third
    // element.
    EXPECT_EQ(HtmlGetInt(b, HtmlStrokeKey::Dash, -1), 8);
    EXPECT_EQ(HtmlGetInt(b, HtmlStrokeKey::Style, -1), 4);
    EXPECT_EQ(HtmlGetInt(b, HtmlStrokeKey::StartArrow, -1), 1);
    // One number stands for both arrow dimensions. Long and narrow cannot both be kept, so 0 is
    // stored and written back below as short and narrow.
    EXPECT_EQ(HtmlGetInt(b, HtmlStrokeKey::StartArrowSize, -1), 0); // the width wins over the length
    EXPECT_EQ(HtmlGetInt(b, HtmlStrokeKey::EndArrowSize, -1), -1);  // no end arrowhead
    EXPECT_EQ(HtmlGetInt(b, HtmlStrokeKey::Weight, -1), 200);

    CZorHtmlNode c(kHtmlStroke);
    ReadVmlStroke(doc.child("c"), c);
    EXPECT_EQ(HtmlGetInt(c, HtmlStrokeKey::Dash, -1), 2);
    EXPECT_EQ(HtmlGetInt(c, HtmlStrokeKey::EndArrow, -1), 5);
    EXPECT_EQ(HtmlGetInt(c, HtmlStrokeKey::EndArrowSize, -1), 2);
    // A negative weight is ignored, leaving the field unset.
    EXPECT_EQ(HtmlGetInt(c, HtmlStrokeKey::Weight, -1), -1);

    EXPECT_TRUE(HtmlSetInt(b, HtmlStrokeKey::Colour, 0x0000FF));
    pugi::xml_document out;
    pugi::xml_node shape = out.append_child("v:line");
    // Colour and weight go on the shape itself, the rest on the v:stroke child.
    ASSERT_TRUE(WriteVmlStroke(shape, b));
    EXPECT_EQ(Xml(shape),
              "<v:line strokecolor=\"#ff0000\" strokeweight=\"2.00pt\"><v:stroke endcap=\"round\" "
              "dashstyle=\"1 1\" linestyle=\"thickthin\" startarrow=\"block\" startarrowlength=\"short\" "
              "startarrowwidth=\"narrow\"/></v:line>");

    HtmlNodeHolder line(kHtmlStroke);
    SetDrawingLineDefaults(line, kHtmlLine);
    pugi::xml_node plain = out.append_child("v:line");
    ASSERT_TRUE(WriteVmlStroke(plain, line.node));
    EXPECT_EQ(Xml(plain), "<v:line strokeweight=\"0.75pt\"><v:stroke/></v:line>");

    pugi::xml_node none = out.append_child("v:rect");
    // Style 0 makes the writer return false: the shape is marked as not stroked and gets no
    // v:stroke child.
    EXPECT_FALSE(WriteVmlStroke(none, a));
    EXPECT_EQ(Xml(none), "<v:rect stroked=\"f\"/>");
}

TEST(VmlFill, ReadAndWrittenBack)
{
    struct Case
    {
        const char* element;
        const char* written; // the element written back from what was read
    };
    // In the first gradient case the two colours change places and the focus loses its sign. A
    // radial gradient drops its angle, and an empty first number in focusposition counts as 0. For
    // a picture, the title is the file name without its extension.
    const Case cases[] = {
        {"<v:rect fillcolor='red'/>", "<v:rect fillcolor=\"#ff0000\"><v:fill color2=\"#ffffff\"/></v:rect>"},
        {"<v:rect><v:fill/></v:rect>", "<v:rect fillcolor=\"#ffffff\"><v:fill color2=\"#ffffff\"/></v:rect>"},
        {"<v:rect fillcolor='#00f'><v:fill type='gradient' color2='yellow' angle='-90' "
         "focus='-50%'/></v:rect>",
         "<v:rect fillcolor=\"#ffff00\"><v:fill color2=\"#0000ff\" type=\"gradient\" angle=\"-90\" "
         "focus=\"50%\"/>"
         "</v:rect>"},
        {"<v:rect><v:fill type='gradientRadial' angle='45' focusposition=',0.5'/></v:rect>",
         "<v:rect fillcolor=\"#ffffff\"><v:fill color2=\"#ffffff\" type=\"gradientradial\" "
         "focusposition=\"0.00,0.50\"/></v:rect>"},
        // A blank after the comma parts the numbers as the comma alone does.
        {"<v:rect><v:fill type='gradientRadial' focusposition='0.25 , 0.5'/></v:rect>",
         "<v:rect fillcolor=\"#ffffff\"><v:fill color2=\"#ffffff\" type=\"gradientradial\" "
         "focusposition=\"0.25,0.50\"/></v:rect>"},
        {"<v:rect><v:fill opacity='0.5'/></v:rect>",
         "<v:rect fillcolor=\"#ffffff\"><v:fill color2=\"#ffffff\" opacity=\"0.50\"/></v:rect>"},
        {"<v:rect><v:fill type='frame' src='file:///C:/a/b.png'/></v:rect>",
         "<v:rect fillcolor=\"#ffffff\"><v:fill color2=\"#ffffff\" o:title=\"b\" src=\"file:///C:/a/b.png\" "
         "type=\"frame\"/></v:rect>"},
        // A path of this desktop keeps its leading slash both ways.
        {"<v:rect><v:fill type='frame' src='file:///tmp/a/c.png'/></v:rect>",
         "<v:rect fillcolor=\"#ffffff\"><v:fill color2=\"#ffffff\" o:title=\"c\" src=\"file:///tmp/a/c.png\" "
         "type=\"frame\"/></v:rect>"},
        {"<v:rect><v:fill type='pattern' fillhatchtype='5'/></v:rect>",
         "<v:rect fillcolor=\"#ffffff\"><v:fill color2=\"#ffffff\" type=\"pattern\" "
         "fillhatchtype=\"5\"/></v:rect>"},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.element));
        CZorHtmlNode fill(kHtmlShading);
        ReadVmlFill(doc.first_child(), fill);
        pugi::xml_document out;
        pugi::xml_node rect = out.append_child("v:rect");
        EXPECT_TRUE(WriteVmlFill(rect, fill)) << c.element;
        EXPECT_EQ(Xml(rect), c.written) << c.element;
    }

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<v:rect><v:fill src='FILE:///C:/a/b.png' opacity='0.5'/></v:rect>"));
    CZorHtmlNode fill(kHtmlShading);
    ReadVmlFill(doc.first_child(), fill);
    // The picture is stored although no type is given, and the upper-case scheme stays as it was.
    EXPECT_EQ(std::u16string(HtmlGetString(fill, HtmlShadingKey::Picture)), u"FILE:///C:/a/b.png");
    // Opacity is stored on a scale of 255 and cut to a whole number: 0.5 x 255 = 127.5 gives 127,
    // which still rounds to 0.50 when written.
    EXPECT_EQ(HtmlGetInt(fill, HtmlShadingKey::Opacity, -1), 127);

    CZorHtmlNode empty(kHtmlShading);
    pugi::xml_document out;
    pugi::xml_node rect = out.append_child("v:rect");
    // A node with no values means no interior, so just filled="f" is written.
    EXPECT_FALSE(WriteVmlFill(rect, empty));
    EXPECT_EQ(Xml(rect), "<v:rect filled=\"f\"/>");
}

TEST(VmlFill, DerivedSecondColours)
{
    const VmlHsv red = RgbToHsv(0x0000FF);
    EXPECT_EQ(red.hue, 0);
    EXPECT_EQ(red.saturation, 100);
    EXPECT_EQ(red.value, 100);
    // Lightening lowers the saturation and keeps the value at full. The comparisons allow a small
    // difference because colours pass through whole-number channels.
    const VmlHsv lighter = RgbToHsv(DeriveFillColor(u"fill lighten(153)", 0x0000FF));
    EXPECT_EQ(lighter.value, 100);
    EXPECT_NEAR(lighter.saturation, 58, 1);
    // Darkening brings the value from 80 down to about 40 and keeps the hue.
    const VmlHsv dark = RgbToHsv(DeriveFillColor(u"fill darken(125)", HsvToRgb({200, 50, 80})));
    EXPECT_NEAR(dark.value, 40, 1);
    EXPECT_NEAR(dark.hue, 200, 2);
    // Without a number in brackets the result is 0, which is black.
    EXPECT_EQ(DeriveFillColor(u"fill darken", 0x0000FF), 0u);
    EXPECT_EQ(HsvToRgb({0, 0, 100}), 0xFFFFFFu);
    EXPECT_EQ(HsvToRgb({120, 100, 100}), 0x00FF00u);
}

} // namespace VmlStrokeFillTest

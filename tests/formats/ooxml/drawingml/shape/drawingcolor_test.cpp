/*
 * Turns DrawingML colour elements into Color objects and back, and checks that kind, value and
 * modifier order survive. ColorRead wraps an element in a solidFill and imports it, ColorWrite
 * exports a Color into an empty solidFill, and the tests compare the resulting attributes as text.
 * Colour maps take the same way in both directions, and one scheme colour is also resolved through
 * an imported map to its final channels. The last test covers the numbering that system colours
 * use in between.
 */
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "ooxml/ooxmlids.h"
#include "platform/win/syscolor.h"
#include "shape/core/colormap.h"
#include "tests/shape/style/colortestcontext.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <string>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::Parse;

namespace {

// The colour of a solidFill holding the given colour element.
std::unique_ptr<Color> ColorRead(const std::string& colour, FormatsTest::ElementPtr* keep = nullptr)
{
    // The colour is read from the first element inside the fill. The parsed tree is freed on
    // return unless the caller passes keep, and callers go on using the colour after that, so it
    // must not depend on the tree.
    auto fill = Parse(El::a_solidFill, "<a:solidFill>" + colour + "</a:solidFill>");
    std::unique_ptr<Color> c = DrawingColorImportChild(fill.get());
    if (keep) *keep = std::move(fill);
    return c;
}

// A colour written into a fresh solidFill.
FormatsTest::ElementPtr ColorWrite(const Color& c)
{
    // The fill starts empty, so a child count of zero afterwards means that the colour has no
    // element to be written as.
    auto fill = FormatsTest::Make(El::a_solidFill);
    DrawingColorExport(c, fill.get());
    return fill;
}

// Lists each modifier as id=value in stored order. The value is cut to six characters, sign
// included, so 0.5 reads 0.5000, 90 reads 90.000 and -0.3 reads -0.300. A colour without a list
// gives an empty string.
std::string Modifiers(const Color& c)
{
    std::string out;
    if (!c.GetModifiers()) return out;
    for (const ColorModifier& m : *c.GetModifiers())
        out += std::to_string(m.id) + "=" + std::to_string(m.value).substr(0, 6) + " ";
    return out;
}

} // namespace

TEST(DrawingColor, EveryKindReadsAndWritesBack)
{
    struct Case
    {
        std::string xml;
        int kind;
        std::string check;   // the value as read
        std::string written; // the element written back, its first attribute
    };
    // Several rows change on the way. Red 150000 is limited to 1.00 and written as 100000. Hue
    // 23400000 is 390 degrees in 60000ths, which wraps to 30 and is written as 1800000, while
    // exactly 360 stays 360. The unknown scheme name falls back to index 12, which is bg1. The
    // lastClr of a system colour does not affect the index read.
    const Case cases[] = {
        {"<a:srgbClr val=\"FF8000\"/>", Color::kSrgb, "255,128,0", "srgbClr FF8000"},
        {"<a:scrgbClr r=\"150000\" g=\"50000\" b=\"0\"/>", Color::kScRgb, "1.00,0.50,0.00",
         "scrgbClr 100000"},
        {"<a:hslClr hue=\"23400000\" sat=\"100000\" lum=\"50000\"/>", Color::kHueSatLum, "30.00,1.00,0.50",
         "hslClr 1800000"},
        {"<a:hslClr hue=\"21600000\" sat=\"0\" lum=\"0\"/>", Color::kHueSatLum, "360.00,0.00,0.00",
         "hslClr 21600000"},
        {"<a:sysClr val=\"windowText\" lastClr=\"123456\"/>", Color::kSystem, "8", "sysClr windowText"},
        {"<a:sysClr val=\"hotLight\"/>", Color::kSystem, "26", "sysClr hotLight"},
        {"<a:schemeClr val=\"phClr\"/>", Color::kScheme, "16", "schemeClr phClr"},
        {"<a:schemeClr val=\"bg1\"/>", Color::kScheme, "12", "schemeClr bg1"},
        {"<a:schemeClr val=\"lt2\"/>", Color::kScheme, "3", "schemeClr lt2"},
        {"<a:schemeClr val=\"bogus\"/>", Color::kScheme, "12", "schemeClr bg1"},
        {"<a:prstClr val=\"red\"/>", Color::kPreset, "113", "prstClr red"},
        // A later spelling reads as the first edition's colour.
        {"<a:prstClr val=\"darkBlue\"/>", Color::kPreset, "21", "prstClr dkBlue"},
    };
    char buffer[64];
    for (const Case& c : cases) {
        std::unique_ptr<Color> colour = ColorRead(c.xml);
        ASSERT_TRUE(colour) << c.xml;
        EXPECT_EQ(colour->GetKind(), c.kind) << c.xml;
        std::string value;
        switch (colour->GetKind()) {
        case Color::kSrgb: {
            const Rgb rgb = colour->GetRgb();
            snprintf(buffer, sizeof buffer, "%d,%d,%d", rgb.red, rgb.green, rgb.blue);
            break;
        }
        case Color::kScRgb: {
            const RgbF f = colour->GetRgbF();
            snprintf(buffer, sizeof buffer, "%.2f,%.2f,%.2f", f.red, f.green, f.blue);
            break;
        }
        case Color::kHueSatLum: {
            const HueSatLum h = colour->GetHueSatLum();
            snprintf(buffer, sizeof buffer, "%.2f,%.2f,%.2f", h.hue.Value(), h.saturation, h.luminance);
            break;
        }
        default:
            // System, scheme and preset colours are all held as an index, so one branch serves the
            // three.
            snprintf(buffer, sizeof buffer, "%d", colour->GetIndex());
        }
        EXPECT_EQ(buffer, c.check) << c.xml;
        // Without transforms there is no list at all, not an empty one, so code that walks the
        // modifiers has to test for null first.
        EXPECT_FALSE(colour->GetModifiers()) << c.xml;

        auto written = ColorWrite(*colour);
        const CSDObject* e = written->GetChildAt(0);
        ASSERT_TRUE(e) << c.xml;
        // The written element is identified by the attribute that leads its kind: r for scrgbClr,
        // hue for hslClr and val for the others.
        const DWORD first = e->GetType() == El::a_scrgbClr ? At::r
                            : e->GetType() == El::a_hslClr ? At::hue
                                                           : At::val;
        EXPECT_EQ(ChildNames(written.get()) + " " + Attr(e, first), c.written) << c.xml;
        EXPECT_EQ(e->GetChildCount(), 0u) << c.xml;
    }

    // lastClr carries the system colour's current value.
    auto sys = ColorWrite(Color::FromSystem(COLOR_WINDOW));
    // A COLORREF keeps red in its lowest byte, so the bytes are taken from low to high to give the
    // RRGGBB order of the markup.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    snprintf(buffer, sizeof buffer, "%02X%02X%02X", window & 0xFF, (window >> 8) & 0xFF,
             (window >> 16) & 0xFF);
    EXPECT_EQ(Attr(sys->GetChildAt(0), At::lastClr), buffer);

    // CMYK has no DrawingML element; neither has an element of another kind.
    EXPECT_EQ(ColorWrite(Color::FromCmyk(1, 2, 3, 4))->GetChildCount(), 0u);
    auto other = Parse(El::a_solidFill, "<a:solidFill/>");
    // The same empty fill is tried twice, once as if it were a colour element itself and once as a
    // parent without a child; both give null.
    EXPECT_FALSE(DrawingColorImport(other.get()));
    EXPECT_FALSE(DrawingColorImportChild(other.get()));
}

TEST(DrawingColor, EveryModifierKeepsItsOrderBothWays)
{
    const std::string transforms =
        "<a:alpha val=\"50000\"/><a:lumMod val=\"75000\"/><a:alphaMod val=\"40000\"/>"
        "<a:alphaOff val=\"10000\"/><a:red val=\"10000\"/><a:redMod val=\"20000\"/><a:redOff val=\"-30000\"/>"
        "<a:green val=\"10000\"/><a:greenMod val=\"20000\"/><a:greenOff val=\"30000\"/>"
        "<a:blue val=\"10000\"/><a:blueMod val=\"20000\"/><a:blueOff val=\"30000\"/>"
        "<a:hue val=\"5400000\"/><a:hueMod val=\"150000\"/><a:hueOff val=\"-5400000\"/>"
        "<a:sat val=\"10000\"/><a:satMod val=\"120000\"/><a:satOff val=\"-10000\"/>"
        "<a:lum val=\"10000\"/><a:lumOff val=\"25000\"/><a:shade val=\"120000\"/><a:tint val=\"120000\"/>"
        "<a:gray/><a:comp/><a:gamma/><a:invGamma/><a:inv/>";
    FormatsTest::ElementPtr fill;
    // The parsed tree is kept, because the export is compared with it element by element below.
    std::unique_ptr<Color> c = ColorRead("<a:srgbClr val=\"FF0000\">" + transforms + "</a:srgbClr>", &fill);
    ASSERT_TRUE(c);
    // Percentages become fractions and angles become degrees: alpha 50000 is 0.5 and hue 5400000
    // is 90. hueMod is a factor, so 150000 is 1.5. Shade may exceed one and stays 1.2, but tint
    // 120000 is cut to 1. Elements without a value, from gray to inv, are held as 1.
    EXPECT_EQ(Modifiers(*c), "500=0.5000 519=0.7500 501=0.4000 502=0.1000 503=0.1000 504=0.2000 505=-0.300 "
                             "506=0.1000 507=0.2000 508=0.3000 509=0.1000 510=0.2000 511=0.3000 "
                             "512=90.000 513=1.5000 514=-90.00 515=0.1000 516=1.2000 517=-0.100 "
                             "518=0.1000 520=0.2500 521=1.2000 522=1.0000 523=1.0000 524=1.0000 "
                             "525=1.0000 526=1.0000 527=1.0000 ");

    // Written back: the same elements in the same order with the same values,
    // except the tint, which was limited to 100 %.
    auto written = ColorWrite(*c);
    const CSDObject* in = fill->GetChildAt(0);
    const CSDObject* out = written->GetChildAt(0);
    // Stops the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(ChildNames(out), ChildNames(in));
    for (size_t i = 0; i < in->GetChildCount(); ++i) {
        const CSDObject* a = in->GetChildAt(i);
        const CSDObject* b = out->GetChildAt(i);
        const std::string expected = a->GetType() == El::a_tint ? "100000" : Attr(a, At::val);
        // For elements without a value, such as gray, both sides give what Attr returns for a
        // missing attribute, so the 1 held in the model must not be written out as val.
        EXPECT_EQ(Attr(b, At::val), expected) << i;
    }
    EXPECT_EQ(Attr(out, At::val), "FF0000");

    // An empty modifier list writes no transform either.
    Color plain = Color::FromRgb(1, 2, 3);
    // The list exists but has no entries, which is a different state from the null list of a
    // colour read without transforms.
    plain.SetModifiers(CreateModifierList());
    EXPECT_EQ(ColorWrite(plain)->GetChildAt(0)->GetChildCount(), 0u);
}

TEST(DrawingColor, ColourMapsRoundTripAndMapSchemeColours)
{
    // Each slot points away from its usual colour: the accents run backwards and the two links are
    // swapped. A slot that the import skipped would therefore keep its default and fail the
    // comparison.
    auto master =
        Parse(El::p_sldMaster,
              "<p:sldMaster><p:clrMap bg1=\"dk2\" tx1=\"lt2\" bg2=\"dk1\" tx2=\"lt1\" accent1=\"accent6\" "
              "accent2=\"accent5\" accent3=\"accent4\" accent4=\"accent3\" accent5=\"accent2\" "
              "accent6=\"accent1\" hlink=\"folHlink\" folHlink=\"hlink\"/></p:sldMaster>");
    const CSDObject* clrMap = master->GetFirstChild(El::p_clrMap);
    std::unique_ptr<ColorMap> map = DrawingColorMapImport(clrMap);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Map(Color::kBg1), Color::kDk2);
    EXPECT_EQ(map->Map(Color::kTx1), Color::kLt2);
    EXPECT_EQ(map->Map(Color::kAccent1), Color::kAccent6);
    EXPECT_EQ(map->Map(Color::kFolHlink), Color::kHlink);

    auto out = FormatsTest::Make(El::p_clrMap);
    DrawingColorMapExport(*map, out.get());
    for (DWORD a : {At::bg1, At::tx1, At::bg2, At::tx2, At::accent1, At::accent2, At::accent3, At::accent4,
                    At::accent5, At::accent6, At::hlink, At::folHlink})
        EXPECT_EQ(Attr(out.get(), a), Attr(clrMap, a)) << a;

    // A value outside the scheme indexes reads as dk1; a slot the map leaves
    // to itself writes its own name.
    auto bad = Parse(El::p_clrMap, "<p:clrMap bg1=\"nothing\"/>");
    EXPECT_EQ(DrawingColorMapImport(bad.get())->Map(Color::kBg1), Color::kDk1);
    // A new map already sends bg1 to lt1, so the export writes lt1 there, whereas accent3 stands
    // for itself.
    ColorMap defaults;
    auto written = FormatsTest::Make(El::p_clrMap);
    DrawingColorMapExport(defaults, written.get());
    EXPECT_EQ(Attr(written.get(), At::bg1), "lt1");
    EXPECT_EQ(Attr(written.get(), At::accent3), "accent3");

    // A scheme colour read from a file resolves through the map read from the
    // file: tx1 -> lt2, with its modifier applied.
    Testing::MapColorContext context;
    context.scheme[Color::kLt2] = Color::FromRgb(200, 100, 50);
    // Black is given to dk1 as a contrast: if the imported map were ignored and tx1 led to dk1,
    // the channels below would be 0 instead of 200, 100 and 50.
    context.scheme[Color::kDk1] = Color::FromRgb(0, 0, 0);
    // The context only borrows the map, which must outlive the Resolve call.
    context.colorMap = map.get();
    std::unique_ptr<Color> text =
        ColorRead("<a:schemeClr val=\"tx1\"><a:alpha val=\"50000\"/></a:schemeClr>");
    ASSERT_TRUE(text);
    const Render::ResolvedColor resolved = text->Resolve(&context, kColorOutputAsIs);
    EXPECT_EQ(resolved.value[0], 200);
    EXPECT_EQ(resolved.value[1], 100);
    EXPECT_EQ(resolved.value[2], 50);
    // Half of 255 is 127.5, so the tolerance of 1 accepts either way of rounding.
    EXPECT_NEAR(resolved.alpha, 128, 1);
}

TEST(DrawingColor, SystemColourNumbering)
{
    // The schema's list skips the unused Windows index 25.
    const std::pair<int, int> pairs[] = {{0, 0}, {24, 24}, {25, 26}, {29, 30}, {30, -1}, {-1, -1}};
    // Up to 24 the value and the index agree; from 25 on the index is one higher, so 25 gives 26
    // and 29 gives 30. Value 30 is past the end of the list and gives -1, as does -1 itself.
    for (auto [value, index] : pairs) {
        EXPECT_EQ(SystemColorIndexFromValue(value), index) << value;
        // -1 marks a value without an index, so there is nothing to convert back for those pairs.
        if (index >= 0) {
            EXPECT_EQ(SystemColorValueFromIndex(index), value) << index;
        }
    }
    EXPECT_EQ(SystemColorValueFromIndex(25), -1);
    // An index without a schema value leaves the fill empty; no element with an invalid name is
    // written.
    EXPECT_EQ(ColorWrite(Color::FromSystem(25))->GetChildCount(), 0u);
}

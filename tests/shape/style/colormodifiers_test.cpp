/*
 * Checks the exact bytes that ApplyColorModifiers produces, one modifier family at a time. Each
 * table row gives a base colour, a modifier list and the expected ARGB word; the loops apply the
 * list in place to a copy of the base and compare the word. The lists are built by hand and skip
 * the clamping of AddColorModifier, which lets the last test feed in negative, huge and NaN
 * values. Between the tables, one test covers when a CMYK colour turns into RGB.
 */
#include "shape/style/color.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace Qel::Shape;
using Qel::Shape::Render::ResolvedColor;

namespace {

struct Case
{
    // Printed on failure, since a mismatching colour word alone would not tell which row broke.
    const char* name;
    ResolvedColor base;
    std::vector<ColorModifier> list;
    DWORD argb; // expected colour word
};

// Only the default is opaque: the alphaOff rows pass 128 and 100 so that there is an alpha to add
// to or take from.
ResolvedColor Opaque(BYTE r, BYTE g, BYTE b, BYTE a = 255)
{
    return ResolvedColor::FromRgb(r, g, b, a);
}

// Three different channel values, so a mix-up of channels changes the expected word.
const ResolvedColor kAccent = Opaque(0x4F, 0x81, 0xBD);

} // namespace

// Exact bytes of every transform family, applied to a resolved colour.
TEST(ColorModifiers, EveryTransformFamily)
{
    // Channel modifiers work on linear light, not on the bytes: red 0.5 encodes to 188 (0xBC), and
    // redOff 0.1 on 100 goes from about 0.127 to 0.227 and back to 131 (0x83). The trip costs
    // precision, so redMod 1 turns byte 1 into 0 and 2 into 1. Luminance modifiers run in list
    // order: kAccent has about 0.526, and times 0.6 plus 0.4 gives about 0.715. Alpha is cut, not
    // rounded: 128/255 + 0.25 gives 191 (0xBF).
    const Case cases[] = {
        // alpha family
        {"alpha", Opaque(255, 0, 0), {{500, 0.5f}}, 0x7FFF0000},
        {"alphaMod", Opaque(255, 0, 0), {{501, 0.5f}}, 0x7FFF0000},
        {"alphaOff", Opaque(255, 0, 0, 128), {{502, 0.25f}}, 0xBFFF0000},
        // red, green, blue
        {"red 1", Opaque(0, 0, 0), {{503, 1.0f}}, 0xFFFF0000},
        {"red 0.5", Opaque(0, 0, 0), {{503, 0.5f}}, 0xFFBC0000},
        {"red 1.5", Opaque(0, 0, 0), {{503, 1.5f}}, 0xFFFF0000},
        {"redMod 0", Opaque(200, 10, 10), {{504, 0.0f}}, 0xFF000A0A},
        {"redMod 2", Opaque(200, 0, 0), {{504, 2.0f}}, 0xFFFF0000},
        {"redMod 1 on 1", Opaque(1, 0, 0), {{504, 1.0f}}, 0xFF000000},
        {"redMod 1 on 2", Opaque(2, 0, 0), {{504, 1.0f}}, 0xFF010000},
        {"redOff -0.5", Opaque(51, 0, 0), {{505, -0.5f}}, 0xFF000000},
        {"redOff 0.1", Opaque(100, 0, 0), {{505, 0.1f}}, 0xFF830000},
        {"green 0.5", Opaque(0, 0, 0), {{506, 0.5f}}, 0xFF00BC00},
        {"blueOff keeps red and green", Opaque(10, 20, 100), {{511, 0.1f}}, 0xFF0A1483},
        // hue, saturation, luminance
        {"hue", kAccent, {{512, 90.0f}}, 0xFF86BD4F},
        {"hueMod", kAccent, {{513, 0.5f}}, 0xFF68BD4F},
        {"hueOff", kAccent, {{514, -30.0f}}, 0xFF4FB8BD},
        {"sat", kAccent, {{515, 0.25f}}, 0xFF6883A4},
        {"satMod", kAccent, {{516, 1.5f}}, 0xFF347FD9},
        {"satOff", kAccent, {{517, -0.2f}}, 0xFF6783A5},
        {"lum", kAccent, {{518, 0.9f}}, 0xFFDAE4F1},
        {"lumMod", kAccent, {{519, 0.75f}}, 0xFF376092},
        {"lumMod lumOff", kAccent, {{519, 0.6f}, {520, 0.4f}}, 0xFF96B3D7},
        {"lumMod lumOff 80", kAccent, {{519, 0.2f}, {520, 0.8f}}, 0xFFDCE6F2},
        {"comp", Opaque(255, 0, 0), {{524, 1.0f}}, 0xFF00FFFF},
        // shade and tint
        {"shade on zero", Opaque(0, 0, 0), {{521, 0.5f}}, 0xFF000000},
        {"shade", Opaque(200, 100, 0), {{521, 0.5f}}, 0xFF914800},
        {"shade accent", kAccent, {{521, 0.4f}}, 0xFF34557C},
        {"tint", kAccent, {{522, 0.4f}}, 0xFFD0D8E8},
        {"tint 0 is white", kAccent, {{522, 0.0f}}, 0xFFFFFFFF},
        {"tint 1 keeps", kAccent, {{522, 1.0f}}, 0xFF4F81BD},
        // flags
        {"gray", Opaque(255, 0, 0), {{523, 1.0f}}, 0xFF363636},
        {"gamma", kAccent, {{525, 1.0f}}, 0xFF95BBDE},
        {"invGamma", kAccent, {{526, 1.0f}}, 0xFF133883},
        {"gamma then invGamma", kAccent, {{525, 1.0f}, {526, 1.0f}}, 0xFF4E80BB},
        {"inv", kAccent, {{527, 1.0f}}, 0xFFF7E6BC},
        // CMYK bases become RGB; unknown ids are skipped and the rest still apply
        {"cmyk", ResolvedColor::FromCmyk(255, 0, 0, 0), {{523, 1.0f}}, 0xFFC8C8C8},
        {"unknown id", Opaque(255, 0, 0), {{530, 1.0f}, {500, 0.5f}}, 0x7FFF0000},
    };
    for (const Case& c : cases) {
        // Works on a copy because the modifiers change the colour in place and the rows are const.
        ResolvedColor colour = c.base;
        ApplyColorModifiers(c.list, colour);
        EXPECT_EQ(colour.ToArgb(), c.argb) << c.name << ": got " << std::hex << colour.ToArgb();
    }
}

TEST(ColorModifiers, CmykStaysCmykUnderAlphaOnly)
{
    ResolvedColor c = ResolvedColor::FromCmyk(1, 2, 3, 4);
    // Alpha lives beside the inks, so changing it needs no conversion. The second call continues
    // from this result, and a 521 entry forces RGB even with the factor 1.
    ApplyColorModifiers({{500, 0.5f}}, c);
    EXPECT_EQ(c, ResolvedColor::FromCmyk(1, 2, 3, 4, 127));
    ApplyColorModifiers({{521, 1.0f}}, c);
    EXPECT_TRUE(c.IsRgb());
}

// Lists built directly may hold any value: nothing may wrap around or reach an
// undefined conversion.
TEST(ColorModifiers, OutOfRangeValuesInDirectLists)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Out-of-range alpha lands on 0 or 255, and NaN alpha on 0. NaN in a colour modifier gives
    // black channels but leaves alpha at 255. A huge shade does not saturate: red stops at 0xDF,
    // and the zero channels stay zero.
    const Case cases[] = {
        {"negative alpha", Opaque(255, 0, 0), {{500, -0.5f}}, 0x00FF0000},
        {"negative alphaMod", Opaque(255, 0, 0), {{501, -2.0f}}, 0x00FF0000},
        {"alphaOff below zero", Opaque(255, 0, 0, 100), {{502, -1.0f}}, 0x00FF0000},
        {"alpha above one", Opaque(255, 0, 0, 100), {{500, 3.0f}}, 0xFFFF0000},
        {"NaN alpha", Opaque(255, 0, 0), {{500, nan}}, 0x00FF0000},
        {"NaN redMod", Opaque(200, 0, 0), {{504, nan}}, 0xFF000000},
        {"NaN tint", Opaque(200, 0, 0), {{522, nan}}, 0xFF000000},
        {"tint above one", Opaque(10, 0, 0), {{522, 3.0f}}, 0xFF000000},
        {"NaN shade", Opaque(200, 0, 0), {{521, nan}}, 0xFF000000},
        {"huge shade", Opaque(200, 0, 0), {{521, 1.0e9f}}, 0xFFDF0000},
        {"NaN lumMod", kAccent, {{519, nan}}, 0xFF000000},
    };
    for (const Case& c : cases) {
        ResolvedColor colour = c.base;
        ApplyColorModifiers(c.list, colour);
        EXPECT_EQ(colour.ToArgb(), c.argb) << c.name << ": got " << std::hex << colour.ToArgb();
    }
}

/*
 * Checks the colour scheme as an indexed table of Color values: its default contents, its lookups
 * and its value semantics. Get returns the stored Color, while Resolve turns it into a final
 * colour, and both throw for an index the scheme lacks. Copies made with Clone are compared and
 * edited to show that they are independent.
 */
#include "shape/style/colorscheme.h"

#include "platform/win/syscolor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Qel::Shape;

TEST(ColorScheme, DefaultColours)
{
    const auto scheme = ColorScheme::CreateDefault();
    EXPECT_TRUE(scheme->GetName().IsEmpty());
    ASSERT_EQ(scheme->GetColors().size(), 12u);

    // These ten plus the two system colours below make up the twelve entries counted above.
    const struct
    {
        int index;
        BYTE r, g, b;
    } rgb[] = {{Color::kDk2, 0x1C, 0x3D, 0x62},     {Color::kLt2, 0xE3, 0xDC, 0xC1},
               {Color::kAccent1, 0x31, 0x5F, 0x97}, {Color::kAccent2, 0xC7, 0x52, 0x52},
               {Color::kAccent3, 0xE9, 0xAE, 0x2B}, {Color::kAccent4, 0x69, 0x9B, 0x37},
               {Color::kAccent5, 0x35, 0x87, 0x91}, {Color::kAccent6, 0xCA, 0x56, 0xA7},
               {Color::kHlink, 0, 0, 255},          {Color::kFolHlink, 128, 0, 128}};
    for (const auto& e : rgb)
        EXPECT_EQ(scheme->Get(e.index), Color::FromRgb(e.r, e.g, e.b)) << e.index;
    // Dark 1 and light 1 are stored as system colour references, not fixed RGB values.
    EXPECT_EQ(scheme->Get(Color::kDk1), Color::FromSystem(8));
    EXPECT_EQ(scheme->Get(Color::kLt1), Color::FromSystem(5));
}

TEST(ColorScheme, MissingIndexThrowsAndSystemColoursResolveOpaque)
{
    const auto scheme = ColorScheme::CreateDefault();
    // 12 (bg1) reaches a scheme only through a colour map.
    EXPECT_FALSE(scheme->Has(Color::kBg1));
    EXPECT_TRUE(scheme->Has(Color::kFolHlink));
    try {
        scheme->Get(Color::kBg1);
        // Reached only if Get returns normally; without it a missing exception would pass
        // unnoticed. The catch block compares the message exactly, so rewording it breaks this
        // test.
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "style에 해당하는 색상이 없음");
    }
    Render::ResolvedColor out;
    EXPECT_THROW(scheme->Resolve(12, out), std::out_of_range);

    // The expected value is read from the running system, since the user can change it. A COLORREF
    // carries no alpha, and FromRgb supplies 255.
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    scheme->Resolve(Color::kDk1, out);
    EXPECT_EQ(out.ToArgb(),
              Render::ResolvedColor::FromRgb(GetRValue(text), GetGValue(text), GetBValue(text)).ToArgb());
}

TEST(ColorScheme, SetCopyAndEquality)
{
    auto scheme = ColorScheme::CreateDefault();
    Color tinted = Color::FromRgb(1, 2, 3);
    // The alpha gives the colour a modifier list. Without one, both pointers compared below would
    // be null and the ownership check would fail.
    tinted.SetAlpha(0.5f);
    scheme->Set(Color::kAccent1, tinted); // replaces
    scheme->Set(20, tinted);              // inserts
    EXPECT_EQ(scheme->Get(Color::kAccent1), tinted);
    EXPECT_EQ(scheme->GetColors().size(), 13u);

    // A copy owns its modifier lists.
    auto copy = ColorScheme::Clone(scheme.get());
    EXPECT_EQ(*copy, *scheme);
    EXPECT_NE(copy->Get(Color::kAccent1).GetModifiers(), scheme->Get(Color::kAccent1).GetModifiers());
    copy->Set(Color::kAccent1, Color::FromRgb(1, 2, 3));
    EXPECT_EQ(scheme->Get(Color::kAccent1), tinted);
    EXPECT_NE(*copy, *scheme);

    auto named = ColorScheme::Clone(scheme.get());
    // The name takes part in equality, even when the colours match.
    named->SetName(u"Office");
    EXPECT_NE(*named, *scheme);
    EXPECT_EQ(ColorScheme::Clone(nullptr), nullptr);
}

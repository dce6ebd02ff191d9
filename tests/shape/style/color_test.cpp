/*
 * Pins down how a Color stores, compares, copies and resolves itself. A Color pairs a base value
 * of some kind with an optional list of id and value modifiers, and the first tests check the
 * rules that edit and order that list. The ColorResolve tests then follow a colour to its final
 * ARGB word: the base is looked up, through a MapColorContext where scheme colours need one, the
 * modifiers are applied, and an output mode may replace the result. The last test checks that
 * equal colours share one interned object.
 */
#include "shape/style/color.h"

#include "foundation/memory/uniqueptr.h"

#include "shape/style/coloroutput.h"
#include "tests/shape/style/colortestcontext.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace Qel::Shape;
using Qel::Shape::Render::ResolvedColor;

namespace {

ColorModifierList ColorList(std::initializer_list<ColorModifier> entries)
{
    return ColorModifierList(entries);
}

// Installs the entries directly instead of through AddColorModifier, so values are not clamped or
// rejected on the way. With empty braces the colour still gets a list object, which
// EqualityAndOrder uses to tell an empty list from none.
Color WithList(Color c, std::initializer_list<ColorModifier> entries)
{
    c.SetModifiers(std::make_unique<ColorModifierList>(entries));
    return c;
}

} // namespace

TEST(Color, AlphaConstructorAlwaysStoresAlpha)
{
    // Full opacity is still written out as a 500 entry, which makes this red unequal to the plain
    // FromRgb red although both are opaque. A negative alpha is clamped to 0 on entry.
    Color red(255, 0, 0, 1.0f);
    ASSERT_NE(red.GetModifiers(), nullptr);
    EXPECT_EQ(*red.GetModifiers(), ColorList({{500, 1.0f}}));
    EXPECT_NE(red, Color::FromRgb(255, 0, 0));
    EXPECT_EQ(*Color(1, 2, 3, -0.5f).GetModifiers(), ColorList({{500, 0.0f}}));
}

TEST(Color, AddColorModifierRules)
{
    struct Case
    {
        int32_t id;
        float in;
        bool added;
        float stored;
    };
    // Ids 499 and 528 lie just outside the accepted range and are dropped. The flags 523 and 527
    // are kept only when switched on with 1. Angles for 512 wrap, so 725 becomes 5 and -30 becomes
    // 330, yet exactly 360 stays 360. Id 514 is clamped to 16000 either way rather than wrapped,
    // and 522 passes 1.7 through unchanged.
    const Case cases[] = {
        {523, 0.5f, false, 0.0f},        {523, 1.0f, true, 1.0f},     {527, 0.0f, false, 0.0f},
        {502, -0.3f, true, 0.0f},        {501, 1.7f, true, 1.0f},     {512, 725.0f, true, 5.0f},
        {512, -30.0f, true, 330.0f},     {512, 360.0f, true, 360.0f}, {514, -20000.0f, true, -16000.0f},
        {514, 20000.0f, true, 16000.0f}, {499, 1.0f, false, 0.0f},    {528, 1.0f, false, 0.0f},
        {522, 1.7f, true, 1.7f},
    };
    for (const Case& c : cases) {
        ColorModifierList list;
        AddColorModifier(list, c.id, c.in);
        // Must be an ASSERT: the checks below read list[0], which does not exist if the entry was
        // wrongly dropped.
        ASSERT_EQ(list.size(), c.added ? 1u : 0u) << c.id << " " << c.in;
        if (c.added) {
            EXPECT_EQ(list[0].id, c.id);
            EXPECT_FLOAT_EQ(list[0].value, c.stored) << c.id << " " << c.in;
        }
    }
}

TEST(Color, ModifierListAlphaAndAlphaEditing)
{
    // The entries combine in list order: 0.5 set, times 0.5, plus 0.1 gives 0.35. The sum is
    // capped at 1 from above, and a null list counts as opaque.
    ColorModifierList a = ColorList({{500, 0.5f}, {501, 0.5f}, {502, 0.1f}});
    EXPECT_FLOAT_EQ(GetModifierListAlpha(&a), 0.35f);
    ColorModifierList capped = ColorList({{502, 0.8f}, {502, 0.8f}});
    EXPECT_EQ(GetModifierListAlpha(&capped), 1.0f);
    EXPECT_EQ(GetModifierListAlpha(nullptr), 1.0f);
    ColorModifierList negative = ColorList({{500, -0.5f}});
    EXPECT_EQ(GetModifierListAlpha(&negative), -0.5f); // no lower clamp here

    Color c = WithList(Color::FromRgb(1, 2, 3), {{522, 0.5f}, {500, 0.2f}, {501, 0.5f}});
    // Both old alpha entries, 500 and 501, give way to a single 500 at the end. Leaving the 501
    // behind would halve the new alpha to 0.2.
    c.SetAlpha(0.4f);
    EXPECT_EQ(*c.GetModifiers(), ColorList({{522, 0.5f}, {500, 0.4f}}));

    Color source = WithList(Color::FromRgb(0, 0, 0), {{501, 0.3f}, {521, 0.5f}, {500, 0.7f}});
    Color target = WithList(Color::FromRgb(9, 9, 9), {{500, 0.1f}, {522, 0.2f}});
    // The target loses its own alpha entry and receives the source's alpha entries at the end, in
    // source order; the 521 shade is not alpha and stays behind. A source without alpha entries
    // therefore strips the target's alpha, and a target without a list is not given an empty one.
    target.CopyAlphaFrom(source);
    EXPECT_EQ(*target.GetModifiers(), ColorList({{522, 0.2f}, {501, 0.3f}, {500, 0.7f}}));
    target.CopyAlphaFrom(Color::FromRgb(0, 0, 0));
    EXPECT_EQ(*target.GetModifiers(), ColorList({{522, 0.2f}}));
    Color bare = Color::FromRgb(0, 0, 0);
    bare.CopyAlphaFrom(Color::FromRgb(1, 1, 1));
    EXPECT_EQ(bare.GetModifiers(), nullptr);
}

TEST(Color, EqualityAndOrder)
{
    Color a = WithList(Color::FromRgb(1, 2, 3), {{522, 0.5f}, {521, 0.5f}});
    Color b = WithList(Color::FromRgb(1, 2, 3), {{521, 0.5f}, {522, 0.5f}});
    // Modifier order is part of a colour's value, because modifiers are applied in sequence.
    EXPECT_NE(a, b);
    EXPECT_TRUE(b < a); // 521 before 522

    Color noList = Color::FromRgb(1, 2, 3);
    Color emptyList = WithList(Color::FromRgb(1, 2, 3), {});
    // No list and an empty list are equal under ==, yet < puts the missing list first. Equality
    // therefore cannot be deduced from < alone.
    EXPECT_EQ(noList, emptyList);
    EXPECT_TRUE(noList < emptyList);
    EXPECT_FALSE(emptyList < noList);

    // Kind first, then the value, then the lists (a prefix is less).
    EXPECT_TRUE(Color::FromRgb(255, 255, 255) < Color::FromCmyk(0, 0, 0, 0));
    EXPECT_TRUE(Color::FromScheme(-1) < Color::FromScheme(0));
    // The first components tie at 0.1, so 0.9 against 1.0 decides.
    EXPECT_TRUE(Color::FromScRgb(0.1f, 0.9f, 0.0f) < Color::FromScRgb(0.1f, 1.0f, 0.0f));
    EXPECT_TRUE(WithList(Color::FromPreset(3), {{500, 0.5f}}) <
                WithList(Color::FromPreset(3), {{500, 0.5f}, {522, 0.1f}}));
    // The factory normalises its input: hue -30 wraps to 330 and saturation 2 is limited to 1, so
    // both sides hold the same value.
    EXPECT_EQ(Color::FromHueSatLum(-30.0f, 2.0f, 0.5f), Color::FromHueSatLum(330.0f, 1.0f, 0.5f));
    // The same number under a different kind is a different colour.
    EXPECT_NE(Color::FromSystem(5), Color::FromPreset(5));
}

TEST(Color, CopiesAreDeep)
{
    Color a = WithList(Color::FromScheme(4), {{519, 0.75f}});
    Color b = a;
    // Editing through the copy's list would show up in a if the two shared it. The pointer check
    // on the clone below tests the same ownership rule directly.
    b.GetModifiers()->push_back({520, 0.1f});
    EXPECT_EQ(a.GetModifiers()->size(), 1u);
    std::unique_ptr<Color> clone = a.Clone();
    EXPECT_EQ(*clone, a);
    EXPECT_NE(clone->GetModifiers(), a.GetModifiers());
    b = a;
    EXPECT_EQ(b, a);
    Color c = Color::FromRgb(0, 0, 0);
    c.Swap(b);
    EXPECT_EQ(c, a);
    EXPECT_EQ(b, Color::FromRgb(0, 0, 0));
}

TEST(Color, ReplacePlaceholder)
{
    Color accent1 = WithList(Color::FromScheme(Color::kAccent1), {{521, 0.75f}});

    Color ph = WithList(Color::FromScheme(Color::kPhClr), {{522, 0.5f}});
    // The replacement's modifiers go before the placeholder's own, so accent1 is shaded first and
    // the result is then tinted. Swapping the order would give another colour.
    ph.ReplacePlaceholder(accent1);
    EXPECT_EQ(ph, WithList(Color::FromScheme(Color::kAccent1), {{521, 0.75f}, {522, 0.5f}}));

    Color bare = Color::FromScheme(Color::kPhClr);
    bare.ReplacePlaceholder(accent1);
    EXPECT_EQ(bare, accent1);

    Color ownOnly = WithList(Color::FromScheme(Color::kPhClr), {{522, 0.5f}});
    ownOnly.ReplacePlaceholder(Color::FromRgb(1, 2, 3));
    EXPECT_EQ(ownOnly, WithList(Color::FromRgb(1, 2, 3), {{522, 0.5f}}));

    // Only kPhClr is replaced. An ordinary scheme colour keeps both its base and its list.
    Color notPh = WithList(Color::FromScheme(Color::kAccent1), {{522, 0.5f}});
    Color before = notPh;
    notPh.ReplacePlaceholder(Color::FromRgb(1, 2, 3));
    EXPECT_EQ(notPh, before);
}

TEST(Color, PresetTable)
{
    // Indices 2 and 20 share one RGB value, so an index cannot be recovered from the colour. Index
    // 139 is the last valid one checked; 140 resolves to black in the next test.
    EXPECT_EQ(PresetColorRgb(36), (Rgb{143, 188, 139}));
    EXPECT_EQ(PresetColorRgb(69), (Rgb{250, 250, 120}));
    EXPECT_EQ(PresetColorRgb(2), (Rgb{0, 255, 255}));
    EXPECT_EQ(PresetColorRgb(20), (Rgb{0, 255, 255}));
    EXPECT_EQ(PresetColorRgb(0), (Rgb{240, 248, 255}));
    EXPECT_EQ(PresetColorRgb(50), (Rgb{128, 128, 128}));
    EXPECT_EQ(PresetColorRgb(113), (Rgb{255, 0, 0}));
    EXPECT_EQ(PresetColorRgb(139), (Rgb{154, 205, 50}));
}

TEST(ColorResolve, BaseColourOfEveryKind)
{
    Testing::MapColorContext ctx;
    ctx.SetDefaultMap();
    ctx.scheme[Color::kDk1] = Color::FromRgb(0, 0, 0);
    ctx.scheme[Color::kLt1] = Color::FromRgb(255, 255, 255);
    // Alpha 0.5 becomes 0x7F, since 127.5 is cut to 127. Accent2 points at accent1, but an entry
    // inside the scheme is resolved without a context, so it ends up black instead of following
    // the reference.
    ctx.scheme[Color::kAccent1] = Color(0x4F, 0x81, 0xBD, 0.5f);
    ctx.scheme[Color::kAccent2] = Color::FromScheme(Color::kAccent1); // resolves without context

    struct Case
    {
        Color color;
        DWORD argb;
    };
    // Unknown indices fall back to opaque black rather than failing. For CMYK, black ink is added
    // to each other ink: red is 255 - 200 - 100, held at 0, and green is 255 - 100 = 155, or 0x9B.
    // ScRgb 2.0 is capped at 0xFF.
    const Case cases[] = {
        {Color::FromRgb(0x12, 0x34, 0x56), 0xFF123456},
        {Color::FromCmyk(200, 0, 0, 100), 0xFF009B9B},
        {Color::FromScheme(Color::kAccent1), 0x7F4F81BD}, // the scheme colour's alpha too
        {Color::FromScheme(Color::kBg1), 0xFFFFFFFF},     // mapped to lt1
        {Color::FromScheme(Color::kAccent2), 0xFF000000}, // scheme colour inside the scheme
        {Color::FromScheme(Color::kAccent3), 0xFF000000}, // not in the scheme
        {Color::FromSystem(5), 0xFFFFFFFF},               // window
        {Color::FromSystem(13), 0xFF0A246A},              // highlight
        {Color::FromSystem(1000), 0xFF000000},
        {Color::FromPreset(36), 0xFF8FBC8B},
        {Color::FromPreset(140), 0xFF000000},
        {Color::FromPreset(-1), 0xFF000000},
        {Color::FromScRgb(0.5f, 1.0f, 2.0f), 0xFF80FFFF},
        {Color::FromHueSatLum(120.0f, 1.0f, 0.5f), 0xFF00FF00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.Resolve(&ctx, kColorOutputAsIs).ToArgb(), c.argb) << std::hex << c.argb;

    // The base colour keeps its CMYK form; the RGB bytes above appear only when ToArgb asks for
    // them.
    EXPECT_EQ(ResolveBaseColor(&ctx, Color::FromCmyk(1, 2, 3, 4)), ResolvedColor::FromCmyk(1, 2, 3, 4));
    // Without a context or without a scheme, scheme colours are black.
    EXPECT_EQ(Color::FromScheme(Color::kAccent1).Resolve(nullptr, kColorOutputAsIs).ToArgb(), 0xFF000000u);
    // The scheme map still holds its entries here, so the flag alone has to turn the lookup off.
    ctx.hasScheme = false;
    EXPECT_EQ(Color::FromScheme(Color::kAccent1).Resolve(&ctx, kColorOutputAsIs).ToArgb(), 0xFF000000u);
}

TEST(ColorResolve, ContextLookups)
{
    Testing::MapColorContext ctx;
    ctx.SetDefaultMap();
    ctx.scheme[Color::kDk2] = Color::FromRgb(0x1F, 0x49, 0x7D);
    EXPECT_TRUE(ctx.HasColor(Color::kTx2));
    EXPECT_TRUE(ctx.HasColor(Color::kDk2));
    // Tx1 maps to dk1, which was not added, so the lookup fails after mapping. GetColor throws in
    // that case, so a caller that cannot rule it out asks HasColor first.
    EXPECT_FALSE(ctx.HasColor(Color::kTx1));
    EXPECT_FALSE(ctx.HasColor(20));
    ResolvedColor out;
    ctx.GetColor(Color::kTx2, out);
    EXPECT_EQ(out.ToArgb(), 0xFF1F497Du);
    EXPECT_THROW(ctx.GetColor(Color::kTx1, out), std::out_of_range);
    ctx.hasScheme = false;
    EXPECT_FALSE(ctx.HasColor(Color::kDk2));
}

TEST(ColorResolve, OutputModes)
{
    Color red(255, 0, 0, 0.5f);
    // Indexed by the numeric mode, so the order must follow the enum. Alpha stays 0x7F throughout.
    // Mode 1 is the luma of red, 0.2126 * 255 = 54 or 0x36, and modes 0 and 7 leave the colour
    // unchanged.
    const DWORD expected[] = {0x7FFF0000, 0x7F363636, 0x7F9B9B9B, 0x7FC9C9C9,
                              0x7FA0A0A0, 0x7FFFFFFF, 0x7F000000, 0x7FFF0000};
    for (int mode = 0; mode <= 7; ++mode)
        EXPECT_EQ(red.Resolve(nullptr, ColorOutputMode(mode)).ToArgb(), expected[mode]) << mode;
    // This mode writes a fixed 160 whatever the input, and turns a CMYK colour into RGB.
    ResolvedColor cmyk = ResolvedColor::FromCmyk(0, 0, 0, 255);
    ApplyColorOutputMode(cmyk, kColorOutputGray160);
    EXPECT_EQ(cmyk, ResolvedColor::FromRgb(160, 160, 160));
}

TEST(ColorResolve, ResolveToRgbKeepsOnlyAlpha)
{
    Testing::MapColorContext ctx;
    ctx.scheme[Color::kAccent1] = Color::FromRgb(0x4F, 0x81, 0xBD);
    Color c = WithList(Color::FromScheme(Color::kAccent1), {{519, 0.75f}, {500, 0.5f}});
    c.ResolveToRgb(&ctx);
    // The 519 modifier is baked into the bytes and leaves the list. Alpha remains as an entry, but
    // has passed through a byte, so 0.5 comes back as 127/255.
    EXPECT_EQ(c, Color(0x37, 0x60, 0x92, 127.0f / 255.0f));

    Color cmyk = Color::FromCmyk(255, 0, 0, 0);
    cmyk.ResolveToRgb(nullptr);
    // An opaque result also carries an explicit alpha entry, so comparing with FromRgb would fail.
    EXPECT_EQ(cmyk, Color(0, 255, 255, 1.0f));
}

TEST(Color, EqualColoursAreInternedOnce)
{
    using Qel::Memory::UniquePtr;
    Color accent = Color::FromScheme(Color::kAccent1);
    accent.SetAlpha(0.5f);
    UniquePtr<Color> a = UniquePtr<Color>::Adopt(accent.Clone());
    UniquePtr<Color> b = UniquePtr<Color>::Adopt(accent.Clone());
    UniquePtr<Color> other = UniquePtr<Color>::Adopt(Color::FromScheme(Color::kAccent1).Clone());
    EXPECT_EQ(a.Get(), b.Get());
    // The handles a and b account for two references; the third is held outside this test.
    EXPECT_EQ(a.GetRefCount(), 3);
    EXPECT_NE(a.Get(), other.Get());

    // A change is made on a copy, which is interned again.
    std::unique_ptr<Color> changed = a.CloneValue();
    changed->SetAlpha(0.25f);
    UniquePtr<Color> c = UniquePtr<Color>::Adopt(std::move(changed));
    EXPECT_NE(c.Get(), a.Get());
    EXPECT_EQ(*a, accent);
}

/*
 * Checks how a theme finds its colours, formats and fonts, and how shape styles draw on them. A
 * lookup starts at the theme's own member, goes on to the parent and may end in the engine's
 * default theme. Style references then pick numbered entries from the format scheme found that way
 * and put their own colour in place of the placeholder. Further cases cover what copies share and
 * what counts as equal. The default theme exists only between Initialize and Uninitialize of the
 * engine, so most cases run in a fixture that has the engine started.
 */
#include "shape/style/theme.h"

#include "platform/win/syscolor.h"

#include "shape/core/colormap.h"
#include "shape/style/brush.h"
#include "shape/style/colorscheme.h"
#include "shape/style/effectlist.h"
#include "shape/style/effectstyle.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/shadow.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"
#include "shape/style/themeoverride.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

using ThemeTest = Testing::EngineTest;

// Turns sole ownership into a counted share. The count starts at one, which the reference counts
// in the copy test build on.
SharePtr<Theme> ThemeShare(std::unique_ptr<Theme> theme)
{
    return SharePtr<Theme>::Adopt(std::move(theme));
}

// Adopting interns the brush, so two calls with the same colour can be compared by content or by
// address.
UniquePtr<Brush> ThemeSolid(BYTE r, BYTE g, BYTE b)
{
    return UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(r, g, b)));
}

// Fills in accent 1 alone. The other indexes stay missing, so a test can tell this scheme from the
// default one and see what happens to a colour that is not there.
std::unique_ptr<ColorScheme> SchemeWithAccent(BYTE r)
{
    auto scheme = std::make_unique<ColorScheme>();
    scheme->Set(Color::kAccent1, Color::FromRgb(r, 0, 0));
    return scheme;
}

} // namespace

// Uses no fixture, because it has to look at the state before the engine is initialized and after
// it is shut down.
TEST(Theme, DefaultThemeWaitsForTheEngine)
{
    EXPECT_TRUE(GetDefaultTheme().IsEmpty());
    // Without a default theme the chain ends in null.
    EXPECT_EQ(Theme::CreateDefault(false)->GetColorScheme(true), nullptr);

    ShapeEngine* engine = ShapeEngine::Instance();
    engine->Initialize(SharePtr<FormsLoader>(), 914400.0f, CQelStringW(), nullptr);
    // Holds a reference of its own, so the theme outlives the engine's shutdown and its count can
    // still be read below.
    const SharePtr<Theme> theme = GetDefaultTheme();
    ASSERT_FALSE(theme.IsEmpty());
    EXPECT_EQ(theme.Get(), engine->defaultTheme.Get());
    EXPECT_TRUE(theme->IsStandalone());
    EXPECT_TRUE(theme->GetParent().IsEmpty());
    EXPECT_TRUE(theme->GetName().IsEmpty());
    // Passing false asks for the theme's own member without inheritance, so these checks prove
    // that the default theme carries all three itself.
    ASSERT_NE(theme->GetColorScheme(false), nullptr);
    ASSERT_NE(theme->GetFormatScheme(false), nullptr);
    ASSERT_NE(theme->GetFontScheme(false), nullptr);
    EXPECT_EQ(theme->GetColorScheme(false)->Get(Color::kDk2), Color::FromRgb(0x1C, 0x3D, 0x62));

    engine->Uninitialize();
    EXPECT_TRUE(GetDefaultTheme().IsEmpty());
    EXPECT_EQ(theme.GetRefCount(), 1); // the engine let go
}

TEST_F(ThemeTest, MembersInheritUpTheChain)
{
    // A raw pointer is enough here, as the engine keeps the default theme alive for the whole
    // test.
    const Theme* fallback = GetDefaultTheme().Get();
    const ColorScheme* defaultColors = fallback->GetColorScheme(false);

    // Own member first, whatever the parent holds; without inherit only the own.
    auto parent = ThemeShare(Theme::CreateDefault(false));
    parent->SetColorScheme(SchemeWithAccent(1));
    auto child = Theme::CreateWithParent(parent, false);
    // The child has no colours yet: the plain lookup gives null, while the inheriting one returns
    // the parent's own object.
    EXPECT_EQ(child->GetColorScheme(false), nullptr);
    EXPECT_EQ(child->GetColorScheme(true), parent->GetColorScheme(false));
    child->SetColorScheme(SchemeWithAccent(2));
    EXPECT_EQ(child->GetColorScheme(true)->Get(Color::kAccent1), Color::FromRgb(2, 0, 0));

    // The parent's answer is final: a parent without a member ends in the
    // default theme only when it is not standalone itself.
    auto open = Theme::CreateWithParent(ThemeShare(Theme::CreateDefault(false)), false);
    // Neither theme has a member and neither is standalone, so the search goes past both and ends
    // in the default theme.
    EXPECT_EQ(open->GetColorScheme(true), defaultColors);
    EXPECT_EQ(open->GetFontScheme(true), fallback->GetFontScheme(false));
    EXPECT_EQ(open->GetFormatScheme(true), fallback->GetFormatScheme(false));
    auto closed =
        Theme::CreateWithParent(ThemeShare(Theme::CreateWithParent(SharePtr<Theme>(), true)), false);
    // The standalone parent must have nothing to offer. The child then gets null, although it is
    // not standalone itself, because the parent does not go on to the default theme.
    closed->GetParent()->SetColorScheme(nullptr);
    EXPECT_EQ(closed->GetColorScheme(true), nullptr);

    // Standalone without parent: no fallback; not standalone: the default.
    auto standalone = Theme::CreateDefault(true);
    // Cleared so that the theme has no font scheme of its own to answer with, and the missing
    // fallback shows.
    standalone->SetFontScheme(nullptr);
    EXPECT_EQ(standalone->GetFontScheme(true), nullptr);
    EXPECT_EQ(Theme::CreateDefault(false)->GetFontScheme(true), fallback->GetFontScheme(false));
}

TEST_F(ThemeTest, CopiesAndEquality)
{
    auto parent = ThemeShare(Theme::CreateDefault(false));
    auto theme = Theme::CreateWithParent(parent, true);
    // One reference is the local variable, the other is held by the child theme.
    EXPECT_EQ(parent.GetRefCount(), 2);
    theme->SetName(u"Mine");

    const auto copy = Theme::Create(*theme);
    // The copy shares the parent instead of duplicating it, which raises the count to three.
    EXPECT_EQ(parent.GetRefCount(), 3);
    EXPECT_EQ(*copy, *theme);
    // The schemes are duplicated, in contrast to the parent: equal in content, but separate
    // objects. Changing the copy's colours later must not reach the source.
    EXPECT_NE(copy->GetColorScheme(false), theme->GetColorScheme(false));
    EXPECT_NE(copy->GetFormatScheme(false), theme->GetFormatScheme(false));
    EXPECT_NE(copy->GetFontScheme(false), theme->GetFontScheme(false));

    // Differing only in the parent object.
    auto orphan = Theme::CreateWithParent(ThemeShare(Theme::CreateDefault(false)), true);
    orphan->SetName(u"Mine");
    // Both parents were made the same way and hold the same content, so only their identity can
    // make the themes differ.
    EXPECT_NE(*orphan, *theme);

    copy->SetColorScheme(SchemeWithAccent(9));
    EXPECT_NE(*copy, *theme);
    auto bare = Theme::Create(*theme);
    bare->SetColorScheme(nullptr);
    // A missing scheme is not equal to a present one, even if all the rest matches.
    EXPECT_NE(*bare, *theme);
    EXPECT_TRUE(*Theme::CreateDefault(false) == *Theme::CreateDefault(false));
    // Themes made with different standalone settings do not compare equal.
    EXPECT_FALSE(*Theme::CreateDefault(false) == *Theme::CreateDefault(true));
}

TEST_F(ThemeTest, MatrixLookups)
{
    auto theme = Theme::CreateDefault(false); // looks through to the default matrix
    // Matrix entries are numbered from 1 and the default lists have three, so 0 and 4 both fall
    // outside and give an empty pointer.
    EXPECT_TRUE(GetFillStyle(theme.get(), 0).IsEmpty());
    EXPECT_TRUE(GetFillStyle(theme.get(), 4).IsEmpty());
    EXPECT_FALSE(GetFillStyle(theme.get(), 1).IsEmpty());
    EXPECT_TRUE(GetBackgroundFillStyle(theme.get(), 4).IsEmpty());
    // A null theme is allowed and finds nothing; it does not fall back to the default theme.
    EXPECT_TRUE(GetFillStyle(nullptr, 1).IsEmpty());

    const UniquePtr<Effects> effects = GetEffectStyleEffects(theme.get(), 1);
    ASSERT_FALSE(effects.IsEmpty());
    EXPECT_TRUE(effects->Contains(EffectType::OuterShadow));
    EXPECT_TRUE(GetEffectStyleEffects(theme.get(), 0).IsEmpty());
    EXPECT_TRUE(GetEffectStyleEffects(theme.get(), 4).IsEmpty());
    // The default effect styles have no 3-D parts.
    EXPECT_TRUE(GetEffectStyleScene3D(theme.get(), 1).IsEmpty());
    EXPECT_TRUE(GetEffectStyleSp3D(theme.get(), 1).IsEmpty());

    // An effect style with a scene answers it.
    auto scheme = FormatScheme::Create();
    // Entry 2 gets a scene but neither surface properties nor effects, so each part can be asked
    // for separately.
    scheme->SetEffectStyle(
        2, UniquePtr<EffectStyle>::Adopt(EffectStyle::Create(UniquePtr<Scene3D>::Adopt(Scene3D::Create()),
                                                             UniquePtr<Sp3D>(), UniquePtr<Effects>())));
    theme->SetFormatScheme(std::move(scheme));
    EXPECT_FALSE(GetEffectStyleScene3D(theme.get(), 2).IsEmpty());
    // The entry exists but has no effects, which looks the same to the caller as an entry that
    // does not exist.
    EXPECT_TRUE(GetEffectStyleEffects(theme.get(), 2).IsEmpty());
    // The own (empty) matrix answers; nothing is taken from the default.
    EXPECT_TRUE(GetFillStyle(theme.get(), 1).IsEmpty());
}

TEST_F(ThemeTest, StyleReferencesPickMatrixEntries)
{
    auto scheme = FormatScheme::Create();
    for (int i = 1; i <= 3; ++i) {
        // The index goes into the red channel for fills and into the green one for backgrounds. A
        // colour thus tells which list and which entry it came from.
        scheme->SetFillStyle(i, ThemeSolid(i, 0, 0));
        scheme->SetBackgroundFillStyle(i, ThemeSolid(0, i, 0));
    }
    // A fourth entry is accepted, so the limit is what the scheme holds, not a fixed three. It
    // holds the placeholder, to be replaced by the colour of the reference.
    scheme->SetFillStyle(4, UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromScheme(Color::kPhClr))));
    auto theme = Theme::CreateDefault(false);
    theme->SetFormatScheme(std::move(scheme));
    const Color accent = Color::FromScheme(Color::kAccent2);

    const struct
    {
        int32_t idx;
        Brush::Type type;
        Color color;
    } cases[] = {
        {0, Brush::kEmpty, {}},
        {1000, Brush::kEmpty, {}},
        {2, Brush::kSolid, Color::FromRgb(2, 0, 0)},
        {1002, Brush::kSolid, Color::FromRgb(0, 2, 0)},
        {4, Brush::kSolid, accent}, // the placeholder takes the reference's colour
    };
    for (const auto& c : cases) {
        // Indexes above 1000 select a background fill after 1000 is taken off: 1002 gives
        // background entry 2, colour (0, 2, 0), while 2 gives fill entry 2, colour (2, 0, 0).
        const UniquePtr<Brush> fill = ResolveStyleFill(theme.get(), *StyleRef::Create(c.idx, accent));
        // For 0 and 1000 the result is a real brush of the empty type, not an empty pointer. This
        // keeps "draw nothing" apart from "no such entry".
        ASSERT_FALSE(fill.IsEmpty()) << c.idx;
        EXPECT_EQ(fill->GetType(), c.type) << c.idx;
        // The cast below is unchecked and valid only for a solid brush.
        if (c.type == Brush::kSolid) {
            EXPECT_EQ(static_cast<const SolidBrush&>(*fill).GetColor(), c.color) << c.idx;
        }
    }
    // Entry 5 and background entry 4 were not filled, so these references yield an empty pointer.
    EXPECT_TRUE(ResolveStyleFill(theme.get(), *StyleRef::Create(5, accent)).IsEmpty());
    EXPECT_TRUE(ResolveStyleFill(theme.get(), *StyleRef::Create(1004, accent)).IsEmpty());

    // Effects: the default matrix's shadow colour is no placeholder and stays.
    const UniquePtr<Effects> effects =
        ResolveStyleEffects(GetDefaultTheme().Get(), *StyleRef::Create(2, accent));
    ASSERT_FALSE(effects.IsEmpty());
    EXPECT_EQ(*effects, *GetEffectStyleEffects(GetDefaultTheme().Get(), 2));
    EXPECT_TRUE(ResolveStyleEffects(theme.get(), *StyleRef::Create(0, accent)).IsEmpty());

    // Fonts: 1 major, 2 minor, anything else none.
    const FontScheme* fonts = theme->GetFontScheme(true);
    EXPECT_EQ(ResolveStyleFont(theme.get(), *StyleRef::Create(kFontRefMajor, accent)), fonts->GetMajorFont());
    EXPECT_EQ(ResolveStyleFont(theme.get(), *StyleRef::Create(kFontRefMinor, accent)), fonts->GetMinorFont());
    EXPECT_EQ(ResolveStyleFont(theme.get(), *StyleRef::Create(kFontRefNone, accent)), nullptr);
    EXPECT_EQ(ResolveStyleFont(theme.get(), *StyleRef::Create(3, accent)), nullptr);
}

TEST(Style, EqualityAndOrder)
{
    const Color accent = Color::FromScheme(Color::kAccent1);
    // A negative line number stands for an absent reference, which differs from a reference with
    // index 0.
    const auto make = [&](int fill, int line) {
        return Style::Create(StyleRef::Create(fill, accent),
                             line < 0 ? nullptr : StyleRef::Create(line, accent), StyleRef::Create(0, accent),
                             StyleRef::Create(kFontRefMinor, Color::FromScheme(13)));
    };
    EXPECT_EQ(*make(1, 2), *make(1, 2));
    EXPECT_EQ(Style(*make(1, 2)), *make(1, 2));
    EXPECT_NE(*make(1, 2), *make(1, 3));
    EXPECT_NE(*make(1, 2), *make(1, -1));
    // Fill decides first; an absent reference before a present one.
    EXPECT_LT(*make(1, 9), *make(2, 0));
    EXPECT_LT(*make(1, -1), *make(1, 0));
    EXPECT_FALSE(*make(1, 2) < *make(1, 2));
    // Colours decide after the index.
    Color shaded = accent;
    // Adding a modifier needs an existing list, so one is created first. Changing this copy must
    // leave accent as it was, since the plain style is built from it.
    shaded.SetModifiers(CreateModifierList());
    AddColorModifier(*shaded.GetModifiers(), ColorMod::Shade, 0.2f);
    const auto plain = Style::Create(nullptr, StyleRef::Create(2, accent), nullptr, nullptr);
    const auto dark = Style::Create(nullptr, StyleRef::Create(2, shaded), nullptr, nullptr);
    EXPECT_NE(*plain, *dark);
    // Exactly one direction must hold; the test does not fix which. Two styles that differ but
    // order neither way could not be told apart in a sorted container.
    EXPECT_NE(*plain < *dark, *dark < *plain);

    // Equal styles intern to one value.
    EXPECT_EQ(UniquePtr<Style>::Adopt(make(1, 2)).Get(), UniquePtr<Style>::Adopt(make(1, 2)).Get());
}

TEST_F(ThemeTest, FormatSchemeSettersAndCopies)
{
    auto scheme = FormatScheme::Create();
    scheme->SetFillStyle(2, ThemeSolid(1, 1, 1));
    // An empty brush neither replaces nor removes the entry, so the first one is still found by
    // the next check.
    scheme->SetFillStyle(2, UniquePtr<Brush>()); // ignored
    EXPECT_EQ(*scheme->GetFillStyle(2), *ThemeSolid(1, 1, 1));
    scheme->SetFillStyle(2, ThemeSolid(2, 2, 2));
    EXPECT_EQ(*scheme->GetFillStyle(2), *ThemeSolid(2, 2, 2));
    scheme->SetFillStyle(1, ThemeSolid(3, 3, 3));

    // A copy shares every entry; replacing one in the copy leaves the source.
    const auto copy = FormatScheme::Clone(scheme.get());
    EXPECT_EQ(*copy, *scheme);
    // The same address, not just an equal brush: copying the scheme takes over the interned
    // entries.
    EXPECT_EQ(copy->GetFillStyle(1).Get(), scheme->GetFillStyle(1).Get());
    copy->SetFillStyle(2, ThemeSolid(4, 4, 4));
    EXPECT_EQ(*scheme->GetFillStyle(2), *ThemeSolid(2, 2, 2));
    // Replacing entry 2 in the copy must not disturb the sharing of entry 1.
    EXPECT_EQ(copy->GetFillStyle(1).Get(), scheme->GetFillStyle(1).Get());
    EXPECT_NE(*copy, *scheme);

    // Same entries under other keys differ.
    auto moved = FormatScheme::Create();
    moved->SetFillStyle(1, ThemeSolid(3, 3, 3));
    // The source has this brush under 2. Both schemes hold the same two brushes, so only the key
    // can make them unequal.
    moved->SetFillStyle(3, ThemeSolid(2, 2, 2));
    EXPECT_NE(*moved, *scheme);
    EXPECT_EQ(FormatScheme::Clone(nullptr), nullptr);
}

TEST_F(ThemeTest, ThemeOverrideCopiesAreDeep)
{
    auto source = ThemeOverride::Create();
    source->SetColorScheme(ColorScheme::CreateDefault());
    source->SetFormatScheme(CreateDefaultFormatScheme());
    const auto copy = ThemeOverride::Clone(source.get());
    ASSERT_NE(copy->GetColorScheme(), nullptr);
    ASSERT_NE(copy->GetFormatScheme(), nullptr);
    // A scheme that was not set stays null in the copy and is not filled with a default.
    EXPECT_EQ(copy->GetFontScheme(), nullptr);
    // Different addresses with equal content: the schemes themselves are duplicated, unlike the
    // entries compared further down.
    EXPECT_NE(copy->GetColorScheme(), source->GetColorScheme());
    EXPECT_EQ(*copy->GetColorScheme(), *source->GetColorScheme());
    EXPECT_NE(copy->GetFormatScheme(), source->GetFormatScheme());
    // The matrix entries are interned values: shared, not copied.
    EXPECT_EQ(copy->GetFormatScheme()->GetFillStyle(1).Get(),
              source->GetFormatScheme()->GetFillStyle(1).Get());
    EXPECT_EQ(ThemeOverride::Clone(nullptr), nullptr);
}

TEST_F(ThemeTest, ColoursResolveThroughTheChain)
{
    // A theme without colours of its own draws with the default theme's.
    auto theme = Theme::CreateWithParent(ThemeShare(Theme::CreateDefault(false)), false);
    const ColorMap map; // bg1 -> lt1, tx2 -> dk2 ...
    // The theme and its parent both lack colours, so the inheriting lookup passes them and
    // delivers the default scheme.
    const SchemeColorContext context(theme->GetColorScheme(true), &map);
    const struct
    {
        int index;
        DWORD argb;
    } cases[] = {{Color::kAccent1, 0xFF315F97}, {Color::kTx2, 0xFF1C3D62}, {Color::kFolHlink, 0xFF800080}};
    // For example, tx2 maps to dk2, which the default scheme holds as 1C 3D 62; resolved with full
    // opacity this gives FF1C3D62.
    for (const auto& c : cases)
        EXPECT_EQ(Color::FromScheme(c.index).Resolve(&context, kColorOutputAsIs).ToArgb(), c.argb) << c.index;
    // The default lt1 follows the system window colour, so the expected value is read at run time.
    // A COLORREF stores red in the lowest byte, so it is taken apart and rebuilt before the
    // comparison.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(
        Color::FromScheme(Color::kBg1).Resolve(&context, kColorOutputAsIs).ToArgb(),
        Render::ResolvedColor::FromRgb(GetRValue(window), GetGValue(window), GetBValue(window)).ToArgb());

    // Its own scheme wins; an index it lacks is no colour.
    theme->SetColorScheme(SchemeWithAccent(7));
    const SchemeColorContext own(theme->GetColorScheme(true), nullptr);
    EXPECT_EQ(Color::FromScheme(Color::kAccent1).Resolve(&own, kColorOutputAsIs).ToArgb(), 0xFF070000u);
    // Inheritance works on whole schemes, not on single colours. Once the theme has a scheme, a
    // gap in it is not filled from the default theme.
    EXPECT_FALSE(own.HasColor(Color::kAccent2));
}

TEST_F(ThemeTest, DefaultMatrix)
{
    const FormatScheme* matrix = GetDefaultTheme()->GetFormatScheme(false);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetFillStyles().size(), 3u);
    EXPECT_EQ(matrix->GetBackgroundFillStyles().size(), 3u);
    EXPECT_EQ(matrix->GetLineStyles().size(), 3u);
    EXPECT_EQ(matrix->GetEffectStyles().size(), 3u);
    // Building the default matrix again gives an equal one, so the engine's copy has not been
    // altered.
    EXPECT_EQ(*matrix, *CreateDefaultFormatScheme());

    const Color placeholder = Color::FromScheme(Color::kPhClr);
    EXPECT_EQ(*matrix->GetFillStyle(1), *SolidBrush::Create(placeholder));
    EXPECT_EQ(*matrix->GetBackgroundFillStyle(1), *SolidBrush::Create(placeholder));

    // Fill 2: linear at 270 degrees, scaled; its middle stop a tinted placeholder.
    const auto& fill2 = static_cast<const GradientBrush&>(*matrix->GetFillStyle(2));
    EXPECT_EQ(fill2.GetStyle(), GradientBrush::kLinear);
    EXPECT_EQ(fill2.GetAngle().Value(), 270.0f);
    EXPECT_TRUE(fill2.IsScaled());
    EXPECT_TRUE(fill2.GetRotateWithShape());
    ASSERT_EQ(fill2.GetStops().GetCount(), 3u);
    // Stops count from 0, unlike the matrix entries, so 1 is the middle one of three.
    const GradientStop* middle = fill2.GetStops().GetStop(1);
    EXPECT_FLOAT_EQ(middle->position, 0.35f);
    EXPECT_EQ(middle->color.GetIndex(), Color::kPhClr);
    ASSERT_NE(middle->color.GetModifiers(), nullptr);
    // The list is compared in order: the tint comes before the saturation change.
    EXPECT_EQ(*middle->color.GetModifiers(),
              (ColorModifierList{{ColorMod::Tint, 0.37f}, {ColorMod::SatMod, 3.0f}}));
    EXPECT_FALSE(static_cast<const GradientBrush&>(*matrix->GetFillStyle(3)).IsScaled());

    // Background fill 2: circular from a focus rectangle reaching outside the shape.
    const auto& background2 = static_cast<const GradientBrush&>(*matrix->GetBackgroundFillStyle(2));
    EXPECT_EQ(background2.GetStyle(), GradientBrush::kCircle);
    EXPECT_FLOAT_EQ(background2.GetFillToRect().top, -0.8f);
    EXPECT_FLOAT_EQ(background2.GetFillToRect().bottom, 1.8f);
    EXPECT_EQ(background2.GetStops().GetStop(1)->color.GetModifiers()->size(), 3u);

    // Lines: 1, 1.5 and 3 points at 914400 units per inch.
    const float widths[] = {12700.0f, 19050.0f, 38100.0f};
    for (int i = 1; i <= 3; ++i) {
        const UniquePtr<Pen> line = matrix->GetLineStyle(i);
        ASSERT_FALSE(line.IsEmpty()) << i;
        // The widths array starts at 0 while line styles start at 1, hence the shift by one.
        EXPECT_FLOAT_EQ(line->GetWidth(), widths[i - 1]) << i;
        EXPECT_EQ(line->GetCapStyle(), Render::CapFlat);
        EXPECT_EQ(line->GetDashStyle(), Render::DashSolid);
        EXPECT_EQ(*line->GetBrush(), *SolidBrush::Create(placeholder));
    }
    // Every list has no index 4.
    EXPECT_TRUE(matrix->GetFillStyle(4).IsEmpty());
    EXPECT_TRUE(matrix->GetBackgroundFillStyle(4).IsEmpty());
    EXPECT_TRUE(matrix->GetLineStyle(4).IsEmpty());
    EXPECT_TRUE(matrix->GetEffectStyle(4).IsEmpty());
    // Index 0 is no entry either, here asked through the theme instead of the matrix.
    EXPECT_TRUE(GetLineStyle(GetDefaultTheme().Get(), 0).IsEmpty());
}

TEST_F(ThemeTest, LineReferences)
{
    const Theme* theme = GetDefaultTheme().Get();
    const Color accent = Color::FromScheme(Color::kAccent3);
    // Both numbers mean "no line", as they mean "no fill" for fills.
    for (int32_t none : {0, 1000}) {
        const UniquePtr<Pen> line = ResolveStyleLine(theme, *StyleRef::Create(none, accent));
        ASSERT_FALSE(line.IsEmpty()) << none;
        // The result is a usable pen whose brush draws nothing, not an empty pointer.
        EXPECT_EQ(line->GetBrush()->GetType(), Brush::kEmpty) << none;
        // 914400 / 36 is 25400 units, or 2 points. This width comes with the pen for "no line" and
        // matches none of the three matrix lines.
        EXPECT_FLOAT_EQ(line->GetWidth(), 914400.0f / 36) << none;
    }
    const UniquePtr<Pen> line = ResolveStyleLine(theme, *StyleRef::Create(2, accent));
    ASSERT_FALSE(line.IsEmpty());
    EXPECT_FLOAT_EQ(line->GetWidth(), 19050.0f);
    // The matrix line is drawn with the placeholder. Resolving swaps in the accent of the
    // reference and keeps the width of 1.5 points.
    EXPECT_EQ(*line->GetBrush(), *SolidBrush::Create(accent));
    // A number without an entry gives an empty pointer, in contrast to the pen returned for 0 and
    // 1000.
    EXPECT_TRUE(ResolveStyleLine(theme, *StyleRef::Create(4, accent)).IsEmpty());

    // Gradient fills take the reference's colour in every stop.
    const UniquePtr<Brush> fill = ResolveStyleFill(theme, *StyleRef::Create(1003, accent));
    const auto& gradient = static_cast<const GradientBrush&>(*fill);
    ASSERT_EQ(gradient.GetStops().GetCount(), 2u);
    EXPECT_EQ(gradient.GetStops().GetStop(0)->color.GetIndex(), Color::kAccent3);
}

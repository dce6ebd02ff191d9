/*
 * Drives the shape UI engine singleton and the free preset makers and compares what they return
 * with written-out tables. The gallery tests ask by index for shadows, reflections, glows, soft
 * edges, hatches and artistic effects and read the values back out of each effect's property bag.
 * The scheme and texture tests first set up folders, loaders or string modules, because the engine
 * picks these up when a gallery or the texture library is made. The engine outlives each test, so
 * the fixtures release it around their tests to keep one test's galleries out of the next.
 */
#include "shape/editor/shapeuiengine.h"

#include "shape/editor/editorengine.h"

#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/processobject.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "shape/core/degree.h"
#include "shape/core/rectalignstyle.h"
#include "shape/form/formbag.h"
#include "shape/form/formsloader.h"
#include "shape/form/shapeengine.h"
#include "shape/render/rendercolor.h"
#include "shape/style/art.h"
#include "shape/style/brush.h"
#include "shape/style/effect.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/gradientstops.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/solidbrush.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace Qel::Shape {
namespace {

namespace Key = EffectKey;
using Util::Degree;

// Document units of typographic points at the default resolution.
constexpr float Pt(float points)
{
    // 914400 units make an inch and 72 points do too, so a point is 12700 units and Pt(6) gives
    // 76200.
    return 914400.0f * points / 72.0f;
}

// The colour comes in by value, so the caller's own colour variable can be used again for another
// expectation.
Color WithMods(Color color, std::initializer_list<ColorModifier> mods)
{
    // A new list replaces any modifiers the argument carried; the result holds just those in mods.
    color.SetModifiers(CreateModifierList());
    // Modifiers go in one by one in the order given, which the expectations below write in the
    // order the makers are expected to apply them.
    for (const ColorModifier& m : mods)
        AddColorModifier(*color.GetModifiers(), m.id, m.value);
    return color;
}

// The key must hold a float. Angles are stored as Degree and have their own reader below.
float F(const Memory::SharePtr<Effect>& e, LONG key)
{
    return e->GetBag()->GetValue<float>(key);
}
float Angle(const Memory::SharePtr<Effect>& e, LONG key)
{
    return e->GetBag()->GetValue<Degree>(key).Value();
}
// The alignment is stored as an enum value and widened to int32_t so that the tables can list
// plain numbers.
int32_t Align(const Memory::SharePtr<Effect>& e)
{
    return e->GetBag()->GetValue<Render::RectAlignStyle>(Key::Alignment);
}

// Release empties the engine but keeps the object, so the reference taken here stays usable after
// it, as the scheme test shows when it queries the engine once more after releasing it.
class ShapeUIGalleries : public ::testing::Test
{
protected:
    void TearDown() override { ShapeUIEngine::Instance()->Release(); }
    ShapeUIEngine& ui = *ShapeUIEngine::Instance();
};

// Colour schemes of a folder, each file a scheme of its own name (the
// folder's name and the loads counted).
class FakeColorSchemes final : public UI::ColorSchemesLoader
{
public:
    // Nothing is read from disk, so a colour folder need not exist. The folder string becomes the
    // first scheme's name, which lets the test see which folder a gallery asked for.
    void Load(const CQelStringW& folder) override
    {
        ++loads;
        // One loader serves both folders of the gallery, so each load starts from an empty list;
        // otherwise the second folder would show four items instead of two.
        entries.clear();
        auto scheme = ColorScheme::CreateDefault();
        scheme->SetName(folder);
        entries.push_back({folder + u"/one.xml", Memory::SharePtr<ColorScheme>::Adopt(std::move(scheme))});
        // A scheme without a name is named by its file.
        entries.push_back(
            {folder + u"/Unnamed.xml", Memory::SharePtr<ColorScheme>::Adopt(ColorScheme::CreateDefault())});
    }
    bool Save(const ColorScheme&, const CQelStringW&) override { return false; }
    int GetCount() const override { return int(entries.size()); }
    // at() throws on an index outside the list, so a gallery that runs past GetCount fails the
    // test instead of reading stray memory.
    UI::SchemeEntry<ColorScheme> GetAt(int index) const override { return entries.at(size_t(index)); }
    CQelStringW GetNewName(const CQelStringW&, const CQelStringW& base) const override { return base; }

    std::vector<UI::SchemeEntry<ColorScheme>> entries;
    int loads = 0;
};

class FakeFormatScheme final : public UI::FormatSchemeLoader
{
public:
    std::unique_ptr<FormatScheme> Load(const CQelStringW& path) override
    {
        // Counted before the path is looked at, so a file that yields no scheme still counts as a
        // load: three files give 3 although two items appear.
        ++loads;
        return path.Find(u"broken") >= 0 ? nullptr : CreateDefaultFormatScheme();
    }
    int loads = 0;
};

// The scheme galleries read the shared and the user's theme folders through
// the editor engine's loaders: the colour gallery while it is marked for
// reload (made so, and marked again when the theme material may have
// changed), the effect gallery (theme files in name order, a file that gives
// no scheme left out) whenever it is empty; a gallery without a loader is
// not made.
TEST_F(ShapeUIGalleries, IsTheProcessObjectOfItsName)
{
    // The lookup by name and Instance() must give the same object, or code that finds the engine
    // through the registry would work on another one.
    EXPECT_EQ(QelGetProcessObject(u"Qel_UI_Engine"), &ui);
    EXPECT_EQ(ShapeUIEngine::Instance(), &ui);
}

TEST_F(ShapeUIGalleries, SchemeGalleriesReadTheirFoldersWhenMarked)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("schemes-" + std::to_string(::getpid()));
    // The user's folder is not created, which later stands for a missing second folder in the
    // effect gallery.
    std::filesystem::create_directories(folder / "shared" / "Effects");
    // Written as b, a, broken, so that the order a, b expected later has to come from sorting and
    // not from the order of creation.
    std::ofstream(folder / "shared" / "Effects" / "b.eftx") << "b";
    std::ofstream(folder / "shared" / "Effects" / "a.eftx") << "a";
    std::ofstream(folder / "shared" / "Effects" / "broken.eftx") << "?";
    // The shared path ends in a slash and the user path does not. The folder checks below expect
    // exactly one separator in both cases.
    const CQelStringW shared(QelUtf8ToUtf16((folder / "shared").string() + "/").c_str());
    const CQelStringW user(QelUtf8ToUtf16((folder / "user").string()).c_str());

    auto colors = Memory::SharePtr<UI::ColorSchemesLoader>::Adopt(std::make_unique<FakeColorSchemes>());
    auto formats = Memory::SharePtr<UI::FormatSchemeLoader>::Adopt(std::make_unique<FakeFormatScheme>());
    // The counters are reached through the shared objects, which the two local pointers keep alive
    // until the test ends, even after the engine's loaders are put back.
    auto& colorLoads = static_cast<FakeColorSchemes&>(*colors).loads;
    auto& formatLoads = static_cast<FakeFormatScheme&>(*formats).loads;
    // The loaders belong to the process-wide editor engine, so the ones found here are put back as
    // soon as the galleries have been made.
    const GalleryLoaders kept = EditorEngine::Instance()->GetGalleryLoaders();
    // The two empty places leave the font gallery without a loader, which is why it is expected to
    // be null below.
    EditorEngine::Instance()->SetGalleryLoaders({formats, {}, colors, {}});
    // Nothing is made before the shape engine runs.
    ShapeEngine& shapes = *ShapeEngine::Instance();
    // The state found here decides at the end whether the shape engine is shut down again, so
    // later tests find it running or stopped as before.
    const bool wasRunning = shapes.initialised;
    if (wasRunning) shapes.Uninitialize();
    ui.Initialize(CQelStringW(), nullptr, shared, user);
    // The first Initialize finds the shape engine stopped and must leave the UI engine untouched.
    // The identical call after shapes.Initialize is the one that succeeds.
    EXPECT_FALSE(ui.IsInitialized());
    EXPECT_EQ(ui.GetColorSchemeGallery(), nullptr);
    // The resolution passed is the 914400 that Pt assumes, so the units agree with the other
    // tables.
    shapes.Initialize(Memory::SharePtr<FormsLoader>(), 914400.0f, CQelStringW(u"/nowhere"), nullptr);
    ui.Initialize(CQelStringW(), nullptr, shared, user);
    // The galleries are loaded after this line and still reach the fakes, so they must have taken
    // their loaders during Initialize.
    EditorEngine::Instance()->SetGalleryLoaders(kept);
    EXPECT_TRUE(ui.IsInitialized());

    EXPECT_EQ(ui.GetFontSchemeGallery(), nullptr);
    // These pointers are good until the engine is released further down and are not used past that
    // point.
    UI::ColorSchemeGallery* colorGallery = ui.GetColorSchemeGallery();
    UI::EffectSchemeGallery* effects = ui.GetEffectSchemeGallery();
    ASSERT_NE(colorGallery, nullptr);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(colorGallery->GetFirstFolder(), shared + u"Colors");
    EXPECT_EQ(colorGallery->GetSecondFolder(), user + u"/Colors");
    EXPECT_EQ(effects->GetSecondFolder(), user + u"/Effects");

    // A new gallery starts out marked. Load clears the mark, and the second Load below finds
    // nothing to do, so the count stays at 2.
    EXPECT_TRUE(colorGallery->NeedsReload());
    colorGallery->Load();
    EXPECT_FALSE(colorGallery->NeedsReload());
    ASSERT_EQ(colorGallery->GetFirstItems().size(), 2u);
    // The scheme's own name wins over the file name one.xml. The next item has no name and falls
    // back to its file name without the extension.
    EXPECT_EQ(colorGallery->GetFirstItems()[0].name, shared + u"Colors");
    EXPECT_EQ(colorGallery->GetFirstItems()[1].name, CQelStringW(u"Unnamed"));
    EXPECT_EQ(colorGallery->GetSecondItems().size(), 2u);
    colorGallery->Load();
    EXPECT_EQ(colorLoads, 2); // once a folder

    // Three files are tried and two become items, since broken.eftx gives no scheme. The first
    // list is sorted by file name.
    effects->Load();
    ASSERT_EQ(effects->GetFirstItems().size(), 2u);
    EXPECT_EQ(effects->GetFirstItems()[0].name, CQelStringW(u"a"));
    EXPECT_EQ(effects->GetFirstItems()[1].name, CQelStringW(u"b"));
    EXPECT_TRUE(effects->GetSecondItems().empty()); // no such folder
    // The gallery already has items, so this call reads nothing and the count of three loads from
    // the first pass stands.
    effects->Load();
    EXPECT_EQ(formatLoads, 3);

    // Marking works differently on the two galleries: the colour gallery keeps a flag, while the
    // effect gallery is emptied, and being empty is what makes its next Load read the three files
    // again, 3 + 3 = 6.
    ui.MarkSchemeGalleriesForReload();
    EXPECT_TRUE(colorGallery->NeedsReload());
    EXPECT_TRUE(effects->GetFirstItems().empty());
    effects->Load();
    EXPECT_EQ(formatLoads, 6);
    ui.Release();
    EXPECT_FALSE(ui.IsInitialized());
    EXPECT_EQ(ui.GetColorSchemeGallery(), nullptr);
    // Runs after the UI engine is released, so no gallery is left when the shape engine stops.
    if (!wasRunning) shapes.Uninitialize();
    std::filesystem::remove_all(folder);
}

// Group 0 holds outer shadows, group 1 inner ones and group 2 outer shadows that are squeezed and
// skewed. Selected rows, not the whole table, are compared.
TEST_F(ShapeUIGalleries, ShadowTable)
{
    struct Row
    {
        // The index counts within its group, so the same index means different shadows in
        // different groups.
        int index, group;
        int32_t type;
        float direction, distance, blur;
        float scaleX, scaleY, skewX;
        // Inner shadows carry -1 here as a filler; the loop leaves before the alignment is
        // compared.
        int32_t alignment;
    };
    // Entry 4 sits in the middle of groups 0 and 1 and has no distance, so its shadow shows by
    // blur alone or, in group 0, by a scale of 1.04. A negative vertical scale in group 2 turns
    // the shadow over.
    const Row rows[] = {
        {0, 0, EffectType::OuterShadow, 45, Pt(6), Pt(6), 1, 1, 0, 4},
        {4, 0, EffectType::OuterShadow, 0, 0, Pt(6), 1.04f, 1.04f, 0, 4},
        {8, 0, EffectType::OuterShadow, 225, Pt(6), Pt(6), 1, 1, 0, 4},
        {0, 1, EffectType::InnerShadow, 225, Pt(6), Pt(6), 1, 1, 0, -1},
        {4, 1, EffectType::InnerShadow, 0, 0, Pt(12), 1, 1, 0, -1},
        {8, 1, EffectType::InnerShadow, 45, Pt(6), Pt(6), 1, 1, 0, -1},
        {0, 2, EffectType::OuterShadow, 225, 0, Pt(6), 1, 0.25f, 25, 8},
        {1, 2, EffectType::OuterShadow, 315, 0, Pt(6), 1, 0.25f, 335, 6},
        {3, 2, EffectType::OuterShadow, 45, 0, Pt(6), 1, -0.25f, 335, 6},
        {4, 2, EffectType::OuterShadow, 90, Pt(25), Pt(6), 1, -0.25f, 0, 7},
        {3, 5, EffectType::OuterShadow, 45, Pt(6), Pt(6), 1, 1, 0, 4}, // any other group: entry 0
    };
    // One colour serves every row: black at half opacity, whatever the group.
    const Color black = WithMods(Color::FromRgb(0, 0, 0), {{ColorMod::Alpha, 0.5f}});
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.index << "/" << r.group);
        const Memory::SharePtr<Effect> s = ui.GetShadow(r.index, r.group);
        ASSERT_EQ(s->GetType(), r.type);
        EXPECT_EQ(s->GetBag()->GetValue<Color>(Key::ShadowColor), black);
        EXPECT_FLOAT_EQ(F(s, Key::BlurRadius), r.blur);
        EXPECT_FLOAT_EQ(Angle(s, Key::Direction), r.direction);
        EXPECT_FLOAT_EQ(F(s, Key::Distance), r.distance);
        // Scale, skew, alignment and the rotate flag are compared for outer shadows alone.
        if (r.type != EffectType::OuterShadow) continue;
        EXPECT_FLOAT_EQ(F(s, Key::ScaleX), r.scaleX);
        EXPECT_FLOAT_EQ(F(s, Key::ScaleY), r.scaleY);
        EXPECT_FLOAT_EQ(Angle(s, Key::SkewX), r.skewX);
        EXPECT_EQ(Align(s), r.alignment);
        EXPECT_FALSE(s->GetBag()->GetValue<bool>(Key::RotateWithShape));
    }
    // The default resolution's 6 pt blur.
    EXPECT_FLOAT_EQ(F(ui.GetShadow(0, 0), Key::BlurRadius), 76200.0f);
    // Group 2 ends at index 4, so 5 gives an empty pointer. An unknown group behaves differently:
    // index 3 of group 5 yields the first outer shadow.
    EXPECT_TRUE(ui.GetShadow(5, 2).IsEmpty());
    EXPECT_TRUE(ui.GetShadow(-1, 0).IsEmpty());
}

// Each table is walked to its last entry and one index past it, where an empty pointer is
// expected.
TEST_F(ShapeUIGalleries, ReflectionGlowAndSoftEdgeTables)
{
    const float ends[5] = {0.35f, 0.5f, 0.75f, 1.0f, 1.0f};
    // The fifteen reflections are three distances times five extents. For n = 7, 7 % 5 = 2 picks
    // the end position 0.75 and 7 / 5 = 1 picks a distance of 4 pt.
    for (int n = 0; n < 15; ++n) {
        SCOPED_TRACE(n);
        const Memory::SharePtr<Effect> r = ui.GetReflection(n);
        // Half a point in document units: 6350 of the 12700 that make one point.
        EXPECT_FLOAT_EQ(F(r, Key::BlurRadius), 6350.0f);
        EXPECT_FLOAT_EQ(F(r, Key::StartAlpha), 0.5f);
        // The last extent of each distance keeps the starting opacity of 0.5 to its end, so it
        // does not fade; the others run down to 0.003.
        EXPECT_FLOAT_EQ(F(r, Key::EndAlpha), n % 5 == 4 ? 0.5f : 0.003f);
        EXPECT_FLOAT_EQ(F(r, Key::EndPosition), ends[n % 5]);
        EXPECT_FLOAT_EQ(F(r, Key::Distance), Pt(4.0f * float(n / 5)));
        EXPECT_FLOAT_EQ(Angle(r, Key::Direction), 90.0f);
        // A vertical scale of -1 mirrors the shape at full height.
        EXPECT_FLOAT_EQ(F(r, Key::ScaleY), -1.0f);
        EXPECT_EQ(Align(r), 6);
        EXPECT_FALSE(r->GetBag()->GetValue<bool>(Key::RotateWithShape));
    }
    EXPECT_TRUE(ui.GetReflection(15).IsEmpty());

    const struct
    {
        int index;
        int32_t scheme;
        // The samples fit six accent colours to a radius: index 7 is 7 % 6 = 1, accent 2, in row 7
        // / 6 = 1, which is 10 pt. Index 17 is the last, accent 6 at 15 pt.
        float radius;
    } glows[] = {{0, Color::kAccent1, Pt(5)}, {7, Color::kAccent2, Pt(10)}, {17, Color::kAccent6, Pt(15)}};
    for (const auto& g : glows) {
        const Memory::SharePtr<Effect> glow = ui.GetGlow(g.index);
        EXPECT_EQ(
            glow->GetBag()->GetValue<Color>(Key::GlowColor),
            WithMods(Color::FromScheme(g.scheme), {{ColorMod::SatMod, 1.75f}, {ColorMod::Alpha, 0.5f}}));
        EXPECT_FLOAT_EQ(F(glow, Key::GlowRadius), g.radius);
    }
    EXPECT_TRUE(ui.GetGlow(18).IsEmpty());

    // Radii in points; the position in this array is the gallery index.
    const float edges[6] = {1, 3, 5, 10, 20, 30};
    for (int n = 0; n < 6; ++n)
        EXPECT_FLOAT_EQ(F(ui.GetSoftEdge(n), Key::SoftEdgeRadius), Pt(edges[n]));
    EXPECT_TRUE(ui.GetSoftEdge(6).IsEmpty());
}

TEST_F(ShapeUIGalleries, HatchFillsAndArtisticEffects)
{
    // First, middle and last of the 48 hatches. The gallery index is also the hatch style number.
    for (int n : {0, 23, 47}) {
        const Memory::UniquePtr<Brush> fill = ui.GetHatchFill(n);
        // The cast is unchecked and relies on this gallery returning hatch brushes.
        const auto& hatch = static_cast<const HatchBrush&>(*fill);
        EXPECT_EQ(hatch.GetStyle(), n);
        EXPECT_EQ(hatch.GetForeground(), Color::FromScheme(Color::kAccent1));
        EXPECT_EQ(hatch.GetBackground(), Color::FromScheme(Color::kBg1));
    }
    // Both temporaries live until the comparison is done, so equal addresses mean that one kept
    // brush is handed out twice. Artistic effects below are the opposite case.
    EXPECT_EQ(ui.GetHatchFill(5).Get(), ui.GetHatchFill(5).Get());
    EXPECT_TRUE(ui.GetHatchFill(48).IsEmpty());

    // Style, then its parameters; 947 (transparency) is 0 for every style but 3.
    const struct
    {
        int style;
        std::vector<std::pair<LONG, uint32_t>> values;
        // The angle has its own column because it is stored as a Degree and cannot be read as the
        // uint32_t of the other parameters.
        float angle;
    } arts[] = {
        {0, {{948, 3}}, 0},    {1, {{949, 2}}, 0},           {2, {{950, 5}, {951, 40}}, 0},
        {3, {{952, 10}}, 0},   {4, {{953, 4}, {954, 2}}, 0}, {5, {{955, 40}}, 0},
        {6, {{956, 34}}, 0},   {7, {{957, 3}}, 0},           {8, {{958, 3}}, 0},
        {9, {{959, 10}}, 45},  {10, {{961, 10}}, 0},         {11, {{962, 6}, {963, 50}}, 0},
        {12, {{964, 10}}, 45}, {13, {{966, 2}}, 0},          {14, {{967, 5}, {968, 10}}, 0},
    };
    for (const auto& a : arts) {
        SCOPED_TRACE(a.style);
        const Memory::SharePtr<Effect> art = ui.GetArtisticEffect(a.style);
        EXPECT_EQ(art->GetBag()->GetValue<Art::Style>(Key::ArtStyle), a.style);
        for (const auto& [key, value] : a.values)
            EXPECT_EQ(art->GetBag()->GetValue<uint32_t>(key), value) << key;
        if (a.style != 3) {
            EXPECT_FLOAT_EQ(F(art, Key::ArtTransparency), 0.0f);
        }
        // Styles 9 and 12 are the two with an angle, kept under keys 960 and 965, the numbers
        // skipped in the table above.
        if (a.style == 9 || a.style == 12) {
            EXPECT_FLOAT_EQ(Angle(art, a.style == 9 ? 960 : 965), a.angle);
        }
    }
    // Each request is a copy of its own.
    EXPECT_NE(ui.GetArtisticEffect(2).Get(), ui.GetArtisticEffect(2).Get());
    EXPECT_TRUE(ui.GetArtisticEffect(15).IsEmpty());
}

// Builds what the makers expect of a shape: a bag whose Fill entry is itself a bag with the
// brush's properties, set explicitly.
Property::PropertyBagPtr ShapeBagWithFill(const Brush& brush)
{
    Property::PropertyBagPtr fill = Property::PropertyBag::CreateShared(true);
    brush.ExportProperties(fill);
    Property::PropertyBagPtr bag = Property::PropertyBag::CreateShared(true);
    bag->SetValue<Property::PropertyBagPtr>(FormBagKey::Fill, fill, Property::PropertyStateExplicit);
    return bag;
}

// Covers the three sources of stops: a solid fill's colour, accent1 when the bag has no fill, and
// a gradient fill's own stops. The variant index decides the style, angle and rectangles in each
// case.
TEST(ShapeUIMakers, GradientVariationsTakeTheShapesFill)
{
    // A solid sRGB fill gives two stops of its colour with the light pair.
    Color red = WithMods(Color::FromRgb(200, 0, 0), {{ColorMod::LumMod, 0.5f}});
    // The fill's colour carries a LumMod of 0.5 that is absent from both expected stops, so the
    // light pair replaces the fill's modifiers instead of adding to them.
    const std::unique_ptr<SolidBrush> solid = SolidBrush::Create(red);
    const Property::PropertyBagPtr solidBag = ShapeBagWithFill(*solid);
    const std::unique_ptr<GradientBrush> light = MakeGradientVariation(18, true, solidBag); // 18 counts as 0
    ASSERT_TRUE(light);
    EXPECT_EQ(light->GetStyle(), GradientBrush::kLinear);
    EXPECT_FLOAT_EQ(light->GetAngle().Value(), 45.0f);
    EXPECT_TRUE(light->IsScaled());
    ASSERT_EQ(light->GetStops().GetCount(), 2u);
    // The tint falls from 0.7 at the first stop to 0.2 at the second while the saturation factor
    // stays the same.
    EXPECT_EQ(light->GetStops().GetStop(0)->color,
              WithMods(Color::FromRgb(200, 0, 0), {{ColorMod::Tint, 0.7f}, {ColorMod::SatMod, 1.7f}}));
    EXPECT_EQ(light->GetStops().GetStop(1)->color,
              WithMods(Color::FromRgb(200, 0, 0), {{ColorMod::Tint, 0.2f}, {ColorMod::SatMod, 1.7f}}));

    // Without a usable fill the stops are accent1 with the dark pair.
    const std::unique_ptr<GradientStops> dark =
        MakeVariationStops(false, Property::PropertyBag::CreateShared(true));
    // The empty shape bag triggers the fallback. The dark pair uses Shade where the light one uses
    // Tint.
    EXPECT_EQ(dark->GetStop(0)->color, WithMods(Color::FromScheme(Color::kAccent1),
                                                {{ColorMod::Shade, 0.2f}, {ColorMod::SatMod, 1.25f}}));
    EXPECT_FLOAT_EQ(dark->GetStop(1)->position, 1.0f);

    // A gradient fill keeps its stops; the rest comes from the variant.
    GradientStops stops;
    // Three stops with the middle one off centre at 0.4 cannot be mistaken for a generated pair,
    // which has two.
    stops.Add(GradientStop::Create(Color::FromRgb(1, 2, 3), 0.0f));
    stops.Add(GradientStop::Create(Color::FromRgb(4, 5, 6), 0.4f));
    stops.Add(GradientStop::Create(Color::FromRgb(7, 8, 9), 1.0f));
    const std::unique_ptr<GradientBrush> own =
        GradientBrush::Create(stops, Degree(10), Render::OffsetRect{}, Render::OffsetRect{});
    // The source is given an angle of 10 degrees and empty rectangles. The circle style and the
    // rectangles checked below therefore have to come from variant 9.
    const std::unique_ptr<GradientBrush> path = MakeGradientVariation(9, false, ShapeBagWithFill(*own));
    EXPECT_EQ(path->GetStops().GetCount(), 3u);
    EXPECT_EQ(path->GetStops().GetStop(1)->color, Color::FromRgb(4, 5, 6));
    EXPECT_EQ(path->GetStyle(), GradientBrush::kCircle);
    // In this variant each tile offset is one less than the fill offset of the same side: left 0
    // gives -1 and top 1 gives 0.
    const Render::OffsetRect fillTo = path->GetFillToRect();
    const Render::OffsetRect tile = path->GetTileRect();
    EXPECT_EQ((std::array<float, 4>{fillTo.left, fillTo.top, fillTo.right, fillTo.bottom}),
              (std::array<float, 4>{0, 1, 1, 0}));
    EXPECT_EQ((std::array<float, 4>{tile.left, tile.top, tile.right, tile.bottom}),
              (std::array<float, 4>{-1, 0, 0, -1}));
    EXPECT_TRUE(path->GetRotateWithShape());

    // 17 is the last index before the numbering falls back to 0, as 18 did above. Its fill offset
    // is 0.5 and its tile is not shifted on the right.
    const std::unique_ptr<GradientBrush> centre = MakeGradientVariation(17, false, solidBag);
    EXPECT_EQ(centre->GetStyle(), GradientBrush::kRectangle);
    EXPECT_FLOAT_EQ(centre->GetFillToRect().left, 0.5f);
    EXPECT_FLOAT_EQ(centre->GetTileRect().right, 0.0f);
}

TEST(ShapeUIMakers, LineWidthsArrowEndsAndRecolouringPairs)
{
    // Nine preset widths in points, followed by the 2 pt that index 9, just past them, falls back
    // to. A negative index gets the same width.
    const float widths[] = {0.25f, 0.5f, 0.75f, 1, 1.5f, 2.25f, 3, 4.5f, 6, 2};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(PresetLineWidth(i), Pt(widths[i])) << i;
    EXPECT_FLOAT_EQ(PresetLineWidth(-1), Pt(2));

    // The second and fourth numbers stay 4 in these cases; the index changes the first and third.
    // Index 11 lies past the last preset tried and gives 0 for both.
    EXPECT_EQ(PresetArrowEnds(1), (std::array<int32_t, 4>{0, 4, 2, 4}));
    EXPECT_EQ(PresetArrowEnds(8), (std::array<int32_t, 4>{5, 4, 1, 4}));
    EXPECT_EQ(PresetArrowEnds(10), (std::array<int32_t, 4>{5, 4, 5, 4}));
    EXPECT_EQ(PresetArrowEnds(11), (std::array<int32_t, 4>{0, 4, 0, 4}));

    const Color black = Color::FromPreset(7);
    // Dark variants pair black with a tinted, strongly saturated scheme colour. Index 14 does so
    // with the second text colour and index 6 with accent 6.
    const auto tx2 = PresetDuotoneColors(14);
    EXPECT_EQ(tx2.first, black);
    EXPECT_EQ(tx2.second,
              WithMods(Color::FromScheme(Color::kTx2), {{ColorMod::Tint, 0.45f}, {ColorMod::SatMod, 4.0f}}));
    EXPECT_EQ(PresetDuotoneColors(6).second, WithMods(Color::FromScheme(Color::kAccent6),
                                                      {{ColorMod::Tint, 0.45f}, {ColorMod::SatMod, 4.0f}}));
    // Light variants turn the pair round: the shaded scheme colour comes first and a fixed preset
    // colour second.
    const auto bg2 = PresetDuotoneColors(7);
    EXPECT_EQ(bg2.first, WithMods(Color::FromScheme(Color::kBg2),
                                  {{ColorMod::Shade, 0.45f}, {ColorMod::SatMod, 1.35f}}));
    EXPECT_EQ(bg2.second, Color::FromPreset(136));

    const Color own = WithMods(Color::FromRgb(9, 9, 9), {{ColorMod::LumMod, 0.5f}});
    // Unlike the gradient stops, the recolouring keeps the colour's own LumMod and adds Tint and
    // SatMod after it.
    const auto pair = DuotoneFromColor(own);
    EXPECT_EQ(pair.first, black);
    EXPECT_EQ(pair.second,
              WithMods(Color::FromRgb(9, 9, 9),
                       {{ColorMod::LumMod, 0.5f}, {ColorMod::Tint, 0.45f}, {ColorMod::SatMod, 4.0f}}));
}

// The textures: the shipped library in number order with its names, and a
// folder of its own for the pictures that are not what they claim to be.
class ShapeUITextures : public ::testing::Test
{
protected:
    // The library is made anew from the folder and names each test gives
    // (another test may have read it already).
    void SetUp() override { ui.Release(); }
    // The folder setting outlives the test as well, so it goes back to empty, which means the
    // program's data folder. Release then drops a library read from the temporary folder before
    // that folder is deleted.
    void TearDown() override
    {
        ui.SetResourceFolder(CQelStringW(), nullptr);
        ui.Release();
        // A test that uses the shipped textures leaves the path empty and has nothing to delete.
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    static CQelStringW W(const std::string& text) { return CQelStringW(QelUtf8ToUtf16(text).c_str()); }
    static std::string Utf8(const CQelStringW& text) { return QelUtf16ToUtf8(text.GetString()); }
    // The files on disk are .png, although the engine reports the same textures under names ending
    // in .jpeg.
    static std::string Shipped(int id)
    {
        return QelProgramDataFolder() + "/ShapeUIRes/Texture/" + std::to_string(id) + ".png";
    }
    // The test must have set folder and made the Texture directory first. The stream closes at the
    // end of the statement, so the bytes are on disk before the next read, and an existing file is
    // overwritten.
    void Put(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder / "ShapeUIRes" / "Texture" / name, std::ios::binary) << bytes;
    }
    ShapeUIEngine& ui = *ShapeUIEngine::Instance();
    std::filesystem::path folder;
};

TEST_F(ShapeUITextures, TheShippedTexturesInNumberOrderWithTheirNames)
{
    HMODULE names = QelRegisterModule(u"texture-names-test.dll");
    ASSERT_GE(QelRegisterStringTableFile(names, (QelProgramDataFolder() + "/strings.txt").c_str()), 0);
    // Has to come before the library is first asked for, since the names are looked up when it is
    // made. The empty folder selects the shipped textures.
    ui.SetResourceFolder(CQelStringW(), names);

    TextureLibrary& library = ui.GetTextureLibrary();
    ASSERT_EQ(library.GetCount(), 12u);
    const char* const expected[12] = {"Canvas",    "Denim",   "Burlap",       "Recycled Paper",
                                      "Parchment", "Granite", "White Marble", "Green Marble",
                                      "Sand",      "Oak",     "Walnut",       "Cork"};
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        // Gallery positions start at 0 and file numbers at 101, so position 11 is texture 112.
        EXPECT_EQ(library.GetEntry(n)->id, 101 + n);
        EXPECT_EQ(Utf8(library.GetEntry(n)->name), expected[n]);
        EXPECT_EQ(Utf8(ui.GetTextureName(n)), std::to_string(101 + n) + ".jpeg");
    }
    // One step outside on either side must give empty results rather than fail.
    for (int outside : {-1, 12}) {
        EXPECT_TRUE(ui.GetTextureName(outside).IsEmpty()) << outside;
        EXPECT_TRUE(ui.GetTextureImage(outside).IsEmpty()) << outside;
    }

    // A picture is read once and kept; the tiles are 128 pixels square.
    const Render::ImageSourcePtr image = ui.GetTextureImage(11);
    ASSERT_FALSE(image.IsEmpty());
    // The source reports the gallery name as its path, not the place of the file on disk, and
    // counts as embedded.
    EXPECT_EQ(Utf8(image->GetPath()), "112.jpeg");
    EXPECT_TRUE(image->IsEmbedded());
    EXPECT_FLOAT_EQ(image->GetSize().width, 128.0f);
    EXPECT_FLOAT_EQ(image->GetSize().height, 128.0f);
    // The first pointer is still held, so an equal address proves that the picture was kept and
    // not read a second time.
    EXPECT_EQ(ui.GetTextureImage(11).Get(), image.Get());
}

TEST_F(ShapeUITextures, OddFilesAreSkippedAndAnUnreadablePictureIsTriedAgain)
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qel-textures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::create_directories(folder / "ShapeUIRes" / "Texture");
    std::ifstream in(Shipped(101), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing shipped file would read as an empty string and make the cases below meaningless,
    // so the test stops here.
    ASSERT_FALSE(picture.empty());
    // Each file gets a valid picture, so a skipped one is skipped for its name alone: a leading
    // zero, no number, the number 70000 or another extension. Just 7 and 3 qualify.
    for (const char* name : {"7.png", "3.png", "012.png", "x.png", "70000.png", "5.jpeg", "notes.txt"})
        Put(name, picture);
    // The name is good and the content is not, so the texture is listed but has no picture yet.
    Put("12.png", "not a picture");
    // A directory with a fitting name must not be listed.
    std::filesystem::create_directory(folder / "ShapeUIRes" / "Texture" / "9.png");

    // Names missing from the module are empty.
    ui.SetResourceFolder(W(folder.string()), QelRegisterModule(u"texture-no-names-test.dll"));
    TextureLibrary& library = ui.GetTextureLibrary();
    // 3, 7 and 12 remain, ordered as numbers; ordered as text, 12 would come first.
    ASSERT_EQ(library.GetCount(), 3u);
    EXPECT_EQ(Utf8(ui.GetTextureName(0)), "3.jpeg");
    EXPECT_EQ(Utf8(ui.GetTextureName(1)), "7.jpeg");
    EXPECT_EQ(Utf8(ui.GetTextureName(2)), "12.jpeg");
    // The display name comes from the string module, which has none here, while the file-style
    // name is still built from the number.
    EXPECT_TRUE(library.GetEntry(0)->name.IsEmpty());

    EXPECT_TRUE(ui.GetTextureImage(2).IsEmpty());
    // The failed read leaves the entry without a picture, and that is what makes the next request
    // try the file again once it has been replaced.
    EXPECT_TRUE(library.GetEntry(2)->image.IsEmpty());
    Put("12.png", picture);
    EXPECT_FALSE(ui.GetTextureImage(2).IsEmpty());

    // A folder without textures gives an empty library.
    ui.SetResourceFolder(W(folder.string() + "/none"), nullptr);
    // Drops the library with the three textures, so the next request reads the folder just set.
    ui.Release();
    EXPECT_EQ(ui.GetTextureLibrary().GetCount(), 0u);
    EXPECT_TRUE(ui.GetTextureName(0).IsEmpty());
    EXPECT_TRUE(ui.GetTextureImage(0).IsEmpty());
}

} // namespace
} // namespace Qel::Shape

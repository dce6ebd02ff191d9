// Shadow-group layers and their compositing, the effects' interface while
// their raster work is pending, and model values turned into render values.
#include "../style/colortestcontext.h"
#include "foundation/string/qelstring.h"
#include "shape/core/shapeenvironment.h"
#include "shape/effects/imageeffect.h"
#include "shape/render/renderengine.h"
#include "shape/style/art.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectgroups.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/glow.h"
#include "shape/style/gradientstops.h"
#include "shape/style/renderconverters.h"
#include "shape/style/shadow.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
using Qel::Gdiplus::ARGB;
using ShapeTest::PixelOf;

namespace {

ImplFactory& EffectGroupsFactory()
{
    return *GetRenderEngine()->GetImplFactory();
}

ImagePtr Filled(int w, int h, ARGB colour)
{
    ImagePtr image =
        ImagePtr::Adopt(std::make_unique<Image>(EffectGroupsFactory().CreateBitmapImageImpl(SizeI{w, h})));
    Pixels px(image);
    DWORD* bits = px.GetBits();
    for (int i = 0; i < w * h; ++i)
        bits[i] = colour;
    return px.Detach();
}

// Paints its whole buffer one colour and reports an offset.
class PaintEffect : public ImageEffect
{
public:
    PaintEffect(ARGB colour, Point offset) : m_colour(colour), m_offset(offset) {}
    bool Equals(const ImageEffect&) const override { return false; }
    std::unique_ptr<ImageEffect> Clone() const override { return std::make_unique<PaintEffect>(*this); }
    OptRectF GetOutputBounds(const OptRectF& r, const OptRectF&) const override { return r; }
    Point Apply(Pixels& pixels, const OptRect&, const SizeF&) override
    {
        DWORD* bits = pixels.GetBits();
        for (UINT i = 0; i < pixels.GetWidth() * pixels.GetHeight(); ++i)
            bits[i] = m_colour;
        return m_offset;
    }

private:
    ARGB m_colour;
    Point m_offset;
};

template <class T>
Qel::Memory::SharePtr<Effect> EffectGroupsShare(std::unique_ptr<T> effect)
{
    return Qel::Memory::SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(effect.release()));
}

template <class T>
std::vector<const T*> Of(const ImageEffectList& list)
{
    std::vector<const T*> out;
    for (const auto& e : list)
        out.push_back(dynamic_cast<const T*>(e.get()));
    return out;
}

OuterShadowParams Shadow(float scale, float skew)
{
    return OuterShadowParams{ResolvedColor{}, 4, 45, 3, kRectAlignBottom, scale, scale, skew, 0, true};
}

} // namespace

TEST(EffectGroups, CompositeLayersUniteTheirRectangles)
{
    PlacedRenderImage p =
        CompositeLayers(Filled(4, 4, 0xFFFF0000), Point{10, 10}, Filled(2, 2, 0xFF0000FF), Point{13, 12});
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(p.width, 5);
    EXPECT_EQ(p.height, 4);
    EXPECT_EQ(PixelOf(p.image->GetImpl(), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(p.image->GetImpl(), 3, 2), 0xFF0000FFu); // the second over the first
    EXPECT_EQ(PixelOf(p.image->GetImpl(), 4, 0), 0u);
    // An empty image takes no part; two give nothing.
    p = CompositeLayers(ImagePtr(), Point{}, Filled(2, 3, 0xFF00FF00), Point{-1, 5});
    EXPECT_EQ((OptRect{p.valid, p.x, p.y, p.width, p.height}.width), 2);
    EXPECT_EQ(p.y, 5);
    EXPECT_FALSE(CompositeLayers(ImagePtr(), Point{}, ImagePtr(), Point{}).valid);

    OptRect u;
    UniteDeviceRects(OptRect{0, 1, 1, 5, 5}, u); // invalid: nothing
    EXPECT_FALSE(u.valid);
    UniteDeviceRects(OptRect{1, 1, 2, 3, 4}, u);
    EXPECT_EQ(u.x, 1);
    UniteDeviceRects(OptRect{1, -1, 3, 1, 10}, u);
    EXPECT_EQ(u.x, -1);
    EXPECT_EQ(u.y, 2);
    EXPECT_EQ(u.width, 5);
    EXPECT_EQ(u.height, 11);
}

TEST(EffectGroups, ShadowLayersTakeTheThreeDLayerOnlyWhenSimple)
{
    EXPECT_TRUE(IsSimpleShadowEffect(Render::OuterShadow(Shadow(1, 0))));
    EXPECT_FALSE(IsSimpleShadowEffect(Render::OuterShadow(Shadow(0.5f, 0))));
    EXPECT_FALSE(IsSimpleShadowEffect(Render::OuterShadow(Shadow(1, 10))));
    EXPECT_FALSE(IsSimpleShadowEffect(Render::Glow(ResolvedColor{}, 5)));
    ReflectionParams r{};
    EXPECT_TRUE(IsSimpleShadowEffect(Render::Reflection(r)));

    // An effect applied to an image: its pixels at the reported offset.
    PaintEffect paint(0xFF00FF00, Point{-2, -3});
    ImagePtr source = Filled(4, 4, 0xFFFF0000);
    CachedRenderImage layer = ApplyEffectToImage(paint, source, OptRect{1, 0, 0, 4, 4}, SizeF{1, 1});
    EXPECT_EQ(layer.x, -2);
    EXPECT_EQ(layer.y, -3);
    EXPECT_EQ(PixelOf(layer.image->GetImpl(), 1, 1), 0xFF00FF00u);

    // Shadow-group effects make layers of their own in their colour and
    // leave the form's own pixels alone.
    ImagePtr form = Filled(5, 5, 0xFFFF0000);
    Render::OuterShadow shadow(Shadow(1, 0));
    CachedRenderImage s = ApplyShadowEffect(shadow, form, OptRect{1, 0, 0, 5, 5}, SizeF{1, 1}, nullptr);
    ASSERT_FALSE(s.image.IsEmpty());
    EXPECT_EQ(PixelOf(s.image->GetImpl(), 2, 2) & 0xFFFFFFu, 0u);
    EXPECT_NE(PixelOf(s.image->GetImpl(), 2, 2), 0u);
    EXPECT_EQ(PixelOf(form->GetImpl(), 2, 2), 0xFFFF0000u);
    Render::Glow glow(ResolvedColor::FromRgb(1, 2, 3), 4);
    EXPECT_EQ(
        PixelOf(ApplyShadowEffect(glow, form, OptRect{1, 0, 0, 5, 5}, SizeF{1, 1}, nullptr).image->GetImpl(),
                6, 6) &
            0xFFFFFFu,
        0x010203u);
    // Any other effect: no layer; picture effects change the pixels.
    Render::Grayscale grey;
    EXPECT_TRUE(ApplyShadowEffect(grey, form, OptRect{1, 0, 0, 5, 5}, SizeF{1, 1}, nullptr).image.IsEmpty());
    EXPECT_EQ(
        PixelOf(ApplyEffectToImage(grey, form, OptRect{1, 0, 0, 5, 5}, SizeF{1, 1}).image->GetImpl(), 1, 1),
        0xFF363636u); // luma of red
    EXPECT_EQ(grey.GetOutputBounds(OptRectF{1, 1, 2, 3, 4}, OptRectF{}), (OptRectF{1, 1, 2, 3, 4}));
}

TEST(RenderConverters, GradientStopsResolveThroughTheColourMapInEveryOutputMode)
{
    Testing::MapColorContext context;
    context.scheme[Color::kAccent1] = Color::FromRgb(0x4F, 0x81, 0xBD);
    context.scheme[Color::kDk1] = Color::FromRgb(0x10, 0x20, 0x30);
    context.SetDefaultMap();
    GradientStops stops;
    stops.Insert(0, Color::FromScheme(Color::kTx1), 0.8f); // tx1 maps to dk1
    stops.Insert(0, Color::FromScheme(Color::kAccent1), 0.2f);
    stops.Insert(2, Color(255, 0, 0, 0.5f), 0.8f);

    RenderGradientStops colour = ConvertGradientStops(stops, &context, kColorOutputAsIs);
    ASSERT_EQ(colour.size(), 5u); // sorted, with stops added at 0 and 1, the hard edge kept
    EXPECT_EQ(colour[0]->color, ResolvedColor::FromRgb(0x4F, 0x81, 0xBD));
    EXPECT_EQ(colour[2]->color, ResolvedColor::FromRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(colour[3]->color, ResolvedColor::FromRgb(255, 0, 0, 127));
    EXPECT_EQ(colour[4]->position, 1.0f);

    const BYTE l = GetLuminance(0x4F, 0x81, 0xBD);
    struct Case
    {
        ColorOutputMode mode;
        BYTE grey;
    } cases[] = {{kColorOutputGray, l},
                 {kColorOutputLightGray, BYTE(l / 2 + 128)},
                 {kColorOutputInverseGray, BYTE(255 - l)},
                 {kColorOutputGray160, 160},
                 {kColorOutputWhite, 255},
                 {kColorOutputBlack, 0}};
    for (const Case& c : cases) {
        RenderGradientStops s = ConvertGradientStops(stops, &context, c.mode);
        EXPECT_EQ(s[1]->color, ResolvedColor::FromRgb(c.grey, c.grey, c.grey)) << c.mode;
        EXPECT_EQ(s[3]->color.alpha, 127) << c.mode; // alpha kept
    }
    // Without a context scheme colours are opaque black.
    EXPECT_EQ(ConvertGradientStops(stops, nullptr, kColorOutputAsIs)[1]->color,
              ResolvedColor::FromRgb(0, 0, 0));
}

TEST(RenderConverters, LoadImageFileReadsRegularFilesOnly)
{
    const std::string dir = ::testing::TempDir();
    const std::string png = dir + "/qel_load_image.png", empty = dir + "/qel_load_empty.png";
    {
        const std::vector<BYTE> bytes = ShapeTest::EncodedPicture(3, 2, 0xFF0000FF);
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        std::ofstream(empty, std::ios::binary);
    }
    auto wide = [](const std::string& s) { return CQelStringW(std::u16string(s.begin(), s.end()).c_str()); };
    ImagePtr image = LoadImageFile(wide(png));
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(image->GetImpl()->GetWidth(), 3u);
    EXPECT_TRUE(LoadImageFile(wide(empty)).IsEmpty());
    EXPECT_TRUE(LoadImageFile(wide(dir)).IsEmpty()); // a folder
    EXPECT_TRUE(LoadImageFile(wide(dir + "/qel_missing.png")).IsEmpty());
    std::remove(png.c_str());
    std::remove(empty.c_str());
}

TEST(RenderConverters, ModelEffectsBecomeRenderEffectsInTheirGroupsOrder)
{
    // The texturizer's canvas comes from the resource folder: here the
    // program's data, whatever folder an earlier engine start left.
    CQelStringW& folder = Qel::Shape::ShapeEnvironment::Instance()->resourceFolder;
    const CQelStringW folderBefore = folder;
    folder = CQelStringW();
    Testing::MapColorContext context;
    context.scheme[Color::kAccent2] = Color::FromRgb(0xC0, 0x50, 0x4D);
    Effects effects;
    effects.Set(EffectGroupsShare(Qel::Shape::Glow::Create(Color::FromScheme(Color::kAccent2), 914400)));
    effects.Set(EffectGroupsShare(
        Qel::Shape::OuterShadow::Create(Color::FromRgb(0, 0, 0), 457200, 45, 914400, true)));
    effects.Set(EffectGroupsShare(Qel::Shape::Reflection::Create()));
    auto softEdge = Qel::Shape::SoftEdge::Create();
    softEdge->SetRadius(914400 / 4);
    effects.Set(EffectGroupsShare(std::move(softEdge)));
    effects.Set(EffectGroupsShare(Qel::Shape::AlphaModFix::Create(0.5f)));
    effects.Set(EffectGroupsShare(
        Qel::Shape::Duotone::Create(Color::FromRgb(0, 0, 0), Color::FromRgb(255, 255, 255))));
    effects.Set(EffectGroupsShare(Qel::Shape::Grayscale::Create()));
    effects.Set(EffectGroupsShare(Qel::Shape::FillOverlay::Create()));
    auto art = Qel::Shape::Art::Create();
    art->SetStyle(Qel::Shape::Art::kTexturizer);
    effects.Set(EffectGroupsShare(std::move(art)));

    // The shadow group: glow, outer shadow, reflection; lengths in pixels,
    // colours through the context.
    ImageEffectList shadows = BuildRenderEffects(&effects, &context, kShadowEffects, kColorOutputAsIs, 0);
    ASSERT_EQ(shadows.size(), 3u);
    const auto* glow = dynamic_cast<const Render::Glow*>(shadows[0].get());
    ASSERT_NE(glow, nullptr);
    EXPECT_FLOAT_EQ(glow->GetParams().radius, 96);
    EXPECT_EQ(glow->GetParams().color, ResolvedColor::FromRgb(0xC0, 0x50, 0x4D));
    const auto* shadow = dynamic_cast<const Render::OuterShadow*>(shadows[1].get());
    ASSERT_NE(shadow, nullptr);
    EXPECT_FLOAT_EQ(shadow->GetParams().blur, 48);
    EXPECT_NE(dynamic_cast<const Render::Reflection*>(shadows[2].get()), nullptr);
    // Skip masks: 4 the glow only, 8 the outer shadow and the reflection.
    EXPECT_EQ(BuildRenderEffects(&effects, &context, kShadowEffects, kColorOutputAsIs, kSkipGlow).size(), 2u);
    ImageEffectList glowOnly =
        BuildRenderEffects(&effects, &context, kShadowEffects, kColorOutputAsIs, kSkipShadowAndReflection);
    ASSERT_EQ(glowOnly.size(), 1u);
    EXPECT_NE(dynamic_cast<const Render::Glow*>(glowOnly[0].get()), nullptr);
    // Without a context colours are opaque black; in output mode 6 black too.
    EXPECT_EQ(dynamic_cast<const Render::Glow*>(
                  BuildRenderEffects(&effects, nullptr, kShadowEffects, kColorOutputAsIs, 0)[0].get())
                  ->GetParams()
                  .color,
              ResolvedColor::FromRgb(0, 0, 0));

    // The soft-edge group: soft edge, then alpha modulation.
    ImageEffectList edge = BuildRenderEffects(&effects, &context, kSoftEdgeEffects, kColorOutputAsIs, 0);
    ASSERT_EQ(edge.size(), 2u);
    ASSERT_NE(dynamic_cast<const Render::SoftEdge*>(edge[0].get()), nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<const Render::SoftEdge*>(edge[0].get())->GetParams().radius, 24);
    EXPECT_NE(dynamic_cast<const Render::AlphaModFix*>(edge[1].get()), nullptr);

    // The forms' picture group: the fill overlay comes from its renderer,
    // between the grey scale and the inner shadow; a duotone is dropped in
    // every output mode but colour.
    int overlays = 0;
    FillOverlayRenderer renderer = [&overlays](const Qel::Shape::FillOverlay&, const ColorContext*, int) {
        ++overlays;
        return std::unique_ptr<ImageEffect>(std::make_unique<Render::BiLevel>(0.25f));
    };
    ImageEffectList picture =
        BuildRenderEffects(&effects, &context, kShapePictureEffects, kColorOutputAsIs, 0, renderer);
    ASSERT_EQ(picture.size(), 3u);
    EXPECT_NE(dynamic_cast<const Render::Duotone*>(picture[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const Render::Grayscale*>(picture[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<const Render::BiLevel*>(picture[2].get()), nullptr);
    EXPECT_EQ(overlays, 1);
    EXPECT_EQ(
        BuildRenderEffects(&effects, &context, kShapePictureEffects, kColorOutputGray, 0, renderer).size(),
        2u);
    EXPECT_EQ(BuildRenderEffects(&effects, &context, kShapePictureEffects, kColorOutputAsIs, 0).size(),
              2u); // no renderer

    // The picture fill's order: alpha modulation first, the art last, with
    // the texturizer's canvas picture from the program's data.
    ImageEffectList fill = BuildPictureRenderEffects(&effects, &context, {}, kColorOutputAsIs);
    ASSERT_EQ(fill.size(), 4u);
    EXPECT_NE(dynamic_cast<const Render::AlphaModFix*>(fill.front().get()), nullptr);
    const auto* texturizer = dynamic_cast<const Render::Texturizer*>(fill.back().get());
    ASSERT_NE(texturizer, nullptr);
    EXPECT_FALSE(texturizer->GetTexture().IsEmpty());
    EXPECT_TRUE(BuildRenderEffects(nullptr, &context, kShadowEffects, kColorOutputAsIs, 0).empty());
    folder = folderBefore;
}

TEST(EffectGroups, GroupTestsExtentsAndLayersOfModelEffects)
{
    Effects effects;
    EXPECT_FALSE(HasShadowEffects(&effects));
    EXPECT_FALSE(HasPictureEffects(nullptr));
    auto shadow = Qel::Shape::OuterShadow::Create(Color::FromRgb(0, 0, 0), 0, 0, 0, true);
    effects.Set(EffectGroupsShare(std::move(shadow)));
    effects.Set(EffectGroupsShare(Qel::Shape::Glow::Create(Color::FromRgb(255, 0, 0), 0)));
    effects.Set(EffectGroupsShare(Qel::Shape::SoftEdge::Create()));
    EXPECT_TRUE(HasShadowEffects(&effects));
    EXPECT_TRUE(HasSoftEdgeEffects(&effects));
    EXPECT_FALSE(HasPictureEffects(&effects));
    EXPECT_TRUE(IsSimpleShadowSet(&effects));
    auto skewed = Qel::Shape::OuterShadow::Create(Color::FromRgb(0, 0, 0), 0, 0, 0, true);
    skewed->SetSkewX(10);
    Effects other;
    other.Set(EffectGroupsShare(std::move(skewed)));
    EXPECT_FALSE(IsSimpleShadowSet(&other));
    other.Set(EffectGroupsShare(Qel::Shape::Reflection::Create()));
    EXPECT_TRUE(IsSimpleShadowSet(&other));

    // Extents: flag 8 keeps the glow, 4 and 8 keep nothing but what the
    // collecting rectangle receives.
    const OptRectF r{1, 10, 10, 20, 20};
    EXPECT_EQ(GetShadowGroupExtents(r, &effects, r, nullptr, 0), r);
    EXPECT_EQ(GetShadowGroupExtents(r, &effects, r, nullptr, kSkipShadowAndReflection), r);
    OptRectF collected;
    EXPECT_FALSE(
        GetShadowGroupExtents(r, &effects, r, &collected, kSkipGlow | kSkipShadowAndReflection).valid);
    EXPECT_EQ(collected, r);
    EXPECT_FALSE(GetShadowGroupExtents(r, nullptr, r, nullptr, 0).valid);
    EXPECT_EQ(GetSoftEdgeGroupExtents(r, &effects), r);

    // The shadow group's layer (a glow of radius 0 draws nothing, a hard
    // shadow without distance lies under the form); the form's own pixels are
    // never touched.
    ImagePtr form = Filled(6, 4, 0xFF00FF00);
    CachedRenderImage layer = ApplyShadowEffects(&effects, form, OptRect{1, 0, 0, 6, 4}, nullptr,
                                                 kColorOutputAsIs, SizeF{1, 1}, nullptr, 0);
    ASSERT_FALSE(layer.image.IsEmpty());
    EXPECT_EQ(layer.x, 0);
    EXPECT_EQ(layer.y, 0);
    EXPECT_EQ(PixelOf(layer.image->GetImpl(), 3, 2), 0xFE000000u);
    EXPECT_EQ(PixelOf(form->GetImpl(), 3, 2), 0xFF00FF00u);
    EXPECT_TRUE(ApplyShadowEffects(&effects, ImagePtr(), OptRect{1, 0, 0, 1, 1}, nullptr, kColorOutputAsIs,
                                   SizeF{1, 1}, nullptr, 0)
                    .image.IsEmpty());

    // The soft edge left out: the collection keeps it.
    Pixels pixels(form);
    EXPECT_EQ(ApplySoftEdgeEffects(&effects, pixels, nullptr, kColorOutputAsIs, SizeF{1, 1}, true),
              (Point{}));
    EXPECT_TRUE(effects.Contains(EffectType::SoftEdge));
}

// A glow and a shadow together: the shadow is cast by the form with its glow
// and lies under the glow; offsets are the form's, also where the form lies
// inside its image.
TEST(EffectGroups, ShadowOfFormAndGlowLiesUnderTheGlow)
{
    Effects effects;
    constexpr float kEmuPerPixel = 9525;
    effects.Set(EffectGroupsShare(Qel::Shape::Glow::Create(Color::FromRgb(255, 0, 0), 2 * kEmuPerPixel)));
    effects.Set(EffectGroupsShare(
        Qel::Shape::OuterShadow::Create(Color::FromRgb(0, 0, 255), 0, 0, 3 * kEmuPerPixel, true)));
    // The form (6 x 4) lies at (1, 1) of an 8 x 6 image.
    ImagePtr form = Filled(8, 6, 0);
    {
        Pixels pixels(form);
        for (int y = 1; y < 5; ++y)
            for (int x = 1; x < 7; ++x)
                pixels.GetBits()[y * 8 + x] = 0xFF00FF00u;
        form = pixels.Detach();
    }
    const Testing::MapColorContext context;
    const CachedRenderImage layer = ApplyShadowEffects(&effects, form, OptRect{1, 1, 1, 6, 4}, &context,
                                                       kColorOutputAsIs, SizeF{1, 1}, nullptr, 0);
    ASSERT_FALSE(layer.image.IsEmpty());
    // The glow reaches 2 pixels beyond the image (3 beyond the form); the
    // shadow of image and glow lies 3 pixels to the right of them.
    EXPECT_EQ(layer.x, -3);
    EXPECT_EQ(layer.y, -3);
    EXPECT_EQ(layer.image->GetImpl()->GetWidth(), 12u + 3u);
    EXPECT_EQ(layer.image->GetImpl()->GetHeight(), 10u);

    // Right of the glow only the shadow; over the form the glow.
    EXPECT_EQ(PixelOf(layer.image->GetImpl(), 13, 5) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_GT(PixelOf(layer.image->GetImpl(), 13, 5) >> 24, 0u);
    const uint32_t glowOverShadow = PixelOf(layer.image->GetImpl(), 5, 5);
    EXPECT_GE(glowOverShadow >> 16 & 0xFF, 0xFEu);
    EXPECT_LE(glowOverShadow & 0xFF, 1u); // the glow's alpha is 254
}

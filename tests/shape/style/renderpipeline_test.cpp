// The render pipeline: the order and flags of its layers, the cache slots it
// reuses, layer placement and scaling, and the extents it reports.
#include "shape/style/renderpipeline.h"

#include "shape/form/shapeengine.h"
#include "shape/render/renderengine.h"
#include "shape/style/color.h"
#include "shape/style/effectlist.h"
#include "shape/style/glow.h"
#include "shape/style/scene3d.h"
#include "shape/style/shadow.h"
#include "shape/style/shapesurface.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Render::CachedRenderImage;
using Render::CachedRenderImagePtr;
using ShapeTest::Canvas;

namespace {

constexpr float kPipelinePx = 914400.0f / 96.0f;

// A layer of one colour, w x h pixels, at an offset.
CachedRenderImagePtr Layer(LONG x, LONG y, LONG w, LONG h, BYTE r, BYTE g, BYTE b)
{
    auto surface = std::make_unique<Render::Surface>(Render::SizeI{w, h});
    Render::SolidBrush brush(Render::ResolvedColor::FromRgb(r, g, b));
    surface->GetImpl()->FillRect(OptRect{1, 0, 0, w, h}, brush.GetImpl());
    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
    return CachedRenderImagePtr::Adopt(
        CachedRenderImage::Create(x, y, Render::ImagePtr::Adopt(std::move(image))));
}

UniquePtr<Effects> GlowAndShadow()
{
    std::unique_ptr<Effects> list = Effects::Create();
    list->Set(SharePtr<Effect>::Adopt(
        std::unique_ptr<Effect>(Glow::Create(Color::FromRgb(0, 255, 0), 4 * kPipelinePx))));
    list->Set(SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(OuterShadow::Create(
        Color::FromRgb(0, 0, 0), 2 * kPipelinePx, Qel::Util::Degree(0), 4 * kPipelinePx, false))));
    return UniquePtr<Effects>::Adopt(std::move(list));
}

// A form at (10, 10) of 20 x 10 pixels whose glow (green) and shadow (grey)
// layers are already in its cache: the shadow 4 pixels right, the glow two
// pixels around the form.
struct Fixture
{
    Fixture()
    {
        cache.glowLayer = Layer(-2, -2, 24, 14, 0, 255, 0);
        cache.shadowLayer = Layer(4, 0, 20, 10, 80, 80, 80);
    }

    bool Draw(Canvas& canvas, uint32_t flags, OptRect destination = OptRect{})
    {
        ShapeRenderArgs args;
        args.cache = &cache;
        args.surface = canvas.surface.get();
        args.baseImage = base;
        args.drawFlags = &flags;
        args.destination = destination;
        return ShapeRenderPipeline(bounds, effects, args);
    }

    OptRectF bounds{1, 10 * kPipelinePx, 10 * kPipelinePx, 20 * kPipelinePx, 10 * kPipelinePx};
    UniquePtr<Effects> effects = GlowAndShadow();
    ShapeRenderCache cache;
    CachedRenderImagePtr base = Layer(0, 0, 20, 10, 255, 0, 0);
};

} // namespace

TEST(RenderPipeline, LayersInOrderAndByFlags)
{
    {
        Fixture f;
        Canvas c(50, 30);
        EXPECT_TRUE(f.Draw(c, 0));
        EXPECT_EQ(c.Pixel(15, 15), 0xFFFF0000u); // the form over its glow
        EXPECT_EQ(c.Pixel(9, 15), 0xFF00FF00u);  // the glow around it
        EXPECT_EQ(c.Pixel(31, 15), 0xFF00FF00u); // the glow over the shadow
        EXPECT_EQ(c.Pixel(33, 15), 0xFF505050u); // the shadow beyond the glow
    }
    {
        Fixture f;
        Canvas c(50, 30);
        EXPECT_FALSE(f.Draw(c, kDrawLayersOnly)); // layers, not the form
        EXPECT_EQ(c.Pixel(15, 15), 0xFF00FF00u);
        EXPECT_EQ(c.Pixel(33, 15), 0xFF505050u);
    }
    {
        Fixture f;
        Canvas c(50, 30);
        EXPECT_TRUE(f.Draw(c, kDrawNoGlow | kDrawNoShadow));
        EXPECT_EQ(c.Pixel(9, 15), 0u);
        EXPECT_EQ(c.Pixel(33, 15), 0u);
        EXPECT_EQ(c.Pixel(15, 15), 0xFFFF0000u);
    }
    {
        Fixture f;
        Canvas c(50, 30);
        EXPECT_FALSE(f.Draw(c, kDrawPlain | kDrawLayersOnly));
        EXPECT_EQ(c.Pixel(15, 15), 0u);
        Canvas d(50, 30);
        EXPECT_TRUE(f.Draw(d, kDrawPlain)); // the base image only
        EXPECT_EQ(d.Pixel(15, 15), 0xFFFF0000u);
        EXPECT_EQ(d.Pixel(9, 15), 0u);
    }
    {
        // Translucent: half opacity at the target's own size.
        Fixture f;
        Canvas c(50, 30);
        f.Draw(c, kDrawTranslucent | kDrawNoGlow | kDrawNoShadow);
        EXPECT_NEAR(double(c.Pixel(15, 15) >> 24), 128, 2);
    }
    {
        // No base image: nothing drawn, the caller draws the form.
        Fixture f;
        f.base = CachedRenderImagePtr();
        Canvas c(50, 30);
        EXPECT_FALSE(f.Draw(c, 0));
        EXPECT_EQ(c.Pixel(15, 15), 0u);
    }
}

TEST(RenderPipeline, LayersScaleIntoAnotherDestination)
{
    // Twice the device rectangle: layers are scaled, offsets too, and opaque
    // even with the translucent flag.
    Fixture f;
    Canvas c(80, 50);
    EXPECT_TRUE(f.Draw(c, kDrawTranslucent, OptRect{1, 20, 20, 40, 20}));
    EXPECT_EQ(c.Pixel(40, 30), 0xFFFF0000u);
    EXPECT_EQ(c.Pixel(17, 30), 0xFF00FF00u); // glow offset -2 becomes -4
    EXPECT_EQ(c.Pixel(67, 30), 0xFF505050u); // shadow offset 4 becomes 8

    CachedRenderImage none;
    EXPECT_FALSE(
        DrawPassImage(OptRect{1, 0, 0, 1, 1}, OptRect{1, 0, 0, 1, 1}, &none, *Canvas(4, 4).surface, 1.0f));
}

TEST(RenderPipeline, CacheAndExtents)
{
    Fixture f;
    Canvas c(50, 30);
    f.Draw(c, 0);
    EXPECT_EQ(f.cache.GetBaseImage().Get(), f.base.Get());
    EXPECT_EQ(f.cache.effects.Get(), f.effects.Get());
    f.cache.Invalidate();
    EXPECT_TRUE(f.cache.GetBaseImage().IsEmpty());
    EXPECT_TRUE(f.cache.glowLayer.IsEmpty());
    EXPECT_FALSE(f.cache.bounds.valid);

    // The glow reaches 4 pixels around the form, the shadow 4 pixels to the
    // right plus its blur; flag 2 leaves the form's own bounds out, flag 1
    // every effect layer, flag 4 the glow.
    ShapeRenderCache cache;
    const UniquePtr<Sp3D> noSp;
    const UniquePtr<Scene3D> noScene;
    const OptRectF all = GetEffectExtents(f.bounds, cache, f.effects, 0, nullptr, nullptr, 0, noSp, noScene);
    EXPECT_NEAR(all.x / kPipelinePx, 6, 0.01);
    EXPECT_GE((all.x + all.width) / kPipelinePx, 34);
    const OptRectF noGlow =
        GetEffectExtents(f.bounds, cache, f.effects, kDrawNoGlow, nullptr, nullptr, 0, noSp, noScene);
    EXPECT_LT((all.x + all.width) - (noGlow.x + noGlow.width), 0.01 * kPipelinePx + 4 * kPipelinePx + 1);
    EXPECT_NEAR(noGlow.x / kPipelinePx, 8, 0.01); // the shadow's blur
    EXPECT_EQ(GetEffectExtents(f.bounds, cache, f.effects, kDrawPlain, nullptr, nullptr, 0, noSp, noScene),
              f.bounds);
    EXPECT_FALSE(GetEffectExtents(f.bounds, cache, f.effects, kDrawPlain | kDrawLayersOnly, nullptr, nullptr,
                                  0, noSp, noScene)
                     .valid);
    EXPECT_EQ(cache.bounds, f.bounds);
}

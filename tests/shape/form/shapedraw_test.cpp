// Shapes painting themselves: effective values from the theme, direct and
// pipeline drawing, output modes, draw flags, drawn bounds and hit tests,
// probed on bitmap surfaces.
#include "platform/win/dc.h"
#include "shape/core/drawflags.h"
#include "shape/form/formhelpers.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/adjust.h"
#include "shape/render/imagesource.h"
#include "shape/style/coloreffects.h"
#include "shape/style/colorscheme.h"
#include "shape/style/effectstyle.h"
#include "shape/style/filloverlay.h"
#include "shape/style/formatscheme.h"
#include "shape/style/glow.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/scene3d.h"
#include "shape/style/shadow.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"
#include "tests/shape/testsupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

using namespace Qel::Shape;
using FormTest::EffectList;
using FormTest::Frame;
using FormTest::kPx;
using FormTest::Line;
using FormTest::ShareEffect;
using FormTest::Solid;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Type::Flag;
using ShapeTest::Canvas;

namespace {

class ShapeDrawTest : public Testing::EngineTest
{};

UniquePtr<Effects> ShapeDrawShadow()
{
    return EffectList({ShareEffect(
        OuterShadow::Create(Color(0, 0, 0, 0.5f), 4 * kPx, Qel::Util::Degree(45), 6 * kPx, false))});
}

std::unique_ptr<Shape> MakeShape(const OptRectF& frame, const UniquePtr<Brush>& fill,
                                 const UniquePtr<Pen>& line, const UniquePtr<Effects>& effects = {},
                                 const UniquePtr<Style>& style = {})
{
    return std::make_unique<Shape>(frame, fill, line, effects, UniquePtr<Scene3D>(), UniquePtr<Sp3D>(),
                                   style);
}

Flag Flags(uint32_t f)
{
    return Flag(f, 0);
}

BYTE ShapeDrawRed(uint32_t argb)
{
    return BYTE(argb >> 16);
}

// A text body of fixed bounds (local to its host) that paints them blue.
class BoxContents : public Contents
{
public:
    explicit BoxContents(const OptRectF& bounds) : m_bounds(bounds) {}
    void Draw(Surface& surface, const Flag& flags) override
    {
        ++draws;
        lastFlags = flags.Word(0);
        (void)surface;
    }
    void Relayout(int) override {}
    OptRectF GetTextBounds() const override { return m_bounds; }
    bool IsFlatText() const override { return true; }
    std::unique_ptr<Contents> Clone() const override { return std::make_unique<BoxContents>(*this); }

    int draws = 0;
    uint32_t lastFlags = 0;

private:
    OptRectF m_bounds;
};

} // namespace

TEST_F(ShapeDrawTest, SolidShapesPaintTheirFillAndLine)
{
    auto shape = MakeShape(Frame(10, 10, 40, 20), Solid(255, 0, 0), Line(0, 0, 255, 4));
    Canvas c(80, 50);
    shape->Draw(*c.surface, Flags(0));
    EXPECT_EQ(c.Pixel(30, 20), 0xFFFF0000u);
    EXPECT_EQ(c.Pixel(10, 20), 0xFF0000FFu); // the line centred on the edge
    EXPECT_EQ(c.Pixel(30, 10), 0xFF0000FFu);
    EXPECT_EQ(c.Pixel(5, 5), 0u);
    EXPECT_EQ(c.Pixel(60, 40), 0u);

    // Drawn bounds: the frame widened by half the line.
    OptRectF bounds;
    shape->GetDrawnBounds(bounds, nullptr, Flags(0));
    EXPECT_NEAR(bounds.x / kPx, 8, 0.1);
    EXPECT_NEAR(bounds.width / kPx, 44, 0.1);
}

TEST_F(ShapeDrawTest, HitTests)
{
    auto shape = MakeShape(Frame(10, 10, 40, 20), Solid(255, 0, 0), Line(0, 0, 255, 2));
    Canvas c(80, 50);
    const PointF inside{30 * kPx, 20 * kPx}, onEdge{10 * kPx, 20 * kPx}, nearEdge{7 * kPx, 20 * kPx},
        outside{70 * kPx, 40 * kPx};
    EXPECT_TRUE(shape->HitTest(*c.surface, inside, true));
    EXPECT_FALSE(shape->HitTest(*c.surface, outside, false));
    EXPECT_TRUE(shape->HitTestOutline(*c.surface, onEdge, 0));
    EXPECT_FALSE(shape->HitTestOutline(*c.surface, nearEdge, 0));
    EXPECT_TRUE(shape->HitTestOutline(*c.surface, nearEdge, 8 * kPx));
    EXPECT_FALSE(shape->HitTestOutline(*c.surface, inside, 0));

    // With an empty fill the interior is hit only when the fill does not count.
    auto empty = MakeShape(Frame(10, 10, 40, 20), UniquePtr<Brush>::Adopt(EmptyBrush::Create()), {});
    EXPECT_FALSE(empty->HitTest(*c.surface, inside, true));
    EXPECT_TRUE(empty->HitTest(*c.surface, inside, false));
    // A path that is not filled is never hit.
    empty->GetShapeProperties().geometry.pathList->GetAt(0).fillMode = kPathFillNone;
    empty->Changed(0, true);
    EXPECT_FALSE(empty->HitTest(*c.surface, inside, false));
}

TEST_F(ShapeDrawTest, GeometryIsLaidOutInTheFrameAndFallsBackToTheFrame)
{
    // A triangle of its own coordinate space, flipped horizontally.
    auto path = PathCommandList::Create(SizeF{100, 100}, 0, true, true);
    path->MoveTo(GuidePoint::FromDocumentUnitsXY(0, 0));
    path->LineTo(GuidePoint::FromDocumentUnitsXY(100, 50));
    path->LineTo(GuidePoint::FromDocumentUnitsXY(0, 100));
    path->Close();
    auto shape = MakeShape(Frame(60, 0, -40, 40), Solid(0, 128, 0), {});
    shape->GetShapeProperties().geometry =
        ShapeGeometry(PathList::CreateWith(PathCommandListPtr::Adopt(std::move(path))));
    Canvas c(80, 50);
    shape->Draw(*c.surface, Flags(0));
    EXPECT_EQ(c.Pixel(55, 20), 0xFF008000u); // the tip points left after the flip
    EXPECT_EQ(c.Pixel(25, 20), 0xFF008000u);
    EXPECT_EQ(c.Pixel(25, 5), 0u);

    // A geometry without paths draws and hits as its frame.
    auto bare = MakeShape(Frame(10, 10, 20, 20), Solid(0, 0, 200), {});
    bare->GetShapeProperties().geometry = ShapeGeometry();
    bare->Changed(0, true);
    Canvas d(40, 40);
    bare->Draw(*d.surface, Flags(0));
    EXPECT_TRUE(bare->HitTest(*d.surface, PointF{12 * kPx, 28 * kPx}, true));
    EXPECT_EQ(d.Pixel(12, 28), 0xFF0000C8u);
}

TEST_F(ShapeDrawTest, PlaceholdersTakeTheLendersGuidesAtTheirOwnSize)
{
    FormTest::Lender lender;
    auto path = PathCommandList::Create(SizeF{0, 0}, 0, true, true);
    path->MoveTo(GuidePoint::FromNames(CQelStringW(u"hc"), CQelStringW(u"t")));
    path->LineTo(GuidePoint::FromNames(CQelStringW(u"r"), CQelStringW(u"b")));
    path->LineTo(GuidePoint::FromNames(CQelStringW(u"l"), CQelStringW(u"b")));
    path->Close();
    lender.geometry = ShapeGeometry(PathList::CreateWith(PathCommandListPtr::Adopt(std::move(path))));
    lender.fill = Solid(200, 100, 0);

    auto shape = MakeShape(Frame(0, 0, 60, 30), {}, {});
    shape->GetShapeProperties().geometry = ShapeGeometry();
    shape->SetRenderSource(&lender);
    shape->Changed(0, true);
    Canvas c(70, 40);
    shape->Draw(*c.surface, Flags(0));
    EXPECT_EQ(c.Pixel(30, 25), 0xFFC86400u);
    EXPECT_EQ(c.Pixel(5, 5), 0u);
    EXPECT_EQ(lender.geometry.guideValues->width, 60 * kPx);

    // A guide that cannot be evaluated leaves nothing to draw.
    lender.geometry.pathList->GetAt(0).commands[0]->p1 =
        GuidePoint(Variable::FromName(CQelStringW(u"nosuch")), Variable(0));
    lender.geometry.guideValues = SharePtr<GuideValueTable>();
    shape->Changed(0, true);
    SharePtr<PathList> laid;
    shape->GetGeometryPath(laid);
    ASSERT_TRUE(laid.Get());
}

TEST_F(ShapeDrawTest, OutputModes)
{
    auto filled = MakeShape(Frame(10, 10, 30, 20), Solid(255, 0, 0), {});
    auto outlined = MakeShape(Frame(50, 10, 30, 20), UniquePtr<Brush>::Adopt(EmptyBrush::Create()), {});
    {
        // Greyscale view: grey fill, and the line output mode is black, so a
        // filled shape without line gets a one-pixel black outline.
        Canvas c(90, 40);
        filled->Draw(*c.surface, Flags(kDrawFlagGrayscaleView));
        outlined->Draw(*c.surface, Flags(kDrawFlagGrayscaleView));
        const uint32_t inside = c.Pixel(25, 20);
        EXPECT_EQ(ShapeDrawRed(inside), BYTE(inside >> 8));
        EXPECT_EQ(ShapeDrawRed(inside), BYTE(inside));
        EXPECT_NE(ShapeDrawRed(inside), 0);
        EXPECT_EQ(c.Pixel(9, 20), 0x80000000u); // the outer half of the outline
        EXPECT_EQ(c.Pixel(49, 20), 0u);         // no outline without fill
    }
    {
        // Black-and-white view: a white fill inside the black outline.
        Canvas c(90, 40);
        filled->Draw(*c.surface, Flags(kDrawFlagBlackWhiteView));
        EXPECT_EQ(c.Pixel(25, 20), 0xFFFFFFFFu);
        EXPECT_EQ(c.Pixel(9, 20), 0x80000000u);
    }
    {
        // Hidden in that view: nothing drawn, but still measured.
        filled->SetBlackWhiteMode(BlackWhiteHidden);
        Canvas c(90, 40);
        filled->Draw(*c.surface, Flags(kDrawFlagBlackWhiteView));
        EXPECT_EQ(c.Pixel(25, 20), 0u);
        OptRectF bounds;
        filled->GetDrawnBounds(bounds, nullptr, Flags(kDrawFlagBlackWhiteView));
        EXPECT_TRUE(bounds.valid);
    }
}

TEST_F(ShapeDrawTest, InvisibleShapesAndTranslucentDrawing)
{
    auto invisible = MakeShape(Frame(10, 10, 30, 20), {}, {});
    Canvas c(50, 40);
    invisible->Draw(*c.surface, Flags(kDrawFlagTranslucent));
    EXPECT_EQ(c.Pixel(25, 20), 0x80FFFFFFu); // the frame feedback
    Canvas d(50, 40);
    invisible->Draw(*d.surface, Flags(kDrawFlagTranslucent | kDrawFlagDrawInvisible));
    EXPECT_EQ(d.Pixel(25, 20), 0u);
    OptRectF bounds;
    invisible->GetDrawnBounds(bounds, nullptr, Flags(kDrawFlagTranslucent));
    EXPECT_NEAR(bounds.width / kPx, 30, 0.01);
}

TEST_F(ShapeDrawTest, EffectsGoThroughTheCachedPipeline)
{
    // A gradient fill (of one colour, to probe it) is drawn from the base image.
    GradientStops red;
    red.Insert(0, Color::FromRgb(255, 0, 0), 0.0f);
    red.Insert(1, Color::FromRgb(255, 0, 0), 1.0f);
    auto shape = MakeShape(Frame(10, 10, 30, 20),
                           UniquePtr<Brush>::Adopt(GradientBrush::Create(red, Qel::Util::Degree(0), {}, {})),
                           {}, ShapeDrawShadow());
    Canvas c(60, 50);
    shape->Draw(*c.surface, Flags(0));
    const Render::CachedRenderImagePtr base = shape->GetRenderCache().GetBaseImage();
    ASSERT_TRUE(base.Get() && base->HasImage());
    EXPECT_EQ(base->image->GetImpl()->GetWidth(), 32u); // one pixel of margin on each side
    EXPECT_EQ(base->x, -1);
    shape->Draw(*c.surface, Flags(0));
    EXPECT_EQ(shape->GetRenderCache().GetBaseImage().Get(), base.Get()); // reused
    EXPECT_EQ(c.Pixel(25, 20), 0xFFFF0000u);

    // A move keeps the base image; a resize drops it.
    Transformation t = shape->GetTransform();
    t.frame.x += 5 * kPx;
    shape->SetTransform(t);
    EXPECT_EQ(shape->GetRenderCache().GetBaseImage().Get(), base.Get());
    t.frame.width *= 2;
    shape->SetTransform(t);
    EXPECT_EQ(shape->GetRenderCache().GetBaseImage().Get(), nullptr);

    // Layers only: the shadow without the body over it.
    Canvas d(60, 50);
    shape->Draw(*d.surface, Flags(kDrawFlagLayersOnly));
    EXPECT_EQ(d.Pixel(30, 20) & 0xFFFFFFu, 0u);
    EXPECT_NE(d.Pixel(30, 20), 0u);
    // No cache: the shape's cache stays as it was.
    Canvas e(60, 50);
    shape->Draw(*e.surface, Flags(kDrawFlagNoCache));
    EXPECT_EQ(e.Pixel(30, 20), 0xFFFF0000u);
}

// A printer gets blurred layers (soft shadows, glows) made from the form
// drawn with draft edges, which cost far less on a form of many curves:
// the page looks as it does with layers made from finely smoothed edges
// (those of the same form with an effect beside that draws nothing and is
// not blurred, a glow of no radius), to a few levels, at the printer's
// resolution and at twice it.
TEST_F(ShapeDrawTest, PrintedBlurredLayersLookAsFromFineEdges)
{
    // A star of curves that loop back over themselves, in 100 x 100 units.
    auto star = [] {
        auto path = PathCommandList::Create(SizeF{100, 100}, 0, true, true);
        path->MoveTo(GuidePoint::FromDocumentUnitsXY(90, 50));
        const auto at = [](double r, double a) {
            return GuidePoint::FromDocumentUnitsXY(int(50 + r * std::cos(a)), int(50 + r * std::sin(a)));
        };
        for (int k = 1; k <= 11; ++k) {
            const double a = 6.283185307179586 * k / 11;
            path->CubicBezTo(at(50, 2 * a - 0.5), at(8, a), at(k % 2 ? 45 : 25, a));
        }
        path->Close();
        return ShapeGeometry(PathList::CreateWith(PathCommandListPtr::Adopt(std::move(path))));
    };
    struct Case
    {
        const char* name;
        SharePtr<Effect> effect, inert;
    };
    const Case cases[] = {
        {"soft shadow",
         ShareEffect(
             OuterShadow::Create(Color(0, 0, 0, 0.6f), 5 * kPx, Qel::Util::Degree(45), 3 * kPx, false)),
         ShareEffect(Glow::Create(Color::FromRgb(0xE0, 0x20, 0xE0), 0))},
        {"wide soft shadow",
         ShareEffect(OuterShadow::Create(Color(0x20, 0, 0x40, 0.9f), 12 * kPx, Qel::Util::Degree(120),
                                         6 * kPx, false)),
         ShareEffect(Glow::Create(Color::FromRgb(0xE0, 0x20, 0xE0), 0))},
    };
    for (const int dpi : {96, 192}) {
        const int w = 110 * dpi / 96, h = 100 * dpi / 96;
        // The shape printed on a white page of the printer.
        auto print = [&](const UniquePtr<Effects>& effects) {
            auto shape =
                MakeShape(Frame(15, 10, 80, 70), Solid(0x30, 0x60, 0xC0), Line(0x10, 0x20, 0x40, 1), effects);
            shape->GetShapeProperties().geometry = star();
            shape->Changed(0, true);
            cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
            cairo_t* cr = cairo_create(page);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            HDC dc = QelCreateDeviceContext(cr, w, h, DT_RASPRINTER, dpi, dpi);
            {
                Surface surface(dc, PointF{0, 0}, float(dpi) / 96.0f, nullptr, nullptr);
                shape->Draw(surface, Flags(0));
            }
            QelDeleteDeviceContext(dc);
            cairo_destroy(cr);
            cairo_surface_flush(page);
            std::vector<uint32_t> pixels(size_t(w * h));
            for (int y = 0; y < h; ++y)
                std::memcpy(&pixels[size_t(y * w)],
                            cairo_image_surface_get_data(page) + y * cairo_image_surface_get_stride(page),
                            size_t(w) * 4);
            cairo_surface_destroy(page);
            return pixels;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << dpi << " dpi");
            const std::vector<uint32_t> draft = print(EffectList({c.effect}));
            const std::vector<uint32_t> fine = print(EffectList({c.effect, c.inert}));
            const std::vector<uint32_t> bare = print(UniquePtr<Effects>());
            int worst = 0, layered = 0;
            double total = 0;
            for (size_t i = 0; i < fine.size(); ++i) {
                for (int shift : {0, 8, 16}) {
                    const int d = std::abs(int((fine[i] >> shift) & 0xFF) - int((draft[i] >> shift) & 0xFF));
                    worst = std::max(worst, d);
                    total += d;
                }
                layered += fine[i] != bare[i];
            }
            EXPECT_GT(layered, w * h / 10); // the layer shows round the form
            EXPECT_LE(worst, 8);
            EXPECT_LT(total / double(3 * fine.size()), 0.5);
        }
    }
}

TEST_F(ShapeDrawTest, PlainShapesWithShadowsKeepOnlyTheirLayers)
{
    // A solid fill and line with a shadow: the base image the shadow is made
    // from is not kept, and later drawings draw the form from its paths over
    // the cached shadow, where the base image lay.
    auto shape = MakeShape(Frame(10, 10, 30, 20), Solid(255, 0, 0), Line(0, 0, 255, 2), ShapeDrawShadow());
    auto draw = [&](Canvas& canvas, uint32_t flags) {
        shape->Draw(*canvas.surface, Flags(flags));
        canvas.Finish();
    };
    auto expectSame = [](Canvas& a, Canvas& b, int w, int h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_TRUE(ShapeTest::Near(a.Pixel(x, y), b.Pixel(x, y), 4))
                    << x << "," << y << ": " << std::hex << a.Pixel(x, y) << " " << b.Pixel(x, y);
    };
    Canvas first(60, 50), again(60, 50);
    draw(first, 0);
    const ShapeRenderCache& cache = shape->GetRenderCache();
    EXPECT_TRUE(cache.GetBaseImage().IsEmpty());
    const Render::CachedRenderImagePtr shadow = cache.shadowLayer;
    ASSERT_TRUE(shadow.Get() && shadow->HasImage());
    draw(again, 0);
    EXPECT_EQ(cache.shadowLayer.Get(), shadow.Get()); // reused, not made again
    EXPECT_TRUE(cache.GetBaseImage().IsEmpty());
    EXPECT_EQ(first.Pixel(25, 20), 0xFFFF0000u);
    EXPECT_EQ(first.Pixel(10, 20), 0xFF0000FFu);
    EXPECT_EQ(first.Pixel(44, 33) & 0xFFFFFFu, 0u); // the shadow beyond the corner
    EXPECT_GT(first.Pixel(44, 33) >> 24, 0x20u);
    expectSame(first, again, 60, 50);

    // Without the shadow and only the layers, from the same cached shadow.
    Canvas noShadow(60, 50), layers(60, 50);
    draw(noShadow, kDrawFlagNoShadow);
    EXPECT_EQ(noShadow.Pixel(25, 20), 0xFFFF0000u);
    EXPECT_EQ(noShadow.Pixel(44, 33), 0u);
    draw(layers, kDrawFlagLayersOnly);
    EXPECT_EQ(layers.Pixel(44, 33), first.Pixel(44, 33));
    EXPECT_EQ(layers.Pixel(25, 20) & 0xFFFFFFu, 0u);
    EXPECT_EQ(cache.shadowLayer.Get(), shadow.Get());

    // At another scale the layers are made again, at that scale; at a scale
    // that puts the base image between device pixels the form still lies
    // where the image did.
    Canvas zoomed(78, 65), zoomedAgain(78, 65);
    zoomed.surface->SetScale(1.3f);
    zoomedAgain.surface->SetScale(1.3f);
    draw(zoomed, 0);
    EXPECT_NE(cache.shadowLayer.Get(), shadow.Get());
    EXPECT_TRUE(cache.GetBaseImage().IsEmpty());
    EXPECT_NEAR(double(cache.shadowLayer->image->GetImpl()->GetWidth()),
                1.3 * shadow->image->GetImpl()->GetWidth(), 3);
    draw(zoomedAgain, 0);
    EXPECT_EQ(zoomed.Pixel(32, 26), 0xFFFF0000u);
    EXPECT_EQ(zoomed.Pixel(57, 43) & 0xFFFFFFu, 0u);
    EXPECT_GT(zoomed.Pixel(57, 43) >> 24, 0x20u);
    expectSame(zoomed, zoomedAgain, 78, 65);

    // Translucent: the form at half opacity comes from a base image made
    // again, which is kept.
    Canvas translucent(60, 50);
    draw(translucent, kDrawFlagTranslucent);
    EXPECT_GT(ShapeDrawRed(translucent.Pixel(25, 20)), 0x80);
    EXPECT_EQ(translucent.Pixel(25, 20) & 0xFFFFu, 0u);
    EXPECT_LT(translucent.Pixel(25, 20) >> 24, 0xB0u);
    EXPECT_FALSE(cache.GetBaseImage().IsEmpty());
}

TEST_F(ShapeDrawTest, PlainShapesWithoutEffectsDrawStraightWhereTheirImageWouldLie)
{
    // A solid fill under a half-transparent line keeps no base image; it
    // draws, at scales and offsets that put such an image between device
    // pixels, the pixels of a twin whose fill (a gradient of the same one
    // colour) still goes through its base image.
    GradientStops red;
    red.Insert(0, Color::FromRgb(255, 0, 0), 0.0f);
    red.Insert(1, Color::FromRgb(255, 0, 0), 1.0f);
    const UniquePtr<Pen> line = UniquePtr<Pen>::Adopt(
        Pen::Create(Color(0, 0, 1, 0.5f), 3 * kPx, Render::CompoundSingle, Render::DashSolid, Render::CapFlat,
                    Render::JoinMiter, Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::ArrowNone,
                    Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
    struct Case
    {
        float scale, offsetX, offsetY;
    } cases[] = {{1.0f, 0.0f, 0.0f}, {1.3f, 0.0f, 0.0f}, {0.73f, 2.4f, 1.7f}, {1.37f, -3.6f, 0.45f}};
    for (const Case& k : cases) {
        auto plain = MakeShape(Frame(10.3f, 10.6f, 30.5f, 20.2f), Solid(255, 0, 0), line);
        auto twin = MakeShape(
            Frame(10.3f, 10.6f, 30.5f, 20.2f),
            UniquePtr<Brush>::Adopt(GradientBrush::Create(red, Qel::Util::Degree(0), {}, {})), line);
        Canvas a(80, 65), b(80, 65);
        for (Canvas* c : {&a, &b}) {
            c->surface->SetScale(k.scale);
            c->surface->SetOffset(k.offsetX, k.offsetY);
        }
        plain->Draw(*a.surface, Flags(0));
        twin->Draw(*b.surface, Flags(0));
        EXPECT_FALSE(plain->GetRenderCache().HoldsImages()) << k.scale;
        EXPECT_FALSE(twin->GetRenderCache().GetBaseImage().IsEmpty()) << k.scale;
        EXPECT_EQ(a.Pixel(int(25 * k.scale), int(20 * k.scale)), 0xFFFF0000u) << k.scale;
        for (int y = 0; y < 65; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_TRUE(ShapeTest::Near(a.Pixel(x, y), b.Pixel(x, y), 2))
                    << k.scale << " at " << x << "," << y << ": " << std::hex << a.Pixel(x, y) << " "
                    << b.Pixel(x, y);
    }

    // Drawn again, it still keeps nothing; a translucent drawing takes the
    // form from a base image, which it keeps.
    auto shape = MakeShape(Frame(10, 10, 30, 20), Solid(0, 128, 0), Line(0, 0, 255, 2));
    Canvas c(60, 50), d(60, 50);
    shape->Draw(*c.surface, Flags(0));
    shape->Draw(*c.surface, Flags(0));
    EXPECT_FALSE(shape->GetRenderCache().HoldsImages());
    EXPECT_EQ(c.Pixel(25, 20), 0xFF008000u);
    EXPECT_EQ(c.Pixel(10, 20), 0xFF0000FFu);
    shape->Draw(*d.surface, Flags(kDrawFlagTranslucent));
    EXPECT_FALSE(shape->GetRenderCache().GetBaseImage().IsEmpty());
    EXPECT_LT(d.Pixel(25, 20) >> 24, 0xB0u);
}

TEST_F(ShapeDrawTest, LargeShapesGetAReducedBaseImage)
{
    // A shape with effects wider than 3780 device pixels is rendered into a
    // base image reduced to 3780 a side, its aspect kept. Thin shapes keep the
    // images small; the widths are those whose float scale used to round the
    // image one pixel past the limit.
    struct Case
    {
        float width, height;
    } cases[] = {{5000, 30}, {4000, 10}, {6000, 10}};
    for (const Case& k : cases) {
        auto shape = MakeShape(Frame(0, 0, k.width, k.height), Solid(0, 0, 255), {}, ShapeDrawShadow());
        Canvas c(100, 40);
        shape->Draw(*c.surface, Flags(0));
        EXPECT_EQ(c.Pixel(50, 5), 0xFF0000FFu) << k.width;
        // The form itself is drawn from its paths; a translucent drawing
        // takes it from the base image, scaled back up into the page.
        Canvas t(100, 40);
        shape->Draw(*t.surface, Flags(kDrawFlagTranslucent));
        const Render::CachedRenderImagePtr base = shape->GetRenderCache().GetBaseImage();
        ASSERT_TRUE(base.Get() && base->HasImage()) << k.width;
        EXPECT_EQ(base->image->GetImpl()->GetWidth(), 3780u) << k.width;
        EXPECT_NEAR(double(base->image->GetImpl()->GetHeight()), std::ceil(k.height * 3778 / k.width) + 2, 1)
            << k.width;
        EXPECT_EQ(t.Pixel(50, 5), 0xFF0000FFu) << k.width;
    }

    // The same shape without effects is drawn directly.
    auto plain = MakeShape(Frame(0, 0, 5000, 30), Solid(0, 0, 255), {});
    Canvas d(100, 40);
    plain->Draw(*d.surface, Flags(0));
    EXPECT_TRUE(plain->GetRenderCache().GetBaseImage().IsEmpty());
    EXPECT_EQ(d.Pixel(50, 5), 0xFF0000FFu);
}

TEST_F(ShapeDrawTest, ThemeStylesFillAndOutlineShapesWithoutValues)
{
    auto theme = Theme::CreateDefault(false);
    auto scheme = FormatScheme::Create();
    scheme->SetFillStyle(1, UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromScheme(Color::kPhClr))));
    scheme->SetLineStyle(
        1, UniquePtr<Pen>::Adopt(Pen::Create(
               Color::FromScheme(Color::kPhClr), 2 * kPx, Render::CompoundSingle, Render::DashSolid,
               Render::CapFlat, Render::JoinMiter, Render::ArrowNone, Render::ArrowSizeMediumMedium,
               Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter)));
    scheme->SetEffectStyle(
        1, UniquePtr<EffectStyle>::Adopt(EffectStyle::Create(
               {}, {}, EffectList({ShareEffect(Glow::Create(Color::FromScheme(Color::kPhClr), kPx))}))));
    theme->SetFormatScheme(std::move(scheme));
    const Color teal = Color::FromRgb(0, 128, 128);
    const UniquePtr<Style> style = UniquePtr<Style>::Adopt(Style::Create(
        StyleRef::Create(1, teal), StyleRef::Create(1, teal), StyleRef::Create(1, teal), nullptr));

    auto styled = MakeShape(Frame(10, 10, 30, 20), {}, {}, {}, style);
    UniquePtr<Brush> fill;
    styled->GetEffectiveFill(fill, theme.get());
    ASSERT_TRUE(fill.Get());
    EXPECT_EQ(static_cast<const SolidBrush&>(*fill).GetColor(), teal);
    UniquePtr<Pen> line;
    styled->GetEffectiveLine(line, theme.get());
    ASSERT_TRUE(line.Get());
    EXPECT_EQ(static_cast<const SolidBrush&>(*line->GetBrush()).GetColor(), teal);
    UniquePtr<Effects> effects;
    styled->GetEffectiveEffects(effects, theme.get());
    ASSERT_TRUE(effects.Get() && effects->Contains(EffectType::Glow));
    // Without a theme the references resolve to nothing.
    styled->GetEffectiveFill(fill, nullptr);
    EXPECT_FALSE(fill.Get());

    // Own values win; own effects hide the effect style, an empty list does not.
    auto own = MakeShape(Frame(10, 10, 30, 20), Solid(255, 0, 0), {}, ShapeDrawShadow(), style);
    own->GetEffectiveFill(fill, theme.get());
    EXPECT_EQ(static_cast<const SolidBrush&>(*fill).GetColor(), Color::FromRgb(255, 0, 0));
    own->GetEffectiveEffects(effects, theme.get());
    EXPECT_FALSE(effects->Contains(EffectType::Glow));
    auto emptyOwn =
        MakeShape(Frame(10, 10, 30, 20), {}, {}, UniquePtr<Effects>::Adopt(Effects::Create()), style);
    emptyOwn->GetEffectiveEffects(effects, theme.get());
    EXPECT_TRUE(effects->Contains(EffectType::Glow));

    // An index of 1000 names no effect style.
    const UniquePtr<Style> none =
        UniquePtr<Style>::Adopt(Style::Create(nullptr, nullptr, StyleRef::Create(1000, teal), nullptr));
    auto unstyled = MakeShape(Frame(10, 10, 30, 20), {}, {}, {}, none);
    unstyled->GetEffectiveEffects(effects, theme.get());
    EXPECT_FALSE(effects.Get());

    // The styled shape paints teal through the surface's theme.
    Canvas c(50, 40, nullptr, theme.get());
    styled->Draw(*c.surface, Flags(kDrawFlagPlain));
    EXPECT_EQ(c.Pixel(25, 20), 0xFF008080u);
    EXPECT_EQ(c.Pixel(10, 20), 0xFF008080u);
}

// Forms of alike values share the fill and line their own values and style
// references make (a page of many alike forms asks for them again and
// again); every answer is still the one the theme's entry, the reference's
// colour and the form's own value make, however the asks interleave.
TEST_F(ShapeDrawTest, StyledFillsAndLinesFollowEntryColourAndOwnValue)
{
    // Two themes whose entries differ in width and in the placeholder's alpha.
    std::unique_ptr<Theme> themes[2];
    for (int k = 0; k < 2; ++k) {
        Color placeholder = Color::FromScheme(Color::kPhClr);
        if (k == 1) placeholder.SetAlpha(0.5f);
        auto scheme = FormatScheme::Create();
        scheme->SetFillStyle(1, UniquePtr<Brush>::Adopt(SolidBrush::Create(placeholder)));
        scheme->SetLineStyle(
            1, UniquePtr<Pen>::Adopt(Pen::Create(
                   placeholder, float(2 + 3 * k) * kPx, Render::CompoundSingle, Render::DashSolid,
                   Render::CapFlat, Render::JoinMiter, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                   Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter)));
        themes[k] = Theme::CreateDefault(false);
        themes[k]->SetFormatScheme(std::move(scheme));
    }
    const Color colours[2] = {Color::FromRgb(0, 128, 128), Color::FromRgb(200, 0, 0)};
    const UniquePtr<Brush> ownFills[2] = {UniquePtr<Brush>(), Solid(255, 0, 0)};
    const UniquePtr<Pen> ownLines[2] = {UniquePtr<Pen>(), Line(0, 0, 255, 4)};

    std::set<const Brush*> styledFills;
    std::set<const Pen*> styledLines;
    for (int round = 0; round < 2; ++round)
        for (const auto& theme : themes)
            for (const Color& colour : colours)
                for (int own = 0; own < 2; ++own) {
                    const UniquePtr<Style> style = UniquePtr<Style>::Adopt(Style::Create(
                        StyleRef::Create(1, colour), StyleRef::Create(1, colour), nullptr, nullptr));
                    auto shape = MakeShape(Frame(10, 10, 30, 20), ownFills[own], ownLines[own], {}, style);

                    // What the parts make, worked out here.
                    UniquePtr<Brush> fill = ResolveStyleFill(theme.get(), *style->GetFillRef());
                    if (ownFills[own].Get()) {
                        std::unique_ptr<Brush> merged = ownFills[own]->Clone();
                        merged->InheritFrom(*fill);
                        fill = UniquePtr<Brush>::Adopt(std::move(merged));
                    }
                    UniquePtr<Pen> line = ResolveStyleLine(theme.get(), *style->GetLineRef());
                    if (ownLines[own].Get()) {
                        std::unique_ptr<Pen> completed = Pen::Clone(ownLines[own].Get());
                        line->ApplyAsParentTo(*completed);
                        line = UniquePtr<Pen>::Adopt(std::move(completed));
                    }

                    for (int ask = 0; ask < 2; ++ask) {
                        UniquePtr<Brush> effectiveFill;
                        shape->GetEffectiveFill(effectiveFill, theme.get());
                        EXPECT_EQ(effectiveFill.Get(), fill.Get()) << round << own;
                        UniquePtr<Pen> effectiveLine;
                        shape->GetEffectiveLine(effectiveLine, theme.get());
                        EXPECT_EQ(effectiveLine.Get(), line.Get()) << round << own;
                    }
                    if (!ownFills[own].Get()) styledFills.insert(fill.Get());
                    if (!ownLines[own].Get()) styledLines.insert(line.Get());
                }
    // Each theme and colour makes a fill and a line of its own.
    EXPECT_EQ(styledFills.size(), 4u);
    EXPECT_EQ(styledLines.size(), 4u);

    // A theme whose entry is replaced gives the new entry's line.
    const UniquePtr<Style> style = UniquePtr<Style>::Adopt(
        Style::Create(StyleRef::Create(1, colours[0]), StyleRef::Create(1, colours[0]), nullptr, nullptr));
    auto shape = MakeShape(Frame(10, 10, 30, 20), {}, {}, {}, style);
    UniquePtr<Pen> before;
    shape->GetEffectiveLine(before, themes[0].get());
    auto wider = FormatScheme::Create();
    wider->SetLineStyle(1, Line(0, 0, 0, 9));
    themes[0]->SetFormatScheme(std::move(wider));
    UniquePtr<Pen> after;
    shape->GetEffectiveLine(after, themes[0].get());
    ASSERT_TRUE(before.Get() && after.Get());
    EXPECT_EQ(before->GetWidth(), 2 * kPx);
    EXPECT_EQ(after->GetWidth(), 9 * kPx);

    // A picture fill's answer is not kept: it would hold its picture past
    // the document that showed it.
    const UniquePtr<Brush> picture = UniquePtr<Brush>::Adopt(ImageBrush::Create());
    const LONG held = picture.GetRefCount();
    {
        auto pictured = MakeShape(Frame(10, 10, 30, 20), picture, {}, {}, style);
        UniquePtr<Brush> answer;
        pictured->GetEffectiveFill(answer, themes[1].get());
        ASSERT_TRUE(answer.Get());
    }
    EXPECT_EQ(picture.GetRefCount(), held);
}

TEST_F(ShapeDrawTest, ThreeDNeedsAnUnlockedShape)
{
    const UniquePtr<Sp3D> sp = UniquePtr<Sp3D>::Adopt(Sp3D::Create(0, 10 * kPx, 0));
    auto shape =
        std::make_unique<Shape>(Frame(10, 10, 30, 20), Solid(255, 0, 0), UniquePtr<Pen>(),
                                UniquePtr<Effects>(), UniquePtr<Scene3D>::Adopt(Scene3D::Create()), sp);
    shape->GetShapeProperties().geometry.presetType = 1; // a preset that takes 3-D
    EXPECT_TRUE(shape->IsDrawnIn3D(nullptr));
    EXPECT_TRUE(shape->HasSceneIn3D(nullptr));
    // The 3-D step gives no image: the shape is drawn flat.
    Canvas c(50, 40);
    shape->Draw(*c.surface, Flags(0));
    EXPECT_EQ(c.Pixel(25, 20), 0xFFFF0000u);
    shape->SetLocked(LockNo3D, true);
    EXPECT_FALSE(shape->IsDrawnIn3D(nullptr));
    EXPECT_FALSE(shape->HasSceneIn3D(nullptr));
    shape->SetLocked(LockNo3D, false);
    shape->GetShapeProperties().geometry.presetType = 0; // presets without 3-D
    EXPECT_FALSE(shape->Allows3D());
}

TEST_F(ShapeDrawTest, ContentsAndTheirBounds)
{
    auto shape = MakeShape(Frame(10, 10, 40, 40), Solid(255, 0, 0), {});
    auto body = std::make_unique<BoxContents>(OptRectF{1, 5 * kPx, 5 * kPx, 20 * kPx, 10 * kPx});
    BoxContents* contents = body.get();
    shape->SetContents(std::move(body));
    Canvas c(60, 60);
    shape->Draw(*c.surface, Flags(0));
    EXPECT_EQ(contents->draws, 1);
    shape->Draw(*c.surface, Flags(kDrawFlagNoDirectContents));
    shape->Draw(*c.surface, Flags(kDrawFlagLayersOnly));
    EXPECT_EQ(contents->draws, 1);

    // Text bounds on the page; upside down in a vertically flipped shape.
    OptRectF text = ContentsWorldBounds(*shape, *contents);
    EXPECT_NEAR(text.x / kPx, 15, 0.01);
    EXPECT_NEAR(text.y / kPx, 15, 0.01);
    Transformation t = shape->GetTransform();
    t.frame = Frame(10, 50, 40, -40);
    shape->SetTransform(t);
    text = ContentsWorldBounds(*shape, *contents);
    EXPECT_NEAR(text.y / kPx, 15, 0.01); // mirrored twice: back where it reads
    EXPECT_NEAR(text.height / kPx, 10, 0.01);

    OptRectF drawn;
    shape->GetDrawnBounds(drawn, nullptr, Flags(0));
    EXPECT_TRUE(drawn.valid);
}

TEST_F(ShapeDrawTest, AdjustHandlesOnThePage)
{
    auto shape = MakeShape(Frame(10, 20, 40, 20), Solid(255, 0, 0), {});
    auto handle = XYAdjust::Create(GuidePoint::FromNames(CQelStringW(u"hc"), CQelStringW(u"vc")));
    PointF at;
    AdjustHandleWorldPosition(at, *shape, *handle, GetWorldTransform(*shape));
    EXPECT_NEAR(at.x / kPx, 30, 0.01);
    EXPECT_NEAR(at.y / kPx, 30, 0.01);
}

TEST_F(ShapeDrawTest, ShadowGlowAndSoftEdgeLayersPaint)
{
    // A hard shadow 6 pixels to the right, half-transparent black.
    const UniquePtr<Effects> shadow = EffectList(
        {ShareEffect(OuterShadow::Create(Color(0, 0, 0, 0.5f), 0, Qel::Util::Degree(0), 6 * kPx, false))});
    auto shaded = MakeShape(Frame(10, 10, 30, 20), Solid(255, 0, 0), {}, shadow);
    {
        Canvas c(60, 40);
        shaded->Draw(*c.surface, Flags(0));
        EXPECT_EQ(c.Pixel(25, 20), 0xFFFF0000u);
        EXPECT_NEAR(double(c.Pixel(43, 20) >> 24), 127, 2);
        EXPECT_EQ(c.Pixel(43, 20) & 0xFFFFFFu, 0u);
        EXPECT_EQ(c.Pixel(48, 20), 0u);
    }
    {
        Canvas c(60, 40);
        shaded->Draw(*c.surface, Flags(kDrawFlagNoShadow));
        EXPECT_EQ(c.Pixel(43, 20), 0u);
    }
    OptRectF bounds;
    shaded->GetDrawnBounds(bounds, nullptr, Flags(0));
    EXPECT_NEAR((bounds.x + bounds.width) / kPx, 46, 0.01);
    shaded->GetDrawnBounds(bounds, nullptr, Flags(kDrawFlagNoShadow));
    EXPECT_NEAR((bounds.x + bounds.width) / kPx, 40, 0.01);

    // A glow shows around the form, under it.
    auto glowing = MakeShape(Frame(10, 10, 30, 20), Solid(255, 0, 0), {},
                             EffectList({ShareEffect(Glow::Create(Color::FromRgb(0, 255, 0), 5 * kPx))}));
    Canvas g(60, 40);
    glowing->Draw(*g.surface, Flags(0));
    EXPECT_EQ(g.Pixel(25, 20), 0xFFFF0000u);
    EXPECT_EQ(g.Pixel(8, 20) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_GT(g.Pixel(8, 20) >> 24, 0x40u);

    // A soft edge fades the form's border.
    std::unique_ptr<SoftEdge> soft = SoftEdge::Create();
    soft->SetRadius(6 * kPx);
    auto softened =
        MakeShape(Frame(10, 10, 40, 30), Solid(255, 0, 0), {}, EffectList({ShareEffect(std::move(soft))}));
    Canvas s(60, 50);
    softened->Draw(*s.surface, Flags(0));
    EXPECT_EQ(s.Pixel(30, 25), 0xFFFF0000u);
    EXPECT_LT(s.Pixel(10, 25) >> 24, 0x80u);
}

// Effects of the picture group change the form's own pixels: an inner
// shadow darkens the inside along the edges away from the light, greyscale
// takes the colour out.
TEST_F(ShapeDrawTest, InnerShadowsAndColourEffectsPaintTheFill)
{
    auto inner = MakeShape(Frame(10, 10, 40, 30), Solid(255, 255, 255), {},
                           EffectList({ShareEffect(InnerShadow::Create(Color::FromRgb(0, 0, 0), 2 * kPx,
                                                                       Qel::Util::Degree(0), 4 * kPx))}));
    Canvas c(60, 50);
    inner->Draw(*c.surface, Flags(0));
    EXPECT_EQ(c.Pixel(30, 25), 0xFFFFFFFFu);        // the middle stays
    EXPECT_LT(ShapeDrawRed(c.Pixel(48, 25)), 0x80); // the right edge (away from the light) darkens
    EXPECT_EQ(c.Pixel(11, 25), 0xFFFFFFFFu);        // the left edge not
    EXPECT_EQ(c.Pixel(5, 25), 0u);                  // nothing outside

    auto grey = MakeShape(Frame(10, 10, 40, 30), Solid(255, 0, 0), {},
                          EffectList({ShareEffect(Grayscale::Create())}));
    Canvas g(60, 50);
    grey->Draw(*g.surface, Flags(0));
    EXPECT_EQ(g.Pixel(30, 25), 0xFF363636u); // the luma of red
}

TEST_F(ShapeDrawTest, FillOverlaysBlendTheirFillOverTheShapesOwn)
{
    // The overlay's blue over a red fill: screened, multiplied or laid on
    // normally at half opacity; nothing of it lands outside the shape.
    struct Case
    {
        Render::Blend::Style mode;
        uint32_t inside;
    };
    for (const Case& c :
         {Case{Render::Blend::kScreen, 0xFFFF00FFu}, Case{Render::Blend::kMultiply, 0xFF000000u},
          Case{Render::Blend::kLighten, 0xFFFF00FFu}}) {
        auto overlay = FillOverlay::Create();
        overlay->SetFill(Solid(0, 0, 255));
        overlay->SetBlendMode(c.mode);
        auto shape = MakeShape(Frame(10, 10, 40, 30), Solid(255, 0, 0), {},
                               EffectList({ShareEffect(std::move(overlay))}));
        Canvas canvas(60, 50);
        shape->Draw(*canvas.surface, Flags(0));
        EXPECT_EQ(canvas.Pixel(30, 25), c.inside) << int(c.mode);
        EXPECT_EQ(canvas.Pixel(11, 11), c.inside) << int(c.mode);
        EXPECT_EQ(canvas.Pixel(5, 25), 0u) << int(c.mode);
        EXPECT_EQ(canvas.Pixel(55, 45), 0u) << int(c.mode);
    }

    // Without a fill the overlay leaves the shape as it is.
    auto empty = MakeShape(Frame(10, 10, 40, 30), Solid(255, 0, 0), {},
                           EffectList({ShareEffect(FillOverlay::Create())}));
    Canvas plain(60, 50);
    empty->Draw(*plain.surface, Flags(0));
    EXPECT_EQ(plain.Pixel(30, 25), 0xFFFF0000u);
}

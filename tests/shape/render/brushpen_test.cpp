// Render paths, pens, gradient, hatch and image brushes and pixel buffers of
// the GDI+ implementation, checked by their values and by probing pixels.
#include "foundation/string/qelstring.h"
#include "shape/core/hatchstyle.h"
#include "shape/core/penstyles.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/renderbrush.h"
#include "shape/render/renderengine.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
using Qel::Gdiplus::ARGB;
using Canvas = ShapeTest::RenderCanvas;
using ShapeTest::Near;
using ShapeTest::PixelOf;

namespace {

constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBrushPenBlack = 0xFF000000;

const ResolvedColor red = ResolvedColor::FromRgb(255, 0, 0), blue = ResolvedColor::FromRgb(0, 0, 255),
                    white = ResolvedColor::FromRgb(255, 255, 255);

ImplFactory& Factory()
{
    return *GetRenderEngine()->GetImplFactory();
}

RenderGradientStops BrushPenStops(std::initializer_list<std::pair<ResolvedColor, float>> list)
{
    RenderGradientStops s;
    for (const auto& [c, p] : list)
        AppendStop(s, c, p);
    return s;
}

const Qel::Gdiplus::Pen& LayerPen(const PenImplBase& pen)
{
    return *dynamic_cast<const GdiplusImpl::PenImpl&>(pen).GetPen();
}

Qel::Gdiplus::Brush* LayerBrush(const Brush& brush)
{
    return dynamic_cast<GdiplusImpl::BrushImpl*>(brush.GetImpl())->GetBrush();
}

} // namespace

TEST(RenderPath, BuildsQueriesAndMeasuresItsPoints)
{
    std::unique_ptr<PathImplBase> p(Factory().CreatePathImpl());
    std::vector<PointF> pts{{5, 5}};
    p->GetPoints(pts); // an empty path empties the caller's list
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(p->GetFirstPoint(), PointF{});

    p->AddArc(OptRectF{1, 0, 0, 0, 0}, 0, 90); // both sides 0: nothing
    EXPECT_EQ(p->GetPointCount(), 0);
    p->AddArc(OptRectF{1, 10, 0, 0, 20}, 0, 90); // a flat ellipse still gives its arc
    EXPECT_EQ(p->GetPointCount(), 4);
    p->StartFigure();
    p->AddCurve({{0, 0}}, 0.5f); // one point: nothing
    EXPECT_EQ(p->GetPointCount(), 4);
    p->AddCurve({{0, 0}, {10, 10}}, 0.5f);
    EXPECT_EQ(p->GetPointCount(), 8);
    p->AddLine(Point{20, 20}, Point{30, 20});
    p->CloseFigure();
    std::vector<BYTE> types;
    p->GetTypes(types);
    ASSERT_EQ(types.size(), 10u);
    EXPECT_EQ(types[4], 0);    // start of the second figure
    EXPECT_EQ(types[9], 0x81); // a closing line
    EXPECT_EQ(p->GetLastPoint(), (PointF{30, 20}));

    // Bounds without a pen: the one-unit outline shrunk by half a unit.
    std::unique_ptr<PathImplBase> line(Factory().CreateLinePathImpl(PointF{0, 0}, PointF{10, 0}));
    const OptRectF b = line->GetBounds(nullptr);
    EXPECT_EQ(b.valid, 1);
    EXPECT_NEAR(b.x, 0.5f, 1e-4);
    EXPECT_NEAR(b.y, 0, 1e-4);
    EXPECT_NEAR(b.width, 9, 1e-4);
    EXPECT_NEAR(b.height, 0, 1e-4);
    LineParameters thick(4);
    thick.capStyle = CapSquare;
    std::unique_ptr<PenImplBase> pen(Factory().CreatePenImpl(red, thick));
    const OptRectF wide = line->GetBounds(pen.get());
    EXPECT_NEAR(wide.x, -2, 1e-3);
    EXPECT_NEAR(wide.width, 14, 1e-3);
    EXPECT_EQ(std::unique_ptr<PathImplBase>(Factory().CreatePathImpl())->GetBounds(nullptr), OptRectF{});

    // Hit tests, on the surface's device: a zoomed surface makes the default
    // pen (width 1) wider in device pixels.
    Render::Surface s(SizeI{4, 4});
    EXPECT_TRUE(line->IsOutlineVisible(s.GetImpl(), nullptr, PointF{5, 0.4f}));
    EXPECT_FALSE(line->IsOutlineVisible(s.GetImpl(), nullptr, PointF{5, 0.6f}));
    EXPECT_TRUE(line->IsOutlineVisible(s.GetImpl(), pen.get(), Point{5, 1}));
    std::unique_ptr<PathImplBase> box(Factory().CreateRectanglePathImpl(OptRect{1, 0, 0, 10, 10}));
    EXPECT_TRUE(box->IsVisible(s.GetImpl(), Point{5, 5}));
    EXPECT_FALSE(box->IsVisible(nullptr, PointF{11, 5}));

    // Transform and flatten.
    std::unique_ptr<PathImplBase> e(Factory().CreatePathImpl());
    e->AddEllipse(OptRect{1, 0, 0, 20, 20});
    Matrix3 m;
    Matrix3::Translate(m, PointF{100, 0});
    e->Transform(m);
    EXPECT_EQ(e->GetFirstPoint(), (PointF{120, 10}));
    e->Flatten();
    e->GetTypes(types);
    for (size_t i = 1; i < types.size(); ++i)
        EXPECT_EQ(types[i] & 0x7, 1);

    // A path whose layer path is missing answers with empty values.
    GdiplusImpl::PathImpl none{std::unique_ptr<Qel::Gdiplus::GraphicsPath>()};
    none.AddLine(PointF{0, 0}, PointF{1, 1});
    EXPECT_EQ(none.GetPointCount(), 0);
    EXPECT_EQ(none.GetBounds(nullptr), OptRectF{});
    EXPECT_FALSE(none.IsVisible(nullptr, PointF{}));
    EXPECT_EQ(none.Clone(), nullptr);
}

TEST(RenderPen, TurnsLinePropertiesIntoOnePen)
{
    LineParameters line(0.1f);
    std::unique_ptr<PenImplBase> thin(CreateSolidPen(red, line));
    EXPECT_FLOAT_EQ(LayerPen(*thin).GetWidth(), 0.33f);
    EXPECT_EQ(LayerPen(*thin).GetDashStyle(), Qel::Gdiplus::DashStyle::Solid);

    // The preset dash patterns; a custom array wins over the style.
    line = LineParameters(2);
    line.dashStyle = DashLgDashDot;
    std::unique_ptr<PenImplBase> dashed(CreateSolidPen(red, line));
    float pattern[8];
    ASSERT_EQ(LayerPen(*dashed).GetDashPatternCount(), 4);
    LayerPen(*dashed).GetDashPattern(pattern, 8);
    EXPECT_EQ(pattern[0], 8.0f);
    EXPECT_EQ(pattern[3], 3.0f);
    line.customDash = {2, 5};
    std::unique_ptr<PenImplBase> custom(CreateSolidPen(red, line));
    ASSERT_EQ(LayerPen(*custom).GetDashPatternCount(), 2);
    LayerPen(*custom).GetDashPattern(pattern, 8);
    EXPECT_EQ(pattern[1], 5.0f);

    // Inset ignores the compound style; the one-sided stroke doubles the
    // width and takes half of the compound array.
    line = LineParameters(3);
    line.compoundStyle = CompoundDouble;
    line.alignStyle = PenAlignInset;
    std::unique_ptr<PenImplBase> inset(CreateSolidPen(red, line));
    EXPECT_EQ(LayerPen(*inset).GetAlignment(), Qel::Gdiplus::PenAlignment::Inset);
    EXPECT_EQ(LayerPen(*inset).GetCompoundArrayCount(), 0);
    line.alignStyle = PenAlignOutset;
    line.half = true;
    std::unique_ptr<PenImplBase> half(CreateSolidPen(red, line));
    EXPECT_FLOAT_EQ(LayerPen(*half).GetWidth(), 6);
    float compound[4];
    ASSERT_EQ(LayerPen(*half).GetCompoundArrayCount(), 4);
    LayerPen(*half).GetCompoundArray(compound, 4);
    EXPECT_FLOAT_EQ(compound[0], 0.5f);
    EXPECT_FLOAT_EQ(compound[2], 0.833f);

    // Caps and joins.
    line = LineParameters(2);
    line.capStyle = CapRound;
    line.joinStyle = JoinBevel;
    std::unique_ptr<PenImplBase> round(CreateSolidPen(red, line));
    EXPECT_EQ(LayerPen(*round).GetStartCap(), Qel::Gdiplus::LineCap::Round);
    EXPECT_EQ(LayerPen(*round).GetDashCap(), Qel::Gdiplus::DashCap::Round);
    EXPECT_EQ(LayerPen(*round).GetLineJoin(), Qel::Gdiplus::LineJoin::Bevel);

    // Arrowheads: the tail becomes the end cap, the head the start cap.
    line.headStyle = ArrowOval;
    line.tailStyle = ArrowTriangle;
    std::unique_ptr<PenImplBase> arrows(CreateSolidPen(red, line));
    EXPECT_EQ(LayerPen(*arrows).GetStartCap(), Qel::Gdiplus::LineCap::Custom);
    EXPECT_EQ(LayerPen(*arrows).GetEndCap(), Qel::Gdiplus::LineCap::Custom);

    // A pen filled by a brush paints with it; a brush without layer brush
    // makes no pen.
    LinearGradientBrush gradient(OptRectF{1, 0, 0, 10, 10}, 0, false, OffsetRect{}, 0,
                                 BrushPenStops({{red, 0}, {blue, 1}}));
    std::unique_ptr<PenImplBase> filled(CreatePen(gradient, LineParameters(2)));
    EXPECT_EQ(LayerPen(*filled).GetBrush()->GetType(), Qel::Gdiplus::BrushType::LinearGradient);
    GdiplusImpl::BrushImpl empty;
    GdiplusImpl::PenImpl nothing(&empty, LineParameters(2));
    EXPECT_EQ(nothing.GetPen(), nullptr);
}

TEST(RenderPen, ArrowheadsAreSizedByWidthAndWorldScale)
{
    using GdiplusImpl::CreateArrowCap;
    auto triangle = [](float width, SizeF scale, int32_t size) {
        auto cap = CreateArrowCap(width, scale, ArrowTriangle, size);
        auto* a = dynamic_cast<Qel::Gdiplus::AdjustableArrowCap*>(cap.get());
        return a ? SizeF{a->GetWidth(), a->GetHeight()} : SizeF{};
    };
    EXPECT_EQ(triangle(1, {1, 1}, 8), (SizeF{7, 7}));
    EXPECT_EQ(triangle(3, {1, 1}, 8), (SizeF{5, 5}));
    EXPECT_EQ(triangle(0.33f, {3, 3}, 0), (SizeF{8, 8}));       // w < 0.4: a scale of 3 counts as 4
    EXPECT_EQ(triangle(0.33f, {1.5f, 1.5f}, 0), (SizeF{3, 3})); // ... 1.5 stays
    EXPECT_EQ(triangle(2.5f, {1.5f, 1.5f}, 4), (SizeF{3, 3}));  // wide pens limit the scale to 1

    auto stealth = CreateArrowCap(1, {1, 1}, ArrowStealth, 8);
    EXPECT_FLOAT_EQ(dynamic_cast<Qel::Gdiplus::AdjustableArrowCap*>(stealth.get())->GetMiddleInset(), 3);
    auto open = CreateArrowCap(1, {3, 3}, ArrowOpen, 4); // the open arrow ignores the scale
    EXPECT_FLOAT_EQ(open->GetBaseInset(), 1.0f);
    EXPECT_EQ(dynamic_cast<Qel::Gdiplus::AdjustableArrowCap*>(open.get()), nullptr);
    EXPECT_EQ(CreateArrowCap(1, {1, 1}, ArrowNone, 4), nullptr);
    EXPECT_EQ(CreateArrowCap(1, {1, 1}, 9, 4), nullptr);
    EXPECT_EQ(GdiplusImpl::GetArrowheadSize(ArrowOpen, 3, 8), (SizeF{2.5f, 5.5f}));
    EXPECT_EQ(GdiplusImpl::GetArrowheadSize(ArrowDiamond, 1, 9), (SizeF{}));

    // Drawn: a dashed 2-wide line with a triangle at its end and its flat
    // start; the line gives way to the arrowhead.
    Canvas c(80, 40, kWhite);
    LineParameters line(2);
    line.dashStyle = DashSysDash; // 6 on, 2 off
    line.tailStyle = ArrowTriangle;
    line.tailSize = 4; // 3 x 3 widths
    std::unique_ptr<PenImplBase> pen(CreateSolidPen(blue, line));
    std::unique_ptr<PathImplBase> path(Factory().CreateLinePathImpl(PointF{10, 20}, PointF{70, 20}));
    ASSERT_TRUE(c.Impl()->DrawPath(path.get(), pen.get()));
    EXPECT_EQ(c.Pixel(12, 20), kBlue);
    EXPECT_EQ(c.Pixel(17, 20), kWhite); // a gap
    EXPECT_EQ(c.Pixel(68, 20), kBlue);  // the arrowhead
    EXPECT_EQ(c.Pixel(65, 18), kBlue);
    EXPECT_EQ(c.Pixel(71, 20), kWhite);
}

TEST(RenderGradient, StopsNormaliseStablyAndKeepHardEdges)
{
    RenderGradientStops s = BrushPenStops({{red, 0.7f}, {blue, 0.3f}});
    NormalizeStops(s);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0]->position, 0.0f);
    EXPECT_EQ(s[0]->color, blue);
    EXPECT_EQ(s[1]->position, 0.3f);
    EXPECT_EQ(s[2]->position, 0.7f);
    EXPECT_EQ(s[3]->color, red);

    // Two stops at one position stay both, in their order: a hard edge.
    s = BrushPenStops({{red, 0.5f}, {blue, 0.5f}, {white, -1}});
    NormalizeStops(s);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0]->color, white); // clamped to 0
    EXPECT_EQ(s[1]->color, red);
    EXPECT_EQ(s[2]->color, blue);
    EXPECT_EQ(s[3]->position, 1.0f);
    EXPECT_EQ(s[3]->color, blue);

    Canvas c(100, 20, kWhite);
    LinearGradientBrush edge(OptRectF{1, 0, 0, 100, 20}, 0, false, OffsetRect{}, 0, s);
    c.Impl()->FillRect(OptRectF{1, 0, 0, 100, 20}, edge.GetImpl());
    EXPECT_TRUE(Near(c.Pixel(49, 10), kRed, 12));
    EXPECT_EQ(c.Pixel(51, 10), kBlue);
    EXPECT_TRUE(Near(c.Pixel(1, 10), kWhite, 12));
}

TEST(RenderGradient, LinesRunFromTheCornerTheAngleLeaves)
{
    using GdiplusImpl::GradientLine;
    using GdiplusImpl::ScaleAngle;
    PointF a, b;
    GradientLine(OptRectF{1, 0, 0, 100, 100}, 45, a, b);
    EXPECT_EQ(a, (PointF{0, 0}));
    EXPECT_NEAR(std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI, 44.98, 1e-3);
    EXPECT_NEAR(b.x, 100, 0.05);
    GradientLine(OptRectF{1, 0, 0, 100, 50}, 90, a, b);
    EXPECT_EQ(a, (PointF{0, 0}));
    EXPECT_EQ(b, (PointF{0, 50}));
    GradientLine(OptRectF{1, 0, 0, 100, 50}, 180, a, b);
    EXPECT_EQ(a, (PointF{100, 0}));
    EXPECT_EQ(b, (PointF{0, 0}));
    GradientLine(OptRectF{1, 100, 50, -100, -50}, 270, a, b); // made positive first
    EXPECT_EQ(a, (PointF{0, 50}));
    EXPECT_EQ(b, (PointF{0, 0}));
    GradientLine(OptRectF{1, 0, 0, 100, 50}, 0, a, b);
    EXPECT_NEAR(b.x, 100, 1e-3);
    EXPECT_NEAR(b.y, 0, 1e-3);

    EXPECT_NEAR(std::tan(ScaleAngle(OptRectF{1, 0, 0, 200, 100}, 45) * M_PI / 180), 2, 1e-4);
    EXPECT_NEAR(ScaleAngle(OptRectF{1, 0, 0, 200, 100}, 135), 180 - 63.4349, 1e-3);
    EXPECT_EQ(ScaleAngle(OptRectF{1, 0, 0, 200, 100}, 90), 90);
    EXPECT_EQ(ScaleAngle(OptRectF{1, 0, 0, 0, 100}, 30), 30);

    // Painted: a vertical gradient, flipped vertically, rotated by 90 degrees.
    Canvas c(100, 100, kWhite);
    LinearGradientBrush down(OptRectF{1, 0, 0, 100, 50}, 90, false, OffsetRect{}, 0,
                             BrushPenStops({{red, 0}, {blue, 1}}));
    c.Impl()->FillRect(OptRectF{1, 0, 0, 100, 50}, down.GetImpl());
    LinearGradientBrush up(OptRectF{1, 0, 50, 100, 50}, 90, false, OffsetRect{}, 0,
                           BrushPenStops({{red, 0}, {blue, 1}}), BrushOrientation{.flipY = true});
    c.Impl()->FillRect(OptRectF{1, 0, 50, 100, 50}, up.GetImpl());
    EXPECT_TRUE(Near(c.Pixel(50, 1), kRed, 10));
    EXPECT_TRUE(Near(c.Pixel(50, 48), 0xFF0A00F5, 12)); // almost blue at the bottom of the first
    EXPECT_TRUE(Near(c.Pixel(50, 51), kBlue, 12));      // the flipped one starts blue
    EXPECT_TRUE(Near(c.Pixel(50, 98), kRed, 12));

    // A gradient of one stop paints its colour, of none opaque black.
    Canvas s(20, 10, kWhite);
    LinearGradientBrush one(OptRectF{1, 0, 0, 10, 10}, 0, false, OffsetRect{}, 0,
                            BrushPenStops({{blue, 0.4f}}));
    LinearGradientBrush none(OptRectF{1, 0, 0, 10, 10}, 0, false, OffsetRect{}, 0, {});
    s.Impl()->FillRect(OptRectF{1, 0, 0, 10, 10}, one.GetImpl());
    s.Impl()->FillRect(OptRectF{1, 10, 0, 10, 10}, none.GetImpl());
    EXPECT_EQ(s.Pixel(5, 5), kBlue);
    EXPECT_EQ(s.Pixel(15, 5), kBrushPenBlack);
}

TEST(RenderGradient, CircleRectangleAndPathGradients)
{
    // The circle of a 100 x 50 rectangle runs through its corners; the
    // first stop is the centre's colour.
    Canvas c(100, 50, kWhite);
    const RenderGradientStops stops = BrushPenStops({{red, 0}, {blue, 1}});
    const OffsetRect centre{0.5f, 0.5f, 0.5f, 0.5f};
    CircleGradientBrush circle(OptRectF{1, 0, 0, 100, 50}, centre, OffsetRect{}, 0, stops);
    ASSERT_TRUE(c.Impl()->FillRect(OptRectF{1, 0, 0, 100, 50}, circle.GetImpl()));
    EXPECT_TRUE(Near(c.Pixel(50, 25), kRed, 12));
    const float r = std::hypot(50.0f, 25.0f); // 55.9
    // At the right edge the distance is 50 of 55.9.
    const int t = int(255 * (50 / r));
    EXPECT_TRUE(Near(c.Pixel(99, 25), Qel::Gdiplus::MakeARGB(255, BYTE(255 - t), 0, BYTE(t)), 16));
    auto* layer = dynamic_cast<Qel::Gdiplus::PathGradientBrush*>(LayerBrush(circle));
    ASSERT_NE(layer, nullptr);
    ARGB colors[2];
    float positions[2];
    ASSERT_EQ(layer->GetInterpolationColorCount(), 2);
    layer->GetInterpolationColors(colors, positions, 2);
    EXPECT_EQ(colors[0], kBlue); // reversed: counted from the boundary
    EXPECT_EQ(positions[1], 1.0f);
    EXPECT_EQ(colors[1], kRed);

    // A rectangle gradient towards the top-left corner.
    Canvas q(100, 100, kWhite);
    RectGradientBrush rect(OptRectF{1, 0, 0, 100, 100}, OffsetRect{0, 0, 1, 1}, OffsetRect{}, 0, stops);
    q.Impl()->FillRect(OptRectF{1, 0, 0, 100, 100}, rect.GetImpl());
    EXPECT_TRUE(Near(q.Pixel(1, 1), kRed, 20));
    EXPECT_TRUE(Near(q.Pixel(98, 98), kBlue, 20));
    EXPECT_TRUE(Near(q.Pixel(98, 2), kBlue, 20));
    EXPECT_TRUE(Near(q.Pixel(50, 50), 0xFF7F007F, 20));

    // A path gradient over a triangle fills only the triangle.
    Canvas p(100, 100, kWhite);
    Path triangle(std::vector<PointF>{{0, 0}, {100, 0}, {0, 100}});
    PathGradientBrush shape(triangle, stops);
    std::unique_ptr<PathImplBase> area(Factory().CreateRectanglePathImpl(OptRect{1, 0, 0, 100, 100}));
    p.Impl()->FillPath(area.get(), shape.GetImpl());
    EXPECT_TRUE(Near(p.Pixel(1, 1), kBlue, 30));
    EXPECT_TRUE(Near(p.Pixel(33, 33), kRed, 40));
    EXPECT_EQ(p.Pixel(90, 90), kWhite);
}

// A tile rectangle smaller than the shape: the rest of the shape is painted
// with repeats of the tile (mirrored by the flip tile styles); clamped, it
// stays unpainted.
TEST(RenderGradient, CentreGradientsRepeatTheirTileOverTheShape)
{
    const RenderGradientStops stops = BrushPenStops({{red, 0}, {blue, 1}});
    const OptRectF bounds{1, 0, 0, 100, 50};
    const OffsetRect leftHalf{0, 0, 0.5f, 0};         // the tile: x 0 to 50
    const OffsetRect towards{0.2f, 0.5f, 0.8f, 0.5f}; // the centre: (20, 25)
    struct Case
    {
        int32_t tileStyle;
        int redX; // the centre's repeat in the right half; 0: none
    };
    for (const Case& k : {Case{0, 70}, Case{3, 80}, Case{1, 0}}) {
        SCOPED_TRACE(k.tileStyle);
        Canvas c(100, 50, kWhite);
        RectGradientBrush rect(bounds, towards, leftHalf, k.tileStyle, stops);
        ASSERT_TRUE(c.Impl()->FillRect(bounds, rect.GetImpl()));
        EXPECT_TRUE(Near(c.Pixel(20, 25), kRed, 24));
        if (k.redX) {
            EXPECT_TRUE(Near(c.Pixel(k.redX, 25), kRed, 24));
            EXPECT_TRUE(Near(c.Pixel(k.redX == 70 ? 98 : 52, 25), kBlue, 40));
        } else {
            EXPECT_EQ(c.Pixel(75, 25), kWhite);
        }
    }
}

TEST(RenderHatch, PatternsDrawTheirTiles)
{
    Canvas c(16, 16, kWhite);
    HatchBrush cross(HatchLgGrid, red, blue); // drawn as the cross hatch
    c.Impl()->FillRect(OptRectF{1, 0, 0, 16, 16}, cross.GetImpl());
    EXPECT_EQ(c.Pixel(0, 0), kRed);
    EXPECT_EQ(c.Pixel(5, 0), kRed);
    EXPECT_EQ(c.Pixel(0, 5), kRed);
    EXPECT_EQ(c.Pixel(5, 5), kBlue);
    EXPECT_EQ(c.Pixel(8, 13), kRed);
    EXPECT_EQ(LayerBrush(cross)->GetType(), Qel::Gdiplus::BrushType::HatchFill);
    HatchBrush other(999, red, blue);
    EXPECT_EQ(static_cast<Qel::Gdiplus::HatchBrush*>(LayerBrush(other))->GetHatchStyle(),
              Qel::Gdiplus::HatchStyle::Percent10);
}

TEST(RenderImageBrush, TiledBrushesAlignScaleAndClamp)
{
    Image tile(Factory().CreateImageImplFromData(
        u"t.png", ShapeTest::Bytes(ShapeTest::EncodedPicture(10, 10, kRed)), SizeF{}));
    // Centre alignment of a 10 x 10 tile in 100 x 50: the origin at (45, 20).
    ImageBrush centred(tile, OptRectF{1, 0, 0, 100, 50}, ImageTiling{0, 0, 0, 1, 1, 4});
    auto* impl = dynamic_cast<GdiplusImpl::ImageBrushImpl*>(centred.GetImpl());
    ASSERT_TRUE(impl->GetBrush());
    EXPECT_TRUE(impl->IsDrawable());
    EXPECT_FALSE(impl->HasNoTexture());
    Qel::Gdiplus::Matrix m;
    static_cast<Qel::Gdiplus::TextureBrush*>(impl->GetBrush())->GetTransform(&m);
    EXPECT_NEAR(m.OffsetX(), 45, 1e-3);
    EXPECT_NEAR(m.OffsetY(), 20, 1e-3);
    // Tile style 1 tiles on an image brush.
    ImageBrush stretchStyle(tile, OptRectF{1, 0, 0, 100, 50}, ImageTiling{1, 0, 0, 1, 1, 0});
    EXPECT_EQ(static_cast<Qel::Gdiplus::TextureBrush*>(LayerBrush(stretchStyle))->GetWrapMode(),
              Qel::Gdiplus::WrapMode::Tile);
    // Scales are clamped: 2 counts as 1, -0.5 as 0 (not drawable).
    ImageBrush big(tile, OptRectF{1, 0, 0, 100, 50}, ImageTiling{0, 0, 0, 2, 2, 0});
    EXPECT_TRUE(dynamic_cast<GdiplusImpl::ImageBrushImpl*>(big.GetImpl())->IsDrawable());
    ImageBrush gone(tile, OptRectF{1, 0, 0, 100, 50}, ImageTiling{0, 0, 0, -0.5f, 1, 0});
    EXPECT_FALSE(dynamic_cast<GdiplusImpl::ImageBrushImpl*>(gone.GetImpl())->IsDrawable());
    Canvas n(10, 10, kWhite);
    EXPECT_FALSE(n.Impl()->FillRect(OptRectF{1, 0, 0, 10, 10}, gone.GetImpl()));

    // Painted: a half-scale tile of a two-colour picture repeats every 5.
    Image halves(Factory().CreateImageImplFromData(
        u"h.png", ShapeTest::Bytes(ShapeTest::EncodedHalves(10, 10, kRed, kBlue)), SizeF{}));
    Canvas c(40, 10, kWhite);
    ImageBrush tiled(halves, OptRectF{1, 0, 0, 40, 10}, ImageTiling{0, 0, 0, 0.5f, 1, 0});
    ASSERT_TRUE(c.Impl()->FillRect(OptRectF{1, 0, 0, 40, 10}, tiled.GetImpl()));
    EXPECT_TRUE(Near(c.Pixel(1, 5), kRed, 30));
    EXPECT_TRUE(Near(c.Pixel(4, 5), kBlue, 30));
    EXPECT_TRUE(Near(c.Pixel(6, 5), kRed, 30));
    EXPECT_TRUE(Near(c.Pixel(9, 5), kBlue, 30));
    // Tile flip x: every other tile mirrored.
    Canvas f(40, 10, kWhite);
    ImageBrush flipped(halves, OptRectF{1, 0, 0, 40, 10}, ImageTiling{3, 0, 0, 1, 1, 0});
    f.Impl()->FillRect(OptRectF{1, 0, 0, 40, 10}, flipped.GetImpl());
    EXPECT_EQ(f.Pixel(2, 5), kRed);
    EXPECT_EQ(f.Pixel(7, 5), kBlue);
    EXPECT_EQ(f.Pixel(12, 5), kBlue);
    EXPECT_EQ(f.Pixel(17, 5), kRed);
}

TEST(RenderImageBrush, StretchedBrushesDrawThePictureIntoTheirDestination)
{
    Image halves(Factory().CreateImageImplFromData(
        u"h.png", ShapeTest::Bytes(ShapeTest::EncodedHalves(10, 10, kRed, kBlue)), SizeF{}));

    const OptRectF bounds{1, 0, 0, 100, 50};
    ImageBrush whole(halves, bounds, OffsetRect{}, OffsetRect{});
    auto* impl = dynamic_cast<GdiplusImpl::ImageBrushImpl*>(whole.GetImpl());
    EXPECT_TRUE(impl->HasNoTexture());
    EXPECT_EQ(impl->GetBrush(), nullptr);
    EXPECT_EQ(impl->GetDestination(), bounds);
    Canvas c(100, 50, kWhite);
    ASSERT_TRUE(c.Impl()->FillRect(bounds, whole.GetImpl()));
    EXPECT_EQ(c.Pixel(10, 25), kRed);
    EXPECT_EQ(c.Pixel(90, 25), kBlue);

    // Flipped horizontally: the destination starts at the right edge minus
    // the drawn width, and the picture is mirrored.
    ImageBrush mirrored(halves, bounds, OffsetRect{0, 0, 0.5f, 0}, OffsetRect{},
                        BrushOrientation{.flipX = true});
    impl = dynamic_cast<GdiplusImpl::ImageBrushImpl*>(mirrored.GetImpl());
    EXPECT_EQ(impl->GetDestination(), (OptRectF{1, 50, 0, 50, 50}));
    Canvas m(100, 50, kWhite);
    ASSERT_TRUE(m.Impl()->FillRect(bounds, mirrored.GetImpl()));
    EXPECT_EQ(m.Pixel(60, 25), kBlue);
    EXPECT_EQ(m.Pixel(90, 25), kRed);
    EXPECT_EQ(m.Pixel(20, 25), kWhite);

    // A source part: the right half of the picture over the whole bounds,
    // clipped to the fill rectangle.
    ImageBrush part(halves, bounds, OffsetRect{}, OffsetRect{0.5f, 0, 0, 0});
    Canvas p(100, 50, kWhite);
    ASSERT_TRUE(p.Impl()->FillRect(bounds, part.GetImpl()));
    EXPECT_EQ(p.Pixel(15, 25), kBlue);
    EXPECT_EQ(p.Pixel(95, 25), kBlue);
    // A source part of no width is not drawable.
    ImageBrush none(halves, bounds, OffsetRect{}, OffsetRect{0.5f, 0, 0.5f, 0});
    EXPECT_FALSE(dynamic_cast<GdiplusImpl::ImageBrushImpl*>(none.GetImpl())->IsDrawable());

    // No picture: no image and no texture.
    Image empty(Factory().CreateEmptyImageImpl());
    ImageBrush blank(empty, bounds, OffsetRect{}, OffsetRect{});
    impl = dynamic_cast<GdiplusImpl::ImageBrushImpl*>(blank.GetImpl());
    EXPECT_TRUE(impl->IsDrawable());
    EXPECT_FALSE(impl->HasNoTexture());
    EXPECT_EQ(impl->GetImage(), nullptr);
}

TEST(RenderPixels, LockOnceAndWriteBack)
{
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(Factory().CreateBitmapImageImpl(SizeI{3, 2})));
    {
        std::unique_ptr<PixelsImplBase> px(Factory().CreatePixelsImpl(image->GetImpl()));
        EXPECT_EQ(px->GetWidth(), 3u);
        EXPECT_EQ(px->GetHeight(), 2u);
        DWORD* bits = px->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(px->GetBits(), bits);
        bits[4] = 0xFF00FF00;
    }
    EXPECT_EQ(PixelOf(image->GetImpl(), 1, 1), 0xFF00FF00u);
    { // never locked: nothing happens to the picture
        std::unique_ptr<PixelsImplBase> px(Factory().CreatePixelsImpl(image->GetImpl()));
    }
    EXPECT_EQ(PixelOf(image->GetImpl(), 1, 1), 0xFF00FF00u);

    // A vector picture gives no bits; the front redraws it as a bitmap.
    const char svg[] = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='3'>"
                       "<rect width='4' height='3' fill='#0000ff'/></svg>";
    std::vector<BYTE> bytes(svg, svg + sizeof svg - 1);
    ImagePtr vector = ImagePtr::Adopt(std::make_unique<Image>(
        Factory().CreateImageImplFromData(u"v.svg", ShapeTest::Bytes(bytes), SizeF{})));
    std::unique_ptr<PixelsImplBase> direct(Factory().CreatePixelsImpl(vector->GetImpl()));
    EXPECT_EQ(direct->GetBits(), nullptr);
    Pixels front(vector);
    DWORD* bits = front.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(front.GetWidth(), 4u);
    EXPECT_EQ(bits[0], kBlue);
}

// Reading copies without writing anything back; overwriting hands out words
// the caller fills and writes them back; both agree with a locked buffer,
// translucent pixels included, and a vector picture is read through a bitmap.
TEST(RenderPixels, ReadAndOverwriteLocks)
{
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(Factory().CreateBitmapImageImpl(SizeI{3, 2})));
    const DWORD words[6] = {0xFF00FF00, 0x80FF0000, 0, 0x400000FF, 0xFFFFFFFF, 0x01020304};
    {
        Pixels target(image);
        DWORD* bits = target.GetBitsToOverwrite();
        ASSERT_NE(bits, nullptr);
        std::copy(words, words + 6, bits);
    }
    DWORD locked[6] = {};
    {
        Pixels source(image);
        const DWORD* bits = source.GetBits();
        ASSERT_NE(bits, nullptr);
        std::copy(bits, bits + 6, locked);
    }
    EXPECT_EQ(locked[0], 0xFF00FF00u);
    EXPECT_EQ(locked[2], 0u);
    EXPECT_EQ(locked[4], 0xFFFFFFFFu);
    DWORD read[6] = {};
    {
        Pixels source(image);
        ASSERT_TRUE(source.ReadBits(read));
    }
    EXPECT_TRUE(std::equal(read, read + 6, locked));
    // A read while the buffer is locked sees the words written to it.
    {
        Pixels source(image);
        source.GetBits()[1] = 0xFF123456;
        ASSERT_TRUE(source.ReadBits(read));
        EXPECT_EQ(read[1], 0xFF123456u);
    }
    EXPECT_EQ(PixelOf(image->GetImpl(), 1, 0), 0xFF123456u);

    const char svg[] = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='3'>"
                       "<rect width='4' height='3' fill='#0000ff'/></svg>";
    std::vector<BYTE> bytes(svg, svg + sizeof svg - 1);
    ImagePtr vector = ImagePtr::Adopt(std::make_unique<Image>(
        Factory().CreateImageImplFromData(u"v.svg", ShapeTest::Bytes(bytes), SizeF{})));
    Pixels front(vector);
    std::vector<DWORD> out(size_t(front.GetWidth()) * front.GetHeight());
    ASSERT_FALSE(out.empty());
    ASSERT_TRUE(front.ReadBits(out.data()));
    EXPECT_EQ(out[0], kBlue);
}

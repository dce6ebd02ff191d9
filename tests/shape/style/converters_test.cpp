// Fills and lines of the model turned into render brushes and pens, checked
// by probing what they paint.
#include "foundation/string/qelstring.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/renderengine.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/renderconverters.h"
#include "shape/style/transformation.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qel::Shape;
using Qel::Gdiplus::ARGB;
using ShapeTest::Near;
using ShapeTest::PixelOf;

namespace {

constexpr ARGB kConvertersRed = 0xFFFF0000, kConvertersBlue = 0xFF0000FF, kConvertersWhite = 0xFFFFFFFF,
               kBlack = 0xFF000000;

// Paints the brush over (0, 0, w, h) and hands the picture back.
std::unique_ptr<Render::Image> Paint(const Render::Brush* brush, int w, int h)
{
    auto s = std::make_unique<Render::Surface>(Render::SizeI{w, h});
    if (brush) s->GetImpl()->FillRect(OptRectF{1, 0, 0, float(w), float(h)}, brush->GetImpl());
    return Render::Surface::DetachSurfaceImage(std::move(s));
}

GradientStops ConvertersRedToBlue()
{
    GradientStops stops;
    stops.Insert(0, Color::FromRgb(255, 0, 0), 0);
    stops.Insert(1, Color::FromRgb(0, 0, 255), 1);
    return stops;
}

} // namespace

TEST(RenderConverters, GradientFillsFollowTheirFormOnlyWhenAsked)
{
    const OptRectF bounds{1, 0, 0, 100, 20};
    // No stops: black to white.
    GradientBrush plain;
    auto brush =
        Render::ConvertGradientBrush(plain, bounds, nullptr, nullptr, kColorOutputAsIs, nullptr, false);
    auto image = Paint(brush.get(), 100, 20);
    EXPECT_TRUE(Near(PixelOf(image->GetImpl(), 0, 10), kBlack, 12));
    EXPECT_TRUE(Near(PixelOf(image->GetImpl(), 99, 10), kConvertersWhite, 12));

    // A form flipped horizontally: the gradient flips with it when it turns
    // with the shape, and stays as it is when it does not.
    GradientBrush g;
    g.SetStops(ConvertersRedToBlue());
    Transformation flipped(OptRectF{1, 914400, 0, -914400, 190500}, 0); // 96 x 20 pixels, mirrored
    g.SetRotateWithShape(true);
    image = Paint(
        Render::ConvertGradientBrush(g, bounds, nullptr, nullptr, kColorOutputAsIs, &flipped, false).get(),
        100, 20);
    EXPECT_TRUE(Near(PixelOf(image->GetImpl(), 2, 10), kConvertersBlue, 20));
    EXPECT_TRUE(Near(PixelOf(image->GetImpl(), 97, 10), kConvertersRed, 20));
    g.SetRotateWithShape(false);
    image = Paint(
        Render::ConvertGradientBrush(g, bounds, nullptr, nullptr, kColorOutputAsIs, &flipped, false).get(),
        100, 20);
    EXPECT_TRUE(Near(PixelOf(image->GetImpl(), 2, 10), kConvertersRed, 20));

    // A shape gradient without outline: a circle gradient centred in the
    // bounds, its first stop in the middle.
    g.SetStyle(GradientBrush::kShape);
    image = Paint(
        Render::ConvertGradientBrush(g, bounds, nullptr, nullptr, kColorOutputAsIs, nullptr, true).get(), 100,
        20);
    EXPECT_TRUE(Near(PixelOf(image->GetImpl(), 50, 10), kConvertersRed, 20));
    // With an outline: a path gradient over it.
    Render::Path outline(std::vector<PointF>{{0, 0}, {100, 0}, {100, 20}, {0, 20}});
    auto shape = Render::ConvertGradientBrush(g, bounds, &outline, nullptr, kColorOutputAsIs, nullptr, false);
    EXPECT_EQ(dynamic_cast<Render::GdiplusImpl::BrushImpl*>(shape->GetImpl())->GetBrush()->GetType(),
              Qel::Gdiplus::BrushType::PathGradient);
    // Greyscale output through the stops.
    g.SetStyle(GradientBrush::kLinear);
    image = Paint(
        Render::ConvertGradientBrush(g, bounds, nullptr, nullptr, kColorOutputBlack, nullptr, false).get(),
        100, 20);
    EXPECT_EQ(PixelOf(image->GetImpl(), 50, 10), kBlack);
}

TEST(RenderConverters, PictureFillsStretchOrTileTheirRenderData)
{
    auto source = Render::ImageSourceRegistry::Acquire(
        u"fill.png", ShapeTest::Bytes(ShapeTest::EncodedPicture(10, 10, kConvertersBlue)), true);
    Render::RenderDataPtr data = source->GetRenderData(Render::ImageEffectList{}, SizeF{10, 10});
    ASSERT_FALSE(data.IsEmpty());
    ImageBrush fill;
    fill.SetImageSource(source);
    fill.SetTileStyle(Render::TileNone);
    auto stretched =
        Render::ConvertImageBrush(data, fill, OptRectF{1, 0, 0, 40, 20}, kColorOutputAsIs, nullptr);
    ASSERT_TRUE(stretched);
    auto image = Paint(stretched.get(), 40, 20);
    EXPECT_EQ(PixelOf(image->GetImpl(), 35, 15), kConvertersBlue);
    // Tiled at half scale.
    fill.SetTileStyle(Render::TileNoFlip);
    fill.SetTileScaleX(0.5f);
    fill.SetTileScaleY(0.5f);
    auto tiled = Render::ConvertImageBrush(data, fill, OptRectF{1, 0, 0, 40, 20}, kColorOutputAsIs, nullptr);
    auto* impl = dynamic_cast<Render::GdiplusImpl::ImageBrushImpl*>(tiled->GetImpl());
    ASSERT_TRUE(impl && impl->GetBrush());
    EXPECT_EQ(impl->GetImage()->GetWidth(), 5u);
    // In an output mode the brush paints a rendition; the render data keeps
    // its own picture.
    const Render::ImagePtr before = data->GetImage();
    auto grey = Render::ConvertImageBrush(data, fill, OptRectF{1, 0, 0, 40, 20}, kColorOutputGray, nullptr);
    ASSERT_TRUE(grey);
    EXPECT_EQ(data->GetImage().Get(), before.Get());
    EXPECT_EQ(PixelOf(Paint(grey.get(), 40, 20)->GetImpl(), 35, 15), 0xFF121212u); // the blue's luma
    // No picture: no brush.
    EXPECT_FALSE(Render::ConvertImageBrush(Render::RenderDataPtr(), fill, OptRectF{1, 0, 0, 4, 4},
                                           kColorOutputAsIs, nullptr));
}

TEST(RenderConverters, LinesBecomePensInPixels)
{
    // 2 pixels wide (19050 EMU), dashed, with an arrowhead at its end.
    auto pen =
        Pen::Create(Color::FromRgb(255, 0, 0), 19050, Render::CompoundSingle, Render::DashSysDash,
                    Render::CapFlat, Render::JoinMiter, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                    Render::ArrowTriangle, Render::ArrowSizeMediumMedium, Render::PenAlignCenter);
    Render::SolidBrush red(Render::ResolvedColor::FromRgb(255, 0, 0));
    Render::Surface s(Render::SizeI{80, 20});
    std::unique_ptr<Render::PenImplBase> converted = Render::ConvertPen(*pen, red, false, s, false);
    ASSERT_TRUE(converted);
    const auto& layer = *dynamic_cast<Render::GdiplusImpl::PenImpl&>(*converted).GetPen();
    EXPECT_FLOAT_EQ(layer.GetWidth(), 2);
    EXPECT_FLOAT_EQ(layer.GetMiterLimit(), 10);
    EXPECT_EQ(layer.GetDashPatternCount(), 2);
    EXPECT_EQ(layer.GetEndCap(), Qel::Gdiplus::LineCap::Custom);
    std::unique_ptr<Render::PathImplBase> path(
        Render::GetRenderEngine()->GetImplFactory()->CreateLinePathImpl(PointF{5, 10}, PointF{75, 10}));
    ASSERT_TRUE(s.GetImpl()->DrawPath(path.get(), converted.get()));

    // Forced alignment: a centred line strokes one side (twice the width),
    // an inset line stays inset.
    auto sided = Render::ConvertPen(*pen, red, true, s, false);
    EXPECT_FLOAT_EQ(dynamic_cast<Render::GdiplusImpl::PenImpl&>(*sided).GetPen()->GetWidth(), 4);
    pen->SetAlignStyle(Render::PenAlignInset);
    auto inset = Render::ConvertPen(*pen, red, true, s, false);
    EXPECT_EQ(dynamic_cast<Render::GdiplusImpl::PenImpl&>(*inset).GetPen()->GetAlignment(),
              Qel::Gdiplus::PenAlignment::Inset);
}

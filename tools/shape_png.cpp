// shape_png: draws a list of shapes built here onto a bitmap and saves it as
// a PNG, so that what the shape library paints can be looked at.
//
//   shape_png OUTPUT.png [color|gray|bw] [scale]
//
// The page shows three rows: fills (solid, gradient, pattern, picture),
// lines (dashed, arrowed, compound, a filled shape without line) and effects
// (outer shadow, glow, soft edge, all three). The view mode picks the
// black-and-white rendition of every shape.
#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/startup.h"
#include "shape/core/drawflags.h"
#include "shape/core/hatchstyle.h"
#include "shape/form/formsloader.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderbrush.h"
#include "shape/render/renderengine.h"
#include "shape/render/shapesurface.h"
#include "shape/style/glow.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shadow.h"
#include "shape/style/solidbrush.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

constexpr float kUnitsPerPixel = 914400.0f / 96.0f;
constexpr float kSize = 100000.0f; // the coordinate space of the paths

float Px(float pixels)
{
    return pixels * kUnitsPerPixel;
}

GuidePoint At(float x, float y)
{
    return GuidePoint::FromDocumentUnitsXY(x, y);
}

PathCommandListPtr NewPath(bool closedFill = true)
{
    auto path = PathCommandList::Create(SizeF{kSize, kSize}, closedFill ? 0 : 5, true, true);
    return PathCommandListPtr::Adopt(std::move(path));
}

std::unique_ptr<PathList> Rectangle()
{
    PathCommandListPtr p = NewPath();
    p->MoveTo(At(0, 0));
    p->LineTo(At(kSize, 0));
    p->LineTo(At(kSize, kSize));
    p->LineTo(At(0, kSize));
    p->Close();
    return PathList::CreateWith(p);
}

std::unique_ptr<PathList> Ellipse()
{
    PathCommandListPtr p = NewPath();
    p->MoveTo(At(kSize, kSize / 2));
    p->ArcTo(Variable(kSize / 2), Variable(kSize / 2), Variable(0), Variable(21600000));
    p->Close();
    return PathList::CreateWith(p);
}

std::unique_ptr<PathList> Triangle()
{
    PathCommandListPtr p = NewPath();
    p->MoveTo(At(kSize / 2, 0));
    p->LineTo(At(kSize, kSize));
    p->LineTo(At(0, kSize));
    p->Close();
    return PathList::CreateWith(p);
}

std::unique_ptr<PathList> Wave()
{
    PathCommandListPtr p = NewPath(false);
    p->MoveTo(At(0, kSize * 0.8f));
    p->CubicBezTo(At(kSize * 0.3f, -kSize * 0.2f), At(kSize * 0.6f, kSize * 1.2f), At(kSize, kSize * 0.2f));
    return PathList::CreateWith(p);
}

UniquePtr<Brush> Solid(BYTE r, BYTE g, BYTE b)
{
    return UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(r, g, b)));
}

UniquePtr<Pen> Line(const Color& color, float widthPx, Render::DashStyle dash = Render::DashSolid,
                    Render::PenCompoundStyle compound = Render::CompoundSingle,
                    Render::ArrowStyle head = Render::ArrowNone, Render::ArrowStyle tail = Render::ArrowNone)
{
    return UniquePtr<Pen>::Adopt(Pen::Create(color, Px(widthPx), compound, dash, Render::CapFlat,
                                             Render::JoinRound, head, Render::ArrowSizeMediumMedium, tail,
                                             Render::ArrowSizeStyle(8), Render::PenAlignCenter));
}

UniquePtr<Effects> EffectList(std::vector<SharePtr<Effect>> effects)
{
    std::unique_ptr<Effects> list = Effects::Create();
    for (const SharePtr<Effect>& e : effects)
        list->Set(e);
    return UniquePtr<Effects>::Adopt(std::move(list));
}

template <class T>
SharePtr<Effect> Share(std::unique_ptr<T> effect)
{
    return SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(std::move(effect)));
}

// A picture of four coloured squares, encoded as PNG and shared through the
// image-source registry.
Render::ImageSourcePtr MakePicture()
{
    auto surface = std::make_unique<Render::Surface>(Render::SizeI{64, 64});
    if (!surface->GetImpl()) return {};
    const Render::ResolvedColor colours[] = {
        Render::ResolvedColor::FromRgb(230, 60, 50), Render::ResolvedColor::FromRgb(40, 160, 70),
        Render::ResolvedColor::FromRgb(40, 90, 200), Render::ResolvedColor::FromRgb(250, 200, 40)};
    for (int i = 0; i < 4; ++i) {
        Render::SolidBrush brush(colours[i]);
        surface->GetImpl()->FillRect(OptRectF{1, float(i % 2) * 32, float(i / 2) * 32, 32, 32},
                                     brush.GetImpl());
    }
    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
    if (!image) return {};
    StreamDataPtr bytes = image->GetImpl()->SaveToStream(kImagePng);
    return Render::ImageSourceRegistry::Acquire(CQelStringW(u"shape_png-picture.png"), bytes, true);
}

struct Item
{
    float x, y, w, h; // pixels
    std::unique_ptr<PathList> paths;
    UniquePtr<Brush> fill;
    UniquePtr<Pen> line;
    UniquePtr<Effects> effects;
    float rotation = 0;
};

std::vector<std::unique_ptr<Shape>> BuildPage()
{
    const Color black = Color::FromRgb(0, 0, 0);
    const Color navy = Color::FromRgb(20, 40, 110);
    std::vector<Item> items;

    // Fills.
    items.push_back({20, 20, 120, 90, Rectangle(), Solid(70, 130, 210), Line(navy, 2), {}});
    std::unique_ptr<GradientStops> stops = GradientStops::Create();
    stops->Add(GradientStop::Create(Color::FromRgb(250, 220, 60), 0.0f));
    stops->Add(GradientStop::Create(Color::FromRgb(200, 40, 40), 1.0f));
    items.push_back({170,
                     20,
                     120,
                     90,
                     Ellipse(),
                     UniquePtr<Brush>::Adopt(GradientBrush::Create(*stops, Qel::Util::Degree(45), {}, {})),
                     Line(black, 1),
                     {}});
    items.push_back({320,
                     20,
                     120,
                     90,
                     Rectangle(),
                     UniquePtr<Brush>::Adopt(HatchBrush::Create(
                         Render::HatchDiagCross, Color::FromRgb(0, 90, 60), Color::FromRgb(220, 245, 230))),
                     Line(black, 1),
                     {}});
    items.push_back({470,
                     20,
                     120,
                     90,
                     Rectangle(),
                     UniquePtr<Brush>::Adopt(ImageBrush::Create(MakePicture(), Render::TileStyle(1), 0, 0, 1,
                                                                1, nullptr, Render::OffsetRect{})),
                     Line(black, 1),
                     {},
                     10});

    // Lines.
    items.push_back(
        {20, 150, 120, 80, Wave(), {}, Line(Color::FromRgb(160, 30, 120), 3, Render::DashDash), {}});
    items.push_back({170,
                     150,
                     120,
                     80,
                     Wave(),
                     {},
                     Line(Color::FromRgb(0, 110, 160), 2.5f, Render::DashSolid, Render::CompoundSingle,
                          Render::ArrowStealth, Render::ArrowTriangle),
                     {}});
    items.push_back({320,
                     150,
                     120,
                     80,
                     Triangle(),
                     Solid(255, 240, 200),
                     Line(Color::FromRgb(120, 70, 0), 8, Render::DashSolid, Render::CompoundThickThin),
                     {}});
    items.push_back({470, 150, 120, 80, Ellipse(), Solid(150, 200, 120), {}, {}});

    // Effects.
    const Color shade(0, 0, 0, 0.5f);
    items.push_back(
        {20,
         280,
         120,
         90,
         Rectangle(),
         Solid(70, 130, 210),
         {},
         EffectList({Share(OuterShadow::Create(shade, Px(6), Qel::Util::Degree(45), Px(8), false))})});
    items.push_back({170, 280, 120, 90, Ellipse(), Solid(250, 250, 250), Line(black, 1),
                     EffectList({Share(Glow::Create(Color(255, 160, 0, 0.7f), Px(10)))})});
    std::unique_ptr<SoftEdge> soft = SoftEdge::Create();
    soft->SetRadius(Px(10));
    items.push_back(
        {320, 280, 120, 90, Rectangle(), Solid(200, 60, 60), {}, EffectList({Share(std::move(soft))})});
    items.push_back(
        {470, 280, 120, 90, Triangle(), Solid(60, 170, 120), Line(black, 1),
         EffectList({Share(Glow::Create(Color(80, 80, 255, 0.6f), Px(8))),
                     Share(OuterShadow::Create(shade, Px(4), Qel::Util::Degree(90), Px(10), false))})});

    std::vector<std::unique_ptr<Shape>> shapes;
    for (Item& item : items) {
        auto shape =
            std::make_unique<Shape>(OptRectF{1, Px(item.x), Px(item.y), Px(item.w), Px(item.h)}, item.fill,
                                    item.line, item.effects, UniquePtr<Scene3D>(), UniquePtr<Sp3D>());
        shape->GetShapeProperties().geometry = ShapeGeometry(std::move(item.paths));
        if (item.rotation != 0) {
            Transformation t = shape->GetTransform();
            t.rotation = item.rotation;
            shape->SetTransform(t);
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [color|gray|bw] [scale]\n", argv[0]);
        return 2;
    }
    uint32_t view = 0;
    if (argc > 2 && std::strcmp(argv[2], "gray") == 0) view = kDrawFlagGrayscaleView;
    if (argc > 2 && std::strcmp(argv[2], "bw") == 0) view = kDrawFlagBlackWhiteView;
    float scale = argc > 3 ? float(std::atof(argv[3])) : 1.0f;
    if (!(scale > 0.1f && scale <= 8.0f)) scale = 1.0f;

    ShapeEngine::Instance()->Initialize(SharePtr<FormsLoader>(), 914400.0f, CQelStringW(), nullptr);
    int result = 1;
    {
        std::vector<std::unique_ptr<Shape>> shapes = BuildPage();
        const Render::SizeI size{LONG(620 * scale), LONG(400 * scale)};
        auto surface = std::make_unique<Surface>(size, PointF{0, 0}, nullptr, nullptr);
        if (surface->GetImpl()) {
            surface->SetScale(scale);
            Render::SolidBrush white(Render::ResolvedColor::FromRgb(255, 255, 255));
            surface->GetImpl()->FillRect(OptRect{1, 0, 0, 10000, 10000}, white.GetImpl());
            for (const auto& shape : shapes)
                shape->Draw(*surface, Qel::Type::Flag(view, 0));
            std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
            if (image &&
                image->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(argv[1]).c_str()), kImagePng, 96.0f))
                result = 0;
        }
    }
    ShapeEngine::Instance()->Uninitialize();
    // Nothing of the drawing layer is left: its caches can go.
    Render::ReleaseRenderEngine();
    Qel::Gdiplus::ReleaseCaches();
    if (result != 0) std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
    return result;
}

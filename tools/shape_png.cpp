// shape_png: draws a list of shapes built here onto a bitmap and saves it as
// a PNG, so that what the shape library paints can be looked at.
//
//   shape_png OUTPUT.png [color|gray|bw] [scale]
//
// The page shows four rows: fills (solid, gradient, pattern, picture),
// lines (dashed, arrowed, compound, a filled shape without line), effects
// (outer shadow, glow, soft edge, all three) and groups (three nested levels,
// turned and mirrored, with arrows that show which way each level points; a
// group casting one glow and shadow; children painting their group's
// gradient fill; a turned group with a glow). The view mode picks the
// black-and-white rendition of every shape.
#include "app/startup/engines.h"
#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "shape/core/drawflags.h"
#include "shape/core/hatchstyle.h"
#include "shape/form/group.h"
#include "shape/form/shape.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderbrush.h"
#include "shape/render/renderengine.h"
#include "shape/style/glow.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shadow.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "tools/toolsupport.h"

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

constexpr float kUnitsPerPixel = kEmuPerPixelF;
constexpr float kSize = 100000.0f; // the coordinate space of the paths

// Frame positions, line widths, blur radii and shadow distances written in pixels must pass
// through here before the shape library sees them. Angles, colours and path coordinates must not.
float Px(float pixels)
{
    return pixels * kUnitsPerPixel;
}

// Takes coordinates in the kSize space, not pixels, so it never goes together with Px: At(kSize,
// kSize / 2) is the middle of the right edge whatever the size of the shape.
GuidePoint At(float x, float y)
{
    return GuidePoint::FromDocumentUnitsXY(x, y);
}

// The path box is square, while the frames given to MakeShape are not; the same Ellipse is
// therefore a flattened oval in a 120 by 90 frame. Pass false for a path that is never closed, as
// Wave does; the fill mode is then 5 instead of 0.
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
    // The current point is where the arc begins, at angle 0, so the path has to start at the right
    // edge. From (100000, 50000) with radii of 50000 the centre falls at (50000, 50000). The sweep
    // is 360 degrees at 60000 units per degree, 21600000, which ends at the start point again.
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

// An arrow pointing right.
std::unique_ptr<PathList> Arrow()
{
    // The shaft takes the band from 0.3 to 0.7 of the height and the head starts at 0.6 of the
    // width. The shape is not symmetrical from left to right, so turning and mirroring both show
    // in it.
    PathCommandListPtr p = NewPath();
    p->MoveTo(At(0, kSize * 0.3f));
    p->LineTo(At(kSize * 0.6f, kSize * 0.3f));
    p->LineTo(At(kSize * 0.6f, 0));
    p->LineTo(At(kSize, kSize / 2));
    p->LineTo(At(kSize * 0.6f, kSize));
    p->LineTo(At(kSize * 0.6f, kSize * 0.7f));
    p->LineTo(At(0, kSize * 0.7f));
    p->Close();
    return PathList::CreateWith(p);
}

std::unique_ptr<PathList> Wave()
{
    PathCommandListPtr p = NewPath(false);
    p->MoveTo(At(0, kSize * 0.8f));
    // The control points lie outside the box, at heights of -0.2 and 1.2, but the curve only leans
    // towards them. It runs from 0.8 to 0.2 of the height and stays between the two; at t = 0.3,
    // for example, it is at about 0.42.
    p->CubicBezTo(At(kSize * 0.3f, -kSize * 0.2f), At(kSize * 0.6f, kSize * 1.2f), At(kSize, kSize * 0.2f));
    return PathList::CreateWith(p);
}

UniquePtr<Brush> Solid(BYTE r, BYTE g, BYTE b)
{
    return UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(r, g, b)));
}

// The width is given in pixels and converted here, so callers must not apply Px themselves. A
// shape without an outline gets an empty pen pointer instead of a call to this.
UniquePtr<Pen> Line(const Color& color, float widthPx, Render::DashStyle dash = Render::DashSolid,
                    Render::PenCompoundStyle compound = Render::CompoundSingle,
                    Render::ArrowStyle head = Render::ArrowNone, Render::ArrowStyle tail = Render::ArrowNone)
{
    return UniquePtr<Pen>::Adopt(Pen::Create(color, Px(widthPx), compound, dash, Render::CapFlat,
                                             Render::JoinRound, head, Render::ArrowSizeMediumMedium, tail,
                                             Render::ArrowSizeStyle(8), Render::PenAlignCenter));
}

// The effects arrive as shared pointers because a braced list copies its elements into the vector,
// which a unique pointer would not allow.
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
    // The pointer is turned into one to the base class before it is adopted, so glows, shadows and
    // soft edges can stand in the same list.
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
    // The remainder picks the column and the quotient the row: i = 2 gives (0, 32), the blue
    // square at the lower left, and i = 3 gives (32, 32), the yellow one beside it.
    for (int i = 0; i < 4; ++i) {
        Render::SolidBrush brush(colours[i]);
        surface->GetImpl()->FillRect(OptRectF{1, float(i % 2) * 32, float(i / 2) * 32, 32, 32},
                                     brush.GetImpl());
    }
    // The surface is given up here, so all drawing has to be done before this call.
    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
    if (!image) return {};
    StreamDataPtr bytes = image->GetImpl()->SaveToStream(kImagePng);
    return Render::ImageSourceRegistry::Acquire(CQelStringW(u"shape_png-picture.png"), bytes, true);
}

// Filled by position from braces in BuildPage, so the order of the fields matters; a new one
// belongs at the end with a default. The unique pointers make an item movable but not copyable.
struct Item
{
    float x, y, w, h; // pixels
    std::unique_ptr<PathList> paths;
    UniquePtr<Brush> fill;
    UniquePtr<Pen> line;
    UniquePtr<Effects> effects;
    // Degrees; entries that leave it out stay upright.
    float rotation = 0;
};

// Takes over the paths but only reads the fill, line and effects, so one brush can be passed for
// several shapes, as AddGroups does with its group fill. Empty pointers stand for no fill, no line
// or no effects.
SharePtr<Form> MakeShape(float x, float y, float w, float h, std::unique_ptr<PathList> paths,
                         const UniquePtr<Brush>& fill, const UniquePtr<Pen>& line,
                         const UniquePtr<Effects>& effects = {}, float rotation = 0)
{
    auto shape = std::make_unique<Shape>(OptRectF{1, Px(x), Px(y), Px(w), Px(h)}, fill, line, effects,
                                         UniquePtr<Scene3D>(), UniquePtr<Sp3D>());
    shape->GetShapeProperties().geometry = ShapeGeometry(std::move(paths));
    if (rotation != 0) {
        // The existing transform is read, changed and written back, so that the frame set by the
        // constructor is kept.
        Transformation t = shape->GetTransform();
        t.rotation = rotation;
        shape->SetTransform(t);
    }
    return SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape)));
}

// A group at the frame (pixels; a negative side mirrors it) showing the
// child frame.
std::unique_ptr<Group> MakeGroup(float x, float y, float w, float h, float cx, float cy, float cw, float ch,
                                 float rotation = 0)
{
    // Children are placed in the coordinates of the child frame, which is mapped onto the group's
    // own frame. With x = 120, w = -60 and a child frame 60 wide, child position 0 lands at 120
    // and child position 60 at 60. The result stays a Group, so that children, fill and effects
    // can be added before Adopt turns it into a Form.
    auto group = Group::CreateGroup();
    group->GetRecord().transformation = Transformation(0, OptRectF{1, Px(x), Px(y), Px(w), Px(h)}, rotation);
    group->GetRecord().childFrame = OptRectF{1, Px(cx), Px(cy), Px(cw), Px(ch)};
    return group;
}

SharePtr<Form> Adopt(std::unique_ptr<Group> group)
{
    return SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(group)));
}

// The row of groups.
void AddGroups(std::vector<SharePtr<Form>>& forms)
{
    const Color black = Color::FromRgb(0, 0, 0);
    // Three levels: turned by 20 degrees, mirrored, turned by 90 degrees.
    auto inner = MakeGroup(0, 40, 60, 50, 0, 0, 60, 50, 90);
    // The groups are built from the inside out, because each one is moved into its parent and its
    // variable is empty from then on.
    inner->AppendChild(MakeShape(0, 0, 50, 20, Arrow(), Solid(40, 90, 200), Line(black, 1)));
    auto middle = MakeGroup(120, 0, -60, 90, 0, 0, 60, 90);
    middle->AppendChild(MakeShape(0, 0, 40, 20, Arrow(), Solid(40, 160, 70), Line(black, 1)));
    middle->AppendChild(Adopt(std::move(inner)));
    auto outer = MakeGroup(20, 420, 120, 90, 0, 0, 120, 90, 20);
    outer->AppendChild(MakeShape(0, 0, 60, 30, Arrow(), Solid(240, 140, 30), Line(black, 1)));
    outer->AppendChild(Adopt(std::move(middle)));
    forms.push_back(Adopt(std::move(outer)));

    // One glow and one shadow for two shapes.
    auto lit = MakeGroup(180, 430, 100, 70, 0, 0, 100, 70);
    // The two shapes overlap from 45 to 60 across and from 25 to 50 down, which shows whether the
    // effects follow the joined outline or each shape by itself.
    lit->AppendChild(MakeShape(0, 0, 60, 50, Ellipse(), Solid(220, 60, 50), {}));
    lit->AppendChild(MakeShape(45, 25, 55, 45, Rectangle(), Solid(40, 90, 200), {}));
    lit->SetEffects(EffectList(
        {Share(Glow::Create(Color(255, 200, 0, 0.8f), Px(6))),
         Share(OuterShadow::Create(Color(0, 0, 0, 0.5f), Px(4), Qel::Util::Degree(45), Px(10), false))}));
    forms.push_back(Adopt(std::move(lit)));

    // The group's gradient runs across all its children.
    std::unique_ptr<GradientStops> stops = GradientStops::Create();
    stops->Add(GradientStop::Create(Color::FromRgb(250, 220, 60), 0.0f));
    stops->Add(GradientStop::Create(Color::FromRgb(40, 90, 200), 1.0f));
    auto filled = MakeGroup(320, 420, 120, 90, 0, 0, 120, 90);
    // This brush carries no colours; it refers to the fill that the group receives below.
    const UniquePtr<Brush> groupFill = UniquePtr<Brush>::Adopt(std::make_unique<GroupBrush>());
    filled->AppendChild(MakeShape(0, 0, 55, 40, Rectangle(), groupFill, Line(black, 1)));
    filled->AppendChild(MakeShape(65, 0, 55, 40, Ellipse(), groupFill, Line(black, 1)));
    filled->AppendChild(MakeShape(20, 50, 80, 40, Triangle(), groupFill, Line(black, 1)));
    // Across the 120 pixel width, the rectangle at 0 to 55 shows about the first 46 percent of the
    // gradient and the ellipse at 65 to 120 the last 46 percent.
    filled->SetFill(UniquePtr<Brush>::Adopt(GradientBrush::Create(*stops, Qel::Util::Degree(0), {}, {})));
    forms.push_back(Adopt(std::move(filled)));

    // A turned group with a glow.
    auto turned = MakeGroup(480, 430, 100, 60, 0, 0, 100, 60, 30);
    turned->AppendChild(MakeShape(0, 0, 45, 60, Rectangle(), Solid(60, 170, 120), Line(black, 1)));
    turned->AppendChild(MakeShape(55, 15, 45, 30, Arrow(), Solid(250, 250, 250), Line(black, 1)));
    turned->SetEffects(EffectList({Share(Glow::Create(Color(80, 80, 255, 0.6f), Px(7)))}));
    forms.push_back(Adopt(std::move(turned)));
}

// Items are listed in pixels on columns 150 apart and rows 130 apart, then turned into forms in
// the same order. That order is also the drawing order, with the groups last.
std::vector<SharePtr<Form>> BuildPage()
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
    // Only an open path has ends to carry arrows; the two styles differ so that head and tail can
    // be told apart.
    items.push_back({170,
                     150,
                     120,
                     80,
                     Wave(),
                     {},
                     Line(Color::FromRgb(0, 110, 160), 2.5f, Render::DashSolid, Render::CompoundSingle,
                          Render::ArrowStealth, Render::ArrowTriangle),
                     {}});
    // The line is 8 pixels wide to leave room for two strokes of different thickness and the gap
    // between them.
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
    // The radius is set after creation, so this effect needs a variable of its own before it can
    // be shared.
    std::unique_ptr<SoftEdge> soft = SoftEdge::Create();
    soft->SetRadius(Px(10));
    items.push_back(
        {320, 280, 120, 90, Rectangle(), Solid(200, 60, 60), {}, EffectList({Share(std::move(soft))})});
    items.push_back(
        {470, 280, 120, 90, Triangle(), Solid(60, 170, 120), Line(black, 1),
         EffectList({Share(Glow::Create(Color(80, 80, 255, 0.6f), Px(8))),
                     Share(OuterShadow::Create(shade, Px(4), Qel::Util::Degree(90), Px(10), false))})});

    std::vector<SharePtr<Form>> forms;
    // The loop variable is not const because the paths are moved out of each item.
    for (Item& item : items)
        forms.push_back(MakeShape(item.x, item.y, item.w, item.h, std::move(item.paths), item.fill, item.line,
                                  item.effects, item.rotation));
    AddGroups(forms);
    return forms;
}

} // namespace

int main(int argc, char** argv)
{
    // Asking for help counts as success and prints to standard output; a missing file name prints
    // to standard error and returns 2.
    if (QelTool::AsksForHelp(argc, argv)) {
        std::printf("usage: %s OUTPUT.png [color|gray|bw] [scale]\n", argv[0]);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [color|gray|bw] [scale]\n", argv[0]);
        return 2;
    }
    const std::string output = QelTool::FromCurrentFolder(argv[1]);
    // Zero is the colour view. The word "color" is not compared, so any other word selects it too,
    // but some word must be there before a scale can follow.
    uint32_t view = 0;
    if (argc > 2 && std::strcmp(argv[2], "gray") == 0) view = kDrawFlagGrayscaleView;
    if (argc > 2 && std::strcmp(argv[2], "bw") == 0) view = kDrawFlagBlackWhiteView;
    float scale = argc > 3 ? float(std::atof(argv[3])) : 1.0f;
    // A scale out of range goes back to 1 and is not clamped: 20 gives 1, not 8. Text that is no
    // number reads as 0 and also gives 1. The negated test catches NaN as well, since every
    // comparison with it is false.
    if (!(scale > 0.1f && scale <= 8.0f)) scale = 1.0f;

    // Must come before BuildPage, which already draws and encodes a picture.
    StartEngines();
    // Stays at failure until the file has been saved.
    int result = 1;
    {
        // The enclosing block destroys the shapes, the surface and the image before the engines
        // are stopped.
        std::vector<SharePtr<Form>> shapes = BuildPage();
        // The page measures 620 by 530 pixels at scale 1; a scale of 1.5 gives 930 by 795. Items
        // added further right or down need a larger page.
        const Render::SizeI size{LONG(620 * scale), LONG(530 * scale)};
        auto surface = std::make_unique<Surface>(size, PointF{0, 0}, nullptr, nullptr);
        if (surface->GetImpl()) {
            surface->SetScale(scale);
            Render::SolidBrush white(Render::ResolvedColor::FromRgb(255, 255, 255));
            // Larger than any bitmap possible here, as scale 8 gives 4960 by 4240. It has to come
            // before the shapes, which it would otherwise cover.
            surface->GetImpl()->FillRect(OptRect{1, 0, 0, 10000, 10000}, white.GetImpl());
            for (const auto& shape : shapes)
                shape->Draw(*surface, Qel::Type::Flag(view, 0));
            // The surface is moved away here and must not be used afterwards.
            std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
            if (image &&
                image->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(output).c_str()), kImagePng, 96.0f))
                result = 0;
        }
    }
    StopEngines();
    // Nothing of the drawing layer is left: its caches can go.
    Render::ReleaseRenderEngine();
    if (result != 0) std::fprintf(stderr, "%s: could not write %s\n", argv[0], output.c_str());
    return result;
}

/*
 * Strokes a copy of a path twice in device pixels, first with a white pen and then with a thinner
 * dashed black one over it. The surface's scale and offset are read before they are reset, because
 * they make up the matrix that moves the copy to its device position. The state saved on entry is
 * put back by the restorer's destructor, so the early return after the reset restores it too.
 */
#include "shape/style/dashedoutline.h"

#include "shape/core/penstyles.h"
#include "shape/render/renderbrush.h"
#include "shape/render/surface.h"

namespace Qel::Shape {

namespace {

// The line settings of both pens: single, solid, flat caps, round joins,
// miter limit 10, no arrowheads, device scale, centred.
Render::LineParameters OutlineLine(float width)
{
    Render::LineParameters line(width);
    line.dashStyle = Render::DashSolid;
    line.compoundStyle = Render::CompoundSingle;
    line.capStyle = Render::CapFlat;
    line.joinStyle = Render::JoinRound;
    line.miterLimit = 10.0f;
    line.headStyle = Render::ArrowNone;
    line.headSize = Render::ArrowSizeMediumMedium;
    line.tailStyle = Render::ArrowNone;
    line.tailSize = Render::ArrowSizeMediumMedium;
    line.scale = SizeF{1.0f, 1.0f};
    line.alignStyle = Render::PenAlignCenter;
    return line;
}

} // namespace

void DrawDashedPathOutline(Render::Surface& surface, const Render::Path& path)
{
    Render::SurfaceImplBase* impl = surface.GetImpl();
    // Checked before the state is saved, so a path without points causes no change to the surface.
    if (!impl || !path.GetImpl() || path.GetImpl()->GetPointCount() <= 0) return;

    const SizeF scale = surface.GetScale();
    const PointF offset = surface.GetOffset();
    std::unique_ptr<Render::SurfaceRestorerImplBase> restorer = surface.SaveState();

    // Draw in device pixels: the path goes where document units would have put it.
    surface.SetScale(1.0f, 1.0f);
    surface.SetOffset(0.0f, 0.0f);
    impl->SetAntialias(true);
    std::unique_ptr<Render::Path> copy = path.Clone();
    if (!copy || !copy->GetImpl()) return;
    // Each axis is offset first and scaled after: x becomes (x + offset.x) * scale.width. With
    // scale 2 and offset 10, x = 5 lands at 5 * 2 + 20 = 30.
    Matrix3 toDevice;
    toDevice.m[0][0] = scale.width;
    toDevice.m[0][2] = offset.x * scale.width;
    toDevice.m[1][1] = scale.height;
    toDevice.m[1][2] = offset.y * scale.height;
    copy->GetImpl()->Transform(toDevice);

    std::unique_ptr<Render::PenImplBase> white =
        Render::CreateSolidPen(Render::ResolvedColor::FromRgb(255, 255, 255), OutlineLine(1.0f));
    if (white) impl->DrawPath(copy->GetImpl(), white.get());

    Render::LineParameters dashed = OutlineLine(0.5f);
    dashed.customDash = {1.0f, 2.0f};
    std::unique_ptr<Render::PenImplBase> black =
        Render::CreateSolidPen(Render::ResolvedColor::FromRgb(0, 0, 0), dashed);
    if (black) impl->DrawPath(copy->GetImpl(), black.get());
}

} // namespace Qel::Shape

/*
 * Fetches the effects and 3-D values that a style reference picks from a theme, and strokes
 * outlines with a suitable pen. The three getters first reject the indexes that name no style, so
 * the theme is not asked for those. DrawOutline only chooses between the given pen and a temporary
 * one; the stroking itself is left to Pen.
 */
#include "shape/form/geometryservices.h"

#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/style/brush.h"
#include "shape/style/coloroutput.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"

namespace Qel::Shape {

using Memory::UniquePtr;

namespace {

bool NamesStyle(const StyleRef& ref)
{
    return ref.idx != kStyleRefNone && ref.idx != kStyleRefNoneAlt;
}

// A brush of the empty type counts the same as no brush, so a pen that has one is treated as no
// visible line.
bool Visible(const Brush* fill)
{
    return fill && fill->GetType() != Brush::kEmpty;
}

} // namespace

UniquePtr<Effects> GetStyleEffects(const Theme* theme, const StyleRef& ref)
{
    if (!NamesStyle(ref)) return {};
    return ResolveStyleEffects(theme, ref);
}

std::unique_ptr<Scene3D> GetStyleScene3D(const Theme* theme, const StyleRef& ref)
{
    if (!NamesStyle(ref)) return nullptr;
    const UniquePtr<Scene3D> scene = GetEffectStyleScene3D(theme, ref.idx);
    return scene.Get() ? std::make_unique<Scene3D>(*scene) : nullptr;
}

std::unique_ptr<Sp3D> GetStyleSp3D(const Theme* theme, const StyleRef& ref)
{
    if (!NamesStyle(ref)) return nullptr;
    const UniquePtr<Sp3D> sp = GetEffectStyleSp3D(theme, ref.idx);
    return sp.Get() ? std::make_unique<Sp3D>(*sp) : nullptr;
}

void DrawOutline(Surface& surface, const Pen* pen, const Brush* fill, const PathList& paths,
                 ColorOutputMode outlineMode, const Transformation* transformation, bool outset)
{
    const bool penVisible = pen && Visible(pen->GetBrush().Get());
    // Declared outside the block because pen points to it until the stroke at the end.
    std::unique_ptr<Pen> fallback;
    // With 72 units per inch the width would be 72 / 96 = 0.75 units.
    if (outlineMode == kColorOutputBlack && Visible(fill) && !penVisible) {
        // One 96-dpi pixel of black, so that a filled form keeps its edge.
        fallback = Pen::Create(Color::FromRgb(0, 0, 0), ShapeEngine::Instance()->unitsPerInch / 96.0f,
                               Render::CompoundSingle, Render::DashSolid, Render::CapFlat, Render::JoinRound,
                               Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::ArrowNone,
                               Render::ArrowSizeMediumMedium, Render::PenAlignCenter);
        pen = fallback.get();
    }
    // With neither a given pen nor the fallback nothing is drawn.
    if (pen) pen->Stroke(surface, paths, transformation, outlineMode, outset);
}

} // namespace Qel::Shape

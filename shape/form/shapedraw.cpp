// Drawing a shape: directly (fill and line straight onto the surface), or
// through an offscreen base image handed to the render pipeline, which adds
// the shadow, glow, soft-edge and 3-D layers; and how far that drawing reaches.
#include "shape/core/drawflags.h"
#include "shape/core/units.h"
#include "shape/form/formhelpers.h"
#include "shape/form/formtree.h"
#include "shape/form/geometryservices.h"
#include "shape/form/printedlayers.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/renderbrush.h"
#include "shape/style/dashedoutline.h"
#include "shape/style/effectgroups.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/glow.h"
#include "shape/style/imagebrush.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Qel::Shape {

using Memory::UniquePtr;
using Render::CachedRenderImagePtr;

namespace {

bool LineVisible(const Pen* line)
{
    return line && line->GetBrush().Get() && line->GetBrush()->GetType() != Brush::kEmpty;
}

bool FillVisible(const Brush* fill)
{
    return fill && fill->GetType() != Brush::kEmpty;
}

// What the draw flags say about the contents of a shape that has some.
bool ContentsDrawnWithShape(uint32_t f)
{
    return !(f & (kDrawFlagNoContents | kDrawFlagNoDirectContents | kDrawFlagTranslucent));
}

bool ContentsMayGoIntoImage(uint32_t f)
{
    return !(f & (kDrawFlagNoContents | kDrawFlagTranslucent));
}

// Whether a fill and line draw cheaply from the paths: each absent or of a
// solid colour.
bool PlainFillAndLine(const Brush* fill, const Pen* line)
{
    return (!FillVisible(fill) || fill->GetType() == Brush::kSolid) &&
           (!LineVisible(line) || line->GetBrush()->GetType() == Brush::kSolid);
}

// The margin (device pixels) around a flat shape's base image.
constexpr double kFlatImageMargin = 1.0;

// Effect layers on a printed page are pictures of at most this many dots
// per inch: blurred layers (glows, soft shadows) are made at one pixel per
// 96-dpi pixel at any scale, so they need no more; a sharp shadow, and a
// form whose own pixels the effects change (soft edges, picture effects),
// keep a finer picture. A finer one would only make the page larger.
constexpr double kPrintSoftLayerDpi = 96.0;
constexpr double kPrintSharpLayerDpi = 150.0;

// Whether every layer the effects make around a form is blurred: glows are,
// and outer shadows with a blur radius.
bool SoftShadowLayers(const Effects* effects)
{
    const Memory::SharePtr<Effect> found =
        effects ? effects->Find(EffectType::OuterShadow) : Memory::SharePtr<Effect>();
    const auto* shadow = dynamic_cast<const OuterShadow*>(found.Get());
    if (!shadow || !shadow->GetBag().Get()) return true;
    return shadow->HasValues({EffectKey::BlurRadius}) && shadow->GetBlurRadius() > 0.0f;
}

// Whether every layer the effects make is blurred by a device pixel or more
// at the 96-dpi pixel its picture is made at: glows, and outer shadows with
// such a blur radius, and nothing else. Such layers take only the blurred
// coverage of the form, which its finely smoothed edges do not change
// visibly.
bool BlurredLayersOnly(const Effects* effects)
{
    if (!effects || effects->GetCount() == 0) return false;
    for (const auto& [type, effect] : effects->GetEffects()) {
        if (effect.IsEmpty() || !effect->GetBag().Get()) return false;
        if (const auto* glow = type == EffectType::Glow ? dynamic_cast<const Glow*>(effect.Get()) : nullptr) {
            if (!glow->HasValues({EffectKey::GlowRadius}) ||
                !(EffectRadiusToPixels(glow->GetRadius()) >= 1.0f))
                return false;
        } else if (const auto* shadow = type == EffectType::OuterShadow
                                            ? dynamic_cast<const OuterShadow*>(effect.Get())
                                            : nullptr) {
            if (!shadow->HasValues({EffectKey::BlurRadius}) ||
                !(EffectRadiusToPixels(shadow->GetBlurRadius()) >= 1.0f))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The factor that brings a surface's scale (device pixels per 96-dpi pixel)
// down to the resolution of a printed form's pictures (its layers only, or
// the form drawn with them); 1 when it is no finer.
double PrintLayerFactor(const SizeF& scale, const Effects* effects, bool layersOnly)
{
    const double finest = std::max(std::fabs(double(scale.width)), std::fabs(double(scale.height)));
    const bool soft = layersOnly && SoftShadowLayers(effects);
    const double wanted = (soft ? kPrintSoftLayerDpi : kPrintSharpLayerDpi) / 96.0;
    return finest > wanted ? wanted / finest : 1.0;
}

// The page point (96-dpi pixels) at the top left of a base image of the
// shape's pixel bounds: a whole page pixel, the margin (device pixels) out.
PointF BaseImageOrigin(const OptRectF& px, const SizeF& scale, double margin)
{
    return PointF{float(RoundToInt(px.x - margin / scale.width)),
                  float(RoundToInt(px.y - margin / scale.height))};
}

} // namespace

// ---- Bounds ----

std::unique_ptr<Render::PenImplBase> Shape::MakeLineRenderPen(const Pen* line, const Theme* theme)
{
    if (!line) return nullptr;
    Render::LineParameters p(UnitsToPixelsScalar(line->GetWidth()));
    p.dashStyle = line->GetDashStyle();
    p.compoundStyle = line->GetCompoundStyle();
    p.capStyle = line->GetCapStyle();
    p.joinStyle = line->GetJoinStyle();
    p.miterLimit = line->HasValue(PenKey::MiterLimit) ? line->GetMiterLimit() : 10.0f;
    p.headStyle = line->GetHeadArrowStyle();
    p.headSize = line->GetHeadArrowSize();
    p.tailStyle = line->GetTailArrowStyle();
    p.tailSize = line->GetTailArrowSize();
    p.alignStyle = line->GetAlignStyle();
    if (p.alignStyle != Render::PenAlignInset && UsesOutsetOutline(theme)) {
        Memory::SharePtr<PathList> paths;
        GetGeometryPath(paths);
        if (paths.Get() && paths->IsClosed()) p.alignStyle = Render::PenAlignOutset;
    }
    return Render::CreateSolidPen(Render::ResolvedColor::FromRgb(0, 0, 0), p);
}

OptRectF Shape::GetLineBounds(const Theme* theme)
{
    UniquePtr<Pen> line;
    GetEffectiveLine(line, theme);
    if (!LineVisible(line.Get())) return OptRectF{};
    RenderPathPtr outline;
    GetOutlineRenderPath(outline);
    std::unique_ptr<Render::PenImplBase> pen = MakeLineRenderPen(line.Get(), theme);
    if (outline.IsEmpty() || !pen) return OptRectF{};
    return PixelsToUnitsRect(outline->GetBounds(pen.get()));
}

OptRectF Shape::GetBaseBounds(const Theme* theme)
{
    if (m_renderCache.bounds.valid) return m_renderCache.bounds;
    const Transformation world = ::Qel::Shape::GetWorldTransform(*this);
    if (world.frame.width == 0 && world.frame.height == 0) return world.frame;
    RenderPathPtr outline;
    GetOutlineRenderPath(outline);
    OptRectF bounds = outline.IsEmpty() ? OptRectF{} : PixelsToUnitsRect(outline->GetBounds());
    OptRectF::Unite(bounds, GetLineBounds(theme));
    // Kept until the form changes: the bounds widen the outline with the
    // line, which costs more than most of a drawing of a curved form, and a
    // drawing asks for them several times (a printed form keeps no layers
    // that would keep them otherwise).
    m_renderCache.bounds = bounds;
    return bounds;
}

// ---- Direct drawing ----

void Shape::DrawFill(Surface& surface, const PathList& paths, const Transformation& transform,
                     ColorOutputMode colorMode)
{
    BeginFillRender(surface, paths, transform, colorMode);
    UniquePtr<Brush> fill;
    GetEffectiveFill(fill, surface.GetTheme());
    if (fill.Get()) {
        // A group fill lies over the whole group that supplies it.
        Transformation frame = transform;
        const Brush* own = m_record->shapeProperties.fill.Get();
        if (own && own->GetType() == Brush::kGroup && FindGroupFillSource(*this))
            frame = GetGroupFillPlacement(*this).worldTransform;
        m_renderData = fill->Fill(surface, paths, &frame.frame, &frame, m_renderData,
                                  PathSubset::kFilledPaths, colorMode);
    }
    EndFillRender(surface, paths, transform, colorMode);
}

bool Shape::FillCoversOpaquely(const Theme* theme)
{
    UniquePtr<Brush> fill;
    GetEffectiveFill(fill, theme);
    return fill.Get() && fill->GetType() == Brush::kImage &&
           static_cast<const ImageBrush*>(fill.Get())->FillsOpaquely() && !FindGroupFillSource(*this);
}

void Shape::DrawCoverage(Surface& surface, const PathList& paths, const Transformation& transform)
{
    const SolidBrush opaque(Color::FromRgb(0, 0, 0));
    Transformation frame = transform;
    opaque.Fill(surface, paths, &frame.frame, &frame, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
}

void Shape::DrawDirect(Surface& surface, BlackWhiteMode mode)
{
    const Transformation world = ::Qel::Shape::GetWorldTransform(*this);
    Memory::SharePtr<PathList> paths;
    GetGeometryPath(paths);
    if (!paths.Get()) return;
    DrawFill(surface, *paths, world, BlackWhiteModeToColorMode(mode));
    const Theme* theme = surface.GetTheme();
    UniquePtr<Pen> line;
    UniquePtr<Brush> fill;
    GetEffectiveLine(line, theme);
    GetEffectiveFill(fill, theme);
    DrawOutline(surface, line.Get(), fill.Get(), *paths, BlackWhiteModeToLineColorMode(mode), &world,
                UsesOutsetOutline(theme));
}

// ---- Offscreen images ----

CachedRenderImagePtr Shape::RenderShapeImage(Surface& surface, const OptRectF& bounds, BlackWhiteMode mode,
                                             bool useCache, bool in3D, int sideLimit, bool draft)
{
    if (useCache) {
        const CachedRenderImagePtr cached = m_renderCache.GetBaseImage();
        if (cached.Get() && cached->HasImage()) return cached;
    }
    std::unique_ptr<Render::SurfaceRestorerImplBase> restore = surface.SaveState();
    KeepScaleAndTranslation(surface);
    const SizeF scale = surface.GetScale();
    if (scale.width == 0 || scale.height == 0 || !bounds.valid) return {};

    const OptRectF px = UnitsToPixelsRect(bounds);
    const double margin = in3D ? -kFlatImageMargin : kFlatImageMargin;
    LONG width = 0, height = 0;
    if (!ToPixelCount(std::ceil(double(px.width) * scale.width) + 2 * margin, width) ||
        !ToPixelCount(std::ceil(double(px.height) * scale.height) + 2 * margin, height))
        return {};
    // A reduced scale is a float, and the shape's pixel size is not the
    // rounded device size the reduction was computed from: the rounded-up
    // size may come out one past the limit, so it is held to it.
    width = std::min<LONG>(width, sideLimit);
    height = std::min<LONG>(height, sideLimit);
    const PointF origin = BaseImageOrigin(px, scale, margin);

    std::unique_ptr<Surface> offscreen =
        surface.CreateCompatibleSurface(origin, Render::SizeI{width, height});
    if (!offscreen || !offscreen->GetImpl() || !offscreen->GetImpl()->IsValid()) return {};
    if (draft) offscreen->GetImpl()->SetDraftPictures(true);

    const Transformation world = ::Qel::Shape::GetWorldTransform(*this);
    Memory::SharePtr<PathList> paths;
    GetGeometryPath(paths);
    if (!paths.Get()) return {};
    const ColorOutputMode colorMode = BlackWhiteModeToColorMode(mode);
    const Theme* theme = surface.GetTheme();
    UniquePtr<Effects> effects;
    GetEffectiveEffects(effects, theme);
    // The form's edges in a draft for blurred layers alone are drawn
    // coarsely: a many-curved form's finely smoothed edges cost most of its
    // drawing, and the blur leaves nothing of the difference.
    if (draft && !in3D && BlurredLayersOnly(effects.Get())) offscreen->GetImpl()->SetDraftEdges(true);
    // A draft for layers that take only the form's coverage (not a
    // reflection, which mirrors the colours) of a form an opaque picture
    // covers whole is the coverage alone: the picture is not decoded for it.
    if (draft && !in3D && colorMode == kColorOutputAsIs && effects.Get() &&
        !effects->Contains(EffectType::Reflection) && FillCoversOpaquely(theme))
        DrawCoverage(*offscreen, *paths, world);
    else
        DrawFill(*offscreen, *paths, world, colorMode);
    if (!in3D && Render::HasPictureEffects(effects.Get())) {
        // The picture effects change the fill's pixels; the outline is drawn
        // over the result.
        std::unique_ptr<Render::Image> drawn = Render::Surface::DetachSurfaceImage(std::move(offscreen));
        if (!drawn) return {};
        Render::ImagePtr image = Render::ImagePtr::Adopt(std::move(drawn));
        {
            // A fill overlay lays its fill over this image: drawn on the
            // form's paths over exactly the image's pixels. A group fill
            // there is the enclosing group's fill, placed over the group.
            const OptRectF region{1, origin.x + 1.0f / scale.width, origin.y + 1.0f / scale.height,
                                  float(width - 2) / scale.width, float(height - 2) / scale.height};
            const Render::FillOverlayRenderer overlay =
                [&](const FillOverlay& o, const ColorContext*,
                    ColorOutputMode m) -> std::unique_ptr<Render::ImageEffect> {
                const UniquePtr<Brush> own = o.GetFill();
                if (!own.Get() || own->GetType() != Brush::kGroup)
                    return MakeFormFillOverlay(o, surface, region, *paths, PathSubset::kFilledPaths, m,
                                               &world);
                const UniquePtr<Brush> groupFill = GetGroupFillSourceFill(*this);
                if (!groupFill.Get() || groupFill->GetType() == Brush::kGroup) return nullptr;
                FillOverlay used(o);
                used.SetFill(groupFill);
                const Transformation placement = GetGroupFillPlacement(*this).worldTransform;
                return MakeFormFillOverlay(used, surface, region, *paths, PathSubset::kFilledPaths, m,
                                           &placement);
            };
            Render::Pixels pixels(image);
            Render::ApplyPictureEffects(surface, effects.Get(), pixels, colorMode, overlay);
            image = pixels.Detach();
        }
        if (image.IsEmpty() || !image->GetImpl()) return {};
        auto owned = std::make_unique<Render::Image>(image->ReleaseImpl());
        offscreen = surface.CreateCompatibleSurface(origin, Render::SizeI{width, height}, std::move(owned));
        if (!offscreen || !offscreen->GetImpl() || !offscreen->GetImpl()->IsValid()) return {};
    }

    UniquePtr<Pen> line;
    UniquePtr<Brush> fill;
    GetEffectiveLine(line, theme);
    GetEffectiveFill(fill, theme);
    DrawOutline(*offscreen, line.Get(), fill.Get(), *paths, BlackWhiteModeToLineColorMode(mode), &world,
                UsesOutsetOutline(theme));

    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(offscreen));
    if (!image || !image->GetImpl()) return {};
    const OptRect device = DeviceRectOf(bounds, surface);
    const Point at = DevicePointOf(origin, surface);
    return CachedRenderImagePtr::Adopt(Render::CachedRenderImage::Create(
        at.x - device.x, at.y - device.y, Render::ImagePtr::Adopt(std::move(image))));
}

CachedRenderImagePtr Shape::RenderContentsImage(Surface& surface, const Qel::Type::Flag& flags)
{
    const Contents* contents = m_record->contents.Get();
    if (!contents) return {};
    const OptRectF text = UnitsToPixelsRect(ContentsWorldBounds(*this, *contents));
    const SizeF scale = surface.GetScale();
    if (!text.valid || scale.width == 0 || scale.height == 0) return {};
    LONG width = 0, height = 0;
    if (!ToPixelCount(std::ceil(double(text.width) * scale.width) + 2, width) ||
        !ToPixelCount(std::ceil(double(text.height) * scale.height) + 2, height))
        return {};
    const PointF origin{text.x - 1.0f / scale.width, text.y - 1.0f / scale.height};
    std::unique_ptr<Surface> offscreen =
        surface.CreateCompatibleSurface(origin, Render::SizeI{width, height});
    if (!offscreen || !offscreen->GetImpl() || !offscreen->GetImpl()->IsValid()) return {};
    m_record->contents->Draw(*offscreen,
                             Qel::Type::Flag(flags.Word(0) | kDrawFlagContentsImage, flags.Word(1)));
    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(offscreen));
    if (!image || !image->GetImpl()) return {};
    const OptRect device = DeviceRectOf(GetBaseBounds(surface.GetTheme()), surface);
    const Point at = DevicePointOf(origin, surface);
    return CachedRenderImagePtr::Adopt(Render::CachedRenderImage::Create(
        at.x - device.x, at.y - device.y, Render::ImagePtr::Adopt(std::move(image))));
}

// ---- Draw ----

// What a drawing of the shape asks for: the effective line, fill, effects
// and 3-D settings under the draw flags and how the body is drawn.
struct Shape::DrawPlan
{
    uint32_t f = 0;
    const Theme* theme = nullptr;
    UniquePtr<Pen> line;
    UniquePtr<Brush> fill;
    float lineWidth = 0;
    const ImageBrush* imageFill = nullptr;
    BlackWhiteMode mode = BlackWhiteUnset;
    UniquePtr<Effects> effects;
    bool effectsCount = false;
    bool scalableImage = false;
    const Contents* contents = nullptr;
    bool contentsDrawn = false;
    bool contentsIntoImage = false;
    bool extrusion = false;
    bool scene = false;
    bool contentsIn3D = false;
    UniquePtr<Sp3D> sp3D;
    UniquePtr<Scene3D> scene3D;
    bool in3D = false;
    bool printer = false;
};

// The base image of a drawing through the render pipeline: its bounds and
// device rectangle, its size limit and the factor it is made at, and what a
// printer gets of it.
struct Shape::ImagePlan
{
    OptRectF bounds;
    OptRect device;
    int limit = 0;
    bool reduced = false;
    bool printedRaster = false;
    bool printedLayers = false;
    double factor = 1.0;
};

void Shape::DrawStrokeFeedback(Surface& surface)
{
    RenderPathPtr stroke;
    GetStrokeRenderPath(stroke);
    if (stroke.Get()) DrawDashedPathOutline(surface, *stroke);
}

bool Shape::PlanDraw(Surface& surface, uint32_t f, DrawPlan& plan)
{
    plan.f = f;
    const Theme* theme = plan.theme = surface.GetTheme();
    GetEffectiveLine(plan.line, theme);
    GetEffectiveFill(plan.fill, theme);
    const bool lineVisible = LineVisible(plan.line.Get());
    const bool fillVisible = FillVisible(plan.fill.Get());
    plan.lineWidth = lineVisible ? plan.line->GetWidth() : 0.0f;

    if ((f & kDrawFlagTranslucent) && !(f & kDrawFlagDrawInvisible) && !lineVisible && !fillVisible) {
        DrawFrameFeedback(surface, ::Qel::Shape::GetWorldTransform(*this));
        return false;
    }

    const Brush* fill = plan.fill.Get();
    plan.imageFill =
        fill && fill->GetType() == Brush::kImage ? static_cast<const ImageBrush*>(fill) : nullptr;
    if ((f & kDrawFlagNeedImage) && plan.imageFill) {
        const Render::ImageSourcePtr source = plan.imageFill->GetImageSource();
        if (!source.Get() || !source->HasPicture()) return false;
    }

    plan.mode = GetBlackWhiteMode(BlackWhiteContextOf(f));
    if (plan.mode == BlackWhiteHidden || IsHidden()) return false;

    GetEffectiveEffects(plan.effects, theme);
    plan.effectsCount = plan.effects.Get() && plan.effects->GetCount() != 0 && !(f & kDrawFlagPlain);
    if (plan.imageFill) {
        const Render::ImageSourcePtr source = plan.imageFill->GetImageSource();
        plan.scalableImage = source.Get() && source->IsDrawnAtSize();
    }

    plan.contents = m_record->contents.Get();
    plan.contentsDrawn = plan.contents && ContentsDrawnWithShape(f);
    plan.contentsIntoImage = plan.contents && ContentsMayGoIntoImage(f);

    if (!(f & kDrawFlagNo3D)) {
        plan.extrusion = IsDrawnIn3D(theme);
        plan.scene = HasSceneIn3D(theme);
        GetEffectiveSp3D(plan.sp3D, theme);
        GetEffectiveScene3D(plan.scene3D, theme);
        plan.contentsIn3D =
            plan.contentsDrawn && !(f & kDrawFlagLayersOnly) && plan.scene && !plan.contents->IsFlatText();
    }
    plan.in3D = plan.extrusion || plan.scene;
    plan.printer = surface.GetImpl() && surface.GetImpl()->IsPrinter();
    return true;
}

Shape::ImagePlan Shape::PlanBaseImage(Surface& surface, const DrawPlan& plan)
{
    const uint32_t f = plan.f;
    ImagePlan image;
    image.bounds = GetBaseBounds(plan.theme);
    image.device = DeviceRectOf(image.bounds, surface);
    const double w = double(image.device.width) + 2, h = double(image.device.height) + 2;
    image.limit = plan.in3D ? kBaseImageLimit3D : kBaseImageLimit;
    const int limit = image.limit;
    // The base image is bounded in area and, since a drawing-layer image is
    // bounded in its sides, in each side as well.
    image.reduced = w * h > double(limit) * limit || std::max(w, h) > limit;
    // A printer gets the shadow, glow and reflection layers as pictures at
    // the resolution they need and the form itself drawn from its paths: its
    // pictures stay the pictures they are and its edges stay sharp. Effects
    // that change the form's own pixels keep it in the base image, made at
    // the resolution such a picture needs.
    image.printedRaster = plan.printer && plan.effectsCount && !plan.in3D && !(f & kDrawFlagTranslucent);
    image.printedLayers = image.printedRaster && !Render::HasPictureEffects(plan.effects.Get()) &&
                          !Render::HasSoftEdgeEffects(plan.effects.Get());
    // Two pixels of the limit go to the image's margin.
    image.factor = image.reduced ? (limit - 2) / std::max(w - 2, h - 2) : 1.0;
    if (image.printedRaster)
        image.factor = std::min(
            image.factor, PrintLayerFactor(surface.GetScale(), plan.effects.Get(), image.printedLayers));
    return image;
}

bool Shape::DrawLayers(Surface& surface, const Qel::Type::Flag& flags, const DrawPlan& plan,
                       const ImagePlan& image, PointF& formShift, bool& contentsWentInto3D)
{
    const uint32_t f = plan.f;
    const SizeF scale = surface.GetScale();
    const BlackWhiteMode mode = plan.mode;
    const Effects* effects = plan.effects.Get();
    bool bodyDrawn = false;
    // Layers made at another scale or in another output mode than this
    // drawing's are not reused.
    if (m_renderCache.HoldsImages() && (m_renderCacheScale != scale || m_renderCacheMode != mode))
        m_renderCache.Clear();
    // Printed layers are made for their print job only. A shape without text
    // draws the same on every page at one scale, mode, theme and colour map
    // (a layout's or master's picture): it keeps its printed layers for the
    // job, so that they are made and written once. The layers of other
    // printed shapes are kept until their page is shown (a page refers to
    // them until then).
    auto temporary = std::make_unique<ShapeRenderCache>();
    const bool cached = !(f & kDrawFlagNoCache) && !image.printedRaster;
    ShapeRenderCache* jobLayers = image.printedRaster && !plan.contents
                                      ? PrintLayersFor(scale, mode, plan.theme, surface.GetColorMap())
                                      : nullptr;
    ShapeRenderCache& cache = cached ? m_renderCache : jobLayers ? *jobLayers : *temporary;
    // Layers kept for the job need no base image to draw again.
    const bool jobLayersHeld =
        jobLayers && image.printedLayers && !image.reduced && jobLayers->HoldsEffectLayers(effects);
    // A shape of a plain fill and line whose effects are shadows, glows and
    // reflections does not keep its base image once its layers are made: a
    // colour image of the whole shape costs far more memory than the layers'
    // 8-bit masks, and the form draws again cheaply from its paths over the
    // cached layers. A printer keeps receiving the form as drawn into the
    // base image.
    const bool plainFillAndLine = PlainFillAndLine(plan.fill.Get(), plan.line.Get());
    const bool formFromPaths = plan.effectsCount && !plan.in3D && !plan.printer &&
                               !(f & kDrawFlagTranslucent) && !DrawsInFillSteps() && plainFillAndLine &&
                               !Render::HasPictureEffects(effects) && !Render::HasSoftEdgeEffects(effects);
    const bool layersHeld = formFromPaths && cache.HoldsEffectLayers(effects);
    // A plain fill and line without effects have nothing a base image would
    // add: the form is drawn from its paths straight onto the surface, where
    // the image would lie, and nothing is kept.
    const bool plainForm = !plan.effectsCount && !plan.in3D && !(f & kDrawFlagTranslucent) &&
                           !DrawsInFillSteps() && plainFillAndLine;
    if ((layersHeld || plainForm) && !image.reduced) {
        // The form lies where its base image would be drawn: at the whole
        // device pixel the image's origin rounds to.
        const PointF origin = BaseImageOrigin(UnitsToPixelsRect(image.bounds), scale, kFlatImageMargin);
        const Point at = DevicePointOf(origin, surface);
        const PointF offset = surface.GetOffset();
        formShift = PointF{float(at.x - (double(origin.x) + offset.x) * scale.width),
                           float(at.y - (double(origin.y) + offset.y) * scale.height)};
    }
    if (!plainForm) {
        std::unique_ptr<Render::SurfaceRestorerImplBase> restore = surface.SaveState();
        if (image.factor < 1.0)
            surface.SetScale(float(scale.width * image.factor), float(scale.height * image.factor));
        const CachedRenderImagePtr base =
            layersHeld || jobLayersHeld ? CachedRenderImagePtr()
                                        : RenderShapeImage(surface, image.bounds, mode, cached,
                                                           plan.extrusion, image.limit, image.printedLayers);
        if (layersHeld || jobLayersHeld || (base.Get() && base->HasImage())) {
            bodyDrawn = RunRenderPipeline(surface, flags, plan, image, cache, base, layersHeld);
            contentsWentInto3D = bodyDrawn && plan.contentsIn3D;
            if (formFromPaths && cache.HoldsEffectLayers(effects)) cache.baseImage.Release();
            if (&cache == &m_renderCache) {
                m_renderCacheScale = scale;
                m_renderCacheMode = mode;
            }
            // The base image may be on the page too.
            if (image.printedRaster && &cache == temporary.get() && !cache.baseImage.Get())
                cache.baseImage = base;
        }
    }
    if (image.printedRaster && &cache == temporary.get()) PrintedLayers::KeepForPage(std::move(temporary));
    return bodyDrawn;
}

bool Shape::RunRenderPipeline(Surface& surface, const Qel::Type::Flag& flags, const DrawPlan& plan,
                              const ImagePlan& image, ShapeRenderCache& cache,
                              const CachedRenderImagePtr& base, bool layersHeld)
{
    const uint32_t f = plan.f;
    const Effects* effects = plan.effects.Get();
    CachedRenderImagePtr contentsImage;
    if ((plan.contentsIntoImage && !(f & kDrawFlagNoShadow) && Render::IsSimpleShadowSet(effects)) ||
        plan.contentsIn3D)
        contentsImage = RenderContentsImage(surface, flags);
    uint32_t pipelineFlags = f;
    if (layersHeld || image.printedLayers ||
        ((image.reduced || plan.scalableImage) && !(f & kDrawFlagTranslucent) && !plan.in3D &&
         (!plan.effectsCount ||
          (!Render::HasPictureEffects(effects) && !Render::HasSoftEdgeEffects(effects)))))
        pipelineFlags |= kDrawFlagLayersOnly;
    RenderPathPtr path3D;
    GetExtrusionRenderPath(path3D, plan.extrusion, plan.scene);
    ShapeRenderArgs args;
    args.cache = &cache;
    args.surface = &surface;
    args.baseImage = base;
    args.drawFlags = &pipelineFlags;
    args.colorMode = BlackWhiteModeToColorMode(plan.mode);
    args.contentsImage = contentsImage;
    args.destination = image.device; // at the drawing's own scale
    args.path3D = path3D.Get();
    args.lineWidth = plan.lineWidth;
    if (plan.extrusion) args.sp3D = plan.sp3D;
    if (plan.in3D) args.scene3D = plan.scene3D;
    args.contentsIn3D = plan.contentsIn3D;
    const UniquePtr<Effects> counted = plan.effectsCount ? plan.effects : UniquePtr<Effects>();
    return ShapeRenderPipeline(image.bounds, counted, args);
}

void Shape::DrawDirectShifted(Surface& surface, BlackWhiteMode mode, PointF formShift)
{
    std::unique_ptr<Render::SurfaceRestorerImplBase> restore;
    if ((formShift.x != 0 || formShift.y != 0) && surface.GetImpl()) {
        restore = surface.SaveState();
        Matrix3 m = surface.GetTransform();
        m.m[0][2] += formShift.x;
        m.m[1][2] += formShift.y;
        surface.GetImpl()->SetTransform(m);
    }
    DrawDirect(surface, mode);
}

void Shape::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    const uint32_t f = flags.Word(0);
    if (f & kDrawFlagStrokeFeedbackOnly) {
        DrawStrokeFeedback(surface);
        return;
    }
    DrawPlan plan;
    if (!PlanDraw(surface, f, plan)) return;

    bool bodyDrawn = false;
    bool contentsWentInto3D = false;
    const bool direct = !plan.in3D && !plan.effectsCount &&
                        (plan.printer || ((f & kDrawFlagNoCache) && !(f & kDrawFlagTranslucent)) ||
                         (plan.scalableImage && !(f & kDrawFlagTranslucent)));
    if (direct) {
        if (!(f & kDrawFlagLayersOnly)) DrawDirect(surface, plan.mode);
        bodyDrawn = true;
    }

    const SizeF scale = surface.GetScale();
    if (!bodyDrawn && (scale.width == 0 || scale.height == 0))
        bodyDrawn = true; // nothing can be drawn at all

    if (!bodyDrawn) {
        PointF formShift{0, 0}; // device pixels
        const ImagePlan image = PlanBaseImage(surface, plan);
        if (image.reduced && !(f & kDrawFlagTranslucent) && !plan.effectsCount && !plan.in3D) {
            // A large shape without effects is drawn directly.
        } else if (image.bounds.valid) {
            bodyDrawn = DrawLayers(surface, flags, plan, image, formShift, contentsWentInto3D);
        }
        if (!bodyDrawn && !(f & kDrawFlagLayersOnly)) DrawDirectShifted(surface, plan.mode, formShift);
    }

    if (plan.contentsDrawn && !(f & kDrawFlagLayersOnly) && !contentsWentInto3D)
        m_record->contents->Draw(surface, flags);

    if (f & kDrawFlagStrokeFeedback) DrawStrokeFeedback(surface);
}

void Shape::GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags)
{
    const uint32_t f = flags.Word(0);
    const OptRectF base = GetBaseBounds(theme);
    const Contents* contents = m_record->contents.Get();
    OptRectF text;
    if (contents && ContentsDrawnWithShape(f)) text = ContentsWorldBounds(*this, *contents);

    UniquePtr<Pen> line;
    UniquePtr<Brush> fill;
    GetEffectiveLine(line, theme);
    GetEffectiveFill(fill, theme);
    const float lineWidth = LineVisible(line.Get()) ? line->GetWidth() : 0.0f;

    bool extrusion = false, scene = false, contentsIn3D = false;
    UniquePtr<Sp3D> sp3D;
    UniquePtr<Scene3D> scene3D;
    if (!(f & kDrawFlagNo3D)) {
        extrusion = IsDrawnIn3D(theme);
        scene = HasSceneIn3D(theme);
        GetEffectiveSp3D(sp3D, theme);
        GetEffectiveScene3D(scene3D, theme);
        contentsIn3D = contents && ContentsDrawnWithShape(f) && !(f & kDrawFlagLayersOnly) && scene &&
                       !contents->IsFlatText();
    }
    UniquePtr<Effects> effects;
    GetEffectiveEffects(effects, theme);
    const UniquePtr<Effects> counted =
        effects.Get() && effects->GetCount() != 0 && !(f & kDrawFlagPlain) ? effects : UniquePtr<Effects>();

    OptRectF imageText;
    const bool contentsIntoImage = contents && ((ContentsMayGoIntoImage(f) && !(f & kDrawFlagNoShadow) &&
                                                 Render::IsSimpleShadowSet(effects.Get())) ||
                                                contentsIn3D);
    if (contentsIntoImage) imageText = ContentsWorldBounds(*this, *contents);

    RenderPathPtr path3D;
    GetExtrusionRenderPath(path3D, extrusion, scene);
    OptRectF result = GetEffectExtents(
        base, m_renderCache, counted, f, contentsIntoImage ? &imageText : nullptr, path3D.Get(), lineWidth,
        extrusion ? sp3D : UniquePtr<Sp3D>(), extrusion || scene ? scene3D : UniquePtr<Scene3D>());
    OptRectF::Unite(result, text);
    if ((f & kDrawFlagTranslucent) && !(f & kDrawFlagDrawInvisible) && !LineVisible(line.Get()) &&
        !FillVisible(fill.Get()))
        OptRectF::Unite(result, GetRotatedBounds(::Qel::Shape::GetWorldTransform(*this)));
    out = result;
}

} // namespace Qel::Shape

/*
 * Draws a form with its effects as a stack of cached images: shadow at the back, then glow, then
 * the form, with 3-D layers taking their place where the form asks for them. ShapeRenderPipeline
 * puts its input into the cache, and the passes of Pipeline fill the cache's slots on demand, the
 * flat ones building on each other from base image to main layer, glow and shadow.
 * GetEffectExtents measures the area covered, using the same cache. Cached results are not
 * compared with new bounds, effects or images, so Invalidate must run when these change.
 */
#include "shape/style/renderpipeline.h"

#include "shape/core/units.h"
#include "shape/render/renderengine.h"
#include "shape/style/effectlist.h"
#include "shape/style/scene3d.h"
#include "shape/style/shapesurface.h"

#include <cmath>

namespace Qel::Shape {

using Render::CachedRenderImage;
using Render::CachedRenderImagePtr;
using Render::ImagePtr;

namespace {

// The 3-D steps of this system: no 3-D renderer is connected, so they give
// no image and no size, and every 3-D layer stays empty.
CachedRenderImage Shape3DRenderStep(float)
{
    return CachedRenderImage{};
}

SizeF Shape3DSizeStep()
{
    return SizeF{0, 0};
}

// Covers both kinds of empty layer: a slot that holds nothing, and a layer object without an
// image.
bool HasImage(const CachedRenderImagePtr& layer)
{
    return !layer.IsEmpty() && layer->HasImage();
}

// The returned pointer adopts the new layer. x and y are pixels from the corner of the form's
// device rectangle, which DrawPassImage adds back when it draws.
CachedRenderImagePtr PipelineShare(LONG x, LONG y, const ImagePtr& image)
{
    return CachedRenderImagePtr::Adopt(CachedRenderImage::Create(x, y, image));
}

// A bitmap copy of the image, so that effects applied to it leave the
// original (a cached layer) as it was.
ImagePtr CopyImage(const ImagePtr& image)
{
    if (image.IsEmpty() || !image->GetImpl()) return {};
    Render::RenderEngine* engine = Render::GetRenderEngine();
    Render::ImplFactory* factory = engine ? engine->GetImplFactory() : nullptr;
    const LONG w = LONG(image->GetImpl()->GetWidth()), h = LONG(image->GetImpl()->GetHeight());
    if (!factory || w <= 0 || h <= 0) return {};
    // Drawn onto a clear bitmap of its own size: the same premultiplied
    // pixels, without converting them to straight colours and back.
    if (Render::ImageImplBase* drawn = image->GetImpl()->Redraw(Render::SizeI{0, 0}, true)) {
        // Adopted before the size is tested, so a redraw of another size is released at the end of
        // this block and the pixel copy below takes over.
        ImagePtr redrawn = ImagePtr::Adopt(std::make_unique<Render::Image>(drawn));
        if (LONG(drawn->GetWidth()) == w && LONG(drawn->GetHeight()) == h) return redrawn;
    }
    Render::ImageImplBase* impl = factory->CreateBitmapImageImpl(Render::SizeI{w, h});
    if (!impl) return {};
    ImagePtr copy = ImagePtr::Adopt(std::make_unique<Render::Image>(impl));
    {
        // The fallback copies pixel for pixel, which needs equal sizes. The written image has to
        // be taken out with Detach while target is still in scope.
        Render::Pixels source(image);
        Render::Pixels target(copy);
        if (source.GetWidth() != target.GetWidth() || source.GetHeight() != target.GetHeight()) return {};
        source.CopyPixels(target);
        copy = target.Detach();
    }
    return copy;
}

// A path with either 3-D property makes the body a 3-D layer. With sp3D alone HasScene3D is false,
// so shadow and glow still come from the flat passes while the body comes from Pass3D.
bool Is3D(const ShapeRenderArgs& a)
{
    return a.path3D && (a.sp3D.Get() || a.scene3D.Get());
}

bool HasScene3D(const ShapeRenderArgs& a)
{
    return a.path3D && a.scene3D.Get();
}

// The form's 3-D render path grown about its centre by the line width.
RenderPathPtr Grown3DPath(const Render::Path& path, float lineWidth)
{
    std::unique_ptr<Render::Path> copy = path.Clone();
    if (!copy || !copy->GetImpl()) return {};
    const OptRectF b = copy->GetBounds();
    if (b.valid) {
        const float lw = UnitsToPixelsScalar(lineWidth);
        // Half the line lies outside the outline on each side. A path 100 pixels wide with a 4
        // pixel line is scaled by 104 / 100 = 1.04 and gains 2 pixels left and right. A side of
        // length 0 keeps the factor 1, as there is nothing to divide by.
        const float sx = b.width == 0 ? 1.0f : (b.width + lw) / b.width;
        const float sy = b.height == 0 ? 1.0f : (b.height + lw) / b.height;
        Matrix3 m;
        ScaleMatrixAboutPoint(OptRectF::Center(b), m, sx, sy);
        copy->GetImpl()->Transform(m);
    }
    return RenderPathPtr::Adopt(std::move(copy));
}

// Makes the layers for one drawing call. It keeps references to the arguments, the cache and the
// surface, so it must not outlive them. A pass looks in its cache slot first, and one that yields
// no image leaves the slot as it was, so the next call tries again. The passes do not look at the
// draw flags; the caller picks which of them to run.
class Pipeline
{
public:
    Pipeline(const ShapeRenderArgs& args, const Effects* effects, const OptRect& device)
        : a(args), cache(*args.cache), surface(*args.surface), effects(effects), device(device),
          context(args.surface->GetColorContext())
    {}

    CachedRenderImagePtr MainPass();
    CachedRenderImagePtr GlowPass();
    CachedRenderImagePtr ShadowPass();
    CachedRenderImagePtr Pass3D(CachedRenderImagePtr& slot);

private:
    // The form's rectangle in the coordinates of a layer's image.
    OptRect FormRectIn(LONG layerX, LONG layerY) const
    {
        // The layer's offset changes sign: in an image placed at (-5, -5) from the form, the
        // form's corner lies at (5, 5). The size stays that of the form, however far the image
        // reaches beyond it.
        return OptRect{1, -layerX, -layerY, device.width, device.height};
    }

    const ShapeRenderArgs& a;
    ShapeRenderCache& cache;
    Surface& surface;
    const Effects* effects;
    OptRect device;
    SchemeColorContext context;
};

CachedRenderImagePtr Pipeline::MainPass()
{
    if (HasImage(cache.mainLayer)) return cache.mainLayer;
    const CachedRenderImagePtr& base = cache.baseImage;
    if (!HasImage(base)) return {};
    // Since the slot stays empty here, a base image that is replaced later is picked up by this
    // pass at once.
    if (!Render::HasSoftEdgeEffects(effects)) return base; // not kept in the main slot
    ImagePtr copy = CopyImage(base->image);
    if (copy.IsEmpty()) return {};
    Point offset;
    {
        Render::Pixels pixels(copy);
        offset = Render::ApplySoftEdgeEffects(effects, pixels, &context, a.colorMode, surface.GetScale(),
                                              a.sp3D.Get() != nullptr);
        copy = pixels.Detach();
    }
    if (copy.IsEmpty()) return {};
    // The offset tells how far the effects moved the image's corner and adds to the base's own:
    // base x of -2 and an offset of -3 are stored as -5.
    cache.mainLayer = PipelineShare(base->x + offset.x, base->y + offset.y, copy);
    return cache.mainLayer;
}

// The glow is made from the main layer, so it follows softened edges. The mask keeps the outer
// shadow and reflection out of this image, because ShadowPass makes them as a layer of their own.
CachedRenderImagePtr Pipeline::GlowPass()
{
    if (HasImage(cache.glowLayer)) return cache.glowLayer;
    if (!effects || !effects->Contains(EffectType::Glow) || !HasImage(cache.baseImage)) return {};
    const CachedRenderImagePtr main = MainPass();
    if (!HasImage(main)) return {};
    const CachedRenderImage glow =
        Render::ApplyShadowEffects(effects, main->image, FormRectIn(main->x, main->y), &context, a.colorMode,
                                   surface.GetScale(), nullptr, Render::kSkipShadowAndReflection);
    if (!glow.HasImage()) return {};
    cache.glowLayer = PipelineShare(glow.x, glow.y, glow.image);
    return cache.glowLayer;
}

// GlowPass is run here even if the glow itself is not to be drawn, so the shadow's shape does not
// depend on the draw flags. The glow layer this leaves in the cache is reused when the glow is
// drawn next.
CachedRenderImagePtr Pipeline::ShadowPass()
{
    if (HasImage(cache.shadowLayer)) return cache.shadowLayer;
    if (!effects ||
        !(effects->Contains(EffectType::OuterShadow) || effects->Contains(EffectType::Reflection)) ||
        !HasImage(cache.baseImage))
        return {};
    const CachedRenderImagePtr main = MainPass();
    if (!HasImage(main)) return {};
    // The shadow is cast by the form together with its glow.
    ImagePtr source = main->image;
    // x and y must always belong to source, since FormRectIn uses them to find the form inside it.
    // If the two layers cannot be combined, all three stay with the main layer and the shadow is
    // cast without the glow.
    LONG x = main->x, y = main->y;
    const CachedRenderImagePtr glow = GlowPass();
    if (HasImage(glow)) {
        Render::PlacedRenderImage both = Render::CompositeLayers(glow->image, Point{glow->x, glow->y},
                                                                 main->image, Point{main->x, main->y});
        if (both.valid) {
            source = both.image;
            x = both.x;
            y = both.y;
        }
    }
    const CachedRenderImage shadow =
        Render::ApplyShadowEffects(effects, source, FormRectIn(x, y), &context, a.colorMode,
                                   surface.GetScale(), nullptr, Render::kSkipGlow);
    if (!shadow.HasImage()) return {};
    cache.shadowLayer = PipelineShare(shadow.x, shadow.y, shadow.image);
    return cache.shadowLayer;
}

// The caller names the slot to fill, and gets it back unchanged when there is no 3-D property or
// the render step gives no image. The grown path is built once and kept until the cache is
// invalidated.
CachedRenderImagePtr Pipeline::Pass3D(CachedRenderImagePtr& slot)
{
    if (HasImage(slot)) return slot;
    if (!a.scene3D.Get() && !a.sp3D.Get()) return slot;
    if (a.path3D && cache.path3D.IsEmpty()) cache.path3D = Grown3DPath(*a.path3D, a.lineWidth);
    const CachedRenderImage layer = Shape3DRenderStep(0.0f);
    if (layer.HasImage()) {
        const Render::ImageImplBase* image = layer.image->GetImpl();
        // A layer is centred on the form: for a form 100 pixels wide and an image 140 wide, x is
        // 50 - 70 = -20.
        slot = PipelineShare(RoundToInt(device.width / 2.0 - image->GetWidth() / 2.0),
                             RoundToInt(device.height / 2.0 - image->GetHeight() / 2.0), layer.image);
    }
    return slot;
}

OptRect DeviceRect(const OptRectF& bounds, const Surface& surface)
{
    const SizeF scale = surface.GetScale();
    return UnitsToDeviceRectXY(bounds, surface.GetOffset(), PointF{scale.width, scale.height});
}

// The soft-edge extents, computed once per cache validity.
const OptRectF& SoftEdgeExtents(ShapeRenderCache& cache, const Effects* effects)
{
    // The valid flag alone marks the result as computed. The rectangle starts from the bounds, so
    // the effects can only enlarge it, and the measuring is done in pixels and converted back to
    // document units.
    if (!cache.softEdgeExtents.valid) {
        OptRectF r = cache.bounds;
        if (effects)
            OptRectF::Unite(r, PixelsToUnitsRect(Render::GetSoftEdgeGroupExtents(
                                   UnitsToPixelsRect(cache.bounds), effects)));
        cache.softEdgeExtents = r;
    }
    return cache.softEdgeExtents;
}

// Without shadow effects the cached rectangle is returned as it stands, which after Invalidate is
// an empty one. When the extents are computed, extra is both input and output: it goes in as
// pixels, collects, and comes back in document units.
OptRectF ShadowExtents(ShapeRenderCache& cache, const Effects* effects, uint32_t flags, OptRectF* extra)
{
    if (!Render::HasShadowEffects(effects)) return cache.shadowExtents;
    const bool partial = (flags & (kDrawNoGlow | kDrawNoShadow)) != 0;
    if (!partial && cache.shadowExtents.valid) return cache.shadowExtents;
    OptRectF collecting = extra ? UnitsToPixelsRect(*extra) : OptRectF{};
    const OptRectF px = Render::GetShadowGroupExtents(UnitsToPixelsRect(SoftEdgeExtents(cache, effects)),
                                                      effects, UnitsToPixelsRect(cache.bounds),
                                                      extra ? &collecting : nullptr, int(flags));
    if (extra) *extra = PixelsToUnitsRect(collecting);
    const OptRectF r = PixelsToUnitsRect(px);
    // Extents with the glow or the shadow left out are not stored, as a later call for the full
    // set would otherwise get too small a rectangle.
    if (!partial) cache.shadowExtents = r;
    return r;
}

// One rectangle centred on the bounds serves all four 3-D extents, so the valid flag of the main
// one stands for the others too.
void Extents3D(ShapeRenderCache& cache, bool has3D)
{
    if (!has3D || cache.main3DExtents.valid) return;
    const SizeF size = Shape3DSizeStep();
    const OptRectF r = OptRectF::FromCenter(PixelsToUnits(size.width), PixelsToUnits(size.height),
                                            OptRectF::Center(cache.bounds));
    cache.main3DExtents = cache.glow3DExtents = cache.shadow3DExtents = cache.softEdge3DExtents = r;
}

} // namespace

ShapeRenderCache::ShapeRenderCache() = default;

// Layers and paths are released before the base image, and the effects last.
ShapeRenderCache::~ShapeRenderCache()
{
    extentsPath3D.Release();
    path3D.Release();
    contents3DLayer.Release();
    shadow3DLayer.Release();
    glow3DLayer.Release();
    main3DLayer.Release();
    shadowLayer.Release();
    glowLayer.Release();
    mainLayer.Release();
    baseImage.Release();
    effects.Release();
}

void ShapeRenderCache::Clear()
{
    Invalidate();
}

// Drops the base image along with everything computed from it, so the next drawing call has to
// bring one. Resetting the extents clears their valid flags, which makes the extent functions
// measure again.
void ShapeRenderCache::Invalidate()
{
    effects.Release();
    bounds = softEdgeExtents = shadowExtents = OptRectF{};
    main3DExtents = glow3DExtents = shadow3DExtents = softEdge3DExtents = OptRectF{};
    for (CachedRenderImagePtr* slot : {&baseImage, &mainLayer, &glowLayer, &shadowLayer, &main3DLayer,
                                       &glow3DLayer, &shadow3DLayer, &contents3DLayer})
        slot->Release();
    path3D.Release();
    extentsPath3D.Release();
}

// A slot counts as soon as it holds a layer object, even one without an image, unlike in HasImage.
bool ShapeRenderCache::HoldsImages() const
{
    for (const CachedRenderImagePtr* slot : {&baseImage, &mainLayer, &glowLayer, &shadowLayer, &main3DLayer,
                                             &glow3DLayer, &shadow3DLayer, &contents3DLayer})
        if (!slot->IsEmpty()) return true;
    return false;
}

// True when each of the shadow and glow layers the list calls for is already cached, and it calls
// for at least one. Picture and soft-edge effects rule this out because they change the form's own
// image, not only the layers around it.
bool ShapeRenderCache::HoldsEffectLayers(const Effects* list) const
{
    if (!list || Render::HasPictureEffects(list) || Render::HasSoftEdgeEffects(list)) return false;
    const bool shadow = list->Contains(EffectType::OuterShadow) || list->Contains(EffectType::Reflection);
    const bool glow = list->Contains(EffectType::Glow);
    return (shadow || glow) && (!shadow || HasImage(shadowLayer)) && (!glow || HasImage(glowLayer));
}

bool DrawPassImage(const OptRect& destination, const OptRect& device, const CachedRenderImage* layer,
                   Render::Surface& surface, float opacity)
{
    if (!layer || !layer->HasImage() || !surface.GetImpl()) return false;
    const Render::ImageImplBase* image = layer->image->GetImpl();
    // With equal rectangles the layer is drawn at its own size, shifted by its offset, and no
    // scaling rounds its edges.
    if (destination.valid == device.valid && destination.x == device.x && destination.y == device.y &&
        destination.width == device.width && destination.height == device.height)
        return surface.GetImpl()->DrawImage(Point{device.x + layer->x, device.y + layer->y}, image, opacity);
    if (device.width == 0 || device.height == 0) return false;
    // Offset and size are scaled alike. A form of 100 pixels drawn into 50 has sx = 0.5, so a
    // layer at x = -10 and 121 wide lands 5 pixels left of the destination and is 61 wide;
    // rounding the size up keeps the last partial pixel.
    const double sx = double(destination.width) / device.width;
    const double sy = double(destination.height) / device.height;
    const OptRect target{1, destination.x + RoundToInt(layer->x * sx),
                         destination.y + RoundToInt(layer->y * sy), CeilToInt(image->GetWidth() * sx),
                         CeilToInt(image->GetHeight() * sy)};
    return surface.GetImpl()->DrawImage(target, image, true);
}

// The result tells only whether the form itself was drawn. Shadow and glow do not count, so with
// kDrawLayersOnly it is false even after they were painted.
bool ShapeRenderPipeline(const OptRectF& bounds, const Memory::UniquePtr<Effects>& effects,
                         const ShapeRenderArgs& args)
{
    if (!args.cache || !args.surface) return false;
    ShapeRenderCache& cache = *args.cache;
    cache.effects = effects;
    cache.bounds = bounds;
    // The cache follows the argument even when that is empty, so a caller has to pass the base
    // image on each call to keep it.
    if (args.baseImage.Get() != cache.baseImage.Get()) cache.baseImage = args.baseImage;
    const uint32_t flags = args.drawFlags ? *args.drawFlags : 0;
    // With kDrawLayersOnly a base image is not needed, as shadow and glow layers already in the
    // cache can be drawn without it.
    if (!HasImage(cache.baseImage) && !(flags & kDrawLayersOnly)) return false;

    const OptRect device = DeviceRect(bounds, *args.surface);
    const OptRect destination = args.destination.valid ? args.destination : device;
    const float opacity = (flags & kDrawTranslucent) ? 0.5f : 1.0f;
    Surface& surface = *args.surface;

    if (flags & kDrawPlain) {
        if (flags & kDrawLayersOnly) return false;
        return DrawPassImage(destination, device, cache.baseImage.Get(), surface, opacity);
    }

    Pipeline pipeline(args, effects.Get(), device);
    if (!(flags & kDrawNoShadow)) {
        const CachedRenderImagePtr shadow =
            HasScene3D(args) ? pipeline.Pass3D(cache.shadow3DLayer) : pipeline.ShadowPass();
        DrawPassImage(destination, device, shadow.Get(), surface, opacity);
    }
    if (!(flags & kDrawNoGlow)) {
        const CachedRenderImagePtr glow =
            HasScene3D(args) ? pipeline.Pass3D(cache.glow3DLayer) : pipeline.GlowPass();
        DrawPassImage(destination, device, glow.Get(), surface, opacity);
    }
    if (flags & kDrawLayersOnly) return false;
    bool drawn = false;
    if (!Is3D(args)) {
        drawn = DrawPassImage(destination, device, pipeline.MainPass().Get(), surface, opacity);
    } else {
        drawn =
            DrawPassImage(destination, device, pipeline.Pass3D(cache.main3DLayer).Get(), surface, opacity);
        // The contents go over the body, and either of the two being drawn is enough for success.
        if (args.contentsIn3D &&
            DrawPassImage(destination, device, pipeline.Pass3D(cache.contents3DLayer).Get(), surface,
                          opacity))
            drawn = true;
    }
    return drawn;
}

// Unites the areas of the parts that the flags let through, in document units. With kDrawPlain
// only the body counts, and together with kDrawLayersOnly nothing is added, so the result stays
// empty.
OptRectF GetEffectExtents(const OptRectF& bounds, ShapeRenderCache& cache,
                          const Memory::UniquePtr<Effects>& effects, uint32_t flags, OptRectF* extra,
                          const Render::Path* path3D, float, const Memory::UniquePtr<Sp3D>& sp3D,
                          const Memory::UniquePtr<Scene3D>& scene3D)
{
    cache.effects = effects;
    cache.bounds = bounds;
    const bool is3D = path3D && (sp3D.Get() || scene3D.Get());
    const bool hasScene3D = path3D && scene3D.Get();
    Extents3D(cache, sp3D.Get() || scene3D.Get());
    const Effects* list = effects.Get();

    OptRectF r;
    if (!(flags & kDrawLayersOnly)) OptRectF::Unite(r, is3D ? cache.main3DExtents : bounds);
    if (!(flags & kDrawPlain)) {
        if (!is3D)
            OptRectF::Unite(r, SoftEdgeExtents(cache, list));
        else if (extra)
            OptRectF::Unite(r, cache.softEdge3DExtents);
        // For a flat form with neither part switched off, both calls ask for the same shadow-group
        // rectangle, and the second finds it in the cache.
        if (!(flags & kDrawNoGlow))
            OptRectF::Unite(r, hasScene3D ? cache.glow3DExtents : ShadowExtents(cache, list, flags, extra));
        if (!(flags & kDrawNoShadow))
            OptRectF::Unite(r, hasScene3D ? cache.shadow3DExtents : ShadowExtents(cache, list, flags, extra));
    }
    return r;
}

} // namespace Qel::Shape

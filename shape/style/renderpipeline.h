// The render pipeline of forms with effects. A form is first drawn without
// effects into an offscreen base image; the pipeline then draws the layers
// around it onto the target: the outer shadow and reflection, the glow and
// the form itself with its soft edge and alpha modulation. Each layer is made
// once and kept in the form's ShapeRenderCache, so that redrawing an
// unchanged form only copies images. Forms with 3-D values take 3-D variants
// of the layers (which this system's 3-D step leaves empty).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "shape/core/optrect.h"
#include "shape/style/effectgroups.h"

namespace Qel::Shape {

class Effects;
class Scene3D;
class Sp3D;
class Surface;

// Bits of the drawing flags the pipeline reads.
enum PipelineDrawFlag : uint32_t
{
    kDrawPlain = 0x1,       // the base image only, no effect layers
    kDrawLayersOnly = 0x2,  // not the form itself
    kDrawNoGlow = 0x4,      // no glow layer
    kDrawNoShadow = 0x8,    // no outer shadow and reflection layer
    kDrawTranslucent = 0x10 // layers at the target's own size drawn at half opacity
};

using RenderPathPtr = Memory::SharePtr<Render::Path>;

// The layers and extents of one form, valid for the bounds, effects and base
// image stored with them; the form invalidates it on every change.
class ShapeRenderCache
{
public:
    ShapeRenderCache();
    ~ShapeRenderCache();
    ShapeRenderCache(const ShapeRenderCache&) = delete;
    ShapeRenderCache& operator=(const ShapeRenderCache&) = delete;

    // An empty cache.
    void Clear();
    // Releases everything the cache holds.
    void Invalidate();
    Render::CachedRenderImagePtr GetBaseImage() const { return baseImage; }
    // Whether the base image or any layer is held.
    bool HoldsImages() const;
    // Whether every layer the effects draw beside the form itself (the
    // shadow and reflection layer, the glow layer) is held, so that a
    // drawing of the layers only needs no base image. False without such
    // effects and with effects that change the form's own layer.
    bool HoldsEffectLayers(const Effects* list) const;

    Memory::UniquePtr<Effects> effects;
    OptRectF bounds; // document units, as every rectangle here
    OptRectF softEdgeExtents;
    OptRectF shadowExtents;
    OptRectF main3DExtents;
    OptRectF glow3DExtents;
    OptRectF shadow3DExtents;
    OptRectF softEdge3DExtents;
    Render::CachedRenderImagePtr baseImage;
    Render::CachedRenderImagePtr mainLayer;
    Render::CachedRenderImagePtr glowLayer;
    Render::CachedRenderImagePtr shadowLayer;
    Render::CachedRenderImagePtr main3DLayer;
    Render::CachedRenderImagePtr glow3DLayer;
    Render::CachedRenderImagePtr shadow3DLayer;
    Render::CachedRenderImagePtr contents3DLayer;
    RenderPathPtr path3D;
    RenderPathPtr extentsPath3D;
};

// What a pipeline drawing needs beside the bounds and the effects.
struct ShapeRenderArgs
{
    ShapeRenderCache* cache = nullptr;
    Surface* surface = nullptr;
    Render::CachedRenderImagePtr baseImage;
    const uint32_t* drawFlags = nullptr; // null reads as 0
    ColorOutputMode colorMode = kColorOutputAsIs;
    Render::CachedRenderImagePtr contentsImage;
    OptRect destination;                  // device pixels; invalid: the bounds' device rectangle
    const Render::Path* path3D = nullptr; // the form's 3-D render path, 96-dpi pixels
    float lineWidth = 0.0f;               // document units
    Memory::UniquePtr<Sp3D> sp3D;
    Memory::UniquePtr<Scene3D> scene3D;
    bool contentsIn3D = false;
};

// Draws the base image and the effect layers; true when the form's own layer
// (base image or main layer) was drawn. When false the caller draws the form
// directly. Without a base image only a drawing of the layers (kDrawLayersOnly)
// draws anything: the layers the cache holds.
bool ShapeRenderPipeline(const OptRectF& bounds, const Memory::UniquePtr<Effects>& effects,
                         const ShapeRenderArgs& args);

// The rectangle (document units) the pipeline's drawing covers with the flags.
// The extra rectangle (the contents' bounds when they go into the contents
// image; may be null) receives what the shadows cast from it.
OptRectF GetEffectExtents(const OptRectF& bounds, ShapeRenderCache& cache,
                          const Memory::UniquePtr<Effects>& effects, uint32_t drawFlags, OptRectF* extra,
                          const Render::Path* path3D, float lineWidth, const Memory::UniquePtr<Sp3D>& sp3D,
                          const Memory::UniquePtr<Scene3D>& scene3D);

// Draws a layer into the destination: unscaled at the device rectangle's
// origin plus the layer's offset (with the opacity) when the destination is
// the device rectangle, else scaled into it. False when nothing was drawn.
bool DrawPassImage(const OptRect& destination, const OptRect& device, const Render::CachedRenderImage* layer,
                   Render::Surface& surface, float opacity);

} // namespace Qel::Shape

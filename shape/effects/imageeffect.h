// Raster picture effects as the shape values make them: one class per
// effect of the abstract Qel::Shape::Render::ImageEffect, holding the
// parameters it is constructed with, in the order the effect takes them.
// Lengths are 96-dpi pixels, colours resolved colours, angles degrees.
//
// The effects are values: they compare and clone, and never change after
// construction (constructors limit what has a range). Apply changes a locked
// picture: the colour effects, the soft edge and the inner shadow in place;
// the glow and the outer shadow hand back a layer of their own (an alpha mask
// in their colour) and its offset from the picture; the reflection hands back
// a full-colour layer. The blend lays an overlay image over the picture; the
// artistic effects run their recipe of filters on a copy of the picture and
// mix it back by their transparency.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/degree.h"
#include "shape/core/imageeffect.h"
#include "shape/core/rectalignstyle.h"
#include "shape/render/rendercolor.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace Qel::Shape::Render {

class Image;

// The shared body of the effect classes: parameters kept as one record.
template <class Derived, class Params>
class ParameterEffect : public ImageEffect
{
public:
    explicit ParameterEffect(const Params& params) : m_params(params) {}
    const Params& GetParams() const { return m_params; }

    bool Equals(const ImageEffect& other) const override
    {
        return typeid(other) == typeid(Derived) &&
               static_cast<const ParameterEffect&>(other).m_params == m_params;
    }
    [[nodiscard]] std::unique_ptr<ImageEffect> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // The defaults for an effect that keeps its pixels' place: the output
    // covers the input. Every effect below gives its own Apply.
    OptRectF GetOutputBounds(const OptRectF& rect, const OptRectF&) const override { return rect; }
    Point Apply(Pixels&, const OptRect&, const SizeF&) override { return Point{}; }

private:
    Params m_params;
};

// Colour effects.

struct AlphaModFixParams
{
    float amount;
    bool operator==(const AlphaModFixParams&) const = default;
};
// A value limited to [low, high]; a NaN is kept as it is.
inline float ClampEffectParameter(float v, float low, float high)
{
    return v < low ? low : v > high ? high : v;
}

// The alpha scaled by the amount (in [0, 1]); an amount of 1 changes nothing.
class AlphaModFix final : public ParameterEffect<AlphaModFix, AlphaModFixParams>
{
public:
    explicit AlphaModFix(float amount) : ParameterEffect({ClampEffectParameter(amount, 0.0f, 1.0f)}) {}
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

struct BiLevelParams
{
    float threshold;
    bool operator==(const BiLevelParams&) const = default;
};
// Black below the threshold's luma (in [0, 1]), white from it on.
class BiLevel final : public ParameterEffect<BiLevel, BiLevelParams>
{
public:
    explicit BiLevel(float threshold) : ParameterEffect({ClampEffectParameter(threshold, 0.0f, 1.0f)}) {}
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
    bool IsPerPixel() const override { return true; }
};

struct ColorChangeParams
{
    ResolvedColor from;
    ResolvedColor to;
    bool useAlpha;
    bool operator==(const ColorChangeParams&) const = default;
};
// Pixels near the from colour take the to colour.
class ColorChange final : public ParameterEffect<ColorChange, ColorChangeParams>
{
public:
    ColorChange(const ResolvedColor& from, const ResolvedColor& to, bool useAlpha)
        : ParameterEffect({from, to, useAlpha})
    {}
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

struct DuotoneParams
{
    ResolvedColor first;
    ResolvedColor second;
    bool operator==(const DuotoneParams&) const = default;
};
// Each pixel on the ramp from the first colour (luma 0) to the second (luma
// 255), keeping its own alpha.
class Duotone final : public ParameterEffect<Duotone, DuotoneParams>
{
public:
    Duotone(const ResolvedColor& first, const ResolvedColor& second) : ParameterEffect({first, second}) {}
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

struct GrayscaleParams
{
    // The light rendition (luminance / 2 + 128) instead of the plain one.
    bool washedOut;
    bool operator==(const GrayscaleParams&) const = default;
};
class Grayscale final : public ParameterEffect<Grayscale, GrayscaleParams>
{
public:
    explicit Grayscale(bool washedOut = false) : ParameterEffect({washedOut}) {}
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
    bool IsPerPixel() const override { return true; }
};

struct LuminanceParams
{
    float brightness;
    float contrast;
    bool operator==(const LuminanceParams&) const = default;
};
// Brightness and contrast, each in [-1, 1].
class Luminance final : public ParameterEffect<Luminance, LuminanceParams>
{
public:
    Luminance(float brightness, float contrast)
        : ParameterEffect(
              {ClampEffectParameter(brightness, -1.0f, 1.0f), ClampEffectParameter(contrast, -1.0f, 1.0f)})
    {}
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

// Shadows, glow, reflection and soft edge.

struct OuterShadowParams
{
    ResolvedColor color;
    float blur;
    Util::Degree direction;
    float distance;
    RectAlignStyle alignment;
    float scaleX;
    float scaleY;
    Util::Degree skewX;
    Util::Degree skewY;
    bool rotateWithShape;
    bool operator==(const OuterShadowParams&) const = default;
};
class OuterShadow final : public ParameterEffect<OuterShadow, OuterShadowParams>
{
public:
    explicit OuterShadow(const OuterShadowParams& params) : ParameterEffect(params) {}
    // The shadow image placed about the alignment point of the frame, moved
    // by the distance and grown by the blur.
    OptRectF GetOutputBounds(const OptRectF& rect, const OptRectF& frame) const override;
    // The pixels become the shadow layer: the picture's silhouette in the
    // shadow colour, scaled and skewed, blurred, on a canvas of its own; the
    // result is its offset from the frame.
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

struct InnerShadowParams
{
    ResolvedColor color;
    float blur;
    Util::Degree direction;
    float distance;
    bool operator==(const InnerShadowParams&) const = default;
};
class InnerShadow final : public ParameterEffect<InnerShadow, InnerShadowParams>
{
public:
    InnerShadow(const ResolvedColor& color, float blur, Util::Degree direction, float distance)
        : ParameterEffect({color, blur, direction, distance})
    {}
    // Darkens the inside of the picture along the edges facing away from the
    // light: the complement of its silhouette, moved by the distance, in the
    // shadow colour, blurred, kept to the picture's alpha and laid over it.
    // The picture keeps its size; the result is (0, 0).
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

struct ReflectionParams
{
    float blur;
    Util::Degree direction;
    float distance;
    RectAlignStyle alignment;
    float startAlpha;
    float startPosition;
    float endAlpha;
    float endPosition;
    Util::Degree fadeDirection;
    float scaleX;
    float scaleY;
    Util::Degree skewX;
    Util::Degree skewY;
    bool rotateWithShape;
    bool operator==(const ReflectionParams&) const = default;
};
class Reflection final : public ParameterEffect<Reflection, ReflectionParams>
{
public:
    explicit Reflection(const ReflectionParams& params) : ParameterEffect(params) {}
    // Placed like an outer shadow (x and y whole numbers), its height cut at
    // the end position.
    OptRectF GetOutputBounds(const OptRectF& rect, const OptRectF& frame) const override;
    // The pixels become the reflection layer: the picture scaled and skewed
    // on a canvas of its own, faded from the start alpha at the start
    // position to the end alpha at the end position along the fade
    // direction, and blurred; the result is its offset from the frame. No
    // layer (the pixels emptied) when both positions are 0.
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

struct GlowParams
{
    ResolvedColor color;
    float radius;
    bool operator==(const GlowParams&) const = default;
};
class Glow final : public ParameterEffect<Glow, GlowParams>
{
public:
    Glow(const ResolvedColor& color, float radius) : ParameterEffect({color, radius}) {}
    // The bounds grown by the radius on every side.
    OptRectF GetOutputBounds(const OptRectF& rect, const OptRectF& frame) const override;
    // The pixels become the glow layer: the silhouette grown and blurred in
    // the glow colour on a canvas larger by the radius on every side.
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

struct SoftEdgeParams
{
    float radius;
    bool operator==(const SoftEdgeParams&) const = default;
};
class SoftEdge final : public ParameterEffect<SoftEdge, SoftEdgeParams>
{
public:
    explicit SoftEdge(float radius) : ParameterEffect({radius}) {}
    // Fades the border of the picture by the radius.
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

// The blend of an overlay image over a picture: the blend mode (the value of
// the fill overlay's blend key) and the opacity, kept in [0, 1]. An overlay
// of another size than the picture, or a mode outside the list, leaves the
// picture as it is.
struct BlendParams
{
    int32_t style;
    float opacity;
    bool operator==(const BlendParams&) const = default;
};
class Blend final : public ParameterEffect<Blend, BlendParams>
{
public:
    enum Style : int32_t
    {
        kDarken = 0,
        kLighten = 1,
        kMultiply = 2,
        kOverlay = 3, // keyed on the overlay's channel (hard light)
        kScreen = 4,
        kNormal = 5,
    };

    Blend(const Memory::SharePtr<Image>& image, int32_t style, float opacity);
    Blend(const Blend& other);
    ~Blend() override;
    // Equal parameters and the same overlay image.
    bool Equals(const ImageEffect& other) const override;
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
    const Memory::SharePtr<Image>& GetImage() const { return m_image; }

private:
    Memory::SharePtr<Image> m_image;
};

// Artistic effects: up to two style parameters, as each class limits them,
// and the transparency (in [0, 1]: 0 shows the effect fully, 1 hides it).
// Integer parameters are unsigned: a negative value counts as a very large
// one and is limited to the maximum. Angles are whole degrees.
struct ArtisticParams
{
    uint32_t first;
    uint32_t second;
    float transparency;
    // The afterimage's back angle, (angle + 180) mod 360 of the angle given.
    uint32_t backAngle = 0;
    bool operator==(const ArtisticParams&) const = default;
};

// Each artistic effect runs its recipe on a copy of the picture and mixes the
// copy back by its transparency; the result is (0, 0).
#define QEL_ARTISTIC_EFFECT_1(Name)                                                                          \
    class Name final : public ParameterEffect<Name, ArtisticParams>                                          \
    {                                                                                                        \
    public:                                                                                                  \
        Name(uint32_t parameter, float transparency);                                                        \
        Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;                      \
    }
#define QEL_ARTISTIC_EFFECT_2(Name)                                                                          \
    class Name final : public ParameterEffect<Name, ArtisticParams>                                          \
    {                                                                                                        \
    public:                                                                                                  \
        Name(uint32_t first, uint32_t second, float transparency);                                           \
        Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;                      \
    }

// Jittered pixels smoothed by a 3 x 3 median (size at most 10).
QEL_ARTISTIC_EFFECT_1(Marker);
// Sharpened, then painted with the most frequent of 10 tones in a window of
// the brush size (at most 10).
QEL_ARTISTIC_EFFECT_1(PaintBrush);
// Intensity (at most 10) and the speckle frequency (percent, at most 100).
QEL_ARTISTIC_EFFECT_2(GlowDiffused);
// Grid displaced cells of gridSize + 5 (at most 20) pixels, embossed and
// blurred by the radius (at most 10).
QEL_ARTISTIC_EFFECT_2(Patchwork);
// Noise of amplitude 2 x size (at most 200).
QEL_ARTISTIC_EFFECT_1(FilmGrain);
// Pencil lines of the detail (at most 10) over a washed grey.
QEL_ARTISTIC_EFFECT_1(Photocopy);
// Edges, smoothed first by the smoothness (at most 10), brightened.
QEL_ARTISTIC_EFFECT_1(GlowEdges);
// Size (at most 20) and angle (at most 360) of a motion blur darkened over
// the picture.
QEL_ARTISTIC_EFFECT_2(MotionalMoment);
// Speckled emboss hard-lit over a blurred, faded picture (frequency at most 100).
QEL_ARTISTIC_EFFECT_1(AgingPrintout);
// Posterised, painted in a window of the radius (at most 10) and smoothed
// within the colour radius (at most 100).
QEL_ARTISTIC_EFFECT_2(Watercolor);
// Motion blurs of the size (at most 20) both ways along the angle (at most 360).
QEL_ARTISTIC_EFFECT_2(Afterimage);
// A pencil sketch of the line size (at most 20).
QEL_ARTISTIC_EFFECT_1(Sketch);
// Blurred by 3 x softness (at most 10) and warmed by warmth percent (at most 20).
QEL_ARTISTIC_EFFECT_2(SoftPortrait);

#undef QEL_ARTISTIC_EFFECT_1
#undef QEL_ARTISTIC_EFFECT_2

// The picture overlaid with the texture picture, scaled by 0.6 to 1 with the
// scaling (at most 100) and repeated; without a texture, or with one that
// cannot be tiled over the picture, nothing changes.
class Texturizer final : public ParameterEffect<Texturizer, ArtisticParams>
{
public:
    Texturizer(uint32_t scaling, float transparency);
    Texturizer(uint32_t scaling, float transparency, const Memory::SharePtr<Image>& texture);
    Texturizer(const Texturizer& other);
    ~Texturizer() override;
    // Equal parameters; the texture is not compared (every texturizer draws
    // the program's one canvas picture).
    bool Equals(const ImageEffect& other) const override;
    const Memory::SharePtr<Image>& GetTexture() const { return m_texture; }
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;

private:
    Memory::SharePtr<Image> m_texture;
};

// The picture blurred in place by the radius (at most 100) times the scale.
class Blur final : public ParameterEffect<Blur, ArtisticParams>
{
public:
    explicit Blur(uint32_t radius);
    Point Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale) override;
};

} // namespace Qel::Shape::Render

#include "shape/effects/imageeffect.h"

#include "shape/effects/rasterops.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"

#include <algorithm>
#include <cmath>

namespace Qel::Shape::Render {

Texturizer::Texturizer(uint32_t parameter, float transparency) : ParameterEffect({parameter, 0, transparency})
{}

Texturizer::Texturizer(uint32_t parameter, float transparency, const Memory::SharePtr<Image>& texture)
    : ParameterEffect({parameter, 0, transparency}), m_texture(texture)
{}

Texturizer::Texturizer(const Texturizer& other) = default;

Texturizer::~Texturizer() = default;

bool Texturizer::Equals(const ImageEffect& other) const
{
    return ParameterEffect::Equals(other) &&
           static_cast<const Texturizer&>(other).m_texture.Get() == m_texture.Get();
}

namespace {
float OpacityOf(float opacity)
{
    if (!(opacity > 0.0f)) return 0.0f;
    return opacity < 1.0f ? opacity : 1.0f;
}
} // namespace

Blend::Blend(const Memory::SharePtr<Image>& image, int32_t style, float opacity)
    : ParameterEffect({style, OpacityOf(opacity)}), m_image(image)
{}

Blend::Blend(const Blend& other) = default;

Blend::~Blend() = default;

bool Blend::Equals(const ImageEffect& other) const
{
    return ParameterEffect::Equals(other) && static_cast<const Blend&>(other).m_image.Get() == m_image.Get();
}

namespace {
// Exchanges the pixels for a transparent buffer of the same size, leaving
// the picture they came from as it was.
Point emptyLayer(Pixels& pixels)
{
    RenderEngine* engine = GetRenderEngine();
    ImplFactory* factory = engine ? engine->GetImplFactory() : nullptr;
    const LONG w = LONG(pixels.GetWidth()), h = LONG(pixels.GetHeight());
    if (!factory || w == 0 || h == 0) return Point{};
    ImageImplBase* impl = factory->CreateBitmapImageImpl(SizeI{w, h});
    if (!impl) return Point{};
    Pixels empty(ImagePtr::Adopt(std::make_unique<Image>(impl)));
    pixels.Swap(empty);
    return Point{};
}
} // namespace

namespace {

// The picture's words, or an empty buffer when they cannot be read.
PixelBuffer ReadPixels(Pixels& pixels)
{
    PixelBuffer buffer(int32_t(pixels.GetWidth()), int32_t(pixels.GetHeight()));
    if (!buffer.words.empty() && pixels.ReadBits(buffer.words.data())) return buffer;
    // A picture that cannot be read as it is, redrawn into a bitmap first.
    const DWORD* bits = pixels.GetBits();
    if (!bits) return PixelBuffer();
    buffer = PixelBuffer(int32_t(pixels.GetWidth()), int32_t(pixels.GetHeight()));
    std::copy(bits, bits + buffer.words.size(), buffer.words.begin());
    return buffer;
}

// The picture's pixels exchanged for the buffer's; false when the image
// cannot be made (the picture is then left as it was).
bool ExchangePixels(Pixels& pixels, const PixelBuffer& buffer)
{
    RenderEngine* engine = GetRenderEngine();
    ImplFactory* factory = engine ? engine->GetImplFactory() : nullptr;
    if (!factory || buffer.width <= 0 || buffer.height <= 0) return false;
    ImageImplBase* impl = factory->CreateBitmapImageImpl(SizeI{buffer.width, buffer.height});
    if (!impl) return false;
    Pixels made(ImagePtr::Adopt(std::make_unique<Image>(impl)));
    if (made.GetWidth() != UINT(buffer.width) || made.GetHeight() != UINT(buffer.height)) return false;
    DWORD* bits = made.GetBitsToOverwrite();
    if (!bits) return false;
    std::copy(buffer.words.begin(), buffer.words.end(), bits);
    pixels.Swap(made);
    return true;
}

// The picture's alpha, or an empty plane when it cannot be read.
AlphaPlane ReadAlpha(Pixels& pixels)
{
    AlphaPlane plane(int32_t(pixels.GetWidth()), int32_t(pixels.GetHeight()));
    if (plane.width <= 0 || plane.height <= 0 || !pixels.ReadAlpha(plane.bytes.data(), size_t(plane.stride)))
        return AlphaPlane();
    return plane;
}

// A reduced or enlarged copy of the plane.
AlphaPlane Resized(const AlphaPlane& source, int32_t width, int32_t height)
{
    AlphaPlane result(width, height);
    ResizeImage(source, result);
    return result;
}

// The pixels exchanged for a layer of the plane's alpha in the colour: a
// mask where the implementation keeps them, else a colour bitmap. False
// when the layer cannot be made (the picture is then left as it was).
bool ExchangeForMask(Pixels& pixels, AlphaPlane&& plane, uint32_t argb)
{
    RenderEngine* engine = GetRenderEngine();
    ImplFactory* factory = engine ? engine->GetImplFactory() : nullptr;
    if (!factory || plane.width <= 0 || plane.height <= 0) return false;
    if (ImageImplBase* mask = factory->CreateMaskImageImpl(std::move(plane), argb & 0x00FFFFFFu)) {
        Pixels made(ImagePtr::Adopt(std::make_unique<Image>(mask)));
        pixels.Swap(made);
        return true;
    }
    PixelBuffer words(plane.width, plane.height);
    for (int32_t y = 0; y < plane.height; ++y)
        for (int32_t x = 0; x < plane.width; ++x)
            words.Row(y)[x] = (argb & 0x00FFFFFFu) | uint32_t(plane.Row(y)[x]) << 24;
    return ExchangePixels(pixels, words);
}

// Sizes of working buffers: positive and bounded, so that no computed size
// can ask for an unbounded allocation.
constexpr int32_t kLargestSide = 32767;
bool SizeOk(double w, double h)
{
    return std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= kLargestSide && h <= kLargestSide;
}

} // namespace

OptRectF Glow::GetOutputBounds(const OptRectF& rect, const OptRectF&) const
{
    const float r = GetParams().radius;
    return OptRectF{rect.valid, rect.x - r, rect.y - r, rect.width + 2 * r, rect.height + 2 * r};
}

Point Glow::Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale)
{
    const float rad = GetParams().radius;
    const int32_t w = int32_t(pixels.GetWidth()), h = int32_t(pixels.GetHeight());
    if (w == 0 || h == 0) return emptyLayer(pixels);
    const int32_t ex = CeilToInt(double(rad) * scale.width), ey = CeilToInt(double(rad) * scale.height);
    if (ex <= 0 && ey <= 0) return emptyLayer(pixels);
    const AlphaPlane picture = ReadAlpha(pixels);
    if (picture.bytes.empty()) return emptyLayer(pixels);
    const uint32_t colour = GetParams().color.ToArgb();
    AlphaPlane layer;
    if (scale.width > 1 && scale.height > 1) {
        // The blur works on a copy at one pixel per unit.
        const int32_t sw = CeilToInt(w / double(scale.width)), sh = CeilToInt(h / double(scale.height));
        const int32_t px = CeilToInt(rad), py = CeilToInt(rad);
        if (px <= 0 && py <= 0) return emptyLayer(pixels);
        if (!SizeOk(sw + 2.0 * px, sh + 2.0 * py) || !SizeOk(w + 2.0 * ex, h + 2.0 * ey))
            return emptyLayer(pixels);
        AlphaPlane glow(sw + 2 * px, sh + 2 * py);
        PlaceAlpha(glow, Resized(picture, sw, sh), px, py);
        AlphaGaussianBlur(glow, rad / 3, rad / 3);
        SolidifyAlpha(glow);
        AlphaGaussianBlur(glow, rad / 3, rad / 3);
        ScaleAlpha(glow, colour >> 24);
        layer = Resized(glow, w + 2 * ex, h + 2 * ey);
    } else {
        if (!SizeOk(w + 2.0 * ex, h + 2.0 * ey)) return emptyLayer(pixels);
        layer = AlphaPlane(w + 2 * ex, h + 2 * ey);
        PlaceAlpha(layer, picture, ex, ey);
        const float rx = rad * scale.width / 3, ry = rad * scale.height / 3;
        AlphaGaussianBlur(layer, rx, ry);
        SolidifyAlpha(layer);
        AlphaGaussianBlur(layer, rx, ry);
        ScaleAlpha(layer, colour >> 24);
    }
    if (!ExchangeForMask(pixels, std::move(layer), colour)) return emptyLayer(pixels);
    return Point{-frame.x - ex, -frame.y - ey};
}

Point SoftEdge::Apply(Pixels& pixels, const OptRect&, const SizeF& scale)
{
    const float rad = GetParams().radius;
    if (!(rad > 0)) return Point{};
    const int32_t w = int32_t(pixels.GetWidth()), h = int32_t(pixels.GetHeight());
    if (w == 0 || h == 0) return Point{};
    PixelBuffer picture = ReadPixels(pixels);
    if (picture.words.empty()) return Point{};
    AlphaPlane mask(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            mask.Row(y)[x] = uint8_t(picture.Row(y)[x] >> 24);
    if (scale.width > 1 && scale.height > 1) {
        const int32_t sw = CeilToInt(w / double(scale.width)), sh = CeilToInt(h / double(scale.height));
        if (!SizeOk(sw, sh)) return Point{};
        AlphaPlane small = Resized(mask, sw, sh);
        const float r = rad * 0.5f + 1;
        SolidifyAlpha(small);
        AlphaGaussianBlur(small, r, r);
        ClearPartialAlpha(small);
        AlphaGaussianBlur(small, r, r);
        mask = Resized(small, w, h);
    } else {
        const float rx = scale.width * rad * 0.5f + 1, ry = scale.height * rad * 0.5f + 1;
        SolidifyAlpha(mask);
        AlphaGaussianBlur(mask, rx, ry);
        ClearPartialAlpha(mask);
        AlphaGaussianBlur(mask, rx, ry);
    }
    ApplyAlphaMask(mask, picture);
    ExchangePixels(pixels, picture);
    return Point{};
}

OptRectF OuterShadow::GetOutputBounds(const OptRectF& rect, const OptRectF& frame) const
{
    const OuterShadowParams& p = GetParams();
    return PlaceEffectImage(frame, p.alignment, rect, p.blur, p.direction, p.distance, p.scaleX, p.scaleY,
                            p.skewX, p.skewY, 1.0f, 1.0f);
}

Point OuterShadow::Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale)
{
    const OuterShadowParams& p = GetParams();
    const int32_t w = int32_t(pixels.GetWidth()), h = int32_t(pixels.GetHeight());
    if (scale.width * p.blur < 0 || scale.height * p.blur < 0 || w == 0 || h == 0) return emptyLayer(pixels);
    const Util::Degree a = -p.skewX, b = -p.skewY;
    OptRectF t =
        TransformedBounds(PointF{0, 0}, OptRectF{1, 0, 0, float(w), float(h)}, p.scaleX, p.scaleY, a, b);
    const float gx = float(CeilToInt(double(scale.width) * p.blur)),
                gy = float(CeilToInt(double(scale.height) * p.blur));
    t.width += 2 * gx;
    t.height += 2 * gy;
    const double vw = std::ceil(double(t.width)), vh = std::ceil(double(t.height));
    if (!SizeOk(vw, vh)) return emptyLayer(pixels);
    AlphaPlane picture = ReadAlpha(pixels);
    if (picture.bytes.empty()) return emptyLayer(pixels);
    const uint32_t colour = p.color.ToArgb();
    AlphaPlane canvas{int32_t(vw), int32_t(vh)};
    if (p.scaleX <= 0.6f || p.scaleY <= 0.6f) {
        const double sw = std::ceil(w * std::fabs(double(p.scaleX))),
                     sh = std::ceil(h * std::fabs(double(p.scaleY)));
        if (!SizeOk(sw, sh)) return emptyLayer(pixels);
        AlphaPlane shade = Resized(picture, int32_t(sw), int32_t(sh));
        ScaleAlpha(shade, colour >> 24);
        TransformImage(canvas, shade, p.scaleX, p.scaleY, a, b, true);
    } else {
        ScaleAlpha(picture, colour >> 24);
        TransformImage(canvas, picture, p.scaleX, p.scaleY, a, b, false);
    }
    if (scale.width * p.blur != 0 || scale.height * p.blur != 0) {
        if (scale.width > 1 || scale.height > 1) {
            const double rw = std::ceil(canvas.width / double(scale.width)),
                         rh = std::ceil(canvas.height / double(scale.height));
            if (!SizeOk(rw, rh)) return emptyLayer(pixels);
            AlphaPlane small = Resized(canvas, int32_t(rw), int32_t(rh));
            AlphaGaussianBlur(small, p.blur, p.blur);
            ResizeImage(small, canvas);
        } else {
            AlphaGaussianBlur(canvas, scale.width * p.blur, scale.height * p.blur);
        }
    }
    if (!ExchangeForMask(pixels, std::move(canvas), colour)) return emptyLayer(pixels);
    const OptRectF f{1, float(frame.x), float(frame.y), float(frame.width), float(frame.height)};
    const OptRectF s =
        PlaceEffectImage(f, p.alignment, OptRectF{1, 0, 0, float(w), float(h)}, p.blur, p.direction,
                         p.distance, p.scaleX, p.scaleY, p.skewX, p.skewY, scale.width, scale.height);
    return Point{-RoundToInt(double(f.x) - s.x), -RoundToInt(double(f.y) - s.y)};
}

Point Reflection::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    return emptyLayer(pixels);
}

} // namespace Qel::Shape::Render

/*
 * Gives the picture effects access to pixels and builds the images they hand back. A picture's
 * words or its alpha are read out for an effect to work on, and a finished alpha plane can then
 * take the picture's place. That exchange is a swap made as the last step, so a failure before it
 * leaves the picture untouched.
 */
#include "shape/effects/effectimages.h"

#include "shape/render/imagefront.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"

#include <cstring>
#include <memory>

namespace Qel::Shape::Render::EffectImages {

Words Lock(Pixels& pixels)
{
    Words words;
    words.bits = pixels.GetBits();
    if (!words.bits) return Words{};
    words.width = pixels.GetWidth();
    words.height = pixels.GetHeight();
    return words;
}

AlphaPlane ReadAlpha(Pixels& pixels)
{
    const uint32_t w = pixels.GetWidth(), h = pixels.GetHeight();
    if (!EffectCanvasFits(w, h)) return AlphaPlane();
    AlphaPlane plane{int32_t(w), int32_t(h), AlphaPlane::WrittenWhole{}};
    if (!pixels.ReadAlpha(plane.bytes.data(), size_t(plane.stride))) return AlphaPlane();
    return plane;
}

bool ExchangeForMask(Pixels& pixels, AlphaPlane&& plane, uint32_t color)
{
    RenderEngine* engine = GetRenderEngine();
    ImplFactory* factory = engine ? engine->GetImplFactory() : nullptr;
    if (!factory || plane.width <= 0 || plane.height <= 0) return false;
    const uint32_t rgb = color & 0x00FFFFFFu;
    // The bitmap path below needs the plane intact after a refusal; a plane emptied by the attempt
    // ends the call instead.
    if (ImageImplBase* mask = factory->CreateMaskImageImpl(std::move(plane), rgb)) {
        Pixels made(ImagePtr::Adopt(std::make_unique<Image>(mask)));
        pixels.Swap(made);
        return true;
    }
    if (plane.bytes.empty()) return false; // taken by a mask that could not be made
    ImageImplBase* impl = factory->CreateBitmapImageImpl(SizeI{plane.width, plane.height});
    if (!impl) return false;
    Pixels made(ImagePtr::Adopt(std::make_unique<Image>(impl)));
    // Rows are addressed by the plane's width, so a bitmap of another size would be written out of
    // step or past its end.
    if (made.GetWidth() != uint32_t(plane.width) || made.GetHeight() != uint32_t(plane.height)) return false;
    DWORD* bits = made.GetBitsToOverwrite(); // every word is written below
    if (!bits) return false;
    for (int32_t y = 0; y < plane.height; ++y) {
        const uint8_t* a = plane.Row(y);
        DWORD* row = bits + size_t(y) * size_t(plane.width);
        // Alpha 0x80 in the colour 0x112233 gives the word 0x80112233.
        for (int32_t x = 0; x < plane.width; ++x)
            row[x] = rgb | uint32_t(a[x]) << 24;
    }
    pixels.Swap(made);
    return true;
}

ImagePtr NewBitmap(uint32_t width, uint32_t height)
{
    if (!EffectCanvasFits(width, height)) return ImagePtr();
    return CreateRenderImage(SizeI{LONG(width), LONG(height)});
}

} // namespace Qel::Shape::Render::EffectImages

/*
 * Gives painters a render surface that carries a colour map and a theme, and makes the renditions
 * of pictures for the colour output modes. Colours resolve against the surface's own theme or,
 * without one, the default theme, and compatible surfaces take theirs from the parent. For a
 * picture, a metafile first has its records recoloured; if that fails, or the picture is a bitmap,
 * it is redrawn as pixels and an effect runs over them.
 */
#include "shape/style/shapesurface.h"

#include "shape/core/colormap.h"
#include "shape/effects/imageeffect.h"
#include "shape/effects/primitives/pointops.h"
#include "shape/render/imagesource.h"
#include "shape/style/colorscheme.h"
#include "shape/style/theme.h"

namespace Qel::Shape {

const Color* SchemeColorContext::FindSchemeColor(int index) const
{
    // Has guards Get, so an index the scheme lacks ends as null and Get is never asked for it.
    return m_scheme && m_scheme->Has(index) ? &m_scheme->Get(index) : nullptr;
}

int SchemeColorContext::MapIndex(int index) const
{
    return m_map ? m_map->Map(index) : index;
}

const Theme* Surface::GetTheme() const
{
    if (theme) return theme;
    // The engine keeps its default theme; the reference taken here is only read.
    return GetDefaultTheme().Get();
}

const ColorScheme* Surface::GetColorScheme() const
{
    const Theme* t = GetTheme();
    return t ? t->GetColorScheme(true) : nullptr;
}

Surface::Surface(HWND window, const PointF& offset, float scale, const ColorMap* map, const Theme* t)
    : Render::Surface(window), colorMap(map), theme(t)
{
    SetOffset(offset.x, offset.y);
    SetScale(scale, scale);
}

Surface::Surface(HDC dc, const PointF& offset, float scale, const ColorMap* map, const Theme* t)
    : Render::Surface(dc), colorMap(map), theme(t)
{
    SetOffset(offset.x, offset.y);
    SetScale(scale, scale);
}

// Stores the theme the parent resolves to, not its theme member. A parent with a null theme thus
// hands down a pointer to the default theme, which must then outlive this surface too.
Surface::Surface(Surface& parent, const PointF& origin, const Render::SizeI& size)
    : Render::Surface(parent, origin, size), colorMap(parent.colorMap), theme(parent.GetTheme())
{}

Surface::Surface(Surface& parent, const PointF& origin, const Render::SizeI& size,
                 std::unique_ptr<Render::Image> image)
    : Render::Surface(parent, origin, size, std::move(image)), colorMap(parent.colorMap),
      theme(parent.GetTheme())
{}

Surface::Surface(const Render::SizeI& size, const PointF& origin, const ColorMap* map, const Theme* t)
    : Render::Surface(size), colorMap(map), theme(t)
{
    // The offset is negated to bring origin to the top-left pixel: an origin of (30, 20) sets the
    // offset (-30, -20), which moves the point (30, 20) to (0, 0).
    SetOffset(-origin.x, -origin.y);
    // Without an implementation object the surface is still constructed, just without these two
    // settings.
    if (Render::SurfaceImplBase* impl = GetImpl()) {
        impl->SetAntialias(true);
        impl->SetHighQualityInterpolation(true);
    }
}

std::unique_ptr<Surface> Surface::CreateCompatibleSurface(const PointF& origin, const Render::SizeI& size)
{
    return std::make_unique<Surface>(*this, origin, size);
}

std::unique_ptr<Surface> Surface::CreateCompatibleSurface(const PointF& origin, const Render::SizeI& size,
                                                          std::unique_ptr<Render::Image> image)
{
    return std::make_unique<Surface>(*this, origin, size, std::move(image));
}

std::unique_ptr<Render::ImageEffect> ColorOutputImageEffect(ColorOutputMode mode)
{
    switch (mode) {
    case 1:
    case 3: // pictures stay plainly grey where colours are inverted
        return std::make_unique<Render::Grayscale>(false);
    case 2:
        return std::make_unique<Render::Grayscale>(true);
    // The threshold alone decides the result: 0 turns the whole picture white, and 1 in the next
    // case turns it black.
    case 5:
        return std::make_unique<Render::BiLevel>(0.0f);
    case 6:
        return std::make_unique<Render::BiLevel>(1.0f);
    default:
        return nullptr;
    }
}

namespace {

// One colour through the pixel operations of the picture renditions
// ColorOutputImageEffect makes, so a metafile's colours come out as its
// pixels would.
DWORD grayColour(DWORD c)
{
    // The colour is handled as a picture of one pixel, changed in place in the local copy of the
    // argument.
    Render::ToGrayscale(&c, 1, 1, false);
    return c;
}
DWORD lightGrayColour(DWORD c)
{
    Render::ToGrayscale(&c, 1, 1, true);
    return c;
}
// The thresholds here and in blackColour must stay equal to those of modes 5 and 6 in
// ColorOutputImageEffect, or metafiles and bitmaps would come out differently.
DWORD whiteColour(DWORD c)
{
    Render::ThresholdToBlackWhite(&c, 1, 1, 0.0f);
    return c;
}
DWORD blackColour(DWORD c)
{
    Render::ThresholdToBlackWhite(&c, 1, 1, 1.0f);
    return c;
}

} // namespace

// The cases mirror those of ColorOutputImageEffect. A mode added only there would leave metafiles
// unchanged, because ApplyColorOutputModeToImage returns early when this gives null.
DWORD (*ColorOutputColourMap(ColorOutputMode mode))(DWORD)
{
    switch (mode) {
    case 1:
    case 3:
        return grayColour;
    case 2:
        return lightGrayColour;
    case 5:
        return whiteColour;
    case 6:
        return blackColour;
    default:
        return nullptr;
    }
}

void ApplyColorOutputModeToImage(ColorOutputMode mode, Render::ImagePtr& image, const SizeF& size)
{
    if (image.IsEmpty() || !image->GetImpl() || !image->GetImpl()->IsValid()) return;
    if (image->GetImpl()->IsMetafile()) {
        // A metafile keeps its vectors: its records draw with mapped colours.
        DWORD (*const map)(DWORD) = ColorOutputColourMap(mode);
        if (!map) return;
        // If the records can't be recoloured, or the result can't be adopted, control falls
        // through and the metafile is turned into a bitmap like other pictures.
        if (Render::ImageImplBase* mapped = image->GetImpl()->WithColourMap(map)) {
            Render::ImagePtr result = Render::ImagePtr::Adopt(std::make_unique<Render::Image>(mapped));
            if (!result.IsEmpty()) {
                image = std::move(result);
                return;
            }
        }
    }
    std::unique_ptr<Render::ImageEffect> effect = ColorOutputImageEffect(mode);
    if (!effect) return;
    // A size of 99.6 by 50.2 gives a bitmap of 100 by 50 pixels.
    const Render::SizeI whole{RoundToInt(size.width), RoundToInt(size.height)};
    // The effect works on a copy, and the caller's reference is replaced only at the very end, so
    // a failure on the way leaves the picture it had.
    Render::ImageImplBase* copy = image->GetImpl()->Redraw(whole, false);
    if (!copy) return;
    Render::ImagePtr result = Render::ImagePtr::Adopt(std::make_unique<Render::Image>(copy));
    if (result.IsEmpty()) return;
    Render::ImageEffectList list;
    list.push_back(std::move(effect));
    {
        // Pixels lives only inside this block, and Detach passes the edited picture back to result
        // before it goes.
        Render::Pixels pixels(result);
        Render::ApplyImageEffects(OptRect{1, 0, 0, LONG(pixels.GetWidth()), LONG(pixels.GetHeight())}, list,
                                  pixels, SizeF{1, 1});
        result = pixels.Detach();
    }
    image = std::move(result);
}

} // namespace Qel::Shape

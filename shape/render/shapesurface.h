// Qel::Shape::Surface: the drawing surface the shape library's painters get.
// A render surface that also carries the colour context of the page being
// drawn: the page's colour map and the theme whose colour scheme gives
// scheme colours their values (neither owned; both must outlive the surface).
// Also the colour output mode's rendition of pictures.
#pragma once

#include "shape/render/surface.h"

#include <memory>

namespace Qel::Shape {

class ColorMap;
class Theme;

class Surface : public Render::Surface
{
public:
    // Over a window or a device context, with the offset set and the scale
    // set in both directions.
    Surface(HWND window, const PointF& offset, float scale, const ColorMap* colorMap, const Theme* theme);
    Surface(HDC dc, const PointF& offset, float scale, const ColorMap* colorMap, const Theme* theme);
    // Offscreen, compatible with the parent for the region at origin of the
    // size, with the parent's colour map and theme; the second form draws
    // into the image.
    Surface(Surface& parent, const PointF& origin, const Render::SizeI& size);
    Surface(Surface& parent, const PointF& origin, const Render::SizeI& size,
            std::unique_ptr<Render::Image> image);
    // Into a new bitmap of the size whose top-left pixel shows origin;
    // antialiasing and high-quality interpolation on.
    Surface(const Render::SizeI& size, const PointF& origin, const ColorMap* colorMap, const Theme* theme);

    const ColorMap* GetColorMap() const { return colorMap; }
    // The surface's theme (may be null).
    const Theme* GetTheme() const { return theme; }

    std::unique_ptr<Surface> CreateCompatibleSurface(const PointF& origin, const Render::SizeI& size);
    std::unique_ptr<Surface> CreateCompatibleSurface(const PointF& origin, const Render::SizeI& size,
                                                     std::unique_ptr<Render::Image> image);

    const ColorMap* colorMap = nullptr;
    const Theme* theme = nullptr;
};

// Replaces the picture the reference holds by a bitmap copy at the size
// (rounded to whole pixels) in the output mode's rendition: modes 1 and 3
// grey, 2 light grey, 5 all white, 6 all black; modes 0 and 4 (and any other
// value) keep the picture.
void ApplyColorOutputModeToImage(int mode, Render::ImagePtr& image, const SizeF& size);

} // namespace Qel::Shape

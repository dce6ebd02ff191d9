// Qel::Shape::Surface: the drawing surface the shape library's painters get.
// A render surface that also carries the colour context of the page being
// drawn: the page's colour map and the theme whose colour scheme gives
// scheme colours their values (neither owned; both must outlive the surface).
// Also the colour output mode's rendition of pictures.
#pragma once

#include "shape/render/surface.h"
#include "shape/style/colorcontext.h"

#include <memory>

namespace Qel::Shape {

class ColorMap;
class ColorScheme;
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
    // The surface's theme, else the shape engine's default theme (null before
    // the engine has one).
    const Theme* GetTheme() const;
    // The colour scheme of that theme, inherited from its parents; null
    // without a theme.
    const ColorScheme* GetColorScheme() const;

    std::unique_ptr<Surface> CreateCompatibleSurface(const PointF& origin, const Render::SizeI& size);
    std::unique_ptr<Surface> CreateCompatibleSurface(const PointF& origin, const Render::SizeI& size,
                                                     std::unique_ptr<Render::Image> image);

    const ColorMap* colorMap = nullptr;
    const Theme* theme = nullptr;
};

// The colour context of a drawing: a colour scheme and a colour map (either
// may be null), by default those of a surface.
class SurfaceColorContext final : public ColorContext
{
public:
    explicit SurfaceColorContext(const Surface& surface);
    SurfaceColorContext(const ColorScheme* scheme, const ColorMap* colorMap);

    const ColorScheme* GetScheme() const { return m_scheme; }
    const ColorMap* GetColorMap() const { return m_colorMap; }

protected:
    bool HasColorScheme() const override { return m_scheme != nullptr; }
    const Color* FindSchemeColor(int index) const override;
    int MapIndex(int index) const override;

private:
    const ColorScheme* m_scheme;
    const ColorMap* m_colorMap;
};

// Replaces the picture the reference holds by a bitmap copy at the size
// (rounded to whole pixels) in the output mode's rendition: modes 1 and 3
// grey, 2 light grey, 5 all white, 6 all black; modes 0 and 4 (and any other
// value) keep the picture.
void ApplyColorOutputModeToImage(int mode, Render::ImagePtr& image, const SizeF& size);

} // namespace Qel::Shape

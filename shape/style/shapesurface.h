// Qel::Shape::Surface: the drawing surface the shape library's painters get.
// A render surface that also carries the colour context of the page being
// drawn: the page's colour map and the theme whose colour scheme gives
// scheme colours their values (neither owned; both must outlive the surface).
// Also the colour output mode's rendition of pictures.
#pragma once

#include "shape/core/coloroutputmode.h"
#include "shape/core/imageeffect.h"
#include "shape/render/surface.h"
#include "shape/style/colorcontext.h"

#include <memory>

namespace Qel::Shape {

class ColorMap;
class ColorScheme;
class Theme;

// The colour context of a page: a colour scheme and a colour map, either may
// be null (no scheme: scheme colours are opaque black; no map: every index
// stands for itself).
class SchemeColorContext : public ColorContext
{
public:
    SchemeColorContext(const ColorScheme* scheme, const ColorMap* colorMap)
        : m_scheme(scheme), m_map(colorMap)
    {}

protected:
    bool HasColorScheme() const override { return m_scheme != nullptr; }
    const Color* FindSchemeColor(int index) const override;
    int MapIndex(int index) const override;

private:
    const ColorScheme* m_scheme;
    const ColorMap* m_map;
};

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
    // the engine is initialised).
    const Theme* GetTheme() const;
    // The colour scheme of that theme, inherited; null without one.
    const ColorScheme* GetColorScheme() const;
    // {GetColorScheme(), colour map}: what colours drawn here resolve against.
    SchemeColorContext GetColorContext() const { return SchemeColorContext(GetColorScheme(), colorMap); }

    [[nodiscard]] std::unique_ptr<Surface> CreateCompatibleSurface(const PointF& origin,
                                                                   const Render::SizeI& size);
    std::unique_ptr<Surface> CreateCompatibleSurface(const PointF& origin, const Render::SizeI& size,
                                                     std::unique_ptr<Render::Image> image);

    const ColorMap* colorMap = nullptr;
    const Theme* theme = nullptr;
};

// Replaces the picture the reference holds by a bitmap copy at the size
// (rounded to whole pixels) in the output mode's rendition: modes 1 and 3
// grey, 2 light grey, 5 all white, 6 all black; modes 0 and 4 (and any other
// value) keep the picture.
void ApplyColorOutputModeToImage(ColorOutputMode mode, Render::ImagePtr& image, const SizeF& size);
// The picture effect that makes a picture's grey or black-and-white
// rendition for the colour output mode; null for a mode that keeps colours.
std::unique_ptr<Render::ImageEffect> ColorOutputImageEffect(ColorOutputMode mode);
// The same rendition for one colour (straight ARGB), which a metafile's
// records draw through; null for a mode that keeps colours.
DWORD (*ColorOutputColourMap(ColorOutputMode mode))(DWORD);

} // namespace Qel::Shape

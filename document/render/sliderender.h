// Turning a page into pixels: the page's background, the forms it draws
// (inherited ones first) and, for slides, its ink, on an offscreen surface at
// 96 pixels per inch times a scale. Thumbnails, the slide image of notes
// pages, the theme thumbnail, picture export and printing use it.
#pragma once

#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"
#include "shape/core/coloroutputmode.h"
#include "shape/core/flag.h"
#include "shape/core/matrix3.h"

#include <memory>

namespace Qel::Shape {
class ColorMap;
class Forms;
class Form;
class Surface;
class Theme;
struct OptRectF;
struct PointF;
namespace Render {
class Image;
class PenImplBase;
struct SizeI;
} // namespace Render
} // namespace Qel::Shape

class CZorBaseSlide;
class CZorSlideMaster;

using SlidePicture = Qel::Memory::SharePtr<Qel::Shape::Render::Image>;

// Word 0 colour mode bits of the render options.
enum SlideRenderMode : uint32_t
{
    kRenderGrayscale = 0x40,
    kRenderBlackWhite = 0x80,
};

// Word 1 bits the renderer sets for thumbnails.
enum SlideThumbnailOption : uint32_t
{
    kRenderSlideThumbnail = 0x20,
    kRenderDesignThumbnail = 0x0A,
};

// Word 1 form filters of DrawFormsClipped.
enum FormDrawFilter : uint32_t
{
    kDrawSkipPlaceholders = 0x80,
    kDrawOnlyPlaceholders = 0x100,
    kDrawSkipPreset348 = 0x100000,
};

// The picture of a page W x H (document units) at the scale: each side
// W * 96 / resolution * scale rounded, plus 1 pixel. An empty picture when
// the page size has no area or the picture cannot be made.
SlidePicture RenderSlideToImage(const Qel::Shape::SizeF& pageSize, CZorBaseSlide& page, float scale,
                                const Qel::Type::Flag& options);
// The picture of a page at a given pixel size.
SlidePicture RenderPageToPixels(CZorBaseSlide& page, const Qel::Shape::Render::SizeI& pixels,
                                const Qel::Shape::SizeF& pageSize, const Qel::Type::Flag& options);
// What a page inherits (background and the parent's shapes) without its own
// forms.
SlidePicture RenderSlideBackdrop(const Qel::Shape::SizeF& pageSize, CZorBaseSlide& page, float scale,
                                 const Qel::Type::Flag& options);
// The slide picture a slide-image placeholder shows: the page at the width
// (document units) in colour mode 0 colour, 1 greyscale, 2 black and white.
SlidePicture RenderSlidePicture(CZorBaseSlide& page, const Qel::Shape::SizeF& slideSize, float width,
                                int colorMode);
// RenderSlidePicture as the notes pages' slide image renderer
// (document/pages/slideimagesource.h); the engines' start registers it.
void RegisterSlideImageRenderer();
// A 64 x 48 picture of the master's first title layout, else of the master.
SlidePicture RenderThemeThumbnail(CZorSlideMaster* master, const Qel::Type::Flag& options);

// The colour output mode a background of that black-and-white mode is drawn
// with under the colour mode bits of word 0 (grey: unset and hidden are
// white, automatic is grey; black and white: unset, automatic and hidden are
// white; otherwise colours as they are).
Qel::Shape::ColorOutputMode BackgroundColorOutputMode(int blackWhiteMode, uint32_t word0);

// A surface drawing on the device context with device = (logical + origin)
// x scale, logical units being 96-dpi pixels; it resolves scheme colours
// through the colour map and the theme (the engine's default theme without
// one). Neither is owned.
[[nodiscard]] std::unique_ptr<Qel::Shape::Surface> CreateDcSurface(HDC dc, const Qel::Shape::PointF& origin,
                                                                   float scale,
                                                                   const Qel::Shape::ColorMap* colorMap,
                                                                   const Qel::Shape::Theme* theme);

// Draws the forms whose drawn bounds meet the surface's clip, skipping what
// the word 1 filters of the options leave out.
void DrawFormsClipped(Qel::Shape::Surface& surface, const Qel::Type::Flag& options,
                      const Qel::Shape::Forms& forms);
// The same for one form.
void DrawFormClipped(Qel::Shape::Surface& surface, const Qel::Type::Flag& options, Qel::Shape::Form& form);
// The rectangle outline and a line segment in device units (antialiasing
// off): the surface's transform maps the rectangle or the two points, which
// are then drawn with the pen at scale 1 with no offset; the transform is
// restored afterwards. The width form draws with a solid black pen of that
// width in pixels.
void DrawRectOutline(Qel::Shape::Surface& surface, const Qel::Shape::OptRectF& rect,
                     Qel::Shape::Render::PenImplBase* pen);
void DrawRectOutline(Qel::Shape::Surface& surface, const Qel::Shape::OptRectF& rect, float width);
void DrawLineSegment(Qel::Shape::Surface& surface, const Qel::Shape::PointF& first,
                     const Qel::Shape::PointF& second, Qel::Shape::Render::PenImplBase* pen);

// Empties the thumbnail of the page and of every page that depends on it.
void RefreshPage(CZorBaseSlide& page);
// 0.2 for a layout, 0.25 for any other page.
float ThumbnailScale(CZorBaseSlide& page);
// Word 1 gets 0x20 for a slide page and 0x0A for a layout or master.
Qel::Type::Flag ThumbnailOptions(CZorBaseSlide& page);

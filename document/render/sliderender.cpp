/*
 * Draws slides, layouts and masters into pictures, in full or as a backdrop of what they inherit.
 * The public entry points work out a pixel size and options, and RenderPage does the drawing:
 * background first, then the forms, a slide's ink and an optional frame. Each form goes through
 * DrawFormClipped, which leaves out filtered forms and those outside the clip. Sizes come in
 * document units and are turned into pixels at 96 dpi by the shape engine's units per inch. The
 * last functions choose thumbnail settings and drop stored thumbnails when a page changes.
 */
#include "document/render/sliderender.h"

#include "document/pages/baseslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slideimagesource.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "shape/core/colormap.h"
#include "shape/core/points.h"
#include "shape/core/units.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/renderbrush.h"
#include "shape/render/surface.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"

#include <algorithm>
#include <cmath>

using namespace Qel::Shape;

namespace {

// The preset number of shapes that word 1 bit 0x100000 leaves out.
constexpr int32_t kSkippedPreset = 348;

// Sides of a picture: the page side in 96-dpi pixels at the scale, rounded,
// plus one; pictures are never larger than this.
constexpr LONG kMaxPictureSide = 16384;

// At 914400 units per inch, a side of 9144000 is 960 pixels; at scale 0.25 this gives 240 + 1 =
// 241.
LONG PictureSide(float side, float scale)
{
    const float resolution = ShapeEngine::Instance()->unitsPerInch;
    const double pixels = resolution > 0.0f ? double(side) * 96.0 / resolution * scale : 0.0;
    // A zero resolution, a side without length or a result that is not finite ends as one pixel,
    // so a picture has at least that.
    if (!std::isfinite(pixels) || pixels <= 0.0) return 1;
    // The limit is applied while the value is still a double, so a huge side cannot overflow the
    // cast to LONG.
    return static_cast<LONG>(std::min<double>(std::round(pixels) + 1.0, kMaxPictureSide));
}

} // namespace

ColorOutputMode BackgroundColorOutputMode(int blackWhiteMode, uint32_t word0)
{
    BlackWhiteMode mode = BlackWhiteMode(blackWhiteMode);
    // Grayscale wins when both bits are set. An automatic background turns gray here but white in
    // black and white; unset and hidden ones turn white in both, and the other modes pass through
    // unchanged.
    if (word0 & kRenderGrayscale) {
        if (mode == BlackWhiteUnset || mode == BlackWhiteHidden)
            mode = BlackWhiteWhite;
        else if (mode == BlackWhiteAuto)
            mode = BlackWhiteGray;
    } else if (word0 & kRenderBlackWhite) {
        if (mode == BlackWhiteUnset || mode == BlackWhiteAuto || mode == BlackWhiteHidden)
            mode = BlackWhiteWhite;
    } else {
        return kColorOutputAsIs;
    }
    return BlackWhiteModeToColorMode(mode);
}

std::unique_ptr<Surface> CreateDcSurface(HDC dc, const PointF& origin, float scale, const ColorMap* colorMap,
                                         const Theme* theme)
{
    return std::make_unique<Surface>(dc, origin, scale, colorMap, theme);
}

namespace {

// The colour output mode of a page's background in the view.
ColorOutputMode BackgroundOutputMode(const SlideBackground* background, uint32_t word0)
{
    // A page without a background counts as unset, so it comes out white in the two reduced modes
    // and as is in colour.
    return BackgroundColorOutputMode(background ? background->bwMode : BlackWhiteUnset, word0);
}

// Edges that merely touch do not count: with a clip from 0 to 100, a rectangle starting at 100 is
// outside. An invalid clip means no limit. The valid flag of the first rectangle is not looked at,
// so callers test it beforehand.
bool Intersects(const OptRectF& a, const OptRect& clip)
{
    if (!clip.valid) return true;
    const float right = float(clip.x) + float(clip.width);
    const float bottom = float(clip.y) + float(clip.height);
    return a.x < right && a.x + a.width > float(clip.x) && a.y < bottom && a.y + a.height > float(clip.y);
}

// Bounds in document units as whole pixels on the page, a pixel to spare on
// every side (padX and padY are a pixel in units).
OptRectF PaddedPixelBounds(const OptRectF& bounds, float padX, float padY)
{
    if (!bounds.valid) return OptRectF{};
    OptRectF world = UnitsToPixelsRect(bounds);
    InflateRect(world, padX, padY);
    // The extra one covers what the two roundings can lose. From 0.6 with width 10.5 the right
    // edge is 11.1; floor gives 0 and ceil gives 11, which would end short of it, while 12 covers
    // it. The minimum finds the left or top edge when an extent is negative.
    const OptRect normal =
        OptRect{1, LONG(std::floor(std::min(world.x, world.x + world.width))),
                LONG(std::floor(std::min(world.y, world.y + world.height))),
                LONG(std::ceil(std::fabs(world.width))) + 1, LONG(std::ceil(std::fabs(world.height))) + 1};
    return normal.ToOptRectF();
}

bool IsPreset(Form* form, int32_t preset)
{
    // A form that is not a library shape has no preset here and does not match.
    Shape* shape = AsLibraryShape(form);
    return shape && shape->GetEffectiveGeometry().presetType == preset;
}

} // namespace

void DrawFormClipped(Surface& surface, const Qel::Type::Flag& options, Qel::Shape::Form& f)
{
    const OptRect clip = surface.GetClipBounds();
    const SizeF scale = surface.GetScale();
    // One pixel expressed at the surface's scale: 0.25 gives a margin of 4. A zero scale falls
    // back to 1 to avoid dividing by zero, and the absolute value keeps the margin positive on a
    // mirrored surface.
    const float padX = scale.width != 0.0f ? 1.0f / std::fabs(scale.width) : 1.0f;
    const float padY = scale.height != 0.0f ? 1.0f / std::fabs(scale.height) : 1.0f;
    const uint32_t filters = options.Word(1);
    const bool placeholder = IsPlaceholder(&f);
    // The two placeholder filters exclude each other: with both set, no form gets past these two
    // lines.
    if ((filters & kDrawSkipPlaceholders) && placeholder) return;
    if ((filters & kDrawOnlyPlaceholders) && !placeholder) return;
    if ((filters & kDrawSkipPreset348) && IsPreset(&f, kSkippedPreset)) return;
    // Leaving a form out only saves drawing what the clip would keep off the
    // page anyway. Without a clip, or when the form's frame reaches into it,
    // the form is drawn at once; only a form whose frame lies outside asks
    // how far its drawing reaches (its text laid out and its effects
    // measured, which drawing it would do again) and is left out when none
    // of that reaches in.
    const OptRectF frame = GetRotatedBounds(GetWorldTransform(f));
    if (clip.valid && !(frame.valid && Intersects(PaddedPixelBounds(frame, padX, padY), clip))) {
        OptRectF bounds;
        f.GetDrawnBounds(bounds, surface.GetTheme(), options);
        // When the drawn bounds cannot be told, the form is drawn, since leaving it out could lose
        // something visible.
        if (bounds.valid && !Intersects(PaddedPixelBounds(bounds, padX, padY), clip)) return;
    }
    f.Draw(surface, options);
}

void DrawFormsClipped(Surface& surface, const Qel::Type::Flag& options, const Qel::Shape::Forms& forms)
{
    // List order is paint order, so later forms cover earlier ones. Empty entries are skipped.
    for (const Qel::Shape::Forms::FormPtr& form : forms)
        if (form.Get()) DrawFormClipped(surface, options, *form.Get());
}

void DrawRectOutline(Surface& surface, const OptRectF& rect, Render::PenImplBase* pen)
{
    if (!surface.GetImpl() || !pen || !rect.valid) return;
    const SizeF scale = surface.GetScale();
    const PointF offset = surface.GetOffset();
    // The device rectangle has to be worked out before the scale and offset are reset below, as it
    // depends on the surface's own values.
    const OptRect device = UnitsToDeviceRectXY(rect, offset, PointF{scale.width, scale.height});
    std::unique_ptr<Render::SurfaceRestorerImplBase> restore = surface.SaveState();
    surface.SetScale(1.0f, 1.0f);
    surface.SetOffset(0.0f, 0.0f);
    surface.GetImpl()->SetAntialias(false);
    // The outline runs through the centres of its edge pixels, so that each
    // edge is one pixel wide and the right and bottom ones stay inside.
    const OptRectF inner{1, float(device.x) + 0.5f, float(device.y) + 0.5f, float(device.width - 1),
                         float(device.height - 1)};
    surface.GetImpl()->DrawRect(inner, pen);
}

void DrawRectOutline(Surface& surface, const OptRectF& rect, float width)
{
    // The pen is applied after the scale is reset to 1, so its width counts in device pixels and
    // does not grow with the zoom.
    std::unique_ptr<Render::PenImplBase> pen =
        Render::CreateSolidPen(Render::ResolvedColor::FromRgb(0, 0, 0), Render::LineParameters(width));
    DrawRectOutline(surface, rect, pen.get());
}

void DrawLineSegment(Surface& surface, const PointF& first, const PointF& second, Render::PenImplBase* pen)
{
    if (!surface.GetImpl() || !pen) return;
    const SizeF scale = surface.GetScale();
    const PointF offset = surface.GetOffset();
    const PointF zoom{scale.width, scale.height};
    // Both ends are converted with the surface's own scale and offset, before these are reset for
    // drawing in device pixels.
    const Point from = UnitsToDevicePointXY(first, zoom, offset);
    const Point to = UnitsToDevicePointXY(second, zoom, offset);
    std::unique_ptr<Render::SurfaceRestorerImplBase> restore = surface.SaveState();
    surface.SetScale(1.0f, 1.0f);
    surface.SetOffset(0.0f, 0.0f);
    surface.GetImpl()->SetAntialias(false);
    // Through the pixel centres: a one-pixel pen covers one row or column.
    std::unique_ptr<Render::PathImplBase> path = Render::CreateLinePath(
        PointF{float(from.x) + 0.5f, float(from.y) + 0.5f}, PointF{float(to.x) + 0.5f, float(to.y) + 0.5f});
    if (path) surface.GetImpl()->DrawPath(path.get(), pen);
}

namespace {

// The forms of the draw list that are not the page's own (by identity or
// equality).
std::unique_ptr<Qel::Shape::Forms> InheritedOnly(const Qel::Shape::Forms& all, const Qel::Shape::Forms& own)
{
    auto inherited = std::make_unique<Qel::Shape::Forms>(false);
    for (const Qel::Shape::Forms::FormPtr& form : all) {
        // The lookup by identity comes first; the comparison by content runs only for forms it did
        // not find.
        bool isOwn = own.Contains(form);
        for (const Qel::Shape::Forms::FormPtr& o : own)
            if (!isOwn && o.Get() && form.Get() && o->Equals(*form)) isOwn = true;
        if (!isOwn) inherited->Append(Qel::Shape::IdPolicy::Keep, form);
    }
    return inherited;
}

// Draws the page (or, for a backdrop, what it inherits) into a new picture.
SlidePicture RenderPage(CZorBaseSlide& page, const Render::SizeI& pixels, const SizeF& pageSize,
                        const Qel::Type::Flag& options, bool backdrop)
{
    const ColorMap* colorMap = page.GetColorMap();
    // The surface gets a plain pointer to the theme, so this shared reference has to live until
    // the drawing is done.
    const Qel::Memory::SharePtr<Theme> theme = page.GetTheme();
    const std::unique_ptr<SlideBackground> background = page.GetBackground();
    std::unique_ptr<Qel::Shape::Forms> forms = page.GetDrawForms();
    if (backdrop) forms = InheritedOnly(*forms, page.GetContent().GetForms());
    // An empty list stands in when there is no ink, so that the drawing below needs no special
    // case. Ink is taken for slides alone and stays out of backdrops.
    Qel::Shape::Forms noInk(false);
    auto* slide =
        !backdrop && page.GetPageType() == kPageSlide ? dynamic_cast<CZorSlidePage*>(&page) : nullptr;
    const Qel::Shape::Forms& ink = slide ? slide->GetInk() : noInk;

    const Render::SizeI size{std::max<LONG>(pixels.width, 1), std::max<LONG>(pixels.height, 1)};
    auto surface = std::make_unique<Surface>(size, PointF{0, 0}, colorMap, theme.Get());
    if (!surface->GetImpl()) return {};
    // A page without area draws nothing: the picture stays empty.
    if (pageSize.width > 0.0f && pageSize.height > 0.0f) {
        const float resolution = ShapeEngine::Instance()->unitsPerInch;
        // The inverse of PictureSide, whose extra pixel is taken off again: 241 pixels for a side
        // of 9144000 at 914400 units per inch give 914400 x 240 / 96 / 9144000 = 0.25. The two
        // axes are scaled separately, so the page fills the picture even when the proportions
        // differ.
        const float sx = resolution * float(size.width - 1) / 96.0f / pageSize.width;
        const float sy = resolution * float(size.height - 1) / 96.0f / pageSize.height;
        surface->SetScale(sx, sy);
        surface->SetOffset(0.0f, 0.0f);
        Qel::Type::Flag flags(options.Word(0), options.Word(1) | kRenderWhiteUnderlay);
        const ColorOutputMode outputMode = BackgroundOutputMode(background.get(), flags.Word(0));
        const OptRectF whole{1, 0.0f, 0.0f, pageSize.width, pageSize.height};
        // The background has to come first, as it covers the whole page.
        DrawSlideBackground(*surface, background.get(), whole, outputMode, flags);
        // These bits are added after the background is drawn, so they reach the forms and the ink
        // while the background gets word 0 as the caller gave it.
        flags = Qel::Type::Flag(flags.Word(0) | 0xE00, flags.Word(1));
        DrawFormsClipped(*surface, flags, *forms);
        DrawFormsClipped(*surface, flags, ink);
        if (flags.Word(1) & kRenderPageFrame) DrawRectOutline(*surface, whole, 1.0f);
    }
    // Detaching takes the surface over, so nothing can be drawn after this.
    return SlidePicture::Adopt(Render::Surface::DetachSurfaceImage(std::move(surface)));
}

} // namespace

// The pixel size is taken as given, without the limit of PictureSide; RenderPage raises a side
// below 1 to 1.
SlidePicture RenderPageToPixels(CZorBaseSlide& page, const Render::SizeI& pixels, const SizeF& pageSize,
                                const Qel::Type::Flag& options)
{
    return RenderPage(page, pixels, pageSize, options, false);
}

SlidePicture RenderSlideToImage(const SizeF& pageSize, CZorBaseSlide& page, float scale,
                                const Qel::Type::Flag& options)
{
    const Render::SizeI pixels{PictureSide(pageSize.width, scale), PictureSide(pageSize.height, scale)};
    return RenderPage(page, pixels, pageSize, options, false);
}

// The backdrop still has the page's background, but neither its own forms nor its ink.
SlidePicture RenderSlideBackdrop(const SizeF& pageSize, CZorBaseSlide& page, float scale,
                                 const Qel::Type::Flag& options)
{
    const Render::SizeI pixels{PictureSide(pageSize.width, scale), PictureSide(pageSize.height, scale)};
    return RenderPage(page, pixels, pageSize, options, true);
}

SlidePicture RenderSlidePicture(CZorBaseSlide& page, const SizeF& slideSize, float width, int colorMode)
{
    // A slide without width gives no scale to draw at.
    if (!(slideSize.width > 0.0f) || !(slideSize.height > 0.0f)) return {};
    // The width is in document units, like the slide size. At 914400 units per inch, a width of
    // 914400 is one inch and gives 96 + 1 = 97 pixels; the height follows from the slide's
    // proportions.
    const float scale = width / slideSize.width;
    // Values other than 1 and 2 draw in colour.
    const uint32_t mode = colorMode == 1   ? uint32_t(kRenderGrayscale)
                          : colorMode == 2 ? uint32_t(kRenderBlackWhite)
                                           : 0u;
    return RenderSlideToImage(slideSize, page, scale, Qel::Type::Flag(mode, kRenderSlideThumbnail));
}

void RegisterSlideImageRenderer()
{
    // The page code calls the renderer through this pointer, so the signature of
    // RenderSlidePicture must stay the one it expects.
    SetSlideImageRenderer(&RenderSlidePicture);
}

SlidePicture RenderThemeThumbnail(CZorSlideMaster* master, const Qel::Type::Flag& options)
{
    if (!master) return {};
    CZorBaseSlide* page = master;
    for (const Qel::Memory::SharePtr<CZorSlideLayout>& layout : master->GetLayouts().GetItems()) {
        if (!layout.Get()) continue;
        // The layout is loaded before its type is read. The search stops at the first layout of
        // type 0, so later ones are not loaded here; if there is none, the master itself is drawn.
        layout->EnsureLoaded();
        if (layout->layoutType == 0) {
            page = layout.Get();
            break;
        }
    }
    PresentationModel* presentation = master->GetPresentation();
    // The size used when the master has no presentation has the same 4:3 proportions as the 64 by
    // 48 picture.
    SizeF size{9144000.0f, 6858000.0f};
    if (presentation) size = SizeF{float(presentation->SlideSize().cx), float(presentation->SlideSize().cy)};
    return RenderPageToPixels(*page, Render::SizeI{64, 48}, size, options);
}

// Stored thumbnails are emptied, not redrawn. Slides show what their layout and master hold, so a
// changed layout also clears its slides, and a changed master clears its layouts and their slides.
void RefreshPage(CZorBaseSlide& page)
{
    const SlidePicture none;
    page.SetThumbnail(none);
    if (auto* layout = dynamic_cast<CZorSlideLayout*>(&page)) {
        for (CZorSlidePage* slide : layout->GetPages())
            slide->SetThumbnail(none);
    } else if (auto* master = dynamic_cast<CZorSlideMaster*>(&page)) {
        for (const Qel::Memory::SharePtr<CZorSlideLayout>& l : master->GetLayouts().GetItems()) {
            if (!l.Get()) continue;
            l->SetThumbnail(none);
            for (CZorSlidePage* slide : l->GetPages())
                slide->SetThumbnail(none);
        }
    }
}

// With a side of 9144000 at 914400 units per inch, a layout comes out 193 pixels wide and other
// pages 241.
float ThumbnailScale(CZorBaseSlide& page)
{
    return page.GetPageType() == kPageLayout ? 0.2f : 0.25f;
}

// Word 0 stays zero, so thumbnails are drawn in colour. Page types other than slide, layout and
// slide master get no thumbnail bit.
Qel::Type::Flag ThumbnailOptions(CZorBaseSlide& page)
{
    const int type = page.GetPageType();
    if (type == kPageSlide) return Qel::Type::Flag(0, kRenderSlideThumbnail);
    if (type == kPageLayout || type == kPageSlideMaster) return Qel::Type::Flag(0, kRenderDesignThumbnail);
    return Qel::Type::Flag(0, 0);
}

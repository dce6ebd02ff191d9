/*
 * Renders page thumbnails after edits and sends the views hints about what changed. A full update
 * rebuilds the page render context, renders the current page over it, paints the active text
 * overlay and then notifies the outline views. During in-place editing a shorter path is open: a
 * picture cached beforehand is copied and only the overlay is painted on it. That picture is one
 * static shared by all markers and is used from the UI thread only. Hints carry pointers to the
 * sender's own data, so a view has to read them before it returns.
 */
#include "editing/services/pageviews.h"

#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "editing/services/pagerendercontext.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "shape/core/flag.h"
#include "shape/form/shapeengine.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/shapesurface.h"

#include <algorithm>
#include <cmath>

using Qel::Memory::SharePtr;
using Qel::Shape::OptRect;
using Qel::Shape::OptRectF;
using Qel::Shape::SizeF;
using Qel::Shape::Render::Image;

namespace {

// Without an engine nothing counts as held back, so the updates run.
bool Suspended()
{
    IZorEngine* engine = GetZorEngine();
    return engine && engine->IsViewUpdateSuspended() != 0;
}

bool IsSlidesOrMasters(CZorDocPages* pages)
{
    return pages && (pages->GetKind() == kZorPagesSlides || pages->GetKind() == kZorPagesSlideMasters);
}

// The active view's colour mode as word 0 render bits.
uint32_t ColorModeBits(IZorMarker& marker)
{
    // Modes other than 1 and 2, and a marker without a site, add no bits, which leaves the picture
    // in colour.
    IZorMarkerSite* site = marker.GetSite();
    const int mode = site ? site->GetColorMode() : 0;
    return mode == 1 ? uint32_t(kRenderGrayscale) : mode == 2 ? uint32_t(kRenderBlackWhite) : 0u;
}

Qel::Type::Flag WithWord0(const Qel::Type::Flag& options, uint32_t bits)
{
    // Bits are only added: what the options already hold in word 0 stays set, and word 1 passes
    // through unchanged.
    return Qel::Type::Flag(options.Word(0) | bits, options.Word(1));
}

template <class Send>
void ForEachView(IZorMarker& marker, Send send)
{
    // The next view is asked for after the current one has been called, so a view must still be
    // known to the site when its handler returns.
    IZorMarkerSite* site = marker.GetSite();
    if (!site) return;
    for (IZorView* view = site->GetFirstView(); view; view = site->GetNextView(view))
        send(*view, view->GetViewKind());
}

bool IsEditingViewKind(int kind)
{
    // Kind 2 is left out of the range because outline-like views are told page indexes instead of
    // areas.
    return kind == 1 || (kind >= 3 && kind <= 6);
}

// Returns a reference, so that CacheCurrentPagePicture can assign through it. Readers that draw
// take their own share first.
SharePtr<Image>& CachedPicture()
{
    // One picture for the process, replaced whole (UI thread only).
    static SharePtr<Image> picture;
    return picture;
}

} // namespace

CZorDocPages* GetCurrentDocPages(IZorMarker& marker)
{
    return dynamic_cast<CZorDocPages*>(marker.GetCurrentPages());
}

namespace {

// A side of the thumbnail: the page's length in 96-dpi pixels at the scale,
// rounded half away from zero (at least one pixel, at most the largest
// picture side).
LONG ThumbnailSide(float length, float scale)
{
    // With 576 units per inch, a length of 5760 is 10 inches or 960 pixels, and a scale of 0.25
    // makes it 240. A resolution of zero, a result below one pixel or one that is not finite gives
    // 1, so a surface is never asked for with an empty side.
    const float resolution = Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
    const double pixels = resolution > 0.0f ? double(length) * 96.0 / resolution * scale : 0.0;
    if (!std::isfinite(pixels) || pixels < 1.0) return 1;
    return LONG(std::min(std::round(pixels), 16384.0));
}

} // namespace

// Draws in three layers: the background with the inherited shapes, the page's own forms, then a
// slide's ink. It only returns the picture; storing it in the page is left to the caller.
SharePtr<Image> RenderCurrentPageThumbnail(IZorMarker& marker)
{
    CZorDocPages* pages = GetCurrentDocPages(marker);
    CZorPageRenderContext* context = marker.GetPageRenderContext();
    if (!marker.GetSite() || !IsSlidesOrMasters(pages) || !context) return {};
    CZorBaseSlide* page = pages->GetCurrentPage();
    if (!page) return {};
    RefreshPage(*page);
    page->EnsureLoaded();
    // The context is rebuilt only when it holds another page. After a change to the background or
    // the inherited shapes of the same page, the caller has to rebuild it first, as
    // UpdateCurrentPageState does.
    if (context->GetPage() != page) BuildPageRenderContext(*context, *pages, marker.GetSite()->GetViewMode());

    SizeF size;
    pages->GetPageSize(size);
    const float scale = ThumbnailScale(*page);
    const Qel::Shape::Render::SizeI pixels{ThumbnailSide(size.width, scale),
                                           ThumbnailSide(size.height, scale)};
    auto surface = std::make_unique<Qel::Shape::Surface>(pixels, Qel::Shape::PointF{0, 0},
                                                         page->GetColorMap(), page->GetTheme().Get());
    // A surface without an implementation has nothing to draw on, so the result is empty.
    if (!surface->GetImpl()) return {};
    if (size.width > 0.0f && size.height > 0.0f) {
        // The last pixel of each side holds the page's far edge.
        const float resolution = Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
        // The scale uses the side less one: for 240 pixels, 5760 units and 576 units per inch it
        // is 576 x 239 / 96 / 5760, about 0.249, which puts the far edge on pixel 239. With the
        // full 240 it would fall just outside the picture.
        surface->SetScale(resolution * float(pixels.width - 1) / 96.0f / size.width,
                          resolution * float(pixels.height - 1) / 96.0f / size.height);
        surface->SetOffset(0.0f, 0.0f);
        const Qel::Type::Flag options = WithWord0(ThumbnailOptions(*page), ColorModeBits(marker) | 0xE00);
        // The white underlay is asked for in this pass alone; the passes after it draw over the
        // result and use the options without it.
        context->DrawBackground(*surface, OptRectF{1, 0.0f, 0.0f, size.width, size.height},
                                Qel::Type::Flag(options.Word(0), options.Word(1) | kRenderWhiteUnderlay));
        DrawFormsClipped(*surface, options, page->GetContent().GetForms());
        if (page->GetPageType() == kPageSlide)
            if (auto* slide = dynamic_cast<CZorSlidePage*>(page))
                DrawFormsClipped(*surface, options, slide->GetInk());
    }
    // Detaching consumes the surface, and Adopt takes over the image it hands back, so nothing may
    // draw on the surface afterwards.
    return SharePtr<Image>::Adopt(Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(surface)));
}

// The order matters: the context is rebuilt even for an unchanged page, because the rendering
// would otherwise reuse the old one, and the overlay comes last because it replaces the thumbnail
// just set.
void UpdateCurrentPageState(IZorMarker& marker, bool notify)
{
    if (Suspended()) return;
    CZorDocPages* pages = GetCurrentDocPages(marker);
    CZorPageRenderContext* context = marker.GetPageRenderContext();
    if (!IsSlidesOrMasters(pages) || !context) return;
    CZorBaseSlide* page = pages->GetCurrentPage();
    if (!page) return;
    IZorMarkerSite* viewSite = marker.GetSite();
    BuildPageRenderContext(*context, *pages, viewSite ? viewSite->GetViewMode() : 0);
    page->SetThumbnail(RenderCurrentPageThumbnail(marker));
    IZorMarkerSite* site = marker.GetSite();
    IZorThumbnailOverlay* overlay = site ? site->GetThumbnailOverlay() : nullptr;
    if (overlay && overlay->IsActive()) DrawThumbnailWithOverlay(marker, overlay);
    if (notify) NotifyOutlineViews(marker, pages->GetCurrentIndex());
}

void RefreshSelectedPages(IZorMarker& marker)
{
    if (Suspended()) return;
    CZorDocPages* pages = GetCurrentDocPages(marker);
    if (!IsSlidesOrMasters(pages)) return;
    const int count = pages->GetCount();
    // Selected indexes outside the collection are skipped, as are positions that yield no page.
    for (const int32_t index : pages->GetSelection())
        if (index >= 0 && index < count)
            if (CZorBaseSlide* page = pages->GetPageAt(index)) RefreshPage(*page);
}

void RefreshAllPages(IZorMarker& marker, bool notify)
{
    if (Suspended()) return;
    CZorDocPages* pages = GetCurrentDocPages(marker);
    if (!IsSlidesOrMasters(pages)) return;
    const int count = pages->GetCount();
    for (int i = 0; i < count; ++i)
        if (CZorBaseSlide* page = pages->GetPageAt(i)) RefreshPage(*page);
    // The rendering waits until the loop is done: refreshing a page also empties the thumbnails of
    // pages that depend on it, so a picture set earlier could be lost again. It draws the whole
    // page by itself and neither reads nor rebuilds the marker's render context.
    if (CZorBaseSlide* page = pages->GetCurrentPage()) {
        SizeF size;
        pages->GetPageSize(size);
        page->SetThumbnail(RenderSlideToImage(size, *page, ThumbnailScale(*page),
                                              WithWord0(ThumbnailOptions(*page), ColorModeBits(marker))));
    }
    if (!notify) return;
    std::vector<int32_t> all;
    for (int i = 0; i < count; ++i)
        all.push_back(i);
    NotifyOutlineViews(marker, all);
}

void CacheCurrentPagePicture(IZorMarker& marker)
{
    if (Suspended()) return;
    CZorDocPages* pages = GetCurrentDocPages(marker);
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    if (!page) return;
    SizeF size;
    pages->GetPageSize(size);
    CachedPicture() = RenderSlideToImage(size, *page, ThumbnailScale(*page),
                                         WithWord0(ThumbnailOptions(*page), ColorModeBits(marker) | 0x400));
}

SharePtr<Image> GetCachedPagePicture()
{
    return CachedPicture();
}

// The picture carries no mark of its page, so CacheCurrentPagePicture must have run for the
// current page before this is called. Without a cached picture the thumbnail stays as it was.
void DrawThumbnailWithOverlay(IZorMarker& marker, IZorThumbnailOverlay* overlay)
{
    if (Suspended() || !overlay) return;
    CZorDocPages* pages = GetCurrentDocPages(marker);
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    // This local share keeps the picture alive while it is drawn, even if the cached one is
    // replaced meanwhile.
    const SharePtr<Image> cached = CachedPicture();
    if (!page || !cached.Get() || !cached->GetImpl()) return;
    IZorMarkerSite* site = marker.GetSite();
    const LONG width = LONG(cached->GetImpl()->GetWidth());
    const LONG height = LONG(cached->GetImpl()->GetHeight());
    auto surface = std::make_unique<Qel::Shape::Surface>(
        Qel::Shape::Render::SizeI{width, height}, Qel::Shape::PointF{0, 0},
        site ? site->GetColorMap() : nullptr, site ? site->GetTheme() : nullptr);
    if (!surface->GetImpl()) return;
    // Copied before the scale is set, since the rectangle is in pixels; the overlay then paints in
    // document units.
    surface->GetImpl()->DrawImage(OptRect{1, 0, 0, width, height}, cached->GetImpl(), true);
    SizeF size;
    pages->GetPageSize(size);
    if (size.width > 0.0f && size.height > 0.0f) {
        const float resolution = Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
        // The same mapping as in RenderCurrentPageThumbnail, so the overlay's text lands where the
        // page's forms were drawn.
        surface->SetScale(resolution * float(width - 1) / 96.0f / size.width,
                          resolution * float(height - 1) / 96.0f / size.height);
    }
    const Qel::Type::Flag options = ThumbnailOptions(*page);
    overlay->Paint(*surface,
                   Qel::Type::Flag(options.Word(0) | ColorModeBits(marker), options.Word(1) | 0x20000));
    page->SetThumbnail(
        SharePtr<Image>::Adopt(Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(surface))));
    NotifyOutlineViews(marker, pages->GetCurrentIndex());
}

void UpdateAllViews(IZorMarker& marker, int value)
{
    ForEachView(marker, [value](IZorView& view, int) { view.OnHint(kHintUpdate, &value, nullptr); });
}

void InvalidateViewsArea(IZorMarker& marker, const OptRectF& area)
{
    ForEachView(marker, [&area](IZorView& view, int kind) {
        if (IsEditingViewKind(kind)) view.OnHint(kHintArea, &area, nullptr);
    });
}

void NotifyOutlineViews(IZorMarker& marker, const std::vector<int32_t>& indexes)
{
    if (Suspended()) return;
    ForEachView(marker, [&indexes](IZorView& view, int kind) {
        if (kind == 2 || kind == 10 || kind == 11) view.OnHint(kHintPageIndexes, &indexes, nullptr);
    });
}

void NotifyOutlineViews(IZorMarker& marker, int32_t index)
{
    // The temporary list lives until the call returns, which is long enough because the views are
    // called directly.
    NotifyOutlineViews(marker, std::vector<int32_t>{index});
}

void NotifyKind9Views(IZorMarker& marker)
{
    ForEachView(marker, [](IZorView& view, int kind) {
        if (kind == 9) view.OnHint(kHintKind9, nullptr, nullptr);
    });
}

void NotifyViewsDialogBegins(IZorMarker& marker)
{
    ForEachView(marker, [](IZorView& view, int) { view.OnDialogBegins(); });
}

void NotifyViewsDialogEnds(IZorMarker& marker)
{
    ForEachView(marker, [](IZorView& view, int) { view.OnDialogEnds(); });
}

void InvalidateViewsRect(IZorMarker& marker, const OptRectF& area)
{
    ForEachView(marker, [&area](IZorView& view, int kind) {
        if (!IsEditingViewKind(kind)) return;
        OptRect pixels;
        // Each view converts the area for itself, as its pixels are its own.
        if (!view.AreaToPixels(area, pixels) || !pixels.valid) return;
        // A pixel area at x 10 with width 20 becomes left 9 and right 31.
        const RECT rect{pixels.x - 1, pixels.y - 1, pixels.x + pixels.width + 1,
                        pixels.y + pixels.height + 1};
        view.OnHint(kHintPixelRect, &rect, nullptr);
    });
}

// After an edit, the edited page gets a new thumbnail and the document's
// views are told what changed. These operations work on a document's marker:
// they find its current page collection, render the current page's
// thumbnail into the page, keep a picture of the page for fast redraw while
// text is edited in place, and send update hints to the views. While the
// engine holds view updates back (IZorEngine::IsViewUpdateSuspended) the
// operations that say so do nothing.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/optrect.h"

#include <cstdint>
#include <vector>

class CZorDocPages;
class IZorMarker;
class IZorThumbnailOverlay;
namespace Qel::Shape::Render {
class Image;
}

// The update hints the views receive (hint, parameter, object).
enum ZorViewHint : int
{
    kHintUpdate = 0,      // parameter: the int value
    kHintArea = 1,        // parameter: the OptRectF area in document units
    kHintPageIndexes = 4, // parameter: the std::vector<int32_t> of page indexes
    kHintKind9 = 5,       // no parameter
    kHintPixelRect = 6,   // parameter: the RECT in view pixels
};

// The marker's current page collection; null when none (or not a
// collection of pages).
CZorDocPages* GetCurrentDocPages(IZorMarker& marker);
// The thumbnail of the current page of the slide or master collection, in
// the active view's colour mode, at the page's thumbnail scale (0.2 for a
// layout, 0.25 for other pages): each side is the page's length in 96-dpi
// pixels times the scale, rounded. The page's own forms (and a slide's ink)
// are drawn over the background the marker's page render context keeps for
// the page. Empty for other collections, without a current page or without
// a page render context.
Qel::Memory::SharePtr<Qel::Shape::Render::Image> RenderCurrentPageThumbnail(IZorMarker& marker);
// Rebuilds the marker's page render context for the current page and the
// view mode, then renders the current page's thumbnail into the page (and
// over it the active in-place editing overlay); with notify, the outline
// views are told the current index. Slides and masters only.
void UpdateCurrentPageState(IZorMarker& marker, bool notify);
// Empties the thumbnails of every selected page (and of the pages that
// depend on them). Slides and masters only.
void RefreshSelectedPages(IZorMarker& marker);
// Empties every page's thumbnail and renders the current page's again; with
// notify the outline views are told every index. Slides and masters only.
void RefreshAllPages(IZorMarker& marker, bool notify);
// Keeps a picture of the current page (any collection) for redrawing while
// text is edited in place; it replaces the one kept before.
void CacheCurrentPagePicture(IZorMarker& marker);
// The picture kept by CacheCurrentPagePicture (empty when none).
Qel::Memory::SharePtr<Qel::Shape::Render::Image> GetCachedPagePicture();
// The kept picture with the overlay painted over it becomes the current
// page's thumbnail; the outline views are told the current index.
void DrawThumbnailWithOverlay(IZorMarker& marker, IZorThumbnailOverlay* overlay);

// View notifications: each walks the marker site's views in order.
// Every view: (0, value).
void UpdateAllViews(IZorMarker& marker, int value);
// Editing views (kinds 1, 3, 4, 5, 6): (1, area).
void InvalidateViewsArea(IZorMarker& marker, const Qel::Shape::OptRectF& area);
// Outline-like views (kinds 2, 10, 11): (4, the indexes); nothing while
// updates are held back.
void NotifyOutlineViews(IZorMarker& marker, const std::vector<int32_t>& indexes);
void NotifyOutlineViews(IZorMarker& marker, int32_t index);
// Views of kind 9: (5).
void NotifyKind9Views(IZorMarker& marker);
// Every view: a modal command dialog begins, or ends.
void NotifyViewsDialogBegins(IZorMarker& marker);
void NotifyViewsDialogEnds(IZorMarker& marker);
// Editing views: (6, the view's pixel rectangle of the area grown by one
// pixel on every side as a RECT); a view that cannot place the area gets
// nothing.
void InvalidateViewsRect(IZorMarker& marker, const Qel::Shape::OptRectF& area);

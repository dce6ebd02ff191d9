/*
 * Draws a slide change with cairo: the player takes a transition object from the catalog and
 * drives it, and the site it hands over turns that object's drawing calls into cairo operations on
 * the target. Control runs from DrawFrame into the transition's OnProgress and from there back
 * into the site. The site's alpha and active clip persist between calls, so code that draws sets
 * them first. Begin paints the old page before the transition starts, and the target's pixels then
 * carry over from frame to frame.
 */
#include "animation/transitions/slidetransitionplayer.h"

#include "animation/core/animationrandom.h"
#include "animation/transitions/transitioncatalog.h"
#include "animation/transitions/transitiontable.h"
#include "document/pages/slidetransition.h"

#include <cairo.h>

#include <cmath>

namespace Stsa {

namespace SlideTransitionPlayerImpl {

// Played when the catalog finds nothing for the requested or picked id.
constexpr int kFadeTransitionId = 12;
// Looked up for id 0, so a slide without a transition still goes through the same frame path.
constexpr int kCutTransitionId = 15;

// The type is tested before the sizes because cairo's width and height getters are meant for image
// surfaces. Zero sizes are refused since SetImageSource divides by them.
bool IsDrawableImage(cairo_surface_t* surface)
{
    return surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_width(surface) > 0 && cairo_image_surface_get_height(surface) > 0;
}

} // namespace SlideTransitionPlayerImpl

// ---- clip path

void CCairoClipPath::AddRect(int left, int top, int right, int bottom)
{
    // A cairo rectangle ends before its right edge, while the page edge is the last column itself.
    // On a page 100 wide, m_pageRight is 99, so 0 to 99 grows to 100 and covers column 99. An
    // empty rectangle at the edge stays empty.
    if (right == m_pageRight && left < right) ++right;
    if (bottom == m_pageBottom && top < bottom) ++bottom;
    m_figures.push_back({'r', {POINT{left, top}, POINT{right, bottom}}});
}

void CCairoClipPath::AddEllipse(int left, int top, int right, int bottom)
{
    m_figures.push_back({'e', {POINT{left, top}, POINT{right, bottom}}});
}

void CCairoClipPath::AddPolygon(const POINT* points, int count)
{
    // Fewer than three points enclose no area, and Apply relies on a figure having a first point.
    if (!points || count < 3) return;
    m_figures.push_back({'p', std::vector<POINT>(points, points + count)});
}

void CCairoClipPath::Apply(cairo_t* cr) const
{
    cairo_new_path(cr);
    for (const Figure& f : m_figures) {
        const double l = f.points[0].x, t = f.points[0].y;
        switch (f.kind) {
        case 'r':
            cairo_rectangle(cr, l, t, f.points[1].x - l, f.points[1].y - t);
            break;
        case 'e': {
            const double rx = (f.points[1].x - l) / 2.0, ry = (f.points[1].y - t) / 2.0;
            // A radius of zero would give cairo_scale a matrix that cannot be inverted and leave
            // the context in a lasting error state, so ellipses this thin are skipped.
            if (std::fabs(rx) < 0.5 || std::fabs(ry) < 0.5) break;
            cairo_save(cr);
            cairo_translate(cr, l + rx, t + ry);
            // Swapped corners still work: left 30 and right 10 give rx -10, centre 20 and radius
            // 10.
            cairo_scale(cr, std::fabs(rx), std::fabs(ry));
            // Without a new sub-path the arc would be joined by a line to the current point of the
            // figure before it.
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_close_path(cr);
            // This brings back the matrix only; the path is not part of cairo's saved state, so
            // the ellipse stays in it.
            cairo_restore(cr);
            break;
        }
        default:
            cairo_move_to(cr, l, t);
            for (size_t i = 1; i < f.points.size(); ++i)
                cairo_line_to(cr, f.points[i].x, f.points[i].y);
            cairo_close_path(cr);
            break;
        }
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// ---- site

CCairoTransitionSite::CCairoTransitionSite(cairo_surface_t* oldPage, cairo_surface_t* newPage,
                                           cairo_surface_t* target)
{
    using SlideTransitionPlayerImpl::IsDrawableImage;
    // Returning here leaves m_cr null, which is what IsValid tests, and the destructor has no
    // references to release.
    if (!IsDrawableImage(oldPage) || !IsDrawableImage(newPage) || !IsDrawableImage(target)) return;
    m_pages[0] = cairo_surface_reference(oldPage);
    m_pages[1] = cairo_surface_reference(newPage);
    m_target = cairo_surface_reference(target);
    m_width = cairo_image_surface_get_width(target);
    m_height = cairo_image_surface_get_height(target);
    m_clip.SetPageEdges(m_width - 1, m_height - 1);
    m_cr = cairo_create(target);
    // cairo_create reports failure through the context's status, not through a null pointer, so
    // the failed context is destroyed and replaced by null.
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
    }
}

CCairoTransitionSite::~CCairoTransitionSite()
{
    if (m_cr) {
        cairo_destroy(m_cr);
        cairo_surface_flush(m_target);
    }
    for (cairo_surface_t* page : m_pages)
        if (page) cairo_surface_destroy(page);
    if (m_target) cairo_surface_destroy(m_target);
}

void CCairoTransitionSite::Present(const RECT& rect)
{
    m_presented = rect;
    ++m_presentCount;
    if (m_target) cairo_surface_flush(m_target);
}

void CCairoTransitionSite::GetUpdateRect(RECT* rect)
{
    if (rect) GetPageRect(rect);
}

void CCairoTransitionSite::GetPageRect(RECT* rect)
{
    if (rect) *rect = RECT{0, 0, m_width - 1, m_height - 1};
}

void CCairoTransitionSite::SetAlpha(float alpha)
{
    // NaN is tested first because it fails both comparisons and would otherwise be stored as the
    // alpha.
    m_alpha = std::isnan(alpha) ? 0.0 : alpha < 0.0f ? 0.0 : alpha > 1.0f ? 1.0 : double(alpha);
}

void CCairoTransitionSite::SetImageSource(int source, double dx, double dy, double sx, double sy)
{
    // Any source but the two pages, the blank page included, becomes plain black, and the offsets
    // and scales are ignored.
    if (source != kTransitionOldPage && source != kTransitionNewPage) {
        cairo_set_source_rgb(m_cr, 0, 0, 0);
        return;
    }
    cairo_surface_t* image = m_pages[source];
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    // Cairo fixes a source to the matrix in force when it is set. The move and scale therefore
    // come first, and the later reset to identity leaves the image placed. An image 800 wide on a
    // target 400 wide is scaled by 0.5.
    cairo_translate(m_cr, dx, dy);
    cairo_scale(m_cr, sx * double(m_width) / w, sy * double(m_height) / h);
    cairo_set_source_surface(m_cr, image, 0, 0);
    if (w != m_width || h != m_height) cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
    cairo_identity_matrix(m_cr);
}

void CCairoTransitionSite::DrawImage(int target, int source)
{
    if (!m_cr || target != kTransitionWorkBuffer || m_alpha <= 0.0) return;
    // cairo_clip can only narrow the clip, so the save and restore keep this clip from limiting
    // later drawings.
    cairo_save(m_cr);
    // An empty clip path counts as no clip; clipping to an empty path would hide the whole image.
    if (m_activeClip && !m_activeClip->IsEmpty()) {
        m_activeClip->Apply(m_cr);
        cairo_clip(m_cr);
    }
    SetImageSource(source);
    if (m_alpha >= 1.0)
        cairo_paint(m_cr);
    else
        cairo_paint_with_alpha(m_cr, m_alpha);
    cairo_restore(m_cr);
}

void CCairoTransitionSite::CopyRect(int target, const RECT& destination, int source, const RECT& sourceRect)
{
    // Both edges are included, so 0 to 99 is 100 wide, and right = left - 1 gives 0 and copies
    // nothing. Working in double avoids integer overflow. Neither the alpha nor the active clip
    // affects this copy.
    const double dw = double(destination.right) - destination.left + 1;
    const double dh = double(destination.bottom) - destination.top + 1;
    const double sw = double(sourceRect.right) - sourceRect.left + 1;
    const double sh = double(sourceRect.bottom) - sourceRect.top + 1;
    if (!m_cr || target != kTransitionWorkBuffer || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    cairo_save(m_cr);
    cairo_rectangle(m_cr, destination.left, destination.top, dw, dh);
    cairo_clip(m_cr);
    const double sx = dw / sw, sy = dh / sh;
    // The offset places the source rectangle's corner on the destination's. Copying columns 200 to
    // 399 onto 0 to 399 gives sx 2 and an offset of -400, so column 200 lands at -400 + 400 = 0.
    SetImageSource(source, destination.left - sourceRect.left * sx, destination.top - sourceRect.top * sy, sx,
                   sy);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

// ---- player

int ResolveTransitionOption(const TransitionInfo& info, int option)
{
    const int mask = info.optionMask;
    if (mask == 0) return 0;
    // A direction is a single bit, so a combined value such as 3 is not accepted as it stands.
    const bool oneBit = option > 0 && (option & (option - 1)) == 0;
    if (oneBit && (option & mask) == option) return option;
    // Keeps the lowest set bit: a mask of 12 gives 4.
    return mask & -mask;
}

CSlideTransitionPlayer::CSlideTransitionPlayer(const CNextTransitionInfo& settings, cairo_surface_t* oldPage,
                                               cairo_surface_t* newPage, cairo_surface_t* target,
                                               CAnimationRandom& random, ITransitionCatalog* catalog)
    : m_site(std::make_unique<CCairoTransitionSite>(oldPage, newPage, target)),
      m_durationMs(settings.durationMs)
{
    using namespace SlideTransitionPlayerImpl;
    if (!catalog) catalog = CTransitionCatalog::Instance();
    int id = settings.transitionId;
    if (id == 0) {
        // No transition: the new page at the first frame.
        m_transition = catalog->Find(kCutTransitionId);
    } else {
        if (id == catalog->GetRandomId()) id = catalog->PickRandom(random);
        // A pick that is still the random id is not looked up, as that kind draws nothing; it
        // falls through to the fade.
        m_transition = id != catalog->GetRandomId() ? catalog->Find(id) : nullptr;
        if (!m_transition) {
            id = kFadeTransitionId;
            m_transition = catalog->Find(id);
        }
        // Without even the fade, m_transition stays null and DrawFrame paints the new page itself.
        m_id = m_transition ? id : 0;
    }
    TransitionInfo info;
    if (m_transition && m_transition->GetInfo(&info))
        m_option = ResolveTransitionOption(info, settings.option);
}

CSlideTransitionPlayer::~CSlideTransitionPlayer()
{
    // Runs before m_site is destroyed, so the transition's OnEnd still has a living site.
    End();
}

int CSlideTransitionPlayer::Begin()
{
    if (!m_site->IsValid()) return 0;
    // Painting the old page again would wipe what earlier frames drew.
    if (m_begun) return 1;
    m_site->SetAlpha(1.0f);
    m_site->SetClipPath(nullptr);
    m_site->DrawImage(kTransitionWorkBuffer, kTransitionOldPage);
    if (m_transition) m_transition->Begin(m_site.get(), m_option, nullptr);
    m_begun = true;
    return 1;
}

int CSlideTransitionPlayer::DrawFrame(double progress)
{
    if (!Begin()) return 0;
    // Written so that NaN, which fails the first comparison, becomes 0.
    progress = progress > 0.0 ? (progress < 1.0 ? progress : 1.0) : 0.0;
    if (m_transition) {
        m_transition->OnProgress(progress);
    } else {
        m_site->SetAlpha(1.0f);
        m_site->DrawImage(kTransitionWorkBuffer, kTransitionNewPage);
    }
    return 1;
}

void CSlideTransitionPlayer::End()
{
    // Makes a second End harmless. A DrawFrame after End begins anew, from the old page.
    if (!m_begun) return;
    if (m_transition) m_transition->OnEnd();
    m_begun = false;
}

int DrawSlideTransitionFrame(const CNextTransitionInfo& settings, cairo_surface_t* oldPage,
                             cairo_surface_t* newPage, cairo_surface_t* target, double progress,
                             CAnimationRandom& random, ITransitionCatalog* catalog)
{
    // Each call builds its own player, so a random id is picked anew each time.
    CSlideTransitionPlayer player(settings, oldPage, newPage, target, random, catalog);
    const int drawn = player.DrawFrame(progress);
    player.End();
    return drawn;
}

} // namespace Stsa

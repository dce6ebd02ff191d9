/*
 * Composes the frames of the transitions that move, blend or swap page images instead of clipping
 * them. Step takes the lock and calls Draw, which by default fetches the page rectangle, lets the
 * kind's Compose fill the work buffer and presents the result; the cross-fading kinds replace Draw
 * instead. Push, slide and slide in share two helpers, one for the shifted old page and one for
 * the entering part of the new page, both working from the same measurements.
 */
#include "animation/transitions/crafttransitions.h"

#include "animation/core/clipgeometry.h"
#include "animation/transitions/transitiontable.h"

namespace Stsa {

namespace CraftTransitionImpl {

// The page's sizes and the distances the progress has moved: dx = trunc(p·W)
// and dy = trunc(p·H).
struct CraftMetrics
{
    LONG l, t, r, b, dx, dy;
};

CraftMetrics Measure(const RECT& page, double p)
{
    // The right and bottom edges belong to the page, hence the 1: a page from 0 to 959 is 960
    // wide, and at p = 0.25 dx is 240.
    const LONG width = page.right - page.left + 1;
    const LONG height = page.bottom - page.top + 1;
    return {page.left, page.top, page.right, page.bottom, LONG(double(width) * p), LONG(double(height) * p)};
}

// Takes the source before the target, the reverse of CopyRect's order, so the rectangles must not
// be swapped when a call is changed.
void Copy(ITransitionSurface& surface, int image, const RECT& from, const RECT& to)
{
    surface.CopyRect(kTransitionWorkBuffer, to, image, from);
}

// The old page moved by the progress toward the option's side (Push and
// Slide share it); false for an option that is not one of the eight.
bool CopyMovedOldPage(ITransitionSurface& surface, const CraftMetrics& m, int option)
{
    const LONG l = m.l, t = m.t, r = m.r, b = m.b, dx = m.dx, dy = m.dy;
    switch (option) {
    // With l = 0, r = 959 and dx = 240, columns 0 to 719 of the old page land on 240 to 959.
    // Source and target must keep equal sizes, so each case trims both by the same distance, on
    // opposite sides.
    case kDirLeft:
        Copy(surface, kTransitionOldPage, {l, t, r - dx, b}, {l + dx, t, r, b});
        return true;
    case kDirRight:
        Copy(surface, kTransitionOldPage, {l + dx, t, r, b}, {l, t, r - dx, b});
        return true;
    case kDirTop:
        Copy(surface, kTransitionOldPage, {l, t, r, b - dy}, {l, t + dy, r, b});
        return true;
    case kDirBottom:
        Copy(surface, kTransitionOldPage, {l, t + dy, r, b}, {l, t, r, b - dy});
        return true;
    // The diagonal options shift along both axes, so just one corner rectangle of the old page is
    // still copied.
    case kDirTopLeft:
        Copy(surface, kTransitionOldPage, {l, t, r - dx, b - dy}, {l + dx, t + dy, r, b});
        return true;
    case kDirBottomRight:
        Copy(surface, kTransitionOldPage, {l + dx, t + dy, r, b}, {l, t, r - dx, b - dy});
        return true;
    case kDirTopRight:
        Copy(surface, kTransitionOldPage, {l + dx, t, r, b - dy}, {l, t + dy, r - dx, b});
        return true;
    case kDirBottomLeft:
        Copy(surface, kTransitionOldPage, {l, t + dy, r - dx, b}, {l + dx, t, r, b - dy});
        return true;
    default:
        return false;
    }
}

// The part of the new page that has come in from the side opposite the
// option's (Push and Slide in share it); false for other options.
bool CopyEnteringNewPage(ITransitionSurface& surface, const CraftMetrics& m, int option)
{
    const LONG l = m.l, t = m.t, r = m.r, b = m.b, dx = m.dx, dy = m.dy;
    switch (option) {
    // With l = 0, r = 959 and dx = 240, columns 719 to 959 land on 0 to 240. That is dx + 1
    // columns, so column 240 is also covered by the moved old page, and the copy made last shows
    // there.
    case kDirLeft:
        Copy(surface, kTransitionNewPage, {r - dx, t, r, b}, {l, t, l + dx, b});
        return true;
    case kDirRight:
        Copy(surface, kTransitionNewPage, {l, t, l + dx, b}, {r - dx, t, r, b});
        return true;
    case kDirTop:
        Copy(surface, kTransitionNewPage, {l, b - dy, r, b}, {l, t, r, t + dy});
        return true;
    case kDirBottom:
        Copy(surface, kTransitionNewPage, {l, t, r, t + dy}, {l, b - dy, r, b});
        return true;
    case kDirTopLeft:
        Copy(surface, kTransitionNewPage, {r - dx, b - dy, r, b}, {l, t, l + dx, t + dy});
        return true;
    case kDirBottomRight:
        Copy(surface, kTransitionNewPage, {l, t, l + dx, t + dy}, {r - dx, b - dy, r, b});
        return true;
    case kDirTopRight:
        Copy(surface, kTransitionNewPage, {l, b - dy, l + dx, b}, {r - dx, t, r, t + dy});
        return true;
    case kDirBottomLeft:
        Copy(surface, kTransitionNewPage, {r - dx, t, r, t + dy}, {l, b - dy, l + dx, b});
        return true;
    default:
        return false;
    }
}

} // namespace CraftTransitionImpl

int CCraftTransition::Step(double progress)
{
    ITransitionLock* lock = GetLock();
    if (lock) {
        lock->Lock();
        lock->Prepare();
        lock->Commit();
    }
    Draw(progress);
    if (lock) lock->Unlock();
    return 1;
}

// The argument is ignored: the progress comes from GetProgress, which must already hold the
// frame's value when Step runs.
int CCraftTransition::Draw(double)
{
    ITransitionSite* site = GetSite();
    ITransitionSurface* surface = GetSurface();
    if (!site || !surface) return 0;
    RECT page{0, 0, 0, 0};
    site->GetPageRect(&page);
    Compose(*surface, page, GetProgress());
    PresentFrame();
    return 1;
}

void CPushTransition::Compose(ITransitionSurface& surface, const RECT& page, double progress)
{
    using namespace CraftTransitionImpl;
    // At the end dx equals the full width, and a copy from r - dx would start at column -1 for a
    // page from 0 to 959. The test stands before the option check, so every option ends on the
    // whole new page.
    if (progress == 1.0) {
        surface.DrawImage(kTransitionWorkBuffer, kTransitionNewPage);
        return;
    }
    const int option = GetOption();
    // A diagonal pair of copies would fill two opposite corners and leave the other two unpainted,
    // so those options leave the work buffer as it is.
    if (option != kDirLeft && option != kDirRight && option != kDirTop && option != kDirBottom) return;
    const CraftMetrics m = Measure(page, progress);
    CopyMovedOldPage(surface, m, option);
    // Copied second, so that the new page wins the column or row both copies cover.
    CopyEnteringNewPage(surface, m, option);
}

int CPushTransition::FillInfo(TransitionInfo* info)
{
    return FillTransitionInfo(1, info);
}

void CSlideTransition::Compose(ITransitionSurface& surface, const RECT& page, double progress)
{
    using namespace CraftTransitionImpl;
    // The new page lies underneath and is uncovered as the old one moves off, so it has to be
    // drawn first.
    surface.DrawImage(kTransitionWorkBuffer, kTransitionNewPage);
    if (!CopyMovedOldPage(surface, Measure(page, progress), GetOption()))
        Copy(surface, kTransitionOldPage, page, page);
}

int CSlideTransition::FillInfo(TransitionInfo* info)
{
    return FillTransitionInfo(2, info);
}

void CSlideInTransition::Compose(ITransitionSurface& surface, const RECT& page, double progress)
{
    using namespace CraftTransitionImpl;
    // The full-width copy of the end starts a column before the page and
    // would leave the old page's first column or row showing.
    if (progress == 1.0) {
        surface.DrawImage(kTransitionWorkBuffer, kTransitionNewPage);
        return;
    }
    // The layers are the reverse of the slide's: the old page stays still and the new one is laid
    // over it.
    surface.DrawImage(kTransitionWorkBuffer, kTransitionOldPage);
    // The helper copies nothing when it returns false, so an option outside the eight shows the
    // new page whole from the first frame.
    if (!CopyEnteringNewPage(surface, Measure(page, progress), GetOption()))
        Copy(surface, kTransitionNewPage, page, page);
}

int CSlideInTransition::FillInfo(TransitionInfo* info)
{
    return FillTransitionInfo(3, info);
}

// Replaces the shared Draw, so no Compose runs for this kind.
int CDissolveTransition::Draw(double)
{
    return GetSite() ? DrawCrossFade(kTransitionOldPage, GetProgress()) : 0;
}

int CDissolveTransition::FillInfo(TransitionInfo* info)
{
    return FillTransitionInfo(12, info);
}

int CFadeInTransition::Draw(double)
{
    // Differs from the dissolve in the image it passes: the blank page in place of the old one.
    return GetSite() ? DrawCrossFade(kTransitionBlankPage, GetProgress()) : 0;
}

int CFadeInTransition::FillInfo(TransitionInfo* info)
{
    return FillTransitionInfo(13, info);
}

void CCutToBackTransition::Compose(ITransitionSurface& surface, const RECT&, double progress)
{
    if (GetOption() != 0) return;
    // The limit itself still counts as blank: 0.2 gives the blank page, 0.21 the new one.
    surface.DrawImage(kTransitionWorkBuffer, progress <= 0.2 ? kTransitionBlankPage : kTransitionNewPage);
}

int CCutToBackTransition::FillInfo(TransitionInfo* info)
{
    return FillTransitionInfo(16, info);
}

int CRandomTransition::FillInfo(TransitionInfo* info)
{
    return FillTransitionInfo(kRandomTransitionId, info);
}

} // namespace Stsa

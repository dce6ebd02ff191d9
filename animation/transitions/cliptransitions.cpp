/*
 * Draws one frame of a clipped transition: for each pass, the clip path is emptied, filled by the
 * kind's builder and handed to the surface, which then draws the new page into the work buffer.
 * One static pass counter, shared by all clip transitions, drives the loop in Step. The frame is
 * presented once, after the last pass, and the counter then returns to 0 so that the next frame
 * begins with its first pass.
 */
#include "animation/transitions/cliptransitions.h"

#include "animation/core/animationsite.h"
#include "animation/core/clipgeometry.h"
#include "animation/transitions/transitiontable.h"

namespace Stsa {

namespace ClipTransitionImpl {

constexpr int kBrushTransitionId = 19;

int& PassCounter()
{
    static int passes = 0;
    return passes;
}

} // namespace ClipTransitionImpl

int CClipTransition::GetPassCounter()
{
    return ClipTransitionImpl::PassCounter();
}

void CClipTransition::SetPassCounter(int passes)
{
    ClipTransitionImpl::PassCounter() = passes;
}

int CClipTransition::Draw(IClipPolyPolygon* path, double progress)
{
    ITransitionSite* site = GetSite();
    if (!site) return 0;
    RECT page{0, 0, 0, 0};
    site->GetPageRect(&page);
    const TransitionClipBuilder build = GetBuilder();
    // Without a builder the path stays as empty as Step left it, and the 1 still makes Step hand
    // it to the surface.
    return build ? build(page, progress, GetOption(), path) : 1;
}

int CClipTransition::Step(double progress)
{
    int& passes = ClipTransitionImpl::PassCounter();
    TransitionInfo info;
    const int id = FillInfo(&info) ? info.id : 0;
    ITransitionLock* lock = GetLock();
    while (passes < 2) {
        ITransitionSurface* surface = GetSurface();
        IClipPolyPolygon* path = surface ? surface->GetClipPath() : nullptr;
        if (!surface || !path) return 0;
        path->Clear();
        if (progress == 1.0) {
            if (lock) lock->Commit();
        } else {
            if (lock) lock->Lock();
            if (Draw(path, progress)) surface->SetClipPath(path);
            if (lock) {
                lock->Prepare();
                lock->Commit();
            }
        }
        if (id == ClipTransitionImpl::kBrushTransitionId && GetOption() == kDirHorizontal) {
            surface->DrawBrushHorizontal(kTransitionWorkBuffer, kTransitionNewPage);
            ++passes;
        } else if (id == ClipTransitionImpl::kBrushTransitionId && GetOption() == kDirVertical) {
            surface->DrawBrushVertical(kTransitionWorkBuffer, kTransitionNewPage);
            ++passes;
        } else {
            surface->DrawImage(kTransitionWorkBuffer, kTransitionNewPage);
            // Setting 2 ends the loop after a single pass, while a brush pass adds 1 and so runs
            // twice: 0, 1, 2.
            passes = 2;
        }
        if (lock) lock->Unlock();
    }
    PresentFrame();
    passes = 0;
    return 1;
}

} // namespace Stsa

// Clip transitions: each frame fills the surface's clip path with the clip
// figures of the kind's builder (clipgeometry.h) for the page and the
// progress, and the surface draws the new page through it into the work
// buffer, which keeps what earlier frames revealed. At progress 1 the clip
// stays empty and the whole new page is drawn.
#pragma once

#include "animation/core/clipgeometry.h"
#include "animation/transitions/transitionbase.h"
#include "animation/transitions/transitiontable.h"

namespace Stsa {

using TransitionClipBuilder = int (*)(const RECT&, double, int, IClipPolyPolygon*);

class CClipTransition : public CTransitionBase
{
public:
    // The passes of the frame being drawn (0 between frames); one counter
    // serves every clip kind, as one transition plays at a time.
    static int GetPassCounter();
    static void SetPassCounter(int passes);

protected:
    // One pass per frame, two for the comb with a horizontal or vertical
    // option (each adds one of its two stroke sets); 0 when the site has no
    // surface or clip path.
    int Step(double progress) override;
    // Fills the path for the page and the progress; 0 when the path is not
    // to be used.
    virtual int Draw(IClipPolyPolygon* path, double progress);
    // The kind's figures; null for a kind that adds none.
    virtual TransitionClipBuilder GetBuilder() const = 0;
};

template <int Id, TransitionClipBuilder Builder>
class TClipTransition final : public CClipTransition
{
protected:
    TransitionClipBuilder GetBuilder() const override { return Builder; }
    int FillInfo(TransitionInfo* info) override;
};

template <int Id, TransitionClipBuilder Builder>
int TClipTransition<Id, Builder>::FillInfo(TransitionInfo* info)
{
    return FillTransitionInfo(Id, info);
}

using CWipeTransition = TClipTransition<4, &ClipWipeGeometry>;
using CBoxWipeTransition = TClipTransition<5, &ClipStairGeometry>;
using CMosaicTransition = TClipTransition<6, &ClipMosaicGeometry>;
using CVerticalSplitTransition = TClipTransition<7, &ClipVerticalSplitGeometry>;
using CHorzSplitTransition = TClipTransition<8, &ClipHorzSplitGeometry>;
using CFourBoxWipeTransition = TClipTransition<9, &ClipFourBoxGeometry>;
using CWaveTransition = TClipTransition<10, &ClipWaveGeometry>;
using CClockWipeTransition = TClipTransition<11, &ClipClockWipeGeometry>;
using CScatterTransition = TClipTransition<14, &ClipScatterGeometry>;
// Shows the new page whole at once: it adds no figure.
using CCutTransition = TClipTransition<15, nullptr>;
using CThreadTransition = TClipTransition<17, &ClipThreadGeometry>;
using CBlindsTransition = TClipTransition<18, &ClipBlindsGeometry>;
using CBrushTransition = TClipTransition<19, &ClipBrushGeometry>;
using CCircularTransition = TClipTransition<20, &ClipCircleGeometry>;
using CDiamondTransition = TClipTransition<21, &ClipDiamondGeometry>;
using CClockwiseTransition = TClipTransition<22, &ClipClockwiseGeometry>;
using CVTypeTransition = TClipTransition<23, &ClipVGeometry>;
using CSquareTransition = TClipTransition<24, &ClipSquareGeometry>;

} // namespace Stsa

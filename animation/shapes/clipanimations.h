// The clip reveals: entrance and exit effects that show their target only
// inside clip figures growing with the effective progress (wipes, blinds,
// splits, circles, pies, mosaics and the like), each through the clip
// geometry of the same look; and the veil and bounce effects, which move
// the target and clip it to where it may show.
#pragma once

#include "animation/core/clipgeometry.h"
#include "animation/shapes/shapeframes.h"

namespace Stsa {

using ClipGeometryBuilder = int (*)(const RECT& rect, double p, int direction, IClipPolyPolygon* path);

// What every reveal clips: the text part's rectangle through its
// transform, turned by the shape's rotation, or the shape's current
// rectangle; inflated by 10 (empty without a shape).
class CGeometryClipBase : public CClipAnimationBase
{
protected:
    RECT RevealRect() const;
};

// A reveal through one clip geometry builder.
template <int Id, ClipGeometryBuilder Builder>
class CGeometryClipAnimation : public CGeometryClipBase
{
public:
    static constexpr int kId = Id;

protected:
    int FillInfo(ShapeAnimationInfo* record) override { return FillShapeAnimationInfo(Id, record); }
    int BuildClipPath(IClipPolyPolygon* path, int* direction) override
    {
        return BuildGeometry(path, direction, GetEffectiveProgress());
    }
    int BuildGeometry(IClipPolyPolygon* path, int* direction, double progress)
    {
        return Builder(RevealRect(), progress, direction ? *direction : 1, path);
    }
};

class CWipeAnimation final : public CGeometryClipAnimation<2, ClipWipeGeometry>
{};
class CBlindsAnimation final : public CGeometryClipAnimation<4, ClipBlindsGeometry>
{};
class CStairwayAnimation final : public CGeometryClipAnimation<6, ClipStairGeometry>
{};
class CMosaicAnimation final : public CGeometryClipAnimation<7, ClipMosaicGeometry>
{};
class CThreadAnimation final : public CGeometryClipAnimation<19, ClipThreadGeometry>
{};
class CVertSplitAnimation final : public CGeometryClipAnimation<24, ClipVerticalSplitGeometry>
{};
class CHorzSplitAnimation final : public CGeometryClipAnimation<25, ClipHorzSplitGeometry>
{};
class CCrosswiseAnimation final : public CGeometryClipAnimation<26, ClipFourBoxGeometry>
{};
class CWaveAnimation final : public CGeometryClipAnimation<27, ClipWaveGeometry>
{};
class CClockWipeAnimation final : public CGeometryClipAnimation<28, ClipClockWipeGeometry>
{};
class CCircularAnimation final : public CGeometryClipAnimation<29, ClipCircleGeometry>
{};
class CDiamondAnimation final : public CGeometryClipAnimation<30, ClipDiamondGeometry>
{};
class CVTypeAnimation final : public CGeometryClipAnimation<32, ClipVGeometry>
{};
class CSquareAnimation final : public CGeometryClipAnimation<33, ClipSquareGeometry>
{};

// Cells in a fixed shuffled order; hidden at effective progress 0.
class CScatterAnimation final : public CGeometryClipAnimation<18, ClipScatterGeometry>
{
protected:
    int BuildClipPath(IClipPolyPolygon* path, int* direction) override;
};

// A pie sweeping clockwise; an exit measures it the other way round.
class CClockwiseAnimation final : public CGeometryClipAnimation<31, ClipClockwiseGeometry>
{
protected:
    int BuildClipPath(IClipPolyPolygon* path, int* direction) override;
};

// Slides right out from behind its own left edge.
class CVeilAnimation final : public CClipAnimationOf<60>
{
protected:
    int BuildClipPath(IClipPolyPolygon* path, int* direction) override;
};

// Comes in on four shrinking arcs, squashed after each landing, revealed
// from the bottom up at the start.
class CBoundAnimation final : public CClipAnimationOf<71>
{
protected:
    int BuildClipPath(IClipPolyPolygon* path, int* direction) override;
};

// Bounces away and sinks into the ground (exit).
class CBoundDownAnimation final : public CClipAnimationOf<81>
{
protected:
    int BuildClipPath(IClipPolyPolygon* path, int* direction) override;
};

} // namespace Stsa

// The rotate, zoom and stretch animations: a coin flip about the centre
// line, a turn out of half size with a fade, zooms from a small or large
// start rectangle, horizontal stretches and a grow out of an edge.
#pragma once

#include "animation/shapes/shapeframes.h"

namespace Stsa {

// Zoom directions (the option mask 0x3F000).
enum ZoomDirection : int
{
    kZoomIn = 4096,
    kZoomInFromScreenCentre = 8192,
    kZoomInSlightly = 16384,
    kZoomOut = 32768,
    kZoomOutFromScreenBottom = 65536,
    kZoomOutSlightly = 131072
};
// Scale grows out of the vertical centre line.
constexpr int kScaleFromCentreLine = 0x40000;

// The start rectangle of a zoom for the rest rectangle, the direction and
// the page; 0 for a direction outside the zoom's mask.
int ZoomStartRect(const RECT& rest, int direction, const RECT& page, RECT* start);

// A coin flip about the centre line (1024 across, 2048 down).
class CRotateAnimation final : public CShapeAnimationOf<21>
{
protected:
    int DrawFrame() override;
};

// Grows out of half size while it turns back from 45 degrees and fades in.
class COpacityRotateAnimation final : public CShapeAnimationOf<22>
{
protected:
    int DrawFrame() override;
};

// The zoom's frame, shared by the zoom with a fade.
class CZoomFrameBase : public CShapeAnimationBase
{
protected:
    int DrawZoomFrame();
};

class CZoomAnimation final : public CShapeAnimationOf<10, CZoomFrameBase>
{
protected:
    int DrawFrame() override { return DrawZoomFrame(); }
};

// The zoom with a fade in.
class COpacityZoomAnimation final : public CShapeAnimationOf<12, CZoomFrameBase>
{
protected:
    int DrawFrame() override;
};

// Stretches out of 0.6 of its width, centred, while it fades in.
class CEnlargeAnimation final : public CShapeAnimationOf<13>
{
protected:
    int DrawFrame() override;
};

// Stretches out of 0.6 of its width while sliding right into place.
class CGlideAnimation final : public CShapeAnimationOf<39>
{
protected:
    int DrawFrame() override;
};

// Grows out of an edge or the vertical centre line.
class CScaleAnimation final : public CShapeAnimationOf<17>
{
protected:
    int DrawFrame() override;
};

} // namespace Stsa

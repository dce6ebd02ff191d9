// The clip figures of the reveal effects: rectangles, an ellipse or a
// polygon that show a growing part of a target rectangle for a progress from
// 0 to 1 and a direction code. Transitions pass the page rectangle,
// animations the target's rectangle. Each builder adds its figures to a
// path the caller has cleared and returns 1. At progress 1 no builder but
// the brush adds anything, so that the target shows whole; near 0 the
// figures keep at least a pixel, so that it does not show whole at the start.
#pragma once

#include "platform/base/wintypes.h"

namespace Stsa {

class IClipPolyPolygon;

// Direction codes of transitions, clip figures and shape animations.
enum AnimationDirection : int
{
    kDirLeft = 1,
    kDirRight = 2,
    kDirTop = 4,
    kDirBottom = 8,
    kDirTopLeft = 16,
    kDirBottomRight = 32,
    kDirTopRight = 64,
    kDirBottomLeft = 128,
    kDirIn = 256,
    kDirOut = 512,
    kDirHorizontal = 1024,
    kDirVertical = 2048
};

// rect: left, top, right, bottom in pixels (width right - left + 1 unless a
// builder says otherwise); p: the progress; path: where the figures go.
int ClipWipeGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipVerticalSplitGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipHorzSplitGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipFourBoxGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipBlindsGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
// Strokes that alternate between calls (one process-wide toggle); adds even
// at progress 1.
int ClipBrushGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipStairGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipCircleGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipDiamondGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipClockwiseGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipVGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipMosaicGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipClockWipeGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
// Cells and lines in an order shuffled the same way on every call.
int ClipScatterGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipThreadGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipWaveGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);
int ClipSquareGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path);

// The brush toggle (on at start); the transitions' tests set it.
void SetClipBrushToggle(bool on);

} // namespace Stsa

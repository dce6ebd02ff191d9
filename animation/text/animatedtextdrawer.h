// Draws an animated text body onto the show's frame: for every paragraph,
// word group or piece (as the paragraph's unit level says) the world
// transform and clip come from the unit's own state, the body's rotation,
// the view's zoom and a base matrix, and each piece goes to the piece
// painter. In highlight mode (the emphasis outline of a text shape) the
// shown units are drawn in one colour (a unit not shown yet stays
// undrawn), and scaled units grow about the frame's or their own centre.
#pragma once

#include "platform/base/wintypes.h"

namespace Qel::Gdiplus {
class Graphics;
class Matrix;
} // namespace Qel::Gdiplus

namespace Stsa {

class CZorTextAnimationContainer;
class CZorTextAnimationContainerList;

struct AnimatedTextDrawing
{
    // Applied after the zoom: none for frame drawing, the shape's emphasis
    // matrix for the highlight.
    const Qel::Gdiplus::Matrix* base = nullptr;
    int highlight = 0;
    // In highlight mode, 0 or more draws only that paragraph (its position).
    int paragraphIndex = -1;
    // The highlight colour (0x00BBGGRR), the piece painter's override.
    COLORREF colour = 0;
    // In highlight mode, scaled groups and pieces grow about the frame's
    // centre instead of their own.
    int boxFlag = 0;
    float offsetX = 0, offsetY = 0;
    // Device pixels outside which nothing is drawn (the frame's part being
    // composed again); none: the whole frame.
    const RECT* deviceClip = nullptr;
};

// The graphics draws in device pixels, zoom device pixels per page pixel;
// the list is the page's (its face key chooses the faces). Nothing without a
// graphics, a list or a container. The graphics' state is restored.
void DrawAnimatedText(Qel::Gdiplus::Graphics* graphics, float zoom,
                      const CZorTextAnimationContainerList* list, CZorTextAnimationContainer* container,
                      const AnimatedTextDrawing& drawing);

} // namespace Stsa

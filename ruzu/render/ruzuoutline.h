// The emphasis outline of a show shape: what the presenter's pointer points
// at is outlined where the frame shows it (moved and scaled as the
// animations left it). A shape follows its own outline path (a connector's
// with the connector's dashes, ends and arrowheads); a text built by
// paragraph, word or letter draws its pieces in the outline's colour, one
// paragraph of them when one is named, and any other text draws its own
// glyphs in that colour the same way; another form gets the rectangle of
// its bounds.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>

namespace Qel::Gdiplus {
class Graphics;
class GraphicsPath;
class Matrix;
} // namespace Qel::Gdiplus

namespace Stsa {

class CZorRuzuPage;
class CZorRuzuShape;

struct RuzuOutline
{
    COLORREF colour = 255;
    int width = 10;     // device pixels
    int paragraph = -1; // -1: the whole shape
};

// Appends to a matrix reaching the device pixels of the shape's own
// transform its move from where the slide has it and its scale about its
// current corner (the animated shape as it stands), in device pixels.
void AppendRuzuShapeMotion(Qel::Gdiplus::Matrix& matrix, const CZorRuzuShape& shape, float zoom);

// The matrix from the shape's page pixels (96 per inch, zoom 1) to the
// device pixels of the graphics: the zoom, the shape's own transform, its
// move from where the slide has it and its scale about its current corner,
// then the page's place (originX, originY: device pixels of the page's
// top-left corner).
Qel::Gdiplus::Matrix RuzuShapeDeviceMatrix(const CZorRuzuShape& shape, float zoom, float originX,
                                           float originY);

// The path the outline of the shape's form follows, in page pixels: the
// outline paths of a shape (of every shape of a group), else the rectangle
// of the shape's bounds; null for a shape without form.
[[nodiscard]] std::unique_ptr<Qel::Gdiplus::GraphicsPath> RuzuShapeOutlinePath(const CZorRuzuShape& shape);

// Draws the outline on the graphics (device pixels; the page's top-left
// corner at originX, originY); nothing for a width below 1 or no shape.
void DrawRuzuShapeOutline(Qel::Gdiplus::Graphics& graphics, CZorRuzuPage& page, CZorRuzuShape& shape,
                          float zoom, float originX, float originY, const RuzuOutline& outline);

} // namespace Stsa

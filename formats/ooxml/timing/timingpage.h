// What the timing import asks of the page a part fills: whether a shape of
// an id is on it (at any depth of its groups), the shape's text and frame,
// and the slide size of the part's document.
#pragma once

#include "platform/base/wintypes.h"
#include "shape/core/optrect.h"

class CPartBase;
class CZorBaseSlide;
class CZorTextObject;

bool PageHasShape(CZorBaseSlide* page, LONG shapeId);
// The text of the shape (a table's first cell's); null when the shape is
// missing or holds no text.
CZorTextObject* GetShapeTextObject(CZorBaseSlide* page, LONG shapeId);
// The shape's frame; false when it is missing.
bool GetShapeFrameById(CZorBaseSlide* page, LONG shapeId, Qel::Shape::OptRectF& frame);
// The slide size of the part's document (0 x 0 without a presentation).
void GetPartSlideSize(CPartBase* part, float& width, float& height);

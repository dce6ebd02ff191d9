// What the timing import and export ask of the part's document besides its
// shapes (those are found with PageHasShape, FindShapeTransform and
// FindShapeTextObject of formats/ooxml/base/convertfuncs.h): the slide size.
#pragma once

class CPartBase;

// The slide size of the part's document (0 x 0 without a presentation).
void GetPartSlideSize(CPartBase* part, float& width, float& height);

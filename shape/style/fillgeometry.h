// The geometry shared by the fills that need a box: gradients and pictures.
// Their box is the bounding box of a path list in 96-dpi pixels (widened by
// the line's pen when they paint a line), taken of the outline turned back by
// the form's rotation when the fill turns with the form.
#pragma once

#include "shape/core/optrect.h"

#include <memory>

namespace Qel::Shape {

class PathList;
class Transformation;

namespace Render {
class PenImplBase;
}

// The fill turns and mirrors with its form: the flag is set and a
// transformation is given that is rotated or flipped.
bool FillTurnsWithForm(bool rotateWithShape, const Transformation* transformation);

// The bounding box of the paths in 96-dpi pixels, widened by the pen when one
// is given. With turnBack, the paths are first turned back by its rotation
// about the centre of its frame. Invalid when the paths have no extent or
// cannot be evaluated.
OptRectF FillBox(const PathList& paths, const Render::PenImplBase* pen, const Transformation* turnBack);

// The box path of a fill given a bounding rectangle: a rectangle of the
// rectangle's size laid out in the transformation's frame, or placed where
// the rectangle is without one. Null for an invalid rectangle or when the path
// cannot be laid out.
[[nodiscard]] std::unique_ptr<PathList> BoundingRectPaths(const OptRectF& rect,
                                                          const Transformation* transformation);

} // namespace Qel::Shape

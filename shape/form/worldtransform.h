// Placement arithmetic of forms: their transformations in page (world) terms
// through any chain of groups, fitting a group around its children, resizing
// at an anchor, flips, rotation steps, the mapping of world points to a
// geometry, the locks that constrain a new transformation, and the guard
// under which internal code changes a locked form. The bounds under rotation
// and the point mappings between a transformation's local box and the world
// are in shape/style/transformation.h (included here).
#pragma once

#include "shape/core/flag.h"
#include "shape/core/transformgeometry.h"
#include "shape/style/transformation.h"

#include <memory>

namespace Qel::Shape {

class Form;

Transformation GetWorldTransform(const Form& form);
void SetWorldTransform(const Transformation& world, Form& form);
// The world transformation of a child placed by T (child frame K) in a group
// with world transformation G and child frame Gc, and back.
Transformation ChildToWorldTransform(const Transformation& G, const OptRectF& Gc, const Transformation& T,
                                     const OptRectF& K);
Transformation WorldToChildTransform(const Transformation& G, const Transformation& T, const OptRectF& Gc,
                                     const Transformation& W);
// Makes the group's child frame the union of its children's frames and moves
// and resizes the group so that the children stay where they are on the page
// (nested groups first).
void FitGroupToChildren(Form& group);

void SetWorldPosition(PointF position, Form& form);
void MoveWorldBy(PointF offset, Form& form);
void SetWorldRotation(float angle, Form& form);
// Turns by delta degrees, snapping to 15-degree steps when asked.
void RotateWorldBy(Form& form, float delta, bool snap);
void FlipWorldVertically(Form& form);
void FlipWorldHorizontally(Form& form);

// The eight handle points of a rectangle and its centre: 0 top-left, then
// clockwise, 8 the centre; any other index (0, 0).
PointF AnchorPoint(int index, const OptRectF& rect);
// W resized to the new size so that the anchor point of A (mapped onto W's
// frame) stays where it is on the page.
Transformation ResizeTransformAtAnchor(const Transformation& W, const OptRectF& A, int anchor,
                                       bool keepAspect, SizeF newSize);
void SetWorldSize(Form& form, SizeF size, int anchor);
void SetWorldWidth(Form& form, float width);
void SetWorldHeight(Form& form, float height);
void SetWorldWidthMirrored(Form& form, float width);
void SetWorldHeightMirrored(Form& form, float height);
void ScaleWorldWidth(Form& form, float factor);
void ScaleWorldHeight(Form& form, float factor);

// Constrains the requested transformation by the form's noChangeAspect,
// noMove, noResize and noRot locks and stores it in old.
void ApplyTransformLocks(const Form& form, Transformation& old, const Transformation& requested);

// The outward direction of a side handle (1 top, 3 right, 5 bottom, 7 left)
// in the world, with radius 1.
PolarPoint SideHandleDirection(int index, const Form& form);

// A world point in the coordinates of a geometry of the given size.
PointF WorldToGeometryPoint(const Transformation& t, PointF world, SizeF geometrySize);
// Places the rectangle so that its centre turns with the frame (rotation
// degrees) and mirrors with it; the rectangle keeps its size.
void AlignRectWithFrame(const OptRectF& frame, float rotation, OptRectF& rect);

// The page position of a form's connection site for the transformation (the
// centre of its rotated bounds when the form has no such site), and the
// site's direction on the page in degrees (0 when there is none).
PointF ConnectionSiteWorldPosition(Form& form, int index, const Transformation& t);
float ConnectionSiteWorldAngle(Form& form, int index);

// Lifts the locks 0 to 19 of a form (except 17, contents frozen) for its
// lifetime and puts each back afterwards. The form must outlive the guard.
class LockGuard
{
public:
    explicit LockGuard(Form& form);
    ~LockGuard();
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Form* m_form;
    Qel::Type::Flag m_saved;
};

} // namespace Qel::Shape

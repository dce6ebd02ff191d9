/*
 * Sets a ShapeAnimationInfo to its blank starting state, marked available, for an animation to
 * fill in afterwards.
 */
#include "animation/core/shapeanimation.h"

namespace Stsa {

void ResetShapeAnimationOptions(ShapeAnimationInfo& record)
{
    record.options = AnimationOptionBlock();
}

void InitShapeAnimationInfo(ShapeAnimationInfo& record)
{
    record.id = 0;
    record.kind = 0;
    ResetShapeAnimationOptions(record);
    record.available = 1;
    record.name = 0;
}

} // namespace Stsa

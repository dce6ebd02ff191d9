#include "shape/style/transformation.h"

#include "shape/core/shapeenvironment.h"

#include <new>

namespace Qel::Shape {

std::unique_ptr<Transformation> Transformation::Create(const OptRectF& frame, Util::Degree rotation)
{
    return std::unique_ptr<Transformation>(new (std::nothrow) Transformation(frame, rotation));
}

Transformation Transformation::NewShapeDefault(uint8_t flags)
{
    const float inch = ShapeEnvironment::Instance()->unitsPerInch;
    return Transformation(flags, OptRectF{1, 0.0f, 0.0f, inch, inch}, Util::Degree(0.0f));
}

void Transformation::CentreOn(float x, float y)
{
    frame.x = x - frame.width / 2.0f;
    frame.y = y - frame.height / 2.0f;
}

bool Transformation::operator!=(const Transformation& other) const
{
    return flags != other.flags || frame != other.frame || rotation.Value() != other.rotation.Value();
}

} // namespace Qel::Shape

#include "shape/style/transformation.h"

#include "shape/form/degree.h"
#include "shape/form/shapeengine.h"

namespace Qel::Shape {

Transformation::Transformation(const OptRectF& f, float r) : frame(f), rotation(Qel::Util::Degree(r).Value())
{}

std::unique_ptr<Transformation> Transformation::Create(const OptRectF& f, float r)
{
    return std::make_unique<Transformation>(f, r);
}

Transformation Transformation::NewShapeDefault(uint32_t flags)
{
    const float inch = ShapeEngine::Instance()->unitsPerInch;
    Transformation t(OptRectF{1, 0, 0, inch, inch}, 0);
    t.flags = flags;
    return t;
}

void Transformation::CentreOn(float x, float y)
{
    frame.x = x - frame.width / 2;
    frame.y = y - frame.height / 2;
}

bool Transformation::operator!=(const Transformation& other) const
{
    return (flags & 0xFF) != (other.flags & 0xFF) || frame != other.frame || !(rotation == other.rotation);
}

} // namespace Qel::Shape

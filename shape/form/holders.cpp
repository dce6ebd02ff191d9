#include "shape/form/holders.h"

#include "shape/form/shape.h"

namespace Qel::Shape {

void ShapeHolder::VisitConnection(Connection*)
{
    // No connector class is built yet.
}

void ShapeHolder::VisitPicture(Picture*)
{
    // No picture class is built yet.
}

ConnectionSitesable* AsConnectionSitesable(Form& form)
{
    if (ConnectionHolder(form).Get()) return nullptr;
    if (Shape* shape = ShapeHolder(form).Get()) return shape;
    if (Form* widget = WidgetHolder(form).Get()) return dynamic_cast<ConnectionSitesable*>(widget);
    return nullptr;
}

} // namespace Qel::Shape

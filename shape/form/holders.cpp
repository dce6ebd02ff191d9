/*
 * Lets ShapeHolder keep connectors and pictures as shapes, which needs their full class
 * definitions, and finds a form's connection-site interface.
 */
#include "shape/form/holders.h"

#include "shape/form/connection.h"
#include "shape/form/graphicframe.h"
#include "shape/form/picture.h"

namespace Qel::Shape {

void ShapeHolder::VisitConnection(Connection* connection)
{
    m_held = connection;
}

void ShapeHolder::VisitPicture(Picture* picture)
{
    m_held = picture;
}

ConnectionSitesable* AsConnectionSitesable(Form& form)
{
    // Must come first, because ShapeHolder accepts connectors too.
    if (ConnectionHolder(form).Get()) return nullptr;
    if (Shape* shape = ShapeHolder(form).Get()) return shape;
    if (Form* widget = WidgetHolder(form).Get()) return dynamic_cast<ConnectionSitesable*>(widget);
    if (GraphicFrame* frame = GraphicFrameHolder(form).Get()) return frame;
    return nullptr;
}

} // namespace Qel::Shape

// How the default property sets of a theme's object defaults
// (shape/style/objectdefaults.h) are given to a form: they fill in what its
// shape lacks, which takes the form's shape and its geometry.
#include "shape/style/objectdefaults.h"

#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"

namespace Qel::Shape {

namespace {

// Connector presets (100 to 109) and the line-like presets 341 to 347 take
// the line defaults, and so does a custom geometry with an open path.
bool IsLineLike(Shape& shape)
{
    const ShapeGeometry* geometry = shape.GetGeometry();
    if (!geometry) return false;
    const int32_t type = geometry->presetType;
    if ((type >= 100 && type <= 109) || (type >= 341 && type <= 347)) return true;
    const PathList* paths = geometry->pathList.Get();
    return type == 0 && paths && !paths->IsClosed();
}

} // namespace

void DefaultProperty::ApplyTo(Form& form, bool skip) const
{
    if (skip) return;
    Shape* shape = ShapeHolder(form).Get();
    if (!shape) return;
    // Only what the shape lacks; its own values stay.
    const FormShapeProperties& own = shape->GetShapeProperties();
    if (own.fill.IsEmpty() && !m_fill.IsEmpty()) shape->SetFill(m_fill);
    if (own.line.IsEmpty() && !m_line.IsEmpty()) shape->SetLine(m_line);
    if (own.effects.IsEmpty() && !m_effects.IsEmpty()) shape->SetEffects(m_effects);
    if (own.scene3D.IsEmpty() && !m_scene.IsEmpty()) shape->SetScene3D(m_scene);
    if (own.sp3D.IsEmpty() && !m_shape3D.IsEmpty()) shape->SetSp3D(m_shape3D);
    if (shape->GetStyle().IsEmpty() && !m_style.IsEmpty()) shape->SetStyle(m_style);
}

void ObjectDefaults::ApplyTo(Form& form, bool skip) const
{
    Shape* shape = ShapeHolder(form).Get();
    if (!shape) return;
    const SetPtr& set = shape->GetRecord().textBox ? m_textDefaults
                        : IsLineLike(*shape)       ? m_lineDefaults
                                                   : m_shapeDefaults;
    if (set.Get()) set->ApplyTo(form, skip);
}

} // namespace Qel::Shape

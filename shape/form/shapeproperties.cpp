/*
 * Holds a shape's own placement, geometry, black-and-white mode and style handles as one value
 * that can be built, assigned, swapped and compared. Assignment goes through the copy constructor
 * and Swap, so a member left out of Swap would silently keep its old value when assigned. Equality
 * lists the members separately and has to be kept in step.
 */
#include "shape/form/shapeproperties.h"

#include <utility>

namespace Qel::Shape {

// Takes ownership of paths and hands it to the geometry, while the caller keeps its own style
// handles. The black-and-white mode is no parameter, so a caller wanting a particular one sets it
// afterwards.
FormShapeProperties::FormShapeProperties(const Transformation& t, std::unique_ptr<PathList> paths,
                                         const Memory::UniquePtr<Brush>& fillValue,
                                         const Memory::UniquePtr<Pen>& lineValue,
                                         const Memory::UniquePtr<Effects>& effectsValue,
                                         const Memory::UniquePtr<Scene3D>& scene,
                                         const Memory::UniquePtr<Sp3D>& sp)
    : transformation(t), geometry(std::move(paths)), fill(fillValue), line(lineValue), effects(effectsValue),
      scene3D(scene), sp3D(sp)
{}

std::unique_ptr<FormShapeProperties> FormShapeProperties::Create(
    const Transformation& t, std::unique_ptr<PathList> paths, const Memory::UniquePtr<Brush>& fillValue,
    const Memory::UniquePtr<Pen>& lineValue, const Memory::UniquePtr<Effects>& effectsValue,
    const Memory::UniquePtr<Scene3D>& scene, const Memory::UniquePtr<Sp3D>& sp)
{
    // Throws when memory runs out, so the result is never null.
    return std::make_unique<FormShapeProperties>(t, std::move(paths), fillValue, lineValue, effectsValue,
                                                 scene, sp);
}

FormShapeProperties& FormShapeProperties::operator=(const FormShapeProperties& other)
{
    // Copying first means a copy that throws leaves this object unchanged; the old values go away
    // with the local.
    FormShapeProperties copy(other);
    Swap(copy);
    return *this;
}

FormShapeProperties::~FormShapeProperties()
{
    // Runs before the members' own destructors, so the style handles are let go while geometry and
    // transformation still exist.
    sp3D.Release();
    scene3D.Release();
    effects.Release();
    line.Release();
    fill.Release();
}

void FormShapeProperties::Swap(FormShapeProperties& other)
{
    if (this == &other) return;
    std::swap(transformation.flags, other.transformation.flags);
    std::swap(transformation.frame, other.transformation.frame);
    std::swap(transformation.rotation, other.transformation.rotation);
    geometry.Swap(other.geometry);
    std::swap(blackWhiteMode, other.blackWhiteMode);
    std::swap(fill, other.fill);
    std::swap(line, other.line);
    std::swap(effects, other.effects);
    std::swap(scene3D, other.scene3D);
    std::swap(sp3D, other.sp3D);
}

bool FormShapeProperties::operator==(const FormShapeProperties& other) const
{
    // Stops at the first difference, so geometry is compared only once the placement matches.
    return transformation.flags == other.transformation.flags &&
           transformation.frame == other.transformation.frame &&
           transformation.rotation.Value() == other.transformation.rotation.Value() &&
           geometry == other.geometry && blackWhiteMode == other.blackWhiteMode &&
           Memory::UniquePtr<Brush>::Equals(fill, other.fill.Get()) &&
           Memory::UniquePtr<Pen>::Equals(line, other.line.Get()) &&
           Memory::UniquePtr<Effects>::Equals(effects, other.effects.Get()) &&
           Memory::UniquePtr<Scene3D>::Equals(scene3D, other.scene3D.Get()) &&
           Memory::UniquePtr<Sp3D>::Equals(sp3D, other.sp3D.Get());
}

} // namespace Qel::Shape

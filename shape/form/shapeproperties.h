// The DrawingML shape properties held in a form's state record: the
// placement, the geometry, the black-and-white mode and the shared interned
// fill, line, effects and 3-D values. Copies share the geometry's parts and the values.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "shape/core/colormap.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/transformation.h"

#include <memory>

namespace Qel::Shape {

class FormShapeProperties
{
public:
    FormShapeProperties() = default;
    // The placement copied; the geometry built from the path list (taken
    // over); mode 0; the values shared.
    FormShapeProperties(const Transformation& transformation, std::unique_ptr<PathList> paths,
                        const Memory::UniquePtr<Brush>& fill, const Memory::UniquePtr<Pen>& line,
                        const Memory::UniquePtr<Effects>& effects, const Memory::UniquePtr<Scene3D>& scene3D,
                        const Memory::UniquePtr<Sp3D>& sp3D);
    static std::unique_ptr<FormShapeProperties>
    Create(const Transformation& transformation, std::unique_ptr<PathList> paths,
           const Memory::UniquePtr<Brush>& fill, const Memory::UniquePtr<Pen>& line,
           const Memory::UniquePtr<Effects>& effects, const Memory::UniquePtr<Scene3D>& scene3D,
           const Memory::UniquePtr<Sp3D>& sp3D);
    FormShapeProperties(const FormShapeProperties& other) = default;
    // Copy and swap (assigning a record to itself leaves it unchanged).
    FormShapeProperties& operator=(const FormShapeProperties& other);
    ~FormShapeProperties();

    // Exchanges every field; of the placement's flags only the first byte.
    void Swap(FormShapeProperties& other);
    bool operator==(const FormShapeProperties& other) const;
    bool operator!=(const FormShapeProperties& other) const { return !(*this == other); }

    Transformation transformation;
    ShapeGeometry geometry;
    BlackWhiteMode blackWhiteMode = BlackWhiteUnset;
    Memory::UniquePtr<Brush> fill;
    Memory::UniquePtr<Pen> line;
    Memory::UniquePtr<Effects> effects;
    Memory::UniquePtr<Scene3D> scene3D;
    Memory::UniquePtr<Sp3D> sp3D;
};

} // namespace Qel::Shape

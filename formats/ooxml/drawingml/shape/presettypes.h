// The program's preset ids and the DrawingML shape types (ST_ShapeType), one
// to one. The program numbers its preset shapes by gallery group (hundreds);
// 348 is the program's own extra form, the object model's value one past the
// standard's last.
#pragma once

#include <cstddef>

namespace Qel::Shape::OOXml {

struct PresetShapeType
{
    int presetId;
    int shapeType; // position in ST_ShapeType
};

// The 188 pairs in the order of the preset ids.
extern const PresetShapeType kPresetShapeTypes[];
extern const size_t kPresetShapeTypeCount;

// The preset id of a shape type; 100 (line) for a value outside the table.
int PresetIdFromShapeType(int shapeType);
// The shape type of a preset id; line for an id outside the table.
int ShapeTypeFromPresetId(int presetId);

} // namespace Qel::Shape::OOXml

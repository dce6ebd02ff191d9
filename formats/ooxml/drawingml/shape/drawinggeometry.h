// DrawingML geometry (prstGeom, custGeom) to and from the shape library's
// geometry: guides and adjust values, adjust handles, connection sites, the
// text rectangle and paths. A preset's geometry is not expanded here: it is
// the geometry of the shape engine's catalog form of the preset, with the
// file's adjust values merged in. The guide formulas are evaluated by the
// geometry engine, which this code only feeds and reads.
#pragma once

#include "ooxml/sdobject.h"

#include <memory>

namespace Qel::Shape {
class FormShapeProperties;
class GuidePoint;
class GuideValueTable;
class PathCommandList;
class ShapeGeometry;
class Variable;
} // namespace Qel::Shape

namespace Qel::Shape::OOXml {

// The uri of the program's shape-properties extension (a:ext of an spPr),
// which carries the program's own extra preset.
extern const char16_t* const kPresetExtensionUri;

// A prstGeom: the catalog form's placement and geometry (with the preset id)
// replace the properties' own, then the adjust values of avLst are merged
// into a copy of the catalog's guides (by name, in place; new names at the
// end).
void ReadPresetGeometry(const OOXML::CSDObject* prstGeom, FormShapeProperties& properties);
// A custGeom: each part present in the element replaces the geometry's
// (handles, guides, sites, paths, text rectangle); the preset id stays.
void ReadCustomGeometry(const OOXML::CSDObject* custGeom, ShapeGeometry& geometry);
// Writes the geometry into a shape-properties element: a prstGeom with every
// adjust value for a preset, else a custGeom (the program's extra preset
// also in the program's extension).
void WriteGeometry(OOXML::CSDObject* shapeProperties, const ShapeGeometry& geometry);

// The guides of an avLst (adjust values, merged by name) or a gdLst
// (appended); reading stops at the first child that is no gd.
void ReadGuides(const OOXML::CSDObject* list, GuideValueTable& guides);
// Writes the guides of one kind (0 adjust values, 1 guides) as gd children.
void WriteGuides(const GuideValueTable& guides, int kind, OOXML::CSDObject* list);

// A path; null when the element is no path.
std::unique_ptr<PathCommandList> ReadPath(const OOXML::CSDObject* path);
void WritePath(const PathCommandList& path, OOXML::CSDObject* element);

// A coordinate attribute (ST_AdjCoordinate) or angle attribute
// (ST_AdjAngle): a literal (through the length conversion) or a guide
// reference; false when absent or unreadable.
bool CoordinateFromAdj(const OOXML::CSDObject* e, DWORD attribute, Variable& out);
bool CoordinateFromAdjAngle(const OOXML::CSDObject* e, DWORD attribute, Variable& out);
// A point element (pos, pt): both x and y must read.
bool PointFromAdj(const OOXML::CSDObject* point, GuidePoint& out);
void AdjFromCoordinate(const Variable& value, OOXML::CSDObject* e, DWORD attribute);
void AdjAngleFromCoordinate(const Variable& value, OOXML::CSDObject* e, DWORD attribute);
void WriteAdjPoint(const GuidePoint& point, OOXML::CSDObject* e);

} // namespace Qel::Shape::OOXml

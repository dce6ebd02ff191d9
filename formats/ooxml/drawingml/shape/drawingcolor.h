// DrawingML colours: one element of the colour choice (srgbClr, scrgbClr,
// hslClr, sysClr, schemeClr, prstClr) with its colour transforms, to and from
// a shape-library colour with its modifier list; and the twelve attributes of
// a colour mapping (p:clrMap, p:overrideClrMapping) to and from a colour map.
// Only values move here; resolving a colour is the shape library's business.
#pragma once

#include "ooxml/sdobject.h"
#include "shape/style/color.h"

#include <memory>

namespace Qel::Shape {
class ColorMap;
}

namespace Qel::Shape::OOXml {

// Whether an element is one of the colour choice.
bool IsColorElement(const OOXML::CSDObject* element);
// The first colour child of an element (solidFill, gs, fgClr, a scheme slot
// ...); null when it has none.
const OOXML::CSDObject* FindColorChild(const OOXML::CSDObject* parent);

// The colour of a colour element; null for any other element.
std::unique_ptr<Color> DrawingColorImport(const OOXML::CSDObject* colorElement);
// The colour of the first colour child of an element; null without one.
std::unique_ptr<Color> DrawingColorImportChild(const OOXML::CSDObject* parent);
// Creates the colour child of the colour's kind in the parent (replacing the
// parent's colour, or after the colours it holds with append, for the
// elements that take several) and its transform children. A CMYK colour, or
// a kind or system colour without an element, writes nothing.
void DrawingColorExport(const Color& color, OOXML::CSDObject* parent, bool append = false);

// The modifiers of a colour element's transform children, in document order
// (children that are no transform are skipped).
std::unique_ptr<ColorModifierList> DrawingColorTransformImport(const OOXML::CSDObject* colorElement);
// One transform child per modifier, in list order.
void DrawingColorTransformExport(const ColorModifierList& modifiers, OOXML::CSDObject* colorElement);

// A colour map with all twelve slots from the attributes (a value outside the
// scheme indexes reads as dk1).
std::unique_ptr<ColorMap> DrawingColorMapImport(const OOXML::CSDObject* colorMapping);
// Writes all twelve attributes (a slot without an entry maps to itself; a
// value outside the scheme indexes writes dk1).
void DrawingColorMapExport(const ColorMap& map, OOXML::CSDObject* colorMapping);

// The system colour index (the GetSysColor number) of a sysClr value
// (position in the schema's list), and back; -1 when there is none.
int SystemColorIndexFromValue(int value);
int SystemColorValueFromIndex(int index);

} // namespace Qel::Shape::OOXml

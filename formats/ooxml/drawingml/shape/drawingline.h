// DrawingML line properties (ln) to and from the shape library's pens:
// width, cap, compound type, alignment, fill, preset or custom dash, join and
// both line ends.
#pragma once

#include "ooxml/sdobject.h"

#include <memory>

namespace Qel::Shape {
class Pen;
}

namespace Qel::Shape::OOXml {

// A pen from an ln element: the shape library's defaults with the values the
// element gives. Never null unless memory runs out.
std::unique_ptr<Pen> DrawingLineImport(const OOXML::CSDObject* line);
// Writes the pen's own values into an ln element.
void DrawingLineExport(OOXML::CSDObject* line, const Pen& pen);

} // namespace Qel::Shape::OOXml

// DrawingML fills (noFill, solidFill, gradFill, pattFill, grpFill and the
// picture fills) to and from the shape library's brushes. The writers write
// only a brush's own values (property state 1 or 5), never its defaults.
#pragma once

#include "ooxml/sdobject.h"

#include <memory>

namespace Qel::Shape {
class Brush;
}

namespace Qel::Shape::OOXml {

class PictureExportContext;

// Whether an element is one of the fills DrawingFillImport reads.
bool IsFillElement(const OOXML::CSDObject* element);
// The first fill child of an element (spPr, bg, a style list ...); null without one.
const OOXML::CSDObject* FindFillChild(const OOXML::CSDObject* parent);

// The brush of a fill element. A solid fill without exactly one child, a
// gradient with an empty stop list or a stop without colour, and a pattern
// fill without children (or with an empty fgClr or bgClr) give none; an
// element that is no fill gives an empty brush. A picture fill without
// picture gives none.
std::unique_ptr<Brush> DrawingFillImport(const OOXML::CSDObject* fill);
// Creates the fill child of the brush's kind in the parent (replacing its
// fill) and writes the brush's own values. Picture fills use the context
// (which may be null: no picture file is written then).
void DrawingFillExport(const Brush& brush, OOXML::CSDObject* parent, PictureExportContext* context);
// The same for the fill of a line (ln): picture and group fills write nothing.
void DrawingLineFillExport(const Brush& brush, OOXML::CSDObject* line);

// Tile flips (ST_TileFlipMode positions) and tile styles, both ways; a flip
// outside the table gives 0, a style outside it -1 (no flip written).
int TileStyleFromFlip(int flip);
int FlipFromTileStyle(int tileStyle);

} // namespace Qel::Shape::OOXml

// A legacy drawing's group (an organisation chart or other drawing an older
// program kept only as VML, behind a compatibility frame) turned into the
// DrawingML group the slide's shape loaders read: its rectangles, rounded
// rectangles, ovals and shapes of those types, its lines and connectors, and
// the text of their text boxes, each with its fill and stroke.
//
// The group's coordinate space (coordorigin, coordsize) becomes the child
// frame (chOff, chExt) of the DrawingML group, and every child's position in
// that space its offset and extent (scaled by a fixed factor so that small
// coordinate spaces keep their fractions), so the group maps its children
// as VML does once the caller places the group. Nested groups do the same
// inside their parent's space. Stroke weights and font sizes are absolute.
// Shapes of other kinds (free paths, pictures, text paths) are left out.
#pragma once

#include "foundation/string/qelstring.h"
#include "ooxml/sdobject.h"

#include <memory>

class CPartBase;

// The DrawingML group (p:grpSp) of the v:group that the part's legacy
// drawing names by the spid (its o:spid or id: the same text or the same
// shape number), with shape ids counted on from the part's counter; null
// when the drawing has no such group or nothing of it can be drawn. The
// group's own offset and extent are its coordinate space's: the caller
// places it.
std::unique_ptr<OOXML::CSDObject> ImportLegacyGroupDrawing(const CQelStringW& spid, CPartBase& part);

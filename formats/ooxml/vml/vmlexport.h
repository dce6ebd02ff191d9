// Writing a slide's legacy VML drawing: its ink as v:shape and v:group
// elements, and for OLE objects the drawing's o:shapelayout, the
// picture-frame shapetype "_x0000_t75" and each object's legacy v:shape with
// its preview picture. What is written reads back through the import
// (vmlimport.h) to the same places, colours and opacities.
//
// Top-level ink is placed in points; inside a group every position and size
// (and every path) is in whole hundredths of a millimetre, the group's
// coordinate space being its own box in that unit.
#pragma once

#include "formats/ooxml/vml/vmldrawing.h"
#include "foundation/memory/shareptr.h"

class CPartBase;
class CZorBaseSlide;
namespace OOXML {
class CSDObject;
}
namespace Qel::Shape {
class ColorContext;
class Form;
namespace OOXml {
class PictureExportContext;
}
} // namespace Qel::Shape

// The next id of the process-wide ink shape counter (1026 first).
int NextVmlInkShapeId();

// An ink form into a v:shape (any form that is not a group) or a group of
// ink into a v:group, at the top level (inGroup 0) or inside a written group
// (1). Colours resolve through the context (may be null). The shape ids are
// taken from nextId, counted on (without one, the process-wide counter). The
// shape export always answers 1; the group export 0 when a child slot is
// empty (the children before it are written).
int ExportVmlInkShape(Qel::Shape::Form& form, OOXML::CSDObject* shape, int inGroup,
                      const Qel::Shape::ColorContext* colors, int32_t* nextId = nullptr);
int ExportVmlInkGroup(Qel::Shape::Form& form, OOXML::CSDObject* group, int inGroup,
                      const Qel::Shape::ColorContext* colors, int32_t* nextId = nullptr);

// The ink of a slide page into its part's legacy drawing (made when the part
// has none and there is ink); other pages have none. The shape ids are the
// presentation's ink shape ids of the save under way. 1 when every ink form
// was written; 0 when the drawing could not be made or a group was left
// incomplete.
int ExportSlideInk(CPartBase& part, CZorBaseSlide& page);

// The page's legacy drawing as it was read (its bytes, relationship id and
// pictures), written back when the part has no legacy drawing yet and the
// page has no ink (ink, written first, makes a drawing of its own). 0
// without the part's package part, else 1.
int ExportReadLegacyDrawing(CPartBase& part, CZorBaseSlide& page);

// The number of the shape id block the page's legacy drawing was read with
// (its idmap data); 0 without one.
int32_t ReadLegacyDrawingNumber(const CZorBaseSlide& page);
// o:shapelayout of a drawing made for OLE objects: the page's shape layout
// (or {no idmap, ext 1}) with the idmap data the page's drawing was read
// with, else the presentation's next drawing number; the page's record is
// not changed. 0 without a page.
int ExportVmlShapeLayout(OOXML::CSDObject* drawingRoot, const CZorBaseSlide* page, int32_t& drawingCounter);
// The picture-frame shapetype "_x0000_t75". 1.
int ExportVmlShapeType(OOXML::CSDObject* drawingRoot);

// The legacy v:shape of an OLE object: its spid (the one it was read with
// when that lies in the drawing's idmap block and no shape of the drawing has
// it, else "_x0000_s" and idmap block x 1024 + the page's count of written
// legacy OLE shapes + 2) is given to the object, and the shape carries the object's frame, the preview
// picture's fill and line and the picture (written as an image part of the
// drawing's part through the context's private folder), and the chroma key.
// 1 when the picture was written; 0 when the drawing has no shape layout
// with an idmap (nothing written, the spid unchanged), without a preview
// picture, or without its image.
int ExportVmlOleShape(OOXML::CSDObject* drawingRoot, CZorBaseSlide& page, VmlOleObject& ole,
                      Qel::Shape::OOXml::PictureExportContext& pictures);

// What the OLE graphic-frame saver calls for an OLE object of a page: with a
// legacy drawing already on the part only the OLE shape, else a new drawing
// with the shape layout, the shapetype and then the OLE shape.
int ExportOleLegacyDrawing(CPartBase& part, CZorBaseSlide& page, VmlOleObject& ole);

// Small operations over pages that the paste, the shape handler and the new
// document share: the page holding a page's master-level styles, the
// userDrawn mark of shapes drawn on layouts and masters, a shape tree's own
// background brush, the undo snapshot of a shape's text and the document
// properties of a new document.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "shape/core/flag.h"

#include <memory>

class CZorBaseSlide;
class CZorTextObject;
class DocumentSummary;
class IZorShape;
class SlideContent;

namespace Qel::Shape {
class Brush;
class Color;
class Data;
class Form;
} // namespace Qel::Shape

// The page that holds the master-level styles of a page: a slide's layout's
// master and a layout's master (pending layouts loaded first), a notes
// page's notes master, a master or notes master itself; null for other kinds
// and for null.
CZorBaseSlide* GetMasterOfPage(CZorBaseSlide* page);

// A new empty text object hosted by the shape in the page's text context
// (the page's kind and master, its line-breaking rules), with the page's
// background as the colour automatic text is chosen against; null when the
// shape keeps no text object.
CZorTextObject* CreatePageText(IZorShape& shape, CZorBaseSlide& page);
// The same with that colour given (a reader of many shapes works it out once).
CZorTextObject* CreatePageText(IZorShape& shape, CZorBaseSlide& page, const Qel::Shape::Color& background);

// A shape drawn on a layout or a master is marked as the user's own
// (userDrawn 1); nothing on other pages or for forms that are no slide shapes.
void MarkUserDrawn(CZorBaseSlide* page, Qel::Shape::Form* form);

// The tree's background becomes a new record of its own holding a share of
// the brush and no theme reference (the old record is released).
void SetBackgroundFill(SlideContent& tree, const Qel::Memory::UniquePtr<Qel::Shape::Brush>& brush);

// A share of the text snapshot of the shape on the page for the request
// (see CZorTextUndoData); empty without a shape.
[[nodiscard]] Qel::Memory::SharePtr<Qel::Shape::Data> MakeTextUndoData(CZorBaseSlide* page, IZorShape* shape,
                                                                       const Qel::Type::Flag& request);

// The document properties of a new document: empty title, the user's name,
// manager and company from the settings, the program's content status text,
// created now, revision 0 and the application version.
[[nodiscard]] std::unique_ptr<DocumentSummary> NewDocumentSummary();

// Placing what an HTML paste makes on the current slide of a marker's
// document. Every HTML import (the import of the HTML document model and the
// formatter of other HTML) hands its finished shapes to
// ZorAddShapeToCurrentSlide; the editing layer, which owns the shape handler
// and the undo history, installs the site that does the inserting.
#pragma once

#include "foundation/memory/shareptr.h"

class CZorBaseSlide;
class CZorTextObject;
class IZorMarker;
namespace Qel::Shape {
class Form;
struct PointF;
} // namespace Qel::Shape

class IZorHtmlPlacementSite
{
public:
    // The slide the marker's current view edits; null when it shows none.
    virtual CZorBaseSlide* GetCurrentSlide(IZorMarker* marker) = 0;
    // Inserts the shape on that slide (recorded for undo, selected); 1 when
    // it was placed.
    virtual int InsertShape(IZorMarker* marker, const Qel::Memory::SharePtr<Qel::Shape::Form>& shape) = 0;
    // Whether a text is being edited in the marker's view.
    virtual int IsEditingText(IZorMarker* marker) = 0;
    // Has the marker give the shape its text object as its own text
    // creation does (the page's text context, the document's level styles);
    // null when the marker refuses, as for a shape that forbids text editing.
    virtual CZorTextObject* CreateShapeText(IZorMarker* marker, Qel::Shape::Form& shape) = 0;

protected:
    ~IZorHtmlPlacementSite() = default;
};

// Null until the editing layer installs its site.
IZorHtmlPlacementSite* GetZorHtmlPlacementSite();
void SetZorHtmlPlacementSite(IZorHtmlPlacementSite* site);

// Adds a finished shape to the marker's current slide: 1 when it was placed,
// 0 without a marker, a shape, a site or a current slide.
int ZorAddShapeToCurrentSlide(IZorMarker* marker, const Qel::Memory::SharePtr<Qel::Shape::Form>& shape);
// The marker's current slide through the site; null without one.
CZorBaseSlide* ZorHtmlCurrentSlide(IZorMarker* marker);
// The shape's text object made by the marker through the site; null without
// a marker or a site, or when the marker refuses.
CZorTextObject* ZorHtmlCreateShapeText(IZorMarker* marker, Qel::Shape::Form& shape);
// The point pasted content is centred on, in document units: the site's
// origin when it gives one, else the middle of the slide (0, 0 without a
// presentation).
Qel::Shape::PointF ZorHtmlPasteCentre(IZorMarker* marker);

// One paste, one undo step: everything added while it lives is undone
// together.
class CZorHtmlPasteStep
{
public:
    explicit CZorHtmlPasteStep(IZorMarker* marker);
    ~CZorHtmlPasteStep();
    CZorHtmlPasteStep(const CZorHtmlPasteStep&) = delete;
    CZorHtmlPasteStep& operator=(const CZorHtmlPasteStep&) = delete;

private:
    IZorMarker* m_marker;
};

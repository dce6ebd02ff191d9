// What a print job keeps of the effect layers its pages drew. A PDF surface
// refers to every picture painted on a page until the page is shown, and a
// picture released before then is copied whole first; so the layers a page
// drew are released once the page is shown, and shapes drawn on every page
// (a layout's or a master's pictures) keep their layers for the whole job:
// they are made once, at the page's resolution, and the PDF holds one copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Qel::Shape {

class Shape;
class ShapeRenderCache;

namespace PrintedLayers {

// Starts a print job; jobs nest (the outermost one ends the keeping).
void BeginJob();
// Releases the layers of the page that was just shown, and the job layers
// of shapes that did not draw on it.
void EndPage();
// Releases every layer the job kept (call it after the document is
// finished, so that nothing printed is copied on its release).
void EndJob();
// The job layers are kept for, or 0 outside a job.
uint64_t CurrentJob();
// Keeps the layers of a page's drawing until the page ends.
void KeepForPage(std::unique_ptr<ShapeRenderCache> layers);
// Marks that the shape holds layers for the current job and drew them on
// the page being drawn (released at the job's end, or at the end of a page
// it did not draw on), or that it no longer does.
void HoldFor(Shape* shape);
void Release(Shape* shape);
// Marks that a shape holding layers for the job drew them on this page.
void Touch(Shape* shape);
// How many shapes hold layers for the job.
size_t HeldShapeCount();

// Ends a job on every way out of a scope.
class JobScope
{
public:
    JobScope() { BeginJob(); }
    ~JobScope() { EndJob(); }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;
};

} // namespace PrintedLayers

} // namespace Qel::Shape

// Slide size changes: the shapes of a page scaled by the ratio of the new to
// the old slide size, and the slide images of notes pages refitted to the new
// slide proportions. Placeholders that take their frame from their layout or
// master are left alone (they follow their parent).
#pragma once

#include "document/pages/presentation.h"

#include <vector>

namespace Qel::Shape {
class Transformation;
}
class CZorBaseSlide;

class SizeUpdator
{
public:
    // The process object "Zor_SizeUpdator".
    static SizeUpdator* Instance();

    // Scales the page's shapes: x and width by the width ratio, y and height
    // by the height ratio; slide images are refitted. Nothing without a page,
    // for equal sizes, or for an old size without width or height.
    void ScaleShapes(const SlideSizeRecord& oldSize, const SlideSizeRecord& newSize, CZorBaseSlide* page);
    // Refits the page's slide-image placeholders that have their own frame.
    void FitNotesSlideImages(CZorBaseSlide* page, const SlideSizeRecord& newSize);
};

// The frame of a slide image for the slide size: the frame's height, the
// width of the slide's proportions, the same centre; marked valid. A size
// without height keeps the frame's width.
Qel::Shape::Transformation FitSlideImageFrame(const SlideSizeRecord& size,
                                              const Qel::Shape::Transformation& frame);

// Calls the page notification with the argument on each page of the list, in
// order (on a copy of the list: a page may leave it while notified).
template <class Page>
void PropagatePageNotification(const std::vector<Page*>& pages, int argument)
{
    const std::vector<Page*> list = pages;
    for (Page* page : list)
        if (page) page->PageNotification(argument);
}

// The picture of a slide that a notes page's slide image shows. The notes
// pages choose which page it is and at what size; drawing it is the job of
// document/render/, which sits above the pages and registers its drawing
// here (RegisterSlideImageRenderer, document/render/sliderender.h) when the
// engines start.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/matrix3.h"

class CZorBaseSlide;

namespace Qel::Shape::Render {
class Image;
} // namespace Qel::Shape::Render

// Draws the page as a slide of slideSize at the width (document units) in
// colour mode 0 colour, 1 greyscale, 2 black and white.
using SlideImageRenderer = Qel::Memory::SharePtr<Qel::Shape::Render::Image> (*)(
    CZorBaseSlide& page, const Qel::Shape::SizeF& slideSize, float width, int colorMode);

// The renderer of the moment (null: none; every notes page's slide image is
// then empty).
void SetSlideImageRenderer(SlideImageRenderer renderer);
SlideImageRenderer GetSlideImageRenderer();

// The page's picture through the renderer; empty without one, which is
// reported as a missing service ("slide image renderer").
Qel::Memory::SharePtr<Qel::Shape::Render::Image>
RenderSlideImageOf(CZorBaseSlide& page, const Qel::Shape::SizeF& slideSize, float width, int colorMode);

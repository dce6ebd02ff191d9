// Drawing fixtures of the form tests: a bitmap surface to draw shapes on and
// pixel probes of what was drawn.
#pragma once

#include "shape/render/shapesurface.h"
#include "tests/shape/render/rendertesthelpers.h"

#include <memory>

namespace DrawTest {

// A w x h bitmap surface showing the page from (0, 0) at scale 1 (a 96-dpi
// pixel per device pixel).
class Canvas
{
public:
    Canvas(int w, int h, const Qel::Shape::ColorMap* map = nullptr, const Qel::Shape::Theme* theme = nullptr)
        : surface(std::make_unique<Qel::Shape::Surface>(Qel::Shape::Render::SizeI{w, h},
                                                        Qel::Shape::PointF{0, 0}, map, theme))
    {}

    // Ends drawing; the pixels can be read from then on.
    void Finish()
    {
        if (surface) image = Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(surface));
    }
    // Straight ARGB of a pixel.
    Qel::Gdiplus::ARGB Pixel(int x, int y)
    {
        Finish();
        return image ? RenderTest::PixelOf(image->GetImpl(), x, y) : 0xDEAD;
    }

    std::unique_ptr<Qel::Shape::Surface> surface;
    std::unique_ptr<Qel::Shape::Render::Image> image;
};

} // namespace DrawTest

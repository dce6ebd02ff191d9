// The shape library's drawing surface: placement of bitmap surfaces, the
// colour context handed to offscreen surfaces, pictures in output modes.
#include "foundation/string/qelstring.h"
#include "rendertesthelpers.h"
#include "shape/form/colormap.h"
#include "shape/render/renderengine.h"
#include "shape/render/shapesurface.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using RenderTest::PixelOf;

TEST(ShapeSurface, BitmapOriginAndCompatibleSurfacesKeepTheColourContext)
{
    // Both surfaces keep the address of this map and not a copy, so it is declared first and
    // outlives them.
    ColorMap map;
    auto s = std::make_unique<Surface>(Render::SizeI{8, 8}, PointF{10, 20}, &map, nullptr);
    ASSERT_TRUE(s->GetImpl());
    Render::SolidBrush red(Render::ResolvedColor::FromRgb(255, 0, 0));
    // The surface starts at the point (10, 20), so this unit square lands on pixel (0, 0) and
    // leaves (1, 1) clear.
    s->GetImpl()->FillRect(OptRectF{1, 10, 20, 1, 1}, red.GetImpl());
    std::unique_ptr<Surface> child = s->CreateCompatibleSurface(PointF{0, 0}, Render::SizeI{4, 4});
    EXPECT_EQ(child->GetColorMap(), &map);
    EXPECT_EQ(child->GetTheme(), nullptr);
    // Detaching uses up the surface, so the child has to be made from it before this step.
    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(s));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelOf(image->GetImpl(), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(image->GetImpl(), 1, 1), 0u);
}

TEST(ShapeSurface, PicturesInOutputModesAreCopiesAtTheSize)
{
    auto& factory = *Render::GetRenderEngine()->GetImplFactory();
    Render::ImagePtr picture =
        Render::ImagePtr::Adopt(std::make_unique<Render::Image>(factory.CreateImageImplFromData(
            u"p.png", RenderTest::Bytes(RenderTest::EncodedPicture(4, 4, 0xFF336699)), SizeF{})));
    Render::ImagePtr same = picture;
    // These modes leave the handle on the same image, so one handle can go through the whole loop.
    for (int mode : {0, 4, 7, -1}) {
        ApplyColorOutputModeToImage(mode, same, SizeF{8, 8});
        EXPECT_EQ(same.Get(), picture.Get()) << mode;
    }
    for (int mode : {1, 2, 3, 5, 6}) {
        // Each mode gets a fresh handle, because the call points it at a new image. The original
        // stays in hand for the comparison.
        Render::ImagePtr rendition = picture;
        // The size is rounded to the nearest pixel: 7.5 gives 8 and 2.4 gives 2.
        ApplyColorOutputModeToImage(mode, rendition, SizeF{7.5f, 2.4f});
        ASSERT_NE(rendition.Get(), picture.Get()) << mode;
        EXPECT_EQ(rendition->GetImpl()->GetWidth(), 8u);
        EXPECT_EQ(rendition->GetImpl()->GetHeight(), 2u);
    }
    Render::ImagePtr none;
    // An empty handle stays empty even in a mode that makes copies.
    ApplyColorOutputModeToImage(1, none, SizeF{8, 8});
    EXPECT_TRUE(none.IsEmpty());
}

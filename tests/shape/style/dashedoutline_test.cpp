/*
 * Draws a dashed outline on a blue surface and reads single pixels back to see where the line
 * went. BlueSurface gives a known background, the test scales the surface and draws, and detaching
 * the surface yields the image that TouchedRows scans. A pixel counts as touched when it is no
 * longer blue, so the outline's black and white both show.
 */
#include "shape/style/dashedoutline.h"

#include "shape/render/surface.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
using ShapeTest::PixelOf;

namespace {

constexpr DWORD kDashedBlue = 0xFF0000FF;

std::unique_ptr<Render::Surface> BlueSurface()
{
    auto surface = std::make_unique<Render::Surface>(SizeI{48, 48});
    Render::SolidBrush blue(ResolvedColor::FromRgb(0, 0, 255));
    surface->GetImpl()->FillRect(OptRectF{1, 0, 0, 48, 48}, blue.GetImpl());
    return surface;
}

// Rows of column x that the outline touched (not the background).
std::vector<int> TouchedRows(const std::unique_ptr<Image>& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < 48; ++y)
        if (PixelOf(image->GetImpl(), x, y) != kDashedBlue) rows.push_back(y);
    return rows;
}

} // namespace

TEST(DashedPathOutline, OneDevicePixelWideAtAnyZoom)
{
    for (float zoom : {1.0f, 4.0f}) {
        std::unique_ptr<Render::Surface> surface = BlueSurface();
        surface->SetScale(zoom, zoom);
        // One device pixel at either zoom: 1 / 4 = 0.25 units times 4 is 1. A shift other than
        // zero shows whether the outline puts the offset back.
        surface->SetOffset(1.0f / zoom, 0.0f);
        // A horizontal line whose device centre is the middle of row 20.
        const float y = 20.5f / zoom;
        const Path path(std::vector<PointF>{{2.0f / zoom, y}, {40.0f / zoom, y}});
        DrawDashedPathOutline(*surface, path);

        // The surface draws with its former scale and offset.
        EXPECT_FLOAT_EQ(surface->GetScale().width, zoom);
        EXPECT_FLOAT_EQ(surface->GetScale().height, zoom);
        EXPECT_NEAR(surface->GetOffset().x, 1.0f / zoom, 1e-5f);
        EXPECT_NEAR(surface->GetOffset().y, 0.0f, 1e-5f);

        // The surface is moved away here, so its scale and offset have to be read before this.
        std::unique_ptr<Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
        ASSERT_TRUE(image);
        EXPECT_EQ(TouchedRows(image, 20), std::vector<int>{20}) << zoom;
        // Black dashes with white gaps between them along the line.
        int black = 0;
        int white = 0;
        // Columns 8 to 35 stay clear of both line ends. Their 28 pixels must be pure black or pure
        // white, so a blended or still blue pixel breaks the sum.
        for (int x = 8; x < 36; ++x) {
            const DWORD c = PixelOf(image->GetImpl(), x, 20);
            black += c == 0xFF000000u;
            white += c == 0xFFFFFFFFu;
        }
        EXPECT_GT(black, 0) << zoom;
        EXPECT_GT(white, black) << zoom;
        EXPECT_EQ(black + white, 28) << zoom;
    }
}

TEST(DashedPathOutline, EmptyPathDrawsNothing)
{
    std::unique_ptr<Render::Surface> surface = BlueSurface();
    surface->SetScale(2.0f, 2.0f);
    DrawDashedPathOutline(*surface, Path());
    EXPECT_FLOAT_EQ(surface->GetScale().width, 2.0f);
    std::unique_ptr<Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
    for (int x = 0; x < 48; x += 7)
        EXPECT_TRUE(TouchedRows(image, x).empty()) << x;
}

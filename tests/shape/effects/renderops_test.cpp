/*
 * Checks how connection sites are derived from a shape's paths, and how pixels are adjusted in
 * hue, saturation and luminance. Each path point becomes a site whose x and y are formula guides
 * appended to a table, so its position follows the shape's size when that table is asked. Path
 * coordinates are converted with the units per inch held by the one ShapeEngine instance, which a
 * guard object sets and puts back. The last test also covers small helpers that build an effect,
 * clear an offset and empty a cached layer.
 */
#include "shape/effects/imageeffect.h"
#include "shape/effects/renderops.h"
#include "shape/form/shapeengine.h"
#include "shape/render/adjust.h"
#include "shape/render/connectionsiteguides.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"
#include "shape/style/effectgroups.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qel::Shape;

namespace {

std::u16string text(const CQelStringW& s)
{
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

// Changes the engine's shared resolution for one scope. The destructor writes 914400, not the
// earlier value, so an inner guard would also end an outer one's setting.
struct RenderOpsResolution
{
    explicit RenderOpsResolution(float r) { ShapeEngine::Instance()->unitsPerInch = r; }
    ~RenderOpsResolution() { ShapeEngine::Instance()->unitsPerInch = 914400.0f; }
};

PathCommandListPtr path(float width, float height, std::initializer_list<PointF> points, bool arc = false)
{
    auto p = std::make_unique<PathCommandList>();
    p->width = width;
    p->height = height;
    for (PointF pt : points)
        p->LineTo(GuidePoint::FromDocumentUnits(pt));
    if (arc) p->ArcTo(Variable(10.0f), Variable(10.0f), Variable(0.0f), Variable(5400000.0f));
    return PathCommandListPtr::Adopt(std::move(p));
}

} // namespace

TEST(ConnectionSiteGuides, OneSitePerPointRelativeToTheShape)
{
    PathList paths;
    // Two points and an arc make sites 0 to 2, the second path sites 3 and 4. Five sites at two
    // guides each, plus the existing one, make 11, while the call returns the 2 paths.
    paths.paths.push_back(path(100, 100, {{50, 25}, {0, 100}}, true));
    paths.paths.push_back(path(0, 40, {{10, 20}, {30, 40}}));
    ConnectionSiteList sites;
    GuideValueTable guides;
    guides.Append(
        GuidePtr::Adopt(Guide::Create(GuideKindFormula, CQelStringW(u"existing"), CQelStringW(u"val 1"))));
    ASSERT_EQ(AddConnectionSitesFromPaths(sites, guides, paths), 2);
    ASSERT_EQ(sites.GetCount(), 5u);
    ASSERT_EQ(guides.GetCount(), 11u);
    struct Expected
    {
        const char16_t* name;
        const char16_t* formula;
    } expected[] = {
        {u"connsiteX0", u"*/ 50 w 100"}, {u"connsiteY0", u"*/ 25 h 100"}, // a resolution of 914400
        {u"connsiteX2", u"*/ 0 w 100"},  {u"connsiteY2", u"*/ 0 h 100"},  // the arc
        {u"connsiteX3", u"*/ 10 w 0"},   {u"connsiteY4", u"*/ 40 h 40"},  // a path of width 0
    };
    for (const Expected& e : expected) {
        const int32_t at = guides.FindIndex(0, CQelStringW(e.name));
        // A missing name gives a negative index, which must stop the test before it is cast to
        // size_t below.
        ASSERT_GE(at, 0) << std::string(e.name, e.name + 10);
        EXPECT_EQ(text(guides.GetGuide(size_t(at)).formula.text), e.formula);
        EXPECT_EQ(guides.GetGuide(size_t(at)).index, at);
        EXPECT_EQ(guides.GetGuide(size_t(at)).kind, GuideKindFormula);
    }
    EXPECT_EQ(text(guides.GetGuide(1).name), u"connsiteX0"); // appended after what was there
    // The sites follow the shape: at a size of 200 x 50 the first one lies at (100, 12.5).
    guides.SetSize({200, 50});
    const PointF first = sites.GetAt(0).GetPosition(&guides);
    EXPECT_FLOAT_EQ(first.x, 100.0f);
    EXPECT_FLOAT_EQ(first.y, 12.5f);
    EXPECT_EQ(sites.GetAt(0).GetAngle(&guides), 0.0f);

    PathList none;
    EXPECT_EQ(AddConnectionSitesFromPaths(sites, guides, none), 0);
    EXPECT_EQ(sites.GetCount(), 5u);
}

TEST(ConnectionSiteGuides, ValuesAreTruncatedAfterFloatSteps)
{
    RenderOpsResolution r(96.0f);
    PathList paths;
    paths.paths.push_back(path(96, 96, {{50, 0}}));
    ConnectionSiteList sites;
    GuideValueTable guides;
    AddConnectionSitesFromPaths(sites, guides, paths);
    // At 96 units per inch, 50 is 50 / 96 x 914400 = 476250 exactly, but the float steps fall just
    // short and the cut leaves 476249.
    EXPECT_EQ(text(guides.GetGuide(0).formula.text), u"*/ 476249 w 914400");
}

TEST(RenderOps, HueSaturationLuminance)
{
    using namespace Qel::Shape::Render;
    EXPECT_EQ(AdjustPixelHueSatLum(0x80808080u, AdjustLuminance, 2.0f), 0x80FFFFFFu); // alpha kept
    // A kind that is none of the adjustments returns the pixel unchanged.
    EXPECT_EQ(AdjustPixelHueSatLum(0x12345678u, 5, 2.0f), 0x12345678u);
    EXPECT_EQ(AdjustPixelHueSatLum(0xFFFF0000u, AdjustHue, 2.0f) & 0xFFFFFF, 0xFF0000u); // 0 stays 0: red
    EXPECT_EQ(AdjustPixelHueSatLum(0xFF00FF00u, AdjustHue, 2.0f) & 0xFFFFFF, 0x0000FFu); // 120 -> 240: blue
    // Without saturation only the lightness is left: pure red has (255 + 0) / 2 = 127.5, which
    // becomes 0x80.
    EXPECT_EQ(AdjustPixelHueSatLum(0xFFFF0000u, AdjustSaturation, 0.0f) & 0xFFFFFF, 0x808080u);

    uint32_t pixels[2] = {0xFF808080u, 0x00808080u};
    EXPECT_FALSE(AdjustPixelsHueSatLum(2, 0, pixels, AdjustLuminance, 2.0f));
    EXPECT_EQ(pixels[0], 0xFF808080u);
    EXPECT_FALSE(AdjustPixelsHueSatLum(2, 1, nullptr, AdjustLuminance, 2.0f));
    EXPECT_TRUE(AdjustPixelsHueSatLum(2, 1, pixels, AdjustLuminance, 2.0f));
    // A fully transparent pixel is adjusted too, and its alpha stays 0.
    EXPECT_EQ(pixels[1], 0x00FFFFFFu);

    auto effect = MakeSoftPortraitEffect(3, 4, 0.5f);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->Equals(SoftPortrait(3, 4, 0.5f)));
    POINT offset{5, 6};
    ClearOffset(offset);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    CachedRenderImage layer;
    layer.x = 3;
    MakeEmptyCachedRenderImage(layer);
    EXPECT_EQ(layer.x, 0);
    EXPECT_FALSE(layer.HasImage());
}

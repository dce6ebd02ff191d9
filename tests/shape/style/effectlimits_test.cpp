// Values from documents are unbounded; the render effects get limited pixels.
#include "shape/effects/imageeffect.h"
#include "shape/style/art.h"
#include "shape/style/color.h"
#include "shape/style/glow.h"
#include "shape/style/shadow.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

using namespace Qel::Shape;
using Qel::Util::Degree;

namespace {

// The parameters of a render effect of the class; a default record (and a
// failure) for another class.
template <class T>
auto ParamsOf(const std::unique_ptr<Render::ImageEffect>& effect)
{
    // The cast looks at the object's real class, so an effect of another class gives null, as does
    // an empty pointer. EXPECT records the failure and lets the test go on, which is why the next
    // line still has to cope with null.
    const T* typed = dynamic_cast<const T*>(effect.get());
    EXPECT_NE(typed, nullptr);
    // The decltype operand is never evaluated, so naming typed there is harmless even when it is
    // null. decay_t strips const and reference, so the caller gets a record by value in both
    // cases.
    return typed ? typed->GetParams() : std::decay_t<decltype(typed->GetParams())>{};
}

constexpr float kHuge = 2.0e9f; // EMU, about 210,000 pixels

} // namespace

TEST(EffectLimits, RadiiAndDistancesInPixels)
{
    // 914400 EMU make 96 pixels, so one pixel is 9525 EMU and 457200 / 9525 = 48.
    EXPECT_FLOAT_EQ(EffectRadiusToPixels(457200.0f), 48.0f);
    EXPECT_FLOAT_EQ(EffectDistanceToPixels(914400.0f), 96.0f);
    EXPECT_EQ(EffectRadiusToPixels(kHuge), kMaxEffectRadiusPixels);
    EXPECT_EQ(EffectDistanceToPixels(kHuge), kMaxEffectDistancePixels);
    EXPECT_EQ(EffectRadiusToPixels(-914400.0f), 0.0f);
    // NaN compares false with everything, so a clamp built from plain comparisons could let it
    // through; the expected result is 0.
    EXPECT_EQ(EffectDistanceToPixels(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(EffectRadiusToPixels(std::numeric_limits<float>::infinity()), kMaxEffectRadiusPixels);
}

TEST(EffectLimits, ShadowsGlowsReflectionsAndSoftEdges)
{
    OuterShadow outer(Color(), kHuge, Degree(0.0f), kHuge, true);
    auto o = outer.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_TRUE(o);
    EXPECT_EQ(ParamsOf<Render::OuterShadow>(o).blur, kMaxEffectRadiusPixels);
    EXPECT_EQ(ParamsOf<Render::OuterShadow>(o).distance, kMaxEffectDistancePixels);

    // The negative blur meets the lower limit while the distance of the same shadow meets the
    // upper one.
    InnerShadow inner(Color(), -1.0f, Degree(0.0f), kHuge);
    auto i = inner.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_TRUE(i);
    EXPECT_EQ(ParamsOf<Render::InnerShadow>(i).blur, 0.0f);
    EXPECT_EQ(ParamsOf<Render::InnerShadow>(i).distance, kMaxEffectDistancePixels);

    auto g = Glow(Color(), kHuge).CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_TRUE(g);
    EXPECT_EQ(ParamsOf<Render::Glow>(g).radius, kMaxEffectRadiusPixels);
    auto small = Glow(Color(), 101600.0f).CreateRenderEffect(nullptr, kColorOutputAsIs);
    // 101600 / 9525 = 10.6667 lies within the limits, so the radius is converted without being
    // cut.
    EXPECT_NEAR(ParamsOf<Render::Glow>(small).radius, 10.6667f, 1e-3f);

    SoftEdge edge;
    edge.SetRadius(kHuge);
    auto e = edge.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_TRUE(e);
    EXPECT_EQ(ParamsOf<Render::SoftEdge>(e).radius, kMaxEffectRadiusPixels);

    auto r = Reflection(kHuge, Degree(90.0f), kHuge, 0.5f, 0.35f, -1.0f)
                 .CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_TRUE(r);
    EXPECT_EQ(ParamsOf<Render::Reflection>(r).blur, kMaxEffectRadiusPixels);
    EXPECT_EQ(ParamsOf<Render::Reflection>(r).distance, kMaxEffectDistancePixels);
}

TEST(EffectLimits, ArtisticParameters)
{
    Art art;
    art.SetStyle(Art::kBlur);
    // The value fits uint32_t but not a signed 32-bit integer, so the limit has to be applied
    // before any narrowing.
    art.GetBag()->SetValue<uint32_t>(952, 4000000000u, 1);
    auto blur = art.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_TRUE(blur);
    EXPECT_EQ(ParamsOf<Render::Blur>(blur).first, kMaxArtParameter);

    art.SetStyle(Art::kMarker);
    art.GetBag()->SetValue<float>(947, 7.0f, 1);
    auto marker = art.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_TRUE(marker);
    // The same Art object is reused, yet first is 3 and not the huge number stored under 952 for
    // the blur.
    EXPECT_EQ(ParamsOf<Render::Marker>(marker).first, 3u); // its default
    EXPECT_EQ(ParamsOf<Render::Marker>(marker).transparency, 1.0f);
}

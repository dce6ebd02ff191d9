/*
 * Checks that shape effects survive the trip between XML and the Effects model, and that 3D
 * settings are exported with the right values. EffectRead turns an XML fragment into an Effects
 * list and EffectWrite exports a list into a fresh spPr, so the effect tests can read, look at the
 * model through Value, write, and examine the resulting elements. The 3D settings are built in
 * code and only exported. The tests share no state, but a pointer into a written tree is good only
 * while the element returned by EffectWrite is alive.
 */
#include "formats/ooxml/drawingml/shape/drawingeffect.h"
#include "foundation/memory/uniqueptr.h"
#include "ooxml/ooxmlids.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/glow.h"
#include "shape/style/scene3d.h"
#include "shape/style/shadow.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::Parse;
using Qel::Util::Degree;

namespace {

// The parsed element lives only until this helper returns, so the Effects must hold what it needs
// by itself. Leaving out an element does not make the result null: a list with nothing the model
// draws still gives an Effects whose count is 0.
std::unique_ptr<Effects> EffectRead(const std::string& children)
{
    auto list = Parse(El::a_effectLst, "<a:effectLst>" + children + "</a:effectLst>");
    return DrawingEffectListImport(list.get());
}

// Exports into a new, empty spPr, so whatever a test finds there comes from this one call.
FormatsTest::ElementPtr EffectWrite(const Effects& effects)
{
    auto spPr = FormatsTest::Make(El::p_spPr);
    DrawingEffectListExport(spPr.get(), effects, nullptr);
    return spPr;
}

// An effect of this type must be in the list, because the result of Find is dereferenced directly.
// T has to fit the key, such as float for a radius and Degree for an angle.
template <class T>
T Value(const Effects& effects, int type, LONG key)
{
    return effects.Find(type)->GetBag()->GetValue<T>(key);
}

} // namespace

TEST(DrawingEffect, EveryEffectReadsItsValuesAndWritesThemBack)
{
    const std::string children =
        "<a:fillOverlay blend=\"mult\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:fillOverlay>"
        "<a:glow rad=\"63500\"><a:srgbClr val=\"FFC000\"><a:alpha val=\"40000\"/></a:srgbClr></a:glow>"
        "<a:innerShdw blurRad=\"1000\" dist=\"2000\" dir=\"5400000\"><a:prstClr val=\"black\"/></a:innerShdw>"
        "<a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"2700000\" sx=\"90000\" sy=\"-80000\" "
        "kx=\"-1200000\" "
        "ky=\"600000\" algn=\"tl\" rotWithShape=\"0\"><a:srgbClr val=\"000000\"/></a:outerShdw>"
        "<a:reflection blurRad=\"6350\" stA=\"52000\" stPos=\"1000\" endA=\"300\" endPos=\"35000\" "
        "dist=\"100\" "
        "dir=\"5400000\" fadeDir=\"5400000\" sy=\"-100000\" algn=\"bl\" rotWithShape=\"0\"/>"
        "<a:softEdge rad=\"12700\"/>";
    std::unique_ptr<Effects> effects = EffectRead(children);
    ASSERT_TRUE(effects);
    EXPECT_EQ(effects->GetCount(), 6u);

    EXPECT_EQ((Value<float>(*effects, EffectType::Glow, EffectKey::GlowRadius)), 63500.0f);
    EXPECT_EQ((Value<float>(*effects, EffectType::OuterShadow, EffectKey::BlurRadius)), 50800.0f);
    // Angles are given in 60000ths of a degree: 2700000 / 60000 = 45.
    EXPECT_EQ((Value<Degree>(*effects, EffectType::OuterShadow, EffectKey::Direction)).Value(), 45.0f);
    // The kx of -1200000 is -20 degrees and reads as 340. The attribute comparison below still
    // expects -1200000 in the output, not 340 * 60000 = 20400000.
    EXPECT_EQ((Value<Degree>(*effects, EffectType::OuterShadow, EffectKey::SkewX)).Value(), 340.0f);
    // Percentages are given in 100000ths, so -80000 becomes -0.8, and the sign has to be kept.
    EXPECT_EQ((Value<float>(*effects, EffectType::OuterShadow, EffectKey::ScaleY)), -0.8f);
    EXPECT_EQ((Value<Render::RectAlignStyle>(*effects, EffectType::OuterShadow, EffectKey::Alignment)),
              Render::kRectAlignTopLeft);
    EXPECT_FALSE((Value<bool>(*effects, EffectType::OuterShadow, EffectKey::RotateWithShape)));
    EXPECT_EQ((Value<float>(*effects, EffectType::InnerShadow, EffectKey::Distance)), 2000.0f);
    EXPECT_EQ((Value<float>(*effects, EffectType::Reflection, EffectKey::StartAlpha)), 0.52f);
    EXPECT_EQ((Value<float>(*effects, EffectType::Reflection, EffectKey::EndPosition)), 0.35f);
    EXPECT_EQ((Value<Degree>(*effects, EffectType::Reflection, EffectKey::FadeDirection)).Value(), 90.0f);
    EXPECT_EQ((Value<float>(*effects, EffectType::SoftEdge, EffectKey::SoftEdgeRadius)), 12700.0f);
    // The blend mode has its own getter on FillOverlay. The cast is unchecked and relies on Find
    // returning the effect of the type asked for.
    EXPECT_EQ(static_cast<const FillOverlay&>(*effects->Find(EffectType::FillOverlay)).GetBlendMode(),
              Render::Blend::kMultiply);

    // Written back in the list's order with the values read.
    auto out = EffectWrite(*effects);
    const CSDObject* list = out->GetFirstChild(El::a_effectLst);
    ASSERT_TRUE(list);
    EXPECT_EQ(ChildNames(list), "fillOverlay glow innerShdw outerShdw reflection softEdge");
    // The same text is parsed again as the reference tree. Children are paired by index, which
    // only makes sense while both lists have the same order, as the name check above expects.
    auto in = Parse(El::a_effectLst, "<a:effectLst>" + children + "</a:effectLst>");
    for (size_t i = 0; i < in->GetChildCount(); ++i) {
        const CSDObject* a = in->GetChildAt(i);
        const CSDObject* b = list->GetChildAt(i);
        // One attribute list serves all six effects, because an attribute is compared only where
        // the source element has it: glow is checked for rad, reflection for stA, stPos and so on.
        for (DWORD attr :
             {At::blurRad, At::dist, At::dir, At::sx, At::sy, At::kx, At::ky, At::algn, At::rotWithShape,
              At::rad, At::stA, At::stPos, At::endA, At::endPos, At::fadeDir, At::blend})
            if (a->HasAttribute(attr)) {
                EXPECT_EQ(Attr(b, attr), Attr(a, attr)) << i << " " << attr;
            }
        EXPECT_EQ(ChildNames(b), ChildNames(a)) << i;
    }
    // The loop compares only the direct children of an effect. The alpha sits one level deeper,
    // below the glow's srgbClr, so it needs its own check.
    EXPECT_EQ(ChildNames(list->GetFirstChild(El::a_glow)->GetChildAt(0)), "alpha");
}

TEST(DrawingEffect, ShadowsAndGlowNeedAColourChildAndTheLastOneWins)
{
    // None of the four is counted: the shadows and the glow have no colour child, and a blur is
    // not an effect the model holds.
    EXPECT_EQ(EffectRead("<a:outerShdw dist=\"1\"/><a:innerShdw/><a:glow rad=\"5\"/><a:blur rad=\"3\"/>")
                  ->GetCount(),
              0u);
    // Both shadows have the same type, so the second takes the place of the first and the distance
    // read is 2, not 1.
    std::unique_ptr<Effects> two =
        EffectRead("<a:outerShdw dist=\"1\"><a:srgbClr val=\"000000\"/></a:outerShdw>"
                   "<a:outerShdw dist=\"2\"><a:srgbClr val=\"000000\"/></a:outerShdw>");
    EXPECT_EQ((Value<float>(*two, EffectType::OuterShadow, EffectKey::Distance)), 2.0f);
    // An empty list writes an empty effectLst.
    auto out = EffectWrite(Effects());
    ASSERT_TRUE(out->GetFirstChild(El::a_effectLst));
    EXPECT_EQ(out->GetFirstChild(El::a_effectLst)->GetChildCount(), 0u);

    // A shadow of the library's defaults that only got a colour writes its
    // attached scales and skews, and nothing else.
    auto shadow = OuterShadow::Create();
    shadow->SetColor(Color::FromRgb(0, 0, 0));
    Effects one;
    // Adopt takes the shadow over, so its colour has to be set before this line and the local
    // pointer is not used after it.
    one.Set(Qel::Memory::SharePtr<Effect>::Adopt(std::move(shadow)));
    auto written = EffectWrite(one);
    const CSDObject* e = written->GetFirstChild(El::a_effectLst)->GetFirstChild(El::a_outerShdw);
    // A scale of 1 is written as 100000 and a skew of 0 degrees as 0.
    EXPECT_EQ(Attr(e, At::sx) + " " + Attr(e, At::sy) + " " + Attr(e, At::kx) + " " + Attr(e, At::ky),
              "100000 100000 0 0");
    for (DWORD attr : {At::blurRad, At::dist, At::dir, At::algn, At::rotWithShape})
        EXPECT_FALSE(e->HasAttribute(attr)) << attr;
}

TEST(DrawingEffect, ThreeDValuesAreWritten)
{
    auto scene = Scene3D::Create();
    scene->SetCameraStyle(Render::CameraPerspectiveFront);
    scene->SetCameraFov(Degree(45));
    scene->SetLightRigStyle(Render::LightRigTwoPt);
    scene->SetLightRigDirection(Render::LightRigDirectionBr);
    scene->SetLightRigRotation(Degree(0), Degree(0), Degree(30));
    const float anchor[3] = {1, 2, 3}, normal[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    scene->SetBackdrop(anchor, normal, up);
    // The 3D exporters fill the element they are given, so the test makes the scene3d itself,
    // whereas the effect export adds an effectLst below the spPr.
    auto element = FormatsTest::Make(El::a_scene3d);
    DrawingScene3DExport(*scene, element.get());
    EXPECT_EQ(ChildNames(element.get()), "camera lightRig backdrop");
    const CSDObject* camera = element->GetFirstChild(El::a_camera);
    EXPECT_EQ(Attr(camera, At::prst), "perspectiveFront");
    // 45 degrees * 60000 = 2700000.
    EXPECT_EQ(Attr(camera, At::fov), "2700000");
    const CSDObject* rig = element->GetFirstChild(El::a_lightRig);
    EXPECT_EQ(Attr(rig, At::rig), "twoPt");
    EXPECT_EQ(Attr(rig, At::dir), "br");
    // The third rotation angle comes out as rev: 30 * 60000 = 1800000.
    EXPECT_EQ(Attr(rig->GetFirstChild(El::a_rot), At::rev), "1800000");
    EXPECT_EQ(Attr(element->GetFirstChild(El::a_backdrop)->GetFirstChild(El::a_anchor), At::z), "3");

    // Three different numbers, so that a mix-up of depth, extrusion height and contour width would
    // show in the attributes below.
    auto shape3d = Sp3D::Create(12700, 25400, 6350);
    shape3d->SetMaterial(Render::MaterialMetal);
    shape3d->SetBevelTop(
        Qel::Memory::UniquePtr<Bevel>::Adopt(Bevel::Create(1000, 2000, Render::BevelCircle)));
    shape3d->SetExtrusionColor(Color::FromRgb(1, 2, 3));
    auto sp3d = FormatsTest::Make(El::a_sp3d);
    DrawingSp3DExport(*shape3d, sp3d.get());
    EXPECT_EQ(Attr(sp3d.get(), At::z), "12700");
    EXPECT_EQ(Attr(sp3d.get(), At::extrusionH), "25400");
    EXPECT_EQ(Attr(sp3d.get(), At::contourW), "6350");
    EXPECT_EQ(Attr(sp3d.get(), At::prstMaterial), "metal");
    EXPECT_EQ(ChildNames(sp3d.get()), "bevelT extrusionClr");
    // The bevel's first dimension is its h, the second its w.
    const CSDObject* bevel = sp3d->GetFirstChild(El::a_bevelT);
    EXPECT_EQ(Attr(bevel, At::h), "1000");
    EXPECT_EQ(Attr(bevel, At::w), "2000");
    EXPECT_EQ(Attr(bevel, At::prst), "circle");
}

TEST(DrawingEffect, EffectsTheModelDoesNotDrawGoOutAsTheyCameInSchemaOrder)
{
    // A blur and a preset shadow around a drawn glow; a list of only a blur
    // holds no effect but still writes its blur.
    std::unique_ptr<Effects> mixed =
        EffectRead("<a:blur rad=\"38100\" grow=\"0\"/><a:glow rad=\"5\"><a:srgbClr val=\"FF0000\"/></a:glow>"
                   "<a:prstShdw prst=\"shdw3\" dist=\"1000\"><a:srgbClr val=\"000000\"/></a:prstShdw>");
    std::unique_ptr<Effects> blurOnly = EffectRead("<a:blur rad=\"38100\"/>");
    std::unique_ptr<Effects> glowOnly = EffectRead("<a:glow rad=\"5\"><a:srgbClr val=\"FF0000\"/></a:glow>");
    ASSERT_TRUE(mixed && blurOnly && glowOnly);
    // Only the glow is counted. The blur and the preset shadow travel with the list outside its
    // count, so a count of 0 does not mean that nothing will be written.
    EXPECT_EQ(mixed->GetCount(), 1u);
    EXPECT_EQ(blurOnly->GetCount(), 0u);

    auto written = EffectWrite(*mixed);
    const CSDObject* list = written->GetFirstChild(El::a_effectLst);
    EXPECT_EQ(ChildNames(list), "blur glow prstShdw");
    EXPECT_EQ(Attr(list->GetFirstChild(El::a_blur), At::rad), "38100");
    EXPECT_EQ(Attr(list->GetFirstChild(El::a_prstShdw), At::prst), "shdw3");
    EXPECT_EQ(ChildNames(EffectWrite(*blurOnly)->GetFirstChild(El::a_effectLst)), "blur");

    // Interned, lists with and without the kept effects stay apart, and copies keep them.
    using Interned = Qel::Memory::UniquePtr<Effects>;
    // Adopt empties both unique_ptrs, so from here on the lists are reached through a and b only.
    // Both hold the same red glow of radius 5, which leaves the kept blur and preset shadow as the
    // only difference between them.
    const Interned a = Interned::Adopt(std::move(mixed));
    const Interned b = Interned::Adopt(std::move(glowOnly));
    ASSERT_TRUE(a.Get() && b.Get());
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(ChildNames(EffectWrite(*b.Get())->GetFirstChild(El::a_effectLst)), "glow");
    // Copy and Clone are separate ways to duplicate a list, and each has to carry the kept
    // elements along with the glow.
    EXPECT_EQ(ChildNames(EffectWrite(*Effects::Copy(*a.Get()))->GetFirstChild(El::a_effectLst)),
              "blur glow prstShdw");
    EXPECT_EQ(ChildNames(EffectWrite(*a.Get()->Clone())->GetFirstChild(El::a_effectLst)),
              "blur glow prstShdw");
}

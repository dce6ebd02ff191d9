/*
 * Checks the 3-D formatting values of a shape: its camera and lights, its surface and bevels, and
 * the name tables for their enumerations. The values sit in property bags whose entries carry a
 * state next to the value, so several cases check both. A test builds a mutable object, changes
 * it, then reads it back or lets it act on a second object by merging or applying. Adopting an
 * object into a UniquePtr interns it, so equal values end up at one address and later changes
 * start from a clone.
 */
#include "shape/style/scene3d.h"

#include "shape/style/color.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qel::Shape;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyStateAttached;
using Qel::Property::PropertyStateDefault;
using Qel::Property::PropertyStateExplicit;

namespace {

UniquePtr<Bevel> MakeBevel(float width, float height, Render::BevelStyle style)
{
    return UniquePtr<Bevel>::Adopt(Bevel::Create(width, height, style));
}

// A source whose top bevel carries only a preset (attached state).
Sp3D PresetOnlySource(Render::BevelStyle style)
{
    Sp3D source;
    // The bag is written directly so that the state can be chosen. The 1 x 2 size is easy to
    // recognise if it ever reaches a target that should keep its own.
    source.GetProperties()->SetValue(Key3D::BevelTop, MakeBevel(1.0f, 2.0f, style), PropertyStateAttached);
    return source;
}

} // namespace

TEST(Scene3D, CreateHasFrontCameraAndThreePointRig)
{
    std::unique_ptr<Scene3D> scene = Scene3D::Create();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->GetCameraStyle(), Render::CameraOrthographicFront);
    EXPECT_EQ(scene->GetCameraLatitude().Value(), 0.0f);
    EXPECT_EQ(scene->GetCameraLongitude().Value(), 0.0f);
    EXPECT_EQ(scene->GetCameraRevolution().Value(), 0.0f);
    EXPECT_EQ(scene->GetCameraFov().Value(), 0.0f);
    EXPECT_EQ(scene->GetCameraZoom(), 1.0f);
    EXPECT_EQ(scene->GetLightRigStyle(), Render::LightRigThreePt);
    EXPECT_EQ(scene->GetLightRigDirection(), Render::LightRigDirectionT);
    EXPECT_EQ(scene->GetLightRigLatitude().Value(), 0.0f);
    // The getter answers 0 even though the bag holds no such entry, so a zero read does not prove
    // that the key is present.
    EXPECT_FALSE(scene->GetProperties()->Contains(Key3D::LightRigLatitude));
    EXPECT_TRUE(scene->IsSet(Key3D::CameraStyle));
    // Zoom reads 1 but counts as not set, because its state is the default one.
    EXPECT_FALSE(scene->IsSet(Key3D::CameraZoom));
    EXPECT_EQ(scene->GetProperties()->GetState(Key3D::CameraZoom), PropertyStateDefault);
    // Reading the backdrop anchor of a new scene throws instead of answering zero.
    EXPECT_THROW(scene->GetBackdropAnchorX(), std::out_of_range);
}

TEST(Scene3D, CameraPresetRotationLookup)
{
    const CameraRotation front = CameraPresetRotation(Render::CameraPerspectiveFront);
    EXPECT_EQ(front.latitude.Value(), 0.0f);
    EXPECT_EQ(front.longitude.Value(), 0.0f);
    EXPECT_EQ(front.revolution.Value(), 0.0f);
    EXPECT_EQ(front.fieldOfView.Value(), 45.0f);
    const CameraRotation topUp = CameraPresetRotation(19);
    EXPECT_EQ(topUp.latitude.Value(), 324.6f);
    EXPECT_EQ(topUp.revolution.Value(), 60.2f);
    const CameraRotation none = CameraPresetRotation(Render::CameraIsometricLeftUp);
    EXPECT_EQ(none.latitude.Value(), 0.0f);
    EXPECT_EQ(none.longitude.Value(), 0.0f);
    EXPECT_EQ(none.fieldOfView.Value(), 0.0f);
}

TEST(Scene3D, ValuesInternAndCompareByBag)
{
    UniquePtr<Scene3D> a = UniquePtr<Scene3D>::Adopt(Scene3D::Create());
    UniquePtr<Scene3D> b = UniquePtr<Scene3D>::Adopt(Scene3D::Create());
    EXPECT_EQ(a.Get(), b.Get());
    // Interned values are shared, so a change needs a private copy. The check on a's camera style
    // below proves that the clone did not write through.
    std::unique_ptr<Scene3D> changed = a.CloneValue();
    changed->SetCameraStyle(Render::CameraPerspectiveFront);
    EXPECT_FALSE(*changed == *a);
    // Exactly one of the two comparisons must hold. Which one is left open, as the order only has
    // to be consistent.
    EXPECT_NE(*changed < *a, *a < *changed);
    EXPECT_EQ(a->GetCameraStyle(), Render::CameraOrthographicFront);
    // A default value and the same value set explicitly are equal.
    std::unique_ptr<Scene3D> zoomed = a.CloneValue();
    zoomed->SetCameraZoom(1.0f);
    EXPECT_TRUE(*zoomed == *a);
}

TEST(Scene3D, MergeMarksDifferingKeysMixed)
{
    std::unique_ptr<Scene3D> merged = Scene3D::Create();
    std::unique_ptr<Scene3D> other = Scene3D::Create();
    other->SetLightRigStyle(Render::LightRigTwoPt);
    merged->MergeFrom(*other);
    // The two light rigs disagree, so the key turns mixed. Both scenes hold the same camera style,
    // and that key keeps its explicit state.
    EXPECT_EQ(merged->GetProperties()->GetState(Key3D::LightRigStyle), Qel::Property::PropertyStateMixed);
    EXPECT_EQ(merged->GetProperties()->GetState(Key3D::CameraStyle), PropertyStateExplicit);
}

TEST(Sp3D, CreateSetsMaterialAndLengths)
{
    std::unique_ptr<Sp3D> sp = Sp3D::Create(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->GetMaterial(), Render::MaterialWarmMatte);
    EXPECT_EQ(sp->GetProperties()->GetState(Key3D::Material), PropertyStateExplicit);
    EXPECT_EQ(sp->GetZ(), 0.0f);
    // A missing bevel is answered with an empty pointer, while a missing extrusion colour throws
    // until one is set.
    EXPECT_TRUE(sp->GetBevelTop().IsEmpty());
    EXPECT_TRUE(sp->GetBevelBottom().IsEmpty());
    EXPECT_THROW(sp->GetExtrusionColor(), std::out_of_range);
    sp->SetExtrusionColor(Color::FromRgb(1, 2, 3));
    EXPECT_EQ(sp->GetExtrusionColor(), Color::FromRgb(1, 2, 3));
}

TEST(Sp3D, ApplyPresetOnlyTopBevel)
{
    struct Case
    {
        float width;
        float height;
        float wantWidth;
        float wantHeight;
    };
    // A circle bevel of the preset's own size follows the new preset; a size of
    // its own stays.
    const Case cases[] = {{76200, 76200, 76200, 165100}, {100000, 100000, 100000, 100000}};
    for (const Case& c : cases) {
        // Source and target are rebuilt for each case because ApplyTo changes the target.
        const Sp3D source = PresetOnlySource(Render::BevelCoolSlant);
        Sp3D target;
        target.SetBevelTop(MakeBevel(c.width, c.height, Render::BevelCircle));
        source.ApplyTo(target);
        UniquePtr<Bevel> top = target.GetBevelTop();
        ASSERT_FALSE(top.IsEmpty());
        EXPECT_EQ(top->GetStyle(), Render::BevelCoolSlant);
        // In the first case 76200 x 76200 is the circle's own size, so the height moves to 165100,
        // the one of the cool slant. In the second, 100000 x 100000 was chosen by hand and only
        // the style changes. The source's 1 x 2 appears in neither.
        EXPECT_EQ(top->GetWidth(), c.wantWidth);
        EXPECT_EQ(top->GetHeight(), c.wantHeight);
        // The source entry was merely attached, yet the result in the target is explicit.
        EXPECT_EQ(target.GetProperties()->GetState(Key3D::BevelTop), PropertyStateExplicit);
    }
}

TEST(Sp3D, ApplyGivesBevelToTargetWithout)
{
    const Sp3D source = PresetOnlySource(Render::BevelCoolSlant);
    Sp3D target;
    source.ApplyTo(target);
    // With no bevel to adapt, the target takes the source's interned object itself, including its
    // 1 x 2 size.
    EXPECT_EQ(target.GetBevelTop().Get(), source.GetBevelTop().Get());
    EXPECT_EQ(target.GetProperties()->GetState(Key3D::BevelTop), PropertyStateExplicit);
}

TEST(Sp3D, ApplyTakesExplicitAndDefaultEntries)
{
    // The first length comes back as Z and the third as the contour width.
    std::unique_ptr<Sp3D> source = Sp3D::Create(5.0f, 6.0f, 7.0f);
    // Lowers the material to the default state, to show that ApplyTo copies such entries too.
    source->GetProperties()->SetValue(Key3D::Material, Render::MaterialMetal, PropertyStateDefault);
    std::unique_ptr<Sp3D> target = Sp3D::Create(0.0f, 0.0f, 0.0f);
    target->SetBevelTop(MakeBevel(1.0f, 1.0f, Render::BevelAngle));
    source->ApplyTo(*target);
    EXPECT_EQ(target->GetZ(), 5.0f);
    EXPECT_EQ(target->GetContourWidth(), 7.0f);
    EXPECT_EQ(target->GetMaterial(), Render::MaterialMetal);
    // The source has no top bevel, and an absent entry leaves the target's bevel alone.
    EXPECT_EQ(target->GetBevelTop()->GetStyle(), Render::BevelAngle);
}

TEST(Bevel, DefaultSizes)
{
    float w = 0.0f;
    float h = 0.0f;
    Bevel::GetDefaultSize(Render::BevelSoftRound, w, h);
    EXPECT_EQ(w, 50800.0f);
    EXPECT_EQ(h, 152400.0f);
    // On the first pass w and h still hold 50800 and 152400, so the checks also prove that the
    // call writes both for an unknown style.
    for (int outside : {-1, 12, 1000}) {
        Bevel::GetDefaultSize(outside, w, h);
        EXPECT_EQ(w, 76200.0f);
        EXPECT_EQ(h, 76200.0f);
    }
}

TEST(Bevel, SetStyleKeepingSizeNeedsCompleteTarget)
{
    std::unique_ptr<Bevel> source = Bevel::Create(0.0f, 0.0f, Render::BevelDivot);
    Bevel target;
    target.SetStyle(Render::BevelAngle);
    target.SetWidth(76200.0f);
    // The target has a style and a width but no height yet. An incomplete target is left as it is,
    // so the angle style stays.
    Bevel::SetStyleKeepingSize(*source->GetProperties(), target);
    EXPECT_EQ(target.GetStyle(), Render::BevelAngle);
    // A style outside the table counts as 76200 x 76200.
    target.SetStyle(static_cast<Render::BevelStyle>(40));
    target.SetHeight(76200.0f);
    // The target is now complete and its 76200 x 76200 matches the size assumed for style 40. It
    // counts as unsized by hand and gets the divot's own width of 139700, not the source's 0.
    Bevel::SetStyleKeepingSize(*source->GetProperties(), target);
    EXPECT_EQ(target.GetStyle(), Render::BevelDivot);
    EXPECT_EQ(target.GetWidth(), 139700.0f);
}

TEST(Style3DNames, TablesMatchValues)
{
    EXPECT_STREQ(Render::kCameraStyleNames.Name(Render::CameraOrthographicFront), "orthographicFront");
    EXPECT_EQ(Render::kCameraStyleNames.Find("perspectiveRight"), 61);
    EXPECT_EQ(Render::kLightRigStyleNames.Find("threePt"), Render::LightRigThreePt);
    EXPECT_EQ(Render::kLightRigDirectionNames.Find("t"), Render::LightRigDirectionT);
    EXPECT_EQ(Render::kBevelStyleNames.Find("softRound"), Render::BevelSoftRound);
    EXPECT_EQ(Render::kMaterialStyleNames.Find("softmetal"), Render::MaterialSoftMetal);
    // An unknown name gives -1 and a number outside the table gives null, so callers have to check
    // before using either result.
    EXPECT_EQ(Render::kMaterialStyleNames.Find("nothing"), -1);
    EXPECT_EQ(Render::kMaterialStyleNames.Name(15), nullptr);
}

/*
 * Supplies the preset tables for 3-D values and builds, reads and changes those values. Bevel,
 * Scene3D and Sp3D hold no settings of their own: each setter writes an entry with a state into
 * the property bag inherited from Value3D, and the getters read it back. The factories first make
 * sure that both the object and its bag exist, then fill in starting values, some of them taken
 * from the tables. Applying one Sp3D to another runs through the bag first and then treats an
 * attached top bevel separately, on a copy, because bevel handles are shared.
 */
#include "shape/style/scene3d.h"

#include "shape/style/color.h"

#include <iterator>
#include <new>

namespace Qel::Shape {

namespace Render {

namespace {

// The position of a name is its preset number: kCameraRotations refers to cameras by these
// positions, for example 46 for orthographicFront and 53 for perspectiveFront. Inserting or moving
// a name shifts the meaning of the numbers there.
const char* const kCameraNames[] = {
    "isometricBottomDown",
    "isometricBottomUp",
    "isometricLeftDown",
    "isometricLeftUp",
    "isometricOffAxis1Left",
    "isometricOffAxis1Right",
    "isometricOffAxis1Top",
    "isometricOffAxis2Left",
    "isometricOffAxis2Right",
    "isometricOffAxis2Top",
    "isometricOffAxis3Bottom",
    "isometricOffAxis3Left",
    "isometricOffAxis3Right",
    "isometricOffAxis4Bottom",
    "isometricOffAxis4Left",
    "isometricOffAxis4Right",
    "isometricRightDown",
    "isometricRightUp",
    "isometricTopDown",
    "isometricTopUp",
    "legacyObliqueBottom",
    "legacyObliqueBottomLeft",
    "legacyObliqueBottomRight",
    "legacyObliqueFront",
    "legacyObliqueLeft",
    "legacyObliqueRight",
    "legacyObliqueTop",
    "legacyObliqueTopLeft",
    "legacyObliqueTopRight",
    "legacyPerspectiveBottom",
    "legacyPerspectiveBottomLeft",
    "legacyPerspectiveBottomRight",
    "legacyPerspectiveFront",
    "legacyPerspectiveLeft",
    "legacyPerspectiveRight",
    "legacyPerspectiveTop",
    "legacyPerspectiveTopLeft",
    "legacyPerspectiveTopRight",
    "obliqueBottom",
    "obliqueBottomLeft",
    "obliqueBottomRight",
    "obliqueLeft",
    "obliqueRight",
    "obliqueTop",
    "obliqueTopLeft",
    "obliqueTopRight",
    "orthographicFront",
    "perspectiveAbove",
    "perspectiveAboveLeftFacing",
    "perspectiveAboveRightFacing",
    "perspectiveBelow",
    "perspectiveContrastingLeftFacing",
    "perspectiveContrastingRightFacing",
    "perspectiveFront",
    "perspectiveHeroicExtremeLeftFacing",
    "perspectiveHeroicExtremeRightFacing",
    "perspectiveHeroicLeftFacing",
    "perspectiveHeroicRightFacing",
    "perspectiveLeft",
    "perspectiveRelaxed",
    "perspectiveRelaxedModerately",
    "perspectiveRight",
};
// Checks the number of names only; two swapped names would still compile.
static_assert(std::size(kCameraNames) == CameraStyleCount);

const char* const kLightRigNames[] = {
    "balanced",      "brightRoom",    "chilly",        "contrasting",  "flat",         "flood",
    "freezing",      "glow",          "harsh",         "legacyFlat1",  "legacyFlat2",  "legacyFlat3",
    "legacyFlat4",   "legacyHarsh1",  "legacyHarsh2",  "legacyHarsh3", "legacyHarsh4", "legacyNormal1",
    "legacyNormal2", "legacyNormal3", "legacyNormal4", "morning",      "soft",         "sunrise",
    "sunset",        "threePt",       "twoPt",
};
static_assert(std::size(kLightRigNames) == LightRigStyleCount);

const char* const kDirectionNames[] = {"b", "bl", "br", "l", "r", "t", "tl", "tr"};
static_assert(std::size(kDirectionNames) == LightRigDirectionCount);

// kBevelSizes runs in this same order, so both arrays must change together.
const char* const kBevelNames[] = {"angle", "artDeco",  "circle",       "convex", "coolSlant", "cross",
                                   "divot", "hardEdge", "relaxedInset", "riblet", "slope",     "softRound"};
static_assert(std::size(kBevelNames) == BevelStyleCount);

// Unlike the other name arrays this one is not in alphabetical order, so a lookup cannot rely on
// sorted names.
const char* const kMaterialNames[] = {
    "matte",    "warmMatte",   "plastic",         "metal",         "dkEdge",
    "softEdge", "flat",        "legacyWireframe", "powder",        "translucentPowder",
    "clear",    "legacyMatte", "legacyMetal",     "legacyPlastic", "softmetal",
};
static_assert(std::size(kMaterialNames) == MaterialStyleCount);

} // namespace

// Each table pairs an array with its enum's count, which the assertions above tie to the real
// array length, so a walk over the count stays inside the array.
const PresetNameTable kCameraStyleNames{kCameraNames, CameraStyleCount};
const PresetNameTable kLightRigStyleNames{kLightRigNames, LightRigStyleCount};
const PresetNameTable kLightRigDirectionNames{kDirectionNames, LightRigDirectionCount};
const PresetNameTable kBevelStyleNames{kBevelNames, BevelStyleCount};
const PresetNameTable kMaterialStyleNames{kMaterialNames, MaterialStyleCount};

} // namespace Render

namespace {

using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;

// One camera preset: its number, three angles in degrees and the field of view in degrees.
struct CameraRow
{
    int32_t style;
    float latitude;
    float longitude;
    float revolution;
    float fov;
};

// The rows are in no numeric order and cover only some of the presets, so they have to be searched
// by style and not indexed. The parallel presets listed here have field of view 0, the perspective
// ones 45 or 80.
const CameraRow kCameraRotations[] = {
    {46, 0.0f, 0.0f, 0.0f, 0.0f},      {2, 35.0f, 45.0f, 0.0f, 0.0f},    {17, 35.0f, 315.0f, 0.0f, 0.0f},
    {19, 324.6f, 314.7f, 60.2f, 0.0f}, {0, 35.4f, 314.7f, 299.8f, 0.0f}, {4, 18.0f, 64.0f, 0.0f, 0.0f},
    {5, 18.0f, 334.0f, 0.0f, 0.0f},    {6, 301.0f, 306.5f, 57.6f, 0.0f}, {7, 18.0f, 26.0f, 0.0f, 0.0f},
    {8, 18.0f, 296.0f, 0.0f, 0.0f},    {9, 301.3f, 53.5f, 302.4f, 0.0f}, {53, 0.0f, 0.0f, 0.0f, 45.0f},
    {58, 0.0f, 20.0f, 0.0f, 45.0f},    {61, 0.0f, 340.0f, 0.0f, 45.0f},  {50, 20.0f, 0.0f, 0.0f, 45.0f},
    {47, 340.0f, 0.0f, 0.0f, 45.0f},   {60, 324.8f, 0.0f, 0.0f, 45.0f},  {59, 309.6f, 0.0f, 0.0f, 45.0f},
    {51, 10.4f, 43.9f, 356.4f, 45.0f}, {52, 10.4f, 316.1f, 3.6f, 45.0f}, {54, 8.1f, 34.5f, 357.1f, 80.0f},
    {55, 8.1f, 325.5f, 2.9f, 80.0f},   {44, 0.0f, 0.0f, 0.0f, 0.0f},     {45, 0.0f, 0.0f, 0.0f, 0.0f},
    {39, 0.0f, 0.0f, 0.0f, 0.0f},      {40, 0.0f, 0.0f, 0.0f, 0.0f},
};

struct BevelSize
{
    float width;
    float height;
};

// Indexed directly by bevel style. The fixed array size rejects surplus rows, but a missing row
// would compile and silently become 0 x 0.
const BevelSize kBevelSizes[Render::BevelStyleCount] = {
    {76200, 76200},   {76200, 114300}, {76200, 76200}, {76200, 76200},  {76200, 165100}, {76200, 139700},
    {139700, 139700}, {76200, 114300}, {76200, 76200}, {76200, 101600}, {76200, 76200},  {50800, 152400},
};

} // namespace

// A linear search in which the first matching row wins. Style 58 gives longitude 20 and field of
// view 45.
CameraRotation CameraPresetRotation(int32_t cameraStyle)
{
    for (const CameraRow& row : kCameraRotations)
        if (row.style == cameraStyle) return {row.latitude, row.longitude, row.revolution, row.fov};
    // An unlisted preset such as 48 ends here with four zeros. Style 46 has the same values in its
    // row, so a caller cannot tell from the result whether a preset was found.
    return {};
}

// ---- Value3D ----

Value3D::Value3D() : m_bag(Property::PropertyBag::CreateShared(false)) {}

// Clones the bag instead of sharing the pointer, so setters on the copy leave the original as it
// was. The other value must have a bag, since it is dereferenced unchecked.
Value3D::Value3D(const Value3D& other) : m_bag(other.m_bag->CloneShared()) {}

// Protected and not virtual in the class, so a derived value cannot be deleted through a Value3D
// pointer from outside.
Value3D::~Value3D() = default;

Util::Degree Value3D::GetDegreeOrZero(LONG key) const
{
    // The presence test comes first because a key may never have been stored; Scene3D::Create, for
    // one, leaves out the light rig angles.
    return m_bag->HasValue(key) ? m_bag->GetValue<Util::Degree>(key) : Util::Degree();
}

// ---- Bevel ----

std::unique_ptr<Bevel> Bevel::Create(float width, float height, Render::BevelStyle style)
{
    std::unique_ptr<Bevel> bevel(new (std::nothrow) Bevel());
    // The allocation can succeed while the bag inside is still null, so both are tested before the
    // setters dereference the bag.
    if (!bevel || !bevel->m_bag.Get()) return nullptr;
    bevel->SetWidth(width);
    bevel->SetHeight(height);
    bevel->SetStyle(style);
    return bevel;
}

void Bevel::SetStyle(Render::BevelStyle style)
{
    m_bag->SetValue(Key3D::BevelStyle, style, PropertyStateExplicit);
}

void Bevel::SetWidth(float width)
{
    m_bag->SetValue(Key3D::BevelWidth, width, PropertyStateExplicit);
}

void Bevel::SetHeight(float height)
{
    m_bag->SetValue(Key3D::BevelHeight, height, PropertyStateExplicit);
}

// Takes a plain integer and tests both ends of the range, so a negative or too large style never
// indexes the table.
void Bevel::GetDefaultSize(int32_t style, float& width, float& height)
{
    if (style >= 0 && style < Render::BevelStyleCount) {
        width = kBevelSizes[style].width;
        height = kBevelSizes[style].height;
    } else {
        width = 76200.0f;
        height = 76200.0f;
    }
}

// Example: a target with style 2 at 76200 x 76200 has that preset's default size, so source style
// 6 turns it into 139700 x 139700. At 100000 x 76200 the width differs, so only the style changes
// and both lengths stay.
void Bevel::SetStyleKeepingSize(const Property::PropertyBag& source, Bevel& target)
{
    const Property::PropertyBag& bag = *target.m_bag;
    if (!bag.HasValue(Key3D::BevelStyle) || !bag.HasValue(Key3D::BevelWidth) ||
        !bag.HasValue(Key3D::BevelHeight) || !source.HasValue(Key3D::BevelStyle))
        return;
    float oldWidth = 0.0f;
    float oldHeight = 0.0f;
    // The old default must be looked up before SetStyle below, because afterwards GetStyle returns
    // the new preset and the comparison would use the wrong row.
    GetDefaultSize(target.GetStyle(), oldWidth, oldHeight);
    const float width = target.GetWidth();
    const float height = target.GetHeight();
    const Render::BevelStyle style = source.GetValue<Render::BevelStyle>(Key3D::BevelStyle);
    target.SetStyle(style);
    // Exact float comparison works for sizes that came from the table, as its whole numbers are
    // exactly representable in a float. Both lengths must match; a size set by hand that happens
    // to equal the default counts as the default too.
    if (width == oldWidth && height == oldHeight) {
        float newWidth = 0.0f;
        float newHeight = 0.0f;
        GetDefaultSize(style, newWidth, newHeight);
        target.SetWidth(newWidth);
        target.SetHeight(newHeight);
    }
}

// ---- Scene3D ----

std::unique_ptr<Scene3D> Scene3D::Create()
{
    std::unique_ptr<Scene3D> scene(new (std::nothrow) Scene3D());
    if (!scene || !scene->m_bag.Get()) return nullptr;
    Property::PropertyBag& bag = *scene->m_bag;
    // The rotation comes from the preset table, so the stored angles agree with the camera style
    // set next.
    const CameraRotation rotation = CameraPresetRotation(Render::CameraOrthographicFront);
    bag.SetValue(Key3D::CameraStyle, Render::CameraOrthographicFront, PropertyStateExplicit);
    // The values that follow from the preset are stored as default, while the camera style and
    // light rig are explicit; a later setter call turns an entry explicit. Light rig rotation and
    // backdrop are not stored at all.
    bag.SetValue(Key3D::CameraFov, rotation.fieldOfView, PropertyStateDefault);
    bag.SetValue(Key3D::CameraZoom, 1.0f, PropertyStateDefault);
    bag.SetValue(Key3D::CameraLatitude, rotation.latitude, PropertyStateDefault);
    bag.SetValue(Key3D::CameraLongitude, rotation.longitude, PropertyStateDefault);
    bag.SetValue(Key3D::CameraRevolution, rotation.revolution, PropertyStateDefault);
    bag.SetValue(Key3D::LightRigStyle, Render::LightRigThreePt, PropertyStateExplicit);
    bag.SetValue(Key3D::LightRigDirection, Render::LightRigDirectionT, PropertyStateExplicit);
    return scene;
}

Render::CameraStyle Scene3D::GetCameraStyle() const
{
    return m_bag->GetValue<Render::CameraStyle>(Key3D::CameraStyle);
}

Render::LightRigStyle Scene3D::GetLightRigStyle() const
{
    return m_bag->GetValue<Render::LightRigStyle>(Key3D::LightRigStyle);
}

Render::LightRigDirectionStyle Scene3D::GetLightRigDirection() const
{
    return m_bag->GetValue<Render::LightRigDirectionStyle>(Key3D::LightRigDirection);
}

// Changes the style entry only. Angles and field of view keep their previous values, so a caller
// wanting those of the new preset has to set them from CameraPresetRotation.
void Scene3D::SetCameraStyle(Render::CameraStyle style)
{
    m_bag->SetValue(Key3D::CameraStyle, style, PropertyStateExplicit);
}

void Scene3D::SetCameraRotation(Util::Degree latitude, Util::Degree longitude, Util::Degree revolution)
{
    m_bag->SetValue(Key3D::CameraLatitude, latitude, PropertyStateExplicit);
    m_bag->SetValue(Key3D::CameraLongitude, longitude, PropertyStateExplicit);
    m_bag->SetValue(Key3D::CameraRevolution, revolution, PropertyStateExplicit);
}

void Scene3D::SetCameraFov(Util::Degree fov)
{
    m_bag->SetValue(Key3D::CameraFov, fov, PropertyStateExplicit);
}

void Scene3D::SetCameraZoom(float zoom)
{
    m_bag->SetValue(Key3D::CameraZoom, zoom, PropertyStateExplicit);
}

void Scene3D::SetLightRigStyle(Render::LightRigStyle style)
{
    m_bag->SetValue(Key3D::LightRigStyle, style, PropertyStateExplicit);
}

void Scene3D::SetLightRigDirection(Render::LightRigDirectionStyle direction)
{
    m_bag->SetValue(Key3D::LightRigDirection, direction, PropertyStateExplicit);
}

void Scene3D::SetLightRigRotation(Util::Degree latitude, Util::Degree longitude, Util::Degree revolution)
{
    m_bag->SetValue(Key3D::LightRigLatitude, latitude, PropertyStateExplicit);
    m_bag->SetValue(Key3D::LightRigLongitude, longitude, PropertyStateExplicit);
    m_bag->SetValue(Key3D::LightRigRevolution, revolution, PropertyStateExplicit);
}

// Each pointer must refer to at least three floats in the order x, y, z; the array sizes in the
// signature are not enforced.
void Scene3D::SetBackdrop(const float anchor[3], const float normal[3], const float up[3])
{
    for (int i = 0; i < 3; ++i) {
        // Relies on the X, Y and Z keys of each vector being consecutive: BackdropAnchorX is 1111,
        // so i = 2 writes 1113, BackdropAnchorZ. Renumbering the keys would break this.
        m_bag->SetValue(Key3D::BackdropAnchorX + i, anchor[i], PropertyStateExplicit);
        m_bag->SetValue(Key3D::BackdropNormalX + i, normal[i], PropertyStateExplicit);
        m_bag->SetValue(Key3D::BackdropUpX + i, up[i], PropertyStateExplicit);
    }
}

// ---- Sp3D ----

std::unique_ptr<Sp3D> Sp3D::Create(float z, float extrusionHeight, float contourWidth)
{
    std::unique_ptr<Sp3D> sp(new (std::nothrow) Sp3D());
    if (!sp || !sp->m_bag.Get()) return nullptr;
    sp->SetZ(z);
    sp->SetExtrusionHeight(extrusionHeight);
    sp->SetContourWidth(contourWidth);
    // The colours and both bevels stay unset, so GetBevelTop and GetBevelBottom return empty
    // handles on a new value.
    sp->SetMaterial(Render::MaterialWarmMatte);
    return sp;
}

Render::MaterialStyle Sp3D::GetMaterial() const
{
    return m_bag->GetValue<Render::MaterialStyle>(Key3D::Material);
}

// Defined here because the header only forward-declares Color.
const Color& Sp3D::GetExtrusionColor() const
{
    return m_bag->GetValue<Color>(Key3D::ExtrusionColor);
}

const Color& Sp3D::GetContourColor() const
{
    return m_bag->GetValue<Color>(Key3D::ContourColor);
}

Memory::UniquePtr<Bevel> Sp3D::GetBevel(LONG key) const
{
    // A missing bevel is a normal case and gives an empty handle, so callers test IsEmpty before
    // using the result.
    if (!m_bag->Contains(key)) return {};
    return m_bag->GetValue<Memory::UniquePtr<Bevel>>(key);
}

void Sp3D::SetMaterial(Render::MaterialStyle material)
{
    m_bag->SetValue(Key3D::Material, material, PropertyStateExplicit);
}

void Sp3D::SetExtrusionHeight(float height)
{
    m_bag->SetValue(Key3D::ExtrusionHeight, height, PropertyStateExplicit);
}

void Sp3D::SetContourWidth(float width)
{
    m_bag->SetValue(Key3D::ContourWidth, width, PropertyStateExplicit);
}

void Sp3D::SetZ(float z)
{
    m_bag->SetValue(Key3D::Z, z, PropertyStateExplicit);
}

void Sp3D::SetExtrusionColor(const Color& color)
{
    m_bag->SetValue(Key3D::ExtrusionColor, color, PropertyStateExplicit);
}

void Sp3D::SetContourColor(const Color& color)
{
    m_bag->SetValue(Key3D::ContourColor, color, PropertyStateExplicit);
}

void Sp3D::SetBevelBottom(const Memory::UniquePtr<Bevel>& bevel)
{
    m_bag->SetValue(Key3D::BevelBottom, bevel, PropertyStateExplicit);
}

void Sp3D::SetBevelTop(const Memory::UniquePtr<Bevel>& bevel)
{
    m_bag->SetValue(Key3D::BevelTop, bevel, PropertyStateExplicit);
}

void Sp3D::ApplyTo(Sp3D& target) const
{
    ApplyBagTo(*m_bag, target);
}

void Sp3D::ApplyBagTo(const Property::PropertyBag& source, Sp3D& target)
{
    // Must run before the bevel step, which reads the target's top bevel as this merge leaves it.
    target.m_bag->Apply(source, true);

    // Only an attached top bevel needs the work below; for any other state the merge above is the
    // whole result. The bottom bevel has no such step.
    if (source.GetState(Key3D::BevelTop) != Property::PropertyStateAttached) return;
    const Memory::UniquePtr<Bevel> sourceBevel = source.GetValue<Memory::UniquePtr<Bevel>>(Key3D::BevelTop);
    if (sourceBevel.IsEmpty()) return;
    const Memory::UniquePtr<Bevel> targetBevel = target.GetBevelTop();
    if (targetBevel.IsEmpty()) {
        // With no bevel to adjust, the target takes the source's handle as it is, now stored as
        // explicit.
        target.SetBevelTop(sourceBevel);
        return;
    }
    const Property::PropertyBagPtr fresh = sourceBevel->GetProperties()->CloneShared();
    // The target's bevel may be shared through its handle, so the change is made on a private
    // clone that then replaces the handle. If either clone fails, the target keeps the top bevel
    // it had.
    std::unique_ptr<Bevel> copy = targetBevel.CloneValue();
    if (!copy || fresh.IsEmpty()) return;
    Bevel::SetStyleKeepingSize(*fresh, *copy);
    // Adopt takes ownership of the clone, leaving copy empty. This runs even when
    // SetStyleKeepingSize changed nothing, for instance because the source bevel has no style.
    target.SetBevelTop(Memory::UniquePtr<Bevel>::Adopt(std::move(copy)));
}

} // namespace Qel::Shape

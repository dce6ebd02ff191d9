/*
 * Turns DrawingML effect lists, fill overlays and 3-D scene and shape elements into model objects,
 * and writes those objects back. On import a list's children are sent by type to small readers; a
 * reader that returns null adds no effect, and children of other types are carried along as kept
 * markup. On export a value goes out when the object holds it itself, so inherited values stay out
 * of the file. The effect readers store each attribute they look at, whereas the 3-D readers first
 * ask whether it is present. Reading and writing mirror each other in units, enum fallbacks and
 * the bevel's exchanged dimensions, so a change to one side needs the same change on the other.
 */
#include "formats/ooxml/drawingml/shape/drawingeffect.h"

#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/valuetable.h"
#include "ooxml/ooxmlids.h"
#include "shape/core/rectalignstyle.h"
#include "shape/core/style3d.h"
#include "shape/effects/imageeffect.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/glow.h"
#include "shape/style/scene3d.h"
#include "shape/style/shadow.h"

#include <cmath>

namespace Qel::Shape::OOXml {

namespace {

using namespace OOXML;
using Property::PropertyStateExplicit;
using Util::Degree;
namespace Key = EffectKey;

// Searched in both directions: ModelFromFile on import and FileFromModel on export. Each call
// passes its own fallback, so a mode outside these five pairs reads as overlay and is written as
// over.
constexpr ValuePair kBlendModes[] = {
    {ST_BlendMode::over, Render::Blend::kOverlay},    {ST_BlendMode::mult, Render::Blend::kMultiply},
    {ST_BlendMode::screen, Render::Blend::kScreen},   {ST_BlendMode::darken, Render::Blend::kDarken},
    {ST_BlendMode::lighten, Render::Blend::kLighten},
};

// This form of GetLong does not report whether the attribute is present, so callers store a length
// either way. Readers that must leave a missing value unset use the form with an output pointer
// instead.
float Length(const CSDObject* e, DWORD attribute)
{
    return EmuToUnits(e->GetLong(attribute));
}

// DrawingML counts angles in 60000ths of a degree, so an attribute of 5400000 stands for 90
// degrees.
Degree Angle(const CSDObject* e, DWORD attribute)
{
    return Degree(AngleToDegrees(e->GetInt(attribute)));
}

// The file holds thousandths of a percent: 50000 gives 0.5 and 100000 gives 1.0. Nothing is
// clamped, so a scale of -100000 stays -1.0 and 150000 gives 1.5.
float Fraction(const CSDObject* e, DWORD attribute)
{
    return static_cast<float>(e->GetInt(attribute)) / 100000.0f;
}

// The cast works because the model's alignment values share their numbers with ST_RectAlignment
// from tl to br; renumbering either enum breaks it. A value outside that range becomes 0 before
// the cast.
Render::RectAlignStyle Alignment(const CSDObject* e)
{
    const int v = e->GetEnum(At::algn);
    return static_cast<Render::RectAlignStyle>(v >= ST_RectAlignment::tl && v <= ST_RectAlignment::br ? v
                                                                                                      : 0);
}

// The blur, direction and distance of a shadow or reflection element, as
// own values.
void StoreShadowPlacement(OffsetEffect& effect, const CSDObject* e)
{
    effect.SetBlurRadius(Length(e, At::blurRad));
    effect.SetDirection(Angle(e, At::dir));
    effect.SetDistance(Length(e, At::dist));
}

// An element without children gives null, and the list import then adds no shadow. Only the first
// child is tried as the colour; if it is no colour element, the shadow is still returned, with the
// colour it was created with.
std::unique_ptr<Effect> ReadOuterShadow(const CSDObject* e)
{
    if (e->GetChildCount() == 0) return nullptr;
    auto shadow = OuterShadow::Create();
    if (!shadow) return nullptr;
    if (std::unique_ptr<Color> c = DrawingColorImport(e->GetChildAt(0))) shadow->SetColor(*c);
    shadow->SetAlignment(Alignment(e));
    StoreShadowPlacement(*shadow, e);
    // Negative skews are valid in the file; SkewValue restores their sign on export.
    shadow->SetSkewX(Angle(e, At::kx));
    shadow->SetSkewY(Angle(e, At::ky));
    shadow->SetRotateWithShape(e->GetBool(At::rotWithShape) != FALSE);
    shadow->SetScaleX(Fraction(e, At::sx));
    shadow->SetScaleY(Fraction(e, At::sy));
    return shadow;
}

// Follows the same child and colour rules as the outer shadow, but reads placement only: the
// element has no scale, skew, alignment or rotation attributes.
std::unique_ptr<Effect> ReadInnerShadow(const CSDObject* e)
{
    if (e->GetChildCount() == 0) return nullptr;
    auto shadow = InnerShadow::Create();
    if (!shadow) return nullptr;
    if (std::unique_ptr<Color> c = DrawingColorImport(e->GetChildAt(0))) shadow->SetColor(*c);
    StoreShadowPlacement(*shadow, e);
    return shadow;
}

// Needs a child for its colour, as the shadows do; the radius is the one attribute read.
std::unique_ptr<Effect> ReadGlow(const CSDObject* e)
{
    if (e->GetChildCount() == 0) return nullptr;
    auto glow = Glow::Create();
    if (!glow) return nullptr;
    if (std::unique_ptr<Color> c = DrawingColorImport(e->GetChildAt(0))) glow->SetColor(*c);
    glow->SetRadius(Length(e, At::rad));
    return glow;
}

// The radius is an attribute and there is no colour, so an element without children is accepted
// here. If Create fails, the null pointer is returned as it is and the caller's test drops it.
std::unique_ptr<Effect> ReadSoftEdge(const CSDObject* e)
{
    auto edge = SoftEdge::Create();
    if (edge) edge->SetRadius(Length(e, At::rad));
    return edge;
}

// A reflection has no colour of its own, so no child is required. Start and end alpha and position
// are fractions like the scales: a stA of 52000 becomes 0.52.
std::unique_ptr<Effect> ReadReflection(const CSDObject* e)
{
    auto r = Reflection::Create();
    if (!r) return nullptr;
    r->SetAlignment(Alignment(e));
    StoreShadowPlacement(*r, e);
    r->SetStartAlpha(Fraction(e, At::stA));
    r->SetStartPosition(Fraction(e, At::stPos));
    r->SetEndAlpha(Fraction(e, At::endA));
    r->SetEndPosition(Fraction(e, At::endPos));
    r->SetFadeDirection(Angle(e, At::fadeDir));
    r->SetSkewX(Angle(e, At::kx));
    r->SetSkewY(Angle(e, At::ky));
    r->SetScaleX(Fraction(e, At::sx));
    r->SetScaleY(Fraction(e, At::sy));
    r->SetRotateWithShape(e->GetBool(At::rotWithShape) != FALSE);
    return r;
}

} // namespace

// Exactly one child is accepted, and it must import as a fill; with none, several or an unreadable
// one the result is null.
std::unique_ptr<Effect> ReadFillOverlayEffect(const CSDObject* e)
{
    if (e->GetChildCount() != 1) return nullptr;
    std::unique_ptr<Brush> fill = DrawingFillImport(e->GetChildAt(0));
    // The overlay is created only once a fill exists, so the single test below covers both a
    // missing fill and a failed Create.
    auto overlay = fill ? FillOverlay::Create() : nullptr;
    if (!overlay) return nullptr;
    // Ownership of the brush passes to the overlay here; the local pointer must not be used
    // afterwards.
    overlay->SetFill(Memory::UniquePtr<Brush>::Adopt(std::move(fill)));
    overlay->SetBlendMode(static_cast<Render::Blend::Style>(
        ModelFromFile(kBlendModes, e->GetEnum(At::blend), Render::Blend::kOverlay)));
    return overlay;
}

namespace {

// ---- export ----

// What an effect holds as its own value is written; each value is read
// through the effect's accessor.
bool Own(const Effect& effect, LONG key)
{
    return effect.IsSet(Property::PropertyKey(key));
}

// A skew read from a negative angle is written back negative.
LONG SkewValue(float degrees)
{
    // Only angles from 270 up to, but not including, 360 are folded: 350 becomes -10 and is
    // written as -600000, while 45 is written unchanged as 2700000. The schema limits skews to
    // between -90 and 90 degrees, so 350 could not be written as it stands.
    return DegreesToAngle(degrees >= 270.0f && degrees < 360.0f ? degrees - 360.0f : degrees);
}

// The effect and the getter's class are separate template parameters because the getter may belong
// to a base class: a Reflection is passed with &OffsetEffect::GetDistance. With one shared
// parameter the deduction would conflict.
template <class E, class C>
void WriteLength(const E& effect, LONG key, float (C::*get)() const, CSDObject* e, DWORD attribute)
{
    if (Own(effect, key)) e->SetLong(attribute, UnitsToEmu((effect.*get)()));
}

// Writes the angle as the accessor gives it, without the folding that SkewValue applies;
// directions may run through the full circle.
template <class E, class C>
void WriteAngle(const E& effect, LONG key, Degree (C::*get)() const, CSDObject* e, DWORD attribute)
{
    if (Own(effect, key)) e->SetInt(attribute, DegreesToAngle((effect.*get)().Value()));
}

// The way back from Fraction: 0.5 is written as 50000.
template <class E, class C>
void WriteFraction(const E& effect, LONG key, float (C::*get)() const, CSDObject* e, DWORD attribute)
{
    if (Own(effect, key)) e->SetInt(attribute, FractionToPercent((effect.*get)()));
}

// The blur, distance and direction of a shadow.
void WriteShadowPlacement(const OffsetEffect& effect, CSDObject* e)
{
    WriteLength(effect, Key::BlurRadius, &OffsetEffect::GetBlurRadius, e, At::blurRad);
    WriteLength(effect, Key::Distance, &OffsetEffect::GetDistance, e, At::dist);
    WriteAngle(effect, Key::Direction, &OffsetEffect::GetDirection, e, At::dir);
}

// The scales, skews, alignment and rotation of a shadow or reflection.
void WriteScaleSkewAndAlignment(const OffsetEffect& effect, CSDObject* e)
{
    WriteFraction(effect, Key::ScaleX, &OffsetEffect::GetScaleX, e, At::sx);
    WriteFraction(effect, Key::ScaleY, &OffsetEffect::GetScaleY, e, At::sy);
    // The skews bypass WriteAngle because their value must first be folded to a negative angle
    // where needed.
    if (Own(effect, Key::SkewX)) e->SetInt(At::kx, SkewValue(effect.GetSkewX().Value()));
    if (Own(effect, Key::SkewY)) e->SetInt(At::ky, SkewValue(effect.GetSkewY().Value()));
    if (Own(effect, Key::Alignment)) {
        const Render::RectAlignStyle v = effect.GetAlignment();
        // Same range test as on import, here falling back to tl, so no number outside the schema's
        // list reaches the enum attribute.
        e->SetEnum(At::algn,
                   v >= ST_RectAlignment::tl && v <= ST_RectAlignment::br ? v : ST_RectAlignment::tl);
    }
    if (Own(effect, Key::RotateWithShape)) e->SetBool(At::rotWithShape, effect.GetRotateWithShape());
}

// ---- 3-D ----

const char* NameOr(const Render::PresetNameTable& table, int value, const char* fallback)
{
    // A value the table does not list has no name; the fallback keeps the attribute valid, which
    // matters because the schema requires the camera's prst and the light rig's rig and dir.
    const char* name = table.Name(value);
    return name ? name : fallback;
}

// Takes the key of the latitude and reaches the longitude and revolution as latitude + 1 and
// latitude + 2, so the three keys must stay consecutive in that order. The latitude decides
// whether a:rot is written at all; the other two are added when set.
void WriteSphere(const Scene3D& scene, LONG latitude, CSDObject* parent)
{
    if (!scene.IsSet(latitude)) return;
    CSDObject* rot = parent->SetChild(El::a_rot);
    if (!rot) return;
    const Property::PropertyBagPtr& bag = scene.GetProperties();
    rot->SetInt(At::lat, DegreesToAngle(bag->GetValue<Degree>(latitude).Value()));
    if (scene.IsSet(latitude + 1))
        rot->SetInt(At::lon, DegreesToAngle(bag->GetValue<Degree>(latitude + 1).Value()));
    if (scene.IsSet(latitude + 2))
        rot->SetInt(At::rev, DegreesToAngle(bag->GetValue<Degree>(latitude + 2).Value()));
}

// Writes three lengths (the first always, the others when set) into x, y, z
// or dx, dy, dz.
void WriteTriple(const Scene3D& scene, LONG first, CSDObject* e, const DWORD (&attributes)[3],
                 bool firstAlways)
{
    // The three keys must be consecutive, as they are reached by first + i. Contains is tested
    // besides IsSet because GetValue reads the bag directly, and with firstAlways the first key
    // gets here without an IsSet test.
    const Property::PropertyBagPtr& bag = scene.GetProperties();
    for (int i = 0; i < 3; ++i)
        if ((i == 0 && firstAlways) || scene.IsSet(first + i))
            if (bag->Contains(first + i))
                e->SetLong(attributes[i], UnitsToEmu(bag->GetValue<float>(first + i)));
}

// False means that the element could not be created, and the caller then stops. An empty bevel
// counts as success and leaves an element without attributes.
bool WriteBevel(const Memory::UniquePtr<Bevel>& bevel, CSDObject* e)
{
    if (!e) return false;
    if (bevel.IsEmpty()) return true;
    // The second dimension is the bevel's w, the first its h.
    if (bevel->IsSet(Key3D::BevelHeight)) e->SetLong(At::w, UnitsToEmu(bevel->GetHeight()));
    if (bevel->IsSet(Key3D::BevelWidth)) e->SetLong(At::h, UnitsToEmu(bevel->GetWidth()));
    if (bevel->IsSet(Key3D::BevelStyle))
        e->SetAttributeText(At::prst, NameOr(Render::kBevelStyleNames, bevel->GetStyle(), "relaxedInset"));
    return true;
}

} // namespace

// A null list gives an empty effect list rather than null; null is returned only when
// Effects::Create fails. This differs from the 3-D imports below, which answer null for a null
// element.
std::unique_ptr<Effects> DrawingEffectListImport(const CSDObject* list)
{
    std::unique_ptr<Effects> effects = Effects::Create();
    if (!effects || !list) return effects;
    for (const CSDObject* child : list->GetChildList()) {
        std::unique_ptr<Effect> effect;
        switch (child->GetType()) {
        case El::a_outerShdw:
            effect = ReadOuterShadow(child);
            break;
        case El::a_innerShdw:
            effect = ReadInnerShadow(child);
            break;
        case El::a_glow:
            effect = ReadGlow(child);
            break;
        case El::a_softEdge:
            effect = ReadSoftEdge(child);
            break;
        case El::a_reflection:
            effect = ReadReflection(child);
            break;
        case El::a_fillOverlay:
            effect = ReadFillOverlayEffect(child);
            break;
        default:
            break;
        }
        // A null effect, from the default branch or from a reader that found too little, is passed
        // over and the loop goes on with the next child.
        if (effect) effects->Set(Memory::SharePtr<Effect>::Adopt(std::move(effect)));
    }
    // The effects the model does not draw (blur, preset shadows) and the
    // list's extensions go out as they came.
    auto kept = std::make_unique<KeptElements>();
    // These types must match the cases of the switch above. A type handled there but missing here
    // would be written twice on export, once from the model and once from the kept markup; one
    // listed here without a case would be lost.
    kept->KeepOtherChildren(list, {El::a_outerShdw, El::a_innerShdw, El::a_glow, El::a_softEdge,
                                   El::a_reflection, El::a_fillOverlay});
    effects->SetKeptMarkup(KeptElements::Share(std::move(kept), list->GetPart()));
    return effects;
}

void DrawingEffectListExport(CSDObject* parent, const Effects& effects, PictureExportContext* context)
{
    // The list element is created even when there are no effects: in DrawingML an empty
    // a:effectLst says that the object has none, while a missing one lets effects be inherited.
    CSDObject* list = parent ? parent->SetChild(El::a_effectLst) : nullptr;
    if (!list) return;
    // Comes before the count test so that a list holding nothing but kept elements still writes
    // them.
    WriteKeptElements(effects.GetKeptMarkup(), list);
    if (effects.GetCount() == 0) return;
    // From here on each kind is looked up by its type, in the order the schema gives the children
    // of a:effectLst, and yields at most one element. The static_casts that follow rely on Find
    // returning an effect of the type asked for.
    if (auto e = effects.Find(EffectType::FillOverlay); !e.IsEmpty())
        WriteFillOverlayEffect(*e, list->SetChild(El::a_fillOverlay), context);
    if (auto e = effects.Find(EffectType::Glow); !e.IsEmpty()) {
        const auto& glow = static_cast<const Glow&>(*e);
        if (CSDObject* x = list->SetChild(El::a_glow)) {
            WriteLength(glow, Key::GlowRadius, &Glow::GetRadius, x, At::rad);
            // A colour the glow does not hold itself is left out, like any other inherited value;
            // the same test guards both shadow colours.
            if (Own(glow, Key::GlowColor)) DrawingColorExport(glow.GetColor(), x);
        }
    }
    if (auto e = effects.Find(EffectType::InnerShadow); !e.IsEmpty()) {
        const auto& shadow = static_cast<const InnerShadow&>(*e);
        if (CSDObject* x = list->SetChild(El::a_innerShdw)) {
            WriteShadowPlacement(shadow, x);
            if (Own(shadow, Key::ShadowColor)) DrawingColorExport(shadow.GetColor(), x);
        }
    }
    if (auto e = effects.Find(EffectType::OuterShadow); !e.IsEmpty()) {
        const auto& shadow = static_cast<const OuterShadow&>(*e);
        if (CSDObject* x = list->SetChild(El::a_outerShdw)) {
            WriteShadowPlacement(shadow, x);
            WriteScaleSkewAndAlignment(shadow, x);
            if (Own(shadow, Key::ShadowColor)) DrawingColorExport(shadow.GetColor(), x);
        }
    }
    if (auto e = effects.Find(EffectType::Reflection); !e.IsEmpty()) {
        const auto& r = static_cast<const Reflection&>(*e);
        if (CSDObject* x = list->SetChild(El::a_reflection)) {
            // Blur, distance and direction are the values WriteShadowPlacement handles, but here
            // the start and end values come between them, following the schema's attribute order.
            WriteLength(r, Key::BlurRadius, &OffsetEffect::GetBlurRadius, x, At::blurRad);
            WriteFraction(r, Key::StartAlpha, &Reflection::GetStartAlpha, x, At::stA);
            WriteFraction(r, Key::StartPosition, &Reflection::GetStartPosition, x, At::stPos);
            WriteFraction(r, Key::EndAlpha, &Reflection::GetEndAlpha, x, At::endA);
            WriteFraction(r, Key::EndPosition, &Reflection::GetEndPosition, x, At::endPos);
            WriteLength(r, Key::Distance, &OffsetEffect::GetDistance, x, At::dist);
            WriteAngle(r, Key::Direction, &OffsetEffect::GetDirection, x, At::dir);
            WriteAngle(r, Key::FadeDirection, &Reflection::GetFadeDirection, x, At::fadeDir);
            WriteScaleSkewAndAlignment(r, x);
        }
    }
    if (auto e = effects.Find(EffectType::SoftEdge); !e.IsEmpty()) {
        const auto& edge = static_cast<const SoftEdge&>(*e);
        if (CSDObject* x = list->SetChild(El::a_softEdge))
            WriteLength(edge, Key::SoftEdgeRadius, &SoftEdge::GetRadius, x, At::rad);
    }
}

void WriteFillOverlayEffect(const Effect& effect, CSDObject* e, PictureExportContext* context)
{
    // Accepts a null element, so a caller can pass the result of SetChild untested. The type test
    // is what makes the static_cast below valid.
    if (!e || effect.GetType() != EffectType::FillOverlay) return;
    const auto& overlay = static_cast<const FillOverlay&>(effect);
    if (Own(effect, Key::BlendMode))
        e->SetEnum(At::blend, FileFromModel(kBlendModes, overlay.GetBlendMode(), ST_BlendMode::over));
    const Memory::UniquePtr<Brush> fill = overlay.GetFill();
    if (!fill.IsEmpty()) DrawingFillExport(*fill, e, context);
}

namespace {

// A preset's value by name; false for a name the table does not list.
bool PresetOf(const CSDObject* e, DWORD attribute, const Render::PresetNameTable& table, int* value)
{
    // On false the output is left untouched, so callers can reuse one variable for several
    // presets. A missing attribute and an unknown name are treated alike.
    const char* name = e->GetAttributeText(attribute);
    const int found = name ? table.Find(name) : -1;
    if (found < 0) return false;
    *value = found;
    return true;
}

// A rotation (a:rot) as three angles; false without one.
bool ReadSphere(const CSDObject* parent, Degree* angles)
{
    // The array must have room for three angles, filled as latitude, longitude and revolution;
    // without a:rot it is not touched, so callers use it only on true.
    const CSDObject* rot = parent->GetFirstChild(El::a_rot);
    if (!rot) return false;
    angles[0] = Angle(rot, At::lat);
    angles[1] = Angle(rot, At::lon);
    angles[2] = Angle(rot, At::rev);
    return true;
}

// Attributes that are absent leave the bevel's property unset, and WriteBevel then omits them
// again.
std::unique_ptr<Bevel> ReadBevel(const CSDObject* e)
{
    auto bevel = std::make_unique<Bevel>();
    // The element's w is the bevel's height, its h the width (as written).
    LONGLONG length = 0;
    // With w="76200" and h="50800" the 76200 becomes the height and the 50800 the width.
    // WriteBevel puts the height back into w, so the file's values survive a round trip only while
    // both sides keep this exchange.
    if (e->GetLong(At::w, &length)) bevel->SetHeight(EmuToUnits(length));
    if (e->GetLong(At::h, &length)) bevel->SetWidth(EmuToUnits(length));
    int style = 0;
    if (PresetOf(e, At::prst, Render::kBevelStyleNames, &style))
        bevel->SetStyle(static_cast<Render::BevelStyle>(style));
    return bevel;
}

} // namespace

std::unique_ptr<Scene3D> DrawingScene3DImport(const CSDObject* scene3d)
{
    if (!scene3d) return nullptr;
    auto scene = std::make_unique<Scene3D>();
    int value = 0;
    Degree angles[3];
    if (const CSDObject* camera = scene3d->GetFirstChild(El::a_camera)) {
        // An unlisted preset name leaves the style unset. The export writes a camera only when its
        // style is set, so the field of view, zoom and rotation read below depend on it to be
        // written.
        if (PresetOf(camera, At::prst, Render::kCameraStyleNames, &value))
            scene->SetCameraStyle(static_cast<Render::CameraStyle>(value));
        LONG number = 0;
        if (camera->GetInt(At::fov, &number)) scene->SetCameraFov(Degree(AngleToDegrees(number)));
        if (camera->GetInt(At::zoom, &number)) scene->SetCameraZoom(static_cast<float>(number) / 100000.0f);
        if (ReadSphere(camera, angles)) scene->SetCameraRotation(angles[0], angles[1], angles[2]);
    }
    if (const CSDObject* rig = scene3d->GetFirstChild(El::a_lightRig)) {
        if (PresetOf(rig, At::rig, Render::kLightRigStyleNames, &value))
            scene->SetLightRigStyle(static_cast<Render::LightRigStyle>(value));
        if (PresetOf(rig, At::dir, Render::kLightRigDirectionNames, &value))
            scene->SetLightRigDirection(static_cast<Render::LightRigDirectionStyle>(value));
        if (ReadSphere(rig, angles)) scene->SetLightRigRotation(angles[0], angles[1], angles[2]);
    }
    // Once the element exists, all nine coordinates are stored, from the file or from the
    // defaults.
    if (const CSDObject* backdrop = scene3d->GetFirstChild(El::a_backdrop)) {
        // A backdrop without a direction faces the viewer, upright.
        float anchor[3] = {0.0f, 0.0f, 0.0f}, normal[3] = {0.0f, 0.0f, 1.0f}, up[3] = {0.0f, 1.0f, 0.0f};
        // Replaces only the coordinates that are present: an a:up with nothing but dx keeps 1 for
        // y and 0 for z. A missing child leaves its whole triple at the default.
        const auto read = [&](DWORD type, const DWORD(&attributes)[3], float* out) {
            if (const CSDObject* e = backdrop->GetFirstChild(type))
                for (int i = 0; i < 3; ++i)
                    if (LONGLONG v = 0; e->GetLong(attributes[i], &v)) out[i] = EmuToUnits(v);
        };
        read(El::a_anchor, {At::x, At::y, At::z}, anchor);
        read(El::a_norm, {At::dx, At::dy, At::dz}, normal);
        read(El::a_up, {At::dx, At::dy, At::dz}, up);
        scene->SetBackdrop(anchor, normal, up);
    }
    return scene;
}

std::unique_ptr<Sp3D> DrawingSp3DImport(const CSDObject* sp3d)
{
    if (!sp3d) return nullptr;
    auto shape3d = std::make_unique<Sp3D>();
    LONGLONG length = 0;
    if (sp3d->GetLong(At::z, &length)) shape3d->SetZ(EmuToUnits(length));
    if (sp3d->GetLong(At::extrusionH, &length)) shape3d->SetExtrusionHeight(EmuToUnits(length));
    if (sp3d->GetLong(At::contourW, &length)) shape3d->SetContourWidth(EmuToUnits(length));
    int material = 0;
    if (PresetOf(sp3d, At::prstMaterial, Render::kMaterialStyleNames, &material))
        shape3d->SetMaterial(static_cast<Render::MaterialStyle>(material));
    // The element's presence counts by itself: a bevel without attributes still sets an empty
    // Bevel object, and is written back as an element without attributes.
    if (const CSDObject* e = sp3d->GetFirstChild(El::a_bevelT))
        shape3d->SetBevelTop(Memory::UniquePtr<Bevel>::Adopt(ReadBevel(e)));
    if (const CSDObject* e = sp3d->GetFirstChild(El::a_bevelB))
        shape3d->SetBevelBottom(Memory::UniquePtr<Bevel>::Adopt(ReadBevel(e)));
    // The colour is the first child of the wrapper element. If no colour can be read from it, the
    // property stays unset and the export writes no a:extrusionClr.
    if (const CSDObject* e = sp3d->GetFirstChild(El::a_extrusionClr))
        if (std::unique_ptr<Color> color = DrawingColorImport(e->GetChildAt(0)))
            shape3d->SetExtrusionColor(*color);
    if (const CSDObject* e = sp3d->GetFirstChild(El::a_contourClr))
        if (std::unique_ptr<Color> color = DrawingColorImport(e->GetChildAt(0)))
            shape3d->SetContourColor(*color);
    return shape3d;
}

void DrawingScene3DExport(const Scene3D& scene, CSDObject* scene3d)
{
    if (!scene3d) return;
    const Property::PropertyBagPtr& bag = scene.GetProperties();
    // The style governs the whole element, because the schema requires prst on a:camera; the other
    // camera values are written only inside this branch. The light rig below works the same way
    // with its rig attribute.
    if (scene.IsSet(Key3D::CameraStyle)) {
        if (CSDObject* camera = scene3d->SetChild(El::a_camera)) {
            camera->SetAttributeText(
                At::prst, NameOr(Render::kCameraStyleNames, scene.GetCameraStyle(), "legacyObliqueTopLeft"));
            if (scene.IsSet(Key3D::CameraFov))
                camera->SetInt(At::fov, DegreesToAngle(scene.GetCameraFov().Value()));
            if (scene.IsSet(Key3D::CameraZoom))
                camera->SetInt(At::zoom, FractionToPercent(scene.GetCameraZoom()));
            WriteSphere(scene, Key3D::CameraLatitude, camera);
        }
    }
    if (scene.IsSet(Key3D::LightRigStyle)) {
        if (CSDObject* rig = scene3d->SetChild(El::a_lightRig)) {
            rig->SetAttributeText(
                At::rig, NameOr(Render::kLightRigStyleNames, scene.GetLightRigStyle(), "legacyFlat1"));
            if (scene.IsSet(Key3D::LightRigDirection))
                rig->SetAttributeText(
                    At::dir, NameOr(Render::kLightRigDirectionNames, scene.GetLightRigDirection(), "tl"));
            WriteSphere(scene, Key3D::LightRigLatitude, rig);
        }
    }
    // The anchor's x stands for the whole backdrop, since SetBackdrop receives all nine
    // coordinates together. The anchor's x is written without a further IsSet test, while the
    // other coordinates are tested one by one.
    if (scene.IsSet(Key3D::BackdropAnchorX) && bag->Contains(Key3D::BackdropAnchorX)) {
        CSDObject* backdrop = scene3d->SetChild(El::a_backdrop);
        if (!backdrop) return;
        if (CSDObject* anchor = backdrop->SetChild(El::a_anchor))
            WriteTriple(scene, Key3D::BackdropAnchorX, anchor, {At::x, At::y, At::z}, true);
        if (CSDObject* norm = backdrop->SetChild(El::a_norm))
            WriteTriple(scene, Key3D::BackdropNormalX, norm, {At::dx, At::dy, At::dz}, false);
        if (CSDObject* up = backdrop->SetChild(El::a_up))
            WriteTriple(scene, Key3D::BackdropUpX, up, {At::dx, At::dy, At::dz}, false);
    }
}

void DrawingSp3DExport(const Sp3D& shape3d, CSDObject* sp3d)
{
    if (!sp3d) return;
    // The attributes are written before any child element, so they are in place even if a child
    // cannot be created and the function returns early.
    if (shape3d.IsSet(Key3D::ExtrusionHeight))
        sp3d->SetLong(At::extrusionH, UnitsToEmu(shape3d.GetExtrusionHeight()));
    if (shape3d.IsSet(Key3D::ContourWidth))
        sp3d->SetLong(At::contourW, UnitsToEmu(shape3d.GetContourWidth()));
    if (shape3d.IsSet(Key3D::Material))
        sp3d->SetAttributeText(At::prstMaterial,
                               NameOr(Render::kMaterialStyleNames, shape3d.GetMaterial(), "legacyMatte"));
    if (shape3d.IsSet(Key3D::Z)) sp3d->SetLong(At::z, UnitsToEmu(shape3d.GetZ()));
    // A bevel or extrusion colour that cannot be made ends the element.
    if (shape3d.IsSet(Key3D::BevelTop) && !WriteBevel(shape3d.GetBevelTop(), sp3d->SetChild(El::a_bevelT)))
        return;
    if (shape3d.IsSet(Key3D::BevelBottom) &&
        !WriteBevel(shape3d.GetBevelBottom(), sp3d->SetChild(El::a_bevelB)))
        return;
    if (shape3d.IsSet(Key3D::ExtrusionColor)) {
        CSDObject* e = sp3d->SetChild(El::a_extrusionClr);
        if (!e) return;
        DrawingColorExport(shape3d.GetExtrusionColor(), e);
    }
    // Nothing follows this colour, so a failed SetChild needs no early return as it does for the
    // extrusion colour.
    if (shape3d.IsSet(Key3D::ContourColor))
        if (CSDObject* e = sp3d->SetChild(El::a_contourClr)) DrawingColorExport(shape3d.GetContourColor(), e);
}

} // namespace Qel::Shape::OOXml

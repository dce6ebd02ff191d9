/*
 * Builds picture effects whose settings live in a property bag, and turns that bag into one image
 * effect for drawing. A new object gets a default for each key; MakeStyle then overwrites the
 * style, the chosen parameters and, where given, the transparency with explicit values. The
 * numeric keys tie the steps together: the same number picks the default, the stored type and the
 * argument of the render effect. Export and import pass the bag through a nested slot.
 * CreateRenderEffect reads the values back and gives nothing when the style is out of range or a
 * needed value is absent.
 */
#include "shape/style/art.h"

#include "foundation/string/qelstring.h"
#include "shape/core/colorbytes.h"
#include "shape/core/degree.h"
#include "shape/core/shapeenvironment.h"
#include "shape/effects/imageeffect.h"
#include "shape/effects/renderops.h"
#include "shape/render/surface.h"
#include "shape/style/arttexture.h"
#include "shape/style/renderconverters.h"

#include <new>

namespace Qel::Shape {

using Property::PropertyBagPtr;
using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;
using Util::Degree;
namespace Key = EffectKey;

namespace {

// Defaults of the style parameters 948 to 968; the angles 960 and 965 are
// degrees.
constexpr uint32_t kParameterDefaults[] = {
    3,  // 948 marker
    2,  // 949 paint brush
    5,  // 950 glow diffused
    40, // 951
    10, // 952 blur
    4,  // 953 patchwork
    2,  // 954
    40, // 955 film grain
    34, // 956 texturizer
    3,  // 957 photocopy
    3,  // 958 glow edges
    10, // 959 motional moment
    45, // 960 (angle)
    10, // 961 aging printout
    6,  // 962 watercolor
    50, // 963
    10, // 964 afterimage
    45, // 965 (angle)
    2,  // 966 sketch
    5,  // 967 soft portrait
    10, // 968
};

// Decides the stored type of a parameter: Degree for these two keys, uint32_t for the others. The
// writers and CreateRenderEffect all have to ask here, because a typed read must name the type the
// value was stored with.
bool IsAngleKey(LONG key)
{
    return key == 960 || key == 965;
}

// Gives an empty pointer instead of throwing when the effect's own memory cannot be allocated;
// CreateRenderEffect passes that on as "no effect". The arguments arrive by value and go to the
// constructor as lvalues, so a move-only argument would not compile.
template <class T, class... Args>
std::unique_ptr<Render::ImageEffect> ArtMake(Args... args)
{
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow) T(args...));
}

} // namespace

// Writing each key with the default state lets the getters find a value in a fresh object, while
// values set later by a factory remain distinguishable as explicit.
Art::Art()
{
    m_bag->SetValue<Style>(Key::ArtStyle, kNone, PropertyStateDefault);
    m_bag->SetValue<float>(Key::ArtTransparency, 0.0f, PropertyStateDefault);
    for (LONG key = Key::ArtFirstParameter; key <= Key::ArtLastParameter; ++key) {
        // The table is indexed by distance from the first key: 960 - 948 = 12 picks entry 12,
        // which is 45 and is stored as 45 degrees. The table needs one entry per key, in key
        // order, or this reads the wrong entry or past the end.
        uint32_t value = kParameterDefaults[key - Key::ArtFirstParameter];
        if (IsAngleKey(key))
            m_bag->SetValue<Degree>(key, Degree(static_cast<float>(value)), PropertyStateDefault);
        else
            m_bag->SetValue<uint32_t>(key, value, PropertyStateDefault);
    }
}

// The nothrow form covers only the memory of the object itself; an exception thrown inside the
// constructor still reaches the caller.
std::unique_ptr<Art> Art::Create()
{
    return std::unique_ptr<Art>(new (std::nothrow) Art());
}

namespace {

// One parameter of a style factory: a key and its value (angles in degrees).
struct ArtValue
{
    LONG key;
    double value; // holds every 32-bit parameter exactly
};

// Starts from a full set of defaults and overwrites only what the style needs, so the parameters
// of the other styles keep their default state. A null transparency leaves the constructor's 0 in
// place, also in default state. Returns null if the object could not be allocated.
std::unique_ptr<Art> MakeStyle(Art::Style style, std::initializer_list<ArtValue> values,
                               const float* transparency)
{
    std::unique_ptr<Art> art = Art::Create();
    if (!art) return nullptr;
    const PropertyBagPtr& bag = art->GetBag();
    art->SetStyle(style);
    if (transparency) bag->SetValue<float>(Key::ArtTransparency, *transparency, PropertyStateExplicit);
    // The key, not the caller, selects the stored type. For a motional moment of 10 at 30 degrees,
    // 959 is stored as the integer 10 and 960 as a Degree of 30.
    for (const ArtValue& v : values) {
        if (IsAngleKey(v.key))
            bag->SetValue<Degree>(v.key, Degree(static_cast<float>(v.value)), PropertyStateExplicit);
        else
            bag->SetValue<uint32_t>(v.key, static_cast<uint32_t>(v.value), PropertyStateExplicit);
    }
    return art;
}

// Converts through a return because a non-constant uint32_t inside the braces of an ArtValue would
// be a narrowing conversion to double, which does not compile.
double Value(uint32_t v)
{
    return v;
}

// There is no range check: the key must lie within 948 to 968.
uint32_t DefaultOf(LONG key)
{
    return kParameterDefaults[key - Key::ArtFirstParameter];
}

} // namespace

std::unique_ptr<Art> Art::CreateMarker(uint32_t size, float transparency)
{
    return MakeStyle(kMarker, {{948, Value(size)}}, &transparency);
}

std::unique_ptr<Art> Art::CreatePaintBrush(uint32_t size, float transparency)
{
    return MakeStyle(kPaintBrush, {{949, Value(size)}}, &transparency);
}

std::unique_ptr<Art> Art::CreateGlowDiffused(uint32_t first, uint32_t second, float transparency)
{
    return MakeStyle(kGlowDiffused, {{950, Value(first)}, {951, Value(second)}}, &transparency);
}

// Blur takes no transparency, so the null pointer keeps that key at its default state instead of
// marking it explicit.
std::unique_ptr<Art> Art::CreateBlur(uint32_t radius)
{
    return MakeStyle(kBlur, {{952, Value(radius)}}, nullptr);
}

std::unique_ptr<Art> Art::CreatePatchwork(uint32_t first, uint32_t second, float transparency)
{
    return MakeStyle(kPatchwork, {{953, Value(first)}, {954, Value(second)}}, &transparency);
}

std::unique_ptr<Art> Art::CreateFilmGrain(uint32_t grain, float transparency)
{
    return MakeStyle(kFilmGrain, {{955, Value(grain)}}, &transparency);
}

std::unique_ptr<Art> Art::CreateTexturizer(uint32_t scaling, float transparency)
{
    return MakeStyle(kTexturizer, {{956, Value(scaling)}}, &transparency);
}

std::unique_ptr<Art> Art::CreatePhotocopy(uint32_t detail, float transparency)
{
    return MakeStyle(kPhotocopy, {{957, Value(detail)}}, &transparency);
}

std::unique_ptr<Art> Art::CreateGlowEdges(uint32_t smoothness, float transparency)
{
    return MakeStyle(kGlowEdges, {{958, Value(smoothness)}}, &transparency);
}

// The angle skips Value because it is already a floating-point number of degrees; MakeStyle turns
// it back into a Degree.
std::unique_ptr<Art> Art::CreateMotionalMoment(uint32_t amount, Degree angle, float transparency)
{
    return MakeStyle(kMotionalMoment, {{959, Value(amount)}, {960, angle.Value()}}, &transparency);
}

std::unique_ptr<Art> Art::CreateAgingPrintout(uint32_t amount, float transparency)
{
    return MakeStyle(kAgingPrintout, {{961, Value(amount)}}, &transparency);
}

std::unique_ptr<Art> Art::CreateWatercolor(uint32_t first, uint32_t second, float transparency)
{
    return MakeStyle(kWatercolor, {{962, Value(first)}, {963, Value(second)}}, &transparency);
}

std::unique_ptr<Art> Art::CreateAfterimage(uint32_t amount, Degree angle, float transparency)
{
    return MakeStyle(kAfterimage, {{964, Value(amount)}, {965, angle.Value()}}, &transparency);
}

std::unique_ptr<Art> Art::CreateSketch(uint32_t pressure, float transparency)
{
    return MakeStyle(kSketch, {{966, Value(pressure)}}, &transparency);
}

std::unique_ptr<Art> Art::CreateSoftPortrait(uint32_t first, uint32_t second, float transparency)
{
    return MakeStyle(kSoftPortrait, {{967, Value(first)}, {968, Value(second)}}, &transparency);
}

// Goes through the public factories so that the style's own parameters become explicit even though
// they equal the defaults. Style 4, for example, sets 953 to 4 and 954 to 2 explicitly, while 955
// stays at 40 with the default state.
std::unique_ptr<Art> Art::CreateForStyle(int32_t style)
{
    const float none = 0.0f;
    switch (style) {
    case kMarker:
        return CreateMarker(DefaultOf(948), none);
    case kPaintBrush:
        return CreatePaintBrush(DefaultOf(949), none);
    case kGlowDiffused:
        return CreateGlowDiffused(DefaultOf(950), DefaultOf(951), none);
    case kBlur:
        return CreateBlur(DefaultOf(952));
    case kPatchwork:
        return CreatePatchwork(DefaultOf(953), DefaultOf(954), none);
    case kFilmGrain:
        return CreateFilmGrain(DefaultOf(955), none);
    case kTexturizer:
        return CreateTexturizer(DefaultOf(956), none);
    case kPhotocopy:
        return CreatePhotocopy(DefaultOf(957), none);
    case kGlowEdges:
        return CreateGlowEdges(DefaultOf(958), none);
    case kMotionalMoment:
        return CreateMotionalMoment(DefaultOf(959), Degree(static_cast<float>(DefaultOf(960))), none);
    case kAgingPrintout:
        return CreateAgingPrintout(DefaultOf(961), none);
    case kWatercolor:
        return CreateWatercolor(DefaultOf(962), DefaultOf(963), none);
    case kAfterimage:
        return CreateAfterimage(DefaultOf(964), Degree(static_cast<float>(DefaultOf(965))), none);
    case kSketch:
        return CreateSketch(DefaultOf(966), none);
    case kSoftPortrait:
        return CreateSoftPortrait(DefaultOf(967), DefaultOf(968), none);
    // kNone ends here too, so its style value keeps the default state rather than becoming
    // explicit.
    default:
        return Create();
    }
}

float Art::GetTransparency() const
{
    return m_bag->GetValue<float>(Key::ArtTransparency);
}

// Reads the stored number as it is; the cap at kMaxArtParameter is applied only when the render
// effect is built.
uint32_t Art::GetParameter(LONG key) const
{
    return m_bag->GetValue<uint32_t>(key);
}

Degree Art::GetAngle(LONG key) const
{
    return m_bag->GetValue<Degree>(key);
}

Art::Style Art::GetStyle() const
{
    return m_bag->GetValue<Style>(Key::ArtStyle);
}

// Changes only the style key and does not check the range; CreateRenderEffect rejects values
// outside kMarker to kSoftPortrait.
void Art::SetStyle(Style style)
{
    m_bag->SetValue<Style>(Key::ArtStyle, style, PropertyStateExplicit);
}

std::unique_ptr<Effect> Art::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) Art(*this));
}

// The merged flag is set on the copy, which then goes into the target's slot as one nested bag.
// Exports of several objects into the same target therefore meet in MergeValue instead of
// overwriting each other here.
void Art::ExportProperties(const PropertyBagPtr& target) const
{
    PropertyBagPtr copy = m_bag->CloneShared();
    copy->SetMerged(true);
    target->MergeValue(Key::ArtSlot, copy, PropertyStateExplicit);
}

// A missing nested bag, or one without a style value, leaves this object unchanged; parameters are
// not imported on their own.
void Art::ImportProperties(const PropertyBagPtr& source)
{
    PropertyBagPtr nested = NestedBag(source, Key::ArtSlot);
    if (!nested.IsEmpty() && nested->HasValue(Key::ArtStyle)) m_bag->Apply(*nested, true);
}

// Validates the style first, then fetches just the parameters that style needs, so a missing
// parameter of another style does no harm. An empty result means no effect: unsuitable style,
// absent value or failed allocation.
std::unique_ptr<Render::ImageEffect> Art::CreateRenderEffect(const ColorContext*, ColorOutputMode) const
{
    // FindValue gives a pointer that is tested for null, so an absent key leads to an empty result
    // here, where the getters would throw.
    const Style* style = FindValue<Style>(Key::ArtStyle);
    const float* transparency = FindValue<float>(Key::ArtTransparency);
    if (!style || *style < kMarker || *style > kSoftPortrait || !transparency) return nullptr;

    // Parameters in the order the style's effect takes them; angles as whole
    // degrees.
    bool missing = false;
    // Reports a missing value through the captured flag, because its return value goes straight
    // into a constructor's argument list. The 0 returned then is only a filler, and the effect
    // built with it is discarded at the end. The cast drops the fraction of an angle: 30.9 degrees
    // becomes 30.
    auto param = [&](LONG key) -> uint32_t {
        if (IsAngleKey(key)) {
            const Degree* angle = FindValue<Degree>(key);
            if (angle) return static_cast<uint32_t>(angle->Value());
        } else if (const uint32_t* value = FindValue<uint32_t>(key)) {
            // Larger values are cut to the maximum for drawing only; the bag keeps the number that
            // was set.
            return *value < kMaxArtParameter ? *value : kMaxArtParameter;
        }
        missing = true;
        return 0;
    };
    // Limited once here for all styles, since the factories store the transparency without
    // checking it.
    const float t = Render::Clamp01(*transparency);
    std::unique_ptr<Render::ImageEffect> effect;
    switch (*style) {
    case kMarker:
        effect = ArtMake<Render::Marker>(param(948), t);
        break;
    case kPaintBrush:
        effect = ArtMake<Render::PaintBrush>(param(949), t);
        break;
    // With the defaults this builds GlowDiffused(5, 40, t): the order of the arguments is the
    // order of the keys.
    case kGlowDiffused:
        effect = ArtMake<Render::GlowDiffused>(param(950), param(951), t);
        break;
    case kBlur:
        effect = ArtMake<Render::Blur>(param(952));
        break;
    case kPatchwork:
        effect = ArtMake<Render::Patchwork>(param(953), param(954), t);
        break;
    case kFilmGrain:
        effect = ArtMake<Render::FilmGrain>(param(955), t);
        break;
    case kTexturizer: {
        // The texture is the program's canvas picture; without it, none.
        const std::u16string path = TexturizerTexturePath(ShapeEnvironment::Instance()->GetResourceFolder());
        // The picture is loaded even if this parameter turns out to be missing; the check after
        // the switch then drops the whole effect.
        const uint32_t p = param(956);
        effect = ArtMake<Render::Texturizer>(p, t, Render::LoadImageFile(CQelStringW(path.c_str())));
        break;
    }
    case kPhotocopy:
        effect = ArtMake<Render::Photocopy>(param(957), t);
        break;
    case kGlowEdges:
        effect = ArtMake<Render::GlowEdges>(param(958), t);
        break;
    case kMotionalMoment:
        effect = ArtMake<Render::MotionalMoment>(param(959), param(960), t);
        break;
    case kAgingPrintout:
        effect = ArtMake<Render::AgingPrintout>(param(961), t);
        break;
    case kWatercolor:
        effect = ArtMake<Render::Watercolor>(param(962), param(963), t);
        break;
    case kAfterimage:
        effect = ArtMake<Render::Afterimage>(param(964), param(965), t);
        break;
    case kSketch:
        effect = ArtMake<Render::Sketch>(param(966), t);
        break;
    // This style is built by a function that takes signed integers, hence the casts, and not by a
    // constructor through ArtMake.
    case kSoftPortrait:
        effect = Render::MakeSoftPortraitEffect(int32_t(param(967)), int32_t(param(968)), t);
        break;
    default:
        break;
    }
    // The explicit move is needed: inside a conditional expression the local pointer would not be
    // moved implicitly, and a unique_ptr cannot be copied.
    return missing ? nullptr : std::move(effect);
}

} // namespace Qel::Shape

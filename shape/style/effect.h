// Qel::Shape::Effect: the visual effects of forms and picture fills (glow,
// shadows, reflection, soft edge and the picture effects). An effect keeps its
// parameters in a property bag, exports them under its slot key into export
// bags and imports edited bags back, and makes the raster effect that the
// render passes apply. Effects are values: once in an interned effect list
// they are read only, and changes go through clones.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/property/propertybag.h"
#include "shape/core/coloroutputmode.h"
#include "shape/render/rendercolor.h"

#include <memory>
#include <utility>
#include <vector>

namespace Qel::Shape {

class Color;
class ColorContext;

namespace Render {
class ImageEffect;
} // namespace Render

// Effect type ids.
namespace EffectType {
constexpr int32_t BiLevel = 1000;
constexpr int32_t ColorChange = 1001;
constexpr int32_t Duotone = 1002;
constexpr int32_t Grayscale = 1003;
constexpr int32_t Luminance = 1004;
constexpr int32_t FillOverlay = 1005;
constexpr int32_t InnerShadow = 1006;
constexpr int32_t Art = 1007;
constexpr int32_t AlphaModFix = 2001;
constexpr int32_t SoftEdge = 2003;
constexpr int32_t Glow = 3001;
constexpr int32_t OuterShadow = 3002;
constexpr int32_t Reflection = 3003;
} // namespace EffectType

// Property keys of the effect family.
namespace EffectKey {
// Slot keys of export bags: each holds one effect's parameters as a nested bag.
constexpr LONG AlphaModFixSlot = 800;
constexpr LONG BiLevelSlot = 801;
constexpr LONG ColorChangeSlot = 802;
constexpr LONG DuotoneSlot = 803;
constexpr LONG GrayscaleSlot = 804;
constexpr LONG LuminanceSlot = 805;
constexpr LONG FillOverlaySlot = 806;
constexpr LONG ArtSlot = 807;
constexpr LONG ShadowSlot = 900; // outer or inner shadow, told apart by ShadowIsInner
constexpr LONG GlowSlot = 901;
constexpr LONG SoftEdgeSlot = 902;
constexpr LONG ReflectionSlot = 903;
// Requests of picture-effect import bags.
constexpr LONG RemoveBiLevel = 808;
constexpr LONG RemoveGrayscale = 809;
constexpr LONG ResetLuminance = 810;
constexpr LONG RemoveDuotone = 811;
constexpr LONG RemoveArt = 812;
// Requests of form import bags (presence counts).
constexpr LONG RemoveInnerShadow = 904;
constexpr LONG RemoveOuterShadow = 905;
constexpr LONG RemoveGlow = 906;
constexpr LONG RemoveReflection = 907;
constexpr LONG RemoveSoftEdge = 908;
constexpr LONG RemoveFillOverlay = 909;
constexpr LONG QuickGlowColor = 911;
constexpr LONG QuickShadowColor = 912;
// Parameters.
constexpr LONG AlphaAmount = 913;
constexpr LONG Threshold = 914;
constexpr LONG ColorFrom = 915;
constexpr LONG ColorTo = 916;
constexpr LONG UseAlpha = 917;
constexpr LONG DuotoneColor1 = 918;
constexpr LONG DuotoneColor2 = 919;
constexpr LONG Brightness = 920;
constexpr LONG Contrast = 921;
constexpr LONG OverlayFill = 922;
constexpr LONG BlendMode = 923;
constexpr LONG OverlayOpacity = 924;
constexpr LONG ShadowColor = 925;
constexpr LONG ShadowAlpha = 926;
constexpr LONG BlurRadius = 927;
constexpr LONG Direction = 928;
constexpr LONG Distance = 929;
constexpr LONG Alignment = 930;
constexpr LONG SkewX = 931;
constexpr LONG SkewY = 932;
constexpr LONG ScaleX = 933;
constexpr LONG ScaleY = 934;
constexpr LONG RotateWithShape = 935;
constexpr LONG ShadowIsInner = 936;
constexpr LONG GlowColor = 937;
constexpr LONG GlowAlpha = 938;
constexpr LONG GlowRadius = 939;
constexpr LONG SoftEdgeRadius = 940;
constexpr LONG StartAlpha = 941;
constexpr LONG StartPosition = 942;
constexpr LONG EndAlpha = 943;
constexpr LONG EndPosition = 944;
constexpr LONG FadeDirection = 945;
constexpr LONG ArtStyle = 946;
constexpr LONG ArtTransparency = 947;
constexpr LONG ArtFirstParameter = 948;
constexpr LONG ArtLastParameter = 968;
} // namespace EffectKey

class Effect
{
public:
    virtual ~Effect();

    // The same class and equal bags.
    virtual bool Equals(const Effect& other) const;
    bool NotEquals(const Effect& other) const { return !Equals(other); }
    // Classes by class name, then the bags.
    virtual bool Less(const Effect& other) const;
    virtual int32_t GetType() const = 0;
    // A clone whose colours had the placeholder colour replaced by the colour.
    [[nodiscard]] virtual std::unique_ptr<Effect> CloneWithPlaceholderColor(const Color& color) const;
    // A deep copy; null when memory runs out.
    [[nodiscard]] virtual std::unique_ptr<Effect> Clone() const = 0;
    // Merges the effect under its slot key into the target bag.
    virtual void ExportProperties(const Property::PropertyBagPtr& target) const = 0;
    // Applies the nested bag under the effect's slot key of the source.
    virtual void ImportProperties(const Property::PropertyBagPtr& source) = 0;
    // The raster effect to apply, or empty when the effect has nothing to draw
    // (or lacks a parameter it needs). The context may be null: colours are then
    // opaque black.
    [[nodiscard]] virtual std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const = 0;
    // Replaces each colour by its resolved sRGB value (state 1).
    virtual void ResolveColors(const ColorContext* context);
    // The key holds state 1 or 5.
    bool IsSet(const Property::PropertyKey& key) const;
    // The bag holds a value, of any state, under every one of the keys: the
    // getters of those keys answer (a render effect that lacks one of its
    // keys is not made).
    bool HasValues(std::initializer_list<LONG> keys) const;

    const Property::PropertyBagPtr& GetBag() const { return m_bag; }

    // The nested bag under the slot key when the source has a value there;
    // an empty handle otherwise.
    static Property::PropertyBagPtr NestedBag(const Property::PropertyBagPtr& source, LONG slotKey);

protected:
    Effect();
    Effect(const Effect& other);
    Effect& operator=(const Effect&) = delete;

    // The three export forms: the bag as it is; the bag with its colour split
    // into a colour without alpha and an alpha key; a deep copy (Art).
    void ExportWhole(const Property::PropertyBagPtr& target, LONG slotKey) const;
    void ExportWithSplitColor(const Property::PropertyBagPtr& target, LONG slotKey, LONG colorKey,
                              LONG alphaKey) const;
    // Applies a nested bag whose colour (with its split alpha) comes in joined
    // and whose keys in 'stashed' are left to the caller.
    void ImportWithSplitColor(const Property::PropertyBagPtr& nested, LONG colorKey, LONG alphaKey,
                              std::initializer_list<LONG> stashed);

    template <class T>
    const T* FindValue(LONG key) const
    {
        return m_bag->HasValue(key) ? &m_bag->GetValue<T>(key) : nullptr;
    }

    // Resolves the colour under the key for drawing: opaque black without a
    // context; false when the context is given but the colour is missing.
    bool ResolveColorKey(LONG key, const ColorContext* context, ColorOutputMode outputMode,
                         Render::ResolvedColor& out) const;

    Property::PropertyBagPtr m_bag;
};

// Takes keys out of a bag for the time of a scope and puts them back.
class PropertyStash
{
public:
    explicit PropertyStash(const Property::PropertyBagPtr& bag);
    ~PropertyStash();
    PropertyStash(const PropertyStash&) = delete;
    PropertyStash& operator=(const PropertyStash&) = delete;

    // Removes the key's property and records it (an empty record when the key
    // was missing).
    void Take(const Property::PropertyKey& key);

private:
    Property::PropertyBagPtr m_bag;
    std::vector<std::pair<Property::PropertyKey, Memory::SharePtr<Property::Property>>> m_records;
};

// The effect type id that an entry of an export bag stands for, or 0.
int32_t KeyToEffectType(const Property::PropertyBagPtr& source, const Property::PropertyKey& key);
// A new effect of the type with its defaults; empty for any other id.
[[nodiscard]] Memory::SharePtr<Effect> CreateDefaultEffect(int32_t type);

// Effect lengths (EMU) in 96-dpi pixels: value x 96 / the engine's resolution.
float EffectLengthToPixels(float length);

// The limits of what a document can ask of the raster effects: radii (blur,
// glow, soft edge) and offset distances in pixels, and the artistic effects'
// style parameters. Far above what editors offer; they keep a hostile value
// from making an effect work on a huge area.
constexpr float kMaxEffectRadiusPixels = 500.0f;
constexpr float kMaxEffectDistancePixels = 2000.0f;
constexpr uint32_t kMaxArtParameter = 100;
// A radius or a distance in pixels, limited to [0, the maximum] (NaN gives 0).
float EffectRadiusToPixels(float length);
float EffectDistanceToPixels(float length);

} // namespace Qel::Shape

// Lines, shape effects, effect containers, shape styles and whole shape
// formats as action parameter sets. The gallery commands write effects into
// sets; the formatting operations read sets back into the property bags
// the shape library imports. Colours, fills and rectangles inside the sets
// use the forms of the colour and brush converters.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/property/propertybag.h"
#include "platform/base/wintypes.h"

#include <memory>

class CQelParameterSet;
struct IQelParameterSet;

namespace Qel::Shape {

class Effect;
class Style;

namespace ParameterSet {

constexpr DWORD ShadowSetId = 0x8014;
constexpr DWORD GlowSetId = 0x8015;
constexpr DWORD SoftEdgeSetId = 0x8016;
constexpr DWORD ReflectionSetId = 0x8017;

class PenConverter
{
public:
    virtual ~PenConverter() = default;
    // Writes the pen bag's items into the set (never the miter limit); false
    // only when the bag's fill gives no brush set.
    virtual bool ToParameterSet(const CQelParameterSet& set, const Property::PropertyBagPtr& bag);
    // Empties the bag, then fills it from the set; always true.
    virtual bool FromParameterSet(const Property::PropertyBagPtr& bag, const CQelParameterSet& set);
};

} // namespace ParameterSet

// Effect bags (the nested bag of an effect's slot) to and from their sets.
IQelParameterSet* ShadowToParameterSet(const Property::PropertyBagPtr& bag);
IQelParameterSet* ReflectionToParameterSet(const Property::PropertyBagPtr& bag);
IQelParameterSet* GlowToParameterSet(const Property::PropertyBagPtr& bag);
IQelParameterSet* SoftEdgeToParameterSet(const Property::PropertyBagPtr& bag);
Property::PropertyBagPtr ShadowFromParameterSet(const CQelParameterSet& set);
Property::PropertyBagPtr ReflectionFromParameterSet(const CQelParameterSet& set);
Property::PropertyBagPtr GlowFromParameterSet(const CQelParameterSet& set);
Property::PropertyBagPtr SoftEdgeFromParameterSet(const CQelParameterSet& set);

// Effects to sets (an empty set of the effect's id for a null effect) and
// sets to effects (empty when the set makes none).
IQelParameterSet* ShadowEffectToParameterSet(const Effect* effect);
IQelParameterSet* ReflectionEffectToParameterSet(const Effect* effect);
IQelParameterSet* GlowEffectToParameterSet(const Effect* effect);
IQelParameterSet* SoftEdgeEffectToParameterSet(const Effect* effect);
Memory::SharePtr<Effect> ShadowEffectFromParameterSet(const CQelParameterSet& set);
Memory::SharePtr<Effect> ReflectionEffectFromParameterSet(const CQelParameterSet& set);
Memory::SharePtr<Effect> GlowEffectFromParameterSet(const CQelParameterSet& set);
Memory::SharePtr<Effect> SoftEdgeEffectFromParameterSet(const CQelParameterSet& set);

// The effect bag of a container set: effects to set and removal markers.
Property::PropertyBagPtr EffectsFromParameterSet(const CQelParameterSet& set);
// A style whose references come from the set's pairs (null where a pair is
// incomplete or its colour does not convert).
[[nodiscard]] std::unique_ptr<Style> StyleFromParameterSet(const CQelParameterSet& set);
// Fill, line, effects, locks and placement of a form from a shape format
// set, into the form bag. A part that cannot be read, or a colour anywhere
// in the set that does not convert, fails the whole conversion: the result
// is false and the bag is left as it was.
bool ShapeFormatFromParameterSet(Property::PropertyBag& form, const CQelParameterSet& set);
bool FormFlagsFromParameterSet(const CQelParameterSet& set, Property::PropertyBag& bag);
bool TransformFromParameterSet(const CQelParameterSet& set, Property::PropertyBag& bag);

} // namespace Qel::Shape

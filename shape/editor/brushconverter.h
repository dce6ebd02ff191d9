// Colours and fills as action parameter sets: the form in which commands,
// pickers and the text model exchange them with the shape library. A colour
// is a colour set (0x800C) with its modifiers; a fill is a brush set (0x8004)
// holding one nested set per fill kind, built from the brush's exported
// property bag. Alphas travel as transparency (1 - alpha).
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "foundation/property/propertybag.h"
#include "foundation/type/uncopyable.h"
#include "platform/base/wintypes.h"

#include <functional>
#include <memory>
#include <string>

class CQelParameterSet;
struct IQelParameterSet;

namespace Qel::Shape {

class Brush;
class Color;

namespace ParameterSet {

// What fetches a picture a fill names by a web address ("http://"): false
// when nothing may or could be fetched. The program registers the fetcher
// of web pictures, which fetches only where the user's settings allow web
// pictures, within its time and size limits; without one nothing is
// fetched and the picture stays its address.
using BrushPictureFetcher = std::function<bool(const std::string& url, std::string& bytes)>;
void SetBrushPictureFetcher(BrushPictureFetcher fetcher);

// Set ids.
constexpr DWORD BrushSetId = 0x8004;
constexpr DWORD SolidSetId = 0x8007;
constexpr DWORD GradientSetId = 0x8008;
constexpr DWORD GradientStopSetId = 0x8009;
constexpr DWORD HatchSetId = 0x800A;
constexpr DWORD ImageSetId = 0x800B;
constexpr DWORD ColorSetId = 0x800C;
constexpr DWORD ColorModifierSetId = 0x800D;
constexpr DWORD OffsetRectSetId = 0x8018;

// Converts one fill kind between its export bag and its nested set.
class BrushConverterBase : Type::Uncopyable
{
public:
    virtual ~BrushConverterBase() = default;
    // The item of the brush set that holds this kind's set.
    virtual DWORD GetItemId() const = 0;
    // A new set of the kind (one reference), null when none can be made.
    virtual IQelParameterSet* ToParameterSet(const Property::PropertyBagPtr& bag) const = 0;
    // A new bag whose key 626 holds the fill type and whose other keys come
    // from the set.
    virtual Property::PropertyBagPtr FromParameterSet(const CQelParameterSet& set) const = 0;
};

class SolidBrushConverter final : public BrushConverterBase
{
public:
    DWORD GetItemId() const override { return 0xA003; }
    IQelParameterSet* ToParameterSet(const Property::PropertyBagPtr& bag) const override;
    Property::PropertyBagPtr FromParameterSet(const CQelParameterSet& set) const override;
};

class GradientBrushConverter final : public BrushConverterBase
{
public:
    DWORD GetItemId() const override { return 0xA004; }
    IQelParameterSet* ToParameterSet(const Property::PropertyBagPtr& bag) const override;
    Property::PropertyBagPtr FromParameterSet(const CQelParameterSet& set) const override;
};

class HatchBrushConverter final : public BrushConverterBase
{
public:
    DWORD GetItemId() const override { return 0xA005; }
    IQelParameterSet* ToParameterSet(const Property::PropertyBagPtr& bag) const override;
    Property::PropertyBagPtr FromParameterSet(const CQelParameterSet& set) const override;
};

// Picture fills. A picture travels by its path (origin 1); the read side
// never fetches a picture named by a web address: such a path becomes a
// linked source that is not downloaded. The program has no texture library,
// so origin 0 (a library texture) reads as an empty picture.
class ImageBrushConverter final : public BrushConverterBase
{
public:
    DWORD GetItemId() const override { return 0xA006; }
    IQelParameterSet* ToParameterSet(const Property::PropertyBagPtr& bag) const override;
    Property::PropertyBagPtr FromParameterSet(const CQelParameterSet& set) const override;
};

} // namespace ParameterSet

// Writes the colour into the holder's set (which keeps its set id): the kind
// (0xA004), its values and, when the colour has a modifier list, the array
// 0xA012. FALSE for an empty holder or a kind above 6.
bool ColorToParameterSet(const Color& color, const CQelParameterSet& set);
// Replaces the colour by the one the set describes; FALSE (colour untouched)
// for an empty holder, a missing kind or a missing value of the kind.
bool ColorFromParameterSet(const CQelParameterSet& set, Color& color);

// The converter of a fill type (1 solid, 2 gradient, 3 picture, 4 hatch);
// null for the others.
[[nodiscard]] std::unique_ptr<ParameterSet::BrushConverterBase> CreateBrushConverter(int32_t fillType);

// A new brush set (one reference) for an export bag, or for a brush.
IQelParameterSet* BrushBagToParameterSet(const Property::PropertyBagPtr& bag);
IQelParameterSet* BrushToParameterSet(const Brush& brush);
// The gradient or hatch set alone of a brush of that kind; null otherwise.
IQelParameterSet* GradientBrushToParameterSet(const Brush& brush);
IQelParameterSet* HatchBrushToParameterSet(const Brush& brush);
// The export bag a brush set describes (possibly empty).
Property::PropertyBagPtr ParameterSetToBrushBag(const CQelParameterSet& set);
// An interned brush of the set's fill type with its properties; empty when
// the set names no fill type.
[[nodiscard]] Memory::UniquePtr<Brush> CreateBrushFromParameterSet(const CQelParameterSet& set);

} // namespace Qel::Shape

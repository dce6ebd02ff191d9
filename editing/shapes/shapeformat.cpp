// Restyling the selected forms from parameter sets: one format kind per call
// (fills, lines, effects, styles, geometry, locks, connector types), each
// change one undo step over the range of the selected forms.
#include "document/pages/baseslide.h"
#include "editing/services/markeredits.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapeopframe.h"
#include "formats/marker/markersite.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/property/propertybag.h"
#include "foundation/ui/messagebox.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/editor/brushconverter.h"
#include "shape/editor/effectconverter.h"
#include "shape/editor/rangeoperations.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/form/connection.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/form/handlersupport.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effect.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/style.h"

namespace ZorShapeFormat {

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
using Qel::Property::PropertyStateAttached;
using Qel::Property::PropertyStateExplicit;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;

// Parameter items of the format kinds.
constexpr DWORD kShapeFormat = 0x4000;
constexpr DWORD kFillColor = 0x4001;
constexpr DWORD kPicturePath = 0x4002;
constexpr DWORD kPictureEmbed = 0x4003;
constexpr DWORD kTextureIndex = 0x4004;
constexpr DWORD kBrush = 0x4005;
constexpr DWORD kLineColor = 0x4006;
constexpr DWORD kLineWidth = 0x4007;
constexpr DWORD kDash = 0x4008;
constexpr DWORD kHeadArrow = 0x4009;
constexpr DWORD kHeadArrowSize = 0x400A;
constexpr DWORD kTailArrow = 0x400B;
constexpr DWORD kTailArrowSize = 0x400C;
constexpr DWORD kRemoveEffect = 0x400D;
constexpr DWORD kEffectChoice = 0x400E;
constexpr DWORD kShadowColor = 0x400F;
constexpr DWORD kGlowColor = 0x4010;
constexpr DWORD kStyle = 0x4011;
constexpr DWORD kPreset = 0x4012;
constexpr DWORD kAspectLock = 0x4013;
constexpr DWORD kConnectorType = 0x4014;

// The sets of the effect choice, in the order they are looked at.
constexpr DWORD kChoiceShadow = 0xA009;
constexpr DWORD kChoiceReflection = 0xA00C;
constexpr DWORD kChoiceSoftEdge = 0xA00B;
constexpr DWORD kChoiceGlow = 0xA00A;

// Messages of a picture fill that cannot be made.
constexpr UINT kPictureNotLoaded = 26060;
constexpr UINT kPictureTooLarge = 26059;

// What the kind functions share for one call. The pointers are borrowed: FormatShapes fills them
// in, and theme is checked there before any kind runs, so the functions below pass it on without
// testing it.
struct Context
{
    IZorMarker* marker = nullptr;
    ZorShapeFrame::Target target;
    Qel::Shape::Theme* theme = nullptr;
    CQelParameterSet* parameters = nullptr;

    // Callers dereference parameters only after this has returned true, because the pointer itself
    // may be null. A new kind must keep that order: Has first, then ParamGetInt, ParamGetFloat or
    // ParamGetString on *parameters.
    bool Has(DWORD item) const { return parameters && *parameters && (*parameters)->HasItem(item); }
    CQelParameterSet Sub(DWORD item) const
    {
        // The set stays empty when the item is missing, and the outcome of the read is dropped, so
        // callers test the returned set instead of an error code.
        CQelParameterSet sub;
        if (Has(item)) (void)ParamGetSubSet(*parameters, item, sub);
        return sub;
    }
};

PropertyBagPtr NewBag()
{
    return PropertyBag::CreateShared(true);
}

// A form bag with one nested bag under the key.
PropertyBagPtr FormBagWith(LONG key, const PropertyBagPtr& nested)
{
    PropertyBagPtr bag = NewBag();
    bag->SetValue<PropertyBagPtr>(key, nested, PropertyStateAttached);
    return bag;
}

// The selection's property bag as the site describes it.
PropertyBagPtr SelectionProperties(IZorMarker* marker)
{
    // Without a marker the bag handle stays empty. Arrowheads tests for that before it looks
    // inside the bag.
    SharePtr<PropertyBag> bag;
    if (marker) marker->GetSiteProperties(bag);
    return bag;
}

// The colour of a colour set; sRGB black when the set does not convert.
Qel::Shape::Color ReadColor(const CQelParameterSet& set)
{
    Qel::Shape::Color color;
    if (set) Qel::Shape::ColorFromParameterSet(set, color);
    return color;
}

// A bag kind: the range's state is kept, the form bag imported into every
// form and the step recorded.
void ApplyFormBag(const Context& c, PropertyBag& bag, int kind, UINT description)
{
    // The result has to be made before the bag is applied. It holds the state that undo goes back
    // to; made after the import, it would hold the new look instead.
    SharePtr<Qel::Shape::Api::FormResult> result = SharePtr<Qel::Shape::Api::FormResult>::Adopt(
        Qel::Shape::Api::MakeFormResult(c.target.range, 0x110, 0, false, FormHandles()));
    Qel::Shape::Api::ApplyPropertiesToForms(c.target.range, bag, c.theme);
    ZorShapeFrame::Record(c.target, kind, description, result);
}

// The fill step of kinds 1, 3 and 4: nothing for a null brush.
void ApplyFill(const Context& c, const Qel::Shape::Brush* brush)
{
    // The brush factories may give nothing, and their callers pass that on unchecked. Returning
    // here leaves the forms alone and records no step.
    if (!brush) return;
    PropertyBagPtr fill = NewBag();
    brush->ExportProperties(fill);
    // The same record kind and text as the plain colour of kind 2, so all the fill changes look
    // alike in the undo list.
    ApplyFormBag(c, *FormBagWith(Qel::Shape::FormBagKey::Fill, fill), 16, 13006);
}

PropertyBagPtr SolidFillBag(const Qel::Shape::Color& color)
{
    // Used both as a form's fill (kind 2) and, nested one level deeper, as the fill of a line
    // (kind 6). The type goes in along with the colour, so a form that had a picture or empty fill
    // becomes solid and does not just carry an unused colour.
    PropertyBagPtr fill = NewBag();
    fill->SetValue<Qel::Shape::Brush::Type>(Qel::Shape::BrushKey::Type, Qel::Shape::Brush::kSolid,
                                            PropertyStateExplicit);
    fill->SetValue<Qel::Shape::Color>(Qel::Shape::BrushKey::SolidColor, color, PropertyStateExplicit);
    return fill;
}

// A line bag that turns the line on.
PropertyBagPtr LineBag()
{
    // Starts the bags for width, dash and arrowheads, so that setting one of them on a form whose
    // line is off also makes the line show. Kinds 5 and 6 start from a plain bag and leave this
    // switch out.
    PropertyBagPtr line = NewBag();
    line->SetValue<bool>(Qel::Shape::PenKey::TurnOn, true, PropertyStateAttached);
    return line;
}

// Kind 3: the picture of the path as an image fill. 0 when the fill was
// made or the kind ended silently; 5 or 14 after the message when the
// picture cannot be used.
int PictureFill(const Context& c)
{
    Qel::Shape::Render::ImageSourcePtr source;
    // A texture index wins over a path: when both items are present the path is not read, and no
    // message can appear.
    if (c.Has(kTextureIndex)) {
        source =
            Qel::Shape::ShapeUIEngine::Instance()->GetTextureImage(ParamGetInt(*c.parameters, kTextureIndex));
    } else {
        // A path counts only together with the embed item. With either one missing the kind ends
        // with 0, with no message and no undo step.
        if (!c.Has(kPicturePath) || !c.Has(kPictureEmbed)) return 0;
        const WCHAR* path = ParamGetString(*c.parameters, kPicturePath);
        if (!path) return 0;
        // Only the value 1 asks for embedding; 0, 2 or any other number passes false.
        Qel::Shape::PictureSourceResult loaded =
            Qel::Shape::LoadPictureSource(CQelStringW(path), ParamGetInt(*c.parameters, kPictureEmbed) == 1);
        // Both failures leave before a brush is made, so the forms keep their fill and nothing is
        // recorded. The code returned here goes through RunKind and FormatShapes unchanged to the
        // caller.
        if (loaded.status == Qel::Shape::PictureSourceResult::NoPicture) {
            RuzuResourceMessageBox(MB_OK | MB_ICONHAND, QelGetProgramInstance(), kPictureNotLoaded);
            return 5;
        }
        if (loaded.status == Qel::Shape::PictureSourceResult::TooLarge) {
            RuzuResourceMessageBox(MB_OK | MB_ICONHAND, QelGetProgramInstance(), kPictureTooLarge);
            return 14;
        }
        source = std::move(loaded.source);
    }
    // Covers a texture index that yields no image as well as a load that reported neither failure
    // but gave no source.
    if (source.IsEmpty()) return 0;
    // The brush is only a carrier: ApplyFill exports its properties into a bag, and the brush
    // itself is released when this function ends.
    const UniquePtr<Qel::Shape::Brush> brush =
        UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::ImageBrush::Create(
            source, Qel::Shape::Render::TileStyle(0), 0.0f, 0.0f, 1.0f, 1.0f, nullptr, {}));
    ApplyFill(c, brush.Get());
    return 0;
}

// Kind 0: a whole shape format, connectors following the forms.
void WholeFormat(const Context& c)
{
    // The set is tested here because the bag is built and applied even when the format item is
    // absent. In that case the bag stays empty, and the step is still recorded.
    if (!c.parameters || !*c.parameters) return;
    PropertyBagPtr bag = NewBag();
    if (const CQelParameterSet format = c.Sub(kShapeFormat); format)
        Qel::Shape::ShapeFormatFromParameterSet(*bag, format);
    FormHandles connectors;
    // The connectors are needed before the change, as the range call below takes them along with
    // the forms. A nonzero answer stops the kind while nothing has been altered.
    if (ZorShapeFrame::CollectConnectors(c.target, connectors) != 0) return;
    // Here the result for undo comes from the apply call itself, so no MakeFormResult precedes it
    // as in the other kinds. The change happens while the arguments of Record are evaluated.
    ZorShapeFrame::Record(c.target, 52, 13054,
                          Qel::Shape::Api::ApplyPropertiesToRange(c.target.range, *bag, c.theme, connectors));
}

// Kind 9: arrowheads for the forms not locked against them.
int Arrowheads(const Context& c)
{
    // A return of 1 means refused with nothing changed. The emptiness tests come first, since the
    // check on the keys needs a bag to look into.
    const PropertyBagPtr selection = SelectionProperties(c.marker);
    if (selection.IsEmpty() || selection->GetCount() == 0 ||
        !Qel::Shape::BagHasKey118AndFlag301Off(selection))
        return 1;
    // All four items must be there. A set with a head arrow but no tail size is refused whole, so
    // a form is not left with half of the arrowheads changed.
    for (DWORD item : {kHeadArrow, kHeadArrowSize, kTailArrow, kTailArrowSize})
        if (!c.Has(item)) return 1;
    PropertyBagPtr line = LineBag();
    using Qel::Shape::Render::ArrowSizeStyle;
    using Qel::Shape::Render::ArrowStyle;
    const CQelParameterSet& set = *c.parameters;
    line->SetValue<ArrowStyle>(Qel::Shape::PenKey::HeadArrow, ArrowStyle(ParamGetInt(set, kHeadArrow)),
                               PropertyStateExplicit);
    line->SetValue<ArrowSizeStyle>(Qel::Shape::PenKey::HeadArrowSize,
                                   ArrowSizeStyle(ParamGetInt(set, kHeadArrowSize)), PropertyStateExplicit);
    line->SetValue<ArrowStyle>(Qel::Shape::PenKey::TailArrow, ArrowStyle(ParamGetInt(set, kTailArrow)),
                               PropertyStateExplicit);
    line->SetValue<ArrowSizeStyle>(Qel::Shape::PenKey::TailArrowSize,
                                   ArrowSizeStyle(ParamGetInt(set, kTailArrowSize)), PropertyStateExplicit);
    PropertyBagPtr bag = FormBagWith(Qel::Shape::FormBagKey::Line, line);
    // The state is kept for the whole range, although only the unlocked forms get the bag. The
    // recorded step therefore still matches the range that Record is given.
    SharePtr<Qel::Shape::Api::FormResult> result = SharePtr<Qel::Shape::Api::FormResult>::Adopt(
        Qel::Shape::Api::MakeFormResult(c.target.range, 0x110, 0, false, FormHandles()));
    FormHandles unlocked;
    // Locked forms are left out without a message. With three forms of which one is locked, two
    // get the arrowheads; with all of them locked the list is empty, yet the step is recorded and
    // the kind returns 0.
    for (const SharePtr<Form>& form : c.target.range)
        if (form.Get() && !form->IsLocked(Qel::Shape::LockNoChangeArrowheads)) unlocked.push_back(form);
    Qel::Shape::Api::ApplyPropertiesToForms(unlocked, *bag, c.theme);
    ZorShapeFrame::Record(c.target, 21, 13009, result);
    return 0;
}

// Kinds 10 to 13 need a selection whose forms take effects (an own value
// true under key 114).
bool EffectsApply(IZorMarker* marker)
{
    return Qel::Shape::Key114IsSet(SelectionProperties(marker));
}

// RemoveEffects does the change and also returns the result for undo, so it runs as an argument of
// Record and no state is taken beforehand.
int RemoveEffect(const Context& c)
{
    if (!EffectsApply(c.marker) || !c.Has(kRemoveEffect)) return 1;
    // The values 0 to 3 have their own record kinds 22 to 25 and texts 13010 to 13013: value 2
    // gives 22 + 2 = 24 and 13012. Another value is still handed to RemoveEffects, but is recorded
    // with kind 0 and text 0.
    const int value = ParamGetInt(*c.parameters, kRemoveEffect);
    const bool named = value >= 0 && value <= 3;
    ZorShapeFrame::Record(c.target, named ? 22 + value : 0, named ? UINT(13010 + value) : 0,
                          Qel::Shape::Api::RemoveEffects(value, c.target.range, c.theme));
    return 0;
}

// Builds one effect from the choice and merges its exported properties into the forms. The first
// non-empty set decides: a choice with both a shadow and a glow gives the shadow. If that set does
// not convert, the later ones are not tried.
int SetEffect(const Context& c)
{
    if (!EffectsApply(c.marker) || !c.Has(kEffectChoice)) return 1;
    const CQelParameterSet choice = c.Sub(kEffectChoice);
    SharePtr<Qel::Shape::Effect> effect;
    CQelParameterSet set;
    if (choice && ParamGetSubSet(choice, kChoiceShadow, set) && set)
        effect = Qel::Shape::ShadowEffectFromParameterSet(set);
    else if (choice && ParamGetSubSet(choice, kChoiceReflection, set) && set)
        effect = Qel::Shape::ReflectionEffectFromParameterSet(set);
    else if (choice && ParamGetSubSet(choice, kChoiceSoftEdge, set) && set)
        effect = Qel::Shape::SoftEdgeEffectFromParameterSet(set);
    else if (choice && ParamGetSubSet(choice, kChoiceGlow, set) && set)
        effect = Qel::Shape::GlowEffectFromParameterSet(set);
    // Reached with an empty effect when the choice is missing, has none of the four sets, or the
    // set found gave no effect. No form has been touched yet.
    if (effect.IsEmpty()) return 1;

    PropertyBagPtr effects = NewBag();
    effect->ExportProperties(effects);
    // These stay 0 for an effect type without a case below; its properties are applied and
    // recorded all the same.
    int kind = 0;
    UINT description = 0;
    // The type is asked of the effect and not taken from the set that was found, because the
    // shadow set can make an inner or an outer shadow, and the two need different removal keys.
    switch (effect->GetType()) {
    case Qel::Shape::EffectType::Glow:
        kind = 28, description = 13016;
        break;
    case Qel::Shape::EffectType::InnerShadow:
        // One shadow kind at a time: the other one goes.
        effects->SetValue<bool>(Qel::Shape::EffectKey::RemoveOuterShadow, true, PropertyStateExplicit);
        kind = 26, description = 13014;
        break;
    // The mirror of the inner case. Both share kind 26, so undo names them alike.
    case Qel::Shape::EffectType::OuterShadow:
        effects->SetValue<bool>(Qel::Shape::EffectKey::RemoveInnerShadow, true, PropertyStateExplicit);
        kind = 26, description = 13014;
        break;
    case Qel::Shape::EffectType::Reflection:
        kind = 27, description = 13015;
        break;
    case Qel::Shape::EffectType::SoftEdge:
        kind = 29, description = 13017;
        break;
    default:
        break;
    }
    ApplyFormBag(c, *FormBagWith(Qel::Shape::FormBagKey::Effects, effects), kind, description);
    return 0;
}

// Kinds 12 and 13: the colour of the shadow or glow the forms have.
int EffectColor(const Context& c, DWORD item, LONG key, int kind, UINT description)
{
    // Only the colour key goes into the bag, so no other property of the effect is mentioned in
    // it. A colour set that does not convert still goes through, as the black that ReadColor falls
    // back to.
    if (!EffectsApply(c.marker) || !c.Has(item)) return 1;
    PropertyBagPtr effects = NewBag();
    effects->SetValue<Qel::Shape::Color>(key, ReadColor(c.Sub(item)), PropertyStateAttached);
    ApplyFormBag(c, *FormBagWith(Qel::Shape::FormBagKey::Effects, effects), kind, description);
    return 0;
}

// Applies a style by importing it into the forms one by one, without a theme, where the bag kinds
// use ApplyPropertiesToForms with one. The text layout comes last because it needs the fonts that
// the import has just brought in.
void ShapeStyle(const Context& c)
{
    if (!c.Has(kStyle)) return;
    const CQelParameterSet set = c.Sub(kStyle);
    if (!set) return;
    const UniquePtr<Qel::Shape::Style> style =
        UniquePtr<Qel::Shape::Style>::Adopt(Qel::Shape::StyleFromParameterSet(set));
    PropertyBagPtr bag = NewBag();
    bag->SetValue<UniquePtr<Qel::Shape::Style>>(Qel::Shape::FormBagKey::ApplyStyle, style,
                                                PropertyStateExplicit);
    // Taken before the loop, while the forms still have their old style.
    SharePtr<Qel::Shape::Api::FormResult> result = SharePtr<Qel::Shape::Api::FormResult>::Adopt(
        Qel::Shape::Api::MakeFormResult(c.target.range, 0x110, 0, false, FormHandles()));
    for (const SharePtr<Form>& form : c.target.range)
        if (form.Get()) form->ImportProperties(*bag, nullptr);
    ZorShapeFrame::Record(c.target, 30, 13018, result);
    // Texts follow the new style's font.
    for (const SharePtr<Form>& form : c.target.range)
        if (form.Get()) Qel::Shape::RelayoutTextInTree(*form);
}

// Makes a loose form that serves only as a source of geometry and is never added to a page here.
// The caller owns it. It is null without a catalog, and both callers check for that before asking
// for its shape.
std::unique_ptr<Form> CreatePreset(int presetId, const Qel::Shape::Theme* theme)
{
    Qel::Shape::PresetCatalog* catalog = Qel::Shape::ShapeEngine::Instance()->catalog.get();
    return catalog ? catalog->CreateForm(presetId, theme) : nullptr;
}

// Gives the selected forms the outline of a preset. The order matters: collect the connectors,
// keep the old state of forms and connectors, change the geometry, then detach.
void PresetGeometry(const Context& c)
{
    if (!c.Has(kPreset)) return;
    FormHandles connectors;
    if (ZorShapeFrame::CollectConnectors(c.target, connectors) != 0) return;
    // The connectors are kept too: their ends may come loose.
    SharePtr<Qel::Shape::Api::FormResult> result = SharePtr<Qel::Shape::Api::FormResult>::Adopt(
        Qel::Shape::Api::MakeFormResult(c.target.range, 0x80, 0xc, false, connectors));
    // The bag below carries a bare pointer to the shape inside this form, so the form has to live
    // until the properties have been applied.
    const std::unique_ptr<Form> preset = CreatePreset(ParamGetInt(*c.parameters, kPreset), c.theme);
    if (Qel::Shape::Shape* shape = preset ? Qel::Shape::ShapeHolder(*preset).Get() : nullptr) {
        PropertyBagPtr bag = NewBag();
        bag->SetValue<Qel::Shape::Shape*>(Qel::Shape::FormBagKey::GeometryFrom, shape, PropertyStateExplicit);
        Qel::Shape::Api::ApplyPropertiesToForms(c.target.range, *bag, c.theme);
        // Detaching changes connectors that need not be selected. Undo can restore them only
        // because they were handed to MakeFormResult above.
        Qel::Shape::Api::DetachConnectorsFromRange(connectors, c.target.range);
    }
    // This and the two calls after it run even when the preset gave no shape; the recorded step
    // then holds no new geometry.
    ZorShapeFrame::Record(c.target, 47, 13049, result);
    ZorShapeFrame::NotifyGeometryChanged(c.marker);
    ZorShapeFrame::ReselectPointKnobs(c.marker);
}

// Sets the lock straight on the forms instead of going through a bag, so no theme is involved.
// Just the value 1 locks; 0 or any other number unlocks.
void AspectLock(const Context& c)
{
    if (!c.Has(kAspectLock)) return;
    const bool locked = ParamGetInt(*c.parameters, kAspectLock) == 1;
    SharePtr<Qel::Shape::Api::FormResult> result = SharePtr<Qel::Shape::Api::FormResult>::Adopt(
        Qel::Shape::Api::MakeFormResult(c.target.range, 1, 0, false, FormHandles()));
    for (const SharePtr<Form>& form : c.target.range)
        if (form.Get()) form->SetLocked(Qel::Shape::LockNoChangeAspect, locked);
    ZorShapeFrame::Record(c.target, 59, 13064, result);
}

// Turns the type of the parameter into a preset id for the catalog. Type 1 gives 103 and 2 gives
// 107; 0 and unknown types fall back to 101, so no type is refused.
int ConnectorPreset(int type)
{
    switch (type) {
    case 1:
        return 103;
    case 2:
        return 107;
    default:
        return 101;
    }
}

// Swaps the geometry of a connector while keeping what it is attached to. It saves both ends,
// imports the new geometry, puts the ends back and only then routes the line again.
int ConnectorType(const Context& c)
{
    // Exactly one form, and it must be a connector. The size is tested first because front() needs
    // a range that is not empty.
    if (c.target.range.size() != 1 || !Qel::Shape::ConnectionHolder(c.target.range.front().Get()).Get())
        return 1;
    if (!c.Has(kConnectorType)) return 1;
    const int preset = ConnectorPreset(ParamGetInt(*c.parameters, kConnectorType));
    SharePtr<Qel::Shape::Api::FormResult> result = SharePtr<Qel::Shape::Api::FormResult>::Adopt(
        Qel::Shape::Api::MakeFormResult(c.target.range, 0x108, 0, false, FormHandles()));
    for (const SharePtr<Form>& form : c.target.range) {
        Qel::Shape::Connection* connector = Qel::Shape::ConnectionHolder(form.Get()).Get();
        // A connector that already has the wanted preset is skipped: asking for type 1 on one with
        // preset 103 changes nothing, though the step is still recorded.
        if (!connector || connector->GetEffectiveGeometry().presetType == preset) continue;
        // Must outlive the import below, as the bag points into it.
        const std::unique_ptr<Form> model = CreatePreset(preset, c.theme);
        Qel::Shape::Shape* shape = model ? Qel::Shape::ShapeHolder(*model).Get() : nullptr;
        if (!shape) continue;
        // The ends stay where they were attached.
        const Qel::Shape::ConnectionEnd start = connector->GetStart();
        // Both ends are copies, not references; a reference would follow whatever the import does
        // to the connector.
        const Qel::Shape::ConnectionEnd end = connector->GetEnd();
        PropertyBagPtr bag = NewBag();
        bag->SetValue<Qel::Shape::Shape*>(Qel::Shape::FormBagKey::GeometryFrom, shape, PropertyStateExplicit);
        form->ImportProperties(*bag, c.theme);
        // Written back through the references the getters return. This has to come before the
        // update, which would otherwise route from the ends the import left behind.
        connector->GetStart() = start;
        connector->GetEnd() = end;
        // The update takes a range of iterators, so the single form is wrapped in a list of its
        // own.
        const FormHandles one{form};
        Qel::Shape::UpdateConnectorsInRange(false, one.begin(), one.end());
    }
    ZorShapeFrame::Record(c.target, 46, 13048, result);
    return 0;
}

// Runs one format kind and passes on its answer. 0 means done, but also covers an unknown kind and
// a missing item in most kinds; 9 to 13 and 17 answer 1 when they refuse, and 3 can answer 5 or
// 14.
int RunKind(const Context& c, int kind)
{
    using namespace Qel::Shape;
    switch (kind) {
    case 0:
        WholeFormat(c);
        return 0;
    case 1: {
        // No fill is expressed as a brush of its own kind, not as a null pointer, which ApplyFill
        // would ignore.
        const UniquePtr<Brush> empty = UniquePtr<Brush>::Adopt(EmptyBrush::Create());
        ApplyFill(c, empty.Get());
        return 0;
    }
    case 2:
        if (c.Has(kFillColor))
            ApplyFormBag(c, *FormBagWith(FormBagKey::Fill, SolidFillBag(ReadColor(c.Sub(kFillColor)))), 16,
                         13006);
        return 0;
    case 3:
        return PictureFill(c);
    case 4:
        if (const CQelParameterSet set = c.Sub(kBrush); set) {
            // May be null when the set describes no usable brush; ApplyFill then does nothing.
            const UniquePtr<Brush> brush = CreateBrushFromParameterSet(set);
            ApplyFill(c, brush.Get());
        }
        return 0;
    // Removes the line by giving it an empty brush. The bags nest three deep: the form's bag holds
    // a line bag, and that holds the exported brush under the line's fill key.
    case 5: {
        const std::unique_ptr<EmptyBrush> empty = EmptyBrush::Create();
        if (!empty) return 0;
        PropertyBagPtr fill = NewBag();
        empty->ExportProperties(fill);
        PropertyBagPtr line = NewBag();
        line->SetValue<PropertyBagPtr>(PenKey::Fill, fill, PropertyStateAttached);
        ApplyFormBag(c, *FormBagWith(FormBagKey::Line, line), 17, 13007);
        return 0;
    }
    case 6:
        if (c.Has(kLineColor)) {
            // A plain bag and not LineBag: the colour goes in as a solid fill of the line, without
            // the switch that turns the line on.
            PropertyBagPtr line = NewBag();
            line->SetValue<PropertyBagPtr>(PenKey::Fill, SolidFillBag(ReadColor(c.Sub(kLineColor))),
                                           PropertyStateAttached);
            ApplyFormBag(c, *FormBagWith(FormBagKey::Line, line), 18, 13008);
        }
        return 0;
    case 7:
        if (c.Has(kLineWidth)) {
            PropertyBagPtr line = LineBag();
            line->SetValue<float>(PenKey::Width, ParamGetFloat(*c.parameters, kLineWidth),
                                  PropertyStateExplicit);
            ApplyFormBag(c, *FormBagWith(FormBagKey::Line, line), 19, 13003);
        }
        return 0;
    case 8:
        if (c.Has(kDash)) {
            PropertyBagPtr line = LineBag();
            line->SetValue<Render::DashStyle>(
                PenKey::Dash, Render::DashStyle(ParamGetInt(*c.parameters, kDash)), PropertyStateExplicit);
            ApplyFormBag(c, *FormBagWith(FormBagKey::Line, line), 20, 13004);
        }
        return 0;
    case 9:
        return Arrowheads(c);
    case 10:
        return RemoveEffect(c);
    case 11:
        return SetEffect(c);
    case 12:
        return EffectColor(c, kShadowColor, EffectKey::QuickShadowColor, 26, 13014);
    case 13:
        return EffectColor(c, kGlowColor, EffectKey::QuickGlowColor, 28, 13016);
    case 14:
        ShapeStyle(c);
        return 0;
    case 15:
        PresetGeometry(c);
        return 0;
    case 16:
        AspectLock(c);
        return 0;
    case 17:
        return ConnectorType(c);
    default:
        return 0;
    }
}

} // namespace ZorShapeFormat

// Entry for the format kinds: takes the selection, finds the theme, then runs the kind between the
// begin and end of a shape edit. A nonzero state of TakeSelection is returned as it is, and 10
// means that the page has no theme.
int CZorShapeHandler::FormatShapes(CQelParameterSet* parameters, int kind)
{
    IZorMarker* marker = m_marker;
    ZorShapeFormat::Context c;
    c.marker = marker;
    c.parameters = parameters;
    if (const int state = TakeSelection(c.target); state != 0) return state;
    c.theme = ZorShapeFrame::PageTheme(c.target);
    // The last way out before the edit begins; a return placed after BeginShapeEdit would skip
    // EndShapeEdit.
    if (!c.theme) return 10;
    ShapeEditArea area;
    BeginShapeEdit(area, marker, 0);
    // The result is held back so that the refresh, the auto-save timer and EndShapeEdit follow for
    // refused kinds as well. The early returns inside the kinds all come back to this point.
    const int result = ZorShapeFormat::RunKind(c, kind);
    ZorShapeFrame::RefreshActiveTextEditor(marker);
    ZorShapeFrame::RestartIdleAutoSave(marker);
    EndShapeEdit(area);
    return result;
}

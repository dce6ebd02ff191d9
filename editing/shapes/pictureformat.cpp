// Changing the selected pictures: colour modes, recolouring, brightness and
// contrast and artistic effects by importing a picture-effect bag, and
// resetting, picture styles and new images by changing the pictures
// themselves. Each change is one undo step.
#include "editing/services/markeredits.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapeopframe.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/markersite.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/property/propertybag.h"
#include "shape/editor/brushconverter.h"
#include "shape/editor/orderresult.h"
#include "shape/editor/rangeoperations.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/form/handlersupport.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/brush.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effect.h"
#include "shape/style/imagebrush.h"

namespace ZorPictureFormat {

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
using Qel::Property::PropertyStateAttached;
using Qel::Property::PropertyStateExplicit;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;
namespace EffectKey = Qel::Shape::EffectKey;

// Shared by ResetPicture and ChangePicture, which both clear the image settings of a fill.
constexpr LONG kFillReset = Qel::Shape::BrushKey::ImageReset;
// Recolouring presets of the gallery.
constexpr int kRecolorPresets = 14;

// What one FormatPictures call works on. FormatPictures fills it in before the switch;
// ImportEffects reads the range and the theme from it.
struct Context
{
    ZorShapeFrame::Target target;
    Qel::Shape::Theme* theme = nullptr;
    CQelParameterSet* parameters = nullptr;

    // Tests the pointer, then the set, then the item, so a caller may pass no parameters at all
    // and the item simply counts as missing.
    bool Has(DWORD item) const { return parameters && *parameters && (*parameters)->HasItem(item); }
};

// Only the recolouring preset asks for a collecting bag, because there an effect object writes its
// own properties into it.
PropertyBagPtr NewBag(bool collect = false)
{
    return PropertyBag::CreateShared(collect);
}

// {102: {key: value}} with both nested bags attached.
PropertyBagPtr FillBagWith(LONG key, const PropertyBagPtr& effects)
{
    PropertyBagPtr fill = NewBag();
    fill->SetValue<PropertyBagPtr>(key, effects, PropertyStateAttached);
    PropertyBagPtr bag = NewBag();
    bag->SetValue<PropertyBagPtr>(Qel::Shape::FormBagKey::Fill, fill, PropertyStateAttached);
    return bag;
}

// Captures the state of the range for an undo step, so it has to be called before the first
// change. Adopt takes over the result that MakeFormResult creates.
SharePtr<Qel::Shape::Api::FormResult> RangeState(const FormHandles& range, uint32_t mask, bool ownerGroups)
{
    return SharePtr<Qel::Shape::Api::FormResult>::Adopt(
        Qel::Shape::Api::MakeFormResult(range, mask, 0, ownerGroups, FormHandles()));
}

// The pictures among the forms of the range, those inside groups too, in
// tree order; each by the handle that its group (or the range) holds, so
// that a step can take a snapshot of it.
FormHandles RangePictures(const FormHandles& range)
{
    FormHandles out;
    for (const SharePtr<Form>& form : range) {
        if (form.IsEmpty()) continue;
        std::vector<Qel::Shape::Picture*> pictures;
        Qel::Shape::CollectPictures(pictures, *form);
        for (Qel::Shape::Picture* picture : pictures) {
            // The form is itself the picture, so the range's own handle is used.
            if (Qel::Shape::PictureHolder(form.Get()).Get() == picture) {
                out.push_back(form);
                continue;
            }
            // A picture found deeper is known only by its raw pointer, so its owner's children are
            // searched for the handle to it. For a group of picture A, shape B and picture C, the
            // list gets the handles of A and C, not the group's. A picture without an owner is
            // left out.
            Form* owner = picture->GetOwner();
            for (int i = 0; owner && i < owner->GetChildCount(); ++i) {
                SharePtr<Form> child;
                owner->GetChild(child, i);
                if (Qel::Shape::PictureHolder(child.Get()).Get() == picture) {
                    out.push_back(child);
                    break;
                }
            }
        }
    }
    return out;
}

// The picture effects imported into the pictures and picture fills; the
// state before is the result.
SharePtr<Qel::Shape::Api::FormResult> ImportEffects(const Context& c, const PropertyBagPtr& effects)
{
    // The state must be taken before the import on the next statement; afterwards it would hold
    // the new effects and undo would restore nothing.
    SharePtr<Qel::Shape::Api::FormResult> result = RangeState(c.target.range, 0x310, false);
    Qel::Shape::Api::ApplyPropertiesToForms(
        c.target.range, *FillBagWith(Qel::Shape::BrushKey::ImageEffects, effects), c.theme);
    return result;
}

// Such a key works by being present and true; it carries no other value.
void SetMarker(PropertyBag& bag, LONG key)
{
    bag.SetValue<bool>(key, true, PropertyStateAttached);
}

// Builds {DuotoneSlot: {DuotoneColor1, DuotoneColor2}}, the nested form that ImportEffects places
// under the fill's image effects.
PropertyBagPtr DuotoneBag(const Qel::Shape::Color& first, const Qel::Shape::Color& second)
{
    PropertyBagPtr colors = NewBag();
    colors->SetValue<Qel::Shape::Color>(EffectKey::DuotoneColor1, first, PropertyStateExplicit);
    colors->SetValue<Qel::Shape::Color>(EffectKey::DuotoneColor2, second, PropertyStateExplicit);
    PropertyBagPtr effects = NewBag();
    effects->SetValue<PropertyBagPtr>(EffectKey::DuotoneSlot, colors, PropertyStateExplicit);
    return effects;
}

// A missing or empty subset leaves the colour as its default constructor made it.
Qel::Shape::Color SubSetColor(const CQelParameterSet& set, DWORD item)
{
    Qel::Shape::Color color;
    CQelParameterSet sub;
    if (ParamGetSubSet(set, item, sub) && sub) Qel::Shape::ColorFromParameterSet(sub, color);
    return color;
}

// The inner bag names only the one key given, so brightness can be imported without naming
// contrast, and the other way round.
PropertyBagPtr LuminanceBag(LONG key, float value)
{
    PropertyBagPtr luminance = NewBag();
    luminance->SetValue<float>(key, value, PropertyStateExplicit);
    PropertyBagPtr effects = NewBag();
    effects->SetValue<PropertyBagPtr>(EffectKey::LuminanceSlot, luminance, PropertyStateExplicit);
    return effects;
}

// The caller owns the new form; the result is null when the engine has no catalogue.
std::unique_ptr<Form> CreatePreset(int presetId)
{
    Qel::Shape::PresetCatalog* catalog = Qel::Shape::ShapeEngine::Instance()->catalog.get();
    return catalog ? catalog->CreateForm(presetId, nullptr) : nullptr;
}

// Either lock is enough to keep the outline.
bool GeometryLocked(const Form& form)
{
    return form.IsLocked(Qel::Shape::LockNoChangeShapeType) || form.IsLocked(Qel::Shape::LockNoEditPoints);
}

// A picture loses its own look: the plain picture's outline (unless its
// geometry is locked), no fill, line, effects or style references of its own.
void ClearLook(Qel::Shape::Picture& picture)
{
    // The plain form has to live until its geometry has been read, because shape only points into
    // it. When it cannot be made, the outline stays and the rest of the look is still cleared.
    const std::unique_ptr<Form> plain = CreatePreset(200);
    Qel::Shape::Shape* shape = plain ? Qel::Shape::ShapeHolder(*plain).Get() : nullptr;
    if (shape && !GeometryLocked(picture)) picture.SetGeometry(shape->GetEffectiveGeometry());
    picture.SetFill(UniquePtr<Qel::Shape::Brush>());
    picture.SetLine(UniquePtr<Qel::Shape::Pen>());
    picture.SetEffects(UniquePtr<Qel::Shape::Effects>());
    picture.SetStyle(UniquePtr<Qel::Shape::Style>());
}

// The style shape of the picture-style gallery at the index; none outside it.
Qel::Shape::Shape* PictureStyle(int index)
{
    // Checked before the cast: -1 would otherwise become 4294967295 as an unsigned index.
    if (index < 0) return nullptr;
    return Qel::Shape::ShapeUIEngine::Instance()->GetPictureStyles().GetStyle(unsigned(index));
}

} // namespace ZorPictureFormat

// Checks the selection, opens one edit area, lets the case for kind change the pictures and record
// its step, then closes the area. Returns 1 when the selection shows no picture fill, 10 when the
// selection, the theme or a parameter of ChangePicture is missing, 14 for an image that is too
// large and 5 for other loading failures. Otherwise the result is 0, also when a kind's parameters
// are missing and nothing was changed.
int CZorShapeHandler::FormatPictures(CQelParameterSet* parameters, int kind)
{
    using namespace ZorPictureFormat;
    // The selection must show a picture fill.
    SharePtr<PropertyBag> properties;
    m_marker->GetSiteProperties(properties);
    if (!Qel::Shape::IsImageFillBag(properties)) return 1;
    Context c;
    c.parameters = parameters;
    if (TakeSelection(c.target) != 0) return 10;
    c.theme = ZorShapeFrame::PageTheme(c.target);
    if (!c.theme) return 10;
    // From here on the cases leave by break and report through code; a return would skip
    // EndShapeEdit at the bottom.
    ShapeEditArea area;
    BeginShapeEdit(area, m_marker, 0);

    const FormHandles& range = c.target.range;
    // The step is recorded after the change but holds the state from before it. In record(32,
    // 13032, ImportEffects(...)) the import runs first, as an argument, and hands back the earlier
    // state.
    auto record = [&](int undoKind, UINT description, const SharePtr<Qel::Shape::Api::FormResult>& result) {
        ZorShapeFrame::Record(c.target, undoKind, description, result);
    };
    int code = 0;
    switch (kind) {
    // The colour modes differ only in the mode number and in the undo kind and description, so
    // each has its own name in the undo list.
    case Greyscale:
        record(32, 13032, ImportEffects(c, Qel::Shape::PictureColorModeBag(1)));
        break;
    case BlackAndWhite:
        record(34, 13034, ImportEffects(c, Qel::Shape::PictureColorModeBag(3)));
        break;
    case Washout:
        record(33, 13033, ImportEffects(c, Qel::Shape::PictureColorModeBag(2)));
        break;
    case AutomaticColor:
        record(31, 13031, ImportEffects(c, Qel::Shape::PictureColorModeBag(0)));
        break;
    case Duotone:
        // Both colours are needed; with only one of them nothing is changed or recorded.
        if (c.Has(0x4000) && c.Has(0x4001)) {
            PropertyBagPtr effects =
                DuotoneBag(SubSetColor(*parameters, 0x4000), SubSetColor(*parameters, 0x4001));
            // These markers travel in the same bag as the two colours, so an earlier black and
            // white, greyscale or luminance setting is dealt with in the same import and the same
            // undo step.
            for (LONG key : {EffectKey::RemoveBiLevel, EffectKey::RemoveGrayscale, EffectKey::ResetLuminance})
                SetMarker(*effects, key);
            record(35, 13035, ImportEffects(c, effects));
        }
        break;
    case BrightnessContrast:
        if (parameters && *parameters) {
            // One step for both changes: the state before the first is kept.
            SharePtr<Qel::Shape::Api::FormResult> result;
            if (c.Has(0x4002))
                result =
                    ImportEffects(c, LuminanceBag(EffectKey::Brightness, ParamGetFloat(*parameters, 0x4002)));
            if (c.Has(0x4003)) {
                // This state already contains the new brightness when both items are given, so it
                // is used only if brightness was absent; otherwise undo would go back just
                // halfway.
                SharePtr<Qel::Shape::Api::FormResult> second =
                    ImportEffects(c, LuminanceBag(EffectKey::Contrast, ParamGetFloat(*parameters, 0x4003)));
                if (result.IsEmpty()) result = second;
            }
            if (result.IsEmpty())
                result = RangeState(FormHandles(), 0x310, false); // a step that changes nothing
            record(36, 13036, result);
        }
        break;
    case RecolorPreset:
        if (c.Has(0x4008)) {
            const int index = ParamGetInt(*parameters, 0x4008);
            // Indices 0 to 13 name a preset; 14 or -1 leaves the pictures alone and records no
            // step.
            if (index >= 0 && index < kRecolorPresets) {
                const auto [first, second] = Qel::Shape::PresetDuotoneColors(index);
                const std::unique_ptr<Qel::Shape::Duotone> effect =
                    Qel::Shape::Duotone::Create(first, second);
                PropertyBagPtr effects = NewBag(true);
                // The effect writes itself into the bag, so the preset reaches the pictures by the
                // same import as the other colour changes.
                if (effect) effect->ExportProperties(effects);
                record(54, 13279, ImportEffects(c, effects));
            }
        }
        break;
    case RemoveArtisticEffect: {
        // The bag holds just the removal marker, so it names no colour or luminance setting.
        PropertyBagPtr effects = NewBag();
        SetMarker(*effects, EffectKey::RemoveArt);
        record(55, 13280, ImportEffects(c, effects));
        break;
    }
    case ResetPicture: {
        // Taken before both the import and ClearLook. The owner groups are included because
        // FitRootGroupOfRange works on the group after the forms have changed.
        SharePtr<Qel::Shape::Api::FormResult> result = RangeState(range, 0x33c, true);
        PropertyBagPtr reset = NewBag();
        reset->SetValue<bool>(kFillReset, true, PropertyStateAttached);
        PropertyBagPtr bag = NewBag();
        bag->SetValue<PropertyBagPtr>(Qel::Shape::FormBagKey::Fill, reset, PropertyStateAttached);
        for (const SharePtr<Form>& form : range) {
            if (form.IsEmpty()) continue;
            // The fill reset goes to each form of the range, so a shape with a picture fill is
            // reset too. Only a form that is itself a picture also loses its look and its 3D
            // settings.
            form->ImportProperties(*bag, c.theme);
            if (Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(*form).Get()) {
                ClearLook(*picture);
                picture->SetScene3D(UniquePtr<Qel::Shape::Scene3D>());
                picture->SetSp3D(UniquePtr<Qel::Shape::Sp3D>());
            }
        }
        // Fitting waits until the whole range is done, so that the group is measured against the
        // final outlines.
        Qel::Shape::Api::FitRootGroupOfRange(range);
        record(51, 13053, result);
        ZorShapeFrame::NotifyGeometryChanged(m_marker);
        break;
    }
    case RemovePictureStyle: {
        // One list serves both the snapshot and the change, so pictures inside groups are covered
        // by undo as well.
        const FormHandles pictures = RangePictures(range);
        SharePtr<Qel::Shape::Api::FormResult> result = RangeState(pictures, 0x318, false);
        for (const SharePtr<Form>& form : pictures)
            if (Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(form.Get()).Get())
                ClearLook(*picture);
        record(49, 13051, result);
        ZorShapeFrame::NotifyGeometryChanged(m_marker);
        break;
    }
    case ApplyPictureStyle:
        if (c.Has(0x4004)) {
            // The style is null for an index outside the gallery. The loop then skips each
            // picture, and a step that changes nothing is still recorded.
            Qel::Shape::Shape* style = PictureStyle(ParamGetInt(*parameters, 0x4004));
            const FormHandles pictures = RangePictures(range);
            SharePtr<Qel::Shape::Api::FormResult> result = RangeState(pictures, 0x318, false);
            for (const SharePtr<Form>& form : pictures) {
                Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(form.Get()).Get();
                if (!picture || !style) continue;
                // A locked picture keeps its outline but still takes the fill, line and effects of
                // the style.
                if (!GeometryLocked(*picture)) picture->SetGeometry(style->GetEffectiveGeometry());
                // These are the properties set on the style shape itself. Unlike ClearLook, this
                // case does not touch the picture's style references.
                const Qel::Shape::FormShapeProperties& own = style->GetShapeProperties();
                picture->SetFill(own.fill);
                picture->SetLine(own.line);
                picture->SetEffects(own.effects);
            }
            record(49, 13051, result);
            ZorShapeFrame::NotifyGeometryChanged(m_marker);
        }
        break;
    case ChangePicture: {
        // All three items are required, and the check comes before the file is opened.
        if (!c.Has(0x4005) || !c.Has(0x4006) || !c.Has(0x4007)) {
            code = 10;
            break;
        }
        const WCHAR* path = ParamGetString(*parameters, 0x4005);
        // Loaded once, before any picture is touched: a failure leaves the pictures as they were
        // and records no step, and all the changed pictures share the one source.
        const Qel::Shape::PictureSourceResult loaded = Qel::Shape::LoadPictureSource(
            CQelStringW(path ? path : u""), ParamGetInt(*parameters, 0x4006) == 1);
        if (loaded.status != Qel::Shape::PictureSourceResult::Loaded || loaded.source.IsEmpty()) {
            code = loaded.status == Qel::Shape::PictureSourceResult::TooLarge ? 14 : 5;
            break;
        }
        const int mode = ParamGetInt(*parameters, 0x4007);
        SharePtr<Qel::Shape::Api::FormResult> result = RangeState(range, 0x304, true);
        PropertyBagPtr reset = NewBag();
        reset->SetValue<bool>(kFillReset, true, PropertyStateAttached);
        for (const SharePtr<Form>& form : range) {
            Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(form.Get()).Get();
            const Qel::Shape::ImageBrush* old = picture ? picture->GetImageBrush() : nullptr;
            // A picture without an image brush keeps its image; the others
            // still change, and the step takes all of them back.
            if (!old) continue;
            // The work is done on a clone, so the picture keeps its old brush until SetImageBrush
            // replaces it, and a skipped form stays unchanged.
            std::unique_ptr<Qel::Shape::Brush> copy = old->Clone();
            auto* image = dynamic_cast<Qel::Shape::ImageBrush*>(copy.get());
            if (!image) continue;
            // The reset goes first, so that settings made for the old image are cleared before the
            // new source is put in.
            image->ImportProperties(reset);
            image->SetImageSource(loaded.source);
            // Ownership passes from copy to the typed pointer on the next line. It is released
            // only after the cast has succeeded; a failed cast leaves the clone with copy, which
            // deletes it.
            copy.release();
            picture->SetImageBrush(std::unique_ptr<Qel::Shape::ImageBrush>(image));
            // Modes 0 and 1 both reset the size and differ in the flag passed on; mode 2 keeps the
            // size and only announces the change. Another value does neither.
            if (mode == 0 || mode == 1)
                picture->ResetSize(mode == 0);
            else if (mode == 2)
                picture->Changed(0, true);
        }
        Qel::Shape::Api::FitRootGroupOfRange(range);
        record(50, 13052, result);
        break;
    }
    default:
        break;
    }

    // This closing part runs for each kind, also after a failed load, so the knobs, the autosave
    // timer and the edit area are left in order whatever code says.
    ZorShapeFrame::ReselectPointKnobs(m_marker);
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    EndShapeEdit(area);
    return code;
}

/*
 * Moves a page background between p:bg and a SlideBackground. On reading, CZOR_Background walks
 * p:bg, hands a p:bgPr to a CZOR_BackgroundProperties and takes over the fill and effects it
 * collected; ImportBackground then takes the results, chooses between reference and fill, and
 * gives the page one new background. The Take calls move their result out, so each result can be
 * had once. ExportBackground works from a copy of the page's background and writes one of the two
 * forms.
 */
#include "formats/ooxml/presentationml/background.h"

#include "document/pages/baseslide.h"
#include "document/pages/slidebackground.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/drawingeffect.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effectlist.h"
#include "shape/style/style.h"

namespace El = OOXML::El;
namespace At = OOXML::At;
namespace Dml = Qel::Shape::OOXml;
using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// The background modes in the order of the file's bwMode values.
constexpr BlackWhiteMode kModes[] = {
    BlackWhiteColor,       BlackWhiteAuto,      BlackWhiteGray,      BlackWhiteLightGray,
    BlackWhiteInverseGray, BlackWhiteGrayWhite, BlackWhiteBlackGray, BlackWhiteBlackWhite,
    BlackWhiteBlack,       BlackWhiteWhite,     BlackWhiteHidden,
};
constexpr int kModeCount = static_cast<int>(sizeof(kModes) / sizeof(kModes[0]));

} // namespace

BlackWhiteMode BackgroundModeFromFile(int position)
{
    // Position 3 gives BlackWhiteLightGray, and BackgroundModeToFile turns that back into 3. The
    // table ends at position 10, so 11 gives unset, as does -1. Both directions use the same
    // table: reordering it changes the meaning of what is read and of what is written.
    return position >= 0 && position < kModeCount ? kModes[position] : BlackWhiteUnset;
}

int BackgroundModeToFile(BlackWhiteMode mode)
{
    // Neither mode has an entry in kModes. Without this test they would run through the loop and
    // go out as position 0, the colour mode.
    if (mode == BlackWhiteUnset || mode == BlackWhiteGrayOutline) return -1;
    for (int i = 0; i < kModeCount; ++i)
        if (kModes[i] == mode) return i;
    return 0;
}

void CZOR_BackgroundProperties::RegisterHandlers()
{
    for (DWORD fill :
         {El::a_noFill, El::a_solidFill, El::a_gradFill, El::a_blipFill, El::a_pattFill, El::a_grpFill})
        AddChildHandler(fill, &CZOR_BackgroundProperties::ReadFill);
    AddChildHandler(El::a_effectLst, &CZOR_BackgroundProperties::ReadEffects);
    AddChildHandler(El::a_effectDag, &CZOR_BackgroundProperties::IgnoreChild);
    AddChildHandler(El::p_extLst, &CZOR_BackgroundProperties::IgnoreChild);
}

int CZOR_BackgroundProperties::ReadFill(OOXMLElement* fill)
{
    std::unique_ptr<Brush> brush = Dml::DrawingFillImport(fill);
    // A fill that cannot be imported fails this child but leaves a fill read earlier in place.
    if (!brush) return 0;
    m_fill = std::move(brush);
    return 1;
}

void CZOR_Background::RegisterHandlers()
{
    AddChildHandler(El::p_bgPr, &CZOR_Background::ReadProperties);
    AddChildHandler(El::p_bgRef, &CZOR_Background::ReadReference);
}

// The effects are kept with the fill, so that a save writes back the effect
// list it read.
int CZOR_BackgroundProperties::ReadEffects(OOXMLElement* effectList)
{
    m_effects = Dml::DrawingEffectListImport(effectList);
    return 1;
}

int CZOR_Background::ReadProperties(OOXMLElement* properties)
{
    CZOR_BackgroundProperties importer(properties, GetPart());
    const int result = importer.Import();
    if (!result) RaiseStatus(PartLoadPartFailed);
    // Fill and effects are taken even after a failed walk, so a partly read p:bgPr can still give
    // a background. A second p:bgPr replaces both results of the first, even with nulls.
    m_fill = importer.TakeFill();
    m_effects = importer.TakeEffects();
    return result;
}

int CZOR_Background::ReadReference(OOXMLElement* reference)
{
    if (!reference) return 0;
    // The standard requires the colour; without one the style's own
    // placeholder colour stays as the default colour.
    std::unique_ptr<Color> color = Dml::DrawingColorImport(reference->GetChildAt(0));
    m_reference =
        StyleRef::Create(static_cast<int32_t>(reference->GetUInt(At::idx)), color ? *color : Color());
    return m_reference ? 1 : 0;
}

int ImportBackground(OOXMLElement* bg, CPartBase& part, CZorBaseSlide& page)
{
    if (!bg) return 0;
    CZOR_Background importer(bg, &part);
    if (!importer.Import()) part.RaiseLoadStatus(PartLoadPartFailed);
    int position = -1;
    const BlackWhiteMode mode =
        bg->GetEnum(At::bwMode, &position) ? BackgroundModeFromFile(position) : BlackWhiteUnset;
    std::unique_ptr<SlideBackground> background;
    // The order of the tests decides the case where both kinds were read: the reference is used,
    // and the fill stays in the importer and is freed with it.
    if (std::unique_ptr<StyleRef> reference = importer.TakeReference())
        background = SlideBackground::FromStyleRef(reference->idx, reference->color);
    else if (std::unique_ptr<Brush> fill = importer.TakeFill())
        background = SlideBackground::FromBrush(UniquePtr<Brush>::Adopt(std::move(fill)));
    // With neither kind, the bwMode read above is dropped as well, since there is no new record to
    // hold it.
    if (!background) return 1;
    background->bwMode = mode;
    // A background that ends with its reference keeps no effects: the
    // reference is written without p:bgPr.
    std::unique_ptr<Effects> effects = importer.TakeEffects();
    // An empty list is not attached. ExportBackground writes an empty a:effectLst when there are
    // no effects, so the saved form is the same either way.
    if (!background->fill->themeRef && effects && effects->GetCount() > 0)
        background->effects = UniquePtr<Effects>::Adopt(std::move(effects));
    // Text the part reads from here on is set against the new background.
    if (auto* slidePart = dynamic_cast<CCommonSlidePartBase*>(&part)) slidePart->ForgetTextBackground();
    if (auto* active = dynamic_cast<CZorActiveSlide*>(&page))
        active->SetBackground(std::move(background));
    else
        page.GetContent().SetBackground(std::move(background));
    return 1;
}

void ExportBackground(OOXMLElement* cSld, CPartBase& part, const CZorBaseSlide& page)
{
    if (!cSld) return;
    const std::unique_ptr<SlideBackground> background = page.CloneBackground();
    if (!background || !background->HasFill()) return;
    OOXMLElement* bg = cSld->SetChild(El::p_bg);
    if (!bg) return;
    const int position = BackgroundModeToFile(background->bwMode);
    // Without the attribute, ImportBackground reads the mode as unset. An unset mode therefore
    // survives a save and a load, while gray-outline comes back as unset.
    if (position >= 0) bg->SetEnum(At::bwMode, position);
    const BackgroundFill& fill = *background->fill;
    // The early return keeps the two forms apart: p:bg holds either p:bgRef or p:bgPr, not both.
    if (fill.themeRef) {
        OOXMLElement* reference = bg->SetChild(El::p_bgRef);
        if (!reference) return;
        reference->SetUInt(At::idx, static_cast<ULONG>(fill.themeRef->idx));
        Dml::DrawingColorExport(fill.themeRef->color, reference);
        return;
    }
    OOXMLElement* properties = bg->SetChild(El::p_bgPr);
    if (!properties) return;
    // A fill record with neither reference nor brush goes out as a:noFill, because p:bgPr must
    // contain a fill element.
    if (fill.brush.Get())
        Dml::DrawingFillExport(*fill.brush, properties, part.mediaContext);
    else
        properties->SetChild(El::a_noFill);
    // The effect choice is required: an empty list when the background has none.
    const UniquePtr<Effects>& effects = background->effects;
    if (effects.Get() && effects->GetCount() > 0)
        Dml::DrawingEffectListExport(properties, *effects, part.mediaContext);
    else
        properties->SetChild(El::a_effectLst);
}

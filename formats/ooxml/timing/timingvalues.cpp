/*
 * Walks the behaviours, media nodes and targets below an effect and copies what the effect needs
 * into the current event. Each importer registers a handler per child element, and a handler
 * usually builds the next importer down with the same part and level, so they share no members,
 * only the part's CAnimationInfo. That state supplies the current event and also keeps elements,
 * such as colours and the p:set value, to be resolved later. Handlers return 1 to go on, also when
 * there is no event to fill, and 0 on failure, mostly after ReportTimingFailure. The target shape
 * has to be stored before its text range is read.
 */
#include "formats/ooxml/timing/timingvalues.h"

#include "document/pages/animationrecords.h"
#include "document/pages/baseslide.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/timing/motionpathimport.h"
#include "formats/ooxml/timing/slidetiming.h"
#include "formats/ooxml/timing/timingmodel.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "shape/render/rendercolor.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <climits>

namespace El = OOXML::El;
namespace At = OOXML::At;
using OOXML::CSDObject;

namespace TimingValuesImpl {

// Null without a part or outside an effect. The handlers take null as nothing to fill in, not as a
// failure.
Stsa::AnimationEvent* CurrentEvent(CPartBase* part)
{
    CAnimationInfo* info = TimingInfo(part);
    return info ? info->currentEvent : nullptr;
}

// The behaviour data of a behaviour at the level.
int RunBehaviorData(CSDObject* e, CPartBase* part, int level)
{
    CZOR_TLCommonBehaviorData data(e, part, level);
    return data.Import();
}

int RunVariant(CSDObject* e, CPartBase* part, int level)
{
    // The importer is local, so a string it reads ends with this call. A colour outlives it,
    // because OnColour stores the element in the shared timing state.
    CZOR_TLAnimVariant variant(e, part, level);
    const int result = variant.Import();
    if (!result) ReportTimingFailure(part);
    return result;
}

// An index attribute of a range (st, end): present and an unsigned number.
bool ReadRangeIndex(const CSDObject& e, DWORD attribute, ULONG& value)
{
    // Presence is tested apart from the value, so a range without its st or end is refused instead
    // of being taken to start or end at 0.
    return e.HasAttribute(attribute) && e.GetUInt(attribute, &value);
}

} // namespace TimingValuesImpl

int ResolveAnimationColour(const CSDObject* element, CPartBase* part)
{
    if (!element) return 0;
    std::unique_ptr<Qel::Shape::Color> colour = Qel::Shape::OOXml::DrawingColorImportChild(element);
    if (!colour) return 0;
    CZorBaseSlide* page = PageOfPart(part);
    const Qel::Shape::Theme* theme = page ? page->GetTheme().Get() : nullptr;
    const Qel::Shape::SchemeColorContext context(theme ? theme->GetColorScheme(true) : nullptr,
                                                 page ? page->GetColorMap() : nullptr);
    const auto rgb = colour->Resolve(&context, Qel::Shape::kColorOutputAsIs).GetRgb();
    // Red sits in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Black
    // also gives 0, the result for no colour, so a caller that must tell them apart has to look
    // for the colour child first, as OnTo of p:animClr does.
    return int(rgb.red) | int(rgb.green) << 8 | int(rgb.blue) << 16;
}

// ---- behaviours

void CZOR_TLAnimateBehavior::RegisterHandlers()
{
    AddChildHandler(El::p_cBhvr, &CZOR_TLAnimateBehavior::OnBehavior);
    AddChildHandler(El::p_tavLst, &CZOR_TLAnimateBehavior::OnValueList);
}

int CZOR_TLAnimateBehavior::OnBehavior(CSDObject* e)
{
    return TimingValuesImpl::RunBehaviorData(e, GetPart(), m_level);
}

int CZOR_TLAnimateBehavior::OnValueList(CSDObject* e)
{
    CZOR_TLTimeAnimateValueList list(e, GetPart(), m_level);
    return list.Import();
}

void CZOR_TLAnimateColorBehavior::RegisterHandlers()
{
    AddChildHandler(El::p_cBhvr, &CZOR_TLAnimateColorBehavior::OnBehavior);
    AddChildHandler(El::p_by, &CZOR_TLAnimateColorBehavior::OnBy);
    AddChildHandler(El::p_from, &CZOR_TLAnimateColorBehavior::IgnoreChild);
    AddChildHandler(El::p_to, &CZOR_TLAnimateColorBehavior::OnTo);
}

int CZOR_TLAnimateColorBehavior::OnBehavior(CSDObject* e)
{
    return TimingValuesImpl::RunBehaviorData(e, GetPart(), m_level);
}

int CZOR_TLAnimateColorBehavior::OnBy(CSDObject*)
{
    // The colour transform of p:by (p:rgb, p:hsl) is not used.
    return 1;
}

int CZOR_TLAnimateColorBehavior::OnTo(CSDObject* e)
{
    Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart());
    if (!event) return 1;
    // Tested before resolving, because ResolveAnimationColour returns 0 for a missing colour and
    // the effect would silently turn black.
    if (!Qel::Shape::OOXml::FindColorChild(e)) {
        ReportTimingFailure(GetPart());
        return 0;
    }
    event->property.color = {1, ResolveAnimationColour(e, GetPart())};
    return 1;
}

void CZOR_TLAnimateEffectBehavior::RegisterHandlers()
{
    AddChildHandler(El::p_cBhvr, &CZOR_TLAnimateEffectBehavior::OnBehavior);
    AddChildHandler(El::p_progress, &CZOR_TLAnimateEffectBehavior::OnProgress);
}

int CZOR_TLAnimateEffectBehavior::OnBehavior(CSDObject* e)
{
    return TimingValuesImpl::RunBehaviorData(e, GetPart(), m_level);
}

int CZOR_TLAnimateEffectBehavior::OnProgress(CSDObject* e)
{
    return TimingValuesImpl::RunVariant(e, GetPart(), m_level);
}

void CZOR_TLAnimateMotionBehavior::RegisterHandlers()
{
    AddChildHandler(El::p_cBhvr, &CZOR_TLAnimateMotionBehavior::OnBehavior);
    AddChildHandler(El::p_by, &CZOR_TLAnimateMotionBehavior::IgnoreChild);
    AddChildHandler(El::p_from, &CZOR_TLAnimateMotionBehavior::IgnoreChild);
    AddChildHandler(El::p_to, &CZOR_TLAnimateMotionBehavior::IgnoreChild);
    AddChildHandler(El::p_rCtr, &CZOR_TLAnimateMotionBehavior::IgnoreChild);
}

int CZOR_TLAnimateMotionBehavior::OnBehavior(CSDObject* e)
{
    const int result = TimingValuesImpl::RunBehaviorData(e, GetPart(), m_level);
    // The path is attributes of p:animMotion itself, so the source element is passed, not p:cBhvr.
    // It is read after the behaviour data, when the target shape has been handled, and also when
    // that data failed; only the behaviour data decides the result.
    ImportMotionPath(*GetSource(), GetPart());
    return result;
}

void CZOR_TLAnimateRotationBehavior::RegisterHandlers()
{
    AddChildHandler(El::p_cBhvr, &CZOR_TLAnimateRotationBehavior::OnBehavior);
}

int CZOR_TLAnimateRotationBehavior::OnBehavior(CSDObject* e)
{
    return TimingValuesImpl::RunBehaviorData(e, GetPart(), m_level);
}

void CZOR_TLAnimateScaleBehavior::RegisterHandlers()
{
    AddChildHandler(El::p_cBhvr, &CZOR_TLAnimateScaleBehavior::OnBehavior);
    AddChildHandler(El::p_by, &CZOR_TLAnimateScaleBehavior::OnBy);
    AddChildHandler(El::p_from, &CZOR_TLAnimateScaleBehavior::IgnoreChild);
    AddChildHandler(El::p_to, &CZOR_TLAnimateScaleBehavior::IgnoreChild);
}

int CZOR_TLAnimateScaleBehavior::OnBehavior(CSDObject* e)
{
    return TimingValuesImpl::RunBehaviorData(e, GetPart(), m_level);
}

int CZOR_TLAnimateScaleBehavior::OnBy(CSDObject* e)
{
    // The grow effect's size class follows the size it grows to
    // (thousandths of a percent).
    Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart());
    // Only the ids 46 to 49 are size classes of the grow effect. Other animations that contain a
    // p:animScale keep their id.
    if (!event || event->animationId < 46 || event->animationId > 49) return 1;
    // Only the horizontal size counts. Each upper bound belongs to the next class: 150000 (150 %)
    // gives 48, exactly 100000 also gives 48, and 200000 gives 49. An absent or negative size must
    // not land in the smallest class, so zero and below give id 0.
    const LONG x = e->GetInt(At::x);
    if (x <= 0)
        event->animationId = 0;
    else if (x < 50000)
        event->animationId = 46;
    else if (x < 100000)
        event->animationId = 47;
    else if (x < 200000)
        event->animationId = 48;
    else
        event->animationId = 49;
    return 1;
}

void CZOR_TLCommandBehavior::RegisterHandlers()
{
    AddChildHandler(El::p_cBhvr, &CZOR_TLCommandBehavior::OnBehavior);
}

// Reads the cmd attribute before the children. Callers have to use Run, because Import alone would
// handle p:cBhvr and lose the command.
int CZOR_TLCommandBehavior::Run()
{
    CSDObject* e = GetSource();
    if (!e) return 1;
    Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart());
    if (const char* command = e->GetAttributeText(At::cmd)) {
        const std::string_view text(command);
        // Stopping sounds is a property of the effect and not a media command, so it sets
        // soundKind and returns without reading p:cBhvr; its target and p:cTn are not looked at.
        if (text == "onstopaudio") {
            if (event) event->soundKind = 1;
            return 1;
        }
        // Any command other than togglePause and stop counts as 1, so a text such as
        // "playFrom(0.0)" gives 1 whatever its argument. Without a cmd attribute the event's media
        // command is left as it was.
        if (event) event->property.mediaCommand = {1, text == "togglePause" ? 2 : text == "stop" ? 3 : 1};
    }
    return Import();
}

int CZOR_TLCommandBehavior::OnBehavior(CSDObject* e)
{
    return TimingValuesImpl::RunBehaviorData(e, GetPart(), m_level);
}

void CZOR_TLSetBehavior::RegisterHandlers()
{
    AddChildHandler(El::p_cBhvr, &CZOR_TLSetBehavior::OnBehavior);
    AddChildHandler(El::p_to, &CZOR_TLSetBehavior::OnTo);
}

int CZOR_TLSetBehavior::OnBehavior(CSDObject* e)
{
    return TimingValuesImpl::RunBehaviorData(e, GetPart(), m_level);
}

int CZOR_TLSetBehavior::OnTo(CSDObject* e)
{
    // Keeps the element and not a value, since what it means depends on the attribute name, which
    // arrives separately through p:cBhvr. A later p:set replaces it.
    if (CAnimationInfo* info = Info()) info->setValue = e;
    return 1;
}

// ---- behaviour data, values and variants

void CZOR_TLCommonBehaviorData::RegisterHandlers()
{
    AddChildHandler(El::p_cTn, &CZOR_TLCommonBehaviorData::OnCommonData);
    AddChildHandler(El::p_tgtEl, &CZOR_TLCommonBehaviorData::OnTarget);
    AddChildHandler(El::p_attrNameLst, &CZOR_TLCommonBehaviorData::OnAttributeNames);
}

int CZOR_TLCommonBehaviorData::OnCommonData(CSDObject* e)
{
    // The p:cTn is one level below its behaviour: a behaviour in an effect's child list has level
    // 6, so its p:cTn gets 7, the level that carries the effect's duration. Passing m_level
    // unchanged would make it look like an effect.
    CZOR_TLCommonTimeNodeData node(e, GetPart(), m_level + 1);
    return node.Run();
}

int CZOR_TLCommonBehaviorData::OnTarget(CSDObject* e)
{
    CZOR_TLTimeTargetElement target(e, GetPart(), m_level);
    return target.Import();
}

int CZOR_TLCommonBehaviorData::OnAttributeNames(CSDObject* e)
{
    CAnimationInfo* info = Info();
    if (!info) return 1;
    // Each name overwrites the one before, so with several names the last one stays.
    for (CSDObject* child : e->GetChildList())
        if (child->GetType() == El::p_attrName) info->attributeName = child;
    return 1;
}

void CZOR_TLTimeAnimateValueList::RegisterHandlers()
{
    AddChildHandler(El::p_tav, &CZOR_TLTimeAnimateValueList::OnValue);
}

int CZOR_TLTimeAnimateValueList::OnValue(CSDObject* e)
{
    CZOR_TLTimeAnimateValue value(e, GetPart(), m_level);
    return value.Import();
}

void CZOR_TLTimeAnimateValue::RegisterHandlers()
{
    AddChildHandler(El::p_val, &CZOR_TLTimeAnimateValue::OnVariant);
}

int CZOR_TLTimeAnimateValue::OnVariant(CSDObject* e)
{
    // Every p:tav of the list comes through here in document order, which decides which colour
    // becomes the first and which the second.
    return TimingValuesImpl::RunVariant(e, GetPart(), m_level);
}

void CZOR_TLAnimVariant::RegisterHandlers()
{
    AddChildHandler(El::p_strVal, &CZOR_TLAnimVariant::OnString);
    AddChildHandler(El::p_clrVal, &CZOR_TLAnimVariant::OnColour);
    AddChildHandler(El::p_boolVal, &CZOR_TLAnimVariant::IgnoreChild);
    AddChildHandler(El::p_intVal, &CZOR_TLAnimVariant::IgnoreChild);
    AddChildHandler(El::p_fltVal, &CZOR_TLAnimVariant::IgnoreChild);
}

int CZOR_TLAnimVariant::OnString(CSDObject* e)
{
    text = e->GetString(At::val);
    return 1;
}

int CZOR_TLAnimVariant::OnColour(CSDObject* e)
{
    // The first colour is kept once set, while the second is overwritten by each further one: of
    // three colours A, B and C, A and C remain. The elements are stored unresolved.
    if (CAnimationInfo* info = Info()) {
        if (!info->firstColour)
            info->firstColour = e;
        else
            info->secondColour = e;
    }
    return 1;
}

// ---- media nodes

void CZOR_TLMediaNodeAudio::RegisterHandlers()
{
    AddChildHandler(El::p_cMediaNode, &CZOR_TLMediaNodeAudio::OnMediaNode);
}

int CZOR_TLMediaNodeAudio::OnMediaNode(CSDObject* e)
{
    // Marks the event as audio (2, where video is 1) before the children are read. This is the
    // event's own property; the shape target tests the separate mediaKind of the timing state.
    if (Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart()))
        event->property.mediaKind = 2;
    CZOR_TLCommonMediaNodeData data(e, GetPart(), m_level);
    return data.Import();
}

void CZOR_TLMediaNodeVideo::RegisterHandlers()
{
    AddChildHandler(El::p_cMediaNode, &CZOR_TLMediaNodeVideo::OnMediaNode);
}

int CZOR_TLMediaNodeVideo::OnMediaNode(CSDObject* e)
{
    // A video of the root list (no current effect) still gives its target
    // its repeats, as an audio node does.
    if (Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart()))
        event->property.mediaKind = 1;
    CZOR_TLCommonMediaNodeData data(e, GetPart(), m_level);
    return data.Import();
}

void CZOR_TLCommonMediaNodeData::RegisterHandlers()
{
    AddChildHandler(El::p_cTn, &CZOR_TLCommonMediaNodeData::OnCommonData);
    AddChildHandler(El::p_tgtEl, &CZOR_TLCommonMediaNodeData::OnTarget);
}

int CZOR_TLCommonMediaNodeData::OnCommonData(CSDObject* e)
{
    // As with behaviours, the p:cTn is one level deeper: a media node in the root's list has level
    // 2 and its p:cTn 3, where the repeats of media nodes are read.
    CZOR_TLCommonTimeNodeData node(e, GetPart(), m_level + 1);
    return node.Run();
}

int CZOR_TLCommonMediaNodeData::OnTarget(CSDObject* e)
{
    CZOR_TLTimeTargetElement target(e, GetPart(), m_level);
    return target.Import();
}

// ---- targets

void CZOR_TLTimeTargetElement::RegisterHandlers()
{
    AddChildHandler(El::p_sndTgt, &CZOR_TLTimeTargetElement::OnSound);
    AddChildHandler(El::p_spTgt, &CZOR_TLTimeTargetElement::OnShape);
    AddChildHandler(El::p_sldTgt, &CZOR_TLTimeTargetElement::IgnoreChild);
    AddChildHandler(El::p_inkTgt, &CZOR_TLTimeTargetElement::IgnoreChild);
}

int CZOR_TLTimeTargetElement::OnShape(CSDObject* e)
{
    CZOR_TLShapeTargetElement target(e, GetPart(), m_level);
    // Run and not Import, because the shape id is an attribute of p:spTgt and has to be checked
    // and stored before its children are read.
    return target.Run();
}

int CZOR_TLTimeTargetElement::OnSound(CSDObject* e)
{
    Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart());
    if (!event) return 1;
    const CQelStringW name = e->GetString(At::name);
    HyperlinkMediaServices* services = GetHyperlinkMediaServices();
    // A sound marked as built in but not found in the gallery is no failure yet; it falls through
    // to the stored file below.
    if (e->GetBool(At::builtIn) && services) {
        const int position = services->FindGallerySound(name);
        if (position >= 0) {
            event->soundKind = 2;
            event->soundIndex = position;
            event->SetSoundName(name);
            return 1;
        }
    }
    // A sound the file stores: its part goes into the document's cache.
    OOXML::COOXMLPart* package = e->GetPart();
    // The relationship id is looked up in the part that holds the element, since such ids are
    // valid only within their own part.
    OOXML::COOXMLPart* file = package ? package->GetPartByID(e->GetString(At::r_embed).GetString()) : nullptr;
    // Missing services, cache or file all give -2, so the one test for a negative id covers them
    // together with a failed add. Past that test services cannot be null, which the registration
    // below relies on.
    const int cacheId =
        services && services->HasBinaryCache() && file ? services->AddToBinaryCache(file, false) : -2;
    if (cacheId < 0) {
        ReportTimingFailure(GetPart());
        return 0;
    }
    event->soundIndex = cacheId;
    if (GetPart() && GetPart()->GetDocument())
        services->RegisterEmbeddedSound(*GetPart()->GetDocument(), cacheId, name);
    event->SetSoundName(name);
    event->soundKind = 3;
    return 1;
}

void CZOR_TLShapeTargetElement::RegisterHandlers()
{
    AddChildHandler(El::p_txEl, &CZOR_TLShapeTargetElement::OnText);
    AddChildHandler(El::p_graphicEl, &CZOR_TLShapeTargetElement::OnGraphic);
    AddChildHandler(El::p_bg, &CZOR_TLShapeTargetElement::IgnoreChild);
    AddChildHandler(El::p_subSp, &CZOR_TLShapeTargetElement::IgnoreChild);
    AddChildHandler(El::p_oleChartEl, &CZOR_TLShapeTargetElement::IgnoreChild);
}

int CZOR_TLShapeTargetElement::Run()
{
    CSDObject* e = GetSource();
    CAnimationInfo* info = Info();
    if (!e || !info) return 1;
    LONG id = 0;
    // An absent or empty spid reads as 0 and is then decided by the page lookup like any other id.
    // A negative id is refused before the lookup.
    if (!ReadShapeIdAttribute(*e, At::spid, &id) || id < 0 || !PageHasShape(PageOfPart(GetPart()), id)) {
        ReportTimingFailure(GetPart());
        return 0;
    }
    // Only the first behaviour names the effect's shape; later ones may point elsewhere without
    // moving it. This has to come before Import below, because the text range handlers find the
    // text through the event's shapeId.
    if (info->currentEvent && info->behaviourCount == 1) info->currentEvent->shapeId = static_cast<int>(id);
    // Here the event is looked up in the timeline by its shape, not taken from the current effect,
    // since a media node in the root's list has none. The repeats go to the event that plays that
    // shape.
    if ((info->mediaKind == 1 || info->mediaKind == 2) && info->timeline) {
        if (Stsa::AnimationEvent* media = info->timeline->FindEventOfShape(static_cast<int>(id))) {
            // A count of 0 means none was read and leaves the event's own count alone. Indefinite
            // repeating is set apart from the count, as repeat mode 2.
            if (info->mediaRepeatCount != 0) media->repeatCount = info->mediaRepeatCount;
            if (info->mediaRepeatsIndefinitely) media->repeatMode = 2;
        }
    }
    return Import();
}

int CZOR_TLShapeTargetElement::OnText(CSDObject* e)
{
    CZOR_TLTextTargetElement text(e, GetPart(), m_level);
    return text.Import();
}

int CZOR_TLShapeTargetElement::OnGraphic(CSDObject*)
{
    // Parts of charts and diagrams (a:chart, a:dgm) are not animated apart.
    return 1;
}

void CZOR_TLTextTargetElement::RegisterHandlers()
{
    AddChildHandler(El::p_pRg, &CZOR_TLTextTargetElement::ReadParagraphRange);
    AddChildHandler(El::p_charRg, &CZOR_TLTextTargetElement::ReadCharacterRange);
}

int CZOR_TLTextTargetElement::ReadParagraphRange(CSDObject* e)
{
    Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart());
    if (!event) return 1;
    ULONG st = 0, end = 0;
    // The text is that of the effect's shape, which for a second or later behaviour need not be
    // the shape its own p:spTgt names.
    CZorTextObject* text = FindShapeTextObject(PageOfPart(GetPart()), event->shapeId);
    CZorTextDocument* document = text ? text->GetDocument(0) : nullptr;
    // A missing index, a backward range or a shape without text is a failure, unlike paragraph
    // numbers past the end of the text, which fall back to the whole text further down.
    if (!TimingValuesImpl::ReadRangeIndex(*e, At::st, st) ||
        !TimingValuesImpl::ReadRangeIndex(*e, At::end, end) || st > end || !document) {
        ReportTimingFailure(GetPart());
        return 0;
    }
    // The limit is tested before the cast, as an index above INT_MAX would turn negative; it
    // counts as a paragraph the text does not have.
    const CZorTextParagraph* first =
        st <= ULONG(INT_MAX) ? document->ParagraphAt(static_cast<int>(st)) : nullptr;
    const CZorTextParagraph* last =
        end <= ULONG(INT_MAX) ? document->ParagraphAt(static_cast<int>(end)) : nullptr;
    Stsa::AnimationEventProperty& bag = event->property;
    if (!first || !last) {
        // Paragraphs the text does not have: the whole text.
        bag.paragraphIndex = bag.rangeStart = bag.rangeEnd = -1;
        return 1;
    }
    // Only the first paragraph's index is kept, while the character range spans them all. For st 1
    // and end 2, with paragraph 1 starting at 6 and paragraph 2 at 12 with length 4, the index is
    // 1 and the range 6 to 12 + 4 + 1 = 17.
    bag.paragraphIndex = static_cast<int>(st);
    bag.rangeStart = static_cast<int>(first->GetStart());
    // Through the last paragraph and its mark.
    bag.rangeEnd = static_cast<int>(last->GetStart() + last->GetLength() + 1);
    return 1;
}

int CZOR_TLTextTargetElement::ReadCharacterRange(CSDObject* e)
{
    Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart());
    if (!event) return 1;
    ULONG st = 0, end = 0;
    CZorTextObject* text = FindShapeTextObject(PageOfPart(GetPart()), event->shapeId);
    const CZorTextString* string = text ? text->GetString(0) : nullptr;
    CQelStringW characters;
    if (string) string->GetText(0, characters, 0, true);
    // The end names the last character itself, so it must be below the length: with five
    // characters an end of 4 passes and 5 fails. The test for a null string stands before the
    // length test, so empty text from a missing string is not what decides.
    if (!TimingValuesImpl::ReadRangeIndex(*e, At::st, st) ||
        !TimingValuesImpl::ReadRangeIndex(*e, At::end, end) || st > end || !string ||
        end >= ULONG(characters.GetLength())) {
        ReportTimingFailure(GetPart());
        return 0;
    }
    // A range of characters is played as the whole shape.
    return 1;
}

// ---- iteration

void CZOR_TLIterateData::RegisterHandlers()
{
    AddChildHandler(El::p_tmAbs, &CZOR_TLIterateData::OnTimeAbsolute);
    AddChildHandler(El::p_tmPct, &CZOR_TLIterateData::OnTimePercentage);
}

int CZOR_TLIterateData::ImportWithAttributes()
{
    CSDObject* e = GetSource();
    Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart());
    // Before the import began an effect there is nothing to iterate.
    if (!e || !event) return 1;
    const int type = e->GetEnum(At::type);
    // The unit is set before the children, so it holds even when no interval follows. Any type
    // other than word or letter becomes 0, the whole element.
    event->property.textUnit = {1, type == IterateByWord || type == IterateByLetter ? type : 0};
    const int result = Import();
    if (!result) ReportTimingFailure(GetPart());
    return result;
}

int CZOR_TLIterateData::OnTimeAbsolute(CSDObject* e)
{
    Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart());
    CAnimationInfo* info = Info();
    if (!e || !event || !info) return 1;
    // Milliseconds; indefinite counts as a second. Their unit comes when
    // the effect's animation and duration are known.
    ULONG ms = 1000;
    // The result can be ignored because ms is written only on success, so an absent or unreadable
    // value also keeps the 1000 set above.
    ReadTimeAttribute(*e, At::val, &ms, nullptr);
    // The delay is stored twice: here it records that the interval was given in milliseconds,
    // while the event's unitDelay holds the same number only until it is converted.
    info->absoluteUnitDelay = ms;
    event->property.unitDelay = {1, static_cast<double>(ms)};
    return 1;
}

int CZOR_TLIterateData::OnTimePercentage(CSDObject* e)
{
    Stsa::AnimationEvent* event = TimingValuesImpl::CurrentEvent(GetPart());
    CAnimationInfo* info = Info();
    if (!e || !event) return 1;
    const LONG value = e->GetInt(At::val);
    // The integer division comes before the cast and drops the fraction: 12500 gives 12, and 999
    // gives 0. Negative values give 0.
    event->property.unitDelay = {1, value > 0 ? static_cast<double>(value / 1000) : 0.0};
    // Clears an absolute delay read earlier, so that this percentage is not later taken for
    // milliseconds and converted.
    if (info) info->absoluteUnitDelay.reset();
    return 1;
}

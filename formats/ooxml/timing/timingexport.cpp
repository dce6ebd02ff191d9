/*
 * Writes a slide's animation timeline as a p:timing tree. The driver at the end lays down the
 * frame by hand (root, main sequence, click groups, trigger sequences, build list), and for each
 * effect it walks a source p:par, either the one read with the effect or one from the preset
 * builder, through the exporters above it. Each exporter makes the target element that matches a
 * source element, then copies its attributes or replaces them with the event's values. They share
 * the part's CAnimationInfo_Export: current event and group, preset, start type, id counter, depth
 * and the two flags that choose between read and event values. These must be set before an
 * effect's walk starts, and the driver resets the state when it is created and destroyed.
 */
#include "formats/ooxml/timing/timingexport.h"

#include "document/pages/animationmotionpath.h"
#include "document/pages/animationrecords.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "formats/ooxml/timing/presetdispatcher.h"
#include "formats/ooxml/timing/presetmapping.h"
#include "formats/ooxml/timing/slidetiming.h"
#include "formats/ooxml/timing/timingmodel.h"
#include "formats/ooxml/timing/timingpage.h"
#include "formats/ooxml/timing/timingvalues.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/core/units.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;
using OOXML::CSDObject;

namespace TimingExportImpl {

// The builder is one pointer for all parts and can be replaced through SetPresetTimingBuilder.
// Null is allowed: an effect with its own read tree is still written, and one without is left out,
// because WriteEffect then has no source.
PresetTimingBuilder g_presetBuilder = &BuildPresetTiming;

// The end mark of a generated exit effect: the moment its shape is hidden.
constexpr ULONG kEffectEndMark = 4294967295u;

// An indefinite time wins over the number, so callers pass 0 for ms in that case.
void SetTime(CSDObject& e, DWORD attribute, bool indefinite, ULONG ms)
{
    OOXML::CST_TLTime time;
    if (indefinite)
        time.SetTLTimeIndefinite();
    else
        time.SetunsignedInt(ms);
    e.SetTLTime(attribute, time);
}

// Numbers go in as decimal text through a 64-bit value, so signed shape ids and unsigned indices
// both fit without a cast at the call.
void SetNumber(CSDObject& e, DWORD attribute, long long value)
{
    e.SetAttributeText(attribute, std::to_string(value));
}

// The text is copied unparsed, so a value keeps the spelling it was read with. An attribute the
// source lacks is not created, which leaves the format's default in force in the target too.
void CopyAttribute(const CSDObject& source, CSDObject& target, DWORD attribute)
{
    if (const char* text = source.GetAttributeText(attribute)) target.SetAttributeText(attribute, text);
}

// The array is taken by reference so that its length is deduced; a list can be extended without a
// count to keep in step.
template <size_t N>
void CopyAttributes(const CSDObject& source, CSDObject& target, const DWORD (&attributes)[N])
{
    for (DWORD attribute : attributes)
        CopyAttribute(source, target, attribute);
}

// A copy of a child element as it is, appended to the target.
int CloneInto(const CSDObject* child, CSDObject* target)
{
    // A missing child or target gives 0, which the handlers pass on as their own result. The
    // source keeps its child, since a clone is appended.
    if (!child || !target) return 0;
    return target->AppendChild(child->Clone()) ? 1 : 0;
}

// Null means that no effect is being written or that the part has no export state. Handlers treat
// both alike and fall back on what the source says.
Stsa::AnimationEvent* CurrentEvent(CPartBase* part)
{
    CAnimationInfo_Export* info = TimingExportInfo(part);
    return info ? info->currentEvent : nullptr;
}

// The build entry of the event's shape and build index in the timeline
// being written; null when it has none.
const Stsa::ShapeBuildEntry* BuildEntryOf(const CAnimationInfo_Export* info,
                                          const Stsa::AnimationEvent& event)
{
    return info && info->timeline ? info->timeline->FindShapeEntry(event.shapeId, event.property.buildIndex)
                                  : nullptr;
}

// Without export state this is false, so callers test the event as well before they use its
// values.
bool KeepRead(CPartBase* part)
{
    CAnimationInfo_Export* info = TimingExportInfo(part);
    return info && info->keepReadValues;
}

} // namespace TimingExportImpl

// The result is the bare extension without a dot and with its letter case kept, and it is never
// empty. "sounds/ding.mp3" gives "mp3"; "ding", "ding." and "ding.backup" (six characters) all
// give "wav", as does a null name, which is read as empty text.
CQelStringW SoundFileExtension(const CQelStringW& name)
{
    const std::u16string text(name.GetString() ? name.GetString() : u"");
    const size_t separator = text.find_last_of(u"/\\");
    // The folders are cut off before the dot is looked for, otherwise "my.sounds/ding" would give
    // "sounds/ding" as its extension.
    const std::u16string file = separator == std::u16string::npos ? text : text.substr(separator + 1);
    const size_t dot = file.rfind(u'.');
    if (dot == std::u16string::npos) return CQelStringW(u"wav");
    const std::u16string extension = file.substr(dot + 1);
    if (extension.empty() || extension.size() > 5) return CQelStringW(u"wav");
    for (char16_t c : extension)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return CQelStringW(u"wav");
    return CQelStringW(extension.c_str());
}

namespace TimingExportImpl {

// The read effect tree of an event and the event as it was read, when the
// tree still fits the event (same animation and effect class).
const CKeptEffectMarkup* ReadEffectOf(const Stsa::AnimationEvent& event)
{
    // The cast gives null both for an event without kept markup and for kept markup of another
    // class, so either one sends the caller to a generated tree.
    const auto* kept = dynamic_cast<const CKeptEffectMarkup*>(event.keptMarkup.get());
    if (!kept || !kept->Get()) return nullptr;
    const Stsa::AnimationEvent* read = kept->Snapshot();
    // Values such as duration or delay may differ here: the tree then still serves as a template
    // and the event's values are written over it. A different animation or class needs other
    // behaviours, so that tree is refused. Without a snapshot the tree is accepted, but
    // WriteEffect will not keep its values.
    if (read && (read->animationId != event.animationId ||
                 read->property.effectClass.value != event.property.effectClass.value))
        return nullptr;
    return kept;
}

// Compares the kind of path, the number of figures and every point exactly, with no tolerance. A
// point moved by the smallest amount makes the event count as edited, and its path is then written
// from the event.
bool SameMotionPath(const Stsa::AnimationEventProperty& a, const Stsa::AnimationEventProperty& b)
{
    Stsa::IPolyPolygon* pa = nullptr;
    Stsa::IPolyPolygon* pb = nullptr;
    const int hasA = a.GetMotionPath(&pa);
    const int hasB = b.GetMotionPath(&pb);
    if (hasA != hasB) return false;
    if (!pa || !pb) return pa == pb;
    const auto* ma = dynamic_cast<const Stsa::CAnimationMotionPath*>(pa);
    const auto* mb = dynamic_cast<const Stsa::CAnimationMotionPath*>(pb);
    // Paths of another class cannot be compared point by point, so they count as equal only when
    // both events hold the same object.
    if (!ma || !mb) return pa == pb;
    if (ma->IsRelative() != mb->IsRelative() || ma->Figures().size() != mb->Figures().size()) return false;
    for (size_t f = 0; f < ma->Figures().size(); ++f) {
        const auto& fa = ma->Figures()[f];
        const auto& fb = mb->Figures()[f];
        if (fa.size() != fb.size()) return false;
        for (size_t i = 0; i < fa.size(); ++i)
            if (fa[i].x != fb[i].x || fa[i].y != fb[i].y) return false;
    }
    return true;
}

// The values are compared even when neither option is set, so two unset options with different
// values in them count as different.
template <class T>
bool SameOption(const Stsa::AnimationOption<T>& a, const Stsa::AnimationOption<T>& b)
{
    return a.has == b.has && a.value == b.value;
}

// How each event of a group starts and the time its step begins at, as the
// import reads them back: with the previous where that one started (without
// its delay), after the previous where the last of the earlier ones ends,
// otherwise at 0; each event then begins after its own delay. The import
// makes an effect after the previous that lasts until stopped one with the
// previous, keeping its begin: its begin tells it apart.
void GroupStartTimes(const Stsa::AnimationGroup& group, std::vector<int>& startTypes,
                     std::vector<unsigned>& reference)
{
    // For example, take a click effect of 1000 ms, one with the previous after a delay of 200 ms
    // lasting 500 ms, one after the previous with delay 100, and one with the previous with delay
    // 50. The begins are 0, 200, 1100 and 1050, and the references 0, 0, 1000 and 1000: the third
    // waits for the later of the ends 1000 and 700, and the fourth takes the third's begin without
    // its delay.
    const int count = group.EventCount();
    std::vector<unsigned long long> begins(size_t(count), 0);
    reference.assign(size_t(count), 0);
    startTypes.assign(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const Stsa::AnimationEvent* event = group.EventAt(i);
        // Negative delays and durations count as 0. The sums are held in 64 bits, so two values
        // near INT_MAX cannot wrap before they are cut back below.
        const unsigned long long delay = unsigned(std::max(event->delay, 0));
        unsigned long long withReference = 0, afterReference = 0;
        if (i > 0) {
            const unsigned long long previousDelay = unsigned(std::max(group.EventAt(i - 1)->delay, 0));
            withReference = begins[size_t(i - 1)] > previousDelay ? begins[size_t(i - 1)] - previousDelay : 0;
        }
        for (int j = 0; j < i; ++j)
            afterReference = std::max(afterReference,
                                      begins[size_t(j)] + unsigned(std::max(group.EventAt(j)->duration, 0)));
        // If the earlier events end at 1000, the previous one's step began at 0 and this event has
        // delay 200 and begin 1200, then 1200 = 1000 + 200 and it is written as after the
        // previous. When both references are equal either type gives the same begin, so the event
        // stays with the previous.
        int type = event->startType;
        if (i > 0 && type == 2 && event->property.durationMode != 0 &&
            (unsigned long long)std::max(event->begin, 0) == afterReference + delay &&
            afterReference != withReference)
            type = 1;
        // An event that starts on a click gets 0, wherever it stands in the group, and so does the
        // group's opening event whatever its type.
        const unsigned long long ref = type == 1 ? afterReference : type == 2 && i > 0 ? withReference : 0;
        startTypes[size_t(i)] = type;
        reference[size_t(i)] = unsigned(std::min<unsigned long long>(ref, unsigned(INT_MAX)));
        begins[size_t(i)] = std::min<unsigned long long>(ref + delay, unsigned(INT_MAX));
    }
}

// The shape a media node plays (its p:cMediaNode's target), -1 when none.
long MediaNodeShape(const CSDObject& media)
{
    // A link missing anywhere on the way, or an id that cannot be read, gives -1, and callers
    // treat that as no shape. Media that target something other than a shape therefore never match
    // an event.
    const CSDObject* node = media.GetFirstChild(El::p_cMediaNode);
    const CSDObject* target = node ? node->GetFirstChild(El::p_tgtEl) : nullptr;
    const CSDObject* shape = target ? target->GetFirstChild(El::p_spTgt) : nullptr;
    LONG id = 0;
    if (!shape || !ReadShapeIdAttribute(*shape, At::spid, &id)) return -1;
    return id;
}

// The child list of the root node of a p:timing, null when none.
const CSDObject* RootListOf(const CSDObject* timing)
{
    // Follows the first p:par and its p:cTn. Media nodes stand directly in this list beside the
    // sequences, which is why both media writers look for the read ones here.
    const CSDObject* list = timing ? timing->GetFirstChild(El::p_tnLst) : nullptr;
    const CSDObject* par = list ? list->GetFirstChild(El::p_par) : nullptr;
    const CSDObject* node = par ? par->GetFirstChild(El::p_cTn) : nullptr;
    return node ? node->GetFirstChild(El::p_childTnLst) : nullptr;
}

} // namespace TimingExportImpl

void SetPresetTimingBuilder(PresetTimingBuilder builder)
{
    TimingExportImpl::g_presetBuilder = builder;
}

PresetTimingBuilder GetPresetTimingBuilder()
{
    return TimingExportImpl::g_presetBuilder;
}

CAnimationInfo_Export* TimingExportInfo(CPartBase* part)
{
    return part ? part->GetAnimationExportInfo() : nullptr;
}

// The failure is recorded in the part's status and nothing is thrown, so the callers carry on with
// what could be written. A null part is ignored.
void ReportTimingExportFailure(CPartBase* part)
{
    if (part) part->RaiseLoadStatus(PartLoadPartFailed);
}

// This decides whether an effect's read tree is written with its own values. A field added to the
// event that the tree also expresses has to be compared here too, otherwise an edit of that field
// alone would be lost and the old markup saved. The event's begin and its kept markup take no part
// in the comparison.
bool SameEventContent(const Stsa::AnimationEvent& a, const Stsa::AnimationEvent& b)
{
    using TimingExportImpl::SameOption;
    const Stsa::AnimationEventProperty& p = a.property;
    const Stsa::AnimationEventProperty& q = b.property;
    return a.shapeId == b.shapeId && a.animationId == b.animationId && a.duration == b.duration &&
           a.startType == b.startType && a.soundKind == b.soundKind && a.soundName == b.soundName &&
           a.soundIndex == b.soundIndex && a.repeatCount == b.repeatCount && a.delay == b.delay &&
           a.repeatMode == b.repeatMode && p.mediaKind == q.mediaKind && p.durationMode == q.durationMode &&
           SameOption(p.direction, q.direction) && SameOption(p.motionPathId, q.motionPathId) &&
           SameOption(p.value2, q.value2) && SameOption(p.effectClass, q.effectClass) &&
           SameOption(p.color, q.color) && SameOption(p.mediaCommand, q.mediaCommand) &&
           SameOption(p.textUnit, q.textUnit) && SameOption(p.unitDelay, q.unitDelay) &&
           p.unitDuration == q.unitDuration && p.paragraphIndex == q.paragraphIndex &&
           p.rangeStart == q.rangeStart && p.rangeEnd == q.rangeEnd && p.buildIndex == q.buildIndex &&
           p.fontName == q.fontName && p.fontStyle == q.fontStyle && p.sizePercent == q.sizePercent &&
           p.sizeAtOnce == q.sizeAtOnce && p.secondColor == q.secondColor &&
           p.animateShape == q.animateShape && TimingExportImpl::SameMotionPath(p, q);
}

// Groups, events and build entries are compared by position, so moving an effect counts as a
// change even when its values stay the same.
bool SameTimelineContent(const Stsa::AnimationTimeline& a, const Stsa::AnimationTimeline& b)
{
    // The counts are compared first, because the loops below use the first timeline's indices on
    // both.
    if (a.GroupCount() != b.GroupCount() || a.BuildEntryCount() != b.BuildEntryCount()) return false;
    for (int g = 0; g < a.GroupCount(); ++g) {
        const Stsa::AnimationGroup* ga = a.GroupAt(g);
        const Stsa::AnimationGroup* gb = b.GroupAt(g);
        if (ga->triggerKind != gb->triggerKind || ga->triggerShape != gb->triggerShape ||
            ga->EventCount() != gb->EventCount())
            return false;
        for (int e = 0; e < ga->EventCount(); ++e)
            if (!SameEventContent(*ga->EventAt(e), *gb->EventAt(e))) return false;
    }
    for (int i = 0; i < a.BuildEntryCount(); ++i) {
        const Stsa::ShapeBuildEntry& x = *a.BuildEntryAt(i);
        const Stsa::ShapeBuildEntry& y = *b.BuildEntryAt(i);
        if (x.shapeId != y.shapeId || x.buildIndex != y.buildIndex || x.uiExpand != y.uiExpand ||
            x.build != y.build || x.bldLvl != y.bldLvl || x.animBg != y.animBg || x.rev != y.rev ||
            x.autoUpdateAnimBg != y.autoUpdateAnimBg)
            return false;
    }
    return true;
}

// Each class has its own band of ids, so one number tells both class and preset: entrance preset
// 10 stays 10, emphasis 10 is 110 and exit 10 is 210. All motion paths share 301. Media calls give
// 501 to play, 502 to pause and 506 to stop; WriteEffect knows them by an id over 500. An unknown
// class gives 0.
int EffectIdOfPreset(int presetClass, int presetId)
{
    switch (presetClass) {
    case PresetClassEntrance:
        return presetId;
    case PresetClassEmphasis:
        return 100 + presetId;
    case PresetClassExit:
        return 200 + presetId;
    case PresetClassPath:
        return 301;
    case PresetClassVerb:
        return 400 + presetId;
    case PresetClassMediaCall:
        return presetId == 3 ? 506 : presetId == 2 ? 502 : 501;
    default:
        return 0;
    }
}

// ---- time node lists

void CZOR_TimeNodeList_Export::RegisterHandlers()
{
    // The plain behaviours share one handler, since CZOR_TLBehavior_Export tells them apart by the
    // source element's type. Scale, audio and video have their own because each has an attribute
    // that must be copied before its exporter runs.
    Handle(El::p_par, &CZOR_TimeNodeList_Export::OnParallel);
    Handle(El::p_seq, &CZOR_TimeNodeList_Export::OnSequence);
    Handle(El::p_excl, &CZOR_TimeNodeList_Export::OnExclusive);
    Handle(El::p_anim, &CZOR_TimeNodeList_Export::OnBehaviour);
    Handle(El::p_animClr, &CZOR_TimeNodeList_Export::OnBehaviour);
    Handle(El::p_animEffect, &CZOR_TimeNodeList_Export::OnBehaviour);
    Handle(El::p_animMotion, &CZOR_TimeNodeList_Export::OnBehaviour);
    Handle(El::p_animRot, &CZOR_TimeNodeList_Export::OnBehaviour);
    Handle(El::p_cmd, &CZOR_TimeNodeList_Export::OnBehaviour);
    Handle(El::p_animScale, &CZOR_TimeNodeList_Export::OnScale);
    Handle(El::p_set, &CZOR_TimeNodeList_Export::OnSet);
    Handle(El::p_audio, &CZOR_TimeNodeList_Export::OnAudio);
    Handle(El::p_video, &CZOR_TimeNodeList_Export::OnVideo);
}

int CZOR_TimeNodeList_Export::OnParallel(CSDObject* e)
{
    CZOR_TLTimeNodeParallel_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

int CZOR_TimeNodeList_Export::OnSequence(CSDObject* e)
{
    CZOR_TLTimeNodeSequence_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Export()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

int CZOR_TimeNodeList_Export::OnExclusive(CSDObject* e)
{
    CZOR_TLTimeNodeExclusive_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

// Export reports its own failure, so the result is passed on without raising the status again.
int CZOR_TimeNodeList_Export::OnBehaviour(CSDObject* e)
{
    CZOR_TLBehavior_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

int CZOR_TimeNodeList_Export::OnScale(CSDObject* e)
{
    CSDObject* target = MakeChild(e);
    // The attribute is copied here because the behaviour exporter copies none for p:animScale. The
    // target is tested first as it may be null; Export then reports that as the failure.
    if (target) TimingExportImpl::CopyAttribute(*e, *target, At::zoomContents);
    CZOR_TLBehavior_Export exporter(e, GetPart(), target);
    if (exporter.Export()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

// The value of a p:set needs no work here: its p:to child reaches OnColourTo, which clones it
// whole for this element.
int CZOR_TimeNodeList_Export::OnSet(CSDObject* e)
{
    CZOR_TLBehavior_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Export()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

int CZOR_TimeNodeList_Export::OnAudio(CSDObject* e)
{
    CSDObject* target = MakeChild(e);
    // The media exporter handles just the p:cMediaNode below this element, so an attribute of the
    // element itself has to be copied by whoever starts the exporter. AddMediaNode and
    // WriteReadMediaNodes do the same for the nodes they start.
    if (target) TimingExportImpl::CopyAttribute(*e, *target, At::isNarration);
    CZOR_TLMediaNode_Export exporter(e, GetPart(), target);
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

int CZOR_TimeNodeList_Export::OnVideo(CSDObject* e)
{
    CSDObject* target = MakeChild(e);
    if (target) TimingExportImpl::CopyAttribute(*e, *target, At::fullScrn);
    CZOR_TLMediaNode_Export exporter(e, GetPart(), target);
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

// ---- parallel, exclusive and sequence nodes

void CZOR_TLTimeNodeParallel_Export::RegisterHandlers()
{
    Handle(El::p_cTn, &CZOR_TLTimeNodeParallel_Export::OnCommonData);
}

int CZOR_TLTimeNodeParallel_Export::OnCommonData(CSDObject* e)
{
    CZOR_TLCommonTimeNodeData_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

void CZOR_TLTimeNodeExclusive_Export::RegisterHandlers()
{
    Handle(El::p_cTn, &CZOR_TLTimeNodeExclusive_Export::OnCommonData);
}

int CZOR_TLTimeNodeExclusive_Export::OnCommonData(CSDObject* e)
{
    CZOR_TLCommonTimeNodeData_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

void CZOR_TLTimeNodeSequence_Export::RegisterHandlers()
{
    Handle(El::p_cTn, &CZOR_TLTimeNodeSequence_Export::OnCommonData);
    Handle(El::p_prevCondLst, &CZOR_TLTimeNodeSequence_Export::OnConditions);
    Handle(El::p_nextCondLst, &CZOR_TLTimeNodeSequence_Export::OnConditions);
}

int CZOR_TLTimeNodeSequence_Export::Export()
{
    // A generated sequence plays as the frame around it says; a read one
    // keeps its own way of moving on.
    if (m_source && m_target && TimingExportImpl::KeepRead(GetPart())) {
        static const DWORD kAttributes[] = {At::concurrent, At::prevAc, At::nextAc};
        TimingExportImpl::CopyAttributes(*m_source, *m_target, kAttributes);
    }
    return Process();
}

int CZOR_TLTimeNodeSequence_Export::OnCommonData(CSDObject* e)
{
    CZOR_TLCommonTimeNodeData_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

int CZOR_TLTimeNodeSequence_Export::OnConditions(CSDObject* e)
{
    CZOR_TLTimeConditionList_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

// ---- common time node data

CZOR_TLCommonTimeNodeData_Export::CZOR_TLCommonTimeNodeData_Export(CSDObject* source, CPartBase* part,
                                                                   CSDObject* target)
    : CZOR_TimingExporter(source, part, target)
{}

// The depth drops again when the exporter goes out of scope, so nodes side by side see the same
// depth. It does not fall below 4, and depth 5 is what the condition exporter takes for the
// effect's own node.
CZOR_TLCommonTimeNodeData_Export::~CZOR_TLCommonTimeNodeData_Export()
{
    CAnimationInfo_Export* info = Info();
    if (info && info->nodeDepth > 4) --info->nodeDepth;
}

void CZOR_TLCommonTimeNodeData_Export::RegisterHandlers()
{
    Handle(El::p_stCondLst, &CZOR_TLCommonTimeNodeData_Export::OnConditions);
    Handle(El::p_endCondLst, &CZOR_TLCommonTimeNodeData_Export::OnConditions);
    Handle(El::p_endSync, &CZOR_TLCommonTimeNodeData_Export::OnEndSync);
    Handle(El::p_iterate, &CZOR_TLCommonTimeNodeData_Export::OnIterate);
    Handle(El::p_childTnLst, &CZOR_TLCommonTimeNodeData_Export::OnChildTimeNodes);
    Handle(El::p_subTnLst, &CZOR_TLCommonTimeNodeData_Export::OnSubTimeNodes);
}

// The order matters: the id and the read id come first, then the attributes, then the children.
// Children refer to the node by its new id, and their handlers rely on effectNodeId and
// m_buildGroup, which WriteAttributes sets.
int CZOR_TLCommonTimeNodeData_Export::Export()
{
    CAnimationInfo_Export* info = Info();
    if (!info || !m_source || !m_target) {
        ReportTimingExportFailure(GetPart());
        return 0;
    }
    ++info->nodeDepth;
    // Ids are handed out in document order, a parent before its children, from the same counter
    // the driver uses for the frame, so they do not collide. The counter stops at INT_MAX rather
    // than overflow.
    info->nodeIdCounter = info->nodeIdCounter < INT_MAX ? info->nodeIdCounter + 1 : INT_MAX;
    const int id = info->nodeIdCounter;
    TimingExportImpl::SetNumber(*m_target, At::id, id);
    ULONG readId = 0;
    // If a node read with id 5 is now written as 12, the map holds 5 to 12 and a later p:tn that
    // names 5 is written with 12. A generated tree fills no map, since its references all go to
    // the effect's node.
    if (info->readTemplate && m_source->GetUInt(At::id, &readId)) info->readIds[readId] = id;
    WriteAttributes();
    const int result = Process();
    if (!result) ReportTimingExportFailure(GetPart());
    return result;
}

void CZOR_TLCommonTimeNodeData_Export::WriteAttributes()
{
    using namespace TimingExportImpl;
    CAnimationInfo_Export& info = *Info();
    const Stsa::AnimationEvent* event = info.currentEvent;
    // With no current event everything is copied. So wherever keep is false, both event and bag
    // are set and can be used without a test.
    const bool keep = info.keepReadValues || !event;
    CSDObject& s = *m_source;
    CSDObject& t = *m_target;
    const Stsa::AnimationEventProperty* bag = event ? &event->property : nullptr;
    // An effect that lasts until the slide ends, or until the next click
    // (its end condition in the template ends it).
    const bool untilSlideEnds = bag && bag->durationMode == 2 && event->repeatMode == 2;
    const bool untilStopped = untilSlideEnds || (bag && bag->durationMode == 1);

    // The preset id marks the effect's outer node. The nodes of its behaviours lack it, so what
    // depends on effectNode is written once per effect.
    const bool effectNode = s.HasAttribute(At::presetID) != FALSE;
    if (effectNode) {
        CopyAttribute(s, t, At::presetID);
        if (keep) {
            static const DWORD kOwn[] = {At::zp_presetID, At::zp_duration, At::zp_textDuration,
                                         At::zp_textAnimationUnitDelay, At::zp_motionPathID};
            CopyAttributes(s, t, kOwn);
        } else {
            // The event's animation id goes beside the template's preset id, which is copied
            // unchanged above. The duration is left out for an effect that lasts until the next
            // click, as the event has no fixed length to give.
            SetNumber(t, At::zp_presetID, event->animationId);
            if (bag->durationMode != 1)
                SetTime(t, At::zp_duration, untilSlideEnds, ULONG(std::max(event->duration, 0)));
            if (bag->unitDuration != 0)
                SetTime(t, At::zp_textDuration, false, ULONG(std::max(bag->unitDuration, 0)));
            if (bag->unitDelay.has) t.SetDouble(At::zp_textAnimationUnitDelay, bag->unitDelay.value);
            if (bag->motionPathId.has) SetNumber(t, At::zp_motionPathID, bag->motionPathId.value);
        }
        // Read back from the id that Export wrote just before. It is the node a p:tn names when
        // its own reference has no entry in readIds.
        info.effectNodeId = std::atoi(t.GetAttributeText(At::id));
    }
    CopyAttribute(s, t, At::presetClass);
    if (s.HasAttribute(At::presetSubtype)) {
        if (keep) {
            CopyAttribute(s, t, At::presetSubtype);
            CopyAttribute(s, t, At::zp_presetSubtype);
        } else {
            // The subtype was worked out from the event by WriteEffect. The event's own direction
            // is stored beside it, since ResolvePresetSubtype can put a fixed number or a font
            // style in its place.
            SetNumber(t, At::presetSubtype, info.presetSubtype);
            if (bag->direction.has) SetNumber(t, At::zp_presetSubtype, bag->direction.value);
        }
    }

    OOXML::CST_TLTime duration;
    // Applies to each node that has a duration, the behaviours' nodes included. Kept values come
    // first, then the listed presets and durations of 0 or 1 ms, which stay as the template has
    // them. After that an effect without an end gets an indefinite duration, and the rest take the
    // event's. With a template of 500, an event duration of 2000 writes 2000, and a unit duration
    // of 300 would win over both.
    if (s.GetTLTime(At::dur, &duration)) {
        const int presetClass = info.presetClass, presetId = info.presetId;
        const bool fixedPreset =
            (presetClass == PresetClassEntrance && (presetId == 25 || presetId == 26 || presetId == 56)) ||
            (presetClass == PresetClassEmphasis && presetId == 32) ||
            (presetClass == PresetClassExit && (presetId == 25 || presetId == 26 || presetId == 51));
        const bool instant = duration.GetType() == 1 && duration.GetunsignedInt() <= 1;
        if (keep || fixedPreset || instant)
            CopyAttribute(s, t, At::dur);
        else if (untilStopped)
            SetTime(t, At::dur, true, 0);
        else
            SetTime(t, At::dur, false,
                    ULONG(std::max(bag->unitDuration != 0 ? bag->unitDuration : event->duration, 0)));
    }

    // Repeats belong to the effect's node; its behaviours keep the template's.
    if (!keep && effectNode && event->repeatCount >= 2)
        SetTime(t, At::repeatCount, false, ULONG(std::min(event->repeatCount, INT_MAX / 1000)) * 1000u);
    else if (!keep && effectNode && event->repeatMode == 2) {
        // An effect that lasts until the slide ends already has an indefinite duration, so no
        // repeat count is written for it.
        if (bag->durationMode != 2) SetTime(t, At::repeatCount, true, 0);
    } else
        CopyAttribute(s, t, At::repeatCount);

    // These come from the source in both modes; no value of the event is put in their place.
    static const DWORD kCopied[] = {
        At::repeatDur,    At::spd,      At::accel,     At::decel,   At::autoRev,   At::restart, At::fill,
        At::syncBehavior, At::tmFilter, At::evtFilter, At::display, At::masterRel, At::bldLvl};
    CopyAttributes(s, t, kCopied);

    // The group id ties the node to the p:bldP of the same shape and id that WriteBuildList
    // writes. It is therefore left out when the timeline has no such entry, which would make it
    // point at nothing. m_buildGroup later allows OnChildTimeNodes to add an iteration.
    if (s.HasAttribute(At::grpId)) {
        if (keep) {
            CopyAttribute(s, t, At::grpId);
        } else if (info.timeline && info.timeline->FindShapeEntry(event->shapeId, bag->buildIndex)) {
            SetNumber(t, At::grpId, bag->buildIndex);
            m_buildGroup = true;
        }
    }
    CopyAttribute(s, t, At::afterEffect);
    // The start type comes from GroupStartTimes and not from the event, because an effect that
    // lasts until stopped may have been turned from with to after the previous. The node type then
    // agrees with the p:par the driver put it in.
    if (s.HasAttribute(At::nodeType)) {
        if (keep)
            CopyAttribute(s, t, At::nodeType);
        else
            t.SetAttributeText(At::nodeType, info.startType == 1   ? "afterEffect"
                                             : info.startType == 2 ? "withEffect"
                                                                   : "clickEffect");
    }
    CopyAttribute(s, t, At::nodePh);
}

int CZOR_TLCommonTimeNodeData_Export::OnConditions(CSDObject* e)
{
    CZOR_TLTimeConditionList_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

// p:endSync has the same content as a p:cond, so the same exporter writes it.
int CZOR_TLCommonTimeNodeData_Export::OnEndSync(CSDObject* e)
{
    CZOR_TLTimeCondition_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

int CZOR_TLCommonTimeNodeData_Export::OnIterate(CSDObject* e)
{
    CZOR_TLIterateData_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

int CZOR_TLCommonTimeNodeData_Export::OnChildTimeNodes(CSDObject* e)
{
    const Stsa::AnimationEvent* event = TimingExportImpl::CurrentEvent(GetPart());
    // A text built by words or letters plays its units one after the other.
    if (event && m_buildGroup && !m_source->GetFirstChild(El::p_iterate) && event->property.textUnit.has &&
        event->property.textUnit.value != 0) {
        if (CSDObject* iterate = m_target->SetChild(El::p_iterate)) {
            iterate->SetAttributeText(At::type, event->property.textUnit.value == 1 ? "wd" : "lt");
            // The unit delay is a percentage and the attribute counts thousandths of a percent: 10
            // becomes 10000. Values that are not finite become 0 and the rest are clamped, since
            // converting an out-of-range double to an integer is undefined.
            const double delay = event->property.unitDelay.value * 1000.0;
            if (CSDObject* percent = iterate->SetChild(El::p_tmPct))
                TimingExportImpl::SetNumber(
                    *percent, At::val, std::isfinite(delay) ? (long long)std::clamp(delay, 0.0, 1e9) : 0);
        }
    }
    CZOR_TimeNodeList_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

int CZOR_TLCommonTimeNodeData_Export::OnSubTimeNodes(CSDObject* e)
{
    CZOR_TimeNodeList_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

// ---- conditions

void CZOR_TLTimeConditionList_Export::RegisterHandlers()
{
    Handle(El::p_cond, &CZOR_TLTimeConditionList_Export::OnCondition);
}

int CZOR_TLTimeConditionList_Export::OnCondition(CSDObject* e)
{
    CZOR_TLTimeCondition_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

void CZOR_TLTimeCondition_Export::RegisterHandlers()
{
    Handle(El::p_tgtEl, &CZOR_TLTimeCondition_Export::OnTarget);
    Handle(El::p_tn, &CZOR_TLTimeCondition_Export::OnTimeNode);
    Handle(El::p_rtn, &CZOR_TLTimeCondition_Export::OnRuntimeNode);
}

int CZOR_TLTimeCondition_Export::Export()
{
    using namespace TimingExportImpl;
    CAnimationInfo_Export* info = Info();
    if (!info || !m_source || !m_target) {
        ReportTimingExportFailure(GetPart());
        return 0;
    }
    CopyAttribute(*m_source, *m_target, At::evt);
    OOXML::CST_TLTime delay;
    if (m_source->GetTLTime(At::delay, &delay)) {
        const Stsa::AnimationEvent* event = info->currentEvent;
        // The tests are in order of strength. An indefinite delay waits for something else to
        // start the node, so it stays even on the effect's own node. At depth 5, directly under
        // the effect's p:cTn, a definite delay becomes the event's delay. Deeper down the
        // template's delays stay, apart from the end mark.
        if (info->keepReadValues || delay.GetType() == 2 || !event)
            CopyAttribute(*m_source, *m_target, At::delay);
        else if (info->nodeDepth == 5)
            SetTime(*m_target, At::delay, false, ULONG(std::max(event->delay, 0)));
        else if (info->presetClass == PresetClassExit && delay.GetunsignedInt() == kEffectEndMark)
            SetTime(*m_target, At::delay, false, event->duration > 0 ? ULONG(event->duration - 1) : 0);
        else
            CopyAttribute(*m_source, *m_target, At::delay);
    }
    const int result = Process();
    if (!result) ReportTimingExportFailure(GetPart());
    return result;
}

int CZOR_TLTimeCondition_Export::OnTarget(CSDObject* e)
{
    CZOR_TLTimeTargetElement_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

// In a generated tree each reference goes to the effect's own node, whatever number the template
// holds. In a read tree the old id is looked up first, and the effect's node is used when the id
// is not among the nodes written so far.
int CZOR_TLTimeCondition_Export::OnTimeNode(CSDObject* e)
{
    CSDObject* node = MakeChild(e);
    CAnimationInfo_Export* info = Info();
    if (!node || !info) return 1;
    int id = info->effectNodeId;
    // A read tree points at its own nodes, which have new ids now.
    ULONG read = 0;
    if (info->readTemplate && e->GetUInt(At::val, &read)) {
        const auto found = info->readIds.find(read);
        if (found != info->readIds.end()) id = found->second;
    }
    TimingExportImpl::SetNumber(*node, At::val, id);
    return 1;
}

int CZOR_TLTimeCondition_Export::OnRuntimeNode(CSDObject* e)
{
    if (CSDObject* node = MakeChild(e)) TimingExportImpl::CopyAttribute(*e, *node, At::val);
    return 1;
}

// ---- targets

void CZOR_TLTimeTargetElement_Export::RegisterHandlers()
{
    Handle(El::p_sldTgt, &CZOR_TLTimeTargetElement_Export::OnSlide);
    Handle(El::p_sndTgt, &CZOR_TLTimeTargetElement_Export::OnSound);
    Handle(El::p_spTgt, &CZOR_TLTimeTargetElement_Export::OnShape);
    Handle(El::p_inkTgt, &CZOR_TLTimeTargetElement_Export::OnInk);
}

// The slide target has no content; the element's presence is the whole statement.
int CZOR_TLTimeTargetElement_Export::OnSlide(CSDObject* e)
{
    MakeChild(e);
    return 1;
}

int CZOR_TLTimeTargetElement_Export::OnInk(CSDObject* e)
{
    if (CSDObject* ink = MakeChild(e)) TimingExportImpl::CopyAttribute(*e, *ink, At::spid);
    return 1;
}

int CZOR_TLTimeTargetElement_Export::OnShape(CSDObject* e)
{
    CZOR_TLShapeTargetElement_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

int CZOR_TLTimeTargetElement_Export::OnSound(CSDObject* e)
{
    // The sound goes into the package once, from the event: the template's
    // relationship names a part of the package it was read from (or none).
    CSDObject* sound = MakeChild(e);
    const Stsa::AnimationEvent* event = TimingExportImpl::CurrentEvent(GetPart());
    // A sound with no event to supply it leaves an empty target, which counts as done and not as a
    // failure.
    if (!sound || !event) return 1;
    HyperlinkMediaServices* services = GetHyperlinkMediaServices();
    // A relationship id is valid within one part only, so the sound is added to the part that
    // holds the element. The exporter's own package part is used when the element does not know
    // its part.
    OOXML::COOXMLPart* owner = sound->GetPart();
    if (!owner && GetPart()) owner = GetPart()->GetPackagePart();
    CQelStringW path;
    CQelStringW extension(u"wav");
    if (event->soundKind == 2 && services) {
        int index = event->soundIndex;
        // The gallery index may have no sound behind it. The event's sound name is then used to
        // find the index, and an empty path after that fails the target below.
        if (services->GetGallerySoundPath(index).IsEmpty())
            index = services->FindGallerySound(event->soundName);
        path = services->GetGallerySoundPath(index);
        extension = SoundFileExtension(path);
    } else if ((event->soundKind == 3 || event->soundKind == 4) && services) {
        // Sounds of these kinds are held in the binary cache and not in the gallery. The extension
        // comes from the name the sound had at its source, as the cached file is asked for with
        // it.
        if (!services->HasBinaryCache()) return 0;
        extension = SoundFileExtension(services->GetCachedSourceName(event->soundIndex));
        path = services->GetCachedFilePath(event->soundIndex, extension.GetString());
    } else {
        // The event has no sound of these kinds, or the media services are not there: the target
        // is left without an embedded sound.
        return 1;
    }
    if (path.IsEmpty() || !owner) return 0;
    const CQelStringW id = OOXML::CreateWAVBinaryPart(owner, path.GetString(), extension.GetString(), 0);
    if (id.IsEmpty()) return 0;
    sound->SetString(At::r_embed, id.GetString());
    sound->SetString(At::name, event->soundName.GetString());
    // Only gallery sounds get this mark, as the other kinds come from a file.
    if (event->soundKind == 2) sound->SetBool(At::builtIn, TRUE);
    return 1;
}

void CZOR_TLShapeTargetElement_Export::RegisterHandlers()
{
    Handle(El::p_txEl, &CZOR_TLShapeTargetElement_Export::OnText);
    Handle(El::p_graphicEl, &CZOR_TLShapeTargetElement_Export::OnGraphic);
    Handle(El::p_bg, &CZOR_TLShapeTargetElement_Export::OnCopy);
    Handle(El::p_subSp, &CZOR_TLShapeTargetElement_Export::OnCopy);
    Handle(El::p_oleChartEl, &CZOR_TLShapeTargetElement_Export::OnCopy);
}

int CZOR_TLShapeTargetElement_Export::Export()
{
    CAnimationInfo_Export* info = Info();
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    if (!m_source || !m_target) return 0;
    if (!event) {
        // A read node of no effect (a medium of the slide) keeps its shape.
        if (!info || !info->keepReadValues) return 0;
        TimingExportImpl::CopyAttribute(*m_source, *m_target, At::spid);
        return Process();
    }
    // The shape comes from the event in both modes. When the values are kept it equals the read
    // one, since SameEventContent compares the shape ids; an edited effect moved from shape 4 to
    // shape 7 gets 7 in each target of its tree.
    TimingExportImpl::SetNumber(*m_target, At::spid, event->shapeId);
    if (!info->keepReadValues) {
        // A text built part by part names the event's paragraph; an event
        // on one paragraph names it whatever its build says, so that no
        // paragraph target that was read goes.
        const Stsa::ShapeBuildEntry* entry = TimingExportImpl::BuildEntryOf(info, *event);
        const bool builtInParts = entry && entry->flag1 == 1 && entry->build != 3;
        // Text and background targets are added only where the source has none. Where it has one,
        // the handlers called from Process write it, and adding it here as well would name it
        // twice.
        if (!m_source->GetFirstChild(El::p_txEl) && (builtInParts || event->property.paragraphIndex >= 0))
            AddTextTarget();
        if (!m_source->GetFirstChild(El::p_bg) && event->property.animateShape != 0)
            m_target->SetChild(El::p_bg);
    }
    const int result = Process();
    if (!result) ReportTimingExportFailure(GetPart());
    return result;
}

// The result is for information: the caller goes on either way. A p:txEl without a usable range is
// taken out again, because leaving it empty would name no text at all.
int CZOR_TLShapeTargetElement_Export::AddTextTarget()
{
    CSDObject* text = m_target ? m_target->SetChild(El::p_txEl) : nullptr;
    if (!text) return 0;
    if (CZOR_TLTextTargetElement_Export::WriteBuildRange(*text, GetPart())) return 1;
    // No paragraph to name: the whole shape plays.
    m_target->RemoveChild(text);
    return 0;
}

int CZOR_TLShapeTargetElement_Export::OnText(CSDObject* e)
{
    CZOR_TLTextTargetElement_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Process();
}

int CZOR_TLShapeTargetElement_Export::OnGraphic(CSDObject* e)
{
    // The part of a chart or diagram is written as the template names it.
    return TimingExportImpl::CloneInto(e, m_target);
}

int CZOR_TLShapeTargetElement_Export::OnCopy(CSDObject* e)
{
    return TimingExportImpl::CloneInto(e, m_target);
}

void CZOR_TLTextTargetElement_Export::RegisterHandlers()
{
    Handle(El::p_pRg, &CZOR_TLTextTargetElement_Export::OnParagraphRange);
    Handle(El::p_charRg, &CZOR_TLTextTargetElement_Export::OnCharacterRange);
}

// On failure the p:pRg may already stand in the text element. AddTextTarget removes the whole
// element then, so a new caller would have to clean up as well.
int CZOR_TLTextTargetElement_Export::WriteBuildRange(CSDObject& text, CPartBase* part)
{
    CAnimationInfo_Export* info = TimingExportInfo(part);
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    if (!event) return 0;
    CSDObject* range = text.SetChild(El::p_pRg);
    return range && WriteEventParagraph(*range, part, *event) ? 1 : 0;
}

// The event counts characters with an exclusive end, the markup counts paragraphs with both ends
// included. If paragraph 0 holds characters 0 to 3 and paragraph 1 characters 4 to 9, a range of 0
// to 4 ends with character 3 and gives paragraphs 0 to 0, while 0 to 10 gives 0 to 1.
int CZOR_TLTextTargetElement_Export::WriteEventParagraph(CSDObject& range, CPartBase* part,
                                                         const Stsa::AnimationEvent& event)
{
    const Stsa::AnimationEventProperty& bag = event.property;
    CZorTextObject* text = FindShapeTextObject(PageOfPart(part), event.shapeId);
    CZorTextDocument* document = text ? text->GetDocument(0) : nullptr;
    // A shape without text has no paragraph to name. The attributes are set after the last test,
    // so a result of 0 leaves the range untouched and the caller can still fill it in another way.
    if (!document) return 0;
    // The paragraph that holds the range's start (the event's own paragraph
    // when the range names none).
    int first = bag.paragraphIndex;
    if (int index = 0; bag.rangeStart >= 0 && bag.rangeEnd > bag.rangeStart &&
                       document->ParagraphOfChar(bag.rangeStart, index))
        first = index;
    // The event may name a paragraph that the text no longer has, so the paragraph is looked up in
    // the document as it is now.
    if (first < 0 || !document->ParagraphAt(first)) return 0;
    // A range read over several paragraphs runs through the paragraph that
    // holds its last character (the paragraph mark).
    int last = first;
    // The last paragraph can only move forward from the first, which keeps the written range in
    // order even when the event's range is empty or ends before the named paragraph.
    if (int index = 0; bag.rangeEnd > 0 && document->ParagraphOfChar(bag.rangeEnd - 1, index) && index > last)
        last = index;
    TimingExportImpl::SetNumber(range, At::st, first);
    TimingExportImpl::SetNumber(range, At::end, last);
    return 1;
}

int CZOR_TLTextTargetElement_Export::OnParagraphRange(CSDObject* e)
{
    CSDObject* range = MakeChild(e);
    if (!range) return 0;
    CAnimationInfo_Export* info = Info();
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    // A text built with its shape's background keeps the template's range;
    // one built alone names the event's paragraph (through the paragraph
    // where a range read over several ends).
    const Stsa::ShapeBuildEntry* entry =
        event && !info->keepReadValues ? TimingExportImpl::BuildEntryOf(info, *event) : nullptr;
    // If the event's paragraph cannot be written, the source's range is copied below, so the
    // element gets what the source had in its place.
    if (entry && !entry->animBg && event->property.paragraphIndex >= 0 &&
        WriteEventParagraph(*range, GetPart(), *event))
        return 1;
    TimingExportImpl::CopyAttribute(*e, *range, At::st);
    TimingExportImpl::CopyAttribute(*e, *range, At::end);
    return 1;
}

int CZOR_TLTextTargetElement_Export::OnCharacterRange(CSDObject* e)
{
    CSDObject* range = MakeChild(e);
    if (!range) return 0;
    CAnimationInfo_Export* info = Info();
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    const Stsa::ShapeBuildEntry* entry =
        event && !info->keepReadValues ? TimingExportImpl::BuildEntryOf(info, *event) : nullptr;
    // With the shape's background built too the effect names no characters
    // of its own: the whole range (4294967295 to 4294967295).
    if (entry && entry->animBg) {
        range->SetAttributeText(At::st, "4294967295");
        range->SetAttributeText(At::end, "4294967295");
        return 1;
    }
    TimingExportImpl::CopyAttribute(*e, *range, At::st);
    TimingExportImpl::CopyAttribute(*e, *range, At::end);
    return 1;
}

// ---- iteration

void CZOR_TLIterateData_Export::RegisterHandlers()
{
    Handle(El::p_tmAbs, &CZOR_TLIterateData_Export::OnTimeAbsolute);
    Handle(El::p_tmPct, &CZOR_TLIterateData_Export::OnTimePercentage);
}

// The unit comes from the event when it has one: 1 is by word, 2 by letter and anything else the
// element as a whole. The direction of the iteration stays the source's in both modes.
int CZOR_TLIterateData_Export::Export()
{
    CAnimationInfo_Export* info = Info();
    if (!m_source || !m_target || !info) return 0;
    const Stsa::AnimationEvent* event = info->currentEvent;
    if (event && !info->keepReadValues && event->property.textUnit.has) {
        const int unit = event->property.textUnit.value;
        m_target->SetAttributeText(At::type, unit == 1 ? "wd" : unit == 2 ? "lt" : "el");
    } else {
        TimingExportImpl::CopyAttribute(*m_source, *m_target, At::type);
    }
    TimingExportImpl::CopyAttribute(*m_source, *m_target, At::backwards);
    const int result = Process();
    if (!result) ReportTimingExportFailure(GetPart());
    return result;
}

// A delay given as an absolute time stays as it is in both modes. The event's unit delay is a
// percentage and replaces only p:tmPct.
int CZOR_TLIterateData_Export::OnTimeAbsolute(CSDObject* e)
{
    if (CSDObject* time = MakeChild(e)) TimingExportImpl::CopyAttribute(*e, *time, At::val);
    return 1;
}

int CZOR_TLIterateData_Export::OnTimePercentage(CSDObject* e)
{
    CSDObject* percent = MakeChild(e);
    if (!percent) return 0;
    CAnimationInfo_Export* info = Info();
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    if (event && !info->keepReadValues && event->property.unitDelay.has) {
        // Percent to thousandths of a percent, as in OnChildTimeNodes: 12.5 is written as 12500.
        const double value = event->property.unitDelay.value * 1000.0;
        TimingExportImpl::SetNumber(*percent, At::val,
                                    std::isfinite(value) ? (long long)std::clamp(value, 0.0, 1e9) : 0);
    } else {
        TimingExportImpl::CopyAttribute(*e, *percent, At::val);
    }
    return 1;
}

// ---- media nodes

void CZOR_TLMediaNode_Export::RegisterHandlers()
{
    Handle(El::p_cMediaNode, &CZOR_TLMediaNode_Export::OnMediaNode);
}

int CZOR_TLMediaNode_Export::OnMediaNode(CSDObject* e)
{
    CZOR_TLCommonMediaNodeData_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

void CZOR_TLCommonMediaNodeData_Export::RegisterHandlers()
{
    Handle(El::p_cTn, &CZOR_TLCommonMediaNodeData_Export::OnCommonData);
    Handle(El::p_tgtEl, &CZOR_TLCommonMediaNodeData_Export::OnTarget);
}

// Volume, mute and the slide count come from the source in both modes, since no event value
// replaces them. For a medium read with the slide they are therefore its own settings.
int CZOR_TLCommonMediaNodeData_Export::Export()
{
    if (!m_source || !m_target) return 0;
    static const DWORD kAttributes[] = {At::vol, At::mute, At::numSld, At::showWhenStopped};
    TimingExportImpl::CopyAttributes(*m_source, *m_target, kAttributes);
    const int result = Process();
    if (!result) ReportTimingExportFailure(GetPart());
    return result;
}

int CZOR_TLCommonMediaNodeData_Export::OnCommonData(CSDObject* e)
{
    CZOR_TLCommonTimeNodeData_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

int CZOR_TLCommonMediaNodeData_Export::OnTarget(CSDObject* e)
{
    CZOR_TLTimeTargetElement_Export exporter(e, GetPart(), MakeChild(e));
    if (exporter.Process()) return 1;
    ReportTimingExportFailure(GetPart());
    return 0;
}

// ---- behaviours

void CZOR_TLBehavior_Export::RegisterHandlers()
{
    // The same child name means different things under different behaviours: p:by and p:to are
    // points under p:animScale but colours under p:animClr. Their handlers therefore look at the
    // parent's type before they choose how to write the child.
    Handle(El::p_cBhvr, &CZOR_TLBehavior_Export::OnBehaviorData);
    Handle(El::p_tavLst, &CZOR_TLBehavior_Export::OnValueList);
    Handle(El::p_progress, &CZOR_TLBehavior_Export::OnVariant);
    Handle(El::p_by, &CZOR_TLBehavior_Export::OnColourBy);
    Handle(El::p_from, &CZOR_TLBehavior_Export::OnPoint);
    Handle(El::p_to, &CZOR_TLBehavior_Export::OnColourTo);
    Handle(El::p_rCtr, &CZOR_TLBehavior_Export::OnPoint);
}

int CZOR_TLBehavior_Export::Export()
{
    using namespace TimingExportImpl;
    if (!m_source || !m_target) {
        ReportTimingExportFailure(GetPart());
        return 0;
    }
    CAnimationInfo_Export* info = Info();
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    // As in WriteAttributes, keep is true whenever the state or the event is missing, so the cases
    // below may use both once keep is false.
    const bool keep = !info || info->keepReadValues || !event;
    CSDObject& s = *m_source;
    CSDObject& t = *m_target;
    // Each behaviour has its own attributes. p:set and p:animScale go through the default: the
    // first needs none here, and OnScale has already copied the one of the second.
    switch (s.GetType()) {
    case El::p_anim: {
        static const DWORD kAttributes[] = {At::by, At::from, At::to, At::calcmode, At::valueType};
        CopyAttributes(s, t, kAttributes);
        break;
    }
    case El::p_animClr: {
        static const DWORD kAttributes[] = {At::clrSpc, At::dir};
        CopyAttributes(s, t, kAttributes);
        break;
    }
    case El::p_animEffect: {
        static const DWORD kAttributes[] = {At::transition, At::filter, At::prLst};
        CopyAttributes(s, t, kAttributes);
        break;
    }
    case El::p_animMotion: {
        CopyAttribute(s, t, At::origin);
        Stsa::IPolyPolygon* path = nullptr;
        // The event's own path replaces the source's text, so a path that was moved or redrawn is
        // saved as it is now. An event without a path keeps the source's path and edit mode.
        if (!keep && event->property.GetMotionPath(&path) && path) {
            std::string text;
            if (s.HasAttribute(At::path) && BuildMotionPathString(*event, GetPart(), text))
                t.SetAttributeText(At::path, text);
            t.SetAttributeText(At::pathEditMode, path->IsRelative() == 1 ? "relative" : "fixed");
        } else {
            CopyAttribute(s, t, At::path);
            CopyAttribute(s, t, At::pathEditMode);
        }
        CopyAttribute(s, t, At::rAng);
        CopyAttribute(s, t, At::ptsTypes);
        break;
    }
    case El::p_animRot: {
        static const DWORD kAttributes[] = {At::by, At::from, At::to};
        CopyAttributes(s, t, kAttributes);
        break;
    }
    case El::p_cmd: {
        CopyAttribute(s, t, At::type);
        const char* command = s.GetAttributeText(At::cmd);
        // The "onstopaudio" command is set apart and always copied, so the event's play, pause or
        // stop never replaces it.
        const bool mediaCommand = command && std::string_view(command) != "onstopaudio";
        if (!keep && mediaCommand && info->presetClass == PresetClassMediaCall) {
            // The event's own command, whatever the template played.
            int which = 1;
            event->property.GetMediaCommand(&which);
            t.SetAttributeText(At::cmd, which == 2 ? "togglePause" : which == 3 ? "stop" : "playFrom(0.0)");
        } else {
            CopyAttribute(s, t, At::cmd);
        }
        break;
    }
    default:
        break;
    }
    const int result = Process();
    if (!result) ReportTimingExportFailure(GetPart());
    return result;
}

int CZOR_TLBehavior_Export::OnBehaviorData(CSDObject* e)
{
    CZOR_TLCommonBehaviorData_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

// The key values are cloned whole. Their times are percentages of the behaviour's duration, so
// they stretch with the duration that the event gives its p:cTn.
int CZOR_TLBehavior_Export::OnValueList(CSDObject* e)
{
    return TimingExportImpl::CloneInto(e, m_target);
}

int CZOR_TLBehavior_Export::OnVariant(CSDObject* e)
{
    return TimingExportImpl::CloneInto(e, m_target);
}

// Under p:animScale this is a pair of sizes that the event may replace; elsewhere it is an offset
// of colour that is cloned.
int CZOR_TLBehavior_Export::OnColourBy(CSDObject* e)
{
    if (m_source->GetType() == El::p_animScale) return OnPoint(e);
    return TimingExportImpl::CloneInto(e, m_target);
}

int CZOR_TLBehavior_Export::OnPoint(CSDObject* e)
{
    CSDObject* point = MakeChild(e);
    if (!point) return 0;
    const Stsa::AnimationEvent* event = TimingExportImpl::CurrentEvent(GetPart());
    const DWORD kind = e->GetType();
    // The four sizes of the grow effect.
    if (m_source->GetType() == El::p_animScale && (kind == El::p_by || kind == El::p_to) && event &&
        !TimingExportImpl::KeepRead(GetPart()) && event->animationId >= 46 && event->animationId <= 49) {
        static const long long kSizes[] = {25000, 50000, 150000, 400000};
        // The range test above keeps the index within the table. Animation 46 gives 25000 and 48
        // gives 150000, in thousandths of a percent, so 25 and 150 per cent. Both axes get the
        // same size, and a p:from keeps what the source has.
        const long long size = kSizes[event->animationId - 46];
        TimingExportImpl::SetNumber(*point, At::x, size);
        TimingExportImpl::SetNumber(*point, At::y, size);
        return 1;
    }
    // x and y are matched by name and copied as text, so percentages and plain numbers both come
    // through as written. Attributes in a namespace and those with other names are left behind.
    for (const auto& attribute : e->GetAttributeTexts()) {
        if (!attribute.ns.empty()) continue;
        if (attribute.local == "x") point->SetAttributeText(At::x, attribute.value);
        if (attribute.local == "y") point->SetAttributeText(At::y, attribute.value);
    }
    for (const CSDObject* child : e->GetChildList())
        TimingExportImpl::CloneInto(child, point);
    return 1;
}

// Three kinds of content arrive here: points for scale and motion, plain values such as those of
// p:set, which are cloned, and the colours of p:animClr. The event's colour is written for the
// last kind alone, and only when the read values are not kept.
int CZOR_TLBehavior_Export::OnColourTo(CSDObject* e)
{
    const DWORD element = m_source->GetType();
    if (element == El::p_animScale || element == El::p_animMotion) return OnPoint(e);
    if (element != El::p_animClr) return TimingExportImpl::CloneInto(e, m_target);
    const Stsa::AnimationEvent* event = TimingExportImpl::CurrentEvent(GetPart());
    if (!event || TimingExportImpl::KeepRead(GetPart())) return TimingExportImpl::CloneInto(e, m_target);
    // A colour element without a colour has nothing to resolve, so it fails before a target
    // element is made.
    if (e->GetChildCount() == 0) return 0;
    // The colour the effect goes to, as the event holds it or as the
    // template's colour looks on this page.
    int colour = 0;
    // A theme colour of the template ends up as the fixed RGB value it has on this page, because
    // the element written below is always a:srgbClr.
    if (!event->property.GetColor(&colour)) colour = ResolveAnimationColour(e, GetPart());
    CSDObject* to = MakeChild(e);
    CSDObject* rgb = to ? to->SetChild(El::a_srgbClr) : nullptr;
    if (!rgb) return 0;
    char hex[8];
    // Red is in the lowest byte of the number while the text puts it first: 0xFF8040 is written as
    // "4080FF". The buffer holds the six digits and the closing zero.
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    rgb->SetAttributeText(At::val, hex);
    return 1;
}

void CZOR_TLCommonBehaviorData_Export::RegisterHandlers()
{
    Handle(El::p_cTn, &CZOR_TLCommonBehaviorData_Export::OnCommonData);
    Handle(El::p_tgtEl, &CZOR_TLCommonBehaviorData_Export::OnTarget);
    Handle(El::p_attrNameLst, &CZOR_TLCommonBehaviorData_Export::OnAttributeNames);
}

// These attributes say how the behaviour combines with others. They come from the source in both
// modes, so the event's part in a behaviour lies in its time node and its target.
int CZOR_TLCommonBehaviorData_Export::Export()
{
    if (!m_source || !m_target) return 0;
    static const DWORD kAttributes[] = {At::additive, At::accumulate, At::xfrmType, At::from,
                                        At::to,       At::by,         At::rctx,     At::override};
    TimingExportImpl::CopyAttributes(*m_source, *m_target, kAttributes);
    const int result = Process();
    if (!result) ReportTimingExportFailure(GetPart());
    return result;
}

// A behaviour's time node goes through the same exporter as the effect's own, so it gets a new id,
// an entry in readIds and the event's duration by the same rules.
int CZOR_TLCommonBehaviorData_Export::OnCommonData(CSDObject* e)
{
    CZOR_TLCommonTimeNodeData_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Export();
}

int CZOR_TLCommonBehaviorData_Export::OnTarget(CSDObject* e)
{
    CZOR_TLTimeTargetElement_Export exporter(e, GetPart(), MakeChild(e));
    return exporter.Process();
}

int CZOR_TLCommonBehaviorData_Export::OnAttributeNames(CSDObject* e)
{
    return TimingExportImpl::CloneInto(e, m_target);
}

// ---- motion path text

namespace TimingExportImpl {

// Each number ends with a space, which separates it from what follows: 0.25 gives "0.25000 ". Zero
// is shortened to "0 ", and a value that is not finite is written the same way because the path
// syntax has no text for it.
void AppendPathNumber(std::string& text, double value)
{
    if (value == 0.0 || !std::isfinite(value)) {
        text += "0 ";
        return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f ", value);
    text += buffer;
}

} // namespace TimingExportImpl

// Points become fractions of the slide, measured from the shape's centre unless the path is
// relative. On a slide of 960 by 540 pixels, with the centre at (480, 270), the point (720, 270)
// gives 240 / 960 and 0, written "0.25000 0 ". The text is set before the first test, so it must
// be used only when the result is 1.
int BuildMotionPathString(const Stsa::AnimationEvent& event, CPartBase* part, std::string& text)
{
    text = "M ";
    Stsa::IPolyPolygon* polygon = nullptr;
    if (!event.property.GetMotionPath(&polygon) || !polygon) return 0;
    const auto* path = dynamic_cast<const Stsa::CAnimationMotionPath*>(polygon);
    if (!path) return 0;
    const bool relative = path->IsRelative() == 1;
    // The path's points are pixels of the slide.
    double cx = 0, cy = 0;
    if (!relative) {
        // Without the shape the frame is empty and its centre (0, 0).
        const Qel::Shape::OptRectF frame =
            FindShapeTransform(PageOfPart(part), static_cast<uint32_t>(event.shapeId)).frame;
        const Qel::Shape::PointF centre = Qel::Shape::UnitsToPixels(Qel::Shape::OptRectF::Center(frame));
        cx = centre.x;
        cy = centre.y;
    }
    // The slide size comes in EMU and is brought to pixels by the same conversion as the shape's
    // frame, so that points, centre and size are in one measure before the division.
    float width = 0, height = 0;
    GetPartSlideSize(part, width, height);
    const Qel::Shape::PointF size = Qel::Shape::UnitsToPixels(
        Qel::Shape::PointF{Qel::Shape::EmuToUnits(width), Qel::Shape::EmuToUnits(height)});
    const double w = size.x;
    const double h = size.y;
    // The figures are run together into one list of points. The text opens with a single M and
    // each later point follows with an L, so one figure leads straight into the next.
    std::vector<Stsa::MotionPathPoint> points;
    for (const auto& figure : path->Figures())
        points.insert(points.end(), figure.begin(), figure.end());
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) text += "L ";
        // A slide without width or height would mean a division by zero; the coordinate is written
        // as 0 instead.
        TimingExportImpl::AppendPathNumber(text, w > 0 ? (points[i].x - cx) / w : 0.0);
        TimingExportImpl::AppendPathNumber(text, h > 0 ? (points[i].y - cy) / h : 0.0);
    }
    // The ends are compared in whole pixels, so a path that returns to within the same pixel, such
    // as 100.2 and 100.9, is closed. A path of a single point is closed as well.
    if (!points.empty() &&
        static_cast<long long>(points.front().x) == static_cast<long long>(points.back().x) &&
        static_cast<long long>(points.front().y) == static_cast<long long>(points.back().y))
        text += "Z ";
    return 1;
}

// ---- the driver

CZOR_SlideTiming_Export::CZOR_SlideTiming_Export(CPartBase* part, CSDObject* timing,
                                                 Stsa::AnimationTimeline* timeline,
                                                 const CSDObject* readTiming)
    : m_part(part), m_timing(timing), m_timeline(timeline), m_readTiming(readTiming)
{
    // The state belongs to the part and may hold the values of an earlier export, so it is cleared
    // before the timeline is set. The timeline is not owned and has to outlive this object.
    if (CAnimationInfo_Export* info = TimingExportInfo(part)) {
        info->Reset();
        info->timeline = timeline;
    }
}

CZOR_SlideTiming_Export::~CZOR_SlideTiming_Export()
{
    // Nothing of the walk may outlive it: the state names the timeline.
    if (CAnimationInfo_Export* info = TimingExportInfo(m_part)) info->Reset();
}

// With nothing to write this succeeds and leaves the p:timing as it was given. The time nodes come
// before the build list, as in the schema.
int CZOR_SlideTiming_Export::Write()
{
    if (!m_timing || !m_timeline || m_timeline->GroupCount() == 0 || !TimingExportInfo(m_part)) return 1;
    CSDObject* list = m_timing->SetChild(El::p_tnLst);
    CSDObject* root = list ? list->AddChild(El::p_par) : nullptr;
    if (!root) return 0;
    WriteTimingRoot(root);
    WriteBuildList();
    return 1;
}

// Returns the p:cTn and not the node around it, since that is where callers set attributes and
// children. The depth is left alone, so the frame's nesting does not shift the depth at which an
// effect's own node is recognised.
CSDObject* CZOR_SlideTiming_Export::NewTimeNode(CSDObject* list, DWORD kind)
{
    CSDObject* node = list ? list->AddChild(kind) : nullptr;
    CSDObject* common = node ? node->SetChild(El::p_cTn) : nullptr;
    CAnimationInfo_Export* info = TimingExportInfo(m_part);
    if (!common || !info) return nullptr;
    info->nodeIdCounter = info->nodeIdCounter < INT_MAX ? info->nodeIdCounter + 1 : INT_MAX;
    TimingExportImpl::SetNumber(*common, At::id, info->nodeIdCounter);
    return common;
}

// The root draws its id first and the main sequence next, with nothing in between.
// WriteClickGroups names the main sequence as node 2, so a node added between the two would break
// that reference.
int CZOR_SlideTiming_Export::WriteTimingRoot(CSDObject* par)
{
    CSDObject* common = par ? par->SetChild(El::p_cTn) : nullptr;
    CAnimationInfo_Export* info = TimingExportInfo(m_part);
    if (!common || !info) return 0;
    info->nodeIdCounter = info->nodeIdCounter < INT_MAX ? info->nodeIdCounter + 1 : INT_MAX;
    TimingExportImpl::SetNumber(*common, At::id, info->nodeIdCounter);
    TimingExportImpl::SetTime(*common, At::dur, true, 0);
    common->SetAttributeText(At::restart, "never");
    common->SetAttributeText(At::nodeType, "tmRoot");
    m_rootList = common->SetChild(El::p_childTnLst);
    m_clickGroups.clear();
    m_triggerGroups.clear();
    CZorBaseSlide* page = PageOfPart(m_part);
    // The groups are sorted into two lists first, because the groups started by a click or by
    // themselves share one main sequence while each trigger group has a sequence of its own. The
    // timeline's order is kept within each list.
    for (int i = 0; i < m_timeline->GroupCount(); ++i) {
        Stsa::AnimationGroup* group = m_timeline->GroupAt(i);
        if (!group) continue;
        // A trigger shape that left the slide can start nothing.
        if (group->triggerKind == Stsa::AnimationGroup::kShapeTrigger && page &&
            !PageHasShape(page, group->triggerShape))
            continue;
        if (group->triggerKind == Stsa::AnimationGroup::kShapeTrigger)
            m_triggerGroups.push_back(group);
        else
            m_clickGroups.push_back(group);
    }
    if (!m_clickGroups.empty()) WriteMainSequence(m_rootList ? m_rootList->AddChild(El::p_seq) : nullptr);
    for (Stsa::AnimationGroup* group : m_triggerGroups) {
        // The sequence writer takes its group from the shared state and not as an argument, so
        // this has to be set before each call.
        info->currentGroup = group;
        WriteInteractiveSequence(m_rootList ? m_rootList->AddChild(El::p_seq) : nullptr);
    }
    // Comes last, so that media already written for an effect by AddMediaNode are known in
    // m_mediaShapesWritten and no shape gets a second node.
    WriteReadMediaNodes();
    return 1;
}

void CZOR_SlideTiming_Export::AddSlideTargetCondition(CSDObject* list, const char* event)
{
    CSDObject* condition = list ? list->AddChild(El::p_cond) : nullptr;
    if (!condition) return;
    condition->SetAttributeText(At::evt, event);
    TimingExportImpl::SetTime(*condition, At::delay, false, 0);
    if (CSDObject* target = condition->SetChild(El::p_tgtEl)) target->SetChild(El::p_sldTgt);
}

// The counterpart of AddSlideTargetCondition for a trigger: the sequence moves on when its own
// shape is clicked and not at a click elsewhere on the slide.
void CZOR_SlideTiming_Export::AddShapeNextCondition(CSDObject* list, int shapeId)
{
    CSDObject* condition = list ? list->AddChild(El::p_cond) : nullptr;
    if (!condition) return;
    condition->SetAttributeText(At::evt, "onNext");
    TimingExportImpl::SetTime(*condition, At::delay, false, 0);
    CSDObject* target = condition->SetChild(El::p_tgtEl);
    CSDObject* shape = target ? target->SetChild(El::p_spTgt) : nullptr;
    if (shape) TimingExportImpl::SetNumber(*shape, At::spid, shapeId);
}

// The groups are written before the two condition lists, since p:cTn comes first in a p:seq. The
// sequence never ends by itself: its duration is indefinite and the slide's previous and next
// events drive it.
int CZOR_SlideTiming_Export::WriteMainSequence(CSDObject* seq)
{
    if (!seq) return 0;
    seq->SetBool(At::concurrent, TRUE);
    seq->SetAttributeText(At::nextAc, "seek");
    CSDObject* common = seq->SetChild(El::p_cTn);
    CAnimationInfo_Export* info = TimingExportInfo(m_part);
    if (!common || !info) return 0;
    info->nodeIdCounter = info->nodeIdCounter < INT_MAX ? info->nodeIdCounter + 1 : INT_MAX;
    TimingExportImpl::SetNumber(*common, At::id, info->nodeIdCounter);
    TimingExportImpl::SetTime(*common, At::dur, true, 0);
    common->SetAttributeText(At::nodeType, "mainSeq");
    WriteClickGroups(common->SetChild(El::p_childTnLst));
    AddSlideTargetCondition(seq->SetChild(El::p_prevCondLst), "onPrev");
    AddSlideTargetCondition(seq->SetChild(El::p_nextCondLst), "onNext");
    return 1;
}

int CZOR_SlideTiming_Export::WriteClickGroups(CSDObject* list)
{
    CAnimationInfo_Export* info = TimingExportInfo(m_part);
    if (!list || !info) return 0;
    for (Stsa::AnimationGroup* group : m_clickGroups) {
        info->currentGroup = group;
        CSDObject* common = NewTimeNode(list, El::p_par);
        if (!common) continue;
        // Kept now because the counter moves on with each node written inside the group.
        const int groupNodeId = info->nodeIdCounter;
        common->SetAttributeText(At::fill, "hold");
        CSDObject* conditions = common->SetChild(El::p_stCondLst);
        const Stsa::AnimationEvent* first = group->FirstEvent();
        // A group whose first event starts on a click waits for that click
        // (delay indefinite); one that opens with an event with the previous
        // one starts at once (delay 0), and one that opens with an event after
        // the previous one also begins with the main sequence (node 2). A
        // group whose start disagrees with its first event (one a file starts
        // by itself though its first event is an on-click one, or one waiting
        // for its click though its first event follows the previous one) is
        // written as it plays, so that it plays the same when read again.
        const bool automatic = group->triggerKind == Stsa::AnimationGroup::kAutomatic;
        const bool waitsForClick = !automatic;
        const bool beginsWithSequence = first && automatic && first->startType != 2;
        if (CSDObject* condition = conditions->AddChild(El::p_cond))
            TimingExportImpl::SetTime(*condition, At::delay, waitsForClick, 0);
        if (beginsWithSequence) {
            if (CSDObject* condition = conditions->AddChild(El::p_cond)) {
                condition->SetAttributeText(At::evt, "onBegin");
                TimingExportImpl::SetTime(*condition, At::delay, false, 0);
                // This is the id the main sequence received in WriteTimingRoot's order: 1 for the
                // root, 2 for the sequence.
                if (CSDObject* node = condition->SetChild(El::p_tn))
                    TimingExportImpl::SetNumber(*node, At::val, 2);
            }
        }
        // A group that opens with a media command on a medium also begins
        // with the node written just before it.
        if (first && first->property.mediaKind != 0 &&
            PresetClassOfEvent(*first, first->animationId) == PresetClassMediaCall) {
            if (CSDObject* condition = conditions->AddChild(El::p_cond)) {
                condition->SetAttributeText(At::evt, "onBegin");
                TimingExportImpl::SetTime(*condition, At::delay, false, 0);
                // For the first group the node has id 3, so this names 2, the main sequence. For a
                // later group it names the last node of the group before it.
                if (CSDObject* node = condition->SetChild(El::p_tn))
                    TimingExportImpl::SetNumber(*node, At::val, groupNodeId - 1);
            }
        }
        WriteGroupEffects(common->SetChild(El::p_childTnLst), 1);
    }
    return 1;
}

// The id is drawn here and not through NewTimeNode because the caller has already made the p:seq.
// A click on the trigger shape starts the sequence, and "whenNotActive" keeps a further click from
// restarting it while it runs. The p:endSync ends it once all its children have ended.
int CZOR_SlideTiming_Export::WriteInteractiveSequence(CSDObject* seq)
{
    CAnimationInfo_Export* info = TimingExportInfo(m_part);
    Stsa::AnimationGroup* group = info ? info->currentGroup : nullptr;
    if (!seq || !group) return 0;
    seq->SetBool(At::concurrent, TRUE);
    seq->SetAttributeText(At::nextAc, "seek");
    CSDObject* common = seq->SetChild(El::p_cTn);
    if (!common) return 0;
    info->nodeIdCounter = info->nodeIdCounter < INT_MAX ? info->nodeIdCounter + 1 : INT_MAX;
    TimingExportImpl::SetNumber(*common, At::id, info->nodeIdCounter);
    common->SetAttributeText(At::restart, "whenNotActive");
    common->SetAttributeText(At::fill, "hold");
    common->SetAttributeText(At::evtFilter, "cancelBubble");
    common->SetAttributeText(At::nodeType, "interactiveSeq");
    if (CSDObject* condition = common->SetChild(El::p_stCondLst)->AddChild(El::p_cond)) {
        condition->SetAttributeText(At::evt, "onClick");
        TimingExportImpl::SetTime(*condition, At::delay, false, 0);
        CSDObject* shape = condition->SetChild(El::p_tgtEl)->SetChild(El::p_spTgt);
        if (shape) TimingExportImpl::SetNumber(*shape, At::spid, group->triggerShape);
    }
    if (CSDObject* sync = common->SetChild(El::p_endSync)) {
        sync->SetAttributeText(At::evt, "end");
        TimingExportImpl::SetTime(*sync, At::delay, false, 0);
        if (CSDObject* node = sync->SetChild(El::p_rtn)) node->SetAttributeText(At::val, "all");
    }
    WriteTriggerGroupPar(common->SetChild(El::p_childTnLst));
    AddShapeNextCondition(seq->SetChild(El::p_nextCondLst), group->triggerShape);
    return 1;
}

// The delay is 0, not indefinite as in a click group, because the sequence around it has already
// waited for the click on the shape.
int CZOR_SlideTiming_Export::WriteTriggerGroupPar(CSDObject* list)
{
    CSDObject* common = NewTimeNode(list, El::p_par);
    if (!common) return 0;
    common->SetAttributeText(At::fill, "hold");
    if (CSDObject* condition = common->SetChild(El::p_stCondLst)->AddChild(El::p_cond))
        TimingExportImpl::SetTime(*condition, At::delay, false, 0);
    return WriteGroupEffects(common->SetChild(El::p_childTnLst), 0);
}

// The new p:par stands beside the group's first step and counts its delay from the start of the
// group, not from the step before it. A step that follows effects ending at 1000 ms therefore gets
// a delay of 1000.
CSDObject* CZOR_SlideTiming_Export::WriteAfterPreviousPar(CSDObject* list, unsigned delay)
{
    CSDObject* common = NewTimeNode(list, El::p_par);
    if (!common) return nullptr;
    common->SetAttributeText(At::fill, "hold");
    if (CSDObject* condition = common->SetChild(El::p_stCondLst)->AddChild(El::p_cond))
        TimingExportImpl::SetTime(*condition, At::delay, false, delay);
    return common->SetChild(El::p_childTnLst);
}

// A group becomes a row of p:par steps, and the effects that start together share one. For a click
// effect, one with it, one after the previous at reference 1000 and one with that, the first step
// has delay 0 and holds two effects, and the second has delay 1000 and holds the other two.
int CZOR_SlideTiming_Export::WriteGroupEffects(CSDObject* list, int inMainSequence)
{
    CAnimationInfo_Export* info = TimingExportInfo(m_part);
    Stsa::AnimationGroup* group = info ? info->currentGroup : nullptr;
    if (!list || !group) return 0;
    CSDObject* common = NewTimeNode(list, El::p_par);
    if (!common) return 0;
    common->SetAttributeText(At::fill, "hold");
    if (CSDObject* condition = common->SetChild(El::p_stCondLst)->AddChild(El::p_cond))
        TimingExportImpl::SetTime(*condition, At::delay, false, 0);
    CSDObject* withList = common->SetChild(El::p_childTnLst);
    CSDObject* current = withList;
    // Each step of the group begins where the import places it: after the
    // latest end of the events before it.
    std::vector<unsigned> reference;
    std::vector<int> startTypes;
    // Worked out over all events of the group before the loop leaves any out, so an effect whose
    // shape is gone still counts in the times of those after it.
    TimingExportImpl::GroupStartTimes(*group, startTypes, reference);
    const bool triggered = group->triggerKind == Stsa::AnimationGroup::kShapeTrigger;
    CZorBaseSlide* page = PageOfPart(m_part);
    for (int i = 0; i < group->EventCount(); ++i) {
        Stsa::AnimationEvent* event = group->EventAt(i);
        // An effect on a shape that left the slide has nothing to play.
        if (page && !PageHasShape(page, event->shapeId)) continue;
        // Event and start type have to be in the shared state before WriteEffect, since the
        // exporters take their values from there and not through arguments.
        info->currentEvent = event;
        info->startType = startTypes[size_t(i)];
        const int presetClass = PresetClassOfEvent(*event, event->animationId);
        int presetId = PresetIdOfAnimation(presetClass, event->animationId, triggered ? 1 : 0);
        if (presetClass == PresetClassMediaCall) {
            // The command the event gives: play, pause or resume, stop.
            int command = 1;
            event->property.GetMediaCommand(&command);
            presetId = command == 2 ? 2 : command == 3 ? 3 : 1;
        }
        // The opening event goes into the first step even when it starts after the previous, as
        // there is nothing earlier in the group to wait for.
        if (i > 0 && info->startType == 1) {
            current = WriteAfterPreviousPar(list, reference[size_t(i)]);
            WriteEffect(presetId, current, presetClass, inMainSequence);
        } else if (info->startType == 2) {
            WriteEffect(presetId, current, presetClass, inMainSequence);
        } else {
            // An effect that starts on a click belongs to the group's first step. Later effects
            // with the previous then join it there and not in the step that was open before.
            WriteEffect(presetId, withList, presetClass, inMainSequence);
            current = withList;
        }
    }
    return 1;
}

int CZOR_SlideTiming_Export::ResolvePresetSubtype(int animationId, int subtype,
                                                  const Stsa::AnimationEventProperty& bag)
{
    switch (animationId) {
    case 99: {
        // The event's font style codes are turned into flags, with 1 for bold, 2 for italic and 4
        // for underline. Code 3, underline, becomes 4, and code 4, bold and italic, becomes 1 + 2
        // = 3; the others already agree. A code outside the table keeps the subtype passed in.
        static const int kStyles[] = {0, 1, 2, 4, 3, 5, 6, 7};
        return bag.fontStyle >= 0 && bag.fontStyle <= 7 ? kStyles[bag.fontStyle] : subtype;
    }
    case 102:
        return 2;
    case 31:
        return 1;
    default:
        return subtype;
    }
}

// Sets the preset, picks the source tree and walks it. An unchanged effect keeps its own tree and
// values with new ids, an edited one has the event's values written over its own tree, and one
// without a usable tree is generated. With no source the result is 0 and nothing has been added to
// the list.
int CZOR_SlideTiming_Export::WriteEffect(int presetId, CSDObject* list, int presetClass, int)
{
    CAnimationInfo_Export* info = TimingExportInfo(m_part);
    Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    if (!event || !list) return 0;
    const int effectId = EffectIdOfPreset(presetClass, presetId);
    const int subtype = ResolvePresetSubtype(
        event->animationId,
        PresetSubtypeOfEvent(event->property.direction.value, presetId, presetClass, event->animationId),
        event->property);
    info->presetClass = presetClass;
    info->presetId = presetId;
    info->presetSubtype = subtype;

    // The effect's tree: as it was read, else generated.
    CSDObject* source = nullptr;
    OOXML::CSDObjectPtr generated;
    info->readTemplate = info->keepReadValues = false;
    if (const CKeptEffectMarkup* read = TimingExportImpl::ReadEffectOf(*event)) {
        // The exporters take a source they could change, but their handlers here only read it and
        // write to the target, so the event's kept tree stays as it was.
        source = const_cast<CSDObject*>(read->Get());
        info->readTemplate = true;
        info->keepReadValues =
            m_keepReadEffects && read->Snapshot() && SameEventContent(*event, *read->Snapshot());
    } else if (PresetTimingBuilder builder = GetPresetTimingBuilder()) {
        // The generated tree is owned by this local and source only points into it, so it has to
        // live until the walk is over.
        generated = builder(subtype, effectId, m_part);
        source = generated.get();
    }
    if (!source) return 0;

    int result = 0;
    // The target p:par is added once a source is known, which avoids an empty step in the list.
    // The p:par is the root of both kinds of tree, so the exporter starts directly at its p:cTn.
    CZOR_TLTimeNodeParallel_Export exporter(source, m_part, list->AddChild(El::p_par));
    if (!exporter.Process()) {
        ReportTimingExportFailure(m_part);
    } else {
        result = 1;
        // Ids over 500 are the media calls. A play, pause or stop command needs the medium it acts
        // on as a node of the root, so that is written right after its effect.
        if (effectId > 500 && event->property.mediaKind != 0) AddMediaNode(event->property.mediaKind);
    }
    // Cleared so that neither flag carries over to whatever is written next with another source.
    info->readTemplate = info->keepReadValues = false;
    return result;
}

int CZOR_SlideTiming_Export::AddMediaNode(int mediaKind)
{
    CAnimationInfo_Export* info = TimingExportInfo(m_part);
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    if (!m_rootList || !event) return 0;
    // Kinds 1 and 3 are written as video and 2 as audio; for the others there is no node. A shape
    // gets one media node however many commands act on it.
    const DWORD kind = mediaKind == 1 || mediaKind == 3 ? El::p_video : mediaKind == 2 ? El::p_audio : 0;
    if (!kind || m_mediaShapesWritten.count(event->shapeId)) return 0;
    // The shape's medium as the slide was read with it, else the template.
    const CSDObject* source = nullptr;
    OOXML::CSDObjectPtr generated;
    const bool savedRead = info->readTemplate, savedKeep = info->keepReadValues;
    if (const CSDObject* list = TimingExportImpl::RootListOf(m_readTiming))
        for (const CSDObject* child : list->GetChildList())
            if (child->GetType() == kind && TimingExportImpl::MediaNodeShape(*child) == event->shapeId)
                source = child;
    if (source) {
        // With both flags on, volume, repeats and conditions go out as read, and the node's own
        // ids are still mapped to new ones.
        info->readTemplate = info->keepReadValues = true;
    } else if (PresetTimingBuilder builder = GetPresetTimingBuilder()) {
        // The builder returns a whole tree, so the media node is taken from the child list under
        // its p:cTn. The local owns that tree until the exporter is done.
        generated = builder(0, kind == El::p_audio ? kAudioNodeTemplateId : kVideoNodeTemplateId, nullptr);
        const CSDObject* common = generated ? generated->GetFirstChild(El::p_cTn) : nullptr;
        const CSDObject* children = common ? common->GetFirstChild(El::p_childTnLst) : nullptr;
        source = children ? children->GetFirstChild(kind) : nullptr;
    }
    CSDObject* media = m_rootList->AddChild(kind);
    int result = 0;
    if (source && media) {
        TimingExportImpl::CopyAttribute(*source, *media,
                                        kind == El::p_audio ? At::isNarration : At::fullScrn);
        CZOR_TLMediaNode_Export exporter(const_cast<CSDObject*>(source), m_part, media);
        result = exporter.Process();
        if (!result) ReportTimingExportFailure(m_part);
        m_mediaShapesWritten.insert(event->shapeId);
    }
    // This can run inside WriteEffect, so its flags are put back as they were.
    info->readTemplate = savedRead;
    info->keepReadValues = savedKeep;
    return result;
}

void CZOR_SlideTiming_Export::WriteReadMediaNodes()
{
    // The media of the slide as read, for the shapes still on it and still
    // animated: they carry the media's own settings and repeats.
    CAnimationInfo_Export* info = TimingExportInfo(m_part);
    const CSDObject* list = TimingExportImpl::RootListOf(m_readTiming);
    if (!info || !list || !m_rootList) return;
    for (const CSDObject* child : list->GetChildList()) {
        if (child->GetType() != El::p_audio && child->GetType() != El::p_video) continue;
        const long shape = TimingExportImpl::MediaNodeShape(*child);
        if (shape < 0 || m_mediaShapesWritten.count(int(shape))) continue;
        // The event supplies the shape id that the target exporter writes, so a medium whose shape
        // has no event left in the timeline is not written.
        Stsa::AnimationEvent* event = m_timeline->FindEventOfShape(int(shape));
        if (!event || !PageHasShape(PageOfPart(m_part), shape)) continue;
        info->currentEvent = event;
        info->currentGroup = nullptr;
        // The flags keep the medium's values as read; without them the event's duration and delay
        // would be written into the media node.
        info->readTemplate = info->keepReadValues = true;
        CSDObject* media = m_rootList->AddChild(child->GetType());
        if (media) {
            TimingExportImpl::CopyAttribute(*child, *media,
                                            child->GetType() == El::p_audio ? At::isNarration : At::fullScrn);
            CZOR_TLMediaNode_Export exporter(const_cast<CSDObject*>(child), m_part, media);
            if (!exporter.Process()) ReportTimingExportFailure(m_part);
        }
        m_mediaShapesWritten.insert(int(shape));
        info->readTemplate = info->keepReadValues = false;
    }
}

int CZOR_SlideTiming_Export::WriteBuildList()
{
    if (!m_timeline || m_timeline->BuildEntryCount() == 0 || !m_timing) return 1;
    CSDObject* list = m_timing->SetChild(El::p_bldLst);
    if (!list) return 0;
    const CSDObject* readList = m_readTiming ? m_readTiming->GetFirstChild(El::p_bldLst) : nullptr;
    CZorBaseSlide* page = PageOfPart(m_part);
    for (int i = 0; i < m_timeline->BuildEntryCount(); ++i) {
        const Stsa::ShapeBuildEntry& entry = *m_timeline->BuildEntryAt(i);
        // A build names a shape of the slide; one of a shape the slide does
        // not have is left out.
        if (page && !PageHasShape(page, entry.shapeId)) continue;
        CSDObject* paragraph = list->AddChild(El::p_bldP);
        if (!paragraph) continue;
        TimingExportImpl::SetNumber(*paragraph, At::spid, entry.shapeId);
        // The same build index is the group id on the effect's node, and the pair of shape and id
        // joins the two.
        TimingExportImpl::SetNumber(*paragraph, At::grpId, entry.buildIndex);
        // Attributes are written only where they differ from the format's default.
        // autoUpdateAnimBg is on by default, so it is the one written when it is false.
        if (entry.uiExpand) paragraph->SetBool(At::uiExpand, TRUE);
        paragraph->SetEnum(At::build, entry.build);
        TimingExportImpl::SetNumber(*paragraph, At::bldLvl, entry.bldLvl);
        if (entry.animBg) paragraph->SetBool(At::animBg, TRUE);
        if (!entry.autoUpdateAnimBg) paragraph->SetBool(At::autoUpdateAnimBg, FALSE);
        if (entry.rev) paragraph->SetBool(At::rev, TRUE);
        // The build templates the entry was read with.
        if (readList)
            for (const CSDObject* read : readList->GetChildList()) {
                LONG id = 0;
                // Shape and group id must both match, because one shape can have several builds.
                // The first match supplies its children and the search ends, so the templates are
                // not added twice.
                if (read->GetType() != El::p_bldP || !ReadShapeIdAttribute(*read, At::spid, &id) ||
                    id != entry.shapeId || LONG(read->GetUInt(At::grpId)) != entry.buildIndex)
                    continue;
                for (const CSDObject* child : read->GetChildList())
                    TimingExportImpl::CloneInto(child, paragraph);
                break;
            }
    }
    // The builds of charts, diagrams and objects, which the timeline does not
    // model, as read for the shapes still on the slide.
    if (readList)
        for (const CSDObject* read : readList->GetChildList()) {
            if (read->GetType() == El::p_bldP) continue;
            LONG id = 0;
            if (ReadShapeIdAttribute(*read, At::spid, &id) && PageHasShape(page, id))
                TimingExportImpl::CloneInto(read, list);
        }
    // All entries may have been left out for shapes that are gone, and the schema does not allow a
    // p:bldLst without children.
    if (list->GetChildCount() == 0) m_timing->RemoveChild(list);
    return 1;
}

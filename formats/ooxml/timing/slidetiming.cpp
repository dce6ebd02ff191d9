/*
 * Reads a slide's p:timing into an animation timeline and writes it back. On import each element
 * gets a short-lived handler object that passes the part and a nesting level down: the root p:cTn
 * is level 2, sequences and media 3, groups 4, effects 6 and behaviours 7. The handlers share the
 * part's CAnimationInfo, which names the current group, event and conditions, so they depend on
 * the order of the walk. Afterwards the markup is kept beside a snapshot of the timeline. Export
 * writes that markup back while the two still agree, and otherwise generates a new tree.
 */
#include "formats/ooxml/timing/slidetiming.h"

#include "document/pages/animationrecords.h"
#include "document/pages/baseslide.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/timing/effectnode.h"
#include "formats/ooxml/timing/presetmapping.h"
#include "formats/ooxml/timing/timingexport.h"
#include "formats/ooxml/timing/timingmodel.h"
#include "formats/ooxml/timing/timingvalues.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace El = OOXML::El;
namespace At = OOXML::At;
using OOXML::CSDObject;

namespace SlideTimingImpl {

// Walks group shapes to any depth, since an animation can target a shape inside a group and a list
// of the top-level ids would report it as missing.
void CollectFormIds(Qel::Shape::Form& form, std::set<ULONG>& ids)
{
    ids.insert(form.GetId());
    for (int i = 0; i < form.GetChildCount(); ++i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        if (child.Get()) CollectFormIds(*child, ids);
    }
}

// Every shape the markup names (spid of targets and build entries) is on the page.
bool TargetsPresent(const CSDObject& element, const std::set<ULONG>& ids)
{
    ULONG id = 0;
    // An element without a readable spid passes and its children are still checked; the first
    // missing id ends the search.
    if (element.GetUInt(At::spid, &id) && !ids.count(id)) return false;
    for (const CSDObject* child : element.GetChildList())
        if (!TargetsPresent(*child, ids)) return false;
    return true;
}

// Whether the markup names a sound stored in the package it was read from
// (its relationship means nothing in another package).
bool StoresSound(const CSDObject& element)
{
    if (element.GetType() == El::p_sndTgt && element.HasAttribute(At::r_embed)) return true;
    for (const CSDObject* child : element.GetChildList())
        if (StoresSound(*child)) return true;
    return false;
}

// The kept p:timing can be written back as read: the slide's timeline (if
// any) is as read, every shape the markup animates is still on the page (a
// timing naming a deleted shape would make the file invalid), and no sound
// of the old package is named.
bool KeptTimingWritable(const CKeptTimingMarkup& kept, CZorActiveSlide& slide,
                        const Stsa::AnimationTimeline* timeline)
{
    if (!kept.Get()) return false;
    // A slide without a timeline passes here: it either had nothing playable when read or has lost
    // its timeline, and the checks below decide. A timeline without a snapshot was added later, so
    // the markup does not describe it.
    if (timeline && (!kept.Snapshot() || !SameTimelineContent(*timeline, *kept.Snapshot()))) return false;
    std::set<ULONG> ids;
    const Qel::Shape::Forms& forms = slide.GetContent().GetForms();
    // The ids are gathered afresh on each call, so shapes deleted since the read are noticed.
    for (int i = 0; i < forms.GetCount(); ++i)
        if (forms.GetAt(i).Get()) CollectFormIds(*forms.GetAt(i), ids);
    return TargetsPresent(*kept.Get(), ids) && !StoresSound(*kept.Get());
}

// Whether start conditions wait for a click: one of them is delayed
// indefinitely.
bool WaitsForClick(const CSDObject& conditions)
{
    for (const CSDObject* condition : conditions.GetChildList()) {
        ULONG ms = 0;
        bool indefinite = false;
        // ReadTimeAttribute returns false for an indefinite time and reports it through the flag,
        // hence the negated call beside the flag. A plain number, even a large one, is not a wait
        // for a click.
        if (condition->GetType() == El::p_cond &&
            !ReadTimeAttribute(*condition, At::delay, &ms, &indefinite) && indefinite)
            return true;
    }
    return false;
}

// Start conditions that wait for a click while an on-begin condition names
// the node written just before the group's own: the form of a click group
// that opens with a medium played on the click.
bool WaitsWithNodeBefore(const CSDObject& conditions, const CSDObject& onBegin, unsigned groupNodeId)
{
    const CSDObject* node = onBegin.GetFirstChild(El::p_tn);
    ULONG before = 0;
    // Group id 5 with an on-begin condition naming node 4 and an indefinite delay gives true. Ids
    // below 2 are refused first: 0 means the group had no readable id, and subtracting 1 from it
    // would wrap round.
    return groupNodeId >= 2 && node && node->GetUInt(At::val, &before) && before == groupNodeId - 1 &&
           WaitsForClick(conditions);
}

// The trigger of a main-sequence group once its effects are read. A group
// that opens with a media command played on its click waits for that click
// even though its medium also begins with the node written just before the
// group. A group whose conditions neither wait for a click nor name an
// on-begin trigger, and that opens with an event with or after the previous
// one, starts by itself.
void SettleMainSequenceTrigger(Stsa::AnimationGroup& group, const CSDObject* conditions,
                               bool waitsWithNodeBefore)
{
    const Stsa::AnimationEvent* first = group.FirstEvent();
    // An empty group has no event to judge by, and a group started by clicking a shape keeps that
    // trigger whatever its effects say.
    if (!first || group.triggerKind == Stsa::AnimationGroup::kShapeTrigger) return;
    if (first->startType == 0) {
        // ReadGroupTrigger has set such a group to automatic because of its on-begin condition;
        // this puts the click back once the first event is known to be a media call.
        if (waitsWithNodeBefore && PresetClassOfEvent(*first, first->animationId) == PresetClassMediaCall)
            group.triggerKind = Stsa::AnimationGroup::kOnClick;
    } else if (group.triggerKind == Stsa::AnimationGroup::kOnClick && conditions &&
               !WaitsForClick(*conditions)) {
        // Without conditions the group keeps its click trigger, since nothing in the markup shows
        // that it does not wait.
        group.triggerKind = Stsa::AnimationGroup::kAutomatic;
    }
}

// Every element of the tree that was read from a markup-compatibility
// block goes back as the whole block (the effects newer programs write with
// their stand-ins for older readers), unless the block names a relationship
// (a sound of the old package).
void WriteAlternateBlocks(CSDObject* e)
{
    static const std::string_view kRelationships =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The search is on the block's text, so merely declaring the relationships namespace is enough
    // to reject it. The element then stays as parsed and its children are tried one by one.
    if (const std::string* block = e->GetAlternateBlock();
        block && block->find(kRelationships) == std::string::npos) {
        e->WriteAsAlternateBlock(*block);
        // The block already contains the whole subtree, so its children must not be visited again.
        return;
    }
    for (CSDObject* child : e->GetChildList())
        WriteAlternateBlocks(child);
}

int WriteKeptTiming(CSDObject* root, const CKeptTimingMarkup& kept)
{
    // The clone goes into the output tree and is changed there; the kept markup stays as read and
    // can serve the next save.
    CSDObject* timing = root->AppendChild(kept.Get()->Clone());
    if (!timing) return 0;
    WriteAlternateBlocks(timing);
    return 1;
}

// Takes a copy of every event that keeps its tree as read, and of the
// timeline, once the whole tree has been read (media nodes of the root
// change events after their effects ended).
void SnapshotReadTimeline(Stsa::AnimationTimeline& timeline)
{
    for (int g = 0; g < timeline.GroupCount(); ++g) {
        Stsa::AnimationGroup* group = timeline.GroupAt(g);
        for (int e = 0; group && e < group->EventCount(); ++e) {
            Stsa::AnimationEvent* event = group->EventAt(e);
            // Events without kept markup, or with markup of another kind, fail the cast and are
            // passed over.
            if (auto* kept = dynamic_cast<CKeptEffectMarkup*>(event->keptMarkup.get()))
                kept->TakeSnapshot(*event);
        }
    }
}

int AddSaturated(int a, int b)
{
    // The sum is made in 64 bits so that it cannot overflow, then limited to 0 and INT_MAX:
    // INT_MAX plus 5 stays INT_MAX, and -3 plus 1 gives 0.
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < 0 ? 0 : static_cast<int>(sum);
}

} // namespace SlideTimingImpl

CAnimationInfo* TimingInfo(CPartBase* part)
{
    return part ? part->GetAnimationInfo() : nullptr;
}

void ReportTimingFailure(CPartBase* part)
{
    if (!part) return;
    if (CAnimationInfo* info = TimingInfo(part)) {
        // The effect is marked only while one is being read. A failure in the build list, where no
        // event is current, still raises the part's status below.
        if (info->currentEvent) info->effectFailed = true;
    }
    part->RaiseLoadStatus(PartLoadTimingFailed);
}

// ---- kept markup

CKeptTimingMarkup::~CKeptTimingMarkup() = default;

std::unique_ptr<IZorKeptMarkup> CKeptTimingMarkup::Clone() const
{
    // The element is cloned too, so the copy owns its own tree and does not depend on the lifetime
    // of this object.
    auto copy = std::make_unique<CKeptTimingMarkup>(m_element ? m_element->Clone() : nullptr);
    if (m_snapshot) copy->SetSnapshot(std::make_unique<Stsa::AnimationTimeline>(*m_snapshot));
    return copy;
}

void CKeptTimingMarkup::SetSnapshot(std::unique_ptr<Stsa::AnimationTimeline> timeline)
{
    m_snapshot = std::move(timeline);
}

CKeptEffectMarkup::~CKeptEffectMarkup() = default;

std::unique_ptr<IZorKeptMarkup> CKeptEffectMarkup::Clone() const
{
    auto copy = std::make_unique<CKeptEffectMarkup>(m_element ? m_element->Clone() : nullptr);
    if (m_snapshot) copy->TakeSnapshot(*m_snapshot);
    return copy;
}

void CKeptEffectMarkup::TakeSnapshot(const Stsa::AnimationEvent& event)
{
    m_snapshot = std::make_unique<Stsa::AnimationEvent>(event);
    // The snapshot gives up its own kept markup; otherwise copying a kept effect would carry
    // snapshots inside snapshots.
    m_snapshot->keptMarkup.reset();
}

// ---- p:timing

CZOR_SlideTiming::CZOR_SlideTiming(CSDObject* source, CPartBase* part, Stsa::AnimationTimeline& timeline)
    : CSDImportHelper(source, part)
{
    if (CAnimationInfo* info = TimingInfo(part)) {
        // The state belongs to the part and may hold values from an earlier walk, so it is cleared
        // before the new timeline is named. The timeline is borrowed and must outlive the walk.
        info->Reset();
        info->timeline = &timeline;
    }
}

void CZOR_SlideTiming::RegisterHandlers()
{
    AddChildHandler(El::p_tnLst, &CZOR_SlideTiming::ReadTimeNodes);
    AddChildHandler(El::p_bldLst, &CZOR_SlideTiming::ReadBuildList);
    // Extensions do not reach the timeline; they survive a save through the kept markup.
    AddChildHandler(El::p_extLst, &CZOR_SlideTiming::IgnoreChild);
}

int CZOR_SlideTiming::ReadTimeNodes(CSDObject* e)
{
    // Level 1 is the start of the count: the list hands it to its nodes and each container adds 1
    // on entering its p:cTn. The switch on the level in CZOR_TLCommonTimeNodeData::Run relies on
    // this.
    CZOR_TimeNodeList list(e, GetPart(), 1);
    return list.Run();
}

int CZOR_SlideTiming::ReadBuildList(CSDObject* e)
{
    // The build templates' time nodes belong to no effect and no group.
    if (CAnimationInfo* info = TimingInfo(GetPart())) {
        info->currentGroup = nullptr;
        info->currentEvent = nullptr;
    }
    CZOR_BuildList list(e, GetPart());
    return list.Import();
}

// ---- time node lists

void CZOR_TimeNodeList::RegisterHandlers()
{
    AddChildHandler(El::p_par, &CZOR_TimeNodeList::OnParallel);
    AddChildHandler(El::p_seq, &CZOR_TimeNodeList::OnSequence);
    AddChildHandler(El::p_excl, &CZOR_TimeNodeList::OnExclusive);
    AddChildHandler(El::p_anim, &CZOR_TimeNodeList::OnAnimate);
    AddChildHandler(El::p_animClr, &CZOR_TimeNodeList::OnAnimateColor);
    AddChildHandler(El::p_animEffect, &CZOR_TimeNodeList::OnAnimateEffect);
    AddChildHandler(El::p_animMotion, &CZOR_TimeNodeList::OnAnimateMotion);
    AddChildHandler(El::p_animRot, &CZOR_TimeNodeList::OnAnimateRotation);
    AddChildHandler(El::p_animScale, &CZOR_TimeNodeList::OnAnimateScale);
    AddChildHandler(El::p_cmd, &CZOR_TimeNodeList::OnCommand);
    AddChildHandler(El::p_set, &CZOR_TimeNodeList::OnSet);
    // Media nodes come after every other node of the list.
    AddAfterHandler(El::p_audio, &CZOR_TimeNodeList::OnAudio);
    AddAfterHandler(El::p_video, &CZOR_TimeNodeList::OnVideo);
}

int CZOR_TimeNodeList::Run()
{
    // The font style can be worked out only after the whole list is read, because each p:set adds
    // one of the flags. The event is still current here, since EndEffectNode runs after the child
    // list returns.
    const int result = Import();
    CAnimationInfo* info = Info();
    if (m_level == 6 && info && info->currentEvent && info->currentEvent->animationId == 99)
        info->currentEvent->property.fontStyle = FontStyleCode();
    return result;
}

int CZOR_TimeNodeList::FontStyleCode() const
{
    // Combinations are tested from three flags down to one. With the single tests first, bold with
    // italic would end as 2 instead of 4.
    if (bold && italic && underline) return 7;
    if (italic && underline) return 6;
    if (bold && underline) return 5;
    if (bold && italic) return 4;
    if (underline) return 3;
    if (italic) return 2;
    if (bold) return 1;
    return 0;
}

namespace SlideTimingImpl {

template <class Importer>
int RunTimeNode(CSDObject* e, CPartBase* part, int level, int mediaKind)
{
    // Set before each node, so that a level 3 p:cTn can tell a medium (1 video, 2 audio) from a
    // sequence (0), and no value from an earlier medium is left over.
    if (CAnimationInfo* info = TimingInfo(part)) info->mediaKind = mediaKind;
    Importer importer(e, part, level);
    return importer.Import();
}

} // namespace SlideTimingImpl

int CZOR_TimeNodeList::OnParallel(CSDObject* e)
{
    // The result is dropped, so a parallel branch counts as read even when something inside it
    // returned 0. The other container nodes pass their result on.
    SlideTimingImpl::RunTimeNode<CZOR_TLTimeNodeParallel>(e, GetPart(), m_level, 0);
    return 1;
}

int CZOR_TimeNodeList::OnSequence(CSDObject* e)
{
    return SlideTimingImpl::RunTimeNode<CZOR_TLTimeNodeSequence>(e, GetPart(), m_level, 0);
}

int CZOR_TimeNodeList::OnExclusive(CSDObject* e)
{
    return SlideTimingImpl::RunTimeNode<CZOR_TLTimeNodeExclusive>(e, GetPart(), m_level, 0);
}

int CZOR_TimeNodeList::OnAnimate(CSDObject* e)
{
    // The size of a font size effect, from the p:to of its own behaviour.
    CAnimationInfo* info = Info();
    Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    if (event && event->animationId == 102 && m_level == 6) {
        // A factor, whatever the locale; the percentage is rounded to a
        // millionth so that a factor written as "1.2" or "0.07" gives back
        // exactly 120 or 7.
        const char* to = e->GetAttributeText(At::to);
        // Stays 0 when p:to is missing or does not start with a number, which gives a size of 0
        // percent.
        double value = 0.0;
        if (to) std::from_chars(to, to + std::strlen(to), value);
        const double percent = std::round(value * 1e8) / 1e6;
        event->property.sizePercent = std::isfinite(percent) ? percent : 0.0;
    }
    return SlideTimingImpl::RunTimeNode<CZOR_TLAnimateBehavior>(e, GetPart(), m_level, 0);
}

int CZOR_TimeNodeList::OnAnimateColor(CSDObject* e)
{
    return SlideTimingImpl::RunTimeNode<CZOR_TLAnimateColorBehavior>(e, GetPart(), m_level, 0);
}

int CZOR_TimeNodeList::OnAnimateEffect(CSDObject* e)
{
    return SlideTimingImpl::RunTimeNode<CZOR_TLAnimateEffectBehavior>(e, GetPart(), m_level, 0);
}

int CZOR_TimeNodeList::OnAnimateMotion(CSDObject* e)
{
    return SlideTimingImpl::RunTimeNode<CZOR_TLAnimateMotionBehavior>(e, GetPart(), m_level, 0);
}

int CZOR_TimeNodeList::OnAnimateRotation(CSDObject* e)
{
    return SlideTimingImpl::RunTimeNode<CZOR_TLAnimateRotationBehavior>(e, GetPart(), m_level, 0);
}

int CZOR_TimeNodeList::OnAnimateScale(CSDObject* e)
{
    return SlideTimingImpl::RunTimeNode<CZOR_TLAnimateScaleBehavior>(e, GetPart(), m_level, 0);
}

int CZOR_TimeNodeList::OnCommand(CSDObject* e)
{
    // Does what RunTimeNode does for the other nodes, written out because the command is started
    // through Run and not Import.
    if (CAnimationInfo* info = Info()) info->mediaKind = 0;
    CZOR_TLCommandBehavior command(e, GetPart(), m_level);
    return command.Run();
}

int CZOR_TimeNodeList::OnSet(CSDObject* e)
{
    // The behaviour has to be read first: the code below takes the set value, the attribute name
    // and the colour from the shared state.
    SlideTimingImpl::RunTimeNode<CZOR_TLSetBehavior>(e, GetPart(), m_level, 0);
    CAnimationInfo* info = Info();
    Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    // Only the text effects (font, style, colour) take a value of the set.
    if (!event || !InRange98To111Not100(event->animationId)) return 1;
    const auto variant = [&](CZOR_TLAnimVariant& value) {
        // A value that cannot be read is reported but does not stop the import; the case goes on
        // with whatever text the variant holds.
        if (!value.Import()) ReportTimingFailure(GetPart());
    };
    switch (event->animationId) {
    case 98: {
        CZOR_TLAnimVariant value(info->setValue, GetPart(), m_level);
        variant(value);
        event->property.fontName = value.text;
        break;
    }
    // A font style effect has a p:set for each attribute, so one call sets at most one flag and
    // other attribute or value texts are ignored. The flags live on the list and Run combines them
    // at its end.
    case 99: {
        CZOR_TLAnimVariant value(info->setValue, GetPart(), m_level);
        variant(value);
        const CQelStringW name = info->attributeName ? info->attributeName->GetText() : CQelStringW();
        if (name == CQelStringW(u"style.fontStyle") && value.text == CQelStringW(u"italic")) italic = true;
        if (name == CQelStringW(u"style.fontWeight") && value.text == CQelStringW(u"bold")) bold = true;
        if (name == CQelStringW(u"style.textDecorationUnderline") && value.text == CQelStringW(u"true"))
            underline = true;
        break;
    }
    case 105:
    case 106:
    case 108: {
        CZOR_TLAnimVariant value(info->setValue, GetPart(), m_level);
        variant(value);
        // The variant's text is not used here. The colour is resolved from firstColour in the
        // shared state, and only after the variant has been read.
        event->property.color = {1, ResolveAnimationColour(info->firstColour, GetPart())};
        break;
    }
    default:
        break;
    }
    return 1;
}

int CZOR_TimeNodeList::OnAudio(CSDObject* e)
{
    return SlideTimingImpl::RunTimeNode<CZOR_TLMediaNodeAudio>(e, GetPart(), m_level, 2);
}

int CZOR_TimeNodeList::OnVideo(CSDObject* e)
{
    return SlideTimingImpl::RunTimeNode<CZOR_TLMediaNodeVideo>(e, GetPart(), m_level, 1);
}

// ---- parallel, exclusive and sequence nodes

void CZOR_TLTimeNodeParallel::RegisterHandlers()
{
    AddChildHandler(El::p_cTn, &CZOR_TLTimeNodeParallel::OnCommonData);
}

int CZOR_TLTimeNodeParallel::OnCommonData(CSDObject* e)
{
    // The level rises at this step from a container to its p:cTn, while the lists below keep the
    // level of the node that owns them. Adding 1 anywhere else would shift groups and effects to
    // the wrong stage.
    CZOR_TLCommonTimeNodeData node(e, GetPart(), m_level + 1);
    return node.Run();
}

void CZOR_TLTimeNodeExclusive::RegisterHandlers()
{
    AddChildHandler(El::p_cTn, &CZOR_TLTimeNodeExclusive::OnCommonData);
}

int CZOR_TLTimeNodeExclusive::OnCommonData(CSDObject* e)
{
    CZOR_TLCommonTimeNodeData node(e, GetPart(), m_level + 1);
    return node.Run();
}

void CZOR_TLTimeNodeSequence::RegisterHandlers()
{
    AddChildHandler(El::p_cTn, &CZOR_TLTimeNodeSequence::OnCommonData);
    AddChildHandler(El::p_prevCondLst, &CZOR_TLTimeNodeSequence::OnConditions);
    AddChildHandler(El::p_nextCondLst, &CZOR_TLTimeNodeSequence::OnConditions);
}

int CZOR_TLTimeNodeSequence::OnCommonData(CSDObject* e)
{
    CZOR_TLCommonTimeNodeData node(e, GetPart(), m_level + 1);
    return node.Run();
}

int CZOR_TLTimeNodeSequence::OnConditions(CSDObject* e)
{
    // The usual sequences sit at level 2, so their previous and next conditions are skipped; only
    // sequences nested at level 4 or deeper have them read.
    if (m_level < 4) return 1;
    CZOR_TLTimeConditionList list(e, GetPart(), m_level);
    return list.Import();
}

// ---- common time node data

void CZOR_TLCommonTimeNodeData::RegisterHandlers()
{
    AddChildHandler(El::p_stCondLst, &CZOR_TLCommonTimeNodeData::OnStartConditions);
    AddChildHandler(El::p_endCondLst, &CZOR_TLCommonTimeNodeData::OnEndConditions);
    AddChildHandler(El::p_endSync, &CZOR_TLCommonTimeNodeData::OnEndSync);
    AddChildHandler(El::p_iterate, &CZOR_TLCommonTimeNodeData::OnIterate);
    AddChildHandler(El::p_childTnLst, &CZOR_TLCommonTimeNodeData::OnChildTimeNodes);
    AddChildHandler(El::p_subTnLst, &CZOR_TLCommonTimeNodeData::OnSubTimeNodes);
}

// Works in three steps: the stage for the level prepares the shared state, Import walks the
// children, and the closing steps finish the effect or group. The level alone decides the stage,
// not the node type.
int CZOR_TLCommonTimeNodeData::Run()
{
    CSDObject* e = GetSource();
    CAnimationInfo* info = Info();
    if (!e) return 1;
    if (info) {
        int nodeType = -1;
        // The last node type survives a node without the attribute, whereas the sequence's type
        // below becomes -1 in that case and so does not count as the main sequence.
        if (e->GetEnum(At::nodeType, &nodeType)) info->lastNodeType = nodeType;
        switch (m_level) {
        case 3:
            info->sequenceNodeType = nodeType;
            // Cleared on entry and again on exit, so that a sequence without start conditions
            // cannot take those of the one before it.
            info->sequenceConditions = nullptr;
            ReadMediaRepeat();
            break;
        case 4:
            BeginGroup();
            break;
        case 5:
            // Done on entering the node inside the group, because the group's own start conditions
            // come before its child list and are known by then.
            ReadGroupTrigger();
            break;
        case 6:
            ImportEffectNode(*e, GetPart());
            break;
        case 7:
            ImportBehaviourTiming(*e, GetPart());
            ++info->behaviourCount;
            break;
        default:
            break;
        }
        int fill = 0;
        // A node without a fill attribute keeps the value of the node read before it.
        // ImportMotionPath uses the flag to decide whether a path leaves its end point for later
        // ones.
        if (m_level >= 4 && e->GetEnum(At::fill, &fill)) info->fillHold = fill == TimeNodeFillHold;
    }
    const int result = Import();
    if (info) {
        // The closing steps need the finished children: an effect ends after its behaviours, and a
        // group can be judged only when its events are in.
        if (m_level == 6) EndEffectNode(*e, GetPart());
        if (m_level == 4) EndGroup();
        if (m_level == 3) info->sequenceConditions = nullptr;
    }
    return result;
}

void CZOR_TLCommonTimeNodeData::ReadMediaRepeat()
{
    CAnimationInfo& info = *Info();
    // Sequences reach level 3 as well, with media kind 0, and must leave the repeat values alone.
    if (info.mediaKind != 1 && info.mediaKind != 2) return;
    info.mediaRepeatCount = 0;
    info.mediaRepeatsIndefinitely = false;
    ULONG count = 0;
    bool indefinite = false;
    if (ReadTimeAttribute(*GetSource(), At::repeatCount, &count, &indefinite)) {
        // The count is in thousandths: 3000 gives 3 and 2500 gives 2. One play or less, 1000 and
        // below, leaves 0.
        if (count > 1000) info.mediaRepeatCount = static_cast<int>(count / 1000);
    } else if (indefinite) {
        info.mediaRepeatsIndefinitely = true;
    }
}

void CZOR_TLCommonTimeNodeData::BeginGroup()
{
    CAnimationInfo& info = *Info();
    // Cleared so that a failure before the first effect of this group is not charged to the last
    // effect of the group before.
    info.currentEvent = nullptr;
    info.groupFailed = false;
    info.groupConditions = nullptr;
    ULONG id = 0;
    // An id of 0 stands for none, and WaitsWithNodeBefore refuses it.
    info.groupNodeId = GetSource()->GetUInt(At::id, &id) ? static_cast<unsigned>(id) : 0;
    info.groupWaitsWithNodeBefore = false;
    info.currentGroup = info.timeline ? info.timeline->AddGroup() : nullptr;
}

void CZOR_TLCommonTimeNodeData::EndGroup()
{
    CAnimationInfo& info = *Info();
    Stsa::AnimationGroup* group = info.currentGroup;
    // A group whose trigger shape is missing could never play; a group
    // without effects has nothing to play.
    if (group && info.timeline && (info.groupFailed || group->EventCount() == 0)) {
        // The group goes out of the timeline with the events already read into it. The pointers to
        // it in the shared state are cleared right after, before anything can use them.
        info.timeline->RemoveGroup(group);
    } else if (group && info.sequenceNodeType == TimeNodeMainSequence) {
        SlideTimingImpl::SettleMainSequenceTrigger(*group, info.groupConditions,
                                                   info.groupWaitsWithNodeBefore);
    }
    info.currentGroup = nullptr;
    info.currentEvent = nullptr;
    info.groupConditions = nullptr;
    info.groupFailed = false;
    info.groupNodeId = 0;
    info.groupWaitsWithNodeBefore = false;
}

void CZOR_TLCommonTimeNodeData::ReadGroupTrigger()
{
    CAnimationInfo& info = *Info();
    // A group's own conditions are stored only in the main sequence, so groups of other sequences
    // fall back to the sequence's conditions, which can name the shape to click.
    CSDObject* conditions = info.groupConditions ? info.groupConditions : info.sequenceConditions;
    Stsa::AnimationGroup* group = info.currentGroup;
    if (!conditions || !group) return;
    for (CSDObject* condition : conditions->GetChildList()) {
        if (condition->GetType() != El::p_cond) continue;
        int event = -1;
        // A condition with a delay but no event says nothing about the trigger. If no condition
        // decides, the group keeps the trigger kind it was created with.
        if (!condition->GetEnum(At::evt, &event)) continue;
        if (event == TriggerOnBegin) {
            group->triggerKind = Stsa::AnimationGroup::kAutomatic;
            group->triggerShape = 0;
            info.groupWaitsWithNodeBefore =
                conditions == info.groupConditions &&
                SlideTimingImpl::WaitsWithNodeBefore(*conditions, *condition, info.groupNodeId);
            return;
        }
        if (event != TriggerOnClick) continue;
        const CSDObject* target = condition->GetFirstChild(El::p_tgtEl);
        const CSDObject* shape = target ? target->GetFirstChild(El::p_spTgt) : nullptr;
        if (!shape) continue;
        LONG id = 0;
        const bool read = ReadShapeIdAttribute(*shape, At::spid, &id);
        // An id read as 0 passes over this condition and lets a later one decide, while an
        // unreadable, negative or unknown id fails the group.
        if (read && id == 0) continue;
        if (!read || id < 0 || !PageHasShape(PageOfPart(GetPart()), id)) {
            // EndGroup removes the group because of this flag. The walk goes on meanwhile, so the
            // effects inside are still read and then dropped.
            info.groupFailed = true;
            ReportTimingFailure(GetPart());
            return;
        }
        group->SetShapeTrigger(static_cast<int>(id));
        return;
    }
}

int CZOR_TLCommonTimeNodeData::OnStartConditions(CSDObject* e)
{
    CAnimationInfo* info = Info();
    if (!info) return 1;
    switch (m_level) {
    case 3:
        // Just the pointer into the source tree is kept, so these conditions are valid only during
        // the walk.
        info->sequenceConditions = e;
        break;
    case 4:
        if (info->sequenceNodeType == TimeNodeMainSequence) info->groupConditions = e;
        break;
    case 6:
        ImportEffectStartConditions(e, GetPart());
        break;
    default:
        break;
    }
    return 1;
}

int CZOR_TLCommonTimeNodeData::OnEndConditions(CSDObject* e)
{
    if (m_level == 6) ImportEffectEndConditions(e, GetPart());
    return 1;
}

int CZOR_TLCommonTimeNodeData::OnEndSync(CSDObject* e)
{
    CZOR_TLTimeCondition condition(e, GetPart(), m_level);
    // Run for its side effect: an on-next condition can set the repeat mode of the current event.
    // The delay it reads is not used here.
    return condition.Run();
}

int CZOR_TLCommonTimeNodeData::OnIterate(CSDObject* e)
{
    CZOR_TLIterateData iterate(e, GetPart(), m_level);
    return iterate.ImportWithAttributes();
}

int CZOR_TLCommonTimeNodeData::OnChildTimeNodes(CSDObject* e)
{
    CZOR_TimeNodeList list(e, GetPart(), m_level);
    const int result = list.Run();
    // Runs when the effect's behaviours have been read and before EndEffectNode, so the event is
    // still current.
    if (m_level == 6) ImportEffectTextBuild(GetPart());
    return result;
}

int CZOR_TLCommonTimeNodeData::OnSubTimeNodes(CSDObject* e)
{
    CZOR_TimeNodeList list(e, GetPart(), m_level);
    return list.Run();
}

// ---- conditions

void CZOR_TLTimeConditionList::RegisterHandlers()
{
    AddChildHandler(El::p_cond, &CZOR_TLTimeConditionList::OnCondition);
}

int CZOR_TLTimeConditionList::OnCondition(CSDObject* e)
{
    CZOR_TLTimeCondition condition(e, GetPart(), m_level);
    const int result = condition.Run();
    // The delays of all conditions are added up, and the sum stops at INT_MAX when a file gives
    // several very long ones.
    delaySum = SlideTimingImpl::AddSaturated(delaySum, condition.delay);
    return result;
}

void CZOR_TLTimeCondition::RegisterHandlers()
{
    AddChildHandler(El::p_tgtEl, &CZOR_TLTimeCondition::OnTarget);
    // Node references are accepted but not read here; ReadGroupTrigger looks at p:tn on its own,
    // through WaitsWithNodeBefore.
    AddChildHandler(El::p_tn, &CZOR_TLTimeCondition::IgnoreChild);
    AddChildHandler(El::p_rtn, &CZOR_TLTimeCondition::IgnoreChild);
}

int CZOR_TLTimeCondition::Run()
{
    CSDObject* e = GetSource();
    if (!e) return 1;
    CAnimationInfo* info = Info();
    int event = -1;
    // A medium that repeats without end and stops at the next step is stored as repeat mode 1. The
    // indefinite flag must have been set earlier, by ReadMediaRepeat.
    if (info && info->currentEvent && info->mediaRepeatsIndefinitely && e->GetEnum(At::evt, &event) &&
        event == TriggerOnNext)
        info->currentEvent->repeatMode = 1;
    ULONG ms = 0;
    // Limited because ULONG reaches beyond int. A missing or indefinite delay leaves the member
    // unchanged and is not told apart, as no flag is passed.
    if (ReadTimeAttribute(*e, At::delay, &ms, nullptr)) delay = ms > ULONG(INT_MAX) ? INT_MAX : int(ms);
    return Import();
}

int CZOR_TLTimeCondition::OnTarget(CSDObject* e)
{
    CZOR_TLTimeTargetElement target(e, GetPart(), m_level);
    return target.Import();
}

// ---- build list

void CZOR_BuildList::RegisterHandlers()
{
    AddChildHandler(El::p_bldP, &CZOR_BuildList::OnBuildParagraph);
    // Builds of graphics, diagrams and charts make no entry in the timeline; they come back on a
    // save through the kept markup.
    AddChildHandler(El::p_bldGraphic, &CZOR_BuildList::IgnoreChild);
    AddChildHandler(El::p_bldDgm, &CZOR_BuildList::IgnoreChild);
    AddChildHandler(El::p_bldOleChart, &CZOR_BuildList::IgnoreChild);
}

int CZOR_BuildList::OnBuildParagraph(CSDObject* e)
{
    CZOR_TLBuildParagraph paragraph(e, GetPart());
    // The result is dropped, so one paragraph build without a usable shape id does not make the
    // list fail.
    paragraph.Run();
    return 1;
}

void CZOR_TLBuildParagraph::RegisterHandlers()
{
    AddChildHandler(El::p_tmplLst, &CZOR_TLBuildParagraph::OnTemplateList);
}

int CZOR_TLBuildParagraph::Run()
{
    CSDObject* e = GetSource();
    CAnimationInfo* info = TimingInfo(GetPart());
    if (!e || !info || !info->timeline) return 1;
    LONG id = 0;
    // The shape id is the key of the entry, so without it no entry is made and the templates below
    // are not read either.
    if (!ReadShapeIdAttribute(*e, At::spid, &id)) {
        ReportTimingFailure(GetPart());
        return 0;
    }
    Stsa::ShapeBuildEntry* entry = info->timeline->NewBuildEntry(static_cast<int>(id), 1);
    if (!entry) return 0;
    entry->uiExpand = e->GetBool(At::uiExpand) ? 1 : 0;
    entry->build = e->GetEnum(At::build);
    const ULONG level = e->GetUInt(At::bldLvl);
    // Limited to INT_MAX, since the unsigned attribute can exceed the int field.
    entry->bldLvl = level > ULONG(INT_MAX) ? INT_MAX : static_cast<int>(level);
    entry->animBg = e->GetBool(At::animBg) ? 1 : 0;
    entry->rev = e->GetBool(At::rev) ? 1 : 0;
    entry->autoUpdateAnimBg = e->GetBool(At::autoUpdateAnimBg) ? 1 : 0;
    return Import();
}

int CZOR_TLBuildParagraph::OnTemplateList(CSDObject* e)
{
    CZOR_TLTemplateList list(e, GetPart());
    return list.Import();
}

void CZOR_TLTemplateList::RegisterHandlers()
{
    AddChildHandler(El::p_tmpl, &CZOR_TLTemplateList::OnTemplate);
}

int CZOR_TLTemplateList::OnTemplate(CSDObject* e)
{
    CZOR_TLTemplate entry(e, GetPart());
    return entry.Import();
}

void CZOR_TLTemplate::RegisterHandlers()
{
    AddChildHandler(El::p_tnLst, &CZOR_TLTemplate::OnTimeNodes);
}

int CZOR_TLTemplate::OnTimeNodes(CSDObject* e)
{
    // Starts again at level 1, so the outermost p:cTn of a template is level 2, where neither a
    // group nor an effect begins. With the current group and event cleared by ReadBuildList, the
    // template cannot alter the last effect of the slide.
    CZOR_TimeNodeList list(e, GetPart(), 1);
    return list.Run();
}

// ---- hand-off

int ImportSlideTiming(CSDObject* element, CPartBase& part, CZorBaseSlide& page)
{
    // Other kinds of page carry no timing here and count as success, as does a missing element.
    auto* slide = dynamic_cast<CZorActiveSlide*>(&page);
    if (!element || !slide) return 1;
    auto timeline = std::make_unique<Stsa::AnimationTimeline>();
    {
        // The importer lives in its own block so that it is gone before the state is reset and the
        // timeline is moved.
        CZOR_SlideTiming importer(element, &part, *timeline);
        importer.Import();
    }
    // Nothing of the walk may outlive it: the state names the timeline and
    // elements of the part's tree.
    if (CAnimationInfo* info = part.GetAnimationInfo()) info->Reset();
    const int status = part.GetLoadStatus();
    std::unique_ptr<Stsa::AnimationTimeline> snapshot;
    // A timing failure alone does not stop the hand-over; a failed or stopped part does. A
    // timeline without groups is dropped together with its build entries, and the snapshot then
    // stays null.
    if (timeline->GroupCount() > 0 && status != PartLoadPartFailed && status != PartLoadStop) {
        SlideTimingImpl::SnapshotReadTimeline(*timeline);
        // The order matters: the events take their snapshots first, then the whole timeline is
        // copied, and last the original is moved to the slide and can no longer be read here.
        snapshot = std::make_unique<Stsa::AnimationTimeline>(*timeline);
        slide->SetTimeline(std::move(timeline));
    }
    // The markup as read is what a save writes back while the timeline is
    // as read, beside the timeline or without one.
    if (OOXML::CSDObjectPtr copy = element->Clone()) {
        auto kept = std::make_unique<CKeptTimingMarkup>(std::move(copy));
        // With a null snapshot the markup can be written back only while the slide has no
        // timeline; KeptTimingWritable refuses it once one exists.
        kept->SetSnapshot(std::move(snapshot));
        slide->SetKeptTiming(std::move(kept));
    }
    return 1;
}

int WriteSlideTimeline(CSDObject* root, CPartBase& part, CZorBaseSlide& page,
                       Stsa::AnimationTimeline& timeline, bool keepReadEffects)
{
    auto* slide = dynamic_cast<CZorActiveSlide*>(&page);
    if (!root || !slide) return 1;
    CSDObject* timing = root->SetChild(El::p_timing);
    if (!timing) return 0;
    // Even when the markup as a whole is out of date, the exporter gets it as a source beside the
    // changed timeline. It is null for a slide that was not read with a timing.
    const auto* kept = dynamic_cast<const CKeptTimingMarkup*>(slide->GetKeptTiming());
    CZOR_SlideTiming_Export exporter(&part, timing, &timeline, kept ? kept->Get() : nullptr);
    exporter.SetKeepReadEffects(keepReadEffects);
    exporter.Write();
    return 1;
}

int ExportSlideTiming(CSDObject* root, CPartBase& part, CZorBaseSlide& page)
{
    auto* slide = dynamic_cast<CZorActiveSlide*>(&page);
    if (!root || !slide) return 1;
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
    const auto* kept = dynamic_cast<const CKeptTimingMarkup*>(slide->GetKeptTiming());
    // Writing back is tried before generating, since it also preserves what the timeline does not
    // model, such as extensions and graphic builds.
    if (kept && SlideTimingImpl::KeptTimingWritable(*kept, *slide, timeline))
        return SlideTimingImpl::WriteKeptTiming(root, *kept);
    // Without a timeline nothing can be generated, so unusable kept markup simply leaves the slide
    // without a p:timing, and that counts as success.
    if (!timeline) return 1;
    return WriteSlideTimeline(root, part, page, *timeline);
}

void RegisterTimingReaders(PartElementReaders& readers)
{
    // The tables hold plain function pointers, so the import and the export must keep the
    // signatures of these slots.
    readers.timing = &ImportSlideTiming;
}

void RegisterTimingWriters(PartElementWriters& writers)
{
    writers.timing = &ExportSlideTiming;
}

/*
 * Reads one effect's time node into a new animation event of the current click group.
 * ImportEffectNode appends the event and resets the per-effect state in CAnimationInfo; the
 * condition, behaviour and text build steps then add to the event or park values in that state,
 * and EndEffectNode settles what needs all of them, such as the begin time. The end conditions
 * have to be read before the behaviours, which ask whether the effect lasts until the next click.
 * Steps that need a current event do nothing without one.
 */
#include "formats/ooxml/timing/effectnode.h"

#include "document/pages/animationrecords.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/timing/presetmapping.h"
#include "formats/ooxml/timing/slidetiming.h"
#include "formats/ooxml/timing/timingmodel.h"
#include "formats/ooxml/timing/timingservices.h"
#include "formats/ooxml/timing/timingvalues.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace El = OOXML::El;
namespace At = OOXML::At;
using OOXML::CSDObject;

namespace EffectNodeImpl {

int ClampToInt(ULONG value)
{
    return value > ULONG(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

int SaturatedSum(unsigned a, unsigned b)
{
    // Added in 64 bits, because two unsigned values can wrap: 4294967295 + 1 would come out as 0,
    // while here it gives INT_MAX.
    const unsigned long long sum = static_cast<unsigned long long>(a) + b;
    return sum > unsigned(INT_MAX) ? INT_MAX : static_cast<int>(sum);
}

int AnimationHasOptions(int animationId)
{
    ITimingAnimationServices* services = NeededTimingAnimationServices();
    return services ? services->AnimationHasOptions(animationId) : 0;
}

// An interval given in milliseconds, turned into the unit of the effect's
// unit delay once its animation and duration are known.
void ResolveAbsoluteUnitDelay(CAnimationInfo& info, Stsa::AnimationEvent& event, unsigned unitDuration)
{
    // Works once per interval: the reset at the end makes the later call from EndEffectNode a
    // no-op when the text build has already converted it.
    if (!info.absoluteUnitDelay) return;
    event.property.unitDelay = {
        1, UnitDelayOfInterval(*info.absoluteUnitDelay, event.animationId, unitDuration)};
    info.absoluteUnitDelay.reset();
}

// The begin of the event in its group: with the previous effect where that
// one started (without its delay), after the previous effects where the last
// of them ends, on its own at 0; plus its delay.
int BeginOf(const Stsa::AnimationGroup& group, const Stsa::AnimationEvent& event, int startType, int delay)
{
    const int index = group.IndexOf(&event);
    unsigned reference = 0;
    if (startType == 2 && index > 0) {
        const Stsa::AnimationEvent* previous = group.EventAt(index - 1);
        // A previous effect that begins at 1500 with a delay of 500 started at 1000; with an own
        // delay of 200 this event begins at 1200. The test keeps a begin smaller than its delay
        // from wrapping in the unsigned result.
        reference = previous->begin > previous->delay ? unsigned(previous->begin - previous->delay) : 0u;
    } else if (startType == 1) {
        for (int i = 0; i < index; ++i)
            reference = std::max(reference, group.EventAt(i)->End());
    }
    return SaturatedSum(reference, unsigned(std::max(delay, 0)));
}

// The sum of the start delays of a behaviour's time node.
unsigned BehaviourDelay(const CSDObject& node)
{
    const CSDObject* conditions = node.GetFirstChild(El::p_stCondLst);
    unsigned long long sum = 0;
    if (conditions)
        for (const CSDObject* condition : conditions->GetChildList()) {
            ULONG ms = 0;
            if (condition->GetType() == El::p_cond && ReadTimeAttribute(*condition, At::delay, &ms, nullptr))
                sum = std::min<unsigned long long>(sum + ms, unsigned(INT_MAX));
        }
    return unsigned(sum);
}

} // namespace EffectNodeImpl

double UnitDelayOfInterval(unsigned milliseconds, int animationId, unsigned unitDuration)
{
    // With 250 ms, an animation with options gets 0.25 (seconds), and another one with a unit
    // duration of 500 gets 50 (percent). Without a unit duration the percentage has no base and
    // the delay stays 0.
    double delay = 0;
    if (EffectNodeImpl::AnimationHasOptions(animationId))
        delay = milliseconds / 1000.0;
    else if (unitDuration > 0)
        delay = 100.0 * milliseconds / unitDuration;
    return std::min(delay, kMaxUnitDelay);
}

unsigned TextBuildDuration(int paragraph, CZorTextObject* text, unsigned base, int animationId, int kind,
                           double delay)
{
    ITimingAnimationServices* services = NeededTimingAnimationServices();
    if (!text || !services) return 0;
    int letters = 0, words = 0;
    // Zero is the answer for text that can't be counted; the caller then falls back on the base
    // duration. The check comes before the switch, so it holds for kind 0 too.
    if (!services->CountTextUnits(*text, paragraph, &letters, &words) || letters <= 0) return 0;
    long double units = 0;
    switch (kind) {
    case 0:
        return base;
    case 1:
        units = words;
        break;
    case 2:
        units = letters;
        break;
    default:
        return 0;
    }
    // The first unit starts at once, so units - 1 delays are added. Five words over a base of 500:
    // a delay of 0.25 seconds gives 500 + 4 * 250 = 1500; a delay of 10 percent gives 699, as
    // 0.01f lies just under 0.01 and the final cast drops the fraction.
    long double result = 0;
    if (services->AnimationHasOptions(animationId))
        result = base + (units - 1) * static_cast<long double>(delay) * 1000;
    else
        result = base + static_cast<long double>(base) * static_cast<long double>(delay) *
                            static_cast<long double>(0.01f) * (units - 1);
    if (!std::isfinite(static_cast<double>(result)) || result <= 0) return 0;
    if (result >= static_cast<long double>(INT_MAX)) return unsigned(INT_MAX);
    return static_cast<unsigned>(result);
}

void ImportEffectNode(CSDObject& node, CPartBase* part)
{
    using namespace EffectNodeImpl;
    CAnimationInfo* info = TimingInfo(part);
    if (!info) return;
    // Cleared before the group is checked, so that without a click group the later steps find no
    // event and skip this effect.
    info->currentEvent = nullptr;
    info->ResetEffectState();
    // An effect outside any click group has nothing to belong to.
    if (!info->currentGroup) return;
    Stsa::AnimationEvent* event = info->currentGroup->AppendNewEvent();
    info->currentEvent = event;
    Stsa::AnimationEventProperty& bag = event->property;

    int nodeType = -1;
    if (node.GetEnum(At::nodeType, &nodeType)) {
        if (nodeType == TimeNodeClickEffect) event->startType = 0;
        if (nodeType == TimeNodeWithEffect) event->startType = 2;
        if (nodeType == TimeNodeAfterEffect) event->startType = 1;
    }
    // Kept apart from the event's start type, which an indefinite duration may change from 1 to 2;
    // EndEffectNode works out the begin from the type the file gave.
    info->effectStartType = event->startType;

    int presetClass = -1;
    (void)node.GetEnum(At::presetClass, &presetClass);
    info->presetClass = presetClass;
    LONG presetId = 0;
    const bool hasPreset = node.GetInt(At::presetID, &presetId) != FALSE;
    ULONG group = 0;
    if (node.GetUInt(At::grpId, &group)) bag.buildIndex = ClampToInt(group);

    if (presetClass == PresetClassPath) {
        event->animationId = 100;
    } else if (presetClass == PresetClassMediaCall) {
        event->animationId = 900;
        bag.effectClass = {1, 8};
    } else {
        // Needs both a preset id and a class; without either the lookup is skipped and the
        // animation counts as unknown.
        const int animation = hasPreset && presetClass >= 0 ? AnimationIdOfPreset(presetId, presetClass) : 0;
        // A preset the program has no animation for keeps animation id 0
        // and its defaults; its behaviours are still read.
        if (animation == 0) return;
        event->animationId = animation;
        LONG own = 0;
        if (node.GetInt(At::zp_presetID, &own)) event->animationId = static_cast<int>(own);
        LONG direction = 0;
        if (!node.GetInt(At::zp_presetSubtype, &direction))
            direction = DirectionOfPresetSubtype(presetId, presetClass, node.GetInt(At::presetSubtype));
        bag.direction = {1, static_cast<int>(direction)};
    }

    ULONG ms = 0;
    bool indefinite = false;
    if (ReadTimeAttribute(node, At::zp_duration, &ms, &indefinite)) {
        info->durationOverride = ClampToInt(ms);
    } else if (indefinite) {
        // An effect without an end gets a nominal 1000 ms, and start type 1 (after the previous)
        // becomes 2 (with it).
        bag.durationMode = 2;
        event->repeatMode = 2;
        if (event->startType == 1) event->startType = 2;
        event->duration = 1000;
        info->durationOverride = 1000;
    }
    if (ReadTimeAttribute(node, At::zp_textDuration, &ms, &indefinite))
        info->textDurationOverride = ClampToInt(ms);
    else if (indefinite)
        info->textDurationOverride = 1000;
    double unitDelay = 0;
    if (node.GetDouble(At::zp_textAnimationUnitDelay, &unitDelay) && std::isfinite(unitDelay))
        info->unitDelayOverride = std::clamp(unitDelay, 0.0, kMaxUnitDelay);
    ULONG motionPath = 0;
    if (node.GetUInt(At::zp_motionPathID, &motionPath)) info->motionPathId = ClampToInt(motionPath);

    if (ReadTimeAttribute(node, At::repeatCount, &ms, &indefinite)) {
        // The count is in thousandths: 3000 means 3 and 2500 is cut to 2. Counts of 1000 or less
        // leave the event's own value.
        if (ms > 1000) event->repeatCount = static_cast<int>(ms / 1000);
    } else if (indefinite) {
        info->mediaRepeatsIndefinitely = true;
        event->repeatMode = 2;
    }
    bag.effectClass = {presetClass == PresetClassPath ? 0 : 1, EffectClassOfPreset(presetClass)};
}

void ImportEffectStartConditions(CSDObject* list, CPartBase* part)
{
    CAnimationInfo* info = TimingInfo(part);
    if (!list || !info || !info->currentEvent) return;
    CZOR_TLTimeConditionList conditions(list, part, 6);
    conditions.Import();
    info->effectDelay = conditions.delaySum;
}

void ImportEffectEndConditions(CSDObject* list, CPartBase* part)
{
    CAnimationInfo* info = TimingInfo(part);
    if (!list || !info) return;
    const CSDObject* first = list->GetFirstChild(El::p_cond);
    int event = -1;
    if (first && first->GetEnum(At::evt, &event) && event == TriggerOnNext) info->untilNextClick = true;
}

void ImportBehaviourTiming(CSDObject& node, CPartBase* part)
{
    using EffectNodeImpl::BehaviourDelay;
    CAnimationInfo* info = TimingInfo(part);
    Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    if (!event) return;
    // An own duration settles the matter: the behaviours' times are ignored, along with the fixed
    // 1000 ms at the end.
    if (info->durationOverride) {
        event->duration = *info->durationOverride;
        return;
    }
    ULONG ms = 0;
    bool indefinite = false;
    // Taking the maximum means a behaviour can lengthen the effect but not shorten it: at 800 so
    // far, one with a delay of 500 and a duration of 1000 brings it to 1500.
    if (ReadTimeAttribute(node, At::dur, &ms, &indefinite)) {
        // A behaviour that starts late ends late: the effect lasts until the
        // end of its last behaviour.
        event->duration = std::max(event->duration, EffectNodeImpl::SaturatedSum(BehaviourDelay(node), ms));
    } else if (indefinite) {
        const int mode = info->untilNextClick ? 1 : 2;
        event->property.durationMode = mode;
        event->repeatMode = mode;
        if (event->startType == 1) event->startType = 2;
        event->duration = 1000;
    }
    if (event->animationId == 900 || event->animationId == 1000) event->duration = 1000;
}

void ImportEffectTextBuild(CPartBase* part)
{
    CAnimationInfo* info = TimingInfo(part);
    Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    if (!event) return;
    Stsa::AnimationEventProperty& bag = event->property;
    int kind = 0;
    double delay = 0;
    if (bag.GetTextUnit(&kind) && bag.GetUnitDelay(&delay)) {
        CZorTextObject* text = FindShapeTextObject(PageOfPart(part), event->shapeId);
        if (!text) return;
        // A given text duration becomes the unit duration and the event's own duration is left as
        // it is; nothing is computed from the text.
        if (info->textDurationOverride) {
            bag.unitDuration = *info->textDurationOverride;
        } else {
            // The base is held separately because event->duration is overwritten below with the
            // length of the whole build, while one unit still lasts the base.
            const int base = info->durationOverride ? *info->durationOverride : event->duration;
            bag.unitDuration = base;
            EffectNodeImpl::ResolveAbsoluteUnitDelay(*info, *event, unsigned(std::max(base, 0)));
            // Read again, since resolving the interval may have replaced the unit delay fetched
            // above.
            bag.GetUnitDelay(&delay);
            const unsigned length = TextBuildDuration(bag.paragraphIndex, text, unsigned(std::max(base, 0)),
                                                      event->animationId, kind, delay);
            event->duration = length != 0 ? static_cast<int>(length) : base;
        }
    }
    // The override wins over the delay found above; dropping the pending interval stops
    // EndEffectNode from converting it and replacing the value.
    if (info->unitDelayOverride) {
        bag.unitDelay = {1, *info->unitDelayOverride};
        info->absoluteUnitDelay.reset();
    }
}

void EndEffectNode(CSDObject& node, CPartBase* part)
{
    using namespace EffectNodeImpl;
    CAnimationInfo* info = TimingInfo(part);
    Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    Stsa::AnimationGroup* group = info ? info->currentGroup : nullptr;
    if (!event || !group) return;
    Stsa::AnimationEventProperty& bag = event->property;

    const int unitDuration = bag.unitDuration > 0 ? bag.unitDuration : event->duration;
    ResolveAbsoluteUnitDelay(*info, *event, unsigned(std::max(unitDuration, 0)));

    // The colour effect of two colours: an exit plays them the other way.
    if (event->animationId == 113) {
        const bool exit = info->presetClass == PresetClassExit;
        if (info->firstColour) {
            const int colour = ResolveAnimationColour(info->firstColour, part);
            if (exit)
                bag.SetExtra(colour);
            else
                bag.color = {1, colour};
        }
        if (info->secondColour) {
            const int colour = ResolveAnimationColour(info->secondColour, part);
            if (exit)
                bag.color = {1, colour};
            else
                bag.SetExtra(colour);
        }
    }

    event->delay = info->effectDelay;
    event->begin = BeginOf(*group, *event, info->effectStartType, info->effectDelay);

    // The file's effect is kept for saving: as it was read while the event
    // stays as it is, as the template of the effect once it is edited.
    if (node.GetParent()) {
        // The copy is taken from the parent, so it includes the element around this time node; a
        // node without a parent keeps no markup.
        if (OOXML::CSDObjectPtr copy = node.GetParent()->Clone())
            event->keptMarkup = std::make_unique<CKeptEffectMarkup>(std::move(copy));
    }
    // A failed effect is removed last, once nothing below uses event or bag any more, and clearing
    // currentEvent keeps later steps away from the removed event.
    if (info->effectFailed) group->RemoveEvent(event);
    info->currentEvent = nullptr;
    info->effectFailed = false;
}

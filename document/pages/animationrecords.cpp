/*
 * Keeps a slide's animation events in ordered groups and works out when each event begins. A
 * timeline owns its groups, a group its events and an event its property bag, and copies go deep
 * at each level. Begin times follow from the start type (0 on a click, 1 after the event before, 2
 * with it), the delay and the earlier events; Recompute sets them for a group and Propagate for
 * its tail. Adding or moving events leaves the times alone, so callers recompute afterwards. Build
 * entries live in a list beside the groups and are matched to events by shape and build index.
 */
#include "document/pages/animationrecords.h"

#include "platform/base/missingservice.h"

#include <algorithm>
#include <climits>

namespace Stsa {

namespace AnimationRecordsImpl {

// The default typeface of the font-name effect.
const char16_t* const kDefaultEffectFont = u"퀼로르바탕";

// Not owned: whoever sets the query keeps it alive until another one, or null, is set.
const IAnimationIdQuery* g_idQuery = nullptr;

// a + b in 32-bit unsigned arithmetic, as the timing counts begin times.
int AddTimes(int a, unsigned b)
{
    // Unsigned wraparound handles a negative delay: -200 plus 1000 gives 800. An overflowing sum
    // wraps instead of being undefined, as it would be with signed addition.
    return static_cast<int>(static_cast<unsigned>(a) + b);
}

std::unique_ptr<AnimationGroup> CopyGroup(const AnimationGroup& group)
{
    auto copy = std::make_unique<AnimationGroup>();
    copy->CopyFrom(group);
    return copy;
}

// Appends to the target without clearing it, unlike CopyEntryList, so callers that want a
// replacement clear the target first.
void CopyGroupList(const std::vector<std::unique_ptr<AnimationGroup>>& from,
                   std::vector<std::unique_ptr<AnimationGroup>>& to)
{
    for (const auto& group : from)
        if (group) to.push_back(CopyGroup(*group));
}

void CopyEntryList(const std::vector<std::unique_ptr<ShapeBuildEntry>>& from,
                   std::vector<std::unique_ptr<ShapeBuildEntry>>& to)
{
    // Clearing comes first, so the source and the target must be different lists.
    to.clear();
    for (const auto& entry : from)
        if (entry) to.push_back(std::make_unique<ShapeBuildEntry>(*entry));
}

} // namespace AnimationRecordsImpl

void SetAnimationIdQuery(const IAnimationIdQuery* query)
{
    AnimationRecordsImpl::g_idQuery = query;
}

const IAnimationIdQuery* GetAnimationIdQuery()
{
    return AnimationRecordsImpl::g_idQuery;
}

// ---- AnimationEventProperty

AnimationEventProperty::AnimationEventProperty() : fontName(AnimationRecordsImpl::kDefaultEffectFont) {}

AnimationEventProperty::~AnimationEventProperty() = default;

// Without a path, *out is left untouched, so callers should test the result. The pointer handed
// out still belongs to this object and dies when the path is replaced.
int AnimationEventProperty::GetMotionPath(IPolyPolygon** out) const
{
    if (out && m_motionPath) *out = m_motionPath.get();
    return m_motionPath ? 1 : 0;
}

void AnimationEventProperty::SetMotionPath(std::unique_ptr<IPolyPolygon> path)
{
    m_motionPath = std::move(path);
}

// Copies field by field because the motion path has a single owner and must be cloned. A new field
// has to be added here too, or copied events, groups and timelines lose it.
void AnimationEventProperty::CopyFrom(const AnimationEventProperty& other)
{
    if (this == &other) return;
    mediaKind = other.mediaKind;
    durationMode = other.durationMode;
    direction = other.direction;
    m_motionPath = other.m_motionPath ? other.m_motionPath->Clone() : nullptr;
    motionPathId = other.motionPathId;
    value2 = other.value2;
    effectClass = other.effectClass;
    color = other.color;
    mediaCommand = other.mediaCommand;
    textUnit = other.textUnit;
    unitDelay = other.unitDelay;
    unitDuration = other.unitDuration;
    paragraphIndex = other.paragraphIndex;
    rangeStart = other.rangeStart;
    rangeEnd = other.rangeEnd;
    buildIndex = other.buildIndex;
    fontName = other.fontName;
    fontStyle = other.fontStyle;
    sizePercent = other.sizePercent;
    sizeAtOnce = other.sizeAtOnce;
    secondColor = other.secondColor;
    animateShape = other.animateShape;
    paragraphDelayMode = other.paragraphDelayMode;
    paragraphDelayStep = other.paragraphDelayStep;
    paragraphBaseDelay = other.paragraphBaseDelay;
}

// The style is a list of combinations, not a bit mask: 1 to 3 are bold, italic and underline
// alone, 4 is bold italic, 5 bold underline, 6 italic underline and 7 all three.
bool AnimationEventProperty::IsBold() const
{
    return fontStyle == 1 || fontStyle == 4 || fontStyle == 5 || fontStyle == 7;
}

bool AnimationEventProperty::IsItalic() const
{
    return fontStyle == 2 || fontStyle == 4 || fontStyle == 6 || fontStyle == 7;
}

bool AnimationEventProperty::IsUnderline() const
{
    return fontStyle == 3 || fontStyle == 5 || fontStyle == 6 || fontStyle == 7;
}

// ---- AnimationEvent

AnimationEvent::AnimationEvent() = default;

AnimationEvent::AnimationEvent(int shape, int animation, int beginTime, int length)
    : shapeId(shape), animationId(animation), begin(beginTime), duration(length)
{}

// The kept markup is cloned so that each event owns its own. The property starts with its defaults
// and is filled in the body, since its path needs cloning as well.
AnimationEvent::AnimationEvent(const AnimationEvent& other)
    : shapeId(other.shapeId), animationId(other.animationId), begin(other.begin), duration(other.duration),
      playState(other.playState), startType(other.startType), soundKind(other.soundKind),
      soundIndex(other.soundIndex), repeatCount(other.repeatCount), delay(other.delay),
      repeatMode(other.repeatMode), keptMarkup(other.keptMarkup ? other.keptMarkup->Clone() : nullptr)
{
    SetSoundName(other.soundName);
    property.CopyFrom(other.property);
}

AnimationEvent::~AnimationEvent() = default;

// A name longer than kSoundNameCapacity is cut to that length; a shorter one is stored whole.
void AnimationEvent::SetSoundName(const CQelStringW& name)
{
    soundName =
        name.GetLength() > kSoundNameCapacity ? CQelStringW(name.GetString(), kSoundNameCapacity) : name;
}

// ---- AnimationGroup

AnimationGroup::~AnimationGroup()
{
    DeleteAllEvents();
}

// Gives null outside the range, so callers can ask for index + 1 without checking for the end of
// the list.
AnimationEvent* AnimationGroup::EventAt(int index) const
{
    return index >= 0 && index < EventCount() ? m_events[size_t(index)].get() : nullptr;
}

// Compares addresses only and does not read the event. Null and events held by another group give
// -1, which the other methods use as their membership test.
int AnimationGroup::IndexOf(const AnimationEvent* event) const
{
    if (!event) return -1;
    const auto it =
        std::find_if(m_events.begin(), m_events.end(),
                     [event](const std::unique_ptr<AnimationEvent>& held) { return held.get() == event; });
    return it == m_events.end() ? -1 : static_cast<int>(it - m_events.begin());
}

AnimationEvent* AnimationGroup::PreviousEvent(const AnimationEvent* event) const
{
    const int index = IndexOf(event);
    // The test for above 0 covers both an unknown event (-1) and the first event, which has none
    // before it.
    return index > 0 ? m_events[size_t(index - 1)].get() : nullptr;
}

AnimationEvent* AnimationGroup::NextEvent(const AnimationEvent* event) const
{
    const int index = IndexOf(event);
    // Without the test, an unknown event's -1 would become index 0 and give the first event.
    return index >= 0 ? EventAt(index + 1) : nullptr;
}

AnimationEvent* AnimationGroup::AppendNewEvent()
{
    return AppendEvent(std::make_unique<AnimationEvent>());
}

AnimationEvent* AnimationGroup::AddEvent(int shapeId, int animationId, int begin, int duration)
{
    return AppendEvent(std::make_unique<AnimationEvent>(shapeId, animationId, begin, duration));
}

// The group takes ownership. The returned pointer stays good while the list grows, since the list
// holds pointers and not the events themselves. Null is refused, so the loops over the list need
// no null checks.
AnimationEvent* AnimationGroup::AppendEvent(std::unique_ptr<AnimationEvent> event)
{
    if (!event) return nullptr;
    m_events.push_back(std::move(event));
    return m_events.back().get();
}

AnimationEvent* AnimationGroup::InsertNewEventAt(int index)
{
    return InsertEventAt(index, std::make_unique<AnimationEvent>());
}

AnimationEvent* AnimationGroup::InsertEventAt(int index, std::unique_ptr<AnimationEvent> event)
{
    if (!event) return nullptr;
    // An index out of range, including one equal to the count, appends instead of failing.
    if (index < 0 || index >= EventCount()) return AppendEvent(std::move(event));
    return m_events.insert(m_events.begin() + index, std::move(event))->get();
}

// Hands the event to the caller, or null if the group does not hold it. The start type is read
// before the removal because the repair needs to know how the removed event began.
std::unique_ptr<AnimationEvent> AnimationGroup::DetachEvent(AnimationEvent* event)
{
    const int index = IndexOf(event);
    if (index < 0) return nullptr;
    const bool afterPrevious = event->startType == 1;
    std::unique_ptr<AnimationEvent> detached = std::move(m_events[size_t(index)]);
    m_events.erase(m_events.begin() + index);
    RepairAfterRemoval(index, afterPrevious);
    return detached;
}

// Replaces the events with deep copies and takes over the trigger. Begin times are copied as they
// stand, not worked out again.
void AnimationGroup::CopyFrom(const AnimationGroup& other)
{
    if (this == &other) return;
    DeleteAllEvents();
    triggerKind = other.triggerKind;
    triggerShape = other.triggerShape;
    for (const std::unique_ptr<AnimationEvent>& event : other.m_events)
        m_events.push_back(std::make_unique<AnimationEvent>(*event));
}

// Expects the event to be out of the list already, so position now names the event that followed
// it. Re-timing is needed when either of the two starts after its predecessor, because the
// predecessor has changed.
void AnimationGroup::RepairAfterRemoval(int position, bool removedAfterPrevious)
{
    if (position < EventCount() && (removedAfterPrevious || m_events[size_t(position)]->startType == 1))
        Propagate(position);
    // A click group whose new first event does not wait for a click turns automatic.
    if (position == 0 && triggerKind == kOnClick && !m_events.empty() && m_events.front()->startType != 0)
        triggerKind = kAutomatic;
}

int AnimationGroup::RemoveEvent(AnimationEvent* event)
{
    const int index = IndexOf(event);
    if (index < 0) return 0;
    // Must be read before the erase, which destroys the event and leaves the caller's pointer
    // dangling.
    const bool afterPrevious = event->startType == 1;
    m_events.erase(m_events.begin() + index);
    RepairAfterRemoval(index, afterPrevious);
    return 1;
}

// Removes the other events with the same shape and the given build key. The event passed in is
// kept and need not belong to this group.
bool AnimationGroup::RemoveSiblingEvents(const AnimationEvent* event, int buildIndex)
{
    if (!event) return false;
    bool removed = false;
    for (int i = 0; i < EventCount();) {
        AnimationEvent* other = m_events[size_t(i)].get();
        if (other != event && other->shapeId == event->shapeId &&
            other->property.GetBuildKey() == buildIndex) {
            // The next event slides into slot i, so the index moves on only when nothing was
            // removed.
            RemoveEvent(other);
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

bool AnimationGroup::RemoveShapeEvents(int shapeId)
{
    // The trigger is dropped before the events so that the repair after a removal sees a click
    // group and can still turn it automatic. The result reports removed events only, not a changed
    // trigger.
    if (triggerKind == kShapeTrigger && triggerShape == shapeId) {
        triggerKind = kOnClick;
        triggerShape = 0;
    }
    bool removed = false;
    for (int i = 0; i < EventCount();) {
        if (m_events[size_t(i)]->shapeId == shapeId) {
            RemoveEvent(m_events[size_t(i)].get());
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

bool AnimationGroup::RemoveUnknownAnimations()
{
    const IAnimationIdQuery* query = GetAnimationIdQuery();
    // Without a query no animation can be judged, so all events stay.
    if (!query) {
        QelReportMissingService("animation id query");
        return false;
    }
    bool removed = false;
    for (int i = 0; i < EventCount();) {
        if (!query->IsKnownAnimation(m_events[size_t(i)]->animationId)) {
            RemoveEvent(m_events[size_t(i)].get());
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

void AnimationGroup::MoveEventsTo(AnimationGroup& other)
{
    // Appending to the list being walked would invalidate the loop's iterators.
    if (&other == this) return;
    for (std::unique_ptr<AnimationEvent>& event : m_events)
        other.m_events.push_back(std::move(event));
    // The moved-from entries are null and must not stay in the list. Events keep their addresses,
    // but neither group is re-timed here.
    m_events.clear();
}

void AnimationGroup::DeleteAllEvents()
{
    // The list is empty before the events go.
    std::vector<std::unique_ptr<AnimationEvent>> events;
    events.swap(m_events);
}

int AnimationGroup::SetEventDuration(AnimationEvent* event, int duration)
{
    const int index = IndexOf(event);
    if (index < 0) return 0;
    event->duration = duration;
    // Null for the last event, whose length no later event depends on.
    AnimationEvent* next = EventAt(index + 1);
    if (next && next->startType == 1) Propagate(index + 1);
    return 1;
}

AnimationEvent* AnimationGroup::FindEventOfShape(int shapeId) const
{
    for (const std::unique_ptr<AnimationEvent>& event : m_events)
        if (event->shapeId == shapeId) return event.get();
    return nullptr;
}

AnimationEvent* AnimationGroup::FindBuildEvent(int shapeId, int buildIndex) const
{
    for (const std::unique_ptr<AnimationEvent>& event : m_events)
        if (event->shapeId == shapeId && event->property.GetBuildKey() == buildIndex) return event.get();
    return nullptr;
}

// Mode 3 takes the first match in list order; other modes take the lowest paragraph index, and the
// earlier event on a tie. With paragraphs 2, 0, 0, mode 3 gives the first event and the others
// give the second.
AnimationEvent* AnimationGroup::FindLeadBuildEvent(int shapeId, int buildIndex, int mode) const
{
    AnimationEvent* lead = nullptr;
    for (const std::unique_ptr<AnimationEvent>& event : m_events) {
        if (event->shapeId != shapeId || event->property.GetBuildKey() != buildIndex) continue;
        if (mode == 3) return event.get();
        if (!lead || event->property.GetParagraphIndex() < lead->property.GetParagraphIndex())
            lead = event.get();
    }
    return lead;
}

// Gives the time an event's delay is counted from. The first event, and one not in the group,
// count from 0. It reads the begin times of earlier events, so those must be up to date.
int AnimationGroup::ReferenceTime(const AnimationEvent* event) const
{
    const int index = IndexOf(event);
    if (index <= 0) return 0;
    // The latest end among the events back to the nearest one that starts on
    // its own (on a click or after its predecessor); when the walk reaches
    // the first event, every event before counts.
    unsigned latestEnd = 0;
    // The event that stops the walk is counted too. If A starts on a click and ends at 500, and B
    // starts with A and ends at 900, an event after B gets 900.
    for (int i = index - 1; i >= 0; --i) {
        const AnimationEvent* before = m_events[size_t(i)].get();
        latestEnd = std::max(latestEnd, before->End());
        if (before->startType == 0 || before->startType == 1) break;
    }
    if (event->startType == 1) return static_cast<int>(latestEnd);
    // Starting with the event before: from that event's own start, without
    // its delay.
    const AnimationEvent* before = m_events[size_t(index - 1)].get();
    // A previous event that begins at 700 with a delay of 200 gives 500.
    return static_cast<int>(static_cast<unsigned>(before->begin) - static_cast<unsigned>(before->delay));
}

// Works from first to last because each time rests on the ones before. The switch passes over
// skip, but a Propagate call made for an earlier event can still set its begin.
void AnimationGroup::Recompute(const AnimationEvent* skip)
{
    const int count = EventCount();
    unsigned runningEnd = 0;
    bool propagate = true;
    for (int i = 0; i < count; ++i) {
        AnimationEvent* event = m_events[size_t(i)].get();
        if (i == 0 && triggerKind == kOnClick && event->startType != 0) triggerKind = kAutomatic;
        if (event != skip) {
            switch (event->startType) {
            case 0:
                event->begin = event->delay;
                break;
            case 1:
                // Counts from the latest end of all earlier events in the group, not just the one
                // before: ends of 900 and 600 with a delay of 100 give 1000.
                event->begin = AnimationRecordsImpl::AddTimes(event->delay, runningEnd);
                break;
            case 2:
                event->begin =
                    AnimationRecordsImpl::AddTimes(event->delay, static_cast<unsigned>(ReferenceTime(event)));
                break;
            default:
                // An unknown start type keeps its begin and stops the Propagate calls for the rest
                // of the loop; later events are still timed by the switch.
                propagate = false;
                break;
            }
        }
        // This re-times the whole tail, including events that start on a click. Their begin goes
        // back to the plain delay when the loop reaches them.
        if (propagate && i + 1 < count) Propagate(i + 1);
        runningEnd = i == 0 ? event->End() : std::max(runningEnd, event->End());
    }
}

// Re-times the events from position to the end, in order, since each reference time reads earlier
// begins. Position 0 has no event before it, so nothing is done, and the result is 1 in either
// case.
int AnimationGroup::Propagate(int position)
{
    if (position <= 0 || position >= EventCount()) return 1;
    // Stays fixed through the loop as the end of the event just before position.
    const long long previousEnd = m_events[size_t(position - 1)]->End();
    bool pushed = false;
    for (int i = position; i < EventCount(); ++i) {
        AnimationEvent* event = m_events[size_t(i)].get();
        const int reference = ReferenceTime(event);
        if (event->startType == 1 || pushed) {
            // Here begin is the delay plus the larger of previousEnd and reference. Say the event
            // before ends at 500, B follows it with delay 100 and C starts with B with delay 50: B
            // begins at 600, C's reference is 600 - 100 = 500, and C begins at 550.
            pushed = previousEnd >= static_cast<long long>(reference);
            event->begin = pushed ? AnimationRecordsImpl::AddTimes(event->delay, unsigned(previousEnd))
                                  : AnimationRecordsImpl::AddTimes(event->delay, unsigned(reference));
        } else {
            event->begin = AnimationRecordsImpl::AddTimes(event->delay, unsigned(reference));
        }
    }
    return 1;
}

// ---- CAnimationTimelineShapeGroups

void CAnimationTimelineShapeGroups::Advance(int shapeId)
{
    // A shape without a cursor starts at 0, its first group; only a later call moves it on. There
    // is no upper limit here: past the last group, CurrentGroup gives null.
    auto it = m_cursors.find(shapeId);
    if (it == m_cursors.end())
        m_cursors.emplace(shapeId, 0);
    else
        ++it->second;
}

void CAnimationTimelineShapeGroups::Rewind(int shapeId)
{
    m_cursors[shapeId] = 0;
}

AnimationGroup* CAnimationTimelineShapeGroups::CurrentGroup(int shapeId)
{
    // Creates a cursor at 0 if there is none and leaves an existing one alone. After this call the
    // next Advance therefore moves to 1.
    const int cursor = m_cursors.emplace(shapeId, 0).first->second;
    return TriggerGroupAt(shapeId, cursor);
}

int CAnimationTimelineShapeGroups::TriggerGroupCount(int shapeId) const
{
    int count = 0;
    if (m_timeline)
        for (int i = 0; i < m_timeline->GroupCount(); ++i) {
            const AnimationGroup* group = m_timeline->GroupAt(i);
            if (group->triggerKind == AnimationGroup::kShapeTrigger && group->triggerShape == shapeId)
                ++count;
        }
    return count;
}

// Finds the n-th group, from 0, that this shape triggers, in timeline order.
AnimationGroup* CAnimationTimelineShapeGroups::TriggerGroupAt(int shapeId, int n) const
{
    if (!m_timeline || n < 0) return nullptr;
    for (int i = 0; i < m_timeline->GroupCount(); ++i) {
        AnimationGroup* group = m_timeline->GroupAt(i);
        // The countdown comes last in the test, so it runs only for matching groups. For shape 7
        // and n = 1, with trigger shapes 7, 9, 7, the third group is returned.
        if (group->triggerKind == AnimationGroup::kShapeTrigger && group->triggerShape == shapeId && n-- == 0)
            return group;
    }
    return nullptr;
}

int CAnimationTimelineShapeGroups::CursorOf(int shapeId) const
{
    const auto it = m_cursors.find(shapeId);
    // The -1 tells a shape without a cursor from one at its first group, and asking does not
    // create a cursor.
    return it == m_cursors.end() ? -1 : it->second;
}

// ---- AnimationTimeline

AnimationTimeline::AnimationTimeline() = default;

// Takes over what Assign copies; the play positions, shape cursors and backup of the other
// timeline are not carried over.
AnimationTimeline::AnimationTimeline(const AnimationTimeline& other) : AnimationTimeline()
{
    Assign(other);
}

AnimationTimeline::~AnimationTimeline()
{
    ClearGroups();
    m_buildList.clear();
    m_backupList.clear();
    m_backupBuildList.clear();
}

std::unique_ptr<IZorSlideTimeline> AnimationTimeline::Clone() const
{
    return std::make_unique<AnimationTimeline>(*this);
}

AnimationGroup* AnimationTimeline::GroupAt(int index) const
{
    return index >= 0 && index < GroupCount() ? m_groups[size_t(index)].get() : nullptr;
}

AnimationGroup* AnimationTimeline::AddGroup()
{
    m_groups.push_back(std::make_unique<AnimationGroup>());
    return m_groups.back().get();
}

AnimationGroup* AnimationTimeline::InsertGroupAt(int index)
{
    // An index out of range appends, which lets InsertGroupAfter pass index + 1 for the last
    // group.
    if (index < 0 || index >= GroupCount()) return AddGroup();
    return m_groups.insert(m_groups.begin() + index, std::make_unique<AnimationGroup>())->get();
}

AnimationGroup* AnimationTimeline::InsertGroupAfter(const AnimationGroup* group)
{
    const int index = IndexOf(group);
    return index < 0 ? nullptr : InsertGroupAt(index + 1);
}

int AnimationTimeline::IndexOf(const AnimationGroup* group) const
{
    if (!group) return -1;
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == group) return static_cast<int>(i);
    return -1;
}

// Destroys the group with its events, so pointers to them must be dropped. MergeWithPrevious moves
// the events out first.
int AnimationTimeline::RemoveGroup(AnimationGroup* group)
{
    const int index = IndexOf(group);
    if (index < 0) return 0;
    m_groups.erase(m_groups.begin() + index);
    return 1;
}

AnimationGroup* AnimationTimeline::FirstAutoGroup() const
{
    for (const auto& group : m_groups)
        if (group->triggerKind == AnimationGroup::kAutomatic) return group.get();
    return nullptr;
}

// Finds the nearest earlier group that no shape triggers, so an automatic group counts too. For an
// unknown group the loop does not run and the result is null.
AnimationGroup* AnimationTimeline::PreviousClickGroup(const AnimationGroup* group) const
{
    for (int i = IndexOf(group) - 1; i >= 0; --i)
        if (m_groups[size_t(i)]->triggerKind != AnimationGroup::kShapeTrigger)
            return m_groups[size_t(i)].get();
    return nullptr;
}

AnimationGroup* AnimationTimeline::PreviousTriggerGroup(const AnimationGroup* group, int shapeId) const
{
    for (int i = IndexOf(group) - 1; i >= 0; --i) {
        const AnimationGroup* before = m_groups[size_t(i)].get();
        if (before->triggerKind == AnimationGroup::kShapeTrigger && before->triggerShape == shapeId)
            return m_groups[size_t(i)].get();
    }
    return nullptr;
}

// A shape-triggered group joins only an earlier group of the same shape; other groups join the
// nearest one without a shape trigger. On success the group passed in is destroyed, so callers go
// on with the result, whose times are not yet recomputed. Null means nothing was changed.
AnimationGroup* AnimationTimeline::MergeWithPrevious(AnimationGroup* group)
{
    if (IndexOf(group) < 0) return nullptr;
    AnimationGroup* target = group->triggerKind == AnimationGroup::kShapeTrigger
                                 ? PreviousTriggerGroup(group, group->triggerShape)
                                 : PreviousClickGroup(group);
    if (!target) return nullptr;
    group->MoveEventsTo(*target);
    RemoveGroup(group);
    return target;
}

// Makes the event start with the one before it and returns the group that now holds it, or null if
// there was nothing to change.
AnimationGroup* AnimationTimeline::MakeWithPrevious(AnimationEvent* event, AnimationGroup* group)
{
    if (!event || !group || event->startType == 2) return nullptr;
    const int was = event->startType;
    event->startType = 2;
    if (was == 1) {
        // Taking over the delay makes both begin together: if the event before begins at 700 with
        // delay 200, the reference is 500 and this event also begins at 700.
        if (const AnimationEvent* before = group->PreviousEvent(event)) event->delay = before->delay;
        event->begin =
            AnimationRecordsImpl::AddTimes(event->delay, static_cast<unsigned>(group->ReferenceTime(event)));
        group->Recompute(event);
        return group;
    }
    if (was == 0) {
        // Without its click the group has no start of its own, so all its events join the previous
        // group. After a merge, group is destroyed and must not be used.
        if (AnimationGroup* merged = MergeWithPrevious(group)) {
            merged->Recompute();
            return merged;
        }
        // The first group now starts by itself; a group started by its
        // trigger shape keeps its trigger.
        if (group->triggerKind != AnimationGroup::kShapeTrigger)
            group->triggerKind = AnimationGroup::kAutomatic;
    }
    group->Recompute();
    return group;
}

bool AnimationTimeline::RemoveSiblingEvents(const AnimationEvent* event, int buildIndex)
{
    bool removed = false;
    // The |= still calls the method on each group after one has reported a removal; a
    // short-circuiting || would stop there.
    for (const auto& group : m_groups)
        removed |= group->RemoveSiblingEvents(event, buildIndex);
    std::erase_if(m_groups, [](const auto& group) { return group->EventCount() == 0; });
    return removed;
}

// Removes the shape's events and then the groups left empty. The shape's build entries stay in the
// list until PurgeBuildEntries runs.
bool AnimationTimeline::RemoveShape(int shapeId)
{
    bool removed = false;
    for (const auto& group : m_groups)
        removed |= group->RemoveShapeEvents(shapeId);
    std::erase_if(m_groups, [](const auto& group) { return group->EventCount() == 0; });
    return removed;
}

bool AnimationTimeline::RemoveUnknownAnimations()
{
    bool removed = false;
    for (const auto& group : m_groups)
        removed |= group->RemoveUnknownAnimations();
    // Groups without events go even if no event was removed, so false does not mean the group list
    // is unchanged.
    std::erase_if(m_groups, [](const auto& group) { return group->EventCount() == 0; });
    return removed;
}

// Times count from the start of a group, so no group depends on another here.
void AnimationTimeline::RecomputeAll()
{
    for (const auto& group : m_groups)
        group->Recompute();
}

AnimationEvent* AnimationTimeline::FindEventOfShape(int shapeId) const
{
    for (const auto& group : m_groups)
        if (AnimationEvent* event = group->FindEventOfShape(shapeId)) return event;
    return nullptr;
}

AnimationEvent* AnimationTimeline::FindBuildEvent(int shapeId, int buildIndex) const
{
    for (const auto& group : m_groups)
        if (AnimationEvent* event = group->FindBuildEvent(shapeId, buildIndex)) return event;
    return nullptr;
}

AnimationGroup* AnimationTimeline::FindBuildGroup(int shapeId, int buildIndex) const
{
    for (const auto& group : m_groups)
        if (group->FindBuildEvent(shapeId, buildIndex)) return group.get();
    return nullptr;
}

// Stops at the first group with a match; a lower paragraph index in a later group is not looked
// for.
AnimationEvent* AnimationTimeline::FindLeadBuildEvent(int shapeId, int buildIndex, int mode) const
{
    for (const auto& group : m_groups)
        if (AnimationEvent* event = group->FindLeadBuildEvent(shapeId, buildIndex, mode)) return event;
    return nullptr;
}

AnimationGroup* AnimationTimeline::FindLeadBuildGroup(int shapeId, int buildIndex, int mode) const
{
    for (const auto& group : m_groups)
        if (group->FindLeadBuildEvent(shapeId, buildIndex, mode)) return group.get();
    return nullptr;
}

// Appends deep copies in play order to whatever the list holds. Triggers belong to the groups and
// are not part of the copy.
void AnimationTimeline::CopyEvents(std::vector<std::unique_ptr<AnimationEvent>>& list) const
{
    for (const auto& group : m_groups)
        for (int i = 0; i < group->EventCount(); ++i)
            list.push_back(std::make_unique<AnimationEvent>(*group->EventAt(i)));
}

// Replaces all groups, so their earlier trigger settings are lost. A new group opens at the first
// event and at each start type 0: types 2, 1, 0, 2 give the groups 2, 1 and 0, 2.
void AnimationTimeline::RebuildFromEvents(std::vector<std::unique_ptr<AnimationEvent>> list)
{
    m_groups.clear();
    AnimationGroup* current = nullptr;
    for (std::unique_ptr<AnimationEvent>& event : list) {
        if (!event) continue;
        if (!current || event->startType == 0) current = AddGroup();
        current->AppendEvent(std::move(event));
    }
    RecomputeAll();
}

const ShapeBuildEntry* AnimationTimeline::BuildEntryAt(int index) const
{
    return index >= 0 && index < BuildEntryCount() ? m_buildList[size_t(index)].get() : nullptr;
}

// Adds an entry with a build index not yet used for the shape. With keep at 0, entries without an
// event are purged first, which frees their numbers but also destroys entries whose event is not
// set up yet.
ShapeBuildEntry* AnimationTimeline::NewBuildEntry(int shapeId, int keep)
{
    if (!keep) PurgeBuildEntries();
    std::vector<int> taken;
    for (const auto& entry : m_buildList)
        if (entry->shapeId == shapeId) taken.push_back(entry->buildIndex);
    int index = 0;
    if (!taken.empty()) {
        const int largest = *std::max_element(taken.begin(), taken.end());
        index = largest < INT_MAX ? largest + 1 : largest;
        // The search for a gap starts at 1, so a shape's first entry gets 0 and later ones fill
        // holes or go past the largest. Taken 0, 1, 3 gives 2; taken 0, 1, 2 gives 3.
        for (int i = 1; i < largest; ++i)
            if (std::find(taken.begin(), taken.end(), i) == taken.end()) {
                index = i;
                break;
            }
    }
    auto entry = std::make_unique<ShapeBuildEntry>();
    entry->shapeId = shapeId;
    entry->buildIndex = index;
    m_buildList.push_back(std::move(entry));
    return m_buildList.back().get();
}

// Covers all shapes: an entry stays only while some event has its shape and build key.
void AnimationTimeline::PurgeBuildEntries()
{
    std::erase_if(m_buildList,
                  [this](const auto& entry) { return !FindBuildEvent(entry->shapeId, entry->buildIndex); });
}

ShapeBuildEntry* AnimationTimeline::FindShapeEntry(int shapeId, int buildIndex) const
{
    for (const auto& entry : m_buildList)
        if (entry->shapeId == shapeId && entry->buildIndex == buildIndex) return entry.get();
    return nullptr;
}

ShapeBuildEntry* AnimationTimeline::FindFirstShapeEntry(int shapeId) const
{
    for (const auto& entry : m_buildList)
        if (entry->shapeId == shapeId) return entry.get();
    return nullptr;
}

int AnimationTimeline::RemoveShapeEntry(int shapeId, int buildIndex)
{
    for (auto it = m_buildList.begin(); it != m_buildList.end(); ++it)
        if ((*it)->shapeId == shapeId && (*it)->buildIndex == buildIndex) {
            m_buildList.erase(it);
            return 1;
        }
    return 0;
}

void AnimationTimeline::CopyShapeEntries(const AnimationTimeline& other)
{
    // CopyEntryList clears its target first, so copying a timeline onto itself would empty the
    // list.
    if (&other != this) AnimationRecordsImpl::CopyEntryList(other.m_buildList, m_buildList);
}

int AnimationTimeline::AssignBuildIndices(int shapeId)
{
    if (m_groups.empty()) return 0;
    for (const auto& group : m_groups)
        for (int i = 0; i < group->EventCount(); ++i) {
            AnimationEvent* event = group->EventAt(i);
            if (event->shapeId != shapeId) continue;
            // Each call purges entries that no event matches, so the new number is stored on its
            // event before the next entry is made.
            event->property.buildIndex = NewBuildEntry(shapeId, 0)->buildIndex;
            event->property.unitDuration = 1000;
        }
    // Also the result when the shape has no events; 0 is given only for a timeline without groups.
    return 1;
}

// Moves playPosition to the next group that is not started by a shape, but not past it. Repeated
// calls give the same group until the caller advances the position; null means the end. The single
// preview copy is dropped as well.
AnimationGroup* AnimationTimeline::NextMainGroup()
{
    m_previewGroup.reset();
    while (playPosition < m_groups.size() &&
           m_groups[playPosition]->triggerKind == AnimationGroup::kShapeTrigger)
        ++playPosition;
    return playPosition < m_groups.size() ? m_groups[playPosition].get() : nullptr;
}

// Does for the preview list and previewPosition what NextMainGroup does for the main groups.
AnimationGroup* AnimationTimeline::NextPreviewGroup()
{
    m_previewGroup.reset();
    while (previewPosition < m_previewList.size() &&
           m_previewList[previewPosition]->triggerKind == AnimationGroup::kShapeTrigger)
        ++previewPosition;
    return previewPosition < m_previewList.size() ? m_previewList[previewPosition].get() : nullptr;
}

AnimationGroup* AnimationTimeline::PreviewGroupAt(int index) const
{
    return index >= 0 && index < PreviewGroupCount() ? m_previewList[size_t(index)].get() : nullptr;
}

AnimationGroup* AnimationTimeline::AddPreviewGroup()
{
    m_previewList.push_back(std::make_unique<AnimationGroup>());
    return m_previewList.back().get();
}

void AnimationTimeline::SetPreviewGroup(const AnimationGroup* group)
{
    // Also guards the copy: if the current preview group were passed in, the reset below would
    // destroy it before it is read.
    if (group == m_previewGroup.get()) return;
    m_previewGroup.reset();
    if (!group) return;
    m_previewGroup = AnimationRecordsImpl::CopyGroup(*group);
    // Only the copy changes, so a shape-triggered or automatic group can be previewed as a click
    // group while the original keeps its trigger.
    m_previewGroup->triggerKind = AnimationGroup::kOnClick;
    m_previewGroup->triggerShape = 0;
}

void AnimationTimeline::ClearPreviewList()
{
    m_previewList.clear();
    // The position indexes the list, so both are reset together.
    previewPosition = 0;
}

// Replaces groups, build entries and preview groups with deep copies. An empty preview group is
// not taken over; null is passed instead, which clears the one here. Play positions, shape cursors
// and the backup stay as they are.
void AnimationTimeline::Assign(const AnimationTimeline& other)
{
    if (&other == this) return;
    m_groups.clear();
    m_buildList.clear();
    AnimationRecordsImpl::CopyGroupList(other.m_groups, m_groups);
    AnimationRecordsImpl::CopyEntryList(other.m_buildList, m_buildList);
    // The copy replaces the preview state too, so that assigning twice does
    // not pile up preview groups.
    SetPreviewGroup(other.m_previewGroup && other.m_previewGroup->EventCount() > 0
                        ? other.m_previewGroup.get()
                        : nullptr);
    m_previewList.clear();
    AnimationRecordsImpl::CopyGroupList(other.m_previewList, m_previewList);
}

// Keeps one backup: saving again replaces it. The copies are deep, so later edits to the groups do
// not reach them.
void AnimationTimeline::SaveBackup()
{
    m_backupList.clear();
    AnimationRecordsImpl::CopyGroupList(m_groups, m_backupList);
    AnimationRecordsImpl::CopyEntryList(m_buildList, m_backupBuildList);
}

int AnimationTimeline::RestoreBackup()
{
    // An empty group list counts as no backup, and the timeline is then left alone.
    if (m_backupList.empty()) return 0;
    m_groups.clear();
    AnimationRecordsImpl::CopyGroupList(m_backupList, m_groups);
    AnimationRecordsImpl::CopyEntryList(m_backupBuildList, m_buildList);
    // The backup is used up, so a second call returns 0 until SaveBackup runs again. Pointers to
    // the groups and events from before the restore are no longer good.
    m_backupList.clear();
    m_backupBuildList.clear();
    return 1;
}

// The shape cursors go with the groups because they count along them. Build entries and the backup
// stay, so the destructor clears those itself.
void AnimationTimeline::ClearGroups()
{
    m_groups.clear();
    m_shapeGroups.Clear();
    m_previewGroup.reset();
    m_previewList.clear();
}

} // namespace Stsa

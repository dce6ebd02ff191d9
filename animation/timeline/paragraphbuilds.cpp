#include "animation/timeline/paragraphbuilds.h"

#include "document/pages/animationrecords.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace ZorParagraphBuilds {

namespace {

using Stsa::AnimationEvent;
using Stsa::AnimationGroup;
using Stsa::AnimationTimeline;

// The group of the main list that holds the event.
AnimationGroup* GroupOf(const AnimationTimeline& timeline, const AnimationEvent* event)
{
    for (int g = 0; g < timeline.GroupCount(); ++g)
        if (AnimationGroup* group = timeline.GroupAt(g); group && group->IndexOf(event) >= 0) return group;
    return nullptr;
}

// The paragraph events of one build of the shape, in the order they play.
std::vector<AnimationEvent*> BuildEvents(const AnimationTimeline& timeline, int shapeId, int buildIndex)
{
    std::vector<AnimationEvent*> events;
    for (int g = 0; g < timeline.GroupCount(); ++g) {
        const AnimationGroup* group = timeline.GroupAt(g);
        for (int i = 0; group && i < group->EventCount(); ++i) {
            AnimationEvent* event = group->EventAt(i);
            if (event->shapeId == shapeId && event->property.buildIndex == buildIndex &&
                event->property.paragraphIndex >= 0)
                events.push_back(event);
        }
    }
    return events;
}

// A group whose first event starts on a click plays on a click (a shape's
// trigger stays), one whose first event follows another plays by itself.
void SettleTrigger(AnimationGroup& group)
{
    if (group.triggerKind == AnimationGroup::kShapeTrigger || group.EventCount() == 0) return;
    group.triggerKind = group.FirstEvent()->startType == kStartOnClick ? AnimationGroup::kOnClick
                                                                       : AnimationGroup::kAutomatic;
}

// Deletes the event; a click the event opened stays with the event after it.
void RemoveEvent(AnimationTimeline& timeline, AnimationEvent* event)
{
    AnimationGroup* group = GroupOf(timeline, event);
    if (!group) return;
    const bool opensClick = group->IndexOf(event) == 0 && event->startType == kStartOnClick;
    group->RemoveEvent(event);
    if (group->EventCount() == 0) {
        timeline.RemoveGroup(group);
        return;
    }
    if (opensClick) group->FirstEvent()->startType = kStartOnClick;
    SettleTrigger(*group);
}

// The event and those after it in its group move to a new click group
// right after it.
void OpenOwnClick(AnimationTimeline& timeline, AnimationEvent* event)
{
    AnimationGroup* group = GroupOf(timeline, event);
    if (!group) return;
    event->startType = kStartOnClick;
    if (group->IndexOf(event) == 0) {
        SettleTrigger(*group);
        return;
    }
    AnimationGroup* added = timeline.InsertGroupAfter(group);
    if (!added) return;
    // Everything from the event on, in order.
    const int from = group->IndexOf(event);
    while (group->EventCount() > from)
        added->AppendEvent(group->DetachEvent(group->EventAt(from)));
    SettleTrigger(*added);
}

// The event and those after it in its group move to a new group right after
// it, which the event starts as startType says.
void OpenOwnGroup(AnimationTimeline& timeline, AnimationEvent* event, int startType)
{
    OpenOwnClick(timeline, event);
    event->startType = startType;
    if (AnimationGroup* group = GroupOf(timeline, event)) SettleTrigger(*group);
}

// How a regenerated paragraph above the build level starts its group when
// the request's numbers differ: after the previous event, or with it for an
// effect with options that lasts until it is stopped.
int OwnGroupStart(const AnimationEvent& event)
{
    const Stsa::IAnimationIdQuery* query = Stsa::GetAnimationIdQuery();
    const bool options = query && query->HasOptions(event.animationId);
    return options && (event.property.IsDurationMode1() || event.property.IsDurationMode2())
               ? kStartWithPrevious
               : kStartAfterPrevious;
}

// The event follows the one before it: when it opened a click group, that
// group joins the click before it.
void FollowPrevious(AnimationTimeline& timeline, AnimationEvent* event, int startType)
{
    AnimationGroup* group = GroupOf(timeline, event);
    if (!group) return;
    const bool opensGroup = group->IndexOf(event) == 0;
    event->startType = startType;
    if (opensGroup && !timeline.MergeWithPrevious(group)) SettleTrigger(*group);
}

struct ParagraphShape
{
    int start = 0;
    int length = 0;
    int level = 0;
};

std::vector<ParagraphShape> ParagraphsOf(const CZorTextDocument& document)
{
    std::vector<ParagraphShape> out;
    for (int i = 0; i < document.ParagraphCount(); ++i) {
        const CZorTextParagraph* paragraph = document.ParagraphAt(i);
        if (!paragraph) break;
        out.push_back({int(paragraph->GetStart()), int(paragraph->GetLength()), int(paragraph->GetLevel())});
    }
    return out;
}

// The first character of every paragraph of a text's characters.
std::vector<int> ParagraphStarts(const std::u16string& characters)
{
    std::vector<int> starts{0};
    for (size_t i = 0; i + 1 < characters.size(); ++i)
        if (characters[i] == ZorParagraphMark) starts.push_back(int(i + 1));
    return starts;
}

// Where a character before the change stands after it; one that was
// removed stands where the change begins.
int MapOffset(int offset, const TextChange& change)
{
    if (offset < change.offset) return offset;
    if (offset >= change.offset + change.removed) return offset + change.inserted - change.removed;
    return change.offset;
}

// Whether the event plays with the step of its shape's background that
// opens its click.
bool FollowsBackgroundStep(const AnimationTimeline& timeline, const AnimationEvent& event)
{
    const AnimationGroup* group = GroupOf(timeline, &event);
    const AnimationEvent* first = group && group->IndexOf(&event) == 1 ? group->FirstEvent() : nullptr;
    return first && first->shapeId == event.shapeId &&
           first->property.buildIndex == event.property.buildIndex && first->property.paragraphIndex < 0 &&
           first->duration == 0 && event.startType == kStartWithPrevious;
}

// The background steps a regeneration made in the build's clicks after the
// lead's: the shape's events of the build that animate no paragraph and
// open a click of their own.
void RemoveBackgroundSteps(AnimationTimeline& timeline, const Stsa::ShapeBuildEntry& entry,
                           const AnimationGroup* leadGroup)
{
    std::vector<AnimationEvent*> steps;
    for (int g = 0; g < timeline.GroupCount(); ++g) {
        AnimationGroup* group = timeline.GroupAt(g);
        AnimationEvent* first = group && group != leadGroup ? group->FirstEvent() : nullptr;
        if (first && first->shapeId == entry.shapeId && first->property.buildIndex == entry.buildIndex &&
            first->property.paragraphIndex < 0 && first->duration == 0)
            steps.push_back(first);
    }
    for (AnimationEvent* step : steps)
        RemoveEvent(timeline, step);
}

// After a regeneration: an event in a click other than the lead's starts at
// once and lasts a second; with the shape's background built, each such
// click opens with a step of the background (no paragraph, no time) that
// its first paragraph plays with; without a level and a background the
// lead starts on a click.
bool FinishRegeneratedBuild(AnimationTimeline& timeline, const Stsa::ShapeBuildEntry& entry,
                            AnimationEvent* lead, const AnimationGroup* leadGroup,
                            const std::map<int, AnimationEvent*>& byParagraph)
{
    bool changed = false;
    std::vector<AnimationGroup*> opened;
    for (const auto& [p, event] : byParagraph) {
        AnimationGroup* group = GroupOf(timeline, event);
        if (!group || group == leadGroup) continue;
        if (event->begin != 0 || event->duration != 1000) changed = true;
        event->begin = 0;
        event->duration = 1000;
        if (group->IndexOf(event) == 0) opened.push_back(group);
    }
    if (entry.animBg) {
        for (AnimationGroup* group : opened) {
            auto step = std::make_unique<AnimationEvent>(*lead);
            step->startType = kStartOnClick;
            step->begin = 0;
            step->duration = 0;
            step->property.paragraphIndex = -1;
            step->property.rangeStart = -1;
            step->property.rangeEnd = -1;
            // The step takes the click; a paragraph that started its group
            // otherwise keeps its start.
            if (group->FirstEvent()->startType == kStartOnClick)
                group->FirstEvent()->startType = kStartWithPrevious;
            group->InsertEventAt(0, std::move(step));
            SettleTrigger(*group);
            changed = true;
        }
    } else if (entry.bldLvl == 0 && lead->startType != kStartOnClick) {
        OpenOwnClick(timeline, lead);
        changed = true;
    }
    return changed;
}

// A build that is not by paragraph, made afresh: the shape's paragraph
// events go and the build's first event animates the whole text; a delay
// the event spreads over paragraphs is its base delay again.
int RegenerateWholeBuild(AnimationTimeline& timeline, const Stsa::ShapeBuildEntry& entry)
{
    AnimationEvent* lead = timeline.FindBuildEvent(entry.shapeId, entry.buildIndex);
    if (!lead) return 0;
    bool changed = false;
    for (AnimationEvent* event : BuildEvents(timeline, entry.shapeId, entry.buildIndex))
        if (event != lead) {
            RemoveEvent(timeline, event);
            changed = true;
        }
    Stsa::AnimationEventProperty& bag = lead->property;
    if (bag.paragraphIndex != -1 || bag.rangeStart != 0) changed = true;
    bag.paragraphIndex = -1;
    bag.rangeStart = 0;
    bag.rangeEnd = -1;
    const int delay = lead->delay;
    if (bag.paragraphBaseDelay >= 0 && SetParagraphEventDelay(*lead, 1, 1) && lead->delay != delay)
        changed = true;
    if (changed) timeline.RecomputeAll();
    return changed ? 1 : 0;
}

int KeepBuildInStep(AnimationTimeline& timeline, const Stsa::ShapeBuildEntry& entry, CZorTextObject& text,
                    const std::u16string* before, bool regenerate, StartNumbers numbers)
{
    CZorTextDocument* document = text.GetDocument(0);
    std::vector<AnimationEvent*> events = BuildEvents(timeline, entry.shapeId, entry.buildIndex);
    if (!document || events.empty()) return 0;
    const std::vector<ParagraphShape> paragraphs = ParagraphsOf(*document);
    if (paragraphs.empty()) return 0;
    bool changed = false;

    // The start the deeper paragraphs of the build use.
    const int buildLevel = std::max(entry.bldLvl, 1);
    int deeperStart = kStartAfterPrevious;
    for (size_t i = 1; i < events.size(); ++i)
        if (events[i]->startType != kStartOnClick) {
            deeperStart = events[i]->startType;
            break;
        }

    AnimationEvent* const lead = events.front();
    AnimationGroup* const leadGroup = GroupOf(timeline, lead);
    if (regenerate) {
        for (size_t i = 1; i < events.size(); ++i)
            RemoveEvent(timeline, events[i]);
        changed = events.size() > 1;
        events.erase(events.begin() + 1, events.end());
        // Made afresh, a deeper paragraph plays with the paragraph above it.
        deeperStart = kStartWithPrevious;
        // The background steps of the build's other clicks go too; they
        // are made again below.
        RemoveBackgroundSteps(timeline, entry, leadGroup);
    }

    // Each event follows the text it animated to its paragraph now.
    const std::u16string after = TextCharacters(text);
    const std::vector<int> oldStarts = ParagraphStarts(before ? *before : after);
    const TextChange change = before ? DiffTexts(*before, after) : TextChange();
    std::map<int, AnimationEvent*> byParagraph;
    std::vector<AnimationEvent*> dropped;
    for (AnimationEvent* event : events) {
        const int old = event->property.paragraphIndex;
        int now = -1;
        if (old < int(oldStarts.size()) &&
            !document->ParagraphOfChar(MapOffset(oldStarts[size_t(old)], change), now))
            now = -1;
        if (now >= 0 && now < int(paragraphs.size()) && paragraphs[size_t(now)].length > 0 &&
            !byParagraph.count(now))
            byParagraph[now] = event;
        else
            dropped.push_back(event);
    }
    if (byParagraph.empty()) {
        // The build keeps its first event, on the first paragraph with text.
        int first = 0;
        for (size_t p = 0; p < paragraphs.size(); ++p)
            if (paragraphs[p].length > 0) {
                first = int(p);
                break;
            }
        byParagraph[first] = events.front();
        dropped.erase(std::find(dropped.begin(), dropped.end(), events.front()));
    }
    for (AnimationEvent* event : dropped)
        RemoveEvent(timeline, event);
    changed |= !dropped.empty();

    // A paragraph with text and no event gets a copy of the event before it
    // (before the build's first event: a copy of that, which takes the
    // build's start).
    for (int p = 0; p < int(paragraphs.size()); ++p) {
        if (paragraphs[size_t(p)].length == 0 || byParagraph.count(p)) continue;
        auto next = byParagraph.upper_bound(p);
        AnimationEvent* source = next == byParagraph.begin() ? next->second : std::prev(next)->second;
        AnimationGroup* group = GroupOf(timeline, source);
        if (!group) continue;
        auto made = std::make_unique<AnimationEvent>(*source);
        AnimationEvent* copy = nullptr;
        if (next == byParagraph.begin()) {
            copy = group->InsertEventAt(group->IndexOf(source), std::move(made));
            source->startType = deeperStart;
        } else {
            made->startType = deeperStart;
            copy = group->InsertEventAt(group->IndexOf(source) + 1, std::move(made));
        }
        byParagraph[p] = copy;
        changed = true;
    }

    // Every event names its paragraph as the text has it now, and starts as
    // its paragraph's level asks.
    bool first = true;
    for (const auto& [p, event] : byParagraph) {
        const ParagraphShape& paragraph = paragraphs[size_t(p)];
        Stsa::AnimationEventProperty& bag = event->property;
        const int end = paragraph.start + paragraph.length + 1;
        if (bag.paragraphIndex != p || bag.rangeStart != paragraph.start || bag.rangeEnd != end) {
            bag.paragraphIndex = p;
            bag.rangeStart = paragraph.start;
            bag.rangeEnd = end;
            changed = true;
        }
        if (first) {
            first = false;
            continue;
        }
        const bool ownClick = paragraph.level < buildLevel;
        if (ownClick && regenerate && !numbers.OwnClickOnClick()) {
            OpenOwnGroup(timeline, event, OwnGroupStart(*event));
            changed = true;
        } else if (ownClick && event->startType != kStartOnClick &&
                   !FollowsBackgroundStep(timeline, *event)) {
            OpenOwnClick(timeline, event);
            changed = true;
        } else if (!ownClick && event->startType == kStartOnClick) {
            FollowPrevious(timeline, event, deeperStart == kStartOnClick ? kStartAfterPrevious : deeperStart);
            changed = true;
        }
    }
    if (regenerate) changed |= FinishRegeneratedBuild(timeline, entry, lead, leadGroup, byParagraph);
    // The delays follow the paragraphs' numbers in the build.
    int number = 0;
    for (const auto& [p, event] : byParagraph) {
        const int delay = event->delay;
        if (SetParagraphEventDelay(*event, ++number, int(byParagraph.size())) && event->delay != delay)
            changed = true;
    }
    if (changed) timeline.RecomputeAll();
    return changed ? 1 : 0;
}

} // namespace

int SetParagraphEventDelay(Stsa::AnimationEvent& event, int number, int count)
{
    Stsa::AnimationEventProperty& bag = event.property;
    const int mode = bag.paragraphDelayMode;
    if (mode < 0 || mode > 2 || number < 1 || count < 1) return 0;
    // Without steps every event keeps the delay it has.
    if (mode == 0 && bag.paragraphBaseDelay < 0) return 1;
    // The base is the delay as the file keeps it, an unsigned number.
    if (bag.paragraphBaseDelay < 0) bag.paragraphBaseDelay = (long long)(uint32_t(event.delay));
    const double base = double(bag.paragraphBaseDelay);
    const Stsa::IAnimationIdQuery* query = Stsa::GetAnimationIdQuery();
    const bool seconds = query && query->HasOptions(event.animationId);
    const double steps = mode == 0 ? 0.0 : double(mode == 1 ? number - 1 : count - 1);
    const double step = bag.paragraphDelayStep;
    const double delay = seconds ? base + steps * step * 1000.0 : base + base * step * 0.01 * steps;
    // Truncated toward zero; a delay never leaves what the timeline can
    // count (a wild step from a file gives the longest or no delay).
    const double whole = std::trunc(delay);
    event.delay = !(whole > 0) ? 0 : whole >= double(INT_MAX) ? INT_MAX : int(whole);
    return 1;
}

TextChange DiffTexts(const std::u16string& before, const std::u16string& after)
{
    const size_t shorter = std::min(before.size(), after.size());
    size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return {int(head), int(before.size() - head - tail), int(after.size() - head - tail)};
}

std::u16string TextCharacters(const CZorTextObject& text)
{
    const CZorTextString* string = text.GetString(0);
    std::u16string out;
    if (!string) return out;
    out.reserve(size_t(string->Length()));
    for (int i = 0; i < string->Length(); ++i)
        out += char16_t(string->At(i).GetCode());
    return out;
}

bool HasParagraphBuild(const Stsa::AnimationTimeline& timeline, int shapeId)
{
    for (const auto& entry : timeline.GetBuildList())
        if (entry && entry->shapeId == shapeId && entry->build == kBuildByParagraph &&
            !BuildEvents(timeline, shapeId, entry->buildIndex).empty())
            return true;
    return false;
}

int KeepInStep(Stsa::AnimationTimeline& timeline, int shapeId, CZorTextObject& text,
               const std::u16string* before, bool regenerate, StartNumbers numbers)
{
    if (shapeId < 0) return 0;
    // Copies: an entry of the list may not outlive a change of the timeline.
    std::vector<Stsa::ShapeBuildEntry> entries;
    for (const auto& entry : timeline.GetBuildList())
        if (entry && entry->shapeId == shapeId && (entry->build == kBuildByParagraph || regenerate))
            entries.push_back(*entry);
    int changed = 0;
    for (const Stsa::ShapeBuildEntry& entry : entries)
        changed |= entry.build == kBuildByParagraph
                       ? KeepBuildInStep(timeline, entry, text, before, regenerate, numbers)
                       : RegenerateWholeBuild(timeline, entry);
    return changed;
}

} // namespace ZorParagraphBuilds

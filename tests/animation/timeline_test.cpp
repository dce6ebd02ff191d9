/*
 * Checks how animation events are timed inside groups and how a timeline merges, copies, plays and
 * prunes those groups. Most tests build groups through one helper that sets the start type and
 * delay after the event is added, call Recompute where begin times matter, and compare the times
 * as one comma-joined string. Groups and events are handled as raw pointers that the group or
 * timeline owns, so many checks compare identity to tell a moved object from a copied one. The
 * last test also changes the process-wide animation id query, which it clears again at its end.
 */
#include "animation/engine/shapeanimationcatalog.h"
#include "document/pages/animationrecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using namespace Stsa;

// A motion path that counts its instances.
class CountedPath final : public IPolyPolygon
{
public:
    // Clone builds its result through this constructor, so clones are counted too. The implicit
    // copy constructor would skip the count while the destructor still lowered it.
    explicit CountedPath(int mark) : mark(mark) { ++alive; }
    ~CountedPath() override { --alive; }
    std::unique_ptr<IPolyPolygon> Clone() const override { return std::make_unique<CountedPath>(mark); }
    int IsRelative() const override { return 1; }
    // Puts the mark into y, so a test can tell which path it holds from any point on it, even
    // after cloning.
    int GetPointAtProgress(double p, double* x, double* y) const override
    {
        *x = p;
        *y = mark;
        return 1;
    }
    int mark;
    static int alive;
};
int CountedPath::alive = 0;

// The group owns the event and the returned pointer just refers to it. Start type and delay are
// set after AddEvent, so a caller that reads begin times calls Recompute first. Start types are 0
// on click, 1 after previous and 2 with previous; 43 is an animation id the catalog knows.
AnimationEvent* Add(AnimationGroup& group, int shape, int startType, int delay, int duration)
{
    AnimationEvent* event = group.AddEvent(shape, 43, 0, duration);
    event->startType = startType;
    event->delay = delay;
    return event;
}

// Joins the begin times in event order, such as "0,1200,1100", so one comparison covers the whole
// group and a failure prints all of them.
std::string Begins(const AnimationGroup& group)
{
    std::string text;
    for (int i = 0; i < group.EventCount(); ++i)
        text += (i ? "," : "") + std::to_string(group.EventAt(i)->begin);
    return text;
}

// The inner scope destroys source and copy before the final instance count, which shows that both
// paths were released.
TEST(AnimationTimeline, BagsAndEventsCopyTheirSettingsButNotTheirRunTimeState)
{
    {
        AnimationEvent source(7, 1000, 250, 800);
        // 300 characters are more than a sound name keeps: the setter cuts the text to the
        // capacity instead of refusing it.
        source.SetSoundName(CQelStringW(std::u16string(300, u's').c_str()));
        EXPECT_EQ(source.soundName.GetLength(), AnimationEvent::kSoundNameCapacity);
        source.repeatCount = 3;
        // The saved values, the resolved id and the current unit are run-time state. The copy must
        // answer -1, -1, 0 and -1 for them, while repeat count, direction and path carry over.
        source.savedBegin = 40;
        source.savedRepeatCount = 2;
        source.resolvedAnimationId = 66;
        source.property.SetDirection(8);
        source.property.SetMotionPath(std::make_unique<CountedPath>(5));
        // 6 is 4 + 2 with the lowest bit clear, which reads back as italic and underlined but not
        // bold.
        source.property.fontStyle = 6;
        source.property.currentUnit = 4;
        // The first number is what the getter returns, the second the value it writes: GetTextUnit
        // returns 1 and gives 2.
        source.property.textUnit = {1, 2};

        AnimationEvent copy(source);
        EXPECT_EQ(copy.shapeId, 7);
        EXPECT_EQ(copy.begin, 250);
        EXPECT_EQ(copy.repeatCount, 3);
        EXPECT_EQ(copy.savedBegin, -1);
        EXPECT_EQ(copy.savedRepeatCount, -1);
        EXPECT_EQ(copy.resolvedAnimationId, 0);
        EXPECT_EQ(copy.property.GetUnitIndex(), -1);
        int value = 0;
        EXPECT_EQ(copy.property.GetDirection(&value), 1);
        EXPECT_EQ(value, 8);
        EXPECT_EQ(copy.property.GetTextUnit(&value), 1);
        EXPECT_EQ(value, 2);
        EXPECT_FALSE(copy.property.IsBold());
        EXPECT_TRUE(copy.property.IsItalic() && copy.property.IsUnderline());
        // The path is the copy's own.
        IPolyPolygon* path = nullptr;
        EXPECT_EQ(copy.property.GetMotionPath(&path), 1);
        ASSERT_NE(path, nullptr);
        double x = 0, y = 0;
        path->GetPointAtProgress(0.5, &x, &y);
        EXPECT_EQ(y, 5);
        // One path belongs to the source and one to the copy; a shared path would leave the count
        // at 1.
        EXPECT_EQ(CountedPath::alive, 2);
    }
    EXPECT_EQ(CountedPath::alive, 0);

    // Defaults a new bag answers.
    AnimationEventProperty bag;
    // Starts at a value no default has, so a getter that left its output untouched would show. A
    // getter that returns 0 for an unset property still writes the default, as GetUnitDelay does
    // with 10.0; the text unit returns 1 even in a new bag.
    int value = -5;
    double delay = 0;
    IPolyPolygon* path = nullptr;
    EXPECT_EQ(bag.GetTextUnit(&value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(bag.GetUnitDelay(&delay), 0);
    EXPECT_EQ(delay, 10.0);
    EXPECT_EQ(bag.GetMediaCommand(&value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(bag.GetMotionPath(&path), 0);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(bag.GetParagraphIndex(), -1);
    EXPECT_EQ(bag.GetSizePercent(), 150.0);
    EXPECT_TRUE(bag.IsDurationMode0());
    EXPECT_TRUE(bag.GetFontName() == CQelStringW(u"퀼로르바탕"));
}

TEST(AnimationTimeline, BeginTimesFollowTheStartTypesAndStayPutOnRecompute)
{
    AnimationGroup group;
    Add(group, 1, 0, 0, 1000);  // on click
    Add(group, 2, 1, 200, 500); // after previous: 200 + 1000
    Add(group, 3, 2, 100, 300); // with previous: 100 + (1200 - 200)
    Add(group, 4, 1, 0, 400);   // after previous: the latest end, 1700
    Add(group, 5, 2, 50, 100);  // with previous: 50 + 1700
    group.Recompute();
    EXPECT_EQ(Begins(group), "0,1200,1100,1700,1750");
    EXPECT_EQ(group.triggerKind, AnimationGroup::kOnClick);
    // Recompute overwrites the begin times it reads. With-previous events take the previous begin
    // less that event's own delay, so a second pass must give the same numbers.
    group.Recompute();
    EXPECT_EQ(Begins(group), "0,1200,1100,1700,1750");

    // A chain of with-previous events from the start of the group: the group
    // starts by itself and the delays do not pile up on every recompute.
    AnimationGroup chain;
    // With no event before it, a with-previous event starts at its own delay, here 0. The third
    // then begins at 100 + 800, the later of the ends 500 and 800.
    Add(chain, 1, 2, 0, 500);
    Add(chain, 2, 2, 300, 500);
    Add(chain, 3, 1, 100, 200);
    for (int i = 0; i < 3; ++i) {
        chain.Recompute();
        EXPECT_EQ(Begins(chain), "0,300,900");
    }
    EXPECT_EQ(chain.triggerKind, AnimationGroup::kAutomatic);

    // A shape-triggered group keeps its trigger.
    AnimationGroup triggered;
    triggered.SetShapeTrigger(9);
    // An after-previous first event would make an ordinary group automatic; the shape trigger
    // takes precedence over that.
    Add(triggered, 1, 1, 0, 500);
    triggered.Recompute();
    EXPECT_EQ(triggered.triggerKind, AnimationGroup::kShapeTrigger);
    EXPECT_EQ(triggered.triggerShape, 9);
}

TEST(AnimationTimeline, RemovingAndRetimingEventsMovesTheLaterOnes)
{
    AnimationGroup group;
    Add(group, 1, 0, 0, 1000);
    AnimationEvent* middle = Add(group, 2, 1, 0, 1000);
    Add(group, 3, 1, 0, 500);
    group.Recompute();
    EXPECT_EQ(Begins(group), "0,1000,2000");
    // RemoveEvent retimes the group itself: without another Recompute the last event moves from
    // 2000 to 1000. An event that is not in the group, or null, gives 0.
    EXPECT_EQ(group.RemoveEvent(middle), 1);
    EXPECT_EQ(Begins(group), "0,1000");
    EXPECT_EQ(group.RemoveEvent(middle), 0);
    EXPECT_EQ(group.RemoveEvent(nullptr), 0);

    // Changing a duration also retimes what follows, so the second event moves from 1000 to 1500.
    // An event from outside the group is refused.
    EXPECT_EQ(group.SetEventDuration(group.FirstEvent(), 1500), 1);
    EXPECT_EQ(Begins(group), "0,1500");
    AnimationEvent stranger;
    EXPECT_EQ(group.SetEventDuration(&stranger, 10), 0);

    // Removing the first event: the next one does not start on a click, so
    // the group starts by itself.
    group.RemoveEvent(group.FirstEvent());
    EXPECT_EQ(group.triggerKind, AnimationGroup::kAutomatic);

    // Through the timeline, a group left without events goes.
    AnimationTimeline timeline;
    Add(*timeline.AddGroup(), 4, 0, 0, 100);
    AnimationGroup* second = timeline.AddGroup();
    Add(*second, 5, 0, 0, 100);
    // The second group both is triggered by shape 4 and holds an event of it. RemoveShape must
    // drop that event and the trigger, leaving a click group with shape 5, and delete the first
    // group, which becomes empty.
    second->SetShapeTrigger(4);
    Add(*second, 4, 1, 0, 100);
    EXPECT_TRUE(timeline.RemoveShape(4));
    ASSERT_EQ(timeline.GroupCount(), 1);
    EXPECT_EQ(timeline.GroupAt(0), second);
    EXPECT_EQ(second->triggerKind, AnimationGroup::kOnClick);
    EXPECT_EQ(second->EventCount(), 1);
    EXPECT_FALSE(timeline.RemoveShape(4));
}

TEST(AnimationTimeline, MakingAnEventStartWithThePreviousOneMergesOrRetimes)
{
    AnimationTimeline timeline;
    AnimationGroup* first = timeline.AddGroup();
    Add(*first, 1, 0, 0, 1000);
    Add(*first, 2, 1, 300, 500);
    first->Recompute();

    // After previous: takes the delay of the event before it (0) and starts
    // with it.
    AnimationEvent* second = first->EventAt(1);
    // The delay of 300 is replaced by the first event's 0, so the begin time drops to 0. The
    // repeated call returns null because the event already starts with the previous one.
    EXPECT_EQ(timeline.MakeWithPrevious(second, first), first);
    EXPECT_EQ(second->startType, 2);
    EXPECT_EQ(second->delay, 0);
    EXPECT_EQ(second->begin, 0);
    EXPECT_EQ(timeline.MakeWithPrevious(second, first), nullptr);

    // On click in a later group: the group goes into the one before.
    AnimationGroup* click = timeline.AddGroup();
    AnimationEvent* clicked = Add(*click, 3, 0, 0, 700);
    // The event object itself moves into the earlier group, so its pointer stays valid, but the
    // emptied group leaves the timeline and its pointer must not be used afterwards.
    EXPECT_EQ(timeline.MakeWithPrevious(clicked, click), first);
    EXPECT_EQ(timeline.GroupCount(), 1);
    EXPECT_EQ(first->EventCount(), 3);
    EXPECT_EQ(first->EventAt(2), clicked);

    // The first group has nothing to merge into: it starts by itself.
    EXPECT_EQ(timeline.MakeWithPrevious(first->FirstEvent(), first), first);
    EXPECT_EQ(first->triggerKind, AnimationGroup::kAutomatic);

    // A trigger group merges only into an earlier group of its trigger
    // shape; without one it keeps its trigger.
    AnimationGroup* trigger = timeline.AddGroup();
    trigger->SetShapeTrigger(8);
    // The earlier group is not triggered by shape 8, so it does not qualify, and the call returns
    // the trigger group unchanged in place.
    EXPECT_EQ(timeline.MakeWithPrevious(Add(*trigger, 4, 0, 0, 100), trigger), trigger);
    EXPECT_EQ(trigger->triggerKind, AnimationGroup::kShapeTrigger);
    AnimationGroup* again = timeline.AddGroup();
    again->SetShapeTrigger(8);
    Add(*again, 5, 0, 0, 100);
    EXPECT_EQ(timeline.MergeWithPrevious(again), trigger);
    EXPECT_EQ(trigger->EventCount(), 2);
    EXPECT_EQ(timeline.GroupCount(), 2);
    // The first group is automatic by now and is still found: this search skips shape-triggered
    // groups rather than asking for the on-click kind.
    EXPECT_EQ(timeline.PreviousClickGroup(trigger), first);
    // MergeWithPrevious returns null when there is no earlier group, whereas MakeWithPrevious
    // returned the group itself.
    EXPECT_EQ(timeline.MergeWithPrevious(first), nullptr);
}

TEST(AnimationTimeline, BuildEntriesTakeTheFirstFreeIndex)
{
    AnimationTimeline timeline;
    AnimationGroup* group = timeline.AddGroup();
    // Leaves a gap at index 2. The matching events matter later, since they keep entries 0, 1 and
    // 3 when unused entries are dropped.
    for (int index : {0, 1, 3}) {
        AnimationEvent* event = Add(*group, 6, 0, 0, 100);
        event->property.buildIndex = index;
        timeline.NewBuildEntry(6, 1)->buildIndex = index;
    }
    EXPECT_EQ(timeline.NewBuildEntry(6, 1)->buildIndex, 2);
    // Indices are counted per shape, so shape 7 starts again at 0.
    EXPECT_EQ(timeline.NewBuildEntry(7, 1)->buildIndex, 0);
    EXPECT_EQ(timeline.NewBuildEntry(7, 1)->buildIndex, 1);
    EXPECT_EQ(timeline.NewBuildEntry(7, 1)->buildIndex, 2);
    // Entries without an event go when an entry is made without keeping.
    EXPECT_EQ(timeline.NewBuildEntry(9, 0)->buildIndex, 0);
    EXPECT_EQ(timeline.FindShapeEntry(7, 0), nullptr);
    EXPECT_EQ(timeline.FindShapeEntry(6, 2), nullptr);
    EXPECT_NE(timeline.FindShapeEntry(6, 3), nullptr);
    EXPECT_EQ(timeline.FindFirstShapeEntry(6)->buildIndex, 0);
    EXPECT_EQ(timeline.RemoveShapeEntry(9, 0), 1);
    EXPECT_EQ(timeline.RemoveShapeEntry(9, 0), 0);
    // A new entry's defaults.
    const ShapeBuildEntry* entry = timeline.FindShapeEntry(6, 1);
    EXPECT_EQ(entry->build, 3);
    EXPECT_EQ(entry->animBg, 1);
    EXPECT_EQ(entry->uiExpand, 1);

    // Every event of a shape gets an entry of its own.
    EXPECT_EQ(timeline.AssignBuildIndices(6), 1);
    std::vector<int> indices;
    for (int i = 0; i < group->EventCount(); ++i) {
        indices.push_back(group->EventAt(i)->property.buildIndex);
        EXPECT_EQ(group->EventAt(i)->property.unitDuration, 1000);
        EXPECT_NE(timeline.FindShapeEntry(6, indices.back()), nullptr);
    }
    EXPECT_EQ(std::set<int>(indices.begin(), indices.end()).size(), 3u);
    EXPECT_EQ(AnimationTimeline().AssignBuildIndices(6), 0);

    // The lead event of a build: the first (mode 3) or the first paragraph.
    AnimationGroup* paragraphs = timeline.AddGroup();
    // Paragraph 0 occurs twice, at positions 1 and 3. Mode 3 takes position 0 whatever its
    // paragraph; mode 1 takes the earlier paragraph 0, at position 1.
    for (int paragraph : {2, 0, 1, 0}) {
        AnimationEvent* event = Add(*paragraphs, 11, 1, 0, 100);
        event->property.buildIndex = 4;
        event->property.paragraphIndex = paragraph;
    }
    EXPECT_EQ(timeline.FindLeadBuildEvent(11, 4, 3), paragraphs->EventAt(0));
    EXPECT_EQ(timeline.FindLeadBuildEvent(11, 4, 1), paragraphs->EventAt(1));
    EXPECT_EQ(timeline.FindLeadBuildGroup(11, 4, 1), paragraphs);
    EXPECT_EQ(timeline.FindBuildGroup(11, 5), nullptr);
    // Keeps the event passed in and removes the other three of the same shape and build index.
    EXPECT_TRUE(timeline.RemoveSiblingEvents(paragraphs->EventAt(1), 4));
    EXPECT_EQ(paragraphs->EventCount(), 1);
}

TEST(AnimationTimeline, PlayPositionsSkipTriggerGroupsAndCursorsStartAtZero)
{
    AnimationTimeline timeline;
    AnimationGroup* a = timeline.AddGroup();
    AnimationGroup* t1 = timeline.AddGroup();
    AnimationGroup* b = timeline.AddGroup();
    AnimationGroup* t2 = timeline.AddGroup();
    for (AnimationGroup* g : {a, t1, b, t2})
        Add(*g, 1, 0, 0, 100);
    t1->SetShapeTrigger(5);
    t2->SetShapeTrigger(5);
    timeline.SetPreviewGroup(a);
    ASSERT_NE(timeline.GetPreviewGroup(), nullptr);

    // Asking for the next main group also clears the preview group. It does not advance, so the
    // caller raises playPosition itself.
    EXPECT_EQ(timeline.NextMainGroup(), a);
    EXPECT_EQ(timeline.GetPreviewGroup(), nullptr);
    // The position counts main groups, not timeline indices: 1 means b, although b is at index 2.
    timeline.playPosition++;
    EXPECT_EQ(timeline.NextMainGroup(), b);
    timeline.playPosition++;
    EXPECT_EQ(timeline.NextMainGroup(), nullptr);

    CAnimationTimelineShapeGroups& cursors = timeline.ShapeGroups();
    EXPECT_EQ(cursors.TriggerGroupCount(5), 2);
    // The first Advance lands on 0, not 1, so the first trigger group is not skipped. Advancing
    // past the last group gives null until Rewind returns to the first.
    cursors.Advance(5);
    EXPECT_EQ(cursors.CursorOf(5), 0);
    EXPECT_EQ(cursors.CurrentGroup(5), t1);
    cursors.Advance(5);
    EXPECT_EQ(cursors.CurrentGroup(5), t2);
    cursors.Advance(5);
    EXPECT_EQ(cursors.CurrentGroup(5), nullptr);
    cursors.Rewind(5);
    EXPECT_EQ(cursors.CurrentGroup(5), t1);
    EXPECT_EQ(cursors.CurrentGroup(6), nullptr);
    EXPECT_EQ(cursors.CursorOf(6), 0);
    EXPECT_EQ(cursors.TriggerGroupAt(5, -1), nullptr);

    EXPECT_EQ(timeline.PreviousTriggerGroup(t2, 5), t1);
    EXPECT_EQ(timeline.PreviousClickGroup(t2), b);
    // The new group takes index 3 and pushes t2 back; inserting at 0 then shifts a to index 1.
    AnimationGroup* inserted = timeline.InsertGroupAfter(b);
    EXPECT_EQ(timeline.GroupAt(3), inserted);
    EXPECT_EQ(timeline.InsertGroupAfter(nullptr), nullptr);
    inserted = timeline.InsertGroupAt(0);
    EXPECT_EQ(timeline.GroupAt(0), inserted);
    EXPECT_EQ(timeline.IndexOf(a), 1);
    timeline.ClearGroups();
    // Clearing the groups also resets the cursors, even through the reference taken earlier.
    EXPECT_EQ(cursors.CursorOf(5), -1);
}

TEST(AnimationTimeline, CopiesBackupsAndRebuildsKeepEveryEvent)
{
    AnimationTimeline timeline;
    AnimationGroup* group = timeline.AddGroup();
    Add(*group, 1, 0, 0, 500);
    Add(*group, 2, 1, 0, 500);
    AnimationGroup* trigger = timeline.AddGroup();
    trigger->SetShapeTrigger(3);
    Add(*trigger, 4, 0, 250, 500);
    timeline.NewBuildEntry(1, 1);
    AnimationGroup preview;
    Add(preview, 9, 0, 0, 100);
    preview.SetShapeTrigger(3);
    timeline.SetPreviewGroup(&preview);
    Add(*timeline.AddPreviewGroup(), 8, 0, 0, 100);

    // The slide copy goes through the page's timeline interface.
    std::unique_ptr<IZorSlideTimeline> clone = timeline.Clone();
    auto& copy = static_cast<AnimationTimeline&>(*clone);
    ASSERT_EQ(copy.GroupCount(), 2);
    EXPECT_NE(copy.GroupAt(0), group);
    EXPECT_EQ(copy.GroupAt(0)->EventAt(1)->shapeId, 2);
    EXPECT_EQ(copy.GroupAt(1)->triggerShape, 3);
    EXPECT_EQ(copy.BuildEntryCount(), 1);
    // The group handed over as preview had a shape trigger, yet the clone's preview group is
    // on-click.
    EXPECT_EQ(copy.GetPreviewGroup()->triggerKind, AnimationGroup::kOnClick);
    // Assigning twice must replace the contents, not append: the counts stay at two groups and one
    // preview group.
    copy.Assign(timeline);
    copy.Assign(timeline);
    EXPECT_EQ(copy.GroupCount(), 2);
    EXPECT_EQ(copy.PreviewGroupCount(), 1);

    // The show rewrites the timeline and gets the original back.
    EXPECT_EQ(timeline.RestoreBackup(), 0);
    timeline.SaveBackup();
    timeline.RemoveShape(1);
    timeline.RemoveShapeEntry(1, 0);
    EXPECT_EQ(timeline.RestoreBackup(), 1);
    EXPECT_EQ(timeline.GroupCount(), 2);
    EXPECT_EQ(timeline.GroupAt(0)->EventCount(), 2);
    EXPECT_EQ(timeline.BuildEntryCount(), 1);
    EXPECT_EQ(timeline.BackupGroupCount(), 0);

    // Events taken out and put back as groups: a click opens a group.
    std::vector<std::unique_ptr<AnimationEvent>> events;
    // Takes the three events of the two groups in order; the preview event of shape 8 is left out.
    timeline.CopyEvents(events);
    ASSERT_EQ(events.size(), 3u);
    const AnimationEvent* third = events[2].get();
    // Ownership passes to the timeline without copying, so the third event keeps its address.
    // Start types 0, 1, 0 give groups of two and one, and the rebuild also computes begin times:
    // the third event's delay makes 250.
    timeline.RebuildFromEvents(std::move(events));
    ASSERT_EQ(timeline.GroupCount(), 2);
    EXPECT_EQ(timeline.GroupAt(0)->EventCount(), 2);
    EXPECT_EQ(timeline.GroupAt(1)->FirstEvent(), third);
    EXPECT_EQ(timeline.GroupAt(1)->FirstEvent()->begin, 250);
}

TEST(AnimationTimeline, EventsOfUnknownAnimationsGoWithTheirEmptiedGroups)
{
    AnimationTimeline timeline;
    AnimationGroup* known = timeline.AddGroup();
    known->AddEvent(1, 43, 0, 500);
    known->AddEvent(2, 5, 0, 500); // no animation has id 5
    timeline.AddGroup()->AddEvent(3, 8, 0, 500);
    // Without the catalog nothing is known to be missing.
    SetAnimationIdQuery(nullptr);
    EXPECT_FALSE(timeline.RemoveUnknownAnimations());
    RegisterShapeAnimationIdQuery();
    // Removes the events with ids 5 and 8. The group that held just the latter becomes empty and
    // goes, while the first keeps its event with id 43.
    EXPECT_TRUE(timeline.RemoveUnknownAnimations());
    ASSERT_EQ(timeline.GroupCount(), 1);
    ASSERT_EQ(known->EventCount(), 1);
    EXPECT_EQ(known->FirstEvent()->animationId, 43);
    SetAnimationIdQuery(nullptr);
}

} // namespace

/*
 * Drives CShapeAnimationEngine by hand: a fake clock supplies the time, direct OnTimer calls
 * supply the ticks, and animations that only record take the place of drawing. EngineTest wires a
 * TestCatalog, a FakeShow and a FakeClock into the engine. Each tick travels from the engine
 * through the catalog's Find to a RecordingAnimation, while timer calls and notifications land in
 * the show's log. The tests then compare the recorded frames, the events' play states and the
 * exact order of that log. Play has to come before RunTo, because it resets the clock to 1000 and
 * RunTo counts from there.
 */
#include "animation/engine/shapeanimationcatalog.h"
#include "animation/engine/shapeanimationengine.h"
#include "fakeshow.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace Stsa;
using namespace AnimTest;

// An animation that writes down every frame: the shape, the unit being
// drawn and the progress.
class RecordingAnimation final : public IShapeAnimation
{
public:
    struct Frame
    {
        int shape;
        int unit;
        double progress;
    };

    // Both masks go straight into the option words: a directionMask of 0x28 has the bits 8 and 32
    // set, so those are the directions on offer. A markedWord of 0 means that no extra word is
    // set, so word 0 can't be marked this way.
    RecordingAnimation(int id, int directionMask, int markedWord = 0)
    {
        info.id = id;
        info.options.words[AnimationOptionBlock::kDirectionMask] = directionMask;
        info.options.words[AnimationOptionBlock::kClassMask] = 3;
        if (markedWord) info.options.words[markedWord] = 1;
    }
    // Called once per drawn unit, so an event that plays its text in three units leaves three
    // frames per tick, in unit order.
    int Play(IPlayAnimationEvent* event, double progress) override
    {
        int shape = 0;
        event->GetShapeId(&shape);
        frames.push_back({shape, event->GetProperties()->GetUnitIndex(), progress});
        return 1;
    }
    int GetInfo(ShapeAnimationInfo* record) override
    {
        *record = info;
        return 1;
    }

    ShapeAnimationInfo info;
    std::vector<Frame> frames;
};

// Animation 11 plays plainly, 45 is an instant animation, 7 accepts the
// directions 8 and 32; the random pick is always 7 (0 when emptied).
class TestCatalog final : public IShapeAnimationCatalog
{
public:
    int Remove(int) override { return 1; }
    int IdAt(int) const override { return 0; }
    int Count() const override { return 3; }
    // Hands out pointers to the catalog's own members, so every event with the same id writes into
    // the same frame list. The members are mutable because this lookup is const while its callers
    // get an animation they can play.
    IShapeAnimation* Find(int id) const override
    {
        if (empty) return nullptr;
        switch (id) {
        case 11:
            return &plain;
        case 45:
            return &instant;
        case 7:
            return &directed;
        default:
            return nullptr;
        }
    }
    int GetMotionPathId() const override { return 100; }
    int GetMediaControlId() const override { return 900; }
    int GetRandomId() const override { return 1000; }
    // Counts the pick even when the catalog is emptied and the answer is 0, and keeps the mask so
    // a test can see which effect class was asked for.
    int PickRandom(CAnimationRandom&, int classMask) override
    {
        lastClassMask = classMask;
        ++picks;
        return empty ? 0 : 7;
    }

    mutable RecordingAnimation plain{11, 0};
    mutable RecordingAnimation instant{45, 0, 29};
    mutable RecordingAnimation directed{7, 0x28};
    bool empty = false;
    int picks = 0;
    int lastClassMask = -1;
};

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.SetCatalog(&catalog);
        engine.SetNotifySite(&show);
        // From here on the engine's time moves only when a test changes clock.now, which makes the
        // progress values exact.
        engine.GetScheduler().GetCounter().SetSource(&FakeClock::Read, &clock);
        // A fixed seed repeats the same random directions on every run.
        engine.GetRandom().Seed(7);
        show.AddShape(1, RECT{10, 10, 110, 60});
        show.AddShape(2, RECT{200, 10, 300, 60});
    }

    // Ticks every 10 ms up to the time (ms since the start at 1000).
    void RunTo(DWORD ms)
    {
        // The time is absolute, not a further stretch: RunTo(110) after RunTo(100) makes one tick,
        // and a time already reached makes none. The clock moves before the tick, so the last tick
        // falls exactly on the given time.
        while (clock.now < 1000 + ms) {
            clock.now += 10;
            engine.OnTimer(CShapeAnimationEngine::kTimerId);
        }
    }

    // Plays the group from 1000 ms on (ending what played before).
    void Play(AnimationGroup& group)
    {
        // Stopping comes before the lists are cleared, since stopping a repeating event can draw a
        // final frame that would otherwise be counted with the new run.
        engine.StopAll();
        for (RecordingAnimation* animation : {&catalog.plain, &catalog.instant, &catalog.directed})
            animation->frames.clear();
        clock.now = 1000;
        // A fatal assertion in a helper leaves only the helper; the calling test carries on after
        // it.
        ASSERT_EQ(engine.AddAndStart(&group), 1);
        ASSERT_EQ(engine.Start(&show), 1);
    }

    CShapeAnimationEngine engine;
    TestCatalog catalog;
    FakeShow show;
    FakeClock clock;
};

TEST_F(EngineTest, AnEventWaitsStartsPlaysAndEndsOnTheTicks)
{
    AnimationGroup group;
    group.AddEvent(1, 11, 0, 500);
    Play(group);
    AnimationEvent* event = group.FirstEvent();
    // An event that begins at 0 still waits: it turns ready at 100 ms, playing at 110 ms, and
    // draws its first frame at 120 ms.
    RunTo(90);
    EXPECT_EQ(event->playState, kEventWaiting);
    RunTo(100);
    EXPECT_EQ(event->playState, kEventReady);
    RunTo(110);
    EXPECT_EQ(event->playState, kEventPlaying);
    EXPECT_EQ(show.shapes[1]->playing, 1);
    EXPECT_TRUE(catalog.plain.frames.empty());
    RunTo(120);
    ASSERT_EQ(catalog.plain.frames.size(), 1u);
    // The wait is not taken off the progress: the first frame at 120 ms of 500 shows 0.24, not
    // something near 0.
    EXPECT_GT(catalog.plain.frames[0].progress, 0.2);
    RunTo(490);
    EXPECT_EQ(event->playState, kEventPlaying);
    RunTo(500);
    EXPECT_EQ(event->playState, kEventDone);
    EXPECT_EQ(catalog.plain.frames.back().progress, 1.0);
    EXPECT_EQ(show.shapes[1]->playing, 0);
    // The last group is done: the tick says so and the timer goes.
    EXPECT_EQ(engine.IsRunning(), 0);
    EXPECT_FALSE(engine.IsScheduled(&group));
    EXPECT_EQ(show.log,
              "GroupStarted;SetTimer400/10;EventStarted1;EventFinished1;GroupFinished;KillTimer400;");
    // Progress is counted instead of logged. The run has 50 ticks from 10 to 500 ms, so more than
    // 40 notes means that the waiting ticks are reported as well.
    EXPECT_GT(show.progressNotes, 40);
    // The engine's timer is 400, as the log above shows; a tick with another id is turned down.
    EXPECT_EQ(engine.OnTimer(401), 0);
}

TEST_F(EngineTest, RepeatsWaitAfterEachPlayAndLeaveTheTimelineAsItWas)
{
    AnimationGroup group;
    AnimationEvent* event = group.AddEvent(1, 11, 0, 200);
    event->repeatCount = 3;
    Play(group);
    RunTo(2000);
    EXPECT_EQ(event->playState, kEventDone);
    int ends = 0;
    // The final frame of a play is exactly 1.0, so counting those frames counts the completed
    // plays.
    for (const auto& frame : catalog.plain.frames)
        ends += frame.progress == 1.0;
    EXPECT_EQ(ends, 3);
    // Repeating works on the event's own begin and keeps the first value in savedBegin. Both have
    // to be back at the end, with -1 meaning nothing is saved, or the next run of the same group
    // would start from a shifted time.
    EXPECT_EQ(event->begin, 0);
    EXPECT_EQ(event->repeatCount, 3);
    EXPECT_EQ(event->savedBegin, -1);
    // Each play draws from 20 ms past its begin to its end (120 to 200,
    // 320 to 400, 520 to 600): it waits 100 ms after the end before.
    EXPECT_EQ(catalog.plain.frames.size(), size_t(3 * 9));

    // An instant animation plays once whatever its repeat count.
    AnimationGroup once;
    AnimationEvent* instant = once.AddEvent(2, 45, 0, 200);
    instant->repeatCount = 3;
    Play(once);
    RunTo(2000);
    EXPECT_EQ(instant->playState, kEventDone);
    // Nine frames are a single play, drawn every 10 ms from 120 to 200.
    EXPECT_EQ(catalog.instant.frames.size(), 9u);
}

TEST_F(EngineTest, ARepeatUntilStoppedEndsWithItsFinalFrameWhenTheGroupStops)
{
    AnimationGroup group;
    AnimationEvent* looping = group.AddEvent(1, 11, 0, 200);
    // Mode 2 repeats with no count to run out, so only stopping the group ends it.
    looping->repeatMode = 2;
    AnimationEvent* media = group.AddEvent(2, 11, 0, 5000);
    media->property.effectClass = {1, 8};
    Play(group);
    RunTo(130);
    // The media event ended after its first frame.
    EXPECT_EQ(media->playState, kEventDone);
    RunTo(3000);
    EXPECT_NE(looping->playState, kEventDone);
    // In the middle of the repeats the original begin of 0 is parked in savedBegin.
    EXPECT_EQ(looping->savedBegin, 0);
    // Both events use animation 11 and share this list. Clearing it leaves only what stopping
    // draws: one frame for the looping event and none for the media event, which is done.
    catalog.plain.frames.clear();
    EXPECT_EQ(engine.StopGroup(&group), 1);
    EXPECT_EQ(looping->playState, kEventStopping);
    ASSERT_EQ(catalog.plain.frames.size(), 1u);
    EXPECT_EQ(catalog.plain.frames[0].progress, 1.0);
    EXPECT_EQ(looping->begin, 0);
    EXPECT_EQ(looping->savedBegin, -1);
    EXPECT_FALSE(engine.IsScheduled(&group));
    EXPECT_EQ(engine.IsRunning(), 0);
    // Stopping ends the timer before the group is reported finished; a group that runs out on a
    // tick is reported first and loses the timer afterwards.
    EXPECT_NE(show.log.find("GroupStopped;KillTimer400;GroupFinished;"), std::string::npos);
}

TEST_F(EngineTest, RandomEventsPickTheirAnimationAndDirectionAtEachStart)
{
    std::set<int> directions;
    // One round can show only one of the two directions, so the rounds gather them in a set. The
    // resolved id and the direction are written into the event, and each round starts with a fresh
    // one.
    for (int round = 0; round < 40; ++round) {
        AnimationGroup group;
        AnimationEvent* event = group.AddEvent(1, CShapeAnimationCatalog::kRandomId, 0, 100);
        event->property.effectClass = {1, 2};
        Play(group);
        RunTo(300);
        EXPECT_EQ(event->resolvedAnimationId, 7);
        int direction = 0;
        EXPECT_EQ(event->property.GetDirection(&direction), 1);
        directions.insert(direction);
        EXPECT_EQ(event->playState, kEventDone);
    }
    EXPECT_EQ(directions, (std::set<int>{8, 32}));
    // One pick per start: had the engine picked again on each tick, the count would be far above
    // 40.
    EXPECT_EQ(catalog.picks, 40);
    EXPECT_EQ(catalog.lastClassMask, 2);

    // Nothing to pick from, or no animation for an id: the event keeps its
    // time and the group ends.
    catalog.empty = true;
    AnimationGroup group;
    AnimationEvent* event = group.AddEvent(1, CShapeAnimationCatalog::kRandomId, 0, 100);
    group.AddEvent(2, 77, 0, 100);
    Play(group);
    RunTo(300);
    EXPECT_EQ(event->resolvedAnimationId, 0);
    EXPECT_EQ(event->playState, kEventDone);
    EXPECT_FALSE(engine.IsScheduled(&group));
}

TEST_F(EngineTest, TextUnitsPlayOneAfterTheOtherWithinEachTick)
{
    FakeShape& shape = *show.shapes[1];
    shape.hasText = 1;
    FakeText& text = show.AddText(1);
    text.AddParagraph(RECT{10, 10, 110, 30}, 3, 14);
    text.AddParagraph(RECT{10, 30, 110, 50}, 2, 9);

    AnimationGroup group;
    AnimationEvent* event = group.AddEvent(1, 11, 0, 1000);
    event->property.textUnit = {1, 1};
    event->property.paragraphIndex = 0;
    event->property.unitDuration = 400;
    // The delay is a percentage of the unit's duration here: 50 % of 400 ms is 200 ms, so the
    // three words begin at 0, 200 and 400 ms.
    event->property.unitDelay = {1, 50.0}; // half a unit between units
    event->property.buildIndex = 2;
    Play(group);
    RunTo(120);
    // Three words of the paragraph: three plays per tick, each unit 200 ms
    // after the one before.
    ASSERT_EQ(catalog.plain.frames.size(), 3u);
    EXPECT_EQ(catalog.plain.frames[0].unit, 0);
    EXPECT_EQ(catalog.plain.frames[2].unit, 2);
    EXPECT_DOUBLE_EQ(catalog.plain.frames[0].progress, 120.0 / 400.0);
    EXPECT_EQ(catalog.plain.frames[1].progress, 0.0);
    EXPECT_EQ(shape.buildKey, 2);
    EXPECT_EQ(shape.textUnit, 1);
    RunTo(490);
    // Clearing just before one more tick isolates the frames of that tick. At 500 ms the first
    // word is past its 400 ms and held at 1.0, the second has run 300 ms and the third 100 ms.
    catalog.plain.frames.clear();
    RunTo(500);
    ASSERT_EQ(catalog.plain.frames.size(), 3u);
    EXPECT_EQ(catalog.plain.frames[0].progress, 1.0);
    EXPECT_DOUBLE_EQ(catalog.plain.frames[1].progress, 300.0 / 400.0);
    EXPECT_DOUBLE_EQ(catalog.plain.frames[2].progress, 100.0 / 400.0);

    // Instant animations count the delay in seconds; letters of every
    // paragraph with the index -1.
    AnimationGroup letters;
    AnimationEvent* typed = letters.AddEvent(1, 45, 0, 1000);
    typed->property.textUnit = {1, 2};
    typed->property.unitDuration = 100;
    typed->property.unitDelay = {1, 0.05}; // 50 ms
    Play(letters);
    RunTo(250);
    catalog.instant.frames.clear();
    RunTo(260);
    // The two paragraphs have 14 and 9 letters, 23 together. At 260 ms letter 4 began at 200 and
    // has run 60 of its 100 ms, letter 5 began at 250 and has run 10, and letter 6 begins at 300
    // and is held at 0.
    ASSERT_EQ(catalog.instant.frames.size(), 23u);
    EXPECT_EQ(catalog.instant.frames[0].progress, 1.0);
    EXPECT_DOUBLE_EQ(catalog.instant.frames[4].progress, 0.6);
    EXPECT_DOUBLE_EQ(catalog.instant.frames[5].progress, 0.1);
    EXPECT_EQ(catalog.instant.frames[6].progress, 0.0);

    // Animating the shape as a whole plays once.
    AnimationGroup whole;
    AnimationEvent* shapeEvent = whole.AddEvent(1, 11, 0, 300);
    shapeEvent->property.textUnit = {1, 1};
    // This flag wins over the text unit set on the line before: the words are not played one by
    // one.
    shapeEvent->property.animateShape = 1;
    Play(whole);
    RunTo(120);
    EXPECT_EQ(catalog.plain.frames.size(), 1u);
}

TEST_F(EngineTest, TheShowMayStopGroupsFromItsNotifications)
{
    // The show ends the slide when the first event ends, in the middle of
    // the tick that steps the group.
    AnimationGroup group;
    group.AddEvent(1, 11, 0, 100);
    group.AddEvent(2, 11, 0, 5000);
    AnimationGroup other;
    other.AddEvent(2, 11, 0, 5000);
    // StopAll takes away both groups while the engine is still stepping one of them, so the tick
    // must not go on using the entry it was working on.
    show.onEventFinished = [this](AnimationGroup*) { engine.StopAll(); };
    Play(group);
    engine.AddAndStart(&other);
    RunTo(300);
    EXPECT_FALSE(engine.IsScheduled(&group));
    EXPECT_FALSE(engine.IsScheduled(&other));
    EXPECT_EQ(engine.IsRunning(), 0);
    // The second event was cut off by the stop, so it ends as stopping, not as done.
    EXPECT_EQ(group.EventAt(1)->playState, kEventStopping);

    // Or stops just that group.
    show.onEventFinished = [this](AnimationGroup* finished) { engine.StopGroup(finished); };
    Play(group);
    RunTo(300);
    EXPECT_FALSE(engine.IsScheduled(&group));
    show.onEventFinished = nullptr;

    // Or, as one group starts, stops another that waits to start: starting
    // them all goes on with the groups that are left.
    engine.StopAll();
    AnimationGroup first;
    first.AddEvent(1, 11, 0, 100);
    AnimationGroup second;
    second.AddEvent(2, 11, 0, 100);
    AnimationGroup third;
    third.AddEvent(1, 11, 0, 100);
    // Schedule only adds the groups; none has started when the callback below is set.
    for (AnimationGroup* scheduled : {&first, &second, &third})
        ASSERT_EQ(engine.Schedule(scheduled), 1);
    show.onGroupStarted = [this, &first, &second](AnimationGroup* started) {
        if (started == &first) engine.StopGroup(&second);
    };
    EXPECT_EQ(engine.StartAll(), 1);
    // The callback refers to local groups, while the show belongs to the fixture and outlives
    // them, so it is taken off before they go.
    show.onGroupStarted = nullptr;
    EXPECT_FALSE(engine.IsScheduled(&second));
    ASSERT_NE(engine.GetScheduler().Find(&third), nullptr);
    // The third group running shows that the loop over the groups neither ended early nor skipped
    // one when the second was removed under it.
    EXPECT_EQ(engine.GetScheduler().Find(&third)->state, CPlayableAnimationGroup::kRunning);
    engine.GetScheduler().DeleteAll();
}

TEST_F(EngineTest, PausesHoldTheGroupsAndMoveTheirStartOn)
{
    AnimationGroup group;
    group.AddEvent(1, 11, 0, 500);
    Play(group);
    RunTo(200);
    const size_t frames = catalog.plain.frames.size();
    EXPECT_EQ(engine.PauseAll(), 1);
    RunTo(1200);
    EXPECT_EQ(catalog.plain.frames.size(), frames);
    // Read while still paused: the start stays put during the pause and moves only on resuming, by
    // the 1000 ms the pause lasted.
    const DWORD start = engine.GetScheduler().Find(&group)->startTick;
    engine.ResumeAll();
    EXPECT_EQ(engine.GetScheduler().Find(&group)->startTick, start + 1000);
    RunTo(1210);
    // The pause is taken out of the running time: 1210 ms on the clock less 1000 ms paused is 210
    // of 500 ms.
    EXPECT_NEAR(catalog.plain.frames.back().progress, 210.0 / 500.0, 1e-9);

    // A single group pauses on its own.
    EXPECT_EQ(engine.PauseGroup(&group), 1);
    EXPECT_EQ(engine.PauseGroup(&group), 0);
    // Moves the clock without a tick, since the length of a pause comes from the clock and not
    // from counted ticks.
    clock.now += 50;
    EXPECT_EQ(engine.ResumeGroup(&group), 1);
    EXPECT_EQ(engine.GetScheduler().Find(&group)->startTick, start + 1050);
    AnimationGroup stranger;
    EXPECT_EQ(engine.ResumeGroup(&stranger), 0);
}

TEST_F(EngineTest, TheEngineKeepsOneTimerAndOneEntryPerGroup)
{
    FakeShow other;
    AnimationGroup group;
    group.AddEvent(1, 11, 0, 100);
    EXPECT_EQ(engine.Schedule(&group), 1);
    EXPECT_EQ(engine.Schedule(&group), 1);
    EXPECT_EQ(engine.Schedule(nullptr), 0);
    EXPECT_EQ(engine.Start(&show), 1);
    // A second view is refused while the first one is in use, and it is not asked for a timer, as
    // its empty log shows.
    EXPECT_EQ(engine.Start(&other), 0);
    EXPECT_EQ(engine.GetViewSite(), &show);
    EXPECT_EQ(other.log, "");

    // Added but never started: the next tick removes it.
    clock.now += 10;
    EXPECT_EQ(engine.OnTimer(CShapeAnimationEngine::kTimerId), 1);
    EXPECT_FALSE(engine.IsScheduled(&group));
    EXPECT_NE(show.log.find("GroupFinished;KillTimer400;"), std::string::npos);

    // Stopping a group that is done already leaves it to the next tick.
    Play(group);
    AnimationGroup later;
    later.AddEvent(2, 11, 5000, 100);
    engine.AddAndStart(&later);
    RunTo(300);
    EXPECT_FALSE(engine.IsScheduled(&group));
    EXPECT_TRUE(engine.IsScheduled(&later));
    EXPECT_EQ(engine.StopAll(), 1);
    EXPECT_FALSE(engine.IsScheduled(&later));
    EXPECT_EQ(engine.GetViewSite(), nullptr);
    EXPECT_EQ(engine.StopAll(), 0);

    // A group whose events are all done: StopGroup answers 0, the tick
    // reports it finished.
    AnimationGroup done;
    done.AddEvent(1, 11, 0, 100)->playState = kEventDone;
    engine.Schedule(&done);
    // Marks the entry as running directly, without going through a start, so the event keeps the
    // done state it was given above.
    engine.GetScheduler().Find(&done)->state = CPlayableAnimationGroup::kRunning;
    EXPECT_EQ(engine.StopGroup(&done), 0);
    EXPECT_TRUE(engine.IsScheduled(&done));
    show.log.clear();
    engine.Start(&show);
    clock.now += 10;
    engine.OnTimer(CShapeAnimationEngine::kTimerId);
    EXPECT_FALSE(engine.IsScheduled(&done));
    // Neither GroupStopped nor EventFinished is logged: the group had nothing left to stop and its
    // event was done beforehand.
    EXPECT_EQ(show.log, "SetTimer400/10;GroupFinished;KillTimer400;");
}

} // namespace

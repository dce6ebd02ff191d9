#include "editing/animation/animationrecords.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace Stsa;

// An option object that counts its instances.
class Counted final : public IAnimationOptionObject
{
public:
    explicit Counted(int value, bool owned = true) : value(value), owned(owned) { ++alive; }
    ~Counted() override { --alive; }
    bool IsOwned() const override { return owned; }
    IAnimationOptionObject* Clone() const override { return new Counted(value); }
    int value;
    bool owned;
    static int alive;
};
int Counted::alive = 0;

TEST(AnimationRecords, ANewBagAnswersItsDefaultsAndTheStyleCombinationDecodes)
{
    AnimationEventProperty bag;
    int value = 7;
    EXPECT_EQ(bag.GetOptionF(&value), 1);
    EXPECT_EQ(value, 0);
    double real = 0;
    EXPECT_EQ(bag.GetOptionReal(&real), 0);
    EXPECT_EQ(real, 10.0);
    EXPECT_EQ(bag.GetOptionE(&value), 0);
    EXPECT_EQ(value, 1);
    IAnimationOptionObject* object = nullptr;
    EXPECT_EQ(bag.GetOptionObject(&object), 0);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(bag.GetValueA(), -1);
    EXPECT_EQ(bag.GetScalePercent(), 150.0);
    EXPECT_EQ(bag.GetFontName().GetLength(), 5);
    EXPECT_TRUE(bag.IsStartOnClick());

    // styleCombination -> first, second, third
    const bool styles[8][3] = {{false, false, false}, {true, false, false}, {false, true, false},
                               {false, false, true},  {true, true, false},  {true, false, true},
                               {false, true, true},   {true, true, true}};
    for (int combination = 0; combination < 8; ++combination) {
        bag.styleCombination = combination;
        EXPECT_EQ(bag.HasFirstStyle(), styles[combination][0]) << combination;
        EXPECT_EQ(bag.HasSecondStyle(), styles[combination][1]) << combination;
        EXPECT_EQ(bag.HasThirdStyle(), styles[combination][2]) << combination;
    }
}

TEST(AnimationRecords, CopiesTakeEverythingButRunTimeWordsAndTheOwnValueA)
{
    {
        AnimationEvent source;
        source.shapeId = 12;
        source.animationId = 900;
        source.durationMs = 2500;
        source.startMode = 2;
        source.repeatMode = 2;
        source.runtime1 = 5;
        source.text = CQelStringW(std::u16string(300, u'x').c_str());
        source.property.SetValueA(4);
        source.property.SetValueH(8);
        source.property.startType = 2;
        source.property.SetOptionObject(new Counted(3));
        EXPECT_EQ(Counted::alive, 1);

        AnimationEvent copy(source);
        EXPECT_EQ(copy.shapeId, 12);
        EXPECT_EQ(copy.animationId, 900);
        EXPECT_EQ(copy.durationMs, 2500);
        EXPECT_EQ(copy.startMode, 2);
        EXPECT_EQ(copy.repeatMode, 2);
        EXPECT_EQ(copy.runtime1, -1);
        EXPECT_EQ(copy.text.GetLength(), AnimationEvent::kTextCapacity);
        EXPECT_EQ(copy.property.GetValueA(), -1);
        EXPECT_EQ(copy.property.GetValueH(), 8);
        EXPECT_TRUE(copy.property.IsStartAfterPrevious());
        // The object is cloned; an owned object of the target goes first.
        IAnimationOptionObject* object = nullptr;
        EXPECT_EQ(copy.property.GetOptionObject(&object), 1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<Counted*>(object)->value, 3);
        EXPECT_EQ(Counted::alive, 2);
        copy.property.CopyFrom(source.property);
        EXPECT_EQ(Counted::alive, 2);
    }
    EXPECT_EQ(Counted::alive, 0);
    // An object the bag does not own outlives it.
    Counted kept(1, false);
    {
        AnimationEventProperty bag;
        bag.SetOptionObject(&kept);
    }
    EXPECT_EQ(Counted::alive, 1);
}

TEST(AnimationRecords, TimelinesAndTransitionsCopyWhole)
{
    AnimationTimeline timeline;
    auto* group = new AnimationGroup;
    group->events.push_back(std::make_unique<AnimationEvent>());
    group->events.back()->shapeId = 4;
    timeline.groups.push_back(group);
    timeline.shapeGroups.Map()[4] = 0;
    EXPECT_EQ(timeline.GroupAt(0), group);
    EXPECT_EQ(timeline.GroupAt(timeline.GroupCount()), nullptr);
    EXPECT_EQ(timeline.GroupAt(-1), nullptr);

    std::unique_ptr<IZorSlideTimeline> copy = timeline.Clone();
    auto& same = static_cast<AnimationTimeline&>(*copy);
    ASSERT_EQ(same.GroupCount(), 1);
    EXPECT_NE(same.GroupAt(0), group);
    EXPECT_EQ(same.GroupAt(0)->events.at(0)->shapeId, 4);
    EXPECT_EQ(same.shapeGroups.GetCount(), 1u);
    EXPECT_EQ(same.shapeGroups.GetOwner(), &same);

    CNextTransitionInfo transition;
    EXPECT_EQ(transition.durationMs, 500);
    EXPECT_EQ(transition.advanceOnClick, 1);
    EXPECT_EQ(transition.GetSoundValue1(), 1);
    transition.transitionId = 18;
    transition.option = 1024;
    transition.SetSoundOn(1);
    transition.SetSoundName(CQelStringW(u"chime"));
    std::unique_ptr<IZorSlideTransition> clone = transition.Clone();
    const auto& info = static_cast<const CNextTransitionInfo&>(*clone);
    EXPECT_EQ(info.transitionId, 18);
    EXPECT_EQ(info.option, 1024);
    EXPECT_TRUE(info.HasSound());
    EXPECT_TRUE(info.GetSoundName() == CQelStringW(u"chime"));
    transition.SetSoundName(CQelStringW());
    CNextTransitionInfo quiet(transition);
    EXPECT_TRUE(quiet.GetSoundName().IsEmpty());
}

} // namespace

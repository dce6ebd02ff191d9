/*
 * Checks the defaults of a transition record and that both ways of copying it, Clone through the
 * interface and the copy constructor, carry over what was set.
 */
#include "animation/timeline/animationrecords.h"

#include <gtest/gtest.h>

namespace {

using namespace Stsa;

TEST(AnimationRecords, TransitionsCopyWhole)
{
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
    // An emptied name must be copied as empty, not left as the earlier name.
    transition.SetSoundName(CQelStringW());
    CNextTransitionInfo quiet(transition);
    EXPECT_TRUE(quiet.GetSoundName().IsEmpty());
}

} // namespace

// The interaction modes' holder and the two pointer modes: the holder
// passes everything to the current editor and falls back to the default
// one; the default pointer takes the presenter's clicks, wheel and keys;
// the arrow pointer hides after a rest, by the show's pointer mode.
#include "platform/win/message.h"
#include "ruzu/modes/pointerstateeditor.h"
#include "tests/ruzu/modetestsupport.h"

#include <gtest/gtest.h>

namespace RuzuStateEditorTest {

using namespace RuzuModeTest;

TEST(RuzuStateEditor, HolderWithoutEditorAnswersAsTheArrow)
{
    FakeView view;
    CZorRuzuStateEditorHolder& holder = view.holder;
    EXPECT_EQ(holder.GetMode(), 0);
    EXPECT_EQ(holder.GetCommandId(), 0u);
    EXPECT_EQ(holder.OnLButtonUp(nullptr, POINT{1, 1}), 0);
    EXPECT_EQ(holder.OnKeyDown(VK_RETURN, 1, 0), 0);
    EXPECT_EQ(holder.GetCursor(), RuzuArrowCursor());
    EXPECT_EQ(holder.GetCurrentEditor(), nullptr);
    // A cursor object handed to it is deleted (the sanitizer checks).
    holder.SetCursorObject(std::make_unique<CZorRuzuCursor>());
    holder.RestoreDefaultEditor();
    EXPECT_EQ(view.notifications, std::vector<int>{6});
    // The pointer installers need a show.
    EXPECT_EQ(CreateDefaultStateEditor(&view, nullptr), nullptr);
    EXPECT_EQ(holder.SetArrowTool(34476, nullptr, 0, 1), 0);
}

TEST(RuzuStateEditor, TemporaryModesFallBackToTheLastChosenPointer)
{
    RuzuTest::SlideSet slides(3);
    ModeSlide page;
    FakeView view(&page.buffers, MakeShow(slides));
    CZorRuzuStateEditorHolder& holder = view.holder;
    ASSERT_EQ(holder.SetArrowTool(34476, nullptr, 1, 1), 1);
    IZorRuzuModeEditor* arrow = holder.GetEditor();
    EXPECT_EQ(holder.GetMode(), kRuzuModeArrow);
    ASSERT_EQ(holder.SetInkTool(34470, 0), 1);
    EXPECT_EQ(holder.GetMode(), kRuzuModeInk);
    EXPECT_EQ(holder.GetCommandId(), 34470u);
    EXPECT_EQ(holder.GetDefaultEditor(), arrow);
    // Escape: the ink mode goes (asking for a repaint), the arrow is back.
    view.notifications.clear();
    holder.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(holder.GetEditor(), arrow);
    EXPECT_EQ(view.notifications, (std::vector<int>{6, 4}));
    // Falling back while the default is current only resets it and
    // refreshes the cursor.
    view.notifications.clear();
    holder.RestoreDefaultEditor();
    EXPECT_EQ(holder.GetEditor(), arrow);
    EXPECT_EQ(view.notifications, std::vector<int>{6});
}

TEST(RuzuStateEditor, DefaultPointerStepsTheShow)
{
    RuzuTest::SlideSet slides(20);
    ModeSlide page;
    FakeView view(&page.buffers, MakeShow(slides));
    view.holder.SetPointerTool(0, nullptr);
    CZorRuzuStateEditorHolder& holder = view.holder;
    // Away from the rectangles: a click is the next step.
    const POINT empty{800, 600};
    holder.OnLButtonDown(nullptr, empty);
    holder.OnLButtonUp(nullptr, empty);
    // A release without its press (the press went to another mode) does
    // nothing.
    holder.OnLButtonUp(nullptr, empty);
    // The first click into a window without the focus only focuses it.
    view.focused = false;
    holder.OnLButtonDown(nullptr, empty);
    holder.OnLButtonUp(nullptr, empty);
    EXPECT_TRUE(view.focused);
    // Typed numbers: 1, 2, Enter goes to slide 12; 0, Enter names no slide
    // and moves nothing.
    for (int key : std::vector<int>{'1', '2', VK_RETURN, '0', VK_RETURN, VK_NUMPAD0 + 2, 'X', VK_RETURN})
        holder.OnKeyDown(key, 1, 0);
    // The wheel: towards the user a step, away a step back.
    holder.OnMouseWheel(nullptr, empty, 0, -120);
    holder.OnMouseWheel(nullptr, empty, 0, 120);
    EXPECT_EQ(view.commands,
              (std::vector<int>{kRuzuActionNextStep, kRuzuActionGoToPage, kRuzuActionNextStepPastTransition,
                                kRuzuActionNextStepPastTransition, kRuzuActionPreviousStep}));
    EXPECT_EQ(view.sets[1], 11);
    // Typing one more than the slides (the end page) and Enter does nothing.
    view.commands.clear();
    for (int key : std::vector<int>{'2', '1', VK_RETURN})
        holder.OnKeyDown(key, 1, 0);
    EXPECT_TRUE(view.commands.empty());

    // On the end page the wheel towards the user does nothing.
    view.GetEditorMarker()->GoLast();
    view.GetEditorMarker()->GoNext();
    holder.OnMouseWheel(nullptr, empty, 0, -120);
    EXPECT_TRUE(view.commands.empty());
    // Paused: a click or Escape resumes; Escape does not end the show.
    view.GetEditorMarker()->Pause();
    holder.OnKeyDown(VK_ESCAPE, 1, 0);
    holder.OnLButtonDown(nullptr, empty);
    holder.OnLButtonUp(nullptr, empty);
    EXPECT_EQ(view.commands, (std::vector<int>{kRuzuActionResume, kRuzuActionResume}));
    view.GetEditorMarker()->Resume();
    holder.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(view.commands.back(), kRuzuActionEnd);
}

TEST(RuzuStateEditor, ArrowPointerHidesAfterARestWithTheToolbar)
{
    RuzuTest::SlideSet slides(3);
    ModeSlide page;
    FakeView view(&page.buffers, MakeShow(slides));
    view.pointerKnown = true;
    view.pointer = POINT{10, 10};
    CZorRuzuStateEditorHolder& holder = view.holder;
    ASSERT_EQ(holder.SetArrowTool(34476, nullptr, 0, 1), 1);
    auto* arrow = dynamic_cast<CZorRuzuArrowStateEditor*>(holder.GetEditor());
    ASSERT_NE(arrow, nullptr);
    // The rest starts with the pointer where it stands.
    EXPECT_EQ(view.timer, int(kRuzuAutoHideTimer));
    EXPECT_EQ(view.timerMs, 5000);
    EXPECT_EQ(view.toolbar, 1);
    // A tick after the pointer moved leaves it shown and the timer running.
    view.pointer = POINT{20, 10};
    holder.OnTimer(kRuzuAutoHideTimer);
    EXPECT_NE(holder.GetCursor(), nullptr);
    EXPECT_EQ(view.timer, int(kRuzuAutoHideTimer));
    // Still since the last move: pointer and toolbar hide, the timer stops.
    holder.OnMouseMove(nullptr, POINT{20, 10});
    holder.OnTimer(kRuzuAutoHideTimer);
    EXPECT_EQ(holder.GetCursor(), nullptr);
    EXPECT_EQ(view.cursor, nullptr);
    EXPECT_EQ(view.toolbar, 0);
    EXPECT_EQ(view.timer, 0);
    // The next move shows both at once.
    holder.OnMouseMove(nullptr, POINT{30, 12});
    EXPECT_EQ(holder.GetCursor(), RuzuArrowCursor());
    EXPECT_EQ(view.toolbar, 1);
    EXPECT_EQ(view.timer, int(kRuzuAutoHideTimer));

    // Always hidden: no pointer, no toolbar, no timer; the hover emphasis
    // does not follow either.
    ASSERT_EQ(holder.SetArrowTool(34476, nullptr, 2, 1), 1);
    EXPECT_EQ(holder.GetCursor(), nullptr);
    EXPECT_EQ(view.toolbar, 0);
    EXPECT_EQ(view.timer, 0);
    // Always shown.
    ASSERT_EQ(holder.SetArrowTool(34476, nullptr, 1, 1), 1);
    holder.OnTimer(kRuzuAutoHideTimer);
    EXPECT_EQ(holder.GetCursor(), RuzuArrowCursor());
    EXPECT_EQ(view.toolbar, 1);
}

} // namespace RuzuStateEditorTest

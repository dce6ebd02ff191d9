// The show's command shortcuts: which command id each action runs, the
// page list's and the picture cursors' ids, a missing runner, and the
// show's key table with its modifiers.
#include "ruzu/view/ruzucommandshortcuts.h"

#include "commands/ruzuactionids.h"
#include "foundation/params/qelparameterset.h"
#include "platform/win/message.h"
#include "ruzu/view/ruzukeytable.h"
#include "ruzu/view/ruzuviewsite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the show's host and keeps the ids it is asked to run, in call order, so a test can
// compare the whole sequence; an empty list means that no command was run.
struct RecordingRunner final : Stsa::IZorRuzuViewSite
{
    int RunAction(ZorRuzuAction actionId, IQelParameterSet*) override
    {
        ids.push_back(actionId);
        return 1;
    }
    void OnViewClosing(Stsa::CZorRuzuRunRuzuView*) override {}
    std::vector<UINT> ids;
};

// With withItem false the set is attached but has no page item, and page is ignored. This differs
// from a default CQelParameterSet, which has nothing attached.
CQelParameterSet PageSet(bool withItem, LONG page)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(12456));
    if (withItem) ParamSetInt(set, ZorRuzuCommandKey::Page, page, PARAM_INT32);
    return set;
}

} // namespace

TEST(RuzuShortcuts, EachActionRunsItsCommand)
{
    // The ids are the ones the show's command table registers.
    const struct
    {
        ZorRuzuAction action;
        UINT id;
    } cases[] = {
        {kRuzuActionQuit, 34499},           {kRuzuActionEnd, 34500},
        {kRuzuActionNextPage, 34505},       {kRuzuActionPreviousPage, 34506},
        {kRuzuActionFirstPage, 34507},      {kRuzuActionLastPage, 34508},
        {kRuzuActionInkPen, 34470},         {kRuzuActionInkThickPen, 34471},
        {kRuzuActionInkHighlighter, 34473}, {kRuzuActionCursorArrow, 34476},
        {kRuzuActionSpotlighting, 34486},   {kRuzuActionNextStep, 34501},
        {kRuzuActionPreviousStep, 34502},   {kRuzuActionNextStepPastTransition, 34520},
        {kRuzuActionPause, 34503},          {kRuzuActionResume, 34504},
    };
    for (const auto& c : cases) {
        // A fresh runner for each action, so the comparison also catches a command run twice or an
        // extra one.
        RecordingRunner runner;
        Stsa::RunRuzuAction(&runner, c.action);
        EXPECT_EQ(runner.ids, std::vector<UINT>{c.id});
        Stsa::RunRuzuAction(nullptr, c.action); // nothing to run it on
    }
    // The empty action must not reach the runner at all, not even as an id of 0.
    RecordingRunner none;
    Stsa::RunRuzuAction(&none, kRuzuActionNone);
    EXPECT_TRUE(none.ids.empty());

    RecordingRunner cursors;
    // Eleven numbers are tried but only nine ids may come out, so numbers outside the cursors run
    // nothing. The ids on either side, 34476 and 34486, belong to the arrow and the spotlight in
    // the table above.
    for (int n = 0; n <= 10; ++n)
        Stsa::RunRuzuImageCursor(&cursors, n);
    EXPECT_EQ(cursors.ids,
              (std::vector<UINT>{34477, 34478, 34479, 34480, 34481, 34482, 34483, 34484, 34485}));
}

TEST(RuzuShortcuts, GoToPageRunsThePageListsCommand)
{
    // The expected id is 35073 plus the page: 4 gives 35077 and 254 gives 35327, the highest
    // accepted here. Without the item the result is the same as for page 0. Unchecked, -570 would
    // give 34503, which is the pause command.
    struct Case
    {
        bool withItem;
        LONG page;
        std::vector<UINT> ids;
    } cases[] = {
        {false, 0, {35073}},
        {true, 4, {35077}},
        {true, 254, {35327}},
        // Numbers the page list has no command for would name other commands.
        {true, 255, {}},
        {true, -570, {}},
    };
    for (const Case& c : cases) {
        RecordingRunner runner;
        Stsa::RunRuzuGoToPage(&runner, PageSet(c.withItem, c.page));
        EXPECT_EQ(runner.ids, c.ids) << c.page;
    }
    RecordingRunner runner;
    // A set with nothing attached counts as one without the page item.
    Stsa::RunRuzuGoToPage(&runner, CQelParameterSet());
    EXPECT_EQ(runner.ids, std::vector<UINT>{35073});
    // Nothing to compare here: the call only has to return without a runner.
    Stsa::RunRuzuGoToPage(nullptr, PageSet(true, 1));
}

TEST(RuzuShortcuts, TheKeyTableTellsKeysApartByTheirModifiers)
{
    // Modifiers must match exactly: P gives four different results, and with Shift it gives no
    // action instead of falling back to the plain key's.
    struct Case
    {
        int key;
        DWORD modifiers;
        ZorRuzuAction action;
    } cases[] = {
        {'1', QEL_HOTKEY_CONTROL, kRuzuActionFirstImageCursor},
        {'1', 0, kRuzuActionNone}, // a typed slide number
        {'P', 0, kRuzuActionPreviousStep},
        {'P', QEL_HOTKEY_CONTROL, kRuzuActionInkThickPen},
        {'P', QEL_HOTKEY_ALT, ZorRuzuAction(34564)}, // the print command
        {'P', QEL_HOTKEY_SHIFT, kRuzuActionNone},
        {VK_F10, QEL_HOTKEY_SHIFT, kRuzuActionPopupMenu},
        {VK_F11, 0, kRuzuActionAddMemo},
        {VK_F11, QEL_HOTKEY_ALT, kRuzuActionVisibleMemo},
        {VK_ESCAPE, 0, kRuzuActionNone}, // the mode's own key
    };
    // A mismatch does not stop the loop, so the message names the key and modifiers of each
    // failing row.
    for (const Case& c : cases)
        EXPECT_EQ(RuzuKeyAction(c.key, c.modifiers), c.action) << c.key << " " << c.modifiers;
}

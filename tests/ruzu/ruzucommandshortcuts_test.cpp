// The show's command shortcuts: which command id each one runs, the page
// list's ids, and a missing runner.
#include "ruzu/view/ruzucommandshortcuts.h"

#include "foundation/params/qelparameterset.h"
#include "ruzu/view/ruzuviewsite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingRunner final : Stsa::IZorRuzuViewSite
{
    int ExecuteFrameCommand(UINT actionId, IQelParameterSet*) override
    {
        ids.push_back(actionId);
        return 1;
    }
    void OnViewClosing(Stsa::CZorRuzuRunRuzuView*) override {}
    std::vector<UINT> ids;
};

CQelParameterSet PageSet(bool withItem, LONG page)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(12456));
    if (withItem) ParamSetInt(set, 0x7000, page, PARAM_INT32);
    return set;
}

} // namespace

TEST(RuzuShortcuts, EachShortcutRunsItsCommand)
{
    using Run = void (*)(Stsa::IZorRuzuViewSite*);
    const struct
    {
        Run run;
        UINT id;
    } cases[] = {
        {Stsa::RunRuzuQuit, 34499},         {Stsa::RunRuzuQuitRunRuzu, 34500},
        {Stsa::RunRuzuNextPage, 34505},     {Stsa::RunRuzuPreviousPage, 34506},
        {Stsa::RunRuzuFirstPage, 34507},    {Stsa::RunRuzuLastPage, 34508},
        {Stsa::RunRuzuInkPen1, 34470},      {Stsa::RunRuzuInkPen2, 34471},
        {Stsa::RunRuzuInkPen4, 34473},      {Stsa::RunRuzuCursorArrow, 34476},
        {Stsa::RunRuzuSpotlighting, 34486}, {Stsa::RunRuzuNextStep, 34501},
        {Stsa::RunRuzuPreviousStep, 34502}, {Stsa::RunRuzuNextStepAlt, 34520},
        {Stsa::RunRuzuPause, 34503},        {Stsa::RunRuzuResume, 34504},
    };
    for (const auto& c : cases) {
        RecordingRunner runner;
        c.run(&runner);
        EXPECT_EQ(runner.ids, std::vector<UINT>{c.id});
        c.run(nullptr); // nothing to run it on
    }

    RecordingRunner cursors;
    for (int n = 0; n <= 10; ++n)
        Stsa::RunRuzuImageCursor(&cursors, n);
    EXPECT_EQ(cursors.ids,
              (std::vector<UINT>{34477, 34478, 34479, 34480, 34481, 34482, 34483, 34484, 34485}));
}

TEST(RuzuShortcuts, GoToPageRunsThePageListsCommand)
{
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
    Stsa::RunRuzuGoToPage(&runner, CQelParameterSet());
    EXPECT_EQ(runner.ids, std::vector<UINT>{35073});
    Stsa::RunRuzuGoToPage(nullptr, PageSet(true, 1));
}

// The frame's workspace panes through the workspace options dialog: the
// frame's docking panes listed, shown, hidden, put back to their defaults
// and gathered on one side, and a sliding pane that is open when the
// dialog is asked for.
#include "barframefixtures.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/customize/workspaceoptionsdlg.h"
#include "frame/manager/qelframe.h"
#include "frame/panes/stack/panestack.h"
#include "frame/panes/taskpane/slidingtabpanel.h"
#include "frame/panes/taskpane/taskpanetoolbar.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/paramdialog.h"
#include "platform/ui/ui.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace WorkspaceOptionsTest {

constexpr const char16_t* kRoot = u"Software\\Pellimore\\Test\\WorkspaceOptions";
const int kItems[] = {0x7300, 0x7301, 0};
constexpr int kTaskPaneId = 0x5D10;
const QelBarDescriptor kTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {kTaskPaneId, 0, nullptr, 0, QEL_BAR_TASKPANE, 0, 0, 0, QEL_BAR_STYLE_VISIBLE},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

// A frame with a window and a bar manager; the manager's layout requests
// are counted.
struct PaneFrame final : CQelFrame
{
    struct ManagerFrame final : IQelBarManagerFrame
    {
        explicit ManagerFrame(PaneFrame* owner) : owner(owner) {}
        PaneFrame* owner;
        QelFrameFakes::Site site;
        int layouts = 0;
        HWND GetWindow() override { return owner->GetHwnd(); }
        IQelFrameSite* GetFrameSite() override { return &site; }
        int LayoutStatusBar(const RECT&) override { return 0; }
        std::u16string GetRegistryName() override { return kRoot; }
        void RequestFrameLayout() override { ++layouts; }
    } managerFrame{this};
    std::unique_ptr<CQelFrameBarManager> bars;

    explicit PaneFrame(int orientation = QEL_WORKSPACE_HORIZONTAL)
    {
        QelUiSetHeadless(true);
        EXPECT_NE(Create(RECT{0, 0, 800, 600}), nullptr);
        bars = std::make_unique<CQelFrameBarManager>(&managerFrame);
        EXPECT_TRUE(bars->SetWorkspaceOrientation(orientation));
        bars->RegisterToolbarSet(u"Set", kTable, nullptr, 0);
        EXPECT_TRUE(bars->SelectToolbarSet(u"Set"));
        bars->RecalcLayout(RECT{0, 0, 800, 600});
    }
    ~PaneFrame() override
    {
        bars.reset();
        if (GetHwnd()) DestroyWindow(GetHwnd());
    }
    CQelFrameBarManager* GetBarManager() override { return bars.get(); }
    bool Shown(int id) { return bars->FindPane(id)->IsPaneShown(); }
};

// Answers the dialog the frame runs and forgets the hook afterwards.
struct DialogAnswer
{
    QelDialogRunHook run;
    DialogAnswer()
    {
        QelSetDialogRunHook([this](CQelParamDialogEx& dialog) { return run ? run(dialog) : IDCANCEL; });
    }
    ~DialogAnswer() { QelSetDialogRunHook(nullptr); }
};

constexpr int kSlides = 0xAC00, kNotes = 0xAC01, kOutline = 0xAC02;

// Two panes on the left side (the first shown by default, its name only a
// mnemonic; the second with a parenthesised mnemonic) and one shown on the
// right side.
void AddPanes(CQelFrameBarManager& bars)
{
    for (const auto& [id, name, side, flags] :
         {std::tuple{kSlides, u"&Slides", 0, 1u}, std::tuple{kNotes, u"Notes(&N)", 0, 0u},
          std::tuple{kOutline, u"Outline", 2, 1u}}) {
        auto pane = std::make_unique<CQelDockingPane>(id, name, side);
        pane->SetDockFlags(flags);
        EXPECT_TRUE(bars.GetPaneManager().AddPane(std::move(pane)));
    }
    bars.ReattachPanesToSites();
}

std::vector<int> PanesPerSide(CQelFrame& frame)
{
    std::vector<int> counts;
    for (const int side : {0, 1, 2, 3})
        counts.push_back(frame.CountPanesOnSide(side));
    return counts;
}

TEST(FrameWorkspacePanes, TheFramesPanesAnswerTheWorkspaceOperations)
{
    QelFrameFakes::SettingsFolder settings("qel-workspaceoptions");
    PaneFrame frame;
    AddPanes(*frame.bars);
    // Every pane, the hidden one too, in the frame's order.
    std::vector<std::pair<int, std::u16string>> all;
    frame.ListWorkspacePanes(all, 1);
    EXPECT_EQ(all, (std::vector<std::pair<int, std::u16string>>{
                       {kSlides, u"&Slides"}, {kNotes, u"Notes(&N)"}, {kOutline, u"Outline"}}));
    EXPECT_TRUE(frame.IsPaneVisibleByDefault(kSlides));
    EXPECT_FALSE(frame.IsPaneVisibleByDefault(kNotes));
    EXPECT_FALSE(frame.IsPaneVisible(0xACFF));
    EXPECT_EQ(PanesPerSide(frame), (std::vector<int>{2, 0, 1, 0}));

    // Shown through the frame: the pane takes its place on its side and,
    // with redraw, the frame is laid out; without, only the pane changes.
    const int layouts = frame.managerFrame.layouts;
    frame.SetPaneVisible(kNotes, true, true);
    EXPECT_TRUE(frame.Shown(kNotes));
    EXPECT_EQ(frame.bars->GetDockingPanes().FindSitePaneContainer(0)->CountVisiblePanes(), 2);
    EXPECT_GT(frame.managerFrame.layouts, layouts);
    frame.SetPaneVisible(kOutline, false, false);
    EXPECT_FALSE(frame.Shown(kOutline));
    EXPECT_FALSE(frame.bars->GetDockingPanes().FindSitePaneContainer(2)->IsShown());
    // A pane the frame does not have changes nothing.
    frame.SetPaneVisible(0xACFF, true, true);

    // Gathering: 1 on the left side, 0 on the right side.
    frame.GatherPanes(1);
    EXPECT_EQ(PanesPerSide(frame), (std::vector<int>{3, 0, 0, 0}));
    frame.GatherPanes(0);
    EXPECT_EQ(PanesPerSide(frame), (std::vector<int>{0, 0, 3, 0}));

    // A frame without a bar manager has no panes and no sides.
    struct BareFrame final : CQelFrame
    {
    } bare;
    bare.ListWorkspacePanes(all, 1);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(bare.CountPanesOnSide(0), -1);
    EXPECT_FALSE(bare.IsPaneVisible(kSlides));
    bare.GatherPanes(1);
    EXPECT_EQ(bare.RunBarsDialog(), 0);
}

TEST(FrameWorkspacePanes, TheDialogShowsHidesResetsAndGathersTheFramesPanes)
{
    QelFrameFakes::SettingsFolder settings("qel-workspaceoptions");
    PaneFrame frame;
    AddPanes(*frame.bars);
    DialogAnswer answer;
    int ran = 0;
    answer.run = [&](CQelParamDialogEx& d) {
        ++ran;
        // Listed in the frame's order, the names cut at their mnemonics,
        // each row's data its pane, checked while the pane shows.
        EXPECT_EQ(d.GetOwner(), frame.GetHwnd());
        EXPECT_EQ(d.GetRowCount(kQelWorkspacePaneList), 3);
        const std::vector<std::tuple<std::u16string, int, bool>> rows = {
            {u"", kSlides, true}, {u"Notes", kNotes, false}, {u"Outline", kOutline, true}};
        for (int i = 0; i < 3; ++i) {
            const QelDlgRow* row = d.GetRow(kQelWorkspacePaneList, i);
            EXPECT_EQ(row->cells[0], std::get<0>(rows[size_t(i)]));
            EXPECT_EQ(int(row->data), std::get<1>(rows[size_t(i)]));
            EXPECT_EQ(d.GetRowCheck(kQelWorkspacePaneList, i), std::get<2>(rows[size_t(i)]));
        }
        EXPECT_EQ(d.GetCurSel(kQelWorkspacePaneList), 0);
        // Panes on both sides: both ways of gathering are offered.
        EXPECT_TRUE(d.IsItemEnabled(kQelWorkspaceAllToRight));
        EXPECT_TRUE(d.IsItemEnabled(kQelWorkspaceAllToLeft));

        // A check changed shows or hides the frame's pane.
        d.UserToggleRow(kQelWorkspacePaneList, 1);
        EXPECT_TRUE(frame.Shown(kNotes));
        d.UserToggleRow(kQelWorkspacePaneList, 0);
        EXPECT_FALSE(frame.Shown(kSlides));
        EXPECT_EQ(frame.bars->GetDockingPanes().FindSitePaneContainer(0)->CountVisiblePanes(), 1);

        // Reset puts both back; a second Reset finds nothing to change and
        // leaves the frame's layout alone.
        d.UserClick(kQelWorkspaceReset);
        EXPECT_TRUE(frame.Shown(kSlides));
        EXPECT_FALSE(frame.Shown(kNotes));
        EXPECT_TRUE(frame.Shown(kOutline));
        EXPECT_TRUE(d.GetRowCheck(kQelWorkspacePaneList, 0));
        EXPECT_FALSE(d.GetRowCheck(kQelWorkspacePaneList, 1));
        const int layouts = frame.managerFrame.layouts;
        d.UserClick(kQelWorkspaceReset);
        EXPECT_EQ(frame.managerFrame.layouts, layouts);

        // Every pane on the left: only "to the right" is left to do; and the
        // reverse.
        d.UserClick(kQelWorkspaceAllToLeft);
        EXPECT_EQ(PanesPerSide(frame), (std::vector<int>{3, 0, 0, 0}));
        EXPECT_TRUE(d.IsItemEnabled(kQelWorkspaceAllToRight));
        EXPECT_FALSE(d.IsItemEnabled(kQelWorkspaceAllToLeft));
        d.UserClick(kQelWorkspaceAllToRight);
        EXPECT_EQ(PanesPerSide(frame), (std::vector<int>{0, 0, 3, 0}));
        EXPECT_FALSE(d.IsItemEnabled(kQelWorkspaceAllToRight));
        EXPECT_TRUE(d.IsItemEnabled(kQelWorkspaceAllToLeft));
        return IDOK;
    };
    EXPECT_EQ(frame.RunBarsDialog(), IDOK);
    EXPECT_EQ(ran, 1);
    // The panes stay where the dialog left them.
    EXPECT_EQ(PanesPerSide(frame), (std::vector<int>{0, 0, 3, 0}));
}

TEST(FrameWorkspacePanes, AnOpenSlidingPaneIsFinishedBeforeTheDialogOpens)
{
    QelFrameFakes::SettingsFolder settings("qel-workspaceoptions");
    struct Page final : IQelWorkspacePage
    {
        explicit Page(int id) : id(id) {}
        int id;
        int GetPageId() override { return id; }
        std::u16string GetTabText() override { return u"Page"; }
        bool IsPageVisible() override { return true; }
        void DrawContent(CHDrawCtx&, const RECT&) override {}
        SIZE GetTabSize() override { return SIZE{40, 22}; }
    } first(71), second(72);
    // The sliding workspace: the task pane on the left side slides its
    // pages out of a tab column.
    PaneFrame frame(QEL_WORKSPACE_VERTICAL);
    auto* bar = dynamic_cast<CQelTaskPaneToolBar*>(frame.bars->GetOrCreateBar(kTaskPaneId));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsDocked());
    CQelTaskPaneBar& pane = bar->GetTaskPane();
    pane.GetStack().OpenFirstPane(&first, true);
    pane.GetStack().OpenFirstPane(&second, false);
    auto* panel = dynamic_cast<CQelSlidingTabPanel*>(pane.GetStack().GetPaneAt(0));
    ASSERT_NE(panel, nullptr);
    pane.SetDockState(CQelTaskPaneBar::kOpen);
    pane.SetAltExtentMode(true);
    frame.bars->RecalcLayout(RECT{0, 0, 800, 600});
    panel->ActivateFromUser(&second, false);
    ASSERT_NE(panel->GetSlidingWindow(), nullptr);

    DialogAnswer answer;
    bool slidingWhileOpen = true;
    answer.run = [&](CQelParamDialogEx&) {
        slidingWhileOpen = panel->GetSlidingWindow() != nullptr;
        return IDCANCEL;
    };
    EXPECT_EQ(frame.RunBarsDialog(), IDCANCEL);
    EXPECT_FALSE(slidingWhileOpen);
    // Finished with its page given up: the task pane shows its tabs only.
    EXPECT_EQ(panel->GetActivePage(), nullptr);
    EXPECT_EQ(pane.GetDockState(), CQelTaskPaneBar::kTabsOnly);
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);)
        DispatchMessageW(&msg);
    pane.GetStack().RemoveAllPanes();
}

} // namespace WorkspaceOptionsTest

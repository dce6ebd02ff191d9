// The bar manager's docking panes (the sides' containers, pane windows, the
// pane-mode rules, the frame's pane menu), its broadcasts to the bars and
// the bars menu's entries, the user's own bars, and the classification of
// a bar's drag with the stuck state of a bar pushed along its row.
#include "barframefixtures.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/manager/bars/bardrag.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/qelframe.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/openpopups.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "frame/toolbox/slidingtoolbox.h"
#include "frame/toolbox/toolbox.h"
#include "frame/toolbox/toolboxdata.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace DockingPanesTest {

const int kItems[] = {0x7300, 0x7301, 0};
const QelBarDescriptor kTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {101, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_JOIN_ROW},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};
constexpr const char16_t* kRoot = u"Software\\Pellimore\\Test\\DockingPanes";

struct Frame final : QelFrameFakes::BarFrame
{
    Frame() : BarFrame(kRoot) {}
};

std::unique_ptr<CQelFrameBarManager> MakeManager(Frame& frame)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    auto manager = std::make_unique<CQelFrameBarManager>(&frame);
    manager->RegisterToolbarSet(u"Set", kTable, nullptr, 0);
    manager->SelectToolbarSet(u"Set");
    manager->RecalcLayout(RECT{0, 0, 800, 600});
    return manager;
}

// Two panes on the left side (the first shown by default) and one on the
// right, registered with the manager.
std::vector<CQelDockingPane*> AddPanes(CQelFrameBarManager& manager)
{
    std::vector<CQelDockingPane*> panes;
    for (const auto& [id, side, flags] :
         {std::tuple{0x7A00, 0, 1u}, std::tuple{0x7A01, 0, 0u}, std::tuple{0x7A02, 2, 1u}}) {
        auto pane = std::make_unique<CQelDockingPane>(id, u"Pane", side);
        pane->SetDockFlags(flags);
        panes.push_back(pane.get());
        EXPECT_TRUE(manager.GetPaneManager().AddPane(std::move(pane)));
    }
    manager.ReattachPanesToSites();
    return panes;
}

} // namespace DockingPanesTest

using namespace DockingPanesTest;

TEST(DockingPanes, ShowHideFloatAndDockBackThroughTheSides)
{
    Frame frame;
    auto manager = MakeManager(frame);
    const std::vector<CQelDockingPane*> panes = AddPanes(*manager);
    CQelPaneContainer* left = manager->GetSitePaneContainer(0);
    ASSERT_EQ(left->GetPaneCount(), 2);
    EXPECT_TRUE(panes[0]->IsPaneShown());
    EXPECT_FALSE(panes[1]->IsPaneShown());
    EXPECT_TRUE(manager->GetDockingPanes().IsPaneSiteShown(0));
    EXPECT_EQ(manager->GetDockingPanes().FindPaneSiteByContainer(left), left);

    // Hiding the last shown pane of a side takes the side's pane area away;
    // showing one brings it back; a pane shown already becomes active.
    EXPECT_TRUE(manager->RuzuPane(0x7A00, false, 1));
    EXPECT_FALSE(manager->GetDockingPanes().IsPaneSiteShown(0));
    EXPECT_TRUE(manager->RuzuPane(0x7A01, true, 1));
    EXPECT_TRUE(manager->GetDockingPanes().IsPaneSiteShown(0));
    EXPECT_TRUE(manager->RuzuPane(0x7A01, true, 1));
    EXPECT_TRUE(panes[1]->IsPaneActive());
    EXPECT_FALSE(manager->RuzuPane(0x7AFF, true, 1));

    // Floated, the side's panes move into a window of their own that shows
    // and hides with them.
    ASSERT_TRUE(manager->FloatPane(left, RECT{300, 200, 500, 450}, false));
    EXPECT_TRUE(left->IsEmpty());
    ASSERT_EQ(manager->GetDockingPanes().GetPaneFrameCount(), 1);
    CQelFloatingPaneFrame* window = manager->GetDockingPanes().GetPaneFrameAt(0);
    EXPECT_EQ(window->GetContainer()->GetPaneCount(), 2);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(manager->GetDockingPanes().CountOpenFloatingPaneFrames(), 1);
    EXPECT_EQ(manager->GetDockingPanes().CountVisibleFloatingPanes(), 1);
    EXPECT_EQ(manager->GetDockingPanes().HitTestFloatingPaneFrames(nullptr, POINT{350, 250}),
              window->GetContainer());
    EXPECT_EQ(manager->GetDockingPanes().HitTestFloatingPaneFrames(window->GetContainer(), POINT{350, 250}),
              nullptr);
    EXPECT_TRUE(manager->RuzuPane(0x7A01, false, 1));
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(manager->RuzuPane(0x7A01, true, 1));
    EXPECT_TRUE(window->IsVisible());
    manager->GetDockingPanes().ToggleFloatingPanes();
    EXPECT_FALSE(window->IsVisible());
    manager->GetDockingPanes().RestoreFloatingPanes();
    EXPECT_TRUE(window->IsVisible());

    // Docked again, the panes are back at their side and the window goes;
    // the side places its shown pane in the window's rectangle.
    const RECT floated = window->GetContainer()->GetRect();
    EXPECT_TRUE(manager->GetDockingPanes().DockFloatingPaneFrame(window, false));
    EXPECT_EQ(manager->GetDockingPanes().GetPaneFrameCount(), 0);
    EXPECT_EQ(left->GetPaneCount(), 2);
    EXPECT_TRUE(manager->GetDockingPanes().IsPaneSiteShown(0));
    const RECT placed = left->GetPanePlacement(panes[1]);
    EXPECT_EQ((std::vector<LONG>{placed.left, placed.top, placed.right, placed.bottom}),
              (std::vector<LONG>{floated.left, floated.top, floated.right, floated.bottom}));
    EXPECT_GT(placed.bottom, placed.top);
    const RECT none = left->GetPanePlacement(panes[0]);
    EXPECT_TRUE(none.right == none.left && none.bottom == none.top);

    // Gathered: the left and bottom sides' panes join the right side's,
    // after its first pane.
    manager->GetDockingPanes().MovePaneSites(false);
    CQelPaneContainer* right = manager->GetSitePaneContainer(2);
    ASSERT_EQ(right->GetPaneCount(), 3);
    EXPECT_EQ(right->GetFirstPane(), panes[2]);
    EXPECT_TRUE(left->IsEmpty() && left->IsEmptied());
    // Nothing to float from an empty side.
    EXPECT_FALSE(manager->FloatPane(left, RECT{}, false));
}

// A side's panes floated stand where they stood, less the margins of a
// floating window's frame, pushed off the edge they were docked at; docked
// back into another side they lie across it, and the side takes over from
// the pane window as the hot item.
TEST(DockingPanes, FloatedPanesStandWhereTheyStoodAndTheSideTakesTheHotItemBack)
{
    Frame frame;
    auto manager = MakeManager(frame);
    const std::vector<CQelDockingPane*> panes = AddPanes(*manager);
    CQelPaneContainer* left = manager->GetSitePaneContainer(0);
    // Laid out a little beyond the layout's left edge.
    left->SetRect(RECT{-4, 40, 216, 400});
    const RECT margins = QelGetWindowMetricsMargins(7);
    const RECT origin = QelWindowScreenRect(frame.window);
    ASSERT_TRUE(manager->FloatPane(left, RECT{300, 200, 500, 450}, false));
    CQelFloatingPaneFrame* window = manager->GetDockingPanes().GetPaneFrameAt(0);
    ASSERT_NE(window, nullptr);
    const RECT placed = QelWindowScreenRect(window->GetWindow());
    EXPECT_EQ(placed.left, origin.left + 1);
    EXPECT_EQ(placed.top, origin.top + 40);
    EXPECT_EQ(placed.right - placed.left, 220 - margins.left - margins.right);
    EXPECT_EQ(placed.bottom - placed.top, 360 - margins.top - margins.bottom);

    // The pointer over the pane window makes its container the hot item; a
    // bar's item under the pointer takes that over.
    SendMessageW(window->GetWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(manager->GetHotPaneContainer(), window->GetContainer());
    // Docked back on the right side, the panes lie across it and its
    // container is the hot item.
    window->GetContainer()->SetSide(2);
    ASSERT_TRUE(manager->GetDockingPanes().DockFloatingPaneFrame(window, false));
    CQelPaneContainer* right = manager->GetSitePaneContainer(2);
    EXPECT_EQ(manager->GetHotPaneContainer(), right);
    ASSERT_EQ(right->GetPaneCount(), 3);
    for (int i = 0; i < right->GetPaneCount(); ++i)
        EXPECT_TRUE(static_cast<CQelDockingPane*>(right->GetPaneAt(i))->IsVertical());
    // Gathered on the left: still across a vertical side, one pane leads.
    manager->GetDockingPanes().MovePaneSites(true);
    ASSERT_EQ(left->GetPaneCount(), 3);
    EXPECT_TRUE(
        std::any_of(panes.begin(), panes.end(), [](CQelDockingPane* p) { return p->IsPaneActive(); }));
}

// A floating frame of panes follows the frame's enabled state (disabled
// with it, enabled again with it) and keeps an active look while the frame
// has it, unless it is the window left out.
TEST(DockingPanes, FloatingFramesFollowTheFramesEnabledStateAndActiveLook)
{
    Frame frame;
    auto manager = MakeManager(frame);
    AddPanes(*manager);
    ASSERT_TRUE(manager->FloatPane(manager->GetSitePaneContainer(0), RECT{300, 200, 500, 450}, false));
    CQelFloatingPaneFrame* floating = manager->GetDockingPanes().GetPaneFrameAt(0);
    ASSERT_NE(floating, nullptr);
    HWND window = floating->GetWindow();
    ASSERT_NE(window, nullptr);

    EnableWindow(frame.window, FALSE);
    manager->SyncFloatingWithFrameEnabled();
    EXPECT_FALSE(IsWindowEnabled(window));
    EnableWindow(frame.window, TRUE);
    manager->SyncFloatingWithFrameEnabled();
    EXPECT_TRUE(IsWindowEnabled(window));

    manager->KeepFloatingFramesActive(window);
    EXPECT_FALSE(floating->IsPaintedActive());
    manager->ActivateFloatingWindows();
    EXPECT_TRUE(floating->IsPaintedActive());
}

// The workspace host of a real manager: a command selected runs the host's
// context pass with the frame's command context (made and released by the
// frame); the companion bar floats as wide as the host's rectangle.
TEST(DockingPanes, TheWorkspaceHostAsksTheFrameForItsContextAndFloatsAtItsRectangle)
{
    struct ContextFrame final : QelFrameFakes::BarFrame
    {
        ContextFrame() : BarFrame(kRoot) {}
        int made = 0, released = 0;
        int context = 0;
        void* CreateCommandUIContext() override
        {
            ++made;
            return &context;
        }
        void ReleaseCommandUIContext(void* object) override
        {
            if (object == &context) ++released;
        }
    } frame;
    static const int kTabs[] = {0x7300, 0x7301, 0};
    static const QelBarDescriptor table[] = {
        {CQelWorkspaceHost::kMenuBarId, 0, kTabs, 0, QEL_BAR_MENUTABBAR, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {CQelWorkspaceHost::kCompanionBarId, 0, kTabs, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    static const QelCommandTableRow commands[] = {{0x7300, {}}, {0x7301, {}}, {0, {}}};
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    CQelFrameBarManager manager(&frame);
    manager.RegisterToolbarSet(u"Set", table, commands, 0);
    ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
    manager.RecalcLayout(RECT{0, 0, 800, 600});
    CQelWorkspaceHost& host = manager.GetWorkspaceHost();
    // The menu tab bar's row made a layout; the table's first command is
    // current.
    ASSERT_NE(host.GetCurrentLayout(), nullptr);
    EXPECT_EQ(host.GetCurrentCommand(), 0x7300);
    host.SelectCommand(0x7301);
    EXPECT_EQ(host.GetCurrentCommand(), 0x7301);
    EXPECT_EQ(frame.made, 1);
    EXPECT_EQ(frame.released, 1);
    // The same command again asks nothing.
    host.SelectCommand(0x7301);
    EXPECT_EQ(frame.made, 1);

    // Floating, the companion bar stands at the rectangle's corner, as wide
    // as the rectangle.
    host.SetLayoutRect(RECT{20, 40, 520, 300});
    ASSERT_EQ(host.SetFloatingMode(1, true), 1);
    CQelFloatingBarWnd* window =
        manager.FindFloatingBarWnd(manager.GetBars().FindBar(CQelWorkspaceHost::kCompanionBarId));
    ASSERT_NE(window, nullptr);
    const RECT origin = QelWindowScreenRect(frame.window);
    const RECT placed = QelWindowScreenRect(window->GetWindow());
    EXPECT_EQ(placed.left, origin.left + 20);
    EXPECT_EQ(placed.top, origin.top + 40);
    EXPECT_EQ(placed.right - placed.left, 500);
}

// A container's shown panes share its rectangle in their order: one below
// the other at a left or right side, side by side at the top or bottom, the
// last taking what the division leaves; hidden panes have no place.
TEST(DockingPanes, AContainerPlacesItsShownPanesInItsRectangle)
{
    CQelDockingPane a(0xAC00, u"A", 0), b(0xAC01, u"B", 0), c(0xAC02, u"C", 0), hidden(0xAC03, u"D", 0);
    for (CQelDockingPane* pane : {&a, &b, &c})
        pane->SetPaneShown(true);
    auto edges = [](const RECT& r) { return std::vector<LONG>{r.left, r.top, r.right, r.bottom}; };
    struct Case
    {
        int side;
        std::vector<std::vector<LONG>> places; // a, b, c
    } cases[] = {
        {0, {{10, 20, 110, 120}, {10, 120, 110, 220}, {10, 220, 110, 321}}},
        {2, {{10, 20, 110, 120}, {10, 120, 110, 220}, {10, 220, 110, 321}}},
        {1, {{10, 20, 43, 321}, {43, 20, 76, 321}, {76, 20, 110, 321}}},
        {3, {{10, 20, 43, 321}, {43, 20, 76, 321}, {76, 20, 110, 321}}},
    };
    for (const Case& test : cases) {
        CQelPaneContainer container(test.side);
        for (CQelDockingPane* pane : {&a, &hidden, &b, &c})
            container.AddPane(pane, false);
        container.SetRect(RECT{10, 20, 110, 321});
        EXPECT_EQ(edges(container.GetPanePlacement(&a)), edges(RECT{})) << "before any placement";
        container.Recompute();
        EXPECT_EQ(edges(container.GetPanePlacement(&a)), test.places[0]) << test.side;
        EXPECT_EQ(edges(container.GetPanePlacement(&b)), test.places[1]) << test.side;
        EXPECT_EQ(edges(container.GetPanePlacement(&c)), test.places[2]) << test.side;
        EXPECT_EQ(edges(container.GetPanePlacement(&hidden)), edges(RECT{})) << test.side;
        // A pane taken out keeps no place; the others share the rectangle
        // again once it is computed again.
        ASSERT_TRUE(container.RemovePane(&b));
        EXPECT_EQ(edges(container.GetPanePlacement(&b)), edges(RECT{}));
        container.Recompute();
        const RECT last = container.GetPanePlacement(&c);
        EXPECT_EQ(test.side == 1 || test.side == 3 ? last.left : last.top,
                  test.side == 1 || test.side == 3 ? 60 : 170);
    }
    // Nothing shown: no place for any pane.
    CQelPaneContainer empty(0);
    empty.AddPane(&hidden, false);
    empty.SetRect(RECT{0, 0, 50, 50});
    empty.Recompute();
    EXPECT_EQ(edges(empty.GetPanePlacement(&hidden)), edges(RECT{}));
}

TEST(DockingPanes, PaneWindowsAndShownDockedPanesComeBackWithTheStoredLayout)
{
    QelFrameFakes::SettingsFolder settings("qeldockingpanes");
    // Panes of the pane range: two on the left (the first shown), one on
    // the right.
    const auto addPanes = [](CQelFrameBarManager& manager, int extraId) {
        std::vector<CQelDockingPane*> panes;
        for (const auto& [id, side, flags] : {std::tuple{0xAC00, 0, 1u}, std::tuple{0xAC01, 0, 0u},
                                              std::tuple{0xAC02, 2, 1u}, std::tuple{extraId, 0, 1u}}) {
            if (id == 0) continue;
            auto pane = std::make_unique<CQelDockingPane>(id, u"Pane", side);
            pane->SetDockFlags(flags);
            panes.push_back(pane.get());
            EXPECT_TRUE(manager.GetPaneManager().AddPane(std::move(pane)));
        }
        manager.ReattachPanesToSites();
        return panes;
    };
    {
        Frame frame;
        auto manager = MakeManager(frame);
        addPanes(*manager, 0);
        ASSERT_TRUE(manager->FloatPane(manager->GetSitePaneContainer(2), RECT{300, 200, 500, 420}, false));
        ASSERT_EQ(manager->GetDockingPanes().GetPaneFrameCount(), 1);
        ASSERT_TRUE(manager->SaveDockLayout());
    }
    {
        // The next start: the right pane floats where it was, the left one
        // is back in its side's container.
        Frame frame;
        auto manager = MakeManager(frame);
        const std::vector<CQelDockingPane*> panes = addPanes(*manager, 0);
        ASSERT_EQ(manager->GetSitePaneContainer(2)->GetPaneCount(), 1);
        EXPECT_TRUE(manager->LoadDockLayout());
        ASSERT_EQ(manager->GetDockingPanes().GetPaneFrameCount(), 1);
        CQelFloatingPaneFrame* window = manager->GetDockingPanes().GetPaneFrameAt(0);
        ASSERT_EQ(window->GetContainer()->GetPaneCount(), 1);
        EXPECT_EQ(window->GetContainer()->GetFirstPane(), panes[2]);
        EXPECT_EQ(window->GetContainer()->GetSide(), 2);
        EXPECT_TRUE(window->IsVisible());
        RECT placed{};
        ASSERT_TRUE(QelGetWindowScreenRect(window->GetWindow(), &placed));
        EXPECT_EQ(placed.left, 300);
        EXPECT_EQ(placed.top, 200);
        EXPECT_TRUE(manager->GetSitePaneContainer(2)->IsEmpty());
        CQelPaneContainer* left = manager->GetSitePaneContainer(0);
        EXPECT_EQ(left->GetPaneCount(), 2);
        EXPECT_TRUE(left->Contains(panes[0]));
        EXPECT_TRUE(manager->GetDockingPanes().IsPaneSiteShown(0));
        // Loaded again: one window still, the pane in it once.
        EXPECT_TRUE(manager->LoadDockLayout());
        EXPECT_EQ(manager->GetDockingPanes().GetPaneFrameCount(), 1);
        EXPECT_EQ(manager->GetSitePaneContainer(2)->GetPaneCount(), 0);
    }
    {
        // A docked pane outside the pane range makes the layout a damaged
        // one: the set's own layout stands.
        Frame frame;
        auto manager = MakeManager(frame);
        addPanes(*manager, 0xAD00);
        EXPECT_FALSE(manager->LoadDockLayout());
        EXPECT_TRUE(manager->GetOrCreateBar(100)->IsDocked());
    }
}

TEST(DockingPanes, PaneModeRulesFollowTheRequestAndTheAutoFlag)
{
    struct Case
    {
        DWORD options;
        bool shown;
        bool autoFlag;
        int mode;
        bool ruzu;
        int modeAfter;
        bool autoAfter;
        bool shownAfter;
    };
    const Case cases[] = {
        // A show request for a hidden pane with the auto flag: mode 1.
        {0, false, true, 0, true, 1, true, false},
        // Shown, mode 1, shown again: mode 2 and the auto flag follows.
        {0, true, false, 1, true, 2, true, true},
        // Hidden, mode 0, hidden again: mode 2, and the auto flag is clear.
        {0, false, false, 0, false, 2, false, false},
        // Hiding a shown pane: mode 0 and it hides.
        {0, true, true, 2, false, 0, false, false},
        // Kept shown on hide requests: the mode changes, the pane stays.
        {CQelDockingPane::kKeepShownOnHide, true, false, 1, false, 0, false, true},
        // Following the request: the mode stays, the auto flag and the pane
        // follow.
        {CQelDockingPane::kFollowsRequest, false, false, 0, true, 0, true, true},
    };
    for (const Case& c : cases) {
        Frame frame;
        auto manager = MakeManager(frame);
        auto pane = std::make_unique<CQelDockingPane>(0x7B00, u"Pane", 0, c.options);
        CQelDockingPane* made = pane.get();
        ASSERT_TRUE(manager->GetPaneManager().AddPane(std::move(pane)));
        ASSERT_TRUE(manager->GetSitePaneContainer(0)->AddPane(made, false));
        made->SetPaneShown(c.shown);
        made->SetAutoFlag(c.autoFlag);
        made->SetPaneMode(c.mode);
        EXPECT_TRUE(manager->GetDockingPanes().SetPaneMode(0x7B00, c.ruzu));
        EXPECT_EQ(made->GetPaneMode(), c.modeAfter) << c.options << c.shown << c.ruzu;
        EXPECT_EQ(made->GetAutoFlag(), c.autoAfter) << c.options << c.shown << c.ruzu;
        EXPECT_EQ(made->IsPaneShown(), c.shownAfter) << c.options << c.shown << c.ruzu;
    }
    Frame frame;
    auto manager = MakeManager(frame);
    EXPECT_FALSE(manager->GetDockingPanes().SetPaneMode(0x7B00, true));
}

// A context change of the active frame passes the ids of every bar and then
// of every pane to the frame; the panes menu's entries come checked, with
// their pictures.
TEST(DockingPanes, AContextChangeGivesTheFrameTheBarAndPaneIds)
{
    struct CommandFrame final : QelFrameFakes::BarFrame
    {
        CommandFrame() : BarFrame(kRoot) {}
        std::vector<int> commands;
        void FrameCommand(int id) override { commands.push_back(id); }
    } frame;
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    CQelFrameBarManager manager(&frame);
    manager.RegisterToolbarSet(u"Set", DockingPanesTest::kTable, nullptr, 0);
    ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
    AddPanes(manager);
    std::vector<int> bars;
    for (int i = 0; i < manager.GetBars().GetBarCount(); ++i)
        bars.push_back(manager.GetBarAt(i)->GetBarId());
    ASSERT_FALSE(bars.empty());
    manager.OnContextChanged(nullptr);
    std::vector<int> expected = bars;
    for (int id : {0x7A00, 0x7A01, 0x7A02})
        expected.push_back(id);
    EXPECT_EQ(frame.commands, expected);

    std::vector<std::unique_ptr<CQelFrameCtrlItem>> items;
    manager.GetPaneManager().CollectPaneMenuItems(items);
    ASSERT_FALSE(items.empty());
    for (const auto& item : items) {
        EXPECT_TRUE(item->IsChecked()) << item->GetCommandId();
        EXPECT_TRUE(item->IsRuzuMenuImage()) << item->GetCommandId();
    }
}

TEST(DockingPanes, TheFramesPaneMenuListsPanesAndItsCommands)
{
    QelFrameFakes::SettingsFolder settings("qel-dockingpanes");
    struct PaneFrame final : CQelFrame
    {
        PaneFrame() : managerFrame(this) { bars = std::make_unique<CQelFrameBarManager>(&managerFrame); }
        CQelFrameBarManager* GetBarManager() override { return bars.get(); }
        struct ManagerFrame final : IQelBarManagerFrame
        {
            explicit ManagerFrame(PaneFrame* owner) : owner(owner) {}
            PaneFrame* owner;
            QelFrameFakes::Site site;
            HWND GetWindow() override { return owner->GetHwnd(); }
            IQelFrameSite* GetFrameSite() override { return &site; }
            int LayoutStatusBar(const RECT&) override { return 0; }
            std::u16string GetRegistryName() override { return kRoot; }
            void RequestFrameLayout() override {}
        } managerFrame;
        std::unique_ptr<CQelFrameBarManager> bars;
    } frame;
    AddPanes(*frame.bars);
    std::vector<std::pair<int, std::u16string>> list;
    // The shown panes (the left side's first, the right side's), then the
    // pane commands between separators.
    EXPECT_EQ(frame.FillPaneMenu(list, true), 7);
    std::vector<int> ids;
    for (const auto& entry : list)
        ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<int>{0x7A00, 0x7A02, 1, 24098, 24126, 1, 24105}));
    list.clear();
    EXPECT_EQ(frame.GetPaneMenuItems(list), 2);
    // A pane of the frame shows and hides through the frame; none else.
    EXPECT_TRUE(frame.RuzuFramePane(0x7A01, true));
    EXPECT_TRUE(frame.bars->FindPane(0x7A01)->IsPaneShown());
    EXPECT_FALSE(frame.RuzuFramePane(0x7AFF, true));
}

// The frame's pop-up owner's list of open windows has the frame as its
// owner: closing windows on its own, it tells the frame's state.
TEST(BarManager, TheOpenPopupsTellTheFrameWhenTheyCloseOnTheirOwn)
{
    struct StateFrame final : QelFrameFakes::BarFrame
    {
        StateFrame() : BarFrame(kRoot) {}
        int changes = 0;
        void OnFrameStateChanged() override { ++changes; }
    } frame;
    CQelFrameBarManager manager(&frame);
    CQelPopupHost host(frame.window, &frame.site);
    manager.SetPopupOwner(&host);
    ASSERT_NE(host.GetWorkspace().GetOwner(), nullptr);
    host.GetWorkspace().ClosePopups();
    host.GetWorkspace().CloseAllExcept(nullptr);
    EXPECT_EQ(frame.changes, 2);
    // Another owner: the first list is the frame's no longer.
    manager.SetPopupOwner(nullptr);
    EXPECT_EQ(host.GetWorkspace().GetOwner(), nullptr);
}

// A press on a bar's button keeps the pointer's messages for the bar until
// the left button comes up or the right button is pressed or released:
// each ends the press and lets the frame's capture go. A right click on a
// side off its bars goes to the side's panes first: over a shown pane they
// take it, elsewhere on the side the frame's menu opens, and a side without
// panes opens none.
TEST(BarManager, TheRightButtonEndsABarsPressAndTheSidesPanesTakeItsClickFirst)
{
    struct MenuFrame final : QelFrameFakes::BarFrame
    {
        MenuFrame() : BarFrame(kRoot) {}
        std::vector<std::pair<LONG, LONG>> menus;
        bool RuzuContextMenuAt(POINT client) override
        {
            menus.emplace_back(client.x, client.y);
            return true;
        }
    } frame;
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    CQelFrameBarManager manager(&frame);
    manager.RegisterToolbarSet(u"Set", DockingPanesTest::kTable, nullptr, 0);
    ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
    manager.RecalcLayout(RECT{0, 0, 800, 600});
    const auto send = [&](UINT message, POINT at) {
        return manager.OnBarMouseMessage(InitFrameMouseEvent(&manager, frame.window, message,
                                                             message == WM_LBUTTONDOWN ? WPARAM(1) : 0,
                                                             MAKELPARAM(WORD(at.x), WORD(at.y))));
    };
    CQelToolBar* bar = manager.GetBars().FindBar(100);
    CQelFrameCtrlItem* button = nullptr;
    for (int i = 0; !button && bar->GetVisibleItem(i); ++i)
        if (bar->GetVisibleItem(i) != bar->GetGripperItem()) button = bar->GetVisibleItem(i);
    ASSERT_NE(button, nullptr);
    const RECT b = button->GetItemRect();
    const POINT onButton{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    for (const UINT ending : {UINT(WM_LBUTTONUP), UINT(WM_RBUTTONDOWN), UINT(WM_RBUTTONUP)}) {
        SCOPED_TRACE(ending);
        ASSERT_TRUE(send(WM_LBUTTONDOWN, onButton));
        ASSERT_EQ(manager.GetPressedItem(), bar);
        SetCapture(frame.window);
        EXPECT_TRUE(send(ending, onButton));
        EXPECT_EQ(manager.GetPressedItem(), nullptr);
        EXPECT_NE(GetCapture(), frame.window);
        if (GetCapture() == frame.window) ReleaseCapture();
    }
    // The bar's press took the right release: no menu.
    EXPECT_TRUE(frame.menus.empty());

    // The top site's row beyond its bars; a pane of the top side over its
    // right end.
    const RECT row = manager.GetDockSite(1)->GetRowAt(0)->GetRowRect();
    const LONG middle = (row.top + row.bottom) / 2;
    const POINT overPane{700, middle}, offPane{500, middle};
    ASSERT_EQ(manager.GetBars().HitTestDockedBars(offPane), nullptr);
    EXPECT_TRUE(send(WM_RBUTTONUP, overPane));
    EXPECT_TRUE(frame.menus.empty());
    auto pane = std::make_unique<CQelDockingPane>(0x7A10, u"Pane", 1);
    pane->SetDockFlags(1);
    ASSERT_TRUE(manager.GetPaneManager().AddPane(std::move(pane)));
    manager.ReattachPanesToSites();
    CQelPaneContainer* panes = manager.GetSitePaneContainer(1);
    panes->SetRect(RECT{600, row.top, 800, row.bottom});
    ASSERT_TRUE(panes->TakesClick(overPane));
    EXPECT_TRUE(send(WM_RBUTTONUP, overPane));
    EXPECT_TRUE(frame.menus.empty());
    EXPECT_TRUE(send(WM_RBUTTONUP, offPane));
    EXPECT_EQ(frame.menus, (std::vector<std::pair<LONG, LONG>>{{offPane.x, offPane.y}}));
}

TEST(BarManager, BroadcastsReachTheShownBarsAndTheBarsMenuListsEachBarOnce)
{
    Frame frame;
    QelUiSetHeadlessMonitors({RECT{0, 0, 1024, 768}});
    auto manager = MakeManager(frame);
    CQelToolBar* first = manager->GetOrCreateBar(100);
    CQelToolBar* second = manager->GetOrCreateBar(101);
    // Open pop-ups of other bars close; the bar given keeps its own.
    CQelPopupHost host(frame.window, &frame.site);
    manager->SetPopupOwner(&host);
    CQelMenu menu;
    menu.AppendItem(0xDB01, u"&Alpha");
    std::unique_ptr<CQelFrameCtrlItem> drop = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
    ASSERT_TRUE(QelAsPopupItem(drop.get())->BuildFromMenu(menu));
    CQelPopupItem* popup = QelAsPopupItem(drop.get());
    ASSERT_TRUE(first->InsertItem(std::move(drop), 1));
    ASSERT_TRUE(popup->OpenAt(manager.get(), POINT{40, 40}, false, frame.window));
    ASSERT_NE(popup->GetPopup(), nullptr);
    manager->NotifyBarsExcept(first);
    EXPECT_NE(popup->GetPopup(), nullptr);
    manager->NotifyBarsExcept(second);
    EXPECT_EQ(popup->GetPopup(), nullptr);

    // A bar of the frame's range that is no row of the set comes after the
    // set's entries; one the set lists comes once.
    CQelToolBar* user = manager->GetOrCreateBarOfKind(1, 23700, 1);
    user->SetName(u"Mine");
    std::vector<std::pair<int, std::u16string>> entries;
    manager->CollectBarMenuItems(entries, true);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, 23700);
    EXPECT_EQ(manager->CollectFrameBars().size(), 1u);

    // The user's bars: a floating one answers its id, a docked one stands
    // in a new top row.
    EXPECT_EQ(manager->CreateFloatingUserBar(u"Float", 23701), 23701);
    EXPECT_NE(manager->FindFloatingBarWnd(manager->GetOrCreateBarOfKind(1, 23701, 1)), nullptr);
    const int rows = manager->GetDockSite(1)->GetRowCount();
    CQelToolBar* docked = manager->CreateDockedUserBar(u"Docked", 23702);
    ASSERT_NE(docked, nullptr);
    EXPECT_TRUE(docked->IsDocked());
    EXPECT_EQ(manager->GetDockSite(1)->GetRowCount(), rows + 1);
    EXPECT_EQ(docked->GetItem(1)->GetCommandId(), 24192);

    // An item's state through its bar; an item of another bar is refused.
    CQelFrameCtrlItem* item = first->GetItem(2);
    EXPECT_TRUE(
        manager->SetBarItemState(100, item, CQelFrameCtrlItem::kChecked | CQelFrameCtrlItem::kDisabled));
    EXPECT_TRUE(item->IsChecked() && item->IsDisabled());
    EXPECT_FALSE(manager->SetBarItemState(101, item, 0));
    manager->SetPopupOwner(nullptr);
    QelUiSetHeadlessMonitors({});
}

TEST(BarDrag, MovesAreClassifiedByTheRowsUnderThePointer)
{
    struct Case
    {
        QelBarDragSituation situation;
        int code;
    };
    auto make = [](bool own, bool other, bool alone, bool locked, bool middle, bool outside, bool never) {
        QelBarDragSituation s;
        s.overOwnRow = own;
        s.overOtherRow = other;
        s.aloneInRow = alone;
        s.eitherRowLocked = locked;
        s.nearTargetMiddle = middle;
        s.outsideLayout = outside;
        s.neverFloats = never;
        return s;
    };
    const Case cases[] = {
        {make(true, false, true, false, false, true, false), QEL_BAR_DRAG_ALONG_ROW},
        {make(true, false, false, false, false, false, false), QEL_BAR_DRAG_ALONG_ROW},
        {make(true, false, false, false, false, true, false), QEL_BAR_DRAG_TEAR_OFF},
        {make(true, false, false, false, false, true, true), QEL_BAR_DRAG_ALONG_ROW},
        {make(false, true, true, false, false, false, false), QEL_BAR_DRAG_JOIN_ROW},
        {make(false, true, true, true, true, false, false), QEL_BAR_DRAG_SWAP_ROWS},
        {make(false, true, true, true, false, false, false), QEL_BAR_DRAG_NOTHING},
        {make(false, false, true, false, false, true, false), QEL_BAR_DRAG_TEAR_OFF},
        {make(false, false, true, false, false, true, true), QEL_BAR_DRAG_ALONG_ROW},
        {make(false, true, false, false, false, false, false), QEL_BAR_DRAG_LEAVE_ROW},
        {make(false, false, false, false, false, true, false), QEL_BAR_DRAG_LEAVE_ROW},
    };
    int index = 0;
    for (const Case& c : cases)
        EXPECT_EQ(QelClassifyBarDrag(c.situation), c.code) << "case " << index++;
}

TEST(BarDrag, ABarPushedAgainstTheEndWaitsForThePointerToComeBack)
{
    const RECT bar{100, 0, 160, 24};
    QelBarDragStuck stuck;
    EXPECT_FALSE(stuck.Holds(POINT{200, 10}, bar, true));
    stuck.StickHere(POINT{200, 10});
    // The first differing point fixes the direction (right of the anchor).
    EXPECT_TRUE(stuck.Holds(POINT{200, 10}, bar, true));
    EXPECT_TRUE(stuck.Holds(POINT{203, 10}, bar, true));
    EXPECT_EQ(stuck.direction, 2);
    // Far beyond the anchor: still stuck; back within reach: free.
    EXPECT_TRUE(stuck.Holds(POINT{230, 10}, bar, true));
    EXPECT_FALSE(stuck.Holds(POINT{204, 10}, bar, true));
    EXPECT_FALSE(stuck.stuck);

    // After a change of rows the bar is stuck beside its rectangle.
    stuck.StickBeside(POINT{90, 10}, bar, true, 6);
    EXPECT_EQ(stuck.direction, 1);
    EXPECT_EQ(stuck.anchor.x, 106);
    stuck.StickBeside(POINT{10, 50}, bar, false, 4);
    EXPECT_EQ(stuck.direction, 4);
    EXPECT_EQ(stuck.anchor.y, 4);
}

TEST(WorkspaceOrientation, TheToolboxStandsInTheHolderOfTheOrientation)
{
    QelFrameFakes::SettingsFolder settings("qel-toolboxholder");
    static const QelBarDescriptor table[] = {
        {QEL_TOOLBOX_BAR_ID, 0, nullptr, 0, QEL_BAR_TOOLBOX, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    Frame frame;
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    auto manager = std::make_unique<CQelFrameBarManager>(&frame);
    manager->RegisterToolbarSet(u"Toolbox", table, nullptr, 0);
    ASSERT_TRUE(manager->SelectToolbarSet(u"Toolbox"));
    // Horizontal: a plain holder, the toolbox in its row.
    ASSERT_NE(manager->GetOrCreateBar(QEL_TOOLBOX_BAR_ID), nullptr);
    ASSERT_NE(manager->GetToolboxHolder(), nullptr);
    EXPECT_FALSE(manager->GetToolboxHolder()->IsSliding());
    EXPECT_NE(dynamic_cast<CQelHorizonLayout*>(manager->GetWorkspaceType().CreateToolboxLayout().get()),
              nullptr);
    // Vertical: the bars are made anew and the toolbox gets its sliding
    // window.
    ASSERT_TRUE(manager->ChangeWorkspaceOrientation(QEL_WORKSPACE_VERTICAL));
    ASSERT_NE(manager->GetOrCreateBar(QEL_TOOLBOX_BAR_ID), nullptr);
    ASSERT_NE(manager->GetToolboxHolder(), nullptr);
    EXPECT_TRUE(manager->GetToolboxHolder()->IsSliding());
    EXPECT_EQ(manager->GetToolboxHolder()->GetSlidingWindow()->GetToolboxBar(),
              manager->GetToolboxHolder()->GetToolbox());
    EXPECT_NE(dynamic_cast<CQelVerticalLayout*>(manager->GetWorkspaceType().CreateToolboxLayout().get()),
              nullptr);
    // The holder goes with its bar.
    EXPECT_TRUE(manager->DestroyBar(QEL_TOOLBOX_BAR_ID));
    EXPECT_EQ(manager->GetToolboxHolder(), nullptr);
}

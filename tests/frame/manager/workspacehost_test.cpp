// The workspace host: the menu bar's buttons per context, the selection kept
// per set of buttons, the companion bars and their floating window.
#include "../barrecord.h"
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/core/framebarsite.h"
#include "frame/manager/workspace/workspacehost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using QelFrameFakes::LoadRecord;
using QelFrameFakes::StoreRecord;

namespace {

// The context the frame hands over: the commands it adds.
struct HostContext
{
    std::vector<int> context;
    std::vector<int> extra;
    int select = -1;
};

struct HostOwner final : IQelWorkspaceHostOwner
{
    std::map<int, int> kinds{{CQelWorkspaceHost::kMenuBarId, CQelWorkspaceHost::kMenuBarKind},
                             {CQelWorkspaceHost::kCompanionBarId, 1},
                             {CQelWorkspaceHost::kSecondCompanionBarId, 1}};
    std::map<int, bool> shown{{CQelWorkspaceHost::kCompanionBarId, true},
                              {CQelWorkspaceHost::kSecondCompanionBarId, true}};
    std::vector<int> row{100, 101, 0};
    std::vector<int> buttons;
    bool openWindows = false;
    bool window = false;
    bool windowVisible = false;
    RECT windowRect{};
    std::vector<std::string> told;

    bool HasBar(int id) override { return kinds.count(id) != 0; }
    int GetBarKind(int id) override { return kinds[id]; }
    bool IsBarShown(int id) override { return shown[id]; }
    void RuzuBar(int id, bool ruzu) override
    {
        shown[id] = ruzu;
        told.push_back(std::string(ruzu ? "show " : "hide ") + std::to_string(id));
    }
    bool BarHasFocus(int) override { return false; }
    bool menuObject = true;
    bool HasBarObject(int) override { return menuObject; }
    std::vector<int> GetRowCommands(int) override { return row; }
    void SetMenuBarButtons(const std::vector<int>& commands) override { buttons = commands; }
    void RefreshBar(int) override {}
    bool HasOpenWindows() override { return openWindows; }
    int FillLayoutForContext(void* context, QelMenuBarLayout& layout) override
    {
        const auto* c = static_cast<const HostContext*>(context);
        if (!c) return -1;
        layout.contextCommands = c->context;
        layout.extraCommands = c->extra;
        return c->select;
    }
    void RequestLayout() override {}
    bool CreateCompanionWindow(const RECT& rect) override
    {
        window = true;
        windowRect = rect;
        return true;
    }
    void DestroyCompanionWindow() override { window = windowVisible = false; }
    bool HasCompanionWindow() override { return window; }
    bool IsCompanionWindowVisible() override { return windowVisible; }
    void RuzuCompanionWindow(bool ruzu) override { windowVisible = ruzu; }
    void MoveCompanionWindow(const RECT& rect) override { windowRect = rect; }
    // The frame's client area starts at (100, 50) on the screen.
    RECT ClientToScreenRect(const RECT& r) override
    {
        return RECT{r.left + 100, r.top + 50, r.right + 100, r.bottom + 50};
    }
    void ResetCompanionWindow() override { ++resets; }
    int resets = 0;
};

const QelCommandTableRow kHostCommands[] = {{100, {}}, {101, {}}, {200, {}}, {201, {}}, {300, {}}, {0, {}}};

} // namespace

TEST(WorkspaceHost, EverySetOfButtonsKeepsItsOwnSelection)
{
    HostOwner owner;
    CQelWorkspaceHost host(&owner);
    // A menu bar without its own object describes no set of buttons.
    owner.menuObject = false;
    host.SetCommandTable(kHostCommands);
    EXPECT_EQ(host.GetLayoutCount(), 0);
    EXPECT_TRUE(owner.buttons.empty());
    owner.menuObject = true;
    host.SetCommandTable(kHostCommands);
    // The menu bar's row, the table's first command selected.
    EXPECT_EQ(owner.buttons, (std::vector<int>{100, 101}));
    EXPECT_EQ(host.GetCurrentCommand(), 100);
    EXPECT_EQ(host.GetLayoutCount(), 1);

    // A context with a command of its own: it comes first and is selected.
    HostContext picture{{200}, {300}, -1};
    host.UpdateForContext(&picture);
    EXPECT_EQ(owner.buttons, (std::vector<int>{200, 100, 101, 300}));
    EXPECT_EQ(host.GetCurrentCommand(), 200);
    EXPECT_EQ(host.GetLayoutCount(), 2);
    EXPECT_EQ(host.ClassifyCommand(200), 2);
    EXPECT_EQ(host.ClassifyCommand(300), 3);
    EXPECT_EQ(host.ClassifyCommand(101), 1);
    EXPECT_EQ(host.ClassifyCommand(999), 0);
    host.SelectCommand(300);
    EXPECT_EQ(host.GetCurrentCommand(), 300);

    // Another context with the same lists shares that set and its
    // selection; back to no context, the first set's selection returns.
    HostContext samePicture{{200}, {300}, -1};
    host.UpdateForContext(&samePicture);
    EXPECT_EQ(host.GetLayoutCount(), 2);
    EXPECT_EQ(host.GetCurrentCommand(), 300);
    HostContext none{};
    host.UpdateForContext(&none);
    EXPECT_EQ(host.GetCurrentCommand(), 100);
    EXPECT_EQ(owner.buttons, (std::vector<int>{100, 101}));
    // Coming back, the context's command appears anew and is selected.
    host.UpdateForContext(&samePicture);
    EXPECT_EQ(host.GetLayoutCount(), 2);
    EXPECT_EQ(host.GetCurrentCommand(), 200);

    // A command both in the context and on the bar is a context command.
    HostContext both{{101}, {}, -1};
    host.UpdateForContext(&both);
    EXPECT_EQ(host.ClassifyCommand(101), 2);
    EXPECT_EQ(host.GetCurrentCommand(), 101);

    // Nothing changes while a pop-up is open; a command outside the table
    // is never current.
    owner.openWindows = true;
    host.UpdateForContext(&picture);
    EXPECT_EQ(host.GetCurrentCommand(), 101);
    host.SetCurrentCommand(4242);
    EXPECT_EQ(host.GetCurrentCommand(), 101);
    // A new table forgets every set.
    host.SetCommandTable(kHostCommands);
    EXPECT_EQ(host.GetLayoutCount(), 1);
}

TEST(WorkspaceHost, CompanionBarsToggleTogetherAndFloatAtTheRememberedRectangle)
{
    HostOwner owner;
    CQelWorkspaceHost host(&owner);
    const int first = CQelWorkspaceHost::kCompanionBarId;
    const int second = CQelWorkspaceHost::kSecondCompanionBarId;
    // Mode 2 from both shown: the first goes, then the second, then both
    // come back (the second first).
    host.ToggleCompanionBars(2);
    EXPECT_FALSE(owner.shown[first]);
    EXPECT_TRUE(owner.shown[second]);
    host.ToggleCompanionBars(2);
    EXPECT_FALSE(owner.shown[second]);
    owner.told.clear();
    host.ToggleCompanionBars(2);
    EXPECT_EQ(owner.told,
              (std::vector<std::string>{"show " + std::to_string(second), "show " + std::to_string(first)}));
    // Mode 1: either shown hides both.
    owner.shown[first] = false;
    host.ToggleCompanionBars(1);
    EXPECT_FALSE(owner.shown[first]);
    EXPECT_FALSE(owner.shown[second]);
    EXPECT_TRUE(host.IsCompanionBarHidden());
    host.RuzuCompanionBars(true);
    EXPECT_TRUE(owner.shown[first] && owner.shown[second]);

    // A rectangle given before the window exists is where it is made, on
    // the screen.
    EXPECT_EQ(host.ToScreen(RECT{1, 2, 3, 4}).left, 1); // no window: as given
    host.SetLayoutRect(RECT{10, 20, 300, 60});
    EXPECT_EQ(host.SetFloatingMode(1, true), 1);
    EXPECT_TRUE(owner.window);
    EXPECT_EQ(owner.windowRect.left, 110);
    EXPECT_EQ(owner.windowRect.top, 70);
    EXPECT_TRUE(host.IsFloatingVisible());
    EXPECT_TRUE(host.IsCompanionBarHidden());
    host.SetLayoutRect(RECT{30, 40, 300, 60});
    EXPECT_EQ(owner.windowRect.left, 130);
    EXPECT_EQ(host.ToScreen(RECT{1, 2, 3, 4}).top, 52);
    // Hidden, the window forgets what it tracked; shown, it does not.
    host.RuzuFloatingWindow(true);
    EXPECT_EQ(owner.resets, 0);
    host.RuzuFloatingWindow(false);
    EXPECT_FALSE(host.IsFloatingVisible());
    EXPECT_EQ(owner.resets, 1);
    EXPECT_EQ(CQelWorkspaceHost::GetHostRevision(), 1);
    host.RuzuFloatingWindow(true);
    EXPECT_EQ(host.SetFloatingMode(0, true), 0);
    EXPECT_FALSE(owner.window);
    EXPECT_EQ(host.SetFloatingMode(4, true), 3);
    // A companion bar that never floats gets no window.
    owner.kinds[first] = CQelWorkspaceHost::kNeverFloatingKind;
    EXPECT_EQ(host.SetFloatingMode(1, true), CQelWorkspaceHost::kNeverFloatingKind);
    EXPECT_FALSE(owner.window);
}

TEST(WorkspaceHost, CommandGroupsAreRowsOfTheirOwnAndTheirRecordIsChecked)
{
    HostOwner owner;
    auto table = std::make_unique<CQelCommandGroupTable>();
    EXPECT_FALSE(table->SetGroup(QelCommandTableRow{100, {}}));
    ASSERT_TRUE(table->SetGroup(QelCommandTableRow{23240, {1, 2, 3}}));
    CQelCommandGroupTable* groups = table.get();
    CQelWorkspaceHost host(&owner, std::move(table));
    host.SetCommandTable(kHostCommands);
    ASSERT_NE(host.FindCommandRow(23240), nullptr);
    EXPECT_EQ(host.FindCommandRow(23240)->value[2], 3);
    EXPECT_EQ(host.FindCommandRow(23241), nullptr);
    EXPECT_NE(host.FindCommandRow(201), nullptr);
    // The groups follow the bar's commands.
    HostContext none{};
    owner.row = {100, 0};
    host.UpdateForContext(&none);
    EXPECT_EQ(owner.buttons, (std::vector<int>{100, 23240}));
    // A group's button shows its row's first value; a right click's pick is
    // forgotten on the next right click.
    EXPECT_EQ(groups->GetDisplayValue(23240), 1);
    EXPECT_EQ(groups->GetDisplayValue(23241), 0);
    groups->SetClickValues(4, 5, 6);
    groups->ClearClickValues();
    EXPECT_EQ(groups->GetClickValues()[1], 0);

    const std::vector<BYTE> record = StoreRecord(*groups);
    CQelCommandGroupTable loaded;
    ASSERT_TRUE(LoadRecord(loaded, record));
    ASSERT_NE(loaded.FindGroupRow(23240), nullptr);
    EXPECT_EQ(loaded.FindGroupRow(23240)->value[0], 1);
    auto patched = [&](size_t at, LONG value) {
        std::vector<BYTE> bytes = record;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    // More groups than there are ids, a group outside the ids, a short
    // record.
    for (const auto& damaged : {patched(0, 1000), patched(0, -1), patched(4, 500),
                                std::vector<BYTE>(record.begin(), record.end() - 2)}) {
        CQelCommandGroupTable refused;
        EXPECT_FALSE(LoadRecord(refused, damaged));
    }
}

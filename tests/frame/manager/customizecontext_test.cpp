// The frame's command that adds the command the user right-clicked on a bar
// to the user workspace: the workspace, its page and its group made on the
// first addition, the item's text cleaned, and a full workspace refused with
// a message.
#include "../barframefixtures.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "platform/base/convert.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <string>

namespace customizecontext_test {

const int kItems[] = {0x7300, 0x7301, 0};
const QelBarDescriptor kTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

struct Frame final : QelFrameFakes::BarFrame
{
    Frame() : BarFrame(u"Software\\Pellimore\\Test\\Frame") {}
};

struct Settings final : QelFrameFakes::SettingsFolder
{
    Settings() : SettingsFolder("qelcustomizecontext") {}
};

// The screen point at the middle of a bar's item.
POINT ScreenPointOf(CQelFrameBarManager& manager, CQelFrameCtrlItem* item)
{
    RECT origin{};
    EXPECT_TRUE(QelGetWindowScreenRect(manager.GetWindow(), &origin));
    const RECT r = item->GetItemRect();
    return POINT{origin.left + (r.left + r.right) / 2, origin.top + (r.top + r.bottom) / 2};
}

TEST(CustomizeContext, TheRightClickedCommandGoesIntoTheUserWorkspaceUntilItIsFull)
{
    Settings settings;
    Frame frame;
    const HMODULE strings = GetCommandInfoRegistry()->GetResourceModule();
    QelRegisterStringResource(strings, kQelUserWorkspaceCaptionId, u"My Workspace");
    QelRegisterStringResource(strings, kQelWorkspacePageCaptionId, u"Page");
    QelRegisterStringResource(strings, kQelWorkspaceFullMessageId, u"The workspace is full.");
    CQelFrameBarManager manager(&frame);
    ASSERT_TRUE(manager.RegisterToolbarSet(u"Set", kTable, nullptr, 0));
    ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
    manager.RecalcLayout(RECT{0, 0, 800, 600});
    CQelToolBar* bar = manager.GetOrCreateBar(100);
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->GetItemCount(), 4);
    CQelFrameCtrlItem* open = bar->GetItem(1);
    ASSERT_EQ(open->GetCommandId(), 0x7300);
    open->SetText(u"&Open...");

    // Nothing right-clicked yet: nothing to add.
    EXPECT_FALSE(manager.AddCommandToWorkspace());
    // A right click on the gripper names no command either.
    manager.OpenBarsMenu(ScreenPointOf(manager, bar->GetGripperItem()));
    EXPECT_FALSE(manager.AddCommandToWorkspace());

    manager.OpenBarsMenu(ScreenPointOf(manager, open));
    EXPECT_EQ(manager.GetCustomizeContext().GetClickedCommand(), 0x7300);
    ASSERT_TRUE(manager.AddCommandToWorkspace());
    CQelWorkspaceNode& root = manager.GetCustomizeContext().GetRoot();
    EXPECT_EQ(ListWorkspaceIds(root), std::vector<int>{23233});
    CQelWorkspaceNode* workspace = FindWorkspaceById(root, 23233);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->caption, u"My Workspace");
    ASSERT_EQ(workspace->children.size(), 1u);
    const CQelWorkspaceNode& page = *workspace->children[0];
    EXPECT_EQ(page.caption, u"Page 1");
    ASSERT_EQ(page.children.size(), 1u);
    const CQelWorkspaceNode& group = *page.children[0];
    ASSERT_EQ(group.children.size(), 1u);
    EXPECT_EQ(group.children[0]->desc.id, 0x7300);
    // The text without its mnemonic and ellipsis: empty, so the item shows
    // its command's name.
    EXPECT_EQ(group.children[0]->caption, u"");

    // The 60th command is taken, the 61st refused with the message.
    for (int i = 1; i < 60; ++i)
        ASSERT_TRUE(manager.AddCommandToWorkspace()) << i;
    EXPECT_EQ(CountWorkspaceItems(*workspace), 60);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager.AddCommandToWorkspace());
    const std::string told = testing::internal::GetCapturedStderr();
    // The message of its string id, as the frame's strings hold it: the
    // program's own table when a test before this one loaded it.
    CQelStringW full;
    full.LoadString(GetCommandInfoRegistry()->GetResourceModule(), kQelWorkspaceFullMessageId);
    ASSERT_FALSE(full.IsEmpty());
    EXPECT_NE(told.find(QelUtf16ToUtf8(std::u16string(full.GetString()))), std::string::npos) << told;
    EXPECT_EQ(CountWorkspaceItems(*workspace), 60);
}

// The customisation menu: its one entry runs the command of the
// customisation sheet; an entry of the window list gets no menu; asked again
// for the same window nothing new opens, for another window the first
// closes; the focus moving elsewhere closes it at the next tick.
TEST(CustomizeContext, CustomizationMenuIsOnePerWindowAndClosesWhenTheFocusLeaves)
{
    Frame frame;
    QelUiSetHeadlessMonitors({RECT{0, 0, 1024, 768}});
    QelFrameFakes::RecordingWindow commands;
    QelFrameFakes::RecordingWindow other;
    CQelPopupHost host(frame.window, &frame.site);
    CQelCustomizeContext context;
    auto entry = CreateFrameCtrlItemForCommand(0x7300, 0);

    context.SetClickedItem(CQelCustomizeContext::kPopupItem, entry.get());
    SetFocus(commands.hwnd);
    ASSERT_TRUE(context.OpenContextMenu(&host, frame.window, POINT{40, 40}, commands.hwnd));
    CQelPopupItem* menu = context.GetContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetChildCount(), 1);
    EXPECT_EQ(menu->GetChildAt(0)->GetCommandId(), kQelCustomizeSheetCommand);
    EXPECT_TRUE(menu->GetChildAt(0)->IsMenuMode());
    // A right click on the menu's own entry keeps the item it acts on.
    context.SetClickedItem(CQelCustomizeContext::kPopupItem, menu->GetChildAt(0));
    EXPECT_EQ(context.GetClickedCommand(), 0x7300);
    EXPECT_EQ(context.GetContextMenuWindow(), frame.window);
    EXPECT_TRUE(context.IsMenuTimerRunning());
    RECT placed{};
    EXPECT_TRUE(QelGetWindowScreenRect(menu->GetPopupWindow(), &placed));
    EXPECT_EQ(placed.left, 40);
    EXPECT_EQ(placed.top, 40);

    // The same window: the open menu stays, nothing new opens.
    HWND shown = menu->GetPopupWindow();
    EXPECT_TRUE(context.OpenContextMenu(&host, frame.window, POINT{300, 300}, commands.hwnd));
    EXPECT_EQ(menu->GetPopupWindow(), shown);
    EXPECT_EQ(host.GetLevelCount(), 1);
    // Another window: the menu opens anew there.
    EXPECT_TRUE(context.OpenContextMenu(&host, other.hwnd, POINT{300, 300}, commands.hwnd));
    EXPECT_EQ(context.GetContextMenuWindow(), other.hwnd);
    EXPECT_EQ(host.GetLevelCount(), 1);
    EXPECT_TRUE(QelGetWindowScreenRect(menu->GetPopupWindow(), &placed));
    EXPECT_EQ(placed.left, 300);

    // Return runs the entry: the command goes to the command window.
    MSG key{};
    key.hwnd = frame.window;
    key.message = WM_KEYDOWN;
    key.wParam = VK_DOWN;
    host.PreTranslate(key);
    key.wParam = VK_RETURN;
    host.PreTranslate(key);
    ASSERT_EQ(commands.Commands().size(), 1u);
    EXPECT_EQ(LOWORD(commands.Commands()[0].wParam), kQelCustomizeSheetCommand);
    EXPECT_FALSE(context.IsContextMenuOpen());
    context.OnMenuTimer();
    EXPECT_FALSE(context.IsMenuTimerRunning());

    // The focus stays: the menu stays; it moves elsewhere: the menu closes.
    ASSERT_TRUE(context.OpenContextMenu(&host, frame.window, POINT{40, 40}, commands.hwnd));
    context.OnMenuTimer();
    EXPECT_TRUE(context.IsContextMenuOpen());
    SetFocus(other.hwnd);
    context.OnMenuTimer();
    EXPECT_FALSE(context.IsContextMenuOpen());
    EXPECT_FALSE(context.IsMenuTimerRunning());

    // Entries of the window list and of the toolbox's pages get no menu.
    for (const int command : {23808, 23817, 23936, 23956}) {
        auto listed = CreateFrameCtrlItemForCommand(command, 0);
        context.SetClickedItem(CQelCustomizeContext::kPopupItem, listed.get());
        EXPECT_FALSE(context.OpenContextMenu(&host, frame.window, POINT{40, 40}, commands.hwnd)) << command;
    }
    EXPECT_FALSE(host.IsMenuOpen());
    QelUiSetHeadlessMonitors({});
}

} // namespace customizecontext_test

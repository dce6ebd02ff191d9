// The base frame's overridables (settings name, tooltip settings, the
// switch to the window system's frame, settings kept in safe mode, the
// frame's command states and the bars' menu) and the built-in toolbar-set
// tables (start-up registration, the command remap and the style table).
#include "barframefixtures.h"
#include "frame/controls/ctrlitem.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/qelframe.h"
#include "frame/manager/sets/toolbarsettables.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "framefakes.h"
#include "platform/base/recovery.h"
#include "platform/registry/registry.h"
#include "platform/ui/skin.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace QelFrameOvrTest {

const int kItems[] = {0x7300, 0x7301, 0};
const QelBarDescriptor kTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {101, 0, kItems, 0, 1, 0, 1, 0, 0},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};
// No bar shown by default: a set that does not count as usable.
const QelBarDescriptor kHiddenTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, 0},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};
// A set with the bar that only Korean users are offered.
const QelBarDescriptor kKoreanTable[] = {
    {kQelKoreanOnlyBarId, 0, nullptr, 0, 1, 0, 0, 0, QEL_BAR_STYLE_VISIBLE | 0x80000000u},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};
constexpr const char16_t* kRoot = u"Software\\Pellimore\\Test\\FrameOvr";

// The settings store in a private folder of this test's own.
struct Settings : QelFrameFakes::SettingsFolder
{
    Settings() : SettingsFolder("qel-frameovr") {}
};

struct NullFrame final : IQelBarManagerFrame
{
    QelFrameFakes::Site site;
    std::u16string key;
    HWND GetWindow() override { return nullptr; }
    IQelFrameSite* GetFrameSite() override { return &site; }
    int LayoutStatusBar(const RECT&) override { return 0; }
    std::u16string GetRegistryName() override { return key; }
    void RequestFrameLayout() override {}
};

std::vector<std::u16string> SetNames(CQelFrameBarManager& manager,
                                     const std::vector<std::u16string>& candidates)
{
    std::vector<std::u16string> names;
    for (const std::u16string& name : candidates)
        if (manager.SetCurrentToolbarSet(name.c_str())) names.push_back(name);
    return names;
}

// A frame with a bar manager of its own, its settings under kRoot.
class Frame final : public CQelFrame
{
public:
    Frame() : m_managerFrame(this) { m_bars = std::make_unique<CQelFrameBarManager>(&m_managerFrame); }
    CQelFrameBarManager* GetBarManager() override { return m_bars.get(); }
    std::u16string GetTooltipRegistryKey() override { return kRoot; }
    void ShowCaptionItem(bool show) override { captionShown = show; }
    int GetVersionCode() const override { return versionCode; }
    void OnFrameStateChanged() override { ++stateChanges; }
    bool GetFrameServiceState(int id, bool& on) override
    {
        on = true;
        return id == 24073;
    }
    bool captionShown = true;
    int versionCode = 0;
    int stateChanges = 0;

private:
    struct ManagerFrame final : IQelBarManagerFrame
    {
        explicit ManagerFrame(Frame* owner) : owner(owner) {}
        Frame* owner;
        QelFrameFakes::Site site;
        HWND GetWindow() override { return owner->GetHwnd(); }
        IQelFrameSite* GetFrameSite() override { return &site; }
        int LayoutStatusBar(const RECT&) override { return 0; }
        std::u16string GetRegistryName() override { return kRoot; }
        void RequestFrameLayout() override {}
    };
    ManagerFrame m_managerFrame;
    std::unique_ptr<CQelFrameBarManager> m_bars;
};

TEST(StartupToolbarSets, LanguageAndThemeListingDecideWhatIsRegistered)
{
    const QelBuiltinToolbarSet rows[] = {
        {u"Listed", kTable, nullptr, u"Listed", 1},
        {u"Unlisted", kTable, nullptr, u"Unlisted", 1},
        {u"Always", kHiddenTable, nullptr, nullptr, 0},
        {u"Korean", kKoreanTable, nullptr, u"Korean", 1},
    };
    const std::vector<std::u16string> all{u"Listed", u"Unlisted", u"Always", u"Korean"};
    const auto listed = [](const QelBuiltinToolbarSet& row) {
        return std::u16string(row.displayName ? row.displayName : u"") != u"Unlisted";
    };
    struct Case
    {
        const char16_t* language;
        std::vector<std::u16string> expected;
    };
    // The Korean row only on a Korean user interface (exact case).
    for (const Case& c : {Case{u"KOR", {u"Listed", u"Always", u"Korean"}},
                          Case{u"ENU", {u"Listed", u"Always"}}, Case{u"kor", {u"Listed", u"Always"}}}) {
        NullFrame frame;
        CQelFrameBarManager manager(&frame);
        QelRegisterStartupToolbarSets(manager, rows, std::size(rows), c.language, listed);
        EXPECT_EQ(SetNames(manager, all), c.expected) << std::string(c.language, c.language + 3);
    }
    // Nothing listed: every choosable row is registered after all, still
    // without the Korean one elsewhere.
    NullFrame frame;
    CQelFrameBarManager manager(&frame);
    QelRegisterStartupToolbarSets(manager, rows, std::size(rows), u"ENU",
                                  [](const QelBuiltinToolbarSet&) { return false; });
    EXPECT_EQ(SetNames(manager, all), (std::vector<std::u16string>{u"Listed", u"Unlisted", u"Always"}));
}

TEST(ToolbarSetTables, RemapAndStyleTablesAreSearchedAsGiven)
{
    const QelToolbarSetRemap remap[] = {
        {u"Set", {{10, 11}, {0, 0}, {12, 13}}}, // a command 0 ends the entry
        {u"Set", {{12, 14}, {10, 99}}},
        {u"Set", {{20, 21}}}, // the closing entry is never searched
    };
    EXPECT_EQ(QelMapToolbarCommand(remap, std::size(remap), u"Set", 10), 11);
    EXPECT_EQ(QelMapToolbarCommand(remap, std::size(remap), u"Set", 12), 14);
    EXPECT_EQ(QelMapToolbarCommand(remap, std::size(remap), u"Set", 20), 20);
    EXPECT_EQ(QelMapToolbarCommand(remap, std::size(remap), u"set", 10), 10);
    EXPECT_EQ(QelMapToolbarCommand(nullptr, 0, u"Set", 10), 10);

    const QelToolbarStyleEntry styles[] = {
        {nullptr, 23458},       {u"Other", 23459},      {u"DEFAULTSET", 23000},
        {u"DefaultSet", 23460}, {u"DefaultSet", 23457},
    };
    // A nameless entry matches no set; an unknown style id lets the walk go
    // on; names compare without regard to the case of ASCII letters.
    EXPECT_EQ(QelToolbarStyleOf(styles, std::size(styles), u"defaultset", false), 2);
    EXPECT_EQ(QelToolbarStyleOf(styles, std::size(styles), u"Other", false), 4);
    EXPECT_EQ(QelToolbarStyleOf(styles, std::size(styles), u"None", false), 0);
    EXPECT_EQ(QelToolbarStyleOf(styles, std::size(styles), u"None", true), 1);
    EXPECT_EQ(QelToolbarStyleOf(styles, std::size(styles), u"", false), 0);

    // The manager maps through the current set's entries.
    NullFrame frame;
    CQelFrameBarManager manager(&frame);
    ASSERT_TRUE(manager.RegisterToolbarSet(u"Set", kTable, nullptr, 0));
    manager.SetToolbarSetTables(remap, std::size(remap), styles, std::size(styles));
    EXPECT_EQ(manager.MapCommandId(10), 10); // no current set yet
    ASSERT_TRUE(manager.SetCurrentToolbarSet(u"Set"));
    EXPECT_EQ(manager.MapCommandId(10), 11);
}

TEST(FrameOverridables, SystemFrameFollowsTheSkinAndChangesTheWindowStyles)
{
    QelUiSetHeadless(true);
    const int before = QelSkinMetric(CQelFrame::kSystemFrameMetric);
    // The window system draws the frame here: the built-in skin says so.
    EXPECT_NE(before, 0);
    Frame frame;
    HWND window = frame.Create(RECT{0, 0, 300, 200});
    ASSERT_NE(window, nullptr);
    const auto style = [&] { return DWORD(GetWindowLongW(window, GWL_STYLE)); };
    const auto exStyle = [&] { return DWORD(GetWindowLongW(window, GWL_EXSTYLE)); };
    EXPECT_TRUE(frame.GetDisplayFlags() & CQelFrame::kDisplaySystemFrame);
    EXPECT_FALSE(frame.captionShown);
    EXPECT_EQ(style() & (WS_CAPTION | WS_THICKFRAME), WS_CAPTION | WS_THICKFRAME);
    EXPECT_TRUE(exStyle() & WS_EX_WINDOWEDGE);

    // A skin with its own caption: at the next layout the caption item
    // shows and the window system's frame goes.
    QelSetSkinMetric(CQelFrame::kSystemFrameMetric, 0);
    ASSERT_TRUE(QelSetClientSize(window, 320, 200));
    EXPECT_FALSE(frame.GetDisplayFlags() & CQelFrame::kDisplaySystemFrame);
    EXPECT_TRUE(frame.GetPreviousDisplayFlags() & CQelFrame::kDisplaySystemFrame);
    EXPECT_TRUE(frame.captionShown);
    EXPECT_EQ(style() & (WS_CAPTION | WS_THICKFRAME), 0u);
    EXPECT_FALSE(exStyle() & WS_EX_WINDOWEDGE);
    EXPECT_FALSE(frame.UpdateSystemFrame(0)); // no change, nothing applied

    // Windows of version code 9 keep their sizing border.
    EXPECT_TRUE(frame.UpdateSystemFrame(1));
    frame.versionCode = 9;
    EXPECT_TRUE(frame.UpdateSystemFrame(0));
    EXPECT_EQ(style() & (WS_CAPTION | WS_THICKFRAME), WS_THICKFRAME);
    QelSetSkinMetric(CQelFrame::kSystemFrameMetric, before);
    frame.SetApp(nullptr);
}

TEST(FrameOverridables, SettingsNameAndTooltipSettings)
{
    Settings settings;
    Frame frame;
    EXPECT_FALSE(frame.SetRegistryName(u""));
    ASSERT_TRUE(frame.SetRegistryName(u"Software\\Pellimore\\Viewer\\"));
    const std::u16string name = frame.GetRegistryName();
    // The trailing backslash goes before "_" and the language's suffix.
    ASSERT_EQ(name.rfind(u"Software\\Pellimore\\Viewer_", 0), 0u);
    EXPECT_GT(name.size(), std::u16string(u"Software\\Pellimore\\Viewer_").size());

    // Nothing stored: both flags stay on.
    EXPECT_TRUE(frame.SaveTooltipSettings(false));
    EXPECT_TRUE(frame.GetRuzuTooltips() && frame.GetRuzuScreenTooltips());
    frame.SetRuzuTooltips(false);
    ASSERT_TRUE(frame.SaveTooltipSettings(true));
    DWORD value = 7;
    CQelRegistry registry(u"Software\\Pellimore\\Test\\FrameOvr\\Tooltip", HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"RuzuTooltip", &value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"RuzuScreenTooltip", &value));
    EXPECT_EQ(value, 1u);
    // Read back into a fresh frame; a value missing keeps its default.
    ASSERT_TRUE(registry.DeleteValue(nullptr, u"RuzuScreenTooltip"));
    Frame other;
    other.SetRuzuScreenTooltips(false);
    EXPECT_TRUE(other.SaveTooltipSettings(false));
    EXPECT_FALSE(other.GetRuzuTooltips());
    EXPECT_FALSE(other.GetRuzuScreenTooltips());
    // Only 1 means on.
    ASSERT_TRUE(registry.WriteDwordValue(nullptr, u"RuzuTooltip", 2));
    other.SetRuzuTooltips(true);
    EXPECT_TRUE(other.SaveTooltipSettings(false));
    EXPECT_FALSE(other.GetRuzuTooltips());
}

TEST(FrameOverridables, SafeModeSavesNothingAndSetsSwitchWithTheirLayouts)
{
    Settings settings;
    Frame frame;
    CQelFrameBarManager& bars = *frame.GetBarManager();
    ASSERT_TRUE(bars.RegisterToolbarSet(u"First", kTable, nullptr, 0));
    ASSERT_TRUE(bars.RegisterToolbarSet(u"Second", kTable, nullptr, 0));
    ASSERT_TRUE(bars.SelectToolbarSet(u"First"));
    bars.LoadDockLayout();
    CQelRegistry registry(u"Software\\Pellimore\\Test\\FrameOvr\\Tooltip", HKEY_CURRENT_USER);
    DWORD value = 0;

    const DWORD mode = QelGetRecoveryMode();
    QelSetRecoveryMode(QEL_RECOVERY_ARMED);
    EXPECT_TRUE(frame.SaveFrameSettings());
    EXPECT_FALSE(registry.GetDwordValue(nullptr, u"RuzuTooltip", &value));
    QelSetRecoveryMode(mode);

    // A switch saves the frame's settings and makes the set current; the
    // current set again changes nothing.
    EXPECT_EQ(frame.SwitchToolbarSet(u"Second"), 1);
    EXPECT_TRUE(registry.GetDwordValue(nullptr, u"RuzuTooltip", &value));
    EXPECT_EQ(bars.GetCurrentToolbarSet()->name, u"Second");
    EXPECT_EQ(frame.stateChanges, 1);
    EXPECT_EQ(frame.SwitchToolbarSet(u"Second"), 0);
    EXPECT_EQ(frame.SwitchToolbarSet(u"Missing"), 0);
    EXPECT_EQ(frame.stateChanges, 1);
}

TEST(FrameOverridables, CommandStatesOfBarsAndTheBarsMenu)
{
    Settings settings;
    Frame frame;
    CQelFrameBarManager& bars = *frame.GetBarManager();
    ASSERT_TRUE(bars.RegisterToolbarSet(u"Set", kTable, nullptr, 0));
    ASSERT_TRUE(bars.SelectToolbarSet(u"Set"));
    struct Case
    {
        int command;
        int answer;
        bool disabled;
        bool checked;
    };
    // Items start disabled and unchecked. A shown bar's entry is checked, a
    // hidden one's not; the window list checks its first entry (this
    // frame); other commands are left alone.
    for (const Case& c : {Case{100, 1, false, true}, Case{101, 1, false, false},
                          Case{CQelFrame::kCustomizeCommand, 1, false, false},
                          Case{CQelFrame::kFirstWindowListCommand, 1, true, true},
                          Case{CQelFrame::kFirstWindowListCommand + 1, 1, true, false},
                          Case{24122, 1, true, false}, Case{0x7300, 0, true, false}}) {
        CQelCommandInfo info;
        info.id = c.command;
        CQelFrameCtrlItem item(info);
        item.SetDisabled(true, false);
        EXPECT_EQ(frame.UpdateFrameCommandUI(&item), c.answer) << c.command;
        EXPECT_EQ(item.IsDisabled(), c.disabled) << c.command;
        EXPECT_EQ(item.IsChecked(), c.checked) << c.command;
    }
    // The bars here have no captions: only the extras are listed.
    std::vector<std::pair<int, std::u16string>> list;
    EXPECT_EQ(frame.FillBarsMenu(list, false), 0);
    EXPECT_EQ(frame.FillBarsMenu(list, true), 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, 1);
    EXPECT_EQ(list[1].first, CQelFrame::kCustomizeCommand);
}

TEST(FrameOverridables, WorkspaceCommandsFrameServiceStatesAndTheBarsModalMode)
{
    Settings settings;
    Frame frame;
    CQelFrameBarManager& bars = *frame.GetBarManager();
    ASSERT_TRUE(bars.RegisterToolbarSet(u"Set", kTable, nullptr, 0));
    ASSERT_TRUE(bars.SelectToolbarSet(u"Set"));
    static const QelCommandTableRow commands[] = {{23100, {}}, {23101, {}}, {0, {}}};
    CQelWorkspaceHost& host = bars.GetWorkspaceHost();
    host.SetCommandTable(commands);
    host.SetCurrentCommand(23100);
    auto state = [&frame](int command, bool* checked) {
        CQelCommandInfo info;
        info.id = command;
        CQelFrameCtrlItem item(info);
        item.SetDisabled(true, false);
        const int answer = frame.UpdateFrameCommandUI(&item);
        *checked = item.IsChecked();
        return std::pair{answer, item.IsDisabled()};
    };
    bool checked = true;
    // The host's command is enabled, and unchecked while its companion bar
    // does not show; another host command likewise.
    EXPECT_EQ(state(23100, &checked), (std::pair{1, false}));
    EXPECT_FALSE(checked);
    EXPECT_EQ(state(23101, &checked), (std::pair{1, false}));
    EXPECT_FALSE(checked);
    // The frame service's state reaches its command; without a service
    // the command is handled and left as it is.
    EXPECT_EQ(state(24073, &checked), (std::pair{1, true}));
    EXPECT_TRUE(checked);
    EXPECT_EQ(state(24074, &checked), (std::pair{1, true}));
    EXPECT_FALSE(checked);
    // The bars follow the frame's modal mode.
    frame.SetModal(true);
    EXPECT_EQ(bars.GetBarsMode(), 1);
    EXPECT_TRUE(frame.IsModal());
    frame.SetModal(false);
    EXPECT_EQ(bars.GetBarsMode(), 0);
}

TEST(FrameOverridables, LeavingAModalStateClosesTheOpenMenus)
{
    QelUiSetHeadless(true);
    QelUiSetHeadlessMonitors({RECT{0, 0, 1024, 768}});
    {
        Frame frame;
        HWND window = frame.Create(RECT{0, 0, 300, 200});
        ASSERT_NE(window, nullptr);
        QelFrameFakes::Site site;
        site.window = window;
        CQelPopupHost host(window, &site);
        frame.GetBarManager()->SetPopupOwner(&host);
        CQelMenu menu;
        menu.AppendItem(0xDB01, u"&Alpha");
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
        CQelPopupItem* popup = QelAsPopupItem(item.get());
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->BuildFromMenu(menu));
        ASSERT_TRUE(host.OpenContextMenu(popup, POINT{20, 20}));
        frame.SetModal(true);
        EXPECT_TRUE(frame.IsModal());
        EXPECT_TRUE(host.IsMenuOpen());
        frame.SetModal(false);
        EXPECT_FALSE(frame.IsModal());
        EXPECT_FALSE(host.IsMenuOpen());
        EXPECT_FALSE(popup->IsDroppedDown());
        frame.GetBarManager()->SetPopupOwner(nullptr);
    }
    QelUiSetHeadlessMonitors({});
}

} // namespace QelFrameOvrTest

// The pickers of the bars and drop-downs: grid geometry and keyboard
// walking of the pick controls, the relay that turns picks into frame
// commands, the picker items and their drop-down buttons, the table
// picker, galleries (folding, remembered sizes, the engine, a drop-down
// without gallery), the recently used lists across a restart and the
// gallery tooltip styles.
#include "barframefixtures.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/imagelist.h"
#include "frame/core/frameapp.h"
#include "frame/core/registeredmessages.h"
#include "frame/core/stores/imageset.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupowner.h"
#include "frame/pickers/groupfiller.h"
#include "frame/pickers/groupitems.h"
#include "frame/pickers/imagetileaccessible.h"
#include "frame/pickers/imagetilegallery.h"
#include "frame/pickers/pickerdropdowns.h"
#include "frame/pickers/pickeritems.h"
#include "frame/pickers/recentuselists.h"
#include "frame/toolbox/commandpanel.h"
#include "frame/toolbox/panelelement.h"
#include "framefakes.h"
#include "platform/base/tempfile.h"
#include "platform/registry/registry.h"
#include "platform/ui/accessible.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/gesture.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace QelFrameFakes;

// Commands of these tests (a range no table of the program uses).
constexpr int kColorCmd = 31101;
constexpr int kTableCmd = 31102;
constexpr int kGalleryCmd = 31103;
constexpr int kRecentGalleryCmd = 31104;
constexpr int kImageCmd = 31105;
constexpr int kRecentCodeCmd = 31106;
constexpr int kFoldGalleryCmd = 31107;
constexpr int kBoundGalleryCmd = 31108;
constexpr int kTilePickerCmd = 31109;
constexpr int kTileGalleryCmd = 31110;

QelCtrlItemDesc Desc(int id, int type, uint32_t style, std::initializer_list<uint32_t> params = {})
{
    QelCtrlItemDesc desc{};
    desc.id = id;
    desc.type = uint16_t(type);
    desc.style = style;
    int i = 0;
    for (uint32_t p : params)
        desc.param[i++] = p;
    return desc;
}

const QelCtrlItemDesc* TestDescs()
{
    static const QelCtrlItemDesc table[] = {
        Desc(kColorCmd, 8, 0x1),
        Desc(-kColorCmd, 20, 0x310),
        Desc(kTableCmd, 39, 0x1000, {0, 0, 0, 0, uint32_t(kTableCmd), 0x00080006, 0x000A0005, 0x00030002, 0}),
        Desc(kGalleryCmd, 33, 0x2000),
        Desc(-kGalleryCmd, 34, 0x0060, {0, 0, 0x00C800A0, 0, 0, 0}),
        Desc(kRecentGalleryCmd, 34, 0x0260, {0, 0, 0x00C800A0, 0, 0, 0, 0, 0, 3}),
        Desc(kImageCmd, 13, 0),
        Desc(-kImageCmd, 22, 0),
        Desc(kRecentCodeCmd, 21, 0, {0, 0, 4, 20, 20, 4}),
        Desc(kFoldGalleryCmd, 34, 0x0060, {0, 0, 0x00C800A0, 0, 0, 0}),
        Desc(kBoundGalleryCmd, 34, 0x0060, {0, 0, 0x00030050, 0x1, 0, 0}),
        Desc(kTilePickerCmd, 34, 0x0860, {0, 0, 0x00C800A0, 0, 0, 0}),
        Desc(0, 0, 0),
    };
    return table;
}

// A strip of two 8 x 8 images written to a file: red, then blue with a
// magenta corner pixel.
std::string WriteTwoImageStrip(const std::string& folder)
{
    CHImageSurface strip(16, 8);
    strip.GetContext().FillRect(RECT{0, 0, 8, 8}, RGB(0xFF, 0, 0));
    strip.GetContext().FillRect(RECT{8, 0, 16, 8}, RGB(0, 0, 0xFF));
    strip.GetContext().FillRect(RECT{8, 0, 9, 1}, RGB(0xFF, 0, 0xFF));
    const std::string path = folder + "/strip.png";
    EXPECT_TRUE(strip.WritePng(path.c_str()));
    return path;
}

class PickerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterProgramMessages();
        CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
        registry->LoadCtrlItemDescs();
        registry->AppendCtrlItemDescs(TestDescs());
        QelRegisterPickerItemKinds();
    }
};

[[maybe_unused]] ::testing::Environment* const g_pickerEnvironment =
    ::testing::AddGlobalTestEnvironment(new PickerEnvironment);

// A command target that records what reaches it.
struct Recorder : CHDlgCtrlCmdTarget
{
    struct Call
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Call> calls;
    LRESULT OnCtrlCommand(void*, HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        calls.push_back({message, wParam, lParam});
        return 1;
    }
    std::vector<Call> Commands() const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.message == WM_COMMAND) out.push_back(c);
        return out;
    }
};

// A frame whose pop-up owner counts the closings of its menus.
struct ClosingOwner : IQelPopupOwner
{
    int closes = 0;
    IQelFrameBarManager* host = nullptr;
    IQelFrameBarManager* GetHost() override { return host; }
    IQelFramePopup* CreatePopup(CQelPopupItem*, HWND) override { return nullptr; }
    void OnPopupOpened(IQelFramePopup*) override {}
    void OnPopupClosed(IQelFramePopup*) override {}
    void CloseChain() override { ++closes; }
    bool OwnsWindow(HWND) override { return false; }
    int GetLevelCount() override { return 0; }
};

struct FrameHost : Manager
{
    ClosingOwner owner;
    FrameHost() { owner.host = this; }
    IQelPopupOwner* GetPopupOwner() override { return &owner; }
};

CHMouseEvent Mouse(UINT message, int x, int y)
{
    CHMouseEvent e;
    e.message = message;
    e.x = x;
    e.y = y;
    return e;
}

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// ---------------------------------------------------------------------------
// Grid geometry and keyboard walking

TEST(PickGrid, CellsHitTestAndExtent)
{
    QelPickGrid grid;
    grid.count = 7;
    grid.columns = 3;
    grid.cellWidth = 10;
    grid.cellHeight = 8;
    grid.gap = 2;
    grid.origin = POINT{5, 4};
    EXPECT_EQ(grid.Rows(), 3);
    const SIZE extent = grid.Extent();
    EXPECT_EQ(extent.cx, 3 * 10 + 2 * 2);
    EXPECT_EQ(extent.cy, 3 * 8 + 2 * 2);
    const RECT last = grid.CellRect(6);
    EXPECT_EQ(last.left, 5);
    EXPECT_EQ(last.top, 4 + 2 * 10);
    EXPECT_EQ(last.right, 15);
    EXPECT_EQ(last.bottom, 4 + 2 * 10 + 8);
    const RECT none = grid.CellRect(7);
    EXPECT_EQ(none.right - none.left, 0);

    const struct
    {
        POINT point;
        int cell;
    } cases[] = {
        {{5, 4}, 0},    // the first pixel of the first cell
        {{14, 11}, 0},  // its last pixel
        {{15, 4}, -1},  // the gap to its right
        {{17, 4}, 1},   // the second cell
        {{29, 16}, 5},  // the last cell of the second row
        {{17, 24}, -1}, // where the third row has no cell
        {{4, 4}, -1},   // left of the grid
        {{41, 4}, -1},  // right of the grid
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.HitTest(c.point), c.cell) << c.point.x << "," << c.point.y;
}

TEST(PickGrid, KeysWalkTheCells)
{
    QelPickGrid grid;
    grid.count = 7;
    grid.columns = 3;
    const struct
    {
        int from;
        int key;
        int to;
    } cases[] = {
        {-1, VK_RIGHT, 0}, {-1, VK_END, 6}, {0, VK_LEFT, 0}, {2, VK_RIGHT, 3}, {3, VK_LEFT, 2},
        {6, VK_RIGHT, 6},  {1, VK_DOWN, 4}, {4, VK_DOWN, 4}, {5, VK_DOWN, 5},  {4, VK_UP, 1},
        {1, VK_UP, 1},     {5, VK_HOME, 0}, {1, VK_END, 6},  {1, 'A', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.Walk(c.from, c.key), c.to) << c.from << " key " << c.key;
    QelPickGrid empty;
    EXPECT_EQ(empty.Walk(-1, VK_RIGHT), -1);
}

TEST(ColorPickCtrl, KeysReachTheButtonsAndPickTheFocusedColour)
{
    CQelColorPickCtrl control;
    control.SetColorWellFlag(QEL_COLORWELL_NONE_BUTTON | QEL_COLORWELL_OTHER_BUTTON);
    control.SetCtrlID(77);
    Recorder recorder;
    control.SetCmdTarget(&recorder);
    EXPECT_TRUE(control.OnKey(VK_HOME));
    EXPECT_EQ(control.GetFocus(), 0);
    EXPECT_TRUE(control.OnKey(VK_UP));
    EXPECT_EQ(control.GetFocus(), CQelColorPickCtrl::kFocusNone);
    EXPECT_TRUE(control.OnKey(VK_DOWN));
    EXPECT_TRUE(control.OnKey(VK_RIGHT));
    EXPECT_TRUE(control.OnKey(VK_DOWN));
    EXPECT_EQ(control.GetFocus(), 11);
    EXPECT_TRUE(control.OnKey(VK_RETURN));
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(LOWORD(DWORD(recorder.Commands()[0].wParam)), 77);
    EXPECT_EQ(control.GetColor(), CQelColorPickCtrl::PaletteColor(11));
    EXPECT_TRUE(control.OnKey(VK_END));
    EXPECT_TRUE(control.OnKey(VK_DOWN));
    EXPECT_EQ(control.GetFocus(), CQelColorPickCtrl::kFocusOther);
    // The other button opens the colour dialog at the current colour: a
    // colour chosen there is picked with the other button's code, a
    // cancelled dialog changes nothing.
    static COLORREF offered = 0;
    QelSetColorDialogResponder([](COLORREF initial, COLORREF*) {
        offered = initial;
        return false;
    });
    EXPECT_TRUE(control.OnKey(VK_SPACE));
    EXPECT_EQ(offered, CQelColorPickCtrl::PaletteColor(11));
    EXPECT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(control.GetColor(), CQelColorPickCtrl::PaletteColor(11));
    QelSetColorDialogResponder([](COLORREF, COLORREF* chosen) {
        *chosen = RGB(12, 34, 56);
        return true;
    });
    EXPECT_TRUE(control.OnKey(VK_SPACE));
    QelSetColorDialogResponder(nullptr);
    ASSERT_EQ(recorder.Commands().size(), 2u);
    EXPECT_EQ(HIWORD(DWORD(recorder.Commands()[1].wParam)), QEL_COLOR_PICK_OTHER);
    EXPECT_EQ(control.GetColor(), RGB(12, 34, 56));
    // A walk starts at the current colour's cell.
    CQelColorPickCtrl second;
    second.SetColor(CQelColorPickCtrl::PaletteColor(23));
    EXPECT_TRUE(second.OnKey(VK_RIGHT));
    EXPECT_EQ(second.GetFocus(), 23);
}

TEST(ColorPickCtrl, MousePicksOnlyOverAnEntryAndHoverNotifies)
{
    CQelColorPickCtrl control;
    control.SetNotifyColorFocusChange(true);
    control.SetClientOrg(100, 50);
    Recorder recorder;
    control.SetCmdTarget(&recorder);
    // Cell 12 (second row, third column) of the palette.
    const POINT cell{100 + 6 + 2 * 19 + 8, 50 + 6 + 19 + 8};
    EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_MOUSEMOVE, cell.x, cell.y)));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].message, GetRegisteredMessage(ZorRegisteredMessage::ColorFocusChange));
    EXPECT_EQ(COLORREF(recorder.calls[0].lParam), CQelColorPickCtrl::PaletteColor(12));
    EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_LBUTTONDOWN, cell.x, cell.y)));
    EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_LBUTTONUP, cell.x, cell.y)));
    EXPECT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(control.GetColor(), CQelColorPickCtrl::PaletteColor(12));
    // Between cells nothing is picked.
    EXPECT_FALSE(control.OnMouseEvent(Mouse(WM_LBUTTONUP, 100 + 6 + 16 + 1, 50 + 6 + 2)));
    EXPECT_EQ(recorder.Commands().size(), 1u);
}

// The transparency slider: a row under the grid while enabled; pressed, its
// thumb follows the pointer, and letting go sets the transparency and
// reports it. Positions stay within 0 to 100 %.
TEST(ColorPickCtrl, TransparencySliderFollowsThePointer)
{
    CQelColorPickCtrl control;
    control.SetClientOrg(100, 50);
    Recorder recorder;
    control.SetCmdTarget(&recorder);
    SIZE before{};
    ASSERT_TRUE(control.GetClientSize(&before));
    control.EnableTransparencySlider(true);
    SIZE after{};
    ASSERT_TRUE(control.GetClientSize(&after));
    EXPECT_EQ(after.cy, before.cy + 26);
    const int y = 50 + int(before.cy) + 11;
    const int left = 100 + 6 + 44, right = 100 + 6 + int(before.cx) - 12 - 6;
    EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_LBUTTONDOWN, left, y)));
    EXPECT_EQ(control.GetTransparencyPos(), 0);
    EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_MOUSEMOVE, (left + right) / 2, y + 40)));
    EXPECT_NEAR(control.GetTransparencyPos(), 50, 1);
    EXPECT_TRUE(recorder.Commands().empty());
    EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_LBUTTONUP, right + 300, y)));
    EXPECT_EQ(control.GetTransparencyPos(), 100);
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(HIWORD(DWORD(recorder.Commands()[0].wParam)), QEL_COLOR_PICK_TRANSPARENCY);
    control.SetTransparencyPos(-5);
    EXPECT_EQ(control.GetTransparencyPos(), 0);
    control.SetTransparencyPos(40);

    // With the none and other buttons the slider sits between the grid and
    // the other button; it goes again when disabled.
    control.SetColorWellFlag(QEL_COLORWELL_NONE_BUTTON | QEL_COLORWELL_OTHER_BUTTON);
    control.SetOtherButtonText(u"More Colors...");
    SIZE full{};
    ASSERT_TRUE(control.GetClientSize(&full));
    CHImageSurface surface(int(full.cx), int(full.cy), 1);
    control.OnDraw(surface.GetContext(), RECT{0, 0, full.cx, full.cy});
    if (const char* folder = std::getenv("QEL_TEST_PICTURES")) {
        EXPECT_TRUE(surface.WritePng((std::string(folder) + "/colour-picker-slider.png").c_str()));
    }
    control.EnableTransparencySlider(false);
    SIZE without{};
    ASSERT_TRUE(control.GetClientSize(&without));
    EXPECT_EQ(without.cy, full.cy - 26);
}

TEST(TablePickCtrl, SweepWithKeysAndMouse)
{
    CQelTablePickCtrl control;
    CQelTablePickCtrl::Data data;
    data.columns = 5;
    data.rows = 4;
    data.maxColumns = 8;
    data.maxRows = 6;
    control.SetTablePickCtrlData(data);
    control.SetNotifyListFocusChange(true);
    Recorder recorder;
    control.SetCmdTarget(&recorder);
    EXPECT_EQ(control.GetCaption(), u"Insert Table");
    EXPECT_TRUE(control.OnKey(VK_RIGHT));
    EXPECT_TRUE(control.OnKey(VK_RIGHT));
    EXPECT_TRUE(control.OnKey(VK_DOWN));
    EXPECT_EQ(control.GetSelColumns(), 2);
    EXPECT_EQ(control.GetSelRows(), 2);
    EXPECT_EQ(control.GetCaption(), u"2 x 2 Table");
    // The keyboard widens the grid up to the largest size, never beyond.
    for (int i = 0; i < 20; ++i)
        control.OnKey(VK_RIGHT);
    EXPECT_EQ(control.GetSelColumns(), 8);
    EXPECT_EQ(control.GetShownColumns(), 8);
    const UINT focus = GetRegisteredMessage(ZorRegisteredMessage::TableFocusChange);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back().message, focus);
    EXPECT_EQ(recorder.calls.back().lParam, MAKELPARAM(8, 2));
    EXPECT_TRUE(control.OnKey(VK_RETURN));
    EXPECT_EQ(recorder.Commands().size(), 1u);

    // The pointer over cell (3, 2) sweeps 3 columns by 2 rows.
    const int step = CQelTablePickCtrl::kCell + CQelTablePickCtrl::kGap;
    const int x = CQelTablePickCtrl::kMargin + 2 * step + 5;
    const int y = CQelTablePickCtrl::kCaption + step + 5;
    EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_MOUSEMOVE, x, y)));
    EXPECT_EQ(control.GetSelColumns(), 3);
    EXPECT_EQ(control.GetSelRows(), 2);
    EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_LBUTTONDOWN, x, y)));
    EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_LBUTTONUP, x, y)));
    EXPECT_EQ(recorder.Commands().size(), 2u);
    // A click on the caption picks nothing.
    EXPECT_FALSE(control.OnMouseEvent(Mouse(WM_LBUTTONUP, x, 3)));
    EXPECT_EQ(recorder.Commands().size(), 2u);
}

// ---------------------------------------------------------------------------
// The relay

TEST(PickRelay, CommandsCloseTheMenusHoverNotificationsDoNot)
{
    FrameHost frame;
    RecordingWindow window;
    frame.window = window.hwnd;
    CQelPickRelayTarget relay(&frame);
    CQelColorPickCtrl control;
    EXPECT_EQ(relay.OnCtrlCommand(&control, nullptr, WM_COMMAND, MAKEWPARAM(5, 0), 0), 1);
    EXPECT_EQ(frame.owner.closes, 1);
    const ZorRegisteredMessage hovers[] = {
        ZorRegisteredMessage::ColorFocusChange,     ZorRegisteredMessage::QelColorFocusChange,
        ZorRegisteredMessage::TransparencyChanging, ZorRegisteredMessage::TransparencyChanged,
        ZorRegisteredMessage::ImageFocusChange,     ZorRegisteredMessage::GroupFocusChange,
        ZorRegisteredMessage::GroupRButtonUp,       ZorRegisteredMessage::TableFocusChange,
    };
    for (ZorRegisteredMessage hover : hovers) {
        EXPECT_TRUE(IsPickNotification(GetRegisteredMessage(hover))) << int(hover);
        relay.OnCtrlCommand(&control, nullptr, GetRegisteredMessage(hover), 0, 0);
    }
    EXPECT_EQ(frame.owner.closes, 1);
    EXPECT_FALSE(IsPickNotification(0));
    EXPECT_FALSE(IsPickNotification(GetRegisteredMessage(ZorRegisteredMessage::ColorClosed)));
    // Everything reached the frame window unchanged.
    ASSERT_EQ(window.messages.size(), 9u);
    EXPECT_EQ(window.messages[0].message, UINT(WM_COMMAND));
    EXPECT_EQ(window.messages[8].message, GetRegisteredMessage(ZorRegisteredMessage::TableFocusChange));
    // Without a frame the message is dropped.
    CQelPickRelayTarget none(nullptr);
    EXPECT_EQ(none.OnCtrlCommand(&control, nullptr, WM_COMMAND, 0, 0), 0);
}

// ---------------------------------------------------------------------------
// Picker items

TEST(PickerItems, ColourWellFlagsFromTheDescriptorStyle)
{
    const struct
    {
        DWORD style;
        DWORD flags;
    } cases[] = {{0x280, 0x1002}, {0x0610, 0x1009}, {0x00A0, 0x6}, {0x0100, 0}, {0x0010, 0x1}};
    for (const auto& c : cases)
        EXPECT_EQ(CQelColorPickItem::ColorWellFlagsFromStyle(c.style), c.flags) << std::hex << c.style;
}

namespace {

// An application whose frames keep colour-source callbacks under key 0.
struct SourceFrame : IQelBaseAppFrame
{
    QelFrameItemCallback source;
    UINT GetFrameId() override { return 1; }
    void SetFrameIndex(int) override {}
    const QelFrameItemCallback* GetFrameCallback(int key) override
    {
        return key == 0 && source ? &source : nullptr;
    }
};

using SourceApp = QelFrameFakes::FrameApp;

int ColorSourceOf(const std::unique_ptr<CQelFrameCtrlItem>& item)
{
    auto* picker = dynamic_cast<CQelColorPickItem*>(item.get());
    return picker ? picker->GetControl().GetColorSource() : -1;
}

} // namespace

TEST(PickerItems, AColourGridTakesItsSourceFromTheFirstFramesCallback)
{
    SourceApp app;
    SourceFrame first;
    SourceFrame second;
    std::vector<int> asked;
    first.source = [&](int id) {
        asked.push_back(id);
        return id + 7;
    };
    second.source = [](int) { return 99; };

    // The application is the process's only while the test runs.
    struct Reset
    {
        ~Reset() { QelSetFrameApp(nullptr); }
    } reset;
    // No application, or one without frames or without a callback: no source.
    QelSetFrameApp(nullptr);
    EXPECT_EQ(ColorSourceOf(CreateFrameCtrlItemForCommand(-kColorCmd, 0)), 0);
    QelSetFrameApp(&app);
    EXPECT_EQ(ColorSourceOf(CreateFrameCtrlItemForCommand(-kColorCmd, 0)), 0);
    SourceFrame bare;
    app.frames = {&bare, &first};
    EXPECT_EQ(ColorSourceOf(CreateFrameCtrlItemForCommand(-kColorCmd, 0)), 0);
    EXPECT_TRUE(asked.empty());

    // The first frame's callback is asked with the command's absolute id;
    // the command id of the item stays as registered.
    app.frames = {&first, &second};
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(-kColorCmd, 0);
    EXPECT_EQ(ColorSourceOf(item), kColorCmd + 7);
    EXPECT_EQ(item->GetCommandId(), -kColorCmd);
    EXPECT_EQ(asked, std::vector<int>{kColorCmd});

    // Other kinds ask nothing.
    asked.clear();
    EXPECT_NE(CreateFrameCtrlItemForCommand(kImageCmd, 0), nullptr);
    EXPECT_NE(CreateFrameCtrlItemForCommand(kRecentCodeCmd, 0), nullptr);
    EXPECT_TRUE(asked.empty());
}

TEST(PickerItems, SizeStateAndForwardingOfAColourPicker)
{
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(-kColorCmd, 0);
    auto* picker = dynamic_cast<CQelColorPickItem*>(item.get());
    ASSERT_NE(picker, nullptr);
    CQelColorPickCtrl& control = picker->GetControl();
    // Style 0x310: a none button (bit 4), no other button, focus notices.
    EXPECT_EQ(control.GetColorWellFlag(), 0x1001u);
    EXPECT_TRUE(control.GetNotifyColorFocusChange());
    EXPECT_EQ(control.GetCtrlID(), kColorCmd);
    SIZE client{};
    ASSERT_TRUE(control.GetClientSize(&client));
    const SIZE size = picker->CalcSize();
    EXPECT_EQ(size.cx, client.cx);
    EXPECT_EQ(size.cy, client.cy);

    Host host;
    picker->SetOwnerBar(&host.bar);
    picker->SetItemRect(RECT{10, 10, 10 + client.cx, 10 + client.cy});
    EXPECT_EQ(control.GetWindowHandle(), host.window.hwnd);
    EXPECT_EQ(control.GetClientOrg().x, 10);
    picker->SetDisabled(true, false);
    EXPECT_TRUE(control.GetStyle() & QEL_PICK_WS_DISABLED);
    const RECT cell = RECT{10 + 6, 10 + 6 + 26, 10 + 6 + 16, 10 + 6 + 26 + 16};
    const POINT at = Centre(cell);
    picker->OnMouseMessage(host.Message(WM_LBUTTONDOWN, at.x, at.y));
    picker->OnMouseMessage(host.Message(WM_LBUTTONUP, at.x, at.y));
    EXPECT_EQ(control.GetColor(), QEL_NO_COLOR);
    picker->SetDisabled(false, false);
    EXPECT_FALSE(control.GetStyle() & QEL_PICK_WS_DISABLED);
    picker->OnMouseMessage(host.Message(WM_LBUTTONDOWN, at.x, at.y));
    picker->OnMouseMessage(host.Message(WM_LBUTTONUP, at.x, at.y));
    EXPECT_EQ(control.GetColor(), CQelColorPickCtrl::PaletteColor(0));
    // The pick reached the frame window as the picker's command.
    const std::vector<RecordingWindow::Message> commands = host.window.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(DWORD(commands[0].wParam)), kColorCmd);

    // Leaving the item sends the control one mouse-leave: its hover ends.
    picker->OnMouseMessage(host.Message(WM_MOUSEMOVE, at.x, at.y));
    picker->SetHot(true, false);
    EXPECT_EQ(control.GetFocus(), 0);
    picker->SetHot(false, false);
    EXPECT_EQ(control.GetFocus(), -1);
    // A click is never the item's own command.
    EXPECT_TRUE(picker->Execute(host.Message(WM_LBUTTONUP, 0, 0)));
    EXPECT_EQ(host.window.Commands().size(), 1u);
}

TEST(PickerItems, ImageIdIsTheCommandMadePositive)
{
    const struct
    {
        int id;
        int image;
    } cases[] = {{-5, 5}, {-1, -1}, {7, 7}, {0, 0}};
    for (const auto& c : cases) {
        QelCtrlItemDesc desc = Desc(c.id, 20, 0);
        CQelCommandInfo info;
        info.id = c.id;
        info.desc = &desc;
        CQelColorPickItem item(info);
        EXPECT_EQ(item.GetImageId(), c.image) << c.id;
    }
}

TEST(PickerItems, ColourCopyTakesTheSourcesValuesWithTheColourLast)
{
    std::unique_ptr<CQelFrameCtrlItem> a = CreateFrameCtrlItemForCommand(-kColorCmd, 0);
    std::unique_ptr<CQelFrameCtrlItem> b = CreateFrameCtrlItemForCommand(-kColorCmd, 0);
    auto* face = QelQueryItemFace<IQelColorPickItem>(a.get(), IID_IQelColorPickItem);
    ASSERT_NE(face, nullptr);
    face->SetNoneButtonText(u"Nothing");
    face->SetTransparencyPos(40);
    face->SetColor(RGB(1, 2, 3));
    ASSERT_TRUE(b->CopyFrom(a.get()));
    auto* copy = QelQueryItemFace<IQelColorPickItem>(b.get(), IID_IQelColorPickItem);
    ASSERT_NE(copy, nullptr);
    WCHAR buffer[4]{};
    EXPECT_EQ(std::u16string(copy->GetNoneButtonText(buffer, 4)), u"Nothing");
    EXPECT_EQ(std::u16string(buffer), u"Not");
    EXPECT_EQ(copy->GetTransparencyPos(), 40);
    EXPECT_EQ(copy->GetQelColor().rgb, RGB(1, 2, 3));
}

TEST(PickerItems, RecentCodeReselectsOrRereads)
{
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kRecentCodeCmd, 0);
    auto* picker = dynamic_cast<CQelRecentCodePickItem*>(item.get());
    ASSERT_NE(picker, nullptr);
    CQelRecentCodePickCtrl& control = picker->GetControl();
    control.RecordCode(u"B");
    control.RecordCode(u"A");
    control.Initialize();
    // B is used again: the record leads with it, the shown list not yet.
    control.RecordCode(u"B");
    // The code shown first is selected; the list is not read again (it
    // would lead with B).
    picker->SetMostRecent(u"A");
    EXPECT_EQ(control.GetIndex(), 0);
    EXPECT_EQ(std::u16string(control.GetMostRecentCode()), u"A");
    // A code further down: the list is read again from the record.
    picker->SetMostRecent(u"B");
    EXPECT_EQ(control.GetIndex(), 0);
    EXPECT_EQ(std::u16string(control.GetMostRecentCode()), u"B");
    // A code the list does not show changes nothing.
    control.RecordCode(u"A");
    picker->SetMostRecent(u"Z");
    EXPECT_EQ(std::u16string(control.GetMostRecentCode()), u"B");
    EXPECT_EQ(control.GetCount(), 2);
}

TEST(PickerItems, UnsupportedImageCellsFollowTheUnsupportedPart)
{
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(-kImageCmd, 0);
    auto* picker = dynamic_cast<CQelImagePickItem*>(item.get());
    ASSERT_NE(picker, nullptr);
    // An image grid reports its picks under the negated command id.
    EXPECT_EQ(picker->GetControl().GetCtrlID(), kImageCmd);
    picker->GetControl().SetImagePickCtrlData(2, 0, 4);
    picker->GetControl().ModifyItemStyle(0, 0, CQelImagePickCtrl::kItemUnsupported);
    picker->SetUnsupportedCells({1, 3});
    // Through the item's unsupported part, as the command layer reaches it.
    auto* host = QelQueryItemFace<IQelUnsupportedHost>(picker, IID_IQelUnsupportedHost);
    ASSERT_NE(host, nullptr);
    host->GetUnsupportedImpl()->SetUnsupported(true, false);
    EXPECT_TRUE(picker->GetControl().GetStyle() & 0x2);
    EXPECT_EQ(picker->GetItemStyle(0), 0u);
    EXPECT_EQ(picker->GetItemStyle(1), CQelImagePickCtrl::kItemUnsupported);
    EXPECT_EQ(picker->GetItemStyle(2), 0u);
    EXPECT_EQ(picker->GetItemStyle(3), CQelImagePickCtrl::kItemUnsupported);
    // Its check state is the chosen cell.
    picker->SetIndex(2);
    EXPECT_EQ(host->GetUnsupportedImpl()->GetCheckState(), 2);
}

// An image grid cuts its cells' images from the bitmap its descriptor
// names, one cell for each image, and draws them; its texts fill as many
// cells as there are images. A bitmap it cannot load leaves no cells.
TEST(PickerItems, ImageGridShowsTheImagesOfItsBitmap)
{
    const std::string folder = QelCreateTempFolder("imagegrid");
    const std::string path = WriteTwoImageStrip(folder);
    QelRegisterBitmapResource(9912, std::u16string(path.begin(), path.end()));
    static const QelCtrlItemDesc table[] = {Desc(-31190, 22, 0, {0, 0, 2, 9912, 8, 0, 0xFF00FF}),
                                            Desc(-31191, 22, 0, {0, 0, 2, 9913, 8, 0, 0xFF00FF}),
                                            Desc(0, 0, 0)};
    GetCommandInfoRegistry()->AppendCtrlItemDescs(table);
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(-31190, 0);
    auto* picker = dynamic_cast<CQelImagePickItem*>(item.get());
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->GetImageList(), nullptr);
    CQelImagePickCtrl& control = picker->GetControl();
    EXPECT_EQ(control.GetImageList(), picker->GetImageList());
    EXPECT_EQ(control.GetItemCount(), 2);
    const SIZE size = picker->CalcSize();
    picker->SetItemRect(RECT{0, 0, size.cx, size.cy});
    CHImageSurface surface(int(size.cx), int(size.cy));
    surface.GetContext().FillRect(RECT{0, 0, size.cx, size.cy}, RGB(255, 255, 255));
    picker->Draw(surface.GetContext());
    // Cells of 16 x 16 from (4, 4), two pixels apart: red, then blue.
    EXPECT_EQ(surface.GetPixel(4 + 8, 4 + 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(surface.GetPixel(4 + 18 + 8, 4 + 8) & 0xFFFFFF, 0x0000FFu);
    QelUnregisterBitmapResource(9912);
    std::filesystem::remove_all(folder);

    std::unique_ptr<CQelFrameCtrlItem> missing = CreateFrameCtrlItemForCommand(-31191, 0);
    auto* empty = dynamic_cast<CQelImagePickItem*>(missing.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetImageList(), nullptr);
    EXPECT_EQ(empty->GetControl().GetItemCount(), 0);
}

// ---------------------------------------------------------------------------
// Drop-down buttons

TEST(PickerDropDowns, ColourButtonCarriesItsPickerAndKeepsItsValues)
{
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kColorCmd, 0);
    auto* button = dynamic_cast<CQelColorDropDownItem*>(item.get());
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetPicker(), nullptr);
    auto* face = QelQueryItemFace<IQelColorPickItem>(button, IID_IQelColorPickItem);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(button->GetColor(), QEL_NO_COLOR);
    face->SetColor(RGB(200, 10, 10));
    EXPECT_EQ(button->GetColor(), RGB(200, 10, 10));
    EXPECT_EQ(button->GetPicker()->GetQelColor().rgb, RGB(200, 10, 10));
    face->SetNoneButtonText(u"Automatic");
    EXPECT_EQ(std::u16string(face->GetNoneButtonText(nullptr, 0)), u"Automatic");
    WCHAR buffer[16]{};
    button->GetPicker()->GetNoneButtonText(buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"Automatic");
    // The swatch by the low bits of the style.
    const RECT small = CQelColorDropDownItem::SwatchRect(1, false);
    EXPECT_EQ(small.right, 8);
    const RECT bar = CQelColorDropDownItem::SwatchRect(2, true);
    EXPECT_EQ(bar.top, 20);
    EXPECT_EQ(CQelColorDropDownItem::SwatchRect(3, false).right, 0);
}

// The image button with style bit 0x1 shows the chosen image of its own
// list on its face and answers it as its image; without the bit it has no
// list. Its image face (kind 13) and the recent-code button's kept code
// (kind 8) are written with a false answer; both image and colour buttons
// keep their picker when their menu is loaded again.
TEST(PickerDropDowns, ImageButtonShowsTheChosenImageOfItsList)
{
    const std::string folder = QelCreateTempFolder("imagebutton");
    const std::string path = WriteTwoImageStrip(folder);
    QelRegisterBitmapResource(9911, std::u16string(path.begin(), path.end()));
    static const QelCtrlItemDesc table[] = {Desc(31180, 13, 0x1, {0, 0, 0, 0, 0, 9911, 8, 0, 0xFF00FF}),
                                            Desc(-31180, 22, 0), Desc(31181, 9, 0),
                                            Desc(-31181, 21, 0, {0, 0, 4, 20, 20, 4}), Desc(0, 0, 0)};
    GetCommandInfoRegistry()->AppendCtrlItemDescs(table);
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(31180, 0);
    auto* button = dynamic_cast<CQelImageDropDownItem*>(item.get());
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetImageList(), nullptr);
    EXPECT_EQ(button->GetImageList()->GetCount(), 2);
    QelStripImage image;
    EXPECT_FALSE(button->GetImage(0, image));
    void* face = nullptr;
    EXPECT_FALSE(button->QueryItem(13, &face));
    ASSERT_NE(face, nullptr);
    static_cast<IQelImageFace*>(face)->SetIndex(1);
    EXPECT_EQ(button->GetIndex(), 1);
    EXPECT_EQ(button->GetUnsupportedPart()->GetCheckState(), 1);
    ASSERT_TRUE(button->GetImage(0, image));
    EXPECT_EQ(image.index, 1);
    EXPECT_EQ(image.width, 8);
    // Drawn: the chosen (blue) image in the image rectangle.
    button->SetItemRect(RECT{0, 0, 40, 24});
    CHImageSurface surface(40, 24);
    button->Draw(surface.GetContext());
    RECT imageRect{};
    ASSERT_TRUE(button->GetImageRect(&imageRect));
    EXPECT_EQ(
        surface.GetPixel((imageRect.left + imageRect.right) / 2, (imageRect.top + imageRect.bottom) / 2) &
            0xFFFFFF,
        0x0000FFu);
    QelUnregisterBitmapResource(9911);
    std::filesystem::remove_all(folder);

    std::unique_ptr<CQelFrameCtrlItem> plain = CreateFrameCtrlItemForCommand(kImageCmd, 0);
    auto* without = dynamic_cast<CQelImageDropDownItem*>(plain.get());
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->GetImageList(), nullptr);
    // A menu loaded again keeps the picker.
    const int children = without->GetChildCount();
    without->RemoveAll();
    without->LoadMenuResource(0x7701, 0, 0);
    EXPECT_EQ(without->GetChildCount(), children);

    std::unique_ptr<CQelFrameCtrlItem> recent = CreateFrameCtrlItemForCommand(31181, 0);
    auto* code = dynamic_cast<CQelRecentCodeDropDownItem*>(recent.get());
    ASSERT_NE(code, nullptr);
    code->SetMostRecent(u"A");
    void* kept = nullptr;
    EXPECT_FALSE(code->QueryItem(8, &kept));
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(kept)), u"A");
}

TEST(PickerDropDowns, TableDataAndOneContentForEveryOpening)
{
    const QelCtrlItemDesc* desc = GetCommandInfoRegistry()->FindDesc(kTableCmd);
    ASSERT_NE(desc, nullptr);
    const CQelTablePickCtrl::Data data = QelTablePickDataFromDesc(*desc);
    EXPECT_EQ(data.columns, 8);
    EXPECT_EQ(data.rows, 6);
    EXPECT_EQ(data.maxColumns, 10);
    EXPECT_EQ(data.maxRows, 5);
    EXPECT_EQ(data.minColumns, 2);
    EXPECT_EQ(data.minRows, 3);
    EXPECT_EQ(data.bitmap, nullptr);
    // The caption's picture: the bitmap of the low half of param[8], drawn
    // at the caption's left.
    {
        const std::string folder = QelCreateTempFolder("tablepicture");
        const std::string path = WriteTwoImageStrip(folder);
        QelRegisterBitmapResource(9914, std::u16string(path.begin(), path.end()));
        QelCtrlItemDesc pictured = *desc;
        pictured.param[8] = 0x00010000u;
        EXPECT_EQ(QelTablePickDataFromDesc(pictured).bitmap, nullptr);
        pictured.param[8] = 0x00010000u | 9914u;
        const CQelTablePickCtrl::Data withPicture = QelTablePickDataFromDesc(pictured);
        ASSERT_NE(withPicture.bitmap, nullptr);
        EXPECT_EQ(withPicture.bitmap->GetImageSize().cx, 16);
        CQelTablePickCtrl control;
        control.SetTablePickCtrlData(withPicture);
        SIZE size{};
        ASSERT_TRUE(control.GetClientSize(&size));
        CHImageSurface surface(int(size.cx), int(size.cy));
        control.OnDraw(surface.GetContext(), RECT{0, 0, size.cx, size.cy});
        // The strip's red half, at the caption's left, centred in its
        // height.
        EXPECT_EQ(surface.GetPixel(CQelTablePickCtrl::kMargin + 2 + 3, 11) & 0xFFFFFF, 0xFF0000u);
        QelUnregisterBitmapResource(9914);
        std::filesystem::remove_all(folder);
    }

    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kTableCmd, 0);
    auto* table = dynamic_cast<CQelTablePickItem*>(item.get());
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsSplitDropDown());
    EXPECT_FALSE(table->QueryItem(17, nullptr));
    RecordingWindow popup;
    table->PlaceContent(popup.hwnd);
    CQelTablePickContent* first = table->GetTableContent();
    ASSERT_NE(first, nullptr);
    // The content reports the grid's minimum size, and the drop-down hands
    // it on (the item itself offers no host face or grip).
    EXPECT_FALSE(table->QueryItem(QEL_QUERY_GRIP_SIZABLE, nullptr));
    SIZE minimum{};
    ASSERT_TRUE(first->GetControl().GetMinClientSize(&minimum));
    EXPECT_GT(minimum.cx, 1);
    SIZE reported{};
    ASSERT_TRUE(first->GetMinSize(&reported));
    EXPECT_EQ(reported.cx, minimum.cx);
    EXPECT_EQ(reported.cy, minimum.cy);
    SIZE forwarded{};
    EXPECT_EQ(table->ForwardValueToContent(&forwarded), &forwarded);
    EXPECT_EQ(forwarded.cx, minimum.cx);
    EXPECT_EQ(forwarded.cy, minimum.cy);
    first->GetControl().SetSelection(2, 2);
    table->ReleaseContent();
    table->PlaceContent(popup.hwnd);
    EXPECT_EQ(table->GetTableContent(), first);
    // Reconfigured: the sweep starts afresh.
    EXPECT_EQ(first->GetControl().GetSelColumns(), 0);
    EXPECT_EQ(first->GetControl().GetCtrlID(), kTableCmd);
    EXPECT_TRUE(first->GetControl().GetNotifyListFocusChange());
}

TEST(PickerDropDowns, TableHoverKeepsThePopupAPickClosesItFirst)
{
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kTableCmd, 0);
    auto* table = dynamic_cast<CQelTablePickItem*>(item.get());
    ASSERT_NE(table, nullptr);
    FrameHost frame;
    RecordingWindow window;
    frame.window = window.hwnd;
    RecordingWindow popup;
    table->PlaceContent(popup.hwnd);
    CQelTablePickContent* content = table->GetTableContent();
    content->SetHost(&frame);
    CQelTablePickCtrl& control = content->GetControl();
    control.OnKey(VK_RIGHT);
    EXPECT_EQ(frame.owner.closes, 0);
    EXPECT_TRUE(control.IsEmbedded());
    control.OnKey(VK_RETURN);
    EXPECT_EQ(frame.owner.closes, 1);
    EXPECT_FALSE(control.IsEmbedded());
    ASSERT_EQ(window.Commands().size(), 1u);
    EXPECT_EQ(LOWORD(DWORD(window.Commands()[0].wParam)), kTableCmd);
}

// ---------------------------------------------------------------------------
// Galleries

// A gallery of three groups of four entries.
void FillGallery(IQelGroupPickEngine* gallery)
{
    for (int g = 0; g < 3; ++g) {
        const int group = gallery->InsertGroup(-1, u"Group", 100 + g);
        for (int i = 0; i < 4; ++i) {
            CGPItem item;
            item.id = 1000 + g * 10 + i;
            gallery->InsertItem(group, -1, item);
        }
    }
}

TEST(GroupPickCtrl, FoldingHidesAGroupsEntriesAndTheKeysSkipThem)
{
    CQelGroupPickCtrl control;
    control.SetItemSize(20, 20);
    control.SetItemMarginSize(0, 0, 0, 0);
    control.SetGroupTitleHeight(10);
    control.SetExistFoldGroups(true);
    control.SetClientSize(2, 400, QEL_GROUP_SIZE_COLUMNS);
    SIZE client{};
    ASSERT_TRUE(control.GetClientSize(&client));
    EXPECT_EQ(client.cx, 40);
    for (int g = 0; g < 2; ++g) {
        control.InsertGroup(-1, u"G", g);
        for (int i = 0; i < 3; ++i) {
            CGPItem item;
            item.id = g * 10 + i;
            control.InsertItem(g, -1, item);
        }
    }
    // Group 0: title 0-10, rows at 10 and 30; group 1: title at 50.
    EXPECT_EQ(control.GetItemRect(0, 2).top, 30);
    EXPECT_EQ(control.GetItemRect(1, 0).top, 60);
    EXPECT_EQ(control.HitTestGroupTitle(POINT{5, 55}), 1);
    // A click on group 0's title folds it: group 1 moves up.
    control.OnMouseEvent(Mouse(WM_LBUTTONUP, 5, 5));
    EXPECT_TRUE(control.IsFoldGroup(0));
    EXPECT_EQ(control.GetItemRect(0, 0).right, 0);
    EXPECT_EQ(control.GetItemRect(1, 0).top, 20);
    EXPECT_EQ(control.HitTestItem(POINT{5, 25}).group, 1);
    // The keys walk only the entries shown.
    EXPECT_TRUE(control.OnKey(VK_HOME));
    EXPECT_EQ(control.GetHot().group, 1);
    EXPECT_EQ(control.GetHot().item, 0);
    EXPECT_TRUE(control.OnKey(VK_DOWN));
    EXPECT_EQ(control.GetHot().item, 2);
    control.OnMouseEvent(Mouse(WM_LBUTTONUP, 5, 5));
    EXPECT_FALSE(control.IsFoldGroup(0));
    EXPECT_TRUE(control.OnKey(VK_HOME));
    EXPECT_TRUE(control.OnKey(VK_DOWN));
    EXPECT_TRUE(control.OnKey(VK_DOWN));
    EXPECT_EQ(control.GetHot().group, 1);
    EXPECT_EQ(control.GetHot().item, 0);
    Recorder recorder;
    control.SetCmdTarget(&recorder);
    control.SetCtrlID(9);
    EXPECT_TRUE(control.OnKey(VK_RETURN));
    EXPECT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(control.GetCurSel().group, 1);
}

TEST(GroupPickCtrl, PaintsTitlesGroupsAndEntryStates)
{
    CQelGroupPickCtrl control;
    control.SetItemSize(30, 30);
    control.SetItemMarginSize(2, 2, 2, 2);
    control.SetVisibleTitle(true);
    control.SetTitleHeight(24);
    control.SetTitleText(u"All Items");
    control.SetGroupTitleHeight(20);
    control.SetExistFoldGroups(true);
    control.SetClientSize(4, 200, QEL_GROUP_SIZE_COLUMNS);
    for (int g = 0; g < 2; ++g) {
        control.InsertGroup(-1, g ? u"Arrows" : u"Lines", g);
        for (int i = 0; i < 6; ++i) {
            CGPItem item;
            item.id = g * 10 + i;
            item.text = std::u16string(1, char16_t(u'A' + i));
            control.InsertItem(g, -1, item);
        }
    }
    control.SetCurSel(1, 2);
    control.OnKey(VK_HOME);
    CHImageSurface surface(136, 200);
    control.OnDraw(surface.GetContext(), RECT{0, 0, 136, 200});
    if (const char* path = std::getenv("PICKER_PNG")) {
        EXPECT_TRUE(surface.WritePng(path));
    }
    const CHDSSkinManager& skin = QelGetSkinManager();
    auto rgb = [](DWORD argb) { return argb & 0xFFFFFF; };
    auto colorref = [](COLORREF c) {
        return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
    };
    // The title row, then group 0's title, its two rows, group 1's title.
    EXPECT_EQ(rgb(surface.GetPixel(100, 4)), colorref(skin.GetColor(kSkinTitleFace)));
    const RECT hot = control.GetItemRect(0, 0);
    const RECT selected = control.GetItemRect(1, 2);
    const RECT plain = control.GetItemRect(0, 1);
    EXPECT_EQ(hot.top, 24 + 20 + 2);
    EXPECT_EQ(selected.top, 24 + 20 + 2 * 34 + 20 + 2);
    EXPECT_EQ(rgb(surface.GetPixel(hot.left + 3, hot.top + 3)), colorref(skin.GetColor(kSkinHotFace)));
    EXPECT_EQ(rgb(surface.GetPixel(selected.left + 3, selected.top + 3)),
              colorref(skin.GetColor(kSkinCheckedFace)));
    EXPECT_EQ(rgb(surface.GetPixel(plain.left + 3, plain.top + 3)), colorref(skin.GetColor(kSkinFieldFace)));
}

TEST(GroupPickEngine, RecentGroupShiftsSelectionAndCountsAreNeverNegative)
{
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kRecentGalleryCmd, 0);
    auto* gallery = dynamic_cast<CQelGroupPickItem*>(item.get());
    ASSERT_NE(gallery, nullptr);
    IQelGroupPickItem* face = gallery->GetFace();
    ASSERT_EQ(face->GetGroupCount(), 1);
    EXPECT_EQ(face->GetGroupID(0), QEL_RECENT_GROUP_ID);
    FillGallery(face);
    EXPECT_EQ(face->SetCurSelInGroups(0, 3), S_OK);
    int group = 0, entry = 0;
    EXPECT_EQ(face->GetCurSel(&group, &entry), S_OK);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(entry, 3);
    EXPECT_EQ(face->SetCurSelInGroups(-1, -1), S_OK);
    EXPECT_EQ(face->GetCurSel(&group, &entry), S_OK);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(entry, -1);
    EXPECT_EQ(std::u16string(gallery->GetEngine().GetControl().GetTitleText()), u"All Items");

    CQelGroupPickEngine engine(false);
    EXPECT_EQ(engine.GetGroupCount(), 0);
    engine.GetControl().DeleteGroup(0);
    EXPECT_GE(engine.GetGroupCount(), 0);
}

TEST(GroupPickEngine, ViewStyleFromTheCommandsStyle)
{
    static const QelCtrlItemDesc table[] = {Desc(-31150, 34, 0x0100), Desc(-31151, 34, 0x0180),
                                            Desc(0, 0, 0)};
    GetCommandInfoRegistry()->AppendCtrlItemDescs(table);
    CQelGroupPickEngine a(false), b(false), none(false);
    a.InitForCommand(31150);
    b.InitForCommand(31151);
    none.InitForCommand(31152);
    EXPECT_EQ(a.GetControl().GetViewStyle(), 2);
    EXPECT_EQ(b.GetControl().GetViewStyle(), 1);
    // No record: style 0, taken as a title and folding groups.
    EXPECT_EQ(none.GetControl().GetViewStyle(), 1);
    EXPECT_TRUE(none.GetControl().GetVisibleTitle());
    EXPECT_TRUE(none.GetControl().GetExistFoldGroups());
    EXPECT_EQ(none.GetImageId(), 31152);
}

// The two kinds of gallery answer their own interface: the image gallery
// sets entries' texts, draws them from its image lists and shows an
// entry's tooltip at a rectangle; the colour-set list keeps a tooltip text
// per entry and the colour map it draws with.
TEST(GroupPickItem, EachKindAnswersItsOwnTail)
{
    static const QelCtrlItemDesc table[] = {Desc(31170, 34, 0), Desc(31171, 34, 0, {0, 0, 0, 0, 1}),
                                            Desc(0, 0, 0)};
    GetCommandInfoRegistry()->AppendCtrlItemDescs(table);
    std::unique_ptr<CQelFrameCtrlItem> images = CreateFrameCtrlItemForCommand(31170, 0);
    std::unique_ptr<CQelFrameCtrlItem> sets = CreateFrameCtrlItemForCommand(31171, 0);
    ASSERT_NE(dynamic_cast<CQelImageGroupPickItem*>(images.get()), nullptr);
    ASSERT_NE(dynamic_cast<CQelColorSetListPickItem*>(sets.get()), nullptr);
    auto* image = QelQueryItemFace<IQelImageGroupPickItem>(images.get(), IID_IQelImageGroupPickItem);
    auto* colors = QelQueryItemFace<IQelColorSetListPickItem>(sets.get(), IID_IQelColorSetListPickItem);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(QelQueryItemFace<IQelImageGroupPickItem>(sets.get(), IID_IQelImageGroupPickItem), nullptr);

    image->InsertGroup(-1, u"Shapes", 1);
    for (int i = 0; i < 2; ++i) {
        CGPItem entry;
        entry.id = 600 + i;
        image->InsertItem(0, -1, entry);
    }
    EXPECT_EQ(image->SetItemText(0, 1, u"Arrow"), S_OK);
    EXPECT_EQ(std::u16string(image->GetItemText(0, 1)), u"Arrow");
    EXPECT_NE(image->SetItemText(0, 5, u"None"), S_OK);
    // The images of a registered bitmap resource, the magenta corner
    // transparent.
    const std::string folder = QelCreateTempFolder("imagelist");
    const std::string path = WriteTwoImageStrip(folder);
    QelRegisterBitmapResource(9901, std::u16string(path.begin(), path.end()));
    EXPECT_EQ(image->InsertImageList(9902, 8, QEL_NO_MASK, -1), -1);
    EXPECT_EQ(image->InsertImageList(9901, 8, RGB(0xFF, 0, 0xFF), -1), 0);
    CQelGroupPickCtrl& control = dynamic_cast<CQelGroupPickItem*>(images.get())->GetEngine().GetControl();
    ASSERT_NE(control.GetGroupImageList(0), nullptr);
    EXPECT_EQ(control.GetGroupImageList(0)->GetCount(), 2);
    CHImageSurface surface(20, 20);
    surface.GetContext().FillRect(RECT{0, 0, 20, 20}, RGB(0xFF, 0xFF, 0xFF));
    control.DirectDrawItem(surface.GetContext(), RECT{0, 0, 20, 20}, 0, 1, 0);
    EXPECT_EQ(surface.GetPixel(10, 10) & 0xFFFFFF, 0x0000FFu);
    EXPECT_NE(surface.GetPixel(6, 6) & 0xFFFFFF, 0xFF00FFu);
    QelUnregisterBitmapResource(9901);
    std::filesystem::remove_all(folder);

    RecordingWindow window;
    EXPECT_TRUE(image->RuzuToolTip(window.hwnd, POINT{3, 3}, 0, 1, RECT{1, 2, 30, 40}));
    std::u16string tip;
    RECT at{};
    ASSERT_TRUE(QelGetWindowItemTooltip(window.hwnd, &tip, &at));
    EXPECT_EQ(tip, u"Arrow");
    EXPECT_EQ(at.bottom, 40);
    EXPECT_FALSE(image->RuzuToolTip(window.hwnd, POINT{3, 3}, 0, 0, RECT{1, 2, 30, 40}));

    colors->InsertGroup(-1, u"Sets", 1);
    CGPItem set;
    set.id = 700;
    set.text = u"Office";
    colors->InsertItem(0, -1, set);
    EXPECT_EQ(colors->SetItemToolTipText(0, 0, u"Office colours"), S_OK);
    WCHAR buffer[7] = {};
    EXPECT_EQ(std::u16string(colors->GetItemToolTipText(0, 0, buffer, 7)), u"Office colours");
    EXPECT_EQ(std::u16string(buffer), u"Office");
    EXPECT_EQ(colors->GetItemToolTipText(0, 3, buffer, 7), nullptr);
    CQelGroupPickCtrl& list = dynamic_cast<CQelGroupPickItem*>(sets.get())->GetEngine().GetControl();
    EXPECT_EQ(list.GetItemToolTip(0, 0), u"Office colours");
    const COLORREF map[] = {RGB(1, 2, 3)};
    EXPECT_EQ(colors->SetCurrentColorMap(map), S_OK);
    EXPECT_EQ(list.GetCurrentColorMap(), map);
}

TEST(GroupPickItem, StyleZeroDefaults)
{
    static const QelCtrlItemDesc table[] = {Desc(31160, 34, 0), Desc(0, 0, 0)};
    GetCommandInfoRegistry()->AppendCtrlItemDescs(table);
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(31160, 0);
    auto* gallery = dynamic_cast<CQelGroupPickItem*>(item.get());
    ASSERT_NE(gallery, nullptr);
    const CQelGroupPickCtrl& control = gallery->GetEngine().GetControl();
    EXPECT_TRUE(control.GetVisibleTitle());
    EXPECT_TRUE(control.GetExistFoldGroups());
    EXPECT_FALSE(control.GetVisibleItemString());
    EXPECT_EQ(control.GetViewStyle(), 1);
    EXPECT_EQ(control.GetResizeArea(), 4);
}

TEST(GroupPickItem, RemembersItsSizeAndFoldedGroupsPerCommand)
{
    GroupPickerFiller::Instance().ClearValues();
    {
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kFoldGalleryCmd, 0);
        auto* gallery = dynamic_cast<CQelGroupPickItem*>(item.get());
        ASSERT_NE(gallery, nullptr);
        IQelGroupPickItem* face = gallery->GetFace();
        FillGallery(face);
        EXPECT_EQ(face->SetClientSize(300, 200, 0), S_OK);
        EXPECT_EQ(face->SetFoldGroup(1, TRUE), S_OK);
        EXPECT_EQ(face->SaveGroupState(), S_OK);
    }
    std::unique_ptr<CQelFrameCtrlItem> again = CreateFrameCtrlItemForCommand(kFoldGalleryCmd, 0);
    auto* gallery = dynamic_cast<CQelGroupPickItem*>(again.get());
    ASSERT_NE(gallery, nullptr);
    IQelGroupPickItem* face = gallery->GetFace();
    EXPECT_EQ(face->GetClientSize().cx, 300);
    EXPECT_EQ(face->GetClientSize().cy, 200);
    FillGallery(face);
    gallery->RestoreFoldedGroups();
    EXPECT_FALSE(face->IsFoldGroup(0));
    EXPECT_TRUE(face->IsFoldGroup(1));
    // With another number of groups every group comes up unfolded.
    face->InsertGroup(-1, u"More", 200);
    gallery->RestoreFoldedGroups();
    for (int g = 0; g < face->GetGroupCount(); ++g)
        EXPECT_FALSE(face->IsFoldGroup(g)) << g;

    // A kept size with a zero side is ignored.
    GroupPickerFiller::Instance().SetPickerValue(kFoldGalleryCmd, 0, 300, 0);
    std::unique_ptr<CQelFrameCtrlItem> third = CreateFrameCtrlItemForCommand(kFoldGalleryCmd, 0);
    auto* fresh = dynamic_cast<CQelGroupPickItem*>(third.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetFace()->GetClientSize().cx, 0xC8);
    EXPECT_EQ(fresh->GetFace()->GetClientSize().cy, 0xA0);
    GroupPickerFiller::Instance().ClearValues();
}

TEST(GroupPickItem, ClientSizeBoundByTheDescriptor)
{
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kBoundGalleryCmd, 0);
    auto* gallery = dynamic_cast<CQelGroupPickItem*>(item.get());
    ASSERT_NE(gallery, nullptr);
    IQelGroupPickItem* face = gallery->GetFace();
    const SIZE bound = face->GetBoundItemSize();
    // param[2] = (3 columns, 0x50), param[3] bit 0: at least 3 columns.
    EXPECT_EQ(face->SetClientSize(2, 5, QEL_GROUP_SIZE_COLUMNS), S_OK);
    EXPECT_EQ(face->GetClientSize().cx, 3 * bound.cx);
    EXPECT_EQ(face->GetClientSize().cy, 5);
    EXPECT_EQ(face->SetClientSize(4, 60, QEL_GROUP_SIZE_COLUMNS), S_OK);
    EXPECT_EQ(face->GetClientSize().cx, 4 * bound.cx);
    EXPECT_EQ(face->SetClientSize(-1, -1, 0), S_OK);
    EXPECT_EQ(face->GetClientSize().cx, 3 * bound.cx);
    EXPECT_EQ(face->GetClientSize().cy, 0x50);
}

// A gallery drop-down of colour sets (the low half of param[7] is 1) shows
// its list's tail and not the image gallery's; the other kind the reverse.
// Their tails reach the gallery in the pop-up.
TEST(GalleryDropDown, EachKindReExposesItsGallerysTail)
{
    static const QelCtrlItemDesc table[] = {Desc(31172, 33, 0, {0, 0, 0, 0, 0, 0, 0, 1}),
                                            Desc(-31172, 34, 0, {0, 0, 0, 0, 1}), Desc(31173, 33, 0),
                                            Desc(-31173, 34, 0), Desc(0, 0, 0)};
    GetCommandInfoRegistry()->AppendCtrlItemDescs(table);
    std::unique_ptr<CQelFrameCtrlItem> sets = CreateFrameCtrlItemForCommand(31172, 0);
    std::unique_ptr<CQelFrameCtrlItem> images = CreateFrameCtrlItemForCommand(31173, 0);
    ASSERT_NE(dynamic_cast<CQelColorSetGalleryDropDownItem*>(sets.get()), nullptr);
    ASSERT_NE(dynamic_cast<CQelImageGalleryDropDownItem*>(images.get()), nullptr);
    EXPECT_EQ(QelQueryItemFace<IQelImageGroupPickItem>(sets.get(), IID_IQelImageGroupPickItem), nullptr);
    EXPECT_EQ(QelQueryItemFace<IQelColorSetListPickItem>(images.get(), IID_IQelColorSetListPickItem),
              nullptr);
    auto* colors =
        QelQueryItemFace<IQelColorSetListPickItem>(sets.get(), IID_IQelColorSetGalleryDropDownItem);
    auto* image = QelQueryItemFace<IQelImageGroupPickItem>(images.get(), IID_IQelImageGalleryDropDownItem);
    ASSERT_NE(colors, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QelQueryItemFace<IQelColorSetListPickItem>(sets.get(), IID_IQelColorSetListPickItem), colors);

    colors->InsertGroup(-1, u"Sets", 1);
    CGPItem set;
    set.id = 710;
    colors->InsertItem(0, -1, set);
    EXPECT_EQ(colors->SetItemToolTipText(0, 0, u"Paper"), S_OK);
    auto* list = dynamic_cast<CQelGalleryDropDownItem*>(sets.get())->GetGallery();
    auto* child = dynamic_cast<IQelColorSetListPickItem*>(list);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(std::u16string(child->GetItemToolTipText(0, 0, nullptr, 0)), u"Paper");
    image->InsertGroup(-1, u"Shapes", 1);
    CGPItem shape;
    shape.id = 720;
    image->InsertItem(0, -1, shape);
    EXPECT_EQ(image->SetItemText(0, 0, u"Star"), S_OK);
    EXPECT_EQ(std::u16string(image->GetItemText(0, 0)), u"Star");
    // Without the gallery the tails answer failures.
    dynamic_cast<CQelGalleryDropDownItem*>(sets.get())->RemoveGallery();
    EXPECT_EQ(colors->SetItemToolTipText(0, 0, u"Gone"), E_FAIL);
    EXPECT_EQ(colors->GetItemToolTipText(0, 0, nullptr, 0), nullptr);
}

TEST(GalleryDropDown, WithoutGalleryEveryOperationAnswersAFailure)
{
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kGalleryCmd, 0);
    auto* dropDown = dynamic_cast<CQelGalleryDropDownItem*>(item.get());
    ASSERT_NE(dropDown, nullptr);
    auto* face = QelQueryItemFace<IQelGroupPickItem>(dropDown, IID_IQelGalleryDropDownItem);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(dropDown->GetGallery(), nullptr);
    FillGallery(face);
    EXPECT_EQ(face->GetGroupCount(), 3);
    EXPECT_EQ(face->GetItemID(2, 3), 1023);

    dropDown->RemoveGallery();
    EXPECT_EQ(dropDown->GetGallery(), nullptr);
    int group = 5, entry = 5;
    EXPECT_EQ(face->GetCurSel(&group, &entry), E_FAIL);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(face->SetCurSelInGroups(0, 0), E_FAIL);
    EXPECT_EQ(face->GetGroupCount(), 0);
    EXPECT_EQ(face->GetItemID(0, 0), -1);
    EXPECT_EQ(face->GetItem(0, 0), nullptr);
    EXPECT_EQ(face->InsertGroup(0, u"X", 1), -1);
    EXPECT_EQ(face->SaveGroupState(), E_FAIL);
    EXPECT_EQ(face->DirectDrawItem(nullptr, RECT{}, 0, 0, 0), E_FAIL);
    EXPECT_EQ(face->GetClientSize().cx, 0);
    EXPECT_EQ(face->GetItemText(0, 0), nullptr);
    // Its own first eleven operations still work.
    EXPECT_EQ(face->GetImageId(), kGalleryCmd);
    // Drawing a selection without gallery draws the plain button.
    dropDown->SetSelection(0, 0);
    CHImageSurface surface(100, 40);
    dropDown->SetItemRect(RECT{0, 0, 80, 30});
    dropDown->Draw(surface.GetContext());
}

// A gallery drop-down with the preview style draws the chosen entry in
// place of its command's image; its pop-up window, made larger, makes the
// gallery larger by the same amounts; a menu loaded again gets its gallery
// back. The image drop-down (type 23) answers its image command through
// its interface.
TEST(GalleryDropDown, PreviewReplacesTheImageAndTheWindowSizesTheGallery)
{
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kGalleryCmd, 0);
    auto* dropDown = dynamic_cast<CQelGalleryDropDownItem*>(item.get());
    ASSERT_NE(dropDown, nullptr);
    // The filler knows no entry size for the button: no preview item.
    EXPECT_EQ(dropDown->GetPreviewItem(), nullptr);
    QelStripImage image;
    const bool plain = dropDown->CQelDropDownItem::GetImage(0, image);
    EXPECT_EQ(dropDown->GetImage(0, image), plain);
    dropDown->SetSelection(0, 1);
    EXPECT_FALSE(dropDown->GetImage(0, image));

    QelUiSetHeadlessMonitors({RECT{0, 0, 800, 600}});
    RecordingWindow frame;
    Bar bar;
    bar.host = frame.hwnd;
    {
        CQelPopupHost host(frame.hwnd, nullptr);
        dropDown->SetOwnerBar(&bar);
        FillGallery(dropDown->GetFace());
        dropDown->SetItemRect(RECT{10, 10, 60, 32});
        CQelFrameItemMsg open;
        open.host = &host;
        open.window = frame.hwnd;
        open.message = WM_LBUTTONDOWN;
        ASSERT_TRUE(dropDown->OpenPopup(open));
        HWND window = dropDown->GetPopupWindow();
        ASSERT_NE(window, nullptr);
        IQelGroupPickItem* gallery = dropDown->GetGallery();
        ASSERT_NE(gallery, nullptr);
        const SIZE client = gallery->GetClientSize();
        RECT r{};
        ASSERT_TRUE(QelGetWindowScreenRect(window, &r));
        const SIZE content = dropDown->GetContentSize();
        ASSERT_TRUE(QelSetWindowScreenRect(
            window, RECT{r.left, r.top, r.left + content.cx + 30, r.top + content.cy + 20}));
        dropDown->SetupScrolling();
        const SIZE grown = gallery->GetClientSize();
        EXPECT_EQ(grown.cx, client.cx + 30);
        EXPECT_EQ(grown.cy, client.cy + 20);
        host.CloseChain();
    }
    dropDown->SetOwnerBar(nullptr);
    QelUiSetHeadlessMonitors({});

    dropDown->RemoveAll();
    EXPECT_EQ(dropDown->GetGallery(), nullptr);
    dropDown->LoadMenuResource(0x7701, 0, 0);
    EXPECT_NE(dropDown->GetGallery(), nullptr);
    dropDown->LoadMenuResource(0x7701, 0, 0);
    EXPECT_EQ(dropDown->GetChildCount(), 1);
    // The size grip keeps the gallery as wide as the widest other entry.
    CQelFrameCtrlItem* wide =
        dropDown->InsertChild(CQelPopupItem::ChildPtr(CreateFrameCtrlItemForCommand(kColorCmd, 0)), -1);
    ASSERT_NE(wide, nullptr);
    void* grip = nullptr;
    ASSERT_TRUE(dropDown->GetChildAt(0)->QueryItem(QEL_QUERY_GRIP_SIZABLE, &grip));
    const LONG widest = wide->CalcMenuItemSize().cx;
    ASSERT_GT(widest, 1);
    EXPECT_EQ(static_cast<IQelGripSizable*>(grip)->GetGripMinSize().cx, widest);

    static const QelCtrlItemDesc icons[] = {Desc(31192, 23, 0, {0, 0, 0, 0, uint32_t(kColorCmd)}),
                                            Desc(0, 0, 0)};
    GetCommandInfoRegistry()->AppendCtrlItemDescs(icons);
    std::unique_ptr<CQelFrameCtrlItem> made = CreateFrameCtrlItemForCommand(31192, 0);
    auto* icon = QelQueryItemFace<IQelIconDropDownItem>(made.get(), IID_IQelIconDropDownItem);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetImageCommand(), kColorCmd);
    icon->SetImageCommand(kTableCmd);
    EXPECT_EQ(dynamic_cast<CQelIconDropDownItem*>(made.get())->GetImageCommand(), kTableCmd);
    EXPECT_EQ(icon->GetImageId(), 31192);

    // Its picture is the image command's: the image set is asked with that
    // command's index. A set of the test's own gives each command the index
    // of its low byte.
    struct IndexSet final : IQelTBImageSet
    {
        std::vector<int> asked;
        bool GetButtonImage(UINT, DWORD, void*, QelImageRecord& record, DWORD) override
        {
            asked.push_back(record.index);
            return false;
        }
        int FindButtonImageIndex(UINT command, DWORD) override { return int(command & 0xFF); }
        bool GetPaneImage(UINT, bool, void*, QelImageRecord&, DWORD) override { return false; }
        int FindPaneImageIndex(UINT, DWORD) override { return 0; }
    };
    auto owned = std::make_unique<IndexSet>();
    IndexSet* set = owned.get();
    constexpr int kSkin = 0x5A18;
    ASSERT_TRUE(GetImageSetRegistry().AddImageSet(kSkin, std::move(owned)));
    ASSERT_TRUE(GetImageSetRegistry().SelectImageSet(kSkin));
    icon->SetImageCommand(kColorCmd);
    QelStripImage iconImage;
    made->GetImage(0, iconImage);
    ASSERT_EQ(set->asked.size(), 1u);
    EXPECT_EQ(set->asked[0], kColorCmd & 0xFF);
    EnsureImageSetForSkin();
}

// ---------------------------------------------------------------------------
// The image-tile gallery

struct TileHost : IQelTileGalleryHost
{
    Host host;
    IQelFrameBar* bar = nullptr; // null: the host's own bar
    int invalidations = 0;
    HWND GetControlHostWindow() override { return host.window.hwnd; }
    IQelFrameBar* GetCommandBar() override { return bar ? bar : &host.bar; }
    void InvalidateElement(const RECT&) override { ++invalidations; }
    std::vector<RecordingWindow::Message> Notices(ZorRegisteredMessage which) const
    {
        std::vector<RecordingWindow::Message> out;
        for (const RecordingWindow::Message& m : host.window.messages)
            if (m.message == GetRegisteredMessage(which)) out.push_back(m);
        return out;
    }
};

// A gallery of 2 to 4 columns over the picker, with `tiles` entries in one
// group; tiles are 36 by 36 (32 and margins of 2). The record's flags and
// the command bar are the caller's.
struct TileFixture
{
    TileHost host;
    CQelImageTileGallery gallery{&host};
    explicit TileFixture(int tiles, int flags = 0, IQelFrameBar* bar = nullptr)
    {
        host.bar = bar;
        gallery.SetStepPause(0);
        QelTileGalleryRecord record;
        record.extra = flags;
        record.id = kTileGalleryCmd;
        record.stringId = kTilePickerCmd;
        record.setStyle = 2;
        record.clearStyle = 4;
        gallery.Init(record);
        IQelGroupPickItem* facade = gallery.GetFacade();
        facade->InsertGroup(-1, u"Shapes", 1);
        for (int i = 0; i < tiles; ++i) {
            CGPItem item;
            item.id = 500 + i;
            facade->InsertItem(0, -1, item);
        }
        // Content 5..195, tile area 7..179 wide: four tiles to a row.
        gallery.SetRect(RECT{0, 0, 200, 64});
    }
};

TEST(ImageTileGallery, LayoutButtonsAndScrolling)
{
    TileFixture few(3);
    ASSERT_NE(few.gallery.GetPicker(), nullptr);
    EXPECT_EQ(few.gallery.GetTiles().size(), 3u);
    EXPECT_TRUE(few.gallery.GetButton(0).state & CQelImageTileGallery::kDisabled);
    EXPECT_TRUE(few.gallery.GetButton(1).state & CQelImageTileGallery::kDisabled);
    EXPECT_FALSE(few.gallery.Scroll(36));
    // The buttons: 13 wide at the content's right edge, 21, 21 and 22 tall.
    const RECT more = few.gallery.GetButton(2).rect;
    EXPECT_EQ(more.left, 195 - 13);
    EXPECT_EQ(more.top, 42);
    EXPECT_EQ(more.bottom, 64);

    TileFixture many(12);
    const std::vector<CQelImageTileGallery::ImageTile>& tiles = many.gallery.GetTiles();
    ASSERT_EQ(tiles.size(), 12u);
    EXPECT_EQ(tiles[3].rect.left, 7 + 3 * 36);
    EXPECT_EQ(tiles[4].rect.left, 7);
    EXPECT_EQ(tiles[4].rect.top, tiles[0].rect.top + 36);
    // Three rows: the down button until the offset reaches 108 - 60.
    EXPECT_TRUE(many.gallery.GetButton(0).state & CQelImageTileGallery::kDisabled);
    EXPECT_FALSE(many.gallery.GetButton(1).state & CQelImageTileGallery::kDisabled);
    EXPECT_TRUE(many.gallery.Scroll(36));
    EXPECT_EQ(many.gallery.GetScrollOffset(), 36);
    EXPECT_FALSE(many.gallery.GetButton(0).state & CQelImageTileGallery::kDisabled);
    // The animation may stop 4 pixels beyond the point where down disables.
    EXPECT_TRUE(many.gallery.Scroll(36));
    EXPECT_EQ(many.gallery.GetScrollOffset(), 108 - 56);
    EXPECT_TRUE(many.gallery.GetButton(1).state & CQelImageTileGallery::kDisabled);
    EXPECT_FALSE(many.gallery.Scroll(36));
    EXPECT_TRUE(many.gallery.Scroll(-500));
    EXPECT_EQ(many.gallery.GetScrollOffset(), 0);

    // The down button scrolls at once and repeats while held.
    const RECT down = many.gallery.GetButton(1).rect;
    many.gallery.OnMouseMessage(WM_LBUTTONDOWN, int(down.left) + 5, int(down.top) + 5);
    EXPECT_EQ(many.gallery.GetScrollOffset(), 36);
    EXPECT_TRUE(many.gallery.IsRepeating());
    many.gallery.OnRepeat(1);
    EXPECT_EQ(many.gallery.GetScrollOffset(), 52);
    many.gallery.OnMouseMessage(WM_LBUTTONUP, int(down.left) + 5, int(down.top) + 5);
    EXPECT_FALSE(many.gallery.IsRepeating());
}

// A finger pans the tiles up and down within their rows; the scroll
// buttons show their tips while the pointer is over them.
TEST(ImageTileGallery, AFingerPansTheTilesAndTheButtonsShowTheirTips)
{
    TileFixture f(12);
    HWND window = f.host.GetControlHostWindow();
    CQelGestureEngine& engine = GetGestureEngine();
    const RECT area = f.gallery.GetTileArea();
    const POINT start{area.left + 10, area.top + 10};
    auto pan = [&](DWORD flags, POINT at) {
        QelGestureInfo info;
        info.id = QEL_GID_PAN;
        info.flags = flags;
        info.location = at;
        info.offset = POINT{at.x - start.x, at.y - start.y};
        return QelDeliverGesture(window, info);
    };
    ASSERT_EQ(pan(QEL_GF_BEGIN, start), 1);
    EXPECT_EQ(engine.GetActiveItem(), &f.gallery);
    EXPECT_TRUE(engine.GetScrollInfo().vertical);
    EXPECT_EQ(engine.GetScrollInfo().total, 108);
    EXPECT_EQ(engine.GetScrollInfo().page, 64);
    // Up by 20: 20 rows of pixels on; the down button stays, up comes.
    pan(0, POINT{start.x, start.y - 20});
    EXPECT_EQ(f.gallery.GetScrollOffset(), 20);
    EXPECT_FALSE(f.gallery.GetButton(0).state & CQelImageTileGallery::kDisabled);
    // Never beyond the last row (108 - 60) nor before the first.
    pan(0, POINT{start.x, start.y - 300});
    EXPECT_EQ(f.gallery.GetScrollOffset(), 48);
    EXPECT_TRUE(f.gallery.GetButton(1).state & CQelImageTileGallery::kDisabled);
    pan(QEL_GF_END, POINT{start.x, start.y + 400});
    EXPECT_EQ(f.gallery.GetScrollOffset(), 0);
    // Outside the tiles (on the buttons) no pan starts.
    const RECT more = f.gallery.GetButton(2).rect;
    EXPECT_FALSE(engine.OfferToItems(window, [&] {
        QelGestureInfo info;
        info.id = QEL_GID_PAN;
        info.flags = QEL_GF_BEGIN;
        info.location = POINT{more.left + 2, more.top + 2};
        return info;
    }()));

    const HMODULE strings = GetCommandInfoRegistry()->GetResourceModule();
    QelRegisterStringResource(strings, 24130, u"Shows the next row\nDown");
    QelRegisterStringResource(strings, 24131, u"Shows every entry\nMore");
    const RECT down = f.gallery.GetButton(1).rect;
    f.gallery.OnMouseMessage(WM_MOUSEMOVE, int(down.left) + 3, int(down.top) + 3);
    std::u16string tip;
    RECT at{};
    ASSERT_TRUE(QelGetWindowItemTooltip(window, &tip, &at));
    EXPECT_EQ(tip, u"Down");
    EXPECT_EQ(at.top, down.top);
    f.gallery.OnMouseMessage(WM_MOUSEMOVE, int(more.left) + 3, int(more.top) + 3);
    ASSERT_TRUE(QelGetWindowItemTooltip(window, &tip, &at));
    EXPECT_EQ(tip, u"More");
    // A tile's tooltip is its entry's, at the tile.
    IQelGroupPickItem* facade = f.gallery.GetFacade();
    // (The facade answers as an image gallery drop-down does.)
    void* asDropDown = nullptr;
    ASSERT_EQ(facade->QueryInterface(IID_IQelImageGalleryDropDownItem, &asDropDown), S_OK);
    EXPECT_EQ(asDropDown, static_cast<void*>(facade));
    ASSERT_EQ(static_cast<IQelImageGroupPickItem*>(facade)->SetItemText(0, 1, u"Second"), S_OK);
    const RECT tile = f.gallery.GetTiles()[1].rect;
    f.gallery.OnMouseMessage(WM_MOUSEMOVE, int(tile.left) + 4, int(tile.top) + 4);
    ASSERT_TRUE(QelGetWindowItemTooltip(window, &tip, &at));
    EXPECT_EQ(tip, u"Second");
    EXPECT_EQ(at.left, tile.left);
}

TEST(ImageTileGallery, WidthFittingAndSelectionScrollIntoView)
{
    TileFixture f(12);
    EXPECT_EQ(f.gallery.CalcSize().cx, 2 * 36 + 28);
    EXPECT_EQ(f.gallery.FitWidth(100), 100 - 2 * 36);
    EXPECT_EQ(f.gallery.GetColumnCount(), 4);
    EXPECT_TRUE(f.gallery.IsAtMaxColumns());
    EXPECT_EQ(f.gallery.FitWidth(10), 10);
    EXPECT_EQ(f.gallery.GetColumnCount(), 2);
    // A selection in the third row scrolls so its top is 2 below the area's
    // top, within the scroll range.
    f.gallery.SetSelection(0, 9);
    EXPECT_EQ(f.gallery.GetSelectedId(), 509);
    EXPECT_TRUE(f.gallery.GetTiles()[9].state & CQelImageTileGallery::kSelected);
    EXPECT_EQ(f.gallery.GetScrollOffset(), 108 - 60);
    f.gallery.SetSelection(0, 1);
    EXPECT_EQ(f.gallery.GetScrollOffset(), 0);
    EXPECT_FALSE(f.gallery.GetTiles()[9].state & CQelImageTileGallery::kSelected);
    // A selection that matches no tile clears every selected flag.
    f.gallery.SetSelection(0, 40);
    EXPECT_EQ(f.gallery.GetSelectedId(), -1);
    for (const auto& tile : f.gallery.GetTiles())
        EXPECT_FALSE(tile.state & CQelImageTileGallery::kSelected);
}

// A panel offers its extra width to the gallery of a large-button group,
// which widens by whole columns; a group marked to split keeps half of it
// back on a bar that splits extra width; the panel is ready once the
// gallery has its most columns.
TEST(ImageTileGallery, APanelGivesItsExtraWidthToItsGallery)
{
    int columnWidth = 0;
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split);
        TileHost host;
        if (split) host.host.bar.style |= 0x40000000;
        const QelPanelLayoutRecord rows[] = {
            QelPanelLayoutRecord{QEL_PANEL_GROUP_LARGE, QEL_PANEL_SPLIT_EXTRA, 1, 1, 0, nullptr, 0},
            QelPanelLayoutRecord{QEL_PANEL_GALLERY, kTileGalleryCmd, kTilePickerCmd, 2, 6, nullptr, 0}};
        const QelToolboxLevel table{0, 0, 2, rows};
        CQelCommandPanel panel(nullptr, &host.host.bar, &table);
        EXPECT_FALSE(panel.AreAllElementsReady());
        if (!split) {
            // Four columns more take the gallery to its most.
            const int left = panel.DistributeExtraWidth(10000);
            ASSERT_EQ((10000 - left) % 4, 0);
            columnWidth = (10000 - left) / 4;
            ASSERT_GT(columnWidth, 0);
            EXPECT_TRUE(panel.AreAllElementsReady());
        } else {
            // Half of four columns' width is held back: two columns more,
            // and the held half comes back unused.
            EXPECT_EQ(panel.DistributeExtraWidth(4 * columnWidth), 2 * columnWidth);
            EXPECT_FALSE(panel.AreAllElementsReady());
        }
    }
}

// A command panel's layout row of kind 11 makes the image-tile gallery: the
// element lays it out, draws its tiles and buttons and passes the pointer
// on, reporting to the window of the bar that shows the panel.
TEST(ImageTileGallery, PanelRowMakesTheGallery)
{
    TileHost host;
    std::unique_ptr<CQelPanelElement> element = CreatePanelElement(QEL_PANEL_GALLERY);
    auto* gallery = dynamic_cast<CQelPanelGalleryElement*>(element.get());
    ASSERT_NE(gallery, nullptr);
    gallery->SetHostBar(&host.host.bar);
    const QelPanelLayoutRecord row{QEL_PANEL_GALLERY, kTileGalleryCmd, kTilePickerCmd, 2, 4, nullptr, 0};
    gallery->Init(row);
    ASSERT_NE(gallery->GetGallery()->GetPicker(), nullptr);
    gallery->GetGallery()->SetStepPause(0);
    IQelGroupPickItem* facade = gallery->GetGallery()->GetFacade();
    facade->InsertGroup(-1, u"Shapes", 1);
    for (int i = 0; i < 10; ++i) {
        CGPItem entry;
        entry.id = 500 + i;
        facade->InsertItem(0, -1, entry);
    }
    const SIZE size = element->CalcSize();
    EXPECT_EQ(size.cy, 64);
    EXPECT_GT(size.cx, 28);
    element->SetRect(RECT{10, 4, 10 + size.cx, 4 + size.cy});
    EXPECT_EQ(gallery->GetGallery()->GetRect().left, 10);
    ASSERT_GE(gallery->GetGallery()->GetTiles().size(), 2u);

    // Drawn: the tiles' area differs from the buttons' column and both from
    // an empty surface.
    CHImageSurface surface(int(size.cx) + 20, 72, 1);
    element->Draw(surface.GetContext());
    if (const char* folder = std::getenv("QEL_TEST_PICTURES")) {
        EXPECT_TRUE(surface.WritePng((std::string(folder) + "/panel-gallery.png").c_str()));
    }
    int painted = 0;
    for (int y = 4; y < 68; y += 2)
        for (int x = 10; x < 10 + int(size.cx); x += 2)
            if ((surface.GetPixel(x, y) >> 24) != 0) ++painted;
    EXPECT_GT(painted, 50);

    // A click on a tile reaches the bar's window as the picker's change.
    const POINT at = Centre(gallery->GetGallery()->GetTiles()[1].rect);
    EXPECT_TRUE(element->OnMouseMessage(host.host.Message(WM_LBUTTONDOWN, int(at.x), int(at.y))));
    element->OnMouseMessage(host.host.Message(WM_LBUTTONUP, int(at.x), int(at.y)));
    int changes = 0;
    for (const RecordingWindow::Message& m : host.host.window.messages)
        if (m.message == GetRegisteredMessage(ZorRegisteredMessage::GroupChange)) ++changes;
    EXPECT_EQ(changes, 1);
    element->ClearHot();

    // Offered extra width, the element widens the gallery by whole columns
    // up to its most and leaves the rest; an element of a fixed width
    // leaves it all.
    EXPECT_FALSE(element->IsAtMaxColumns());
    const int left = element->FitWidth(1000);
    EXPECT_LT(left, 1000);
    EXPECT_TRUE(element->IsAtMaxColumns());
    EXPECT_EQ(gallery->GetGallery()->GetColumnCount(), 4);
    std::unique_ptr<CQelPanelElement> separator = CreatePanelElement(QEL_PANEL_SEPARATOR);
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->FitWidth(40), 40);

    // The command-state pass meets the gallery's command answered by its
    // facade: disabling it disables the gallery; the element's facade is
    // the same one; a parent item reaches the picker command's item.
    struct Visitor : IQelItemVisitor
    {
        std::vector<int> ids;
        void VisitItem(int, CQelFrameCtrlItem* item) override
        {
            ids.push_back(item->GetCommandId());
            (void)item->GetCommandUI()->Enable(FALSE);
        }
    } visitor;
    element->VisitItems(0, &visitor);
    EXPECT_EQ(visitor.ids, std::vector<int>{kTileGalleryCmd});
    EXPECT_FALSE(gallery->GetGallery()->IsEnabled());
    EXPECT_EQ(gallery->QueryFacade(), facade);
    CQelFrameCtrlItem* parent =
        gallery->GetGallery()->GetPicker() ? gallery->GetGallery()->GetSourceItem() : nullptr;
    ASSERT_NE(parent, nullptr);
    std::unique_ptr<CQelFrameCtrlItem> owner = CreateFrameCtrlItemForCommand(kTileGalleryCmd, 0);
    element->SetParentItem(owner.get());
    EXPECT_EQ(parent->GetParentItem(), owner.get());
    element->SetParentItem(nullptr);
}

// The gallery of a command panel follows the frame: its buttons show tips
// only while the frame shows tooltips, and its tiles take no pointer while
// the window takes no input. It is painted where its panel is shown: in
// the window of the open menu that shows the panel's item, else in the
// bar's window.
TEST(ImageTileGallery, APanelsGalleryFollowsTheFrameAndPaintsWhereItsPanelIsShown)
{
    QelFrameFakes::Host host;
    const QelPanelLayoutRecord rows[] = {
        {QEL_PANEL_GROUP_LARGE, 0, 1, 1, 0, nullptr, 0},
        {QEL_PANEL_GALLERY, kTileGalleryCmd, kTilePickerCmd, 2, 4, nullptr, 0},
    };
    const QelToolboxLevel level{0, 0, 2, rows};
    CQelCommandPanel panel(nullptr, &host.bar, &level);
    ASSERT_EQ(panel.GetGroupCount(), 1);
    CQelPanelElement* element = panel.GetGroup(0)->elements[0].get();
    auto* galleryElement = dynamic_cast<CQelPanelGalleryElement*>(element);
    ASSERT_NE(galleryElement, nullptr);
    EXPECT_EQ(element->GetPanel(), &panel);
    CQelImageTileGallery* gallery = galleryElement->GetGallery();
    gallery->SetStepPause(0);
    IQelGroupPickItem* facade = gallery->GetFacade();
    facade->InsertGroup(-1, u"Shapes", 1);
    for (int i = 0; i < 10; ++i) {
        CGPItem entry;
        entry.id = 500 + i;
        facade->InsertItem(0, -1, entry);
    }
    element->SetRect(RECT{0, 0, int(element->CalcSize().cx), 64});

    QelRegisterStringResource(GetCommandInfoRegistry()->GetResourceModule(), 24130,
                              u"Shows the next row\nDown");
    const RECT down = gallery->GetButton(1).rect;
    const auto tipOverDown = [&] {
        QelSetWindowTooltip(host.window.hwnd, nullptr);
        element->OnMouseMessage(host.Message(WM_MOUSEMOVE, int(down.left) + 3, int(down.top) + 3));
        std::u16string tip;
        QelGetWindowItemTooltip(host.window.hwnd, &tip, nullptr);
        return tip;
    };
    EXPECT_EQ(tipOverDown(), u"Down");
    host.manager.site.tooltips = false;
    EXPECT_EQ(tipOverDown(), u"");
    host.manager.site.tooltips = true;

    const auto clickTile = [&] {
        const POINT at = Centre(gallery->GetTiles()[1].rect);
        element->OnMouseMessage(host.Message(WM_LBUTTONDOWN, int(at.x), int(at.y)));
        element->OnMouseMessage(host.Message(WM_LBUTTONUP, int(at.x), int(at.y)));
        int changes = 0;
        for (const RecordingWindow::Message& m : host.window.messages)
            if (m.message == GetRegisteredMessage(ZorRegisteredMessage::GroupChange)) ++changes;
        return changes;
    };
    (void)EnableWindow(host.window.hwnd, FALSE);
    EXPECT_EQ(clickTile(), 0);
    (void)EnableWindow(host.window.hwnd, TRUE);
    EXPECT_EQ(clickTile(), 1);

    // The panel of an item in a menu: the menu's window while it is open.
    struct MenuItem final : CQelFrameCtrlItem, IQelFrameItemContainer
    {
        HWND window = nullptr;
        using CQelFrameCtrlItem::CQelFrameCtrlItem;
        HWND GetPopupWindow() override { return window; }
        bool QueryItem(int kind, void** out) override
        {
            if (kind != QEL_QUERY_CONTAINER) return CQelFrameCtrlItem::QueryItem(kind, out);
            if (out) *out = static_cast<IQelFrameItemContainer*>(this);
            return true;
        }
    };
    QelCtrlItemDesc menuDesc{0x7E5B, 0, 0, uint16_t(QEL_ITEM_POPUP), 0, 0, {}};
    CQelDetachedCommandInfo menuInfo(menuDesc);
    menuInfo.info.id = menuDesc.id;
    MenuItem menu(menuInfo.info);
    std::unique_ptr<CQelFrameCtrlItem> owner = CreateFrameCtrlItemForCommand(kTileGalleryCmd, 0);
    owner->SetOwnerBar(&host.bar);
    owner->SetParentItem(&menu);
    panel.SetOwnerItem(owner.get());
    RecordingWindow popup;
    menu.window = popup.hwnd;
    EXPECT_EQ(panel.GetPaintWindow(), popup.hwnd);
    // Closed, or no menu's item: the bar's window.
    menu.window = nullptr;
    EXPECT_EQ(panel.GetPaintWindow(), host.window.hwnd);
    owner->SetParentItem(nullptr);
    EXPECT_EQ(panel.GetPaintWindow(), host.window.hwnd);
    panel.SetOwnerItem(nullptr);
}

TEST(ImageTileGallery, AccessibleObjectsListTheWhollyVisibleTilesAndTheButtons)
{
    // Twelve tiles named "Tile A".. in rows of four.
    TileFixture f(0);
    for (int i = 0; i < 12; ++i) {
        CGPItem item;
        item.id = 500 + i;
        item.text = u"Tile " + std::u16string(1, char16_t(u'A' + i));
        f.gallery.GetFacade()->InsertItem(0, -1, item);
    }
    f.gallery.SetRect(RECT{0, 0, 200, 64});
    ASSERT_EQ(f.gallery.GetTiles().size(), 12u);
    ASSERT_TRUE(QelSetWindowScreenRect(f.host.GetControlHostWindow(), RECT{100, 50, 500, 250}));
    CQelImageTileAccessible* gallery = f.gallery.GetAccessible();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(f.gallery.GetAccessible(), gallery);
    CQelStringW name;
    int role = 0;
    ASSERT_EQ(gallery->GetName(&name), S_OK);
    EXPECT_EQ(std::u16string(name.GetString()), u"ToolBoxItemImageTile");
    ASSERT_EQ(gallery->GetRole(&role), S_OK);
    EXPECT_EQ(role, QEL_ROLE_MENUITEM);
    // The tile collection, then the up, down and more buttons.
    ASSERT_EQ(gallery->GetChildCount(), 4);
    const std::u16string expected[4] = {u"Image Tiles", u"Up", u"Down", u"More"};
    for (int child = 1; child <= 4; ++child) {
        ASSERT_EQ(gallery->GetChildName(child, &name), S_OK);
        EXPECT_EQ(std::u16string(name.GetString()), expected[child - 1]);
        EXPECT_EQ(gallery->GetChildRole(child, &role), S_OK);
        EXPECT_EQ(role, child == 1 ? QEL_ROLE_MENUITEM : QEL_ROLE_PUSHBUTTON);
    }
    CQelFrameAccessible* object = nullptr;
    ASSERT_EQ(gallery->GetChildAccessible(1, &object), S_OK);
    EXPECT_EQ(object, &gallery->GetTileSet());
    EXPECT_EQ(gallery->GetChildAccessible(2, &object), S_FALSE);
    // The more button's place on the screen and a hit on it.
    RECT screen{};
    ASSERT_EQ(gallery->GetChildLocation(4, &screen), S_OK);
    const RECT more = f.gallery.GetButton(2).rect;
    EXPECT_EQ(screen.left, more.left + 100);
    EXPECT_EQ(screen.top, more.top + 50);
    int child = 0;
    ASSERT_EQ(gallery->HitTest(POINT{int(more.left) + 101, int(more.top) + 51}, &object, &child), S_OK);
    EXPECT_EQ(child, 4);
    EXPECT_EQ(object, nullptr);

    // Only the first row is wholly inside the tile area; after a scroll by
    // one row, the second.
    CQelImageTileItemSetAccessible& tiles = gallery->GetTileSet();
    struct Case
    {
        int scroll;
        std::u16string first;
        std::u16string last;
    } cases[] = {{0, u"Tile A", u"Tile D"}, {36, u"Tile E", u"Tile H"}};
    for (const Case& c : cases) {
        if (c.scroll) {
            ASSERT_TRUE(f.gallery.Scroll(c.scroll));
        }
        ASSERT_EQ(tiles.GetChildCount(), 4) << c.scroll;
        ASSERT_EQ(tiles.GetChildName(1, &name), S_OK);
        EXPECT_EQ(std::u16string(name.GetString()), c.first);
        ASSERT_EQ(tiles.GetChildName(4, &name), S_OK);
        EXPECT_EQ(std::u16string(name.GetString()), c.last);
        EXPECT_EQ(tiles.GetChildName(5, &name), S_FALSE);
        EXPECT_EQ(tiles.GetChildLocation(5, &screen), E_FAIL);
        // The second visible tile: its scrolled place, hit through the
        // gallery (the collection) and the collection (the tile).
        const RECT tile = f.gallery.GetTiles()[c.scroll ? 5 : 1].rect;
        ASSERT_EQ(tiles.GetChildLocation(2, &screen), S_OK);
        EXPECT_EQ(screen.left, tile.left + 100);
        EXPECT_EQ(screen.top, tile.top - c.scroll + 50);
        const POINT at{int(screen.left) + 3, int(screen.top) + 3};
        ASSERT_EQ(gallery->HitTest(at, &object, &child), S_OK);
        EXPECT_EQ(object, &tiles);
        ASSERT_EQ(tiles.HitTest(at, &object, &child), S_OK);
        EXPECT_EQ(child, 2);
        EXPECT_EQ(tiles.GetChildRole(2, &role), S_OK);
        EXPECT_EQ(role, QEL_ROLE_PUSHBUTTON);
    }
    // A point on no tile and no button hits nothing.
    EXPECT_EQ(gallery->HitTest(POINT{0, 0}, &object, &child), S_FALSE);

    // Without tiles the buttons are the first children.
    TileFixture empty(0);
    ASSERT_TRUE(QelSetWindowScreenRect(empty.host.GetControlHostWindow(), RECT{0, 0, 300, 100}));
    CQelImageTileAccessible* bare = empty.gallery.GetAccessible();
    ASSERT_EQ(bare->GetChildCount(), 3);
    ASSERT_EQ(bare->GetChildName(1, &name), S_OK);
    EXPECT_EQ(std::u16string(name.GetString()), u"Up");
}

// The more button drops the picker's full gallery down; with the record's
// flag bit 0 the drop-down is moved 2 pixels right and 21 up over the
// gallery, unless it opened above the gallery.
TEST(ImageTileGallery, MoreButtonDropsThePickerDownOverTheGallery)
{
    QelUiSetHeadlessMonitors({RECT{0, 0, 800, 600}});
    struct Case
    {
        int flags;
        RECT frame; // the bar's window on the screen
        int dx, dy; // the move against the plain opening
    } cases[] = {
        {0, RECT{100, 50, 500, 250}, 0, 0},
        {1, RECT{100, 50, 500, 250}, 2, -21},
        // At the screen's foot the drop-down opens above: left alone.
        {1, RECT{100, 530, 500, 600}, 0, 0},
    };
    for (const Case& c : cases) {
        RecordingWindow frame;
        ASSERT_TRUE(QelSetWindowScreenRect(frame.hwnd, c.frame));
        CQelPopupHost popups(frame.hwnd, nullptr);
        struct PopupBar : Bar
        {
            IQelFrameBarManager* popups = nullptr;
            IQelFrameBarManager* GetBarManager() override { return popups; }
        } bar;
        bar.host = frame.hwnd;
        bar.popups = &popups;
        const auto open = [&](int flags, RECT& r) {
            TileFixture f(12, flags, &bar);
            ASSERT_TRUE(QelSetWindowScreenRect(f.host.GetControlHostWindow(), c.frame));
            const POINT more = Centre(f.gallery.GetButton(2).rect);
            f.gallery.OnMouseMessage(WM_LBUTTONDOWN, more.x, more.y);
            EXPECT_FALSE(f.gallery.GetButton(2).state & CQelImageTileGallery::kPressed);
            CQelPopupItem* dropDown = f.gallery.GetDropDownItem();
            ASSERT_NE(dropDown, nullptr);
            // The picker (a gallery of menus) is the drop-down's entry.
            ASSERT_EQ(dropDown->GetChildCount(), 1);
            EXPECT_EQ(dropDown->GetChildAt(0), f.gallery.GetSourceItem());
            HWND window = dropDown->GetPopupWindow();
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(QelGetWindowScreenRect(window, &r));
            popups.CloseChain();
        };
        RECT plain{}, placed{};
        open(0, plain);
        open(c.flags, placed);
        EXPECT_EQ(placed.left - plain.left, c.dx) << c.flags << " " << c.frame.top;
        EXPECT_EQ(placed.top - plain.top, c.dy) << c.flags << " " << c.frame.top;
        EXPECT_EQ(placed.right - placed.left, plain.right - plain.left);
        EXPECT_EQ(placed.bottom - placed.top, plain.bottom - plain.top);
        // Above the gallery: the drop-down's top is over the bar's window.
        if (c.frame.top > 500) {
            EXPECT_LT(plain.top, c.frame.top);
        }
    }
}

TEST(ImageTileGallery, TilesReportToTheHostWindow)
{
    TileFixture f(6);
    const RECT tile = f.gallery.GetTiles()[5].rect;
    const POINT at = Centre(tile);
    f.gallery.OnMouseMessage(WM_MOUSEMOVE, at.x, at.y);
    // The picker's style flag (bit 11 of its style) asks for hover notices.
    EXPECT_EQ(f.host.Notices(ZorRegisteredMessage::GroupFocusChange).size(), 1u);
    f.gallery.OnMouseMessage(WM_LBUTTONDOWN, at.x, at.y);
    f.gallery.OnMouseMessage(WM_LBUTTONUP, at.x, at.y);
    const auto changes = f.host.Notices(ZorRegisteredMessage::GroupChange);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(LOWORD(DWORD(changes[0].wParam)), kTilePickerCmd);
    EXPECT_EQ(changes[0].lParam, MAKELPARAM(0, 5));
    int group = -1, index = -1;
    EXPECT_EQ(f.gallery.GetPicker()->GetCurSel(&group, &index), S_OK);
    EXPECT_EQ(index, 5);
    f.gallery.OnMouseMessage(WM_RBUTTONUP, at.x, at.y);
    EXPECT_EQ(f.host.Notices(ZorRegisteredMessage::GroupRButtonUp).size(), 1u);
    f.gallery.ClearHot();
    const auto closes = f.host.Notices(ZorRegisteredMessage::GroupClose);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(LOWORD(DWORD(closes[0].wParam)), kTileGalleryCmd);
    // A disabled gallery ignores the pointer.
    EXPECT_EQ(f.gallery.GetFacade()->Enable(FALSE), S_OK);
    f.gallery.OnMouseMessage(WM_LBUTTONDOWN, at.x, at.y);
    f.gallery.OnMouseMessage(WM_LBUTTONUP, at.x, at.y);
    EXPECT_EQ(f.host.Notices(ZorRegisteredMessage::GroupChange).size(), 1u);
    // The facade's own operations and the tiles following the entries.
    EXPECT_EQ(f.gallery.GetFacade()->GetImageId(), kTileGalleryCmd);
    EXPECT_EQ(f.gallery.GetFacade()->SetData(42), S_OK);
    EXPECT_EQ(f.gallery.GetFacade()->GetData(), 42);
    EXPECT_EQ(f.gallery.GetFacade()->DeleteItemNotify(0, 0), S_OK);
    EXPECT_EQ(f.gallery.GetTiles().size(), 5u);
    CHImageSurface surface(200, 64);
    f.gallery.Draw(surface.GetContext());
}

// ---------------------------------------------------------------------------
// Recently used entries

class RecentUse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = QelCreateTempFolder("recentuse");
        ASSERT_FALSE(folder.empty());
        QelRegistrySetFiles(folder + "/registry", {});
    }
    void TearDown() override
    {
        QelRegistrySetFiles({}, {});
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A gallery of three groups of four entries behind a recent group.
    std::unique_ptr<CQelFrameCtrlItem> MakeGallery()
    {
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(kRecentGalleryCmd, 0);
        if (auto* gallery = dynamic_cast<CQelGroupPickItem*>(item.get())) FillGallery(gallery->GetFace());
        return item;
    }

    std::string folder;
};

TEST_F(RecentUse, ListsKeepFewerIdsThanTheirLimitMostRecentFirst)
{
    std::unique_ptr<CQelFrameCtrlItem> item = MakeGallery();
    auto* gallery = dynamic_cast<CQelGroupPickItem*>(item.get());
    ASSERT_NE(gallery, nullptr);
    CQelRecentUseLists lists(u"");
    lists.RegisterPicker(gallery->GetFace(),
                         *GetCommandInfoRegistry()->FindOrCreateCommandInfo(kRecentGalleryCmd));
    const int key = -kRecentGalleryCmd;
    const CQelRecentUseLists::Group* list = lists.FindGroup(key);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->limit, 3);
    // Group 1 is the first group of the gallery's own (0 is the recent one).
    // A limit of 3 keeps two ids: the one that makes three lets the oldest
    // go.
    for (int i = 0; i < 4; ++i)
        lists.AddRecent(key, 1, i);
    EXPECT_EQ(list->ids, (std::vector<int>{1003, 1002}));
    // An id in the list already keeps its place.
    lists.AddRecent(key, 1, 2);
    EXPECT_EQ(list->ids, (std::vector<int>{1003, 1002}));
    // A click in the recent group itself adds nothing.
    lists.AddRecent(key, 0, 0);
    EXPECT_EQ(list->ids.size(), 2u);
    EXPECT_EQ(lists.IndexOfRecent(key, 1002), 1);
    EXPECT_EQ(lists.IndexOfRecent(key, 1000), -1);

    // The recent group shows the list's entries in order.
    EXPECT_TRUE(lists.FillRecentCategory(key, gallery->GetFace()));
    IQelGroupPickItem* face = gallery->GetFace();
    ASSERT_EQ(face->GetItemCount(0), 2);
    EXPECT_EQ(face->GetItemID(0, 0), 1003);
    EXPECT_EQ(face->GetItemID(0, 1), 1002);
    // A drawn position of the recent group maps to the entry's own place.
    int group = 0, index = -1;
    lists.MapRecentPosition(key, face, 0, 1, &group, &index);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(index, 2);
    lists.MapRecentPosition(key, face, 2, 1, &group, &index);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(index, 1);
}

TEST_F(RecentUse, ListsComeBackAfterARestart)
{
    const int key = -kRecentGalleryCmd;
    {
        std::unique_ptr<CQelFrameCtrlItem> item = MakeGallery();
        auto* gallery = dynamic_cast<CQelGroupPickItem*>(item.get());
        ASSERT_NE(gallery, nullptr);
        CQelRecentUseLists lists(u"Software\\PickerTest");
        lists.RegisterPicker(gallery->GetFace(),
                             *GetCommandInfoRegistry()->FindOrCreateCommandInfo(kRecentGalleryCmd));
        lists.AddRecent(key, 2, 1);
        lists.AddRecent(key, 3, 0);
    }
    CQelRecentUseLists restarted(u"Software\\PickerTest");
    const CQelRecentUseLists::Group* list = restarted.FindGroup(key);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ids, (std::vector<int>{1020, 1011}));
    EXPECT_EQ(list->limit, 3);
    EXPECT_EQ(list->picker, nullptr);
    // The gallery registers again and shows them in its recent group.
    std::unique_ptr<CQelFrameCtrlItem> item = MakeGallery();
    auto* gallery = dynamic_cast<CQelGroupPickItem*>(item.get());
    ASSERT_NE(gallery, nullptr);
    CQelRecentUseProvider provider(restarted);
    EXPECT_EQ(provider.Attach(kRecentGalleryCmd, gallery->GetFace()), 1);
    EXPECT_EQ(gallery->GetFace()->GetItemID(0, 0), 1020);
    EXPECT_EQ(gallery->GetFace()->GetItemID(0, 1), 1011);
    // Choosing an entry moves it to the front of the recent group.
    int index = -1;
    provider.OnItemChosen(kRecentGalleryCmd, 1003, &index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(gallery->GetFace()->GetItemID(0, 0), 1003);
    EXPECT_EQ(gallery->GetFace()->GetItemCount(0), 2);
    // An entry deleted from the gallery leaves the list.
    provider.OnItemDeleting(kRecentGalleryCmd, gallery->GetFace(), 1, 3);
    EXPECT_EQ(list->ids, (std::vector<int>{1020}));
}

TEST_F(RecentUse, GalleriesOnTheBarsOfAManagerKeepTheirEntriesInItsLists)
{
    const int kBarItems[] = {0x7300, 0};
    const QelBarDescriptor bars[] = {
        {100, 0, kBarItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    QelFrameFakes::BarFrame frame(u"Software\\PickerTest\\Frame");
    const int key = -kRecentGalleryCmd;
    {
        CQelFrameBarManager manager(&frame);
        manager.RegisterToolbarSet(u"Set", bars, nullptr, 0);
        ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
        std::unique_ptr<CQelFrameCtrlItem> item = MakeGallery();
        auto* gallery = dynamic_cast<CQelGroupPickItem*>(item.get());
        ASSERT_NE(gallery, nullptr);
        // On a bar of the manager the gallery finds the manager's provider.
        EXPECT_EQ(QelFindGroupPickerProvider(item.get()), nullptr);
        item->SetOwnerBar(manager.GetOrCreateBar(100));
        IQelGroupPickerProvider* provider = QelFindGroupPickerProvider(item.get());
        ASSERT_NE(provider, nullptr);
        EXPECT_EQ(provider, manager.GetGroupPickerProvider());
        IQelGroupPickItem* face = gallery->GetFace();
        provider->Init(face, GetCommandInfoRegistry()->FindOrCreateCommandInfo(kRecentGalleryCmd));
        // Entry 2 of the gallery's first own group chosen: it leads the
        // recent group, and the selection follows it there.
        ASSERT_EQ(face->SetCurSelInGroups(0, 2), S_OK);
        ASSERT_EQ(face->SelectProviderChoice(), S_OK);
        const CQelRecentUseLists::Group* list = manager.GetRecentUseLists().FindGroup(key);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->ids, std::vector<int>{1002});
        EXPECT_EQ(face->GetItemID(0, 0), 1002);
        int group = -1, entry = -1;
        ASSERT_EQ(face->GetCurSel(&group, &entry), S_OK);
        EXPECT_EQ(group, 0);
        EXPECT_EQ(entry, 0);
        // A drawn entry of the recent group is the gallery's own one.
        group = 7, entry = -1;
        EXPECT_TRUE(provider->MapDrawnItem(kRecentGalleryCmd, face, 0, 0, &group, &entry));
        EXPECT_EQ(group, 0);
        EXPECT_EQ(entry, 2);
        EXPECT_TRUE(provider->MapDrawnItem(kRecentGalleryCmd, face, 3, 1, &group, &entry));
        EXPECT_EQ(group, 2);
        EXPECT_EQ(entry, 1);
    }
    // The manager's lists are kept with its frame's settings.
    CQelFrameBarManager next(&frame);
    const CQelRecentUseLists::Group* kept = next.GetRecentUseLists().FindGroup(key);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ids, std::vector<int>{1002});
}

TEST_F(RecentUse, StoredRecordIsReadWithinItsBounds)
{
    CQelRecentUseLists lists(u"");
    // Two groups; the second's count runs past the end of the data (what
    // is there is read), an id of -1 is dropped.
    std::vector<uint8_t> data;
    auto put = [&data](int32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    };
    put(-900), put(2), put(3), put(7), put(-1), put(8);
    put(-5), put(4), put(1000);
    put(9);
    lists.Deserialize(data.data(), data.size(), 5);
    ASSERT_NE(lists.FindGroup(-900), nullptr);
    // Read as stored, even beyond its limit of 2.
    EXPECT_EQ(lists.FindGroup(-900)->ids, (std::vector<int>{7, 8}));
    ASSERT_NE(lists.FindGroup(-5), nullptr);
    EXPECT_EQ(lists.FindGroup(-5)->ids, (std::vector<int>{9}));
    EXPECT_EQ(lists.GetGroupCount(), 2u);
    // Written back in ascending key order, the most negative first.
    std::vector<uint8_t> again = lists.Serialize();
    ASSERT_EQ(again.size(), (12u + 8u) + (12u + 4u));
    EXPECT_EQ(again[0], uint8_t(0x7C));  // -900 little-endian
    EXPECT_EQ(again[20], uint8_t(0xFB)); // -5
    lists.Deserialize(nullptr, 0, 3);
    EXPECT_EQ(lists.GetGroupCount(), 2u);
}

TEST_F(RecentUse, FillingEndsWhenThePickerKeepsItsEntries)
{
    // A picker that refuses to delete an entry.
    class KeepingEngine final : public CQelGroupPickEngine
    {
    public:
        KeepingEngine() : CQelGroupPickEngine(false) {}
        HRESULT DeleteItemNotify(int, int) override { return E_FAIL; }
    } picker;
    ASSERT_EQ(picker.InsertGroup(0, u"Recent", QEL_RECENT_GROUP_ID), 0);
    for (int i = 0; i < 3; ++i) {
        CGPItem entry;
        entry.id = 600 + i;
        ASSERT_EQ(picker.InsertItem(0, i, entry), i);
    }
    // A list of one id the picker does not have: the recent group would
    // be cut to one entry.
    CQelRecentUseLists lists(u"");
    std::vector<uint8_t> data;
    for (int32_t v : {-901, 3, 1, 7})
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    lists.Deserialize(data.data(), data.size(), 1);
    ASSERT_NE(lists.FindGroup(-901), nullptr);
    EXPECT_FALSE(lists.FillRecentCategory(-901, &picker));
    EXPECT_EQ(picker.GetItemCount(0), 3);
}

// ---------------------------------------------------------------------------
// Tooltip styles

std::u16string TestName(int id)
{
    if (id == 40) return u"Shapes";
    if (id == 7) return u"Arrow";
    return u"";
}

TEST(ToolTipStyles, SectionsStylesAndTheCache)
{
    const std::string folder = QelCreateTempFolder("tooltips");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/GroupPickerToolTip.ini";
    {
        std::ofstream ini(path);
        ini << "[Shapes##Arrow]\nStyle=Plain\nTitleText=Hidden title\nBodyText=One\\nTwo\n"
            << "[Shapes##8]\nStyle=Titled\nTitleText=Shown\n"
            << "[__TOOLTIP_STYLE_Plain__]\nVisibleTitle=2\nBodyAlign=Left\n"
            << "[__TOOLTIP_STYLE_Titled__]\nVisibleTitle=1\nBodyAlign=left\n";
        for (int i = 100; i < 202; ++i)
            ini << "[Shapes##" << i << "]\nStyle=Plain\n";
    }
    CQelToolTipStyleStore store(path);
    store.SetNameLookup(TestName);
    const DWORD arrow = (40u << 16) | 7;
    const DWORD eight = (40u << 16) | 8;
    EXPECT_FALSE(store.GetVisibleTitle(arrow));
    EXPECT_EQ(std::u16string(store.GetTitleText(arrow)), u"");
    EXPECT_EQ(std::u16string(store.GetBodyText(arrow)), u"One \nTwo");
    EXPECT_EQ(store.GetBodyAlign(arrow), 1);
    // No name for entry 8: its section is found by its number.
    EXPECT_TRUE(store.GetVisibleTitle(eight));
    EXPECT_EQ(std::u16string(store.GetTitleText(eight)), u"Shown");
    EXPECT_EQ(store.GetBodyAlign(eight), 0);
    // No style at all: empty answers, nothing cached.
    EXPECT_EQ(store.GetToolTipStyle((40u << 16) | 9), nullptr);
    EXPECT_EQ(store.GetToolTipStyle((41u << 16) | 7), nullptr);
    EXPECT_EQ(store.GetCachedCount(), 2u);
    // The 101st record evicts the least recently used one; reading a cached
    // record makes it the most recent.
    for (DWORD i = 100; i < 198; ++i)
        ASSERT_NE(store.GetToolTipStyle((40u << 16) | i), nullptr);
    EXPECT_EQ(store.GetCachedCount(), 100u);
    EXPECT_EQ(store.GetOldestKey(), arrow);
    store.GetToolTipStyle(arrow);
    EXPECT_EQ(store.GetOldestKey(), eight);
    store.GetToolTipStyle((40u << 16) | 198);
    EXPECT_EQ(store.GetCachedCount(), 100u);
    EXPECT_EQ(store.GetOldestKey(), (40u << 16) | 100);
    EXPECT_EQ(QelToolTipBodyAlign(u"BottomCenter"), 8);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST(ToolTipStyles, PicturesComeFromTheFileFolderAndFlagsAreRead)
{
    const std::string folder = QelCreateTempFolder("tooltip-pictures");
    ASSERT_FALSE(folder.empty());
    // A 2 x 1 picture (24-bit BMP, rows padded to 4 bytes).
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0,    0,    0,   0, 54,   0,    0,   0, 40, 0,
                                 0,   0,   2,  0, 0, 0, 1,    0,    0,   0, 1,    0,    24,  0, 0,  0,
                                 0,   0,   8,  0, 0, 0, 0x13, 0x0B, 0,   0, 0x13, 0x0B, 0,   0, 0,  0,
                                 0,   0,   0,  0, 0, 0, 0,    0,    255, 0, 0,    0,    255, 0, 0,  0};
    std::ofstream(folder + "/body.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    const std::string path = folder + "/GroupPickerToolTip.ini";
    {
        std::ofstream ini(path);
        ini << "[Shapes##8]\nStyle=Rich\nTitleText=T\nTitleBitmap=missing.bmp\nBodyBitmap=body.bmp\n"
            << "HelpText=H\nHelpBitmap=../body.bmp\nHelpPath=help/shapes\n"
            << "[__TOOLTIP_STYLE_Rich__]\nVisibleTitle=1\nVisibleTitleSeparator=1\nBoldTitle=1\nVisibleHelp="
               "1\n"
            << "VisibleHelpSeparator=0\n";
    }
    CQelToolTipStyleStore store(path);
    store.SetNameLookup(TestName);
    const DWORD eight = (40u << 16) | 8;
    EXPECT_TRUE(store.GetVisibleTitleSeparator(eight));
    EXPECT_TRUE(store.GetBoldTitle(eight));
    EXPECT_TRUE(store.GetVisibleHelp(eight));
    EXPECT_FALSE(store.GetVisibleHelpSeparator(eight));
    EXPECT_EQ(std::u16string(store.GetHelpPath(eight)), u"help/shapes");
    // The body's picture is read; a missing file and a name that leaves the
    // folder give none.
    SIZE size{};
    ASSERT_NE(store.GetBodyBitmap(eight), nullptr);
    ASSERT_TRUE(QelGetBitmapSize(store.GetBodyBitmap(eight), &size));
    EXPECT_EQ(size.cx, 2);
    EXPECT_EQ(store.GetTitleBitmap(eight), nullptr);
    EXPECT_EQ(store.GetHelpBitmap(eight), nullptr);
    // An entry without a style has no picture.
    EXPECT_EQ(store.GetBodyBitmap((40u << 16) | 9), nullptr);
    EXPECT_FALSE(store.GetBoldTitle((40u << 16) | 9));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A gallery of one group (id 40) with entries 7 (a rich tooltip), 8 (a text
// only) and 9 (neither), 20 by 20 each, two columns.
void FillTipGallery(CQelGroupPickCtrl& control)
{
    control.SetItemSize(20, 20);
    control.SetItemMarginSize(0, 0, 0, 0);
    control.SetGroupTitleHeight(0);
    control.InsertGroup(-1, u"Shapes", 40);
    for (int id : {7, 8, 9}) {
        CGPItem item;
        item.id = id;
        if (id == 8) item.text = u"Plain entry";
        control.InsertItem(0, -1, item);
    }
}

TEST(GroupPickCtrl, HoveringAnEntryShowsItsTooltipAndLeavingHidesIt)
{
    const std::string folder = QelCreateTempFolder("gallerytips");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/GroupPickerToolTip.ini";
    {
        std::ofstream ini(path);
        ini << "[Shapes##Arrow]\nStyle=Full\nTitleText=Arrow\nBodyText=Points the way\nHelpText=Press F1\n"
            << "[__TOOLTIP_STYLE_Full__]\nVisibleTitle=1\nVisibleHelp=1\n";
    }
    CQelToolTipStyleStore store(path);
    store.SetNameLookup(TestName);
    CQelGroupPickCtrl control;
    FillTipGallery(control);
    control.SetClientSize(40, 60, 0);
    control.SetToolTipContent(&store);
    struct Case
    {
        POINT at;
        std::u16string tip;
    } cases[] = {
        {{5, 5}, u"Arrow\nPoints the way\nPress F1"}, // the entry's record
        {{25, 5}, u"Plain entry"},                    // no record: the entry's text
        {{5, 25}, u""},                               // neither: no tooltip
        {{25, 45}, u""},                              // no entry under the pointer
        {{25, 5}, u"Plain entry"},
    };
    for (const Case& c : cases) {
        control.OnMouseEvent(Mouse(WM_MOUSEMOVE, c.at.x, c.at.y));
        EXPECT_EQ(control.GetShownToolTip(), c.tip) << c.at.x << "," << c.at.y;
    }
    control.OnMouseEvent(Mouse(WM_MOUSELEAVE, 0, 0));
    EXPECT_EQ(control.GetShownToolTip(), u"");
    // Without a tooltip store every entry shows its text.
    control.SetToolTipContent(nullptr);
    EXPECT_EQ(control.GetItemToolTip(0, 0), u"");
    EXPECT_EQ(control.GetItemToolTip(0, 1), u"Plain entry");
    EXPECT_EQ(control.GetItemToolTip(3, 0), u"");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST(GroupPickCtrl, DraggingTheGripResizesTheClientAreaDownToItsMinimum)
{
    struct Case
    {
        int area;
        SIZE afterGrow;
        SIZE afterShrink;
    } cases[] = {
        {4, {130, 120}, {40, 30}}, // both directions
        {7, {130, 120}, {40, 30}},
        {5, {100, 120}, {100, 30}}, // the height only
    };
    for (const Case& c : cases) {
        CQelGroupPickCtrl control;
        FillTipGallery(control);
        control.SetResizeArea(c.area);
        control.SetMinClientSize(40, 30, 0);
        control.SetClientSize(100, 100, 0);
        const RECT grip = control.GetGripRect();
        EXPECT_EQ(grip.top, 100 - CQelGroupPickCtrl::kGripHeight);
        // An entry under the grip strip is not hit there.
        EXPECT_EQ(control.HitTestItem(POINT{5, 95}).group, -1);
        EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_LBUTTONDOWN, 90, 95)));
        EXPECT_TRUE(control.IsSizing());
        control.OnMouseEvent(Mouse(WM_MOUSEMOVE, 120, 115));
        SIZE client{};
        control.GetClientSize(&client);
        EXPECT_EQ(client.cx, c.afterGrow.cx) << c.area;
        EXPECT_EQ(client.cy, c.afterGrow.cy) << c.area;
        control.OnMouseEvent(Mouse(WM_MOUSEMOVE, -300, -300));
        control.GetClientSize(&client);
        EXPECT_EQ(client.cx, c.afterShrink.cx) << c.area;
        EXPECT_EQ(client.cy, c.afterShrink.cy) << c.area;
        EXPECT_TRUE(control.OnMouseEvent(Mouse(WM_LBUTTONUP, -300, -300)));
        EXPECT_FALSE(control.IsSizing());
        // After the drag, moves only make entries hot again.
        control.OnMouseEvent(Mouse(WM_MOUSEMOVE, 5, 5));
        control.GetClientSize(&client);
        EXPECT_EQ(client.cy, c.afterShrink.cy);
        EXPECT_EQ(control.GetHot().item, 0);
    }
    // Without a resize area there is no grip: the bottom row is an entry.
    CQelGroupPickCtrl plain;
    FillTipGallery(plain);
    plain.SetClientSize(40, 40, 0);
    EXPECT_EQ(plain.GetGripRect().bottom, 0);
    EXPECT_FALSE(plain.OnMouseEvent(Mouse(WM_LBUTTONDOWN, 35, 38)));
    EXPECT_FALSE(plain.IsSizing());
}

TEST(GroupPickCtrl, PaintsTheGripStripBelowTheEntries)
{
    CQelGroupPickCtrl control;
    FillTipGallery(control);
    control.SetResizeArea(4);
    control.SetClientSize(40, 50, 0);
    CHImageSurface surface(40, 50);
    control.OnDraw(surface.GetContext(), RECT{0, 0, 40, 50});
    if (const char* path = std::getenv("GALLERY_GRIP_PNG")) {
        EXPECT_TRUE(surface.WritePng(path));
    }
    auto rgb = [](DWORD argb) { return argb & 0xFFFFFF; };
    auto colorref = [](COLORREF c) {
        return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
    };
    const CHDSSkinManager& skin = QelGetSkinManager();
    // Below the last row of entries (20-40) lies the strip (40-50).
    EXPECT_EQ(rgb(surface.GetPixel(5, 45)), colorref(skin.GetColor(kSkinBarFace)));
    EXPECT_EQ(rgb(surface.GetPixel(1, 1)), colorref(skin.GetColor(kSkinFieldFace)));
}

TEST(GroupPickerFiller, ArraysAnswerZerosForAnotherCount)
{
    GroupPickerFiller& filler = GroupPickerFiller::Instance();
    filler.SetPickerArray(31190, 2, {1, 0, 1});
    EXPECT_EQ(filler.GetPickerArray(31190, 2, 3), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(filler.GetPickerArray(31190, 2, 2), (std::vector<int>{0, 0}));
    EXPECT_EQ(filler.GetPickerValue(31190, 2), (std::pair<int, int>{0, 0}));
    filler.SetPickerValue(31190, 2, 5, 6);
    EXPECT_EQ(filler.GetPickerValue(31190, 2), (std::pair<int, int>{5, 6}));
    EXPECT_EQ(filler.FindItemSize(31190, 0).cx, -1);
}

} // namespace

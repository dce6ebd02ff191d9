// The zoom pane's slider pop-up: the slider's map that lines the presets up
// with their buttons, the pop-up's keys and mouse, and the drop button that
// opens it.
#include "barframefixtures.h"
#include "foundation/string/qelstring.h"
#include "frame/core/frameaccessible.h"
#include "frame/panes/status/statusbar.h"
#include "frame/panes/status/zoompane.h"
#include "frame/panes/status/zoomslider.h"
#include "framefakes.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ZoomSliderTest {

struct Owner : IQelStatusBarOwner
{
    QelFrameFakes::RecordingWindow window;
    std::vector<int> presets{400, 10};
    int focusReturned = 0;
    int refused = 0;
    HWND GetWindow() override { return window.hwnd; }
    std::u16string GetRegistryRoot() override { return u"Software\\QelTest\\Zoom"; }
    std::vector<int> GetZoomPresets() override { return presets; }
    std::u16string LoadPaneString(int id) override { return id == kZoomQuickItemString ? u"Fit" : u""; }
    void ReturnFocusToView() override { ++focusReturned; }
    void OnZoomRefused(int, int) override { ++refused; }
    std::vector<LPARAM> ZoomCommands()
    {
        std::vector<LPARAM> commands;
        for (const auto& m : window.messages)
            if (m.message == GetStatusPaneCommandMessage()) commands.push_back(m.lParam);
        return commands;
    }
};

// The settings store in a folder of the test's own.
struct Settings final : QelFrameFakes::SettingsFolder
{
    Settings() : SettingsFolder("qelzoomslider") {}
};

// A bar with a zoom pane (id 300) that has a quick item of mode 1.
struct ZoomBar
{
    Settings settings;
    Owner owner;
    ZoomItemRecords items{{0, QEL_ZOOM_MODE_FIT, QEL_ZOOM_ITEM_QUICK, 0, 0}};
    CQelStatusBar bar{&owner};
    CQelStatusZoomPane* pane = nullptr;

    explicit ZoomBar(std::vector<int> presets = {400, 10})
    {
        owner.presets = std::move(presets);
        const StatusPaneInfo panes[] = {
            StatusPaneInfo{0, 0, 0, 0, PANE_MARKER, 2, 0, 1, nullptr},
            StatusPaneInfo{300, 0, 100, 0, PANE_ZOOM, 0, 1, 1, &items},
        };
        bar.SetPanes(panes, int(std::size(panes)));
        bar.SetItemRect(RECT{0, 0, 600, 400});
        pane = dynamic_cast<CQelStatusZoomPane*>(bar.FindPane(300)->Control());
    }
    void Press(const RECT& r, WPARAM keys = 1)
    {
        QelFrameFakes::Host host;
        CQelFrameItemMsg msg =
            host.Message(WM_MOUSEMOVE, int(r.left + r.right) / 2, int(r.top + r.bottom) / 2);
        bar.OnMouseMessage(msg);
        msg.message = WM_LBUTTONDOWN;
        msg.wParam = keys;
        bar.OnMouseMessage(msg);
        msg.message = WM_LBUTTONUP;
        bar.OnMouseMessage(msg);
    }
    bool Key(int vk) { return bar.OnKeyMessage(WM_KEYDOWN, WPARAM(vk), 0); }
};

TEST(ZoomSlider, MapPointsAreRefusedOutOfOrderOrRange)
{
    CQelZoomSliderCtrl slider;
    slider.SetRange(10, 400);
    EXPECT_FALSE(slider.BuildMap()); // no points: off
    EXPECT_FALSE(slider.IsMapOn());
    EXPECT_EQ(slider.PositionToValue(123), 123);

    struct Case
    {
        int value;
        double fraction;
        bool taken;
    };
    // Added in this order to one slider.
    const Case cases[] = {
        {100, 0.5, true},  {10, 0.1, false},  {400, 0.9, false}, // the range's ends
        {200, 0.0, false}, {200, 1.0, false},                    // fractions at the ends
        {100, 0.4, false},                                       // already present
        {50, 0.6, false}, // the next greater value (100) would sit lower
        {50, 0.25, true},  {200, 0.75, true}, {150, 0.8, false}, // 200 must sit above 150
        {300, 0.7, false}, // 200 would sit above 300: the values would run backwards
        {300, 0.9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.fraction);
        EXPECT_EQ(slider.AddMapPoint(c.value, c.fraction), c.taken);
    }
    ASSERT_TRUE(slider.BuildMap());
    // The table rises from the minimum to the maximum and meets each point.
    int previous = 0;
    for (int p = 10; p <= 400; ++p) {
        EXPECT_GE(slider.PositionToValue(p), previous);
        previous = slider.PositionToValue(p);
    }
    EXPECT_EQ(slider.PositionToValue(10), 10);
    EXPECT_EQ(slider.PositionToValue(400), 400);
    for (int value : {50, 100, 200})
        EXPECT_EQ(slider.PositionToValue(slider.ValueToPosition(value)), value);
    // A value outside the range is the framework's own position.
    EXPECT_EQ(slider.ValueToPosition(1000), 1000);
}

TEST(ZoomSlider, InnerPresetsLineUpWithTheirButtonsAndTwoPresetsStayLinear)
{
    {
        ZoomBar zoom({400, 200, 100, 50, 10});
        ASSERT_NE(zoom.pane, nullptr);
        CQelZoomSliderWnd* popup = zoom.pane->GetPopup();
        ASSERT_NE(popup, nullptr);
        const SIZE size = popup->GetNeededSize();
        EXPECT_GE(size.cx, 153);
        EXPECT_GE(size.cy, 193);
        popup->LayOut(int(size.cx), int(size.cy));
        const CQelZoomSliderCtrl& slider = popup->GetSlider();
        EXPECT_TRUE(slider.IsMapOn());
        for (const auto& preset : popup->GetPresets()) {
            SCOPED_TRACE(preset.value);
            const int centre = int(preset.rect.top + preset.rect.bottom) / 2;
            EXPECT_LE(std::abs(slider.YFromPosition(slider.ValueToPosition(preset.value)) - centre), 1);
        }
    }
    ZoomBar zoom({400, 10});
    CQelZoomSliderWnd* popup = zoom.pane->GetPopup();
    const SIZE size = popup->GetNeededSize();
    popup->LayOut(int(size.cx), int(size.cy));
    EXPECT_FALSE(popup->GetSlider().IsMapOn());
    EXPECT_EQ(popup->GetSlider().PositionToValue(137), 137);
    // The maximum at the top, by the first preset.
    const auto& presets = popup->GetPresets();
    EXPECT_LT(popup->GetSlider().YFromPosition(400), popup->GetSlider().YFromPosition(10));
    EXPECT_LE(std::abs(popup->GetSlider().YFromPosition(400) -
                       int(presets[0].rect.top + presets[0].rect.bottom) / 2),
              1);
}

TEST(ZoomSlider, DropButtonOpensThePopupThatZoomsLiveAndClosesWithoutACommand)
{
    ZoomBar zoom;
    ASSERT_NE(zoom.pane, nullptr);
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 100);
    zoom.Press(zoom.pane->GetDropRect());
    ASSERT_TRUE(zoom.pane->IsPopupShown());
    CQelZoomSliderWnd* popup = zoom.pane->GetPopup();
    EXPECT_TRUE(zoom.bar.HasPaneFocus());
    EXPECT_EQ(popup->GetSliderValue(), 100);
    EXPECT_FALSE(popup->IsDragging()); // a plain press does not drag
    // Screen readers find its slider under its window, at the slider.
    CQelFrameAccessible* accessible = popup->GetAccessible();
    ASSERT_NE(accessible, nullptr);
    int role = 0;
    EXPECT_EQ(accessible->GetRole(&role), S_OK);
    EXPECT_EQ(role, QEL_ROLE_SLIDER);
    RECT place{}, window{};
    ASSERT_EQ(accessible->GetLocation(&place), S_OK);
    ASSERT_TRUE(QelGetWindowScreenRect(popup->GetWindow(), &window));
    EXPECT_EQ(place.left, window.left + popup->GetSlider().GetRect().left);
    EXPECT_EQ(place.bottom, window.top + popup->GetSlider().GetRect().bottom);

    // A press on the channel moves the thumb there and drags it: every move
    // zooms at once and the pane's text follows.
    const RECT channel = popup->GetSlider().GetChannelRect();
    const int x = int(channel.left + channel.right) / 2;
    popup->OnMouse(WM_LBUTTONDOWN, 1, x, int(channel.top) + 2);
    EXPECT_TRUE(popup->IsDragging());
    popup->OnMouse(WM_MOUSEMOVE, 1, x, int(channel.top + channel.bottom) / 2);
    popup->OnMouse(WM_LBUTTONUP, 0, x, int(channel.top + channel.bottom) / 2);
    const std::vector<LPARAM> commands = zoom.owner.ZoomCommands();
    ASSERT_EQ(commands.size(), 2u);
    const int middle = popup->GetSliderValue();
    EXPECT_NEAR(middle, (10 + 400) / 2, 5);
    EXPECT_EQ(commands.back(), LPARAM(MAKELPARAM(QEL_ZOOM_MODE_PERCENT, middle)));
    CQelStringW expected;
    EXPECT_TRUE(expected.Format(u"%d%%", middle));
    EXPECT_EQ(zoom.pane->GetZoomText(), std::u16string(expected.GetString()));
    EXPECT_TRUE(zoom.pane->IsPopupShown()); // the slider keeps it open

    // A press outside closes it without a command, and the view gets the
    // keyboard back.
    const int returned = zoom.owner.focusReturned;
    popup->OnMouse(WM_LBUTTONDOWN, 1, -20, -20);
    EXPECT_FALSE(zoom.pane->IsPopupShown());
    EXPECT_EQ(zoom.owner.ZoomCommands().size(), 2u);
    EXPECT_GT(zoom.owner.focusReturned, returned);

    // Ctrl on the drop button starts the thumb drag at the pop-up's first
    // paint, pressed on the thumb's centre: the thumb does not jump to the
    // pointer on the drop button, and follows the moves from where it is.
    // Ctrl+Shift does not drag.
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 100);
    zoom.Press(zoom.pane->GetDropRect(), 1 | 0x8);
    EXPECT_TRUE(popup->IsDragPending());
    SendMessageW(popup->GetWindow(), WM_PAINT, 0, 0);
    EXPECT_FALSE(popup->IsDragPending());
    EXPECT_TRUE(popup->IsDragging());
    EXPECT_EQ(popup->GetSliderValue(), 100);
    EXPECT_EQ(zoom.owner.ZoomCommands().size(), 2u);
    const RECT thumb = popup->GetSlider().GetThumbRect();
    const int thumbY = int(thumb.top + thumb.bottom) / 2 + 1;
    popup->OnMouse(WM_MOUSEMOVE, 1, x, thumbY - 10);
    EXPECT_GT(popup->GetSliderValue(), 100);
    EXPECT_LT(popup->GetSliderValue(), 200);
    popup->OnMouse(WM_LBUTTONUP, 0, x, thumbY - 10);
    EXPECT_FALSE(popup->IsDragging());
    EXPECT_EQ(zoom.owner.ZoomCommands().size(), 3u);
    EXPECT_TRUE(zoom.Key(VK_ESCAPE));
    EXPECT_FALSE(zoom.pane->IsPopupShown());
    zoom.Press(zoom.pane->GetDropRect(), 1 | 0x8 | 0x4);
    EXPECT_FALSE(popup->IsDragging());
    SendMessageW(popup->GetWindow(), WM_PAINT, 0, 0);
    EXPECT_FALSE(popup->IsDragging());
    zoom.Key(VK_ESCAPE);
    EXPECT_EQ(zoom.owner.ZoomCommands().size(), 3u);
}

TEST(ZoomSlider, KeysWalkTheZonesAndEnterApplies)
{
    ZoomBar zoom({400, 200, 100, 50, 10});
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 137);
    zoom.Press(zoom.pane->GetDropRect());
    CQelZoomSliderWnd* popup = zoom.pane->GetPopup();
    ASSERT_TRUE(popup->IsShown());
    // No preset or item shows 137: the slider has the focus.
    EXPECT_EQ(popup->GetFocusZone(), CQelZoomSliderWnd::kZoneSlider);
    // Up on the slider raises the zoom by one, at once.
    EXPECT_TRUE(zoom.Key(VK_UP));
    EXPECT_EQ(popup->GetSliderValue(), 138);
    ASSERT_EQ(zoom.owner.ZoomCommands().size(), 1u);
    // Tab to the presets, Up from the first wraps to the last.
    zoom.Key(VK_TAB);
    EXPECT_EQ(popup->GetFocusZone(), CQelZoomSliderWnd::kZonePresets);
    zoom.Key(VK_HOME);
    EXPECT_EQ(popup->GetPresetIndex(), 0);
    zoom.Key(VK_UP);
    EXPECT_EQ(popup->GetPresetIndex(), 4);
    // Tab to the items, Tab back to the slider.
    zoom.Key(VK_TAB);
    EXPECT_EQ(popup->GetFocusZone(), CQelZoomSliderWnd::kZoneItems);
    zoom.Key(VK_TAB);
    EXPECT_EQ(popup->GetFocusZone(), CQelZoomSliderWnd::kZoneSlider);
    // Enter on the slider applies its value as a percentage and closes.
    zoom.Key(VK_RETURN);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(zoom.owner.ZoomCommands().back(), LPARAM(MAKELPARAM(QEL_ZOOM_MODE_PERCENT, 138)));

    // Enter on a preset applies the preset.
    zoom.Press(zoom.pane->GetDropRect());
    zoom.Key(VK_TAB);
    zoom.Key(VK_HOME);
    zoom.Key(VK_DOWN); // 200%
    zoom.Key(VK_RETURN);
    EXPECT_EQ(zoom.owner.ZoomCommands().back(), LPARAM(MAKELPARAM(QEL_ZOOM_MODE_PERCENT, 200)));
    // The item: the quick item fits (its mode, with the slider's value).
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 200);
    zoom.Press(zoom.pane->GetDropRect());
    EXPECT_EQ(popup->GetFocusZone(), CQelZoomSliderWnd::kZonePresets); // 200% is a preset
    zoom.Key(VK_LEFT); // presets -> slider -> items, backwards
    zoom.Key(VK_LEFT);
    EXPECT_EQ(popup->GetFocusZone(), CQelZoomSliderWnd::kZoneItems);
    zoom.Key(VK_RETURN);
    EXPECT_EQ(zoom.owner.ZoomCommands().back(), LPARAM(MAKELPARAM(QEL_ZOOM_MODE_FIT, 200)));
    EXPECT_FALSE(popup->IsShown());
}

TEST(ZoomSlider, QuickItemNamesTheFitModeAndArrowsInTheEditBoxOpenThePopup)
{
    ZoomBar zoom;
    CQelZoomSliderWnd* popup = zoom.pane->GetPopup();
    EXPECT_EQ(popup->GetQuickValue(), QEL_ZOOM_MODE_FIT);
    EXPECT_EQ(popup->GetItemButtonCount(), 1);
    // The fitted view shows the fit item's name; the pop-up checks the
    // item by it. The item's mode at a zoom outside the limits is not
    // shown.
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_FIT, 63);
    EXPECT_EQ(std::u16string(zoom.pane->GetText()), u"Fit");
    EXPECT_EQ(zoom.pane->GetZoomText(), u"Fit");
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 64);
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_FIT, 401);
    EXPECT_EQ(std::u16string(zoom.pane->GetText()), u"64%");
    EXPECT_EQ(zoom.bar.GetPaneZoom(300), 64);
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 64);
    EXPECT_EQ(std::u16string(zoom.pane->GetText()), u"64%");
    EXPECT_EQ(zoom.pane->GetZoomText(), u"64%");
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 63);
    // The quick button sends the quick item's mode.
    zoom.Press(zoom.pane->GetQuickRect());
    EXPECT_EQ(zoom.owner.ZoomCommands().back(), LPARAM(MAKELPARAM(QEL_ZOOM_MODE_FIT, 63)));

    // Typing into the edit box, Down opens the pop-up.
    zoom.Press(zoom.pane->GetEditRect());
    ASSERT_TRUE(zoom.bar.HasPaneFocus());
    zoom.Key(VK_DOWN);
    EXPECT_TRUE(zoom.pane->IsPopupShown());
    zoom.Key(VK_ESCAPE);
    EXPECT_FALSE(zoom.pane->IsPopupShown());
    EXPECT_FALSE(zoom.bar.HasPaneFocus());
}

// The edit box edits at its caret: the arrows, Home and End move it, Delete
// and Backspace remove beside it, Insert switches to overwriting, and a
// press in the box places it.
TEST(ZoomPane, TheEditBoxEditsAtItsCaret)
{
    struct Case
    {
        std::vector<int> keys;
        std::u16string text;
    };
    const Case cases[] = {
        {{'1', '5', '0', VK_LEFT, VK_LEFT, '2'}, u"1250"},
        {{'1', '5', '0', VK_HOME, VK_DELETE}, u"50"},
        {{'1', '5', '0', VK_HOME, VK_RIGHT, VK_BACK}, u"50"},
        {{'1', '5', '0', VK_HOME, VK_INSERT, '2'}, u"250"},
        {{'1', '5', VK_HOME, VK_END, '0'}, u"150"},
        {{VK_END, VK_BACK, VK_LEFT, VK_DELETE}, u"6"}, // from "63%"
        {{VK_HOME, '1'}, u"163%"},
        {{'2', VK_SPACE, '5'}, u"2 5"},
    };
    for (const Case& c : cases) {
        ZoomBar zoom;
        zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 63);
        zoom.Press(zoom.pane->GetEditRect());
        ASSERT_TRUE(zoom.bar.HasPaneFocus());
        for (int key : c.keys)
            EXPECT_TRUE(zoom.Key(key));
        EXPECT_EQ(std::u16string(zoom.pane->GetText()), c.text) << c.keys.size();
    }
    // The number before the first gap is the zoom.
    ZoomBar zoom;
    zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 63);
    zoom.Press(zoom.pane->GetEditRect());
    for (int key : {int('2'), int('5'), VK_SPACE, int('0'), VK_RETURN})
        zoom.Key(key);
    ASSERT_FALSE(zoom.owner.ZoomCommands().empty());
    EXPECT_EQ(zoom.owner.ZoomCommands().back(), LPARAM(MAKELPARAM(QEL_ZOOM_MODE_PERCENT, 25)));
    // A press at the box's left edge while typing puts the caret first.
    zoom.Press(zoom.pane->GetEditRect());
    zoom.Key('1');
    zoom.Key('5');
    const RECT edit = zoom.pane->GetEditRect();
    zoom.Press(RECT{edit.left, edit.top, edit.left + 2, edit.bottom});
    zoom.Key('2');
    EXPECT_EQ(std::u16string(zoom.pane->GetText()), u"215");
}

// A zoom out of range, or a letter typed into the box, is refused where the
// user sees it; the box goes back to the zoom in force and sends nothing.
TEST(ZoomSlider, RefusedTypingIsSaid)
{
    struct Case
    {
        std::vector<int> keys;
        int refusals;
    };
    const Case cases[] = {
        {{'5', VK_RETURN}, 1},           // below 10 %
        {{'9', '9', '9', VK_RETURN}, 1}, // above 400 %
        {{'A'}, 1},                      // a letter
        {{VK_BACK, VK_RETURN}, 1},       // nothing typed
        {{'1', '2', '0', VK_RETURN}, 0}, // taken
    };
    for (const Case& c : cases) {
        ZoomBar zoom;
        zoom.bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 63);
        const size_t sent = zoom.owner.ZoomCommands().size();
        zoom.Press(zoom.pane->GetEditRect());
        for (int key : c.keys)
            zoom.Key(key);
        EXPECT_EQ(zoom.owner.refused, c.refusals) << c.keys.size();
        if (c.refusals) {
            EXPECT_EQ(zoom.owner.ZoomCommands().size(), sent);
            if (c.keys.back() == VK_RETURN) {
                EXPECT_EQ(std::u16string(zoom.pane->GetText()), u"63%");
            }
        } else {
            EXPECT_EQ(zoom.owner.ZoomCommands().back(), LPARAM(MAKELPARAM(QEL_ZOOM_MODE_PERCENT, 120)));
        }
    }
}

} // namespace ZoomSliderTest

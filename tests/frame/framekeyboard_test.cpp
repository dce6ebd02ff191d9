// The frame's keyboard menu mode: Alt pressed and released alone hands the
// keys to the bars, Alt again or Esc leaves, Alt used with a key or a click
// does nothing, and the keys of the mode move and run the bar's selection.
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/qelframe.h"
#include "platform/ui/ui.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const int kKeyItems[] = {0x7500, 0x7501, 0};
const QelBarDescriptor kKeyTable[] = {
    {200, 0, kKeyItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

class KeyFrame : public CQelFrame, public IQelBarManagerFrame, public IQelFrameSite
{
public:
    std::unique_ptr<CQelFrameBarManager> bars;
    std::vector<UINT> commands;

    KeyFrame()
    {
        bars = std::make_unique<CQelFrameBarManager>(this);
        bars->RegisterToolbarSet(u"Keys", kKeyTable, nullptr, 0);
        bars->SelectToolbarSet(u"Keys");
    }
    ~KeyFrame() override { bars.reset(); }
    CQelFrameBarManager* GetBarManager() override { return bars.get(); }
    // IQelBarManagerFrame.
    HWND GetWindow() override { return GetHwnd(); }
    IQelFrameSite* GetFrameSite() override { return this; }
    int LayoutStatusBar(const RECT&) override { return 0; }
    std::u16string GetRegistryName() override { return u""; }
    void RequestFrameLayout() override {}
    // IQelFrameSite.
    bool IsCustomizing() override { return false; }
    void RefreshCommandStates() override {}
    void ReturnFocusToView() override {}
    BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) override
    {
        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
        return CQelFrame::ProcessWindowMessage(window, message, wParam, lParam, result);
    }

    BOOL Key(UINT message, int key)
    {
        MSG msg;
        msg.hwnd = GetHwnd();
        msg.message = message;
        msg.wParam = WPARAM(key);
        return PreTranslateFrameMessage(&msg);
    }
    void AltAlone()
    {
        Key(WM_SYSKEYDOWN, VK_MENU);
        Key(WM_SYSKEYUP, VK_MENU);
    }
    CQelToolBar* Bar() { return bars->GetOrCreateBar(200); }
};

struct FrameKeyboard : testing::Test
{
    void SetUp() override
    {
        QelUiSetHeadless(true);
        // The frame's own items (gripper, chevron) as the program loads them.
        GetCommandInfoRegistry()->LoadCtrlItemDescs();
        frame = std::make_unique<KeyFrame>();
        ASSERT_NE(frame->Create(RECT{0, 0, 400, 300}), nullptr);
        ShowWindow(frame->GetHwnd(), SW_SHOW);
        frame->bars->RecalcLayout(RECT{0, 0, 400, 300});
    }
    void TearDown() override
    {
        if (frame->GetHwnd()) {
            QelSetWindowProc(frame->GetHwnd(), nullptr);
            DestroyWindow(frame->GetHwnd());
        }
    }
    std::unique_ptr<KeyFrame> frame;
};

} // namespace

TEST_F(FrameKeyboard, AltAloneEntersAndLeavesTheMenuMode)
{
    frame->AltAlone();
    EXPECT_TRUE(frame->IsInMenuMode());
    EXPECT_EQ(frame->Bar()->GetHotItem(), frame->Bar()->GetItem(1));
    // Alt again leaves on its press; its release does not enter anew.
    frame->Key(WM_SYSKEYDOWN, VK_MENU);
    EXPECT_EQ(frame->Bar()->GetHotItem(), nullptr);
    frame->Key(WM_SYSKEYUP, VK_MENU);
    EXPECT_FALSE(frame->IsInMenuMode());

    // Alt with a key in between does nothing.
    frame->Key(WM_SYSKEYDOWN, VK_MENU);
    frame->Key(WM_SYSKEYDOWN, 'F');
    frame->Key(WM_SYSKEYUP, VK_MENU);
    EXPECT_FALSE(frame->IsInMenuMode());

    // Esc leaves too; a modal frame does not enter.
    frame->AltAlone();
    EXPECT_TRUE(frame->Key(WM_KEYDOWN, VK_ESCAPE));
    EXPECT_FALSE(frame->IsInMenuMode());
    frame->SetModal(true);
    frame->AltAlone();
    EXPECT_FALSE(frame->IsInMenuMode());
    frame->SetModal(false);
}

TEST_F(FrameKeyboard, KeysOfTheModeMoveAndRunTheSelection)
{
    frame->AltAlone();
    ASSERT_TRUE(frame->IsInMenuMode());
    EXPECT_TRUE(frame->Key(WM_KEYDOWN, VK_RIGHT));
    EXPECT_EQ(frame->Bar()->GetHotItem(), frame->Bar()->GetItem(2));
    EXPECT_TRUE(frame->Key(WM_KEYDOWN, VK_RETURN));
    EXPECT_FALSE(frame->IsInMenuMode());
    ASSERT_EQ(frame->commands.size(), 1u);
    EXPECT_EQ(frame->commands[0], 0x7501u);
    // Outside the mode the keys are not the bars'.
    EXPECT_FALSE(frame->Key(WM_KEYDOWN, VK_RIGHT));

    // Losing the focus ends the mode.
    frame->AltAlone();
    ASSERT_TRUE(frame->IsInMenuMode());
    SendMessageW(frame->GetHwnd(), WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(frame->IsInMenuMode());
    EXPECT_EQ(frame->Bar()->GetHotItem(), nullptr);
}

// A pane window of the frame hands Alt with a letter on as a menu
// character: the frame answers it closed, and the Alt release that follows
// (the frame's once the focus came back) does not enter the menu mode; the
// next Alt alone does.
TEST_F(FrameKeyboard, AMenuCharacterSwallowsTheNextAltRelease)
{
    EXPECT_EQ(SendMessageW(frame->GetHwnd(), WM_MENUCHAR, WPARAM('f'), 0), LRESULT(0x10000));
    EXPECT_TRUE(frame->Key(WM_SYSKEYUP, VK_MENU));
    EXPECT_FALSE(frame->IsInMenuMode());
    frame->AltAlone();
    EXPECT_TRUE(frame->IsInMenuMode());
}

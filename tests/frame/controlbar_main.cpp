// A small program for the window tests of the text items: a window with one
// docked command bar that holds a combo box, an edit box and a combo-spin
// box. It prints the items' rectangles once the bar is laid out and, for
// every command the bar runs, the command id and the value the command
// layer reads from the item's control:
//   item <id> <left> <top> <right> <bottom>
//   command <id> <text>
// A in the window prints, for the middle of each item, the role of the
// accessible object of the child window there (what a screen reader's hit
// test over the control answers; "none" without one):
//   accessible <id> <role>
// Closing the window, or Q pressed outside the controls, ends it (status
// 0). Status 77 without a display.
#include "frame/bars/toolbar.h"
#include "frame/controls/comboitem.h"
#include "frame/controls/combospinctrl.h"
#include "frame/controls/combospinitem.h"
#include "frame/controls/edititem.h"
#include "platform/base/convert.h"
#include "platform/ui/accessible.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <atk/atk.h>

#include <cstdio>
#include <string>
#include <vector>

namespace QelControlBarMain {

// The ids fit in 16 bits, so LOWORD of a WM_COMMAND wParam gives them back whole. The output shows
// them in decimal: 0xDB01 prints as 56065. None may be 0, because a 0 ends both kDescs and the id
// list handed to the bar.
constexpr int kComboId = 0xDB01;
constexpr int kEditId = 0xDB02;
constexpr int kSpinId = 0xDB03;

// Each row starts with the command id, and the fourth number is the item type: 6, 11 and 31 here.
// Report and Fill count on those types giving items that answer to the combo box, edit and
// combo-spin faces.
const QelCtrlItemDesc kDescs[] = {
    {kComboId, 160, 300, 6, 0, 0, {0xFFFFFFFF, 0x10010002, 0, 0x2, 0, 0, 0, 0, 0, 0}},
    {kEditId, 140, 0, 11, 0, 0, {}},
    {kSpinId, 140, 0, 31, 0, 0, {0, 0x10010002, 0, 0x2 | 0x200, 1, 0, 0, 0, 0, 0}},
    {0, 0, 0, 0, 0, 0, {}},
};

// One object is the window's procedure, the bar's manager, site and menu tracker, and the handler
// of the message loop. WM_CREATE docks and fills the bar, mouse messages go on to the bar, and a
// command the bar runs comes back here as WM_COMMAND and ends in Report. The bar and the window
// hold plain references to this object, so it has to outlive the loop.
class Demo final : public IQelWindowProc,
                   public IQelFrameBarManager,
                   public IQelFrameSite,
                   public IQelMenuTracker,
                   public IQelMessageLoopHandler
{
public:
    // Null until WM_CREATE stores the window. It stands before bar because members are initialised
    // in order: the bar gets this object in its constructor, and GetWindow reads this field.
    HWND hwnd = nullptr;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 1, 0, u"Controls", 1, this};

    // IQelFrameBarManager.
    HWND GetWindow() override { return hwnd; }
    IQelMenuTracker* GetMenuTracker() override { return this; }
    IQelFrameSite* GetFrameSite() override { return this; }
    // IQelFrameSite.
    bool IsCustomizing() override { return false; }
    void RefreshCommandStates() override {}
    void ReturnFocusToView() override {}
    // IQelMenuTracker.
    bool IsMenuOpen() override { return false; }
    void EndTracking() override {}
    // IQelMessageLoopHandler.
    bool RunIdle() override { return false; }
    // TranslateMessage goes first, as in any Win32 loop: it turns key presses into the character
    // messages that text controls type with.
    void RunMessage(const MSG& msg) override
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    // Gives the bar the full width at its own thickness, then prints where the items ended up.
    // WM_CREATE and WM_SIZE both come here, so the item lines are printed again after a resize and
    // the last set is the valid one.
    void Layout(int width)
    {
        bar.SetItemRect(RECT{0, 0, width, bar.GetThickness()});
        for (int id : {kComboId, kEditId, kSpinId}) {
            std::vector<CQelFrameCtrlItem*> items;
            bar.CollectItems(id, items);
            for (CQelFrameCtrlItem* item : items) {
                const RECT r = item->GetItemRect();
                // The casts make the arguments match %ld whatever type LONG has on the platform.
                std::printf("item %d %ld %ld %ld %ld\n", id, long(r.left), long(r.top), long(r.right),
                            long(r.bottom));
            }
        }
        // A piped stdout is buffered in blocks, so without the flush a reader waiting for these
        // lines could wait until the program ends.
        std::fflush(stdout);
        // No erase is asked for, as WM_PAINT fills the whole client area itself.
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    // Finds out what kind of item it has by asking for one face after another and reads the text
    // from the first that answers. Each successful query takes a reference, which the Release in
    // the same branch gives back. An id that is not on the bar prints nothing.
    void Report(int id)
    {
        std::vector<CQelFrameCtrlItem*> items;
        bar.CollectItems(id, items);
        if (items.empty()) return;
        CQelFrameCtrlItem* item = items.front();
        const WCHAR* text = nullptr;
        void* face = nullptr;
        if (SUCCEEDED(item->QueryInterface(IID_IQelFrameComboSpinCtrl, &face))) {
            text = static_cast<IQelFrameComboSpinCtrl*>(face)->GetText();
            static_cast<IQelFrameComboSpinCtrl*>(face)->Release();
        } else if (SUCCEEDED(item->QueryInterface(IID_IQelFrameComboBox, &face))) {
            text = static_cast<IQelFrameComboBox*>(face)->GetText();
            static_cast<IQelFrameComboBox*>(face)->Release();
        } else if (SUCCEEDED(item->QueryInterface(IID_IQelFrameEditCtrl, &face))) {
            text = static_cast<IQelFrameEditCtrl*>(face)->GetText();
            static_cast<IQelFrameEditCtrl*>(face)->Release();
        }
        // A null text prints as "(none)", while an empty one leaves the line ending after the
        // space, so the two can be told apart.
        std::printf("command %d %s\n", id, QelUtf16ToUtf8(text ? text : u"(none)").c_str());
        std::fflush(stdout);
    }

    void ReportAccessibles()
    {
        for (int id : {kComboId, kEditId, kSpinId}) {
            std::vector<CQelFrameCtrlItem*> items;
            bar.CollectItems(id, items);
            if (items.empty()) continue;
            const RECT r = items.front()->GetItemRect();
            // With left 10 and right 170 the point lies at x = 90. The object comes with a
            // reference of its own, given back by g_object_unref below.
            void* object =
                QelRefChildWindowAccessible(hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            std::printf("accessible %d %s\n", id,
                        object ? atk_role_get_name(atk_object_get_role(ATK_OBJECT(object))) : "none");
            if (object) g_object_unref(object);
        }
        std::fflush(stdout);
    }

    // Puts the starting texts into the controls. It finds the items through the bar, so it has to
    // run after FillItems; an item or face that is not there is skipped.
    void Fill()
    {
        std::vector<CQelFrameCtrlItem*> items;
        bar.CollectItems(kComboId, items);
        void* face = nullptr;
        if (!items.empty() && SUCCEEDED(items.front()->QueryInterface(IID_IQelFrameComboBox, &face))) {
            auto* combo = static_cast<IQelFrameComboBox*>(face);
            for (const WCHAR* name : {u"Alpha", u"Beta", u"Gamma"})
                combo->AddString(name);
            // Index 0 is "Alpha", so the strings have to be in the list before the selection is
            // set.
            combo->SetCurSel(0);
            combo->Release();
        }
        // Emptied so that front() is the edit item and not the combo box left from the query
        // above.
        items.clear();
        bar.CollectItems(kEditId, items);
        if (!items.empty() && SUCCEEDED(items.front()->QueryInterface(IID_IQelFrameEditCtrl, &face))) {
            // A refusal goes to stderr, which keeps stdout to the lines described at the top.
            if (FAILED(static_cast<IQelFrameEditCtrl*>(face)->SetText(u"start")))
                std::fprintf(stderr, "the edit box refused its text\n");
            static_cast<IQelFrameEditCtrl*>(face)->Release();
        }
        items.clear();
        bar.CollectItems(kSpinId, items);
        if (!items.empty() && SUCCEEDED(items.front()->QueryInterface(IID_IQelFrameComboSpinCtrl, &face))) {
            auto* spin = static_cast<IQelFrameComboSpinCtrl*>(face);
            for (const WCHAR* size : {u"8", u"10", u"12", u"18"})
                spin->AddString(size);
            if (FAILED(spin->SetText(u"12"))) std::fprintf(stderr, "the combo-spin box refused its text\n");
            spin->Release();
        }
    }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE:
            // Stored first, since Layout and GetWindow use it while the window is still being
            // created.
            hwnd = window;
            bar.Dock(window, 1);
            bar.SetDocked(true);
            // The bar gets a bare pointer, so the closing 0 alone marks the end of the list. The
            // vector lives until the call returns.
            bar.FillItems(std::vector<int>{kComboId, kEditId, kSpinId, 0}.data());
            Fill();
            {
                // Starts at zero, so a failed query lays the bar out with width 0 and not with
                // stray values.
                RECT client{};
                (void)GetClientRect(window, &client);
                Layout(int(client.right));
            }
            return 0;
        case WM_SIZE:
            // The low word of lParam is the new client width. The height is not needed, as the
            // bar's comes from its thickness.
            Layout(int(LOWORD(lParam)));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            if (HDC dc = BeginPaint(window, &paint)) {
                RECT client{};
                (void)GetClientRect(window, &client);
                // The background goes first; after the bar it would paint over the items.
                QelPaintFillRect(dc, client, RGB(255, 255, 255));
                CHDrawCtx ctx(dc);
                bar.Draw(ctx);
                EndPaint(window, &paint);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSELEAVE:
            bar.OnMouseMessage(InitFrameMouseEvent(this, window, message, wParam, lParam));
            return 0;
        case WM_COMMAND:
            Report(int(LOWORD(wParam)));
            return 0;
        // Letter keys carry their capital's code with or without Shift, so comparing with 'Q' and
        // 'A' covers both.
        case WM_KEYDOWN:
            // Q in the window (not in a control) ends the program.
            if (wParam == 'Q') DestroyWindow(window);
            if (wParam == 'A') ReportAccessibles();
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            // The items go while the window still exists, before the quit message ends the loop.
            bar.RemoveAllItems();
            PostQuitMessage(0);
            return 0;
        default:
            return 0;
        }
    }
};

} // namespace QelControlBarMain

int main()
{
    QelInstallGtkUi();
    using namespace QelControlBarMain;
    if (QelUiIsHeadless()) {
        std::fprintf(stderr, "no display\n");
        // Automake and Meson read status 77 as a skipped test, not a failed one.
        return 77;
    }
    CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
    registry->LoadCtrlItemDescs();
    // Has to come before the window is created, because WM_CREATE fills the bar by these ids.
    registry->AppendCtrlItemDescs(kDescs);
    Demo demo;
    QelWindowCreate create;
    create.className = u"QelControlBar";
    create.title = u"Frame control bar";
    create.rect = RECT{0, 0, 560, 120};
    create.proc = &demo;
    // WM_CREATE has run by the time this returns, so demo.hwnd is set for ShowWindow.
    if (!QelCreateWindow(create)) return 1;
    ShowWindow(demo.hwnd, SW_SHOW);
    return QelRunMessageLoop(demo);
}

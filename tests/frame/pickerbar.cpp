// A window with one bar that holds a colour picker button, a table picker
// button and a drop-down whose content its size grip resizes, for the tests
// on a virtual X display: the picks reach the window as frame commands, and
// the window prints each one on standard output ("pick colour RRGGBB",
// "pick table COLUMNSxROWS", "pick image INDEX") and shows the last one
// below the bar; the drop-down's content prints each size it is given
// ("content WxH"). The image button's grid and face show the two pictures
// of a bitmap the program writes at start (green, then blue, 16 x 16).
// The Find drop-down holds an edit box and a button; once it is open the
// program prints the role of what a screen reader's hit test of the open
// pop-up answers over the box and over the button ("hit edit ROLE", "hit
// entry ROLE").
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/imagelist.h"
#include "frame/core/frameaccessible.h"
#include "frame/core/registeredmessages.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/dropdownitems.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "frame/pickers/pickerdropdowns.h"
#include "frame/pickers/pickeritems.h"
#include "platform/base/tempfile.h"
#include "platform/ui/accessible.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/paintwindow.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <atk/atk.h>
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kColorCommand = 31201;
constexpr int kTableCommand = 31202;
constexpr int kGripCommand = 31203;
constexpr int kImageCommand = 31204;
constexpr int kFindCommand = 31205;
constexpr int kFindTextCommand = 31206;
constexpr int kFindNextCommand = 31207;
constexpr int kImageBitmap = 31210;
constexpr int kBarHeight = 30;

QelCtrlItemDesc Desc(int id, int type, uint32_t style)
{
    QelCtrlItemDesc desc{};
    desc.id = id;
    desc.type = uint16_t(type);
    desc.style = style;
    return desc;
}

const QelCtrlItemDesc* BarDescs()
{
    static QelCtrlItemDesc table[10];
    // The colour button and its grid: a "No Colour" button above the grid
    // and a "More Colours..." button below it.
    table[0] = Desc(kColorCommand, 8, QEL_ITEM_TEXT_ONLY);
    table[1] = Desc(-kColorCommand, 20, 0x0290);
    // The table button: 6 columns by 5 rows shown, up to 10 by 8.
    table[2] = Desc(kTableCommand, 39, QEL_ITEM_TEXT_ONLY | 0x1000);
    table[2].param[4] = kTableCommand;
    table[2].param[5] = 0x00060005;
    table[2].param[6] = 0x000A0008;
    // A drop-down with a size grip at its pop-up's far corner.
    table[3] = Desc(kGripCommand, 17, QEL_ITEM_TEXT_ONLY | QEL_DROPDOWN_GRIP);
    // The image button and its grid of two columns, both showing the
    // pictures of the bitmap (16 pixels wide, no mask colour).
    table[4] = Desc(kImageCommand, 13, 0x1);
    table[4].param[5] = kImageBitmap;
    table[4].param[6] = 16;
    table[4].param[8] = QEL_NO_MASK;
    table[5] = Desc(-kImageCommand, 22, 0);
    table[5].param[2] = 2;
    table[5].param[3] = kImageBitmap;
    table[5].param[4] = 16;
    table[5].param[6] = QEL_NO_MASK;
    // A drop-down of one item a row: an edit box and a button below it.
    table[6] = Desc(kFindCommand, QEL_ITEM_POPUP, QEL_ITEM_TEXT_ONLY);
    table[6].param[3] = 1 << 16;
    table[7] = Desc(kFindTextCommand, 11, 0);
    table[7].cx = 120;
    table[8] = Desc(kFindNextCommand, QEL_ITEM_PLAIN, QEL_ITEM_TEXT_ONLY);
    table[9] = Desc(0, 0, 0);
    return table;
}

// The drop-down's content: room of the size it is given in the pop-up above
// its entries (it draws nothing of its own).
class GripContent final : public IQelDropDownContent
{
public:
    int Place(HWND, const RECT&, bool) override { return 1; }
    bool Release() override { return true; }
    bool GetSize(SIZE* size) override
    {
        *size = m_size;
        return true;
    }
    void ResizeContent(int cx, int cy) override
    {
        m_size = SIZE{cx, cy};
        std::printf("content %dx%d\n", cx, cy);
        std::fflush(stdout);
    }
    bool GetMinSize(SIZE*) override { return false; }

private:
    SIZE m_size{120, 60};
};

std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class PickerBarWindow final : public IQelWindowProc, public IQelMessageLoopHandler
{
public:
    bool Create()
    {
        QelWindowCreate create;
        create.className = u"QelPickerBarTest";
        create.title = u"Picker Bar Test";
        create.rect = RECT{0, 0, 420, 160};
        create.proc = this;
        m_hwnd = QelCreateWindow(create);
        if (!m_hwnd) return false;
        m_host = std::make_unique<CQelPopupHost>(m_hwnd, nullptr);
        m_bar = std::make_unique<CQelToolBar>(QEL_BAR_TOOLBAR, 0x5D10, 0, u"Pickers", 1, m_host.get());
        m_bar->SetHostWindow(m_hwnd);
        const int ids[] = {kColorCommand, kTableCommand, kGripCommand, kImageCommand, kFindCommand, 0};
        m_bar->FillItems(ids);
        for (int i = 0; i < m_bar->GetItemCount(); ++i) {
            CQelFrameCtrlItem* item = m_bar->GetItem(i);
            if (item->GetCommandId() == kColorCommand) item->SetText(u"Colour");
            if (item->GetCommandId() == kTableCommand) item->SetText(u"Table");
            if (item->GetCommandId() == kGripCommand) {
                item->SetText(u"Sized");
                if (auto* dropDown = dynamic_cast<CQelSplitDropDownItem*>(item))
                    dropDown->SetContentObject(std::make_unique<GripContent>());
            }
            if (item->GetCommandId() == kFindCommand)
                if (CQelPopupItem* menu = QelAsPopupItem(item)) {
                    menu->SetText(u"Find");
                    menu->InsertChildItem(CreateFrameCtrlItemForCommand(kFindTextCommand, 11), -1);
                    if (CQelFrameCtrlItem* next = menu->InsertChild(
                            CreateFrameCtrlItemForCommand(kFindNextCommand, QEL_ITEM_PLAIN), -1))
                        next->SetText(u"Find Next");
                    m_find = menu;
                }
        }
        m_bar->SetItemRect(RECT{0, 0, 420, kBarHeight});
        // Where the test finds the buttons and the grids.
        for (int id : {kColorCommand, kTableCommand, kGripCommand, kImageCommand, kFindCommand})
            if (CQelFrameCtrlItem* item = FindItem(id)) {
                const RECT r = item->GetItemRect();
                std::printf("item %d %d %d %d %d\n", id, int(r.left), int(r.top), int(r.right),
                            int(r.bottom));
            }
        const RECT margins = CQelPopupItem::GetPopupMargins();
        std::printf("margins %d %d\n", int(margins.left), int(margins.top));
        ShowWindow(m_hwnd, SW_SHOW);
        m_watch = g_timeout_add(100, &PickerBarWindow::WatchFind, this);
        return true;
    }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_SIZE:
            if (m_bar) m_bar->SetItemRect(RECT{0, 0, LOWORD(DWORD(lParam)), kBarHeight});
            return 0;
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            if (m_bar)
                m_bar->OnMouseMessage(InitFrameMouseEvent(m_host.get(), window, message, wParam, lParam));
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(DWORD(wParam)));
            return 1;
        case WM_KEYDOWN:
            // Q ends the program (keys reach the window only while no menu
            // is open).
            if (wParam == WPARAM('Q')) DestroyWindow(window);
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            // The watch reads the Find menu, an item of the bar.
            if (m_watch) g_source_remove(m_watch);
            m_watch = 0;
            m_find = nullptr;
            m_bar.reset();
            m_host.reset();
            PostQuitMessage(0);
            return 0;
        default:
            if (message && message == GetRegisteredMessage(ZorRegisteredMessage::TableFocusChange)) {
                std::printf("hover table %dx%d\n", int(LOWORD(DWORD(lParam))), int(HIWORD(DWORD(lParam))));
                std::fflush(stdout);
                return 1;
            }
            if (message && message == GetRegisteredMessage(ZorRegisteredMessage::ColorClosed)) {
                std::printf("closed colour\n");
                std::fflush(stdout);
                return 1;
            }
            return 0;
        }
    }
    void OnFinalMessage(HWND) override { m_hwnd = nullptr; }

    bool RunIdle() override { return false; }
    void RunMessage(const MSG& msg) override
    {
        MSG copy = msg;
        if (m_host && m_host->PreTranslate(copy)) return;
        DispatchMessageW(&copy);
    }

private:
    // Once the Find drop-down is open with its edit box shown: the roles of
    // the objects the open pop-up's hit test answers over the box and over
    // the button below it.
    static gboolean WatchFind(gpointer self)
    {
        auto* window = static_cast<PickerBarWindow*>(self);
        IQelFramePopup* popup = window->m_find ? window->m_find->GetPopup() : nullptr;
        if (!popup) {
            window->m_findReported = false;
            return G_SOURCE_CONTINUE;
        }
        CQelFrameAccessible* accessible = popup->GetAccessible();
        CQelAccessibleProxy* proxy = nullptr;
        if (window->m_findReported || !accessible || GetAccessibleProxy(accessible, &proxy) != S_OK ||
            !proxy || window->m_find->GetChildCount() < 2)
            return G_SOURCE_CONTINUE;
        auto* object = static_cast<AtkObject*>(proxy->GetAtkObject());
        auto roleAt = [&](int x, int y) {
            AtkObject* hit =
                atk_component_ref_accessible_at_point(ATK_COMPONENT(object), x, y, ATK_XY_WINDOW);
            const std::string role = hit ? atk_role_get_name(atk_object_get_role(hit)) : "none";
            if (hit) g_object_unref(hit);
            return role;
        };
        // Over the edit box (somewhere along its entry); only once the box
        // is shown on the pop-up's window.
        const RECT edit = window->m_find->GetChildAt(0)->GetItemRect();
        std::string over;
        for (int x = int(edit.right) - 3; x > int(edit.left) && over != "text"; x -= 4)
            over = roleAt(x, int(edit.top + edit.bottom) / 2);
        if (over != "text") return G_SOURCE_CONTINUE;
        const RECT entry = window->m_find->GetChildAt(1)->GetItemRect();
        const std::string lines =
            "hit edit " + over + "\nhit entry " +
            roleAt(int(entry.left + entry.right) / 2, int(entry.top + entry.bottom) / 2) + "\n";
        std::fputs(lines.c_str(), stdout);
        std::fflush(stdout);
        window->m_findReported = true;
        return G_SOURCE_CONTINUE;
    }

    CQelFrameCtrlItem* FindItem(int id)
    {
        for (int i = 0; m_bar && i < m_bar->GetItemCount(); ++i)
            if (m_bar->GetItem(i)->GetCommandId() == id) return m_bar->GetItem(i);
        return nullptr;
    }

    void OnCommand(int id)
    {
        char line[64] = {};
        if (id == kColorCommand) {
            // The frame reads the pick through the button's colour face and
            // shows it on the button.
            auto* face = QelQueryItemFace<IQelColorPickItem>(FindItem(id), IID_IQelColorPickItem);
            if (!face) return;
            const COLORREF color = face->GetQelColor().rgb;
            face->SetColor(color);
            if (color == QEL_NO_COLOR)
                std::snprintf(line, sizeof line, "pick colour none");
            else
                std::snprintf(line, sizeof line, "pick colour %02X%02X%02X", GetRValue(color),
                              GetGValue(color), GetBValue(color));
            m_lastColor = color;
        } else if (id == kImageCommand) {
            // The grid's chosen cell becomes the button's image.
            auto* button = dynamic_cast<CQelImageDropDownItem*>(FindItem(id));
            if (!button) return;
            int index = -1;
            for (int i = 0; i < button->GetChildCount(); ++i)
                if (auto* grid = dynamic_cast<CQelImagePickItem*>(button->GetChildAt(i)))
                    index = grid->GetControl().GetIndex();
            button->SetIndex(index);
            std::snprintf(line, sizeof line, "pick image %d", index);
        } else if (id == kTableCommand) {
            auto* table = dynamic_cast<CQelTablePickItem*>(FindItem(id));
            CQelTablePickContent* content = table ? table->GetTableContent() : nullptr;
            if (!content) return;
            std::snprintf(line, sizeof line, "pick table %dx%d", content->GetControl().GetSelColumns(),
                          content->GetControl().GetSelRows());
        } else {
            return;
        }
        std::printf("%s\n", line);
        std::fflush(stdout);
        m_last = Ascii(line);
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }

    void Paint(HWND window)
    {
        QelPaintWindow(window, [&](CHDrawCtx& ctx, const RECT& client) {
            const CHDSSkinManager& skin = QelGetSkinManager();
            ctx.FillRect(client, RGB(255, 255, 255));
            ctx.FillRect(RECT{0, 0, client.right, kBarHeight}, skin.GetColor(kSkinBarFace));
            if (m_bar) m_bar->Draw(ctx);
            const RECT text{10, kBarHeight + 10, client.right - 10, kBarHeight + 40};
            ctx.DrawText(m_last.c_str(), text, QEL_FONT_BAR, QEL_DT_VCENTER | QEL_DT_SINGLELINE,
                         RGB(0, 0, 0));
            // The last colour picked, as a swatch.
            if (m_lastColor != QEL_NO_COLOR)
                ctx.FillRect(RECT{10, kBarHeight + 50, 90, kBarHeight + 90}, m_lastColor);
        });
    }

    HWND m_hwnd = nullptr;
    std::unique_ptr<CQelPopupHost> m_host;
    std::unique_ptr<CQelToolBar> m_bar;
    CQelPopupItem* m_find = nullptr;
    guint m_watch = 0;
    bool m_findReported = false;
    std::u16string m_last = u"No pick yet";
    COLORREF m_lastColor = QEL_NO_COLOR;
};

} // namespace

int main()
{
    QelInstallGtkUi();
    RegisterProgramMessages();
    CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
    registry->LoadCtrlItemDescs();
    registry->AppendCtrlItemDescs(BarDescs());
    QelRegisterPickerItemKinds();
    if (QelUiIsHeadless()) {
        std::fprintf(stderr, "picker-bar-test: no display\n");
        return 77;
    }
    // The image button's bitmap: a green and a blue picture side by side.
    const std::string folder = QelCreateTempFolder("pickerbar");
    const std::string bitmap = folder + "/images.png";
    {
        CHImageSurface strip(32, 16);
        strip.GetContext().FillRect(RECT{0, 0, 16, 16}, RGB(0, 200, 0));
        strip.GetContext().FillRect(RECT{16, 0, 32, 16}, RGB(0, 0, 200));
        if (!strip.WritePng(bitmap.c_str())) return 1;
    }
    QelRegisterBitmapResource(kImageBitmap, Ascii(bitmap));
    int status = 1;
    {
        PickerBarWindow window;
        if (window.Create()) {
            std::printf("ready\n");
            std::fflush(stdout);
            status = QelRunMessageLoop(window);
        }
    }
    QelUnregisterBitmapResource(kImageBitmap);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}

// The frame's accessible tree as a screen reader reads it through ATK: a
// command bar and its items, a pop-up menu and its entries, the status bar's
// panes, the toolbox bar and the task pane's pane stack; names, roles,
// states and default actions, the mnemonic blanking of names and what a
// client holding an object sees after its control is gone.
#include "frame/bars/toolbar.h"
#include "frame/bars/toolbaraccessible.h"
#include "frame/controls/ctrlitemaccessible.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/framerootaccessible.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupaccessible.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupowner.h"
#include "frame/panes/stack/panestack.h"
#include "frame/panes/stack/tabpanel.h"
#include "frame/panes/status/statusbar.h"
#include "frame/panes/status/statusbaraccessible.h"
#include "frame/panes/taskpane/taskpaneaccessible.h"
#include "frame/panes/taskpane/taskpanebar.h"
#include "frame/toolbox/panelelement.h"
#include "frame/toolbox/tabcontroller.h"
#include "frame/toolbox/toolbox.h"
#include "frame/toolbox/toolboxsection.h"
#include "framefakes.h"
#include "platform/ui/gtk/gtkui.h"

#include <atk/atk.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AccessibleTest {

using QelFrameFakes::Host;

// The ATK objects are the GTK back end's, as in the viewer (no display
// needed).
const bool g_gtkInstalled = (QelInstallGtkUi(), true);

AtkObject* Atk(CQelFrameAccessible* object)
{
    CQelAccessibleProxy* proxy = nullptr;
    EXPECT_EQ(GetAccessibleProxy(object, &proxy), S_OK);
    return proxy ? static_cast<AtkObject*>(proxy->GetAtkObject()) : nullptr;
}

std::string Name(AtkObject* object)
{
    const gchar* name = atk_object_get_name(object);
    return name ? name : "";
}

// The child at index (a reference the tree keeps, so none is handed back).
AtkObject* Child(AtkObject* parent, int index)
{
    AtkObject* child = atk_object_ref_accessible_child(parent, index);
    if (child) g_object_unref(child);
    return child;
}

bool Has(AtkObject* object, AtkStateType state)
{
    AtkStateSet* set = atk_object_ref_state_set(object);
    const bool has = atk_state_set_contains_state(set, state);
    g_object_unref(set);
    return has;
}

std::vector<std::string> ChildNames(AtkObject* parent)
{
    std::vector<std::string> names;
    for (int i = 0; i < atk_object_get_n_accessible_children(parent); ++i)
        names.push_back(Name(Child(parent, i)));
    return names;
}

// The command ids of the test buttons count from here.
constexpr int kButton = 0x7000;

std::unique_ptr<CQelFrameCtrlItem> MakeButton(int id, const char16_t* text, int type = 0)
{
    const QelCtrlItemDesc desc{id, 40, 0, uint16_t(type), 0, 0, {}};
    CQelCommandInfo info;
    info.id = id;
    info.desc = const_cast<QelCtrlItemDesc*>(&desc);
    auto item = std::make_unique<CQelFrameCtrlItem>(info);
    item->SetText(text);
    return item;
}

struct Popup final : IQelFramePopup
{
    CQelPopupItem* content = nullptr;
    HWND window = nullptr;
    CQelFrameAccessible* accessible = nullptr;
    HWND GetWindow() override { return window; }
    CQelFrameAccessible* GetAccessible() override { return accessible; }
    CQelPopupItem* GetContent() override { return content; }
    void SetContent(CQelPopupItem* item) override { content = item; }
    void Close(bool) override {}
    void StartSubmenuTimer(CQelFrameCtrlItem*) override {}
    void StopSubmenuTimer() override {}
    void OnMouseLeft() override {}
    bool ContainsPoint(POINT) override { return false; }
    void RuzuAt(const POINT*, bool) override {}
    void Resize() override {}
    DWORD GetPlacement() override { return 0; }
    void SetScrollTimer(bool) override {}
};

// A bar's gripper, separators and chevron are named and have their roles.
TEST(FrameAccessible, TheBarsOwnPartsAreNamed)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host host;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Standard", 1, &host.manager};
    bar.SetHostWindow(host.window.hwnd);
    bar.InsertItem(MakeButton(kButton + 0x10, u"", 14), -1);
    bar.InsertItem(MakeButton(kButton + 0x11, u"", 2), -1);
    bar.InsertItem(MakeButton(kButton + 0x12, u"", 15), -1);
    void* face = nullptr;
    ASSERT_TRUE(bar.QueryItem(QEL_QUERY_ACCESSIBLE, &face));
    AtkObject* root = Atk(static_cast<CQelFrameAccessible*>(face));
    ASSERT_EQ(atk_object_get_n_accessible_children(root), 3);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Move Toolbar", "Separator", "More Buttons"}));
    EXPECT_EQ(atk_object_get_role(Child(root, 0)), ATK_ROLE_SEPARATOR); // a grip, as the desktop has none
    EXPECT_EQ(atk_object_get_role(Child(root, 1)), ATK_ROLE_SEPARATOR);
    EXPECT_EQ(atk_object_get_role(Child(root, 2)), ATK_ROLE_PUSH_BUTTON);
    // A separator has nothing to do.
    EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(Child(root, 1))), 0);
    EXPECT_FALSE(atk_action_do_action(ATK_ACTION(Child(root, 1)), 0));
}

TEST(FrameAccessible, BarItemsAnswerNamesRolesStatesAndPressTheirCommand)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host host;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Standard (&S)", 1, &host.manager};
    bar.SetHostWindow(host.window.hwnd);
    bar.InsertItem(MakeButton(kButton, u"Save (&S)"), -1);
    bar.InsertItem(MakeButton(kButton + 1, u"Bold", 27), -1);
    bar.InsertItem(MakeButton(kButton + 2, u"&Print"), -1);
    // Laid out in the window, where its items are shown.
    ASSERT_TRUE(QelSetWindowScreenRect(host.window.hwnd, RECT{0, 0, 400, 100}));
    bar.SetDocked(true);
    bar.SetItemRect(RECT{0, 0, 400, 30});

    void* face = nullptr;
    ASSERT_TRUE(bar.QueryItem(QEL_QUERY_ACCESSIBLE, &face));
    AtkObject* root = Atk(static_cast<CQelFrameAccessible*>(face));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(atk_object_get_role(root), ATK_ROLE_TOOL_BAR);
    // The bar's caption and its items' are read without mnemonic marks.
    EXPECT_EQ(Name(root), "Standard   S ");
    ASSERT_EQ(atk_object_get_n_accessible_children(root), 3);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Save   S ", "Bold", "Print"}));

    AtkObject* save = Child(root, 0);
    AtkObject* bold = Child(root, 1);
    EXPECT_EQ(atk_object_get_parent(save), root);
    EXPECT_EQ(atk_object_get_index_in_parent(bold), 1);
    EXPECT_EQ(atk_object_get_role(save), ATK_ROLE_PUSH_BUTTON);
    EXPECT_EQ(atk_object_get_role(bold), ATK_ROLE_TOGGLE_BUTTON);

    // States follow the item: hot, checked, disabled.
    CQelFrameCtrlItem* boldItem = bar.GetItem(1);
    EXPECT_TRUE(Has(bold, ATK_STATE_ENABLED));
    EXPECT_FALSE(Has(bold, ATK_STATE_CHECKED));
    boldItem->SetChecked(true, false);
    boldItem->SetHot(true, false);
    boldItem->SetDisabled(true, false);
    EXPECT_TRUE(Has(bold, ATK_STATE_CHECKED));
    EXPECT_TRUE(Has(bold, ATK_STATE_FOCUSED));
    EXPECT_FALSE(Has(bold, ATK_STATE_ENABLED));
    DWORD state = 0;
    EXPECT_EQ(QelGetItemAccessible(boldItem)->GetState(&state), S_OK);
    EXPECT_EQ(state, 0x15u);

    // The default action presses the button: its command reaches the window;
    // a disabled button refuses it and sends nothing.
    ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(save)), 1);
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(save), 0), "Press");
    bar.GetItem(0)->SetNotifyByCommand(true);
    boldItem->SetNotifyByCommand(true);
    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(save), 0));
    EXPECT_FALSE(atk_action_do_action(ATK_ACTION(bold), 0));
    const auto commands = host.window.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), kButton);
}

TEST(FrameAccessible, AnItemBecomingHotRaisesTheFocusEventOnce)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host host;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Standard", 1, &host.manager};
    bar.SetHostWindow(host.window.hwnd);
    bar.InsertItem(MakeButton(kButton, u"Save"), -1);
    bar.InsertItem(MakeButton(kButton + 1, u"Bold"), -1);
    void* face = nullptr;
    ASSERT_TRUE(bar.QueryItem(QEL_QUERY_ACCESSIBLE, &face));
    AtkObject* root = Atk(static_cast<CQelFrameAccessible*>(face));
    AtkObject* save = Child(root, 0);
    ASSERT_NE(save, nullptr);
    // What a screen reader hears: the "state-change" signal for "focused".
    int focused = 0;
    auto onChange = +[](AtkObject*, gchar* name, gboolean on, gpointer count) {
        if (on && std::string(name) == "focused") ++*static_cast<int*>(count);
    };
    const gulong handler = g_signal_connect(save, "state-change", G_CALLBACK(onChange), &focused);
    CQelFrameCtrlItem* item = bar.GetItem(0);
    item->SetHot(true, false);
    EXPECT_EQ(focused, 1);
    // Staying hot, or leaving, raises nothing more; entering again does.
    item->SetHot(true, false);
    item->SetHot(false, false);
    EXPECT_EQ(focused, 1);
    item->SetHot(true, false);
    EXPECT_EQ(focused, 2);
    g_signal_handler_disconnect(save, handler);
    // An item on no bar raises nothing (and makes no accessible object).
    std::unique_ptr<CQelFrameCtrlItem> loose = MakeButton(kButton + 2, u"Loose");
    loose->SetHot(true, false);
    EXPECT_TRUE(loose->IsHot());
}

// Extents as (x, y, width, height).
std::vector<gint> Extents(AtkObject* object, AtkCoordType type)
{
    gint x = 0, y = 0, width = 0, height = 0;
    atk_component_get_extents(ATK_COMPONENT(object), &x, &y, &width, &height, type);
    return {x, y, width, height};
}

std::vector<gint> Extents(const RECT& r, int dx, int dy)
{
    return {gint(r.left + dx), gint(r.top + dy), gint(r.right - r.left), gint(r.bottom - r.top)};
}

// What lies under the point (no reference is handed back).
AtkObject* At(AtkObject* object, int x, int y, AtkCoordType type)
{
    AtkObject* hit = atk_component_ref_accessible_at_point(ATK_COMPONENT(object), x, y, type);
    if (hit) g_object_unref(hit);
    return hit;
}

std::string Keys(AtkObject* object)
{
    const gchar* keys = atk_action_get_keybinding(ATK_ACTION(object), 0);
    return keys ? keys : "(none)";
}

TEST(FrameAccessible, BarItemsHaveScreenPlacesHitsFocusAndKeys)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host host;
    ASSERT_TRUE(QelSetWindowScreenRect(host.window.hwnd, RECT{200, 100, 600, 200}));
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Standard", 1, &host.manager};
    bar.SetHostWindow(host.window.hwnd);
    bar.InsertItem(MakeButton(kButton, u"&Print"), -1);
    bar.InsertItem(MakeButton(kButton + 1, u"Save"), -1);
    bar.InsertItem(MakeButton(kButton + 2, u"Close"), -1);
    bar.GetItem(1)->SetSecondaryText(u"Ctrl+Shift+S");
    bar.SetDocked(true);
    bar.SetItemRect(RECT{0, 0, 400, 30});

    void* face = nullptr;
    ASSERT_TRUE(bar.QueryItem(QEL_QUERY_ACCESSIBLE, &face));
    AtkObject* root = Atk(static_cast<CQelFrameAccessible*>(face));
    ASSERT_EQ(atk_object_get_n_accessible_children(root), 3);
    AtkObject* print = Child(root, 0);
    AtkObject* save = Child(root, 1);
    AtkObject* close = Child(root, 2);
    const RECT printRect = bar.GetItem(0)->GetItemRect();
    const RECT saveRect = bar.GetItem(1)->GetItemRect();
    ASSERT_LT(printRect.left, printRect.right);

    // Screen places are the window's client places moved by the window's
    // place on the screen; window places are the client places.
    EXPECT_EQ(Extents(root, ATK_XY_SCREEN), Extents(bar.GetBarRect(), 200, 100));
    EXPECT_EQ(Extents(print, ATK_XY_SCREEN), Extents(printRect, 200, 100));
    EXPECT_EQ(Extents(print, ATK_XY_WINDOW), Extents(printRect, 0, 0));
    EXPECT_TRUE(atk_component_contains(ATK_COMPONENT(save), gint(saveRect.left + 201),
                                       gint(saveRect.top + 101), ATK_XY_SCREEN));

    // The item under a point; nothing below an item itself.
    EXPECT_EQ(At(root, int(saveRect.left + 201), int(saveRect.top + 101), ATK_XY_SCREEN), save);
    EXPECT_EQ(At(root, int(printRect.left + 1), int(printRect.top + 1), ATK_XY_WINDOW), print);
    EXPECT_EQ(At(root, 5, 5, ATK_XY_SCREEN), nullptr);
    EXPECT_EQ(At(save, int(saveRect.left + 201), int(saveRect.top + 101), ATK_XY_SCREEN), nullptr);

    // Taking the focus makes the item the bar's one hot item; a disabled
    // item cannot take it.
    EXPECT_TRUE(atk_component_grab_focus(ATK_COMPONENT(save)));
    EXPECT_TRUE(Has(save, ATK_STATE_FOCUSED));
    EXPECT_TRUE(atk_component_grab_focus(ATK_COMPONENT(print)));
    EXPECT_TRUE(Has(print, ATK_STATE_FOCUSED));
    EXPECT_FALSE(Has(save, ATK_STATE_FOCUSED));
    bar.GetItem(2)->SetDisabled(true, false);
    EXPECT_FALSE(atk_component_grab_focus(ATK_COMPONENT(close)));
    EXPECT_FALSE(Has(close, ATK_STATE_FOCUSED));

    // On a bar the mnemonic goes with Alt; the accelerator the item shows
    // is its shortcut.
    EXPECT_EQ(Keys(print), "<Alt>p;;");
    EXPECT_EQ(Keys(save), ";;<Control><Shift>s");
    EXPECT_EQ(Keys(close), "(none)");

    // An item the bar laid out beyond its window (the chevron while every
    // button fits) is neither visible nor showing; one in the window is.
    EXPECT_TRUE(Has(print, ATK_STATE_VISIBLE));
    EXPECT_TRUE(Has(print, ATK_STATE_SHOWING));
    bar.GetItem(2)->SetItemRect(RECT{420, 0, 440, 30});
    EXPECT_FALSE(Has(close, ATK_STATE_VISIBLE));
    EXPECT_FALSE(Has(close, ATK_STATE_SHOWING));
    bar.GetItem(2)->SetItemRect(RECT{0, 0, 0, 0});
    EXPECT_FALSE(Has(close, ATK_STATE_SHOWING));
}

TEST(FrameAccessible, AcceleratorTextsInTheDesktopsNotation)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"Ctrl+O", "<Control>o"},
        {u"Ctrl+Shift+F5", "<Control><Shift>F5"},
        {u"Alt+F4", "<Alt>F4"},
        {u"Page Down", "Page_Down"},
        {u"F1", "F1"},
        {u"Ctrl+", "Ctrl+"},
        {u"", ""},
    };
    for (const auto& [text, notation] : cases)
        EXPECT_EQ(QelAccAcceleratorNotation(text), notation) << std::string(notation);
}

TEST(FrameAccessible, OpenPopupIsItsItemsChildAndAnswersForItsEntries)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host host;
    QelFrameFakes::RecordingWindow popupWindow;
    ASSERT_TRUE(QelSetWindowScreenRect(popupWindow.hwnd, RECT{300, 200, 420, 260}));
    CQelToolBar bar{QEL_BAR_MENUBAR, 7, 0, u"Menu", 1, &host.manager};
    bar.SetHostWindow(host.window.hwnd);
    QelCtrlItemDesc desc{};
    desc.id = -1;
    desc.type = QEL_ITEM_POPUP;
    CQelDetachedCommandInfo info(desc);
    auto owned = std::make_unique<CQelPopupItem>(info.info);
    CQelPopupItem* menuItem = owned.get();
    menuItem->SetText(u"&Edit");
    CQelMenu menu;
    menu.AppendItem(0xDB01, u"&Copy");
    menu.AppendItem(0xDB02, u"&Paste");
    menu.AppendItem(0xDB03, u"&Delete", QEL_MF_GRAYED);
    menu.AppendSubMenu(u"&More")->AppendItem(0xDB11, u"&Again");
    ASSERT_TRUE(menuItem->BuildFromMenu(menu));
    for (int i = 0; i < 4; ++i)
        menuItem->GetChildAt(i)->SetItemRect(RECT{2, 2 + 20 * i, 118, 22 + 20 * i});
    bar.InsertItem(std::move(owned), -1);

    AtkObject* item = Atk(QelGetItemAccessible(menuItem));
    EXPECT_EQ(atk_object_get_n_accessible_children(item), 0);
    // A menu bar is one, its titles read without their marks.
    void* barFace = nullptr;
    ASSERT_TRUE(bar.QueryItem(QEL_QUERY_ACCESSIBLE, &barFace));
    EXPECT_EQ(atk_object_get_role(Atk(static_cast<CQelFrameAccessible*>(barFace))), ATK_ROLE_MENU_BAR);
    EXPECT_EQ(Name(item), "Edit");

    Popup popup;
    popup.window = popupWindow.hwnd;
    popup.content = menuItem;
    CQelFramePopupAccessible popupAccessible(&popup);
    popup.accessible = &popupAccessible;
    menuItem->SetPopup(&popup);
    // The open pop-up is the item's one child, a menu of the entries.
    ASSERT_EQ(atk_object_get_n_accessible_children(item), 1);
    AtkObject* list = Child(item, 0);
    EXPECT_EQ(list, Atk(&popupAccessible));
    EXPECT_EQ(atk_object_get_parent(list), item);
    EXPECT_EQ(atk_object_get_role(list), ATK_ROLE_MENU);
    EXPECT_EQ(ChildNames(list), (std::vector<std::string>{"Copy", "Paste", "Delete", "More"}));
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(item), 0), "Close");

    // A submenu entry whose submenu is open holds that menu in turn.
    CQelPopupItem* more = QelAsPopupItem(menuItem->GetChildAt(3));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(atk_object_get_n_accessible_children(Child(list, 3)), 0);
    QelFrameFakes::RecordingWindow subWindow;
    Popup sub;
    sub.window = subWindow.hwnd;
    sub.content = more;
    CQelFramePopupAccessible subAccessible(&sub);
    sub.accessible = &subAccessible;
    more->SetPopup(&sub);
    AtkObject* moreObject = Child(list, 3);
    EXPECT_EQ(moreObject, Atk(QelGetItemAccessible(more)));
    EXPECT_EQ(atk_object_get_parent(moreObject), list);
    EXPECT_TRUE(Has(moreObject, ATK_STATE_HAS_POPUP));
    ASSERT_EQ(atk_object_get_n_accessible_children(moreObject), 1);
    EXPECT_EQ(ChildNames(Child(moreObject, 0)), (std::vector<std::string>{"Again"}));
    more->SetPopup(nullptr);

    // The window and its entries on the screen; the entry under a point.
    EXPECT_EQ(Extents(list, ATK_XY_SCREEN), (std::vector<gint>{300, 200, 120, 60}));
    EXPECT_EQ(Extents(Child(list, 1), ATK_XY_SCREEN), (std::vector<gint>{302, 222, 116, 20}));
    EXPECT_EQ(Extents(Child(list, 1), ATK_XY_WINDOW), (std::vector<gint>{2, 22, 116, 20}));
    EXPECT_EQ(At(list, 310, 230, ATK_XY_SCREEN), Child(list, 1));
    EXPECT_EQ(At(list, 10, 45, ATK_XY_WINDOW), Child(list, 2));
    EXPECT_EQ(At(list, 301, 201, ATK_XY_SCREEN), nullptr); // the menu's margin
    EXPECT_EQ(At(list, 10, 10, ATK_XY_SCREEN), nullptr);   // off the window
    // Through the item too: the pop-up lies above.
    EXPECT_EQ(At(item, 310, 230, ATK_XY_SCREEN), list);

    // Moving the focus selects the entry; a disabled entry refuses.
    EXPECT_TRUE(atk_component_grab_focus(ATK_COMPONENT(Child(list, 1))));
    EXPECT_EQ(menuItem->GetHotChild(), menuItem->GetChildAt(1));
    EXPECT_TRUE(Has(Child(list, 1), ATK_STATE_FOCUSED));
    EXPECT_FALSE(atk_component_grab_focus(ATK_COMPONENT(Child(list, 2))));
    EXPECT_EQ(menuItem->GetHotChild(), menuItem->GetChildAt(1));
    // The entry the pointer or the keys move to raises the focus event a
    // screen reader follows.
    int focused = 0;
    auto onChange = +[](AtkObject*, gchar* name, gboolean on, gpointer count) {
        if (on && std::string(name) == "focused") ++*static_cast<int*>(count);
    };
    AtkObject* copy = Child(list, 0);
    const gulong handler = g_signal_connect(copy, "state-change", G_CALLBACK(onChange), &focused);
    menuItem->SelectHot(0);
    EXPECT_EQ(focused, 1);
    menuItem->SelectHot(0);
    EXPECT_EQ(focused, 1);
    g_signal_handler_disconnect(copy, handler);

    // Closed again, the item has no child.
    menuItem->SetPopup(nullptr);
    EXPECT_EQ(atk_object_get_n_accessible_children(item), 0);
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(item), 0), "Open");
}

TEST(FrameAccessible, PopupMenuListsItsEntriesAsMenuItems)
{
    CQelMenu menu;
    menu.AppendItem(0xDB01, u"Open (&O)\tCtrl+O");
    CQelMenu* sub = menu.AppendSubMenu(u"Go &to");
    sub->AppendItem(0xDB11, u"&One");
    menu.AppendItem(0xDB04, u"&Cut", QEL_MF_GRAYED);
    menu.AppendSeparator();
    QelCtrlItemDesc desc{};
    desc.id = -1;
    desc.type = QEL_ITEM_POPUP;
    CQelDetachedCommandInfo info(desc);
    CQelPopupItem content(info.info);
    ASSERT_TRUE(content.BuildFromMenu(menu));
    content.SetText(u"Edit");

    Popup popup;
    CQelFramePopupAccessible accessible(&popup);
    AtkObject* root = Atk(&accessible);
    // Without content the pop-up has no entries and no child action.
    EXPECT_EQ(atk_object_get_n_accessible_children(root), 0);
    CQelStringW action;
    EXPECT_EQ(accessible.GetChildDefaultAction(1, &action), E_NOTIMPL);

    popup.content = &content;
    EXPECT_EQ(atk_object_get_role(root), ATK_ROLE_MENU);
    EXPECT_EQ(Name(root), "Edit");
    ASSERT_EQ(atk_object_get_n_accessible_children(root), 4);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Open   O ", "Go to", "Cut", ""}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(atk_object_get_role(Child(root, i)), ATK_ROLE_MENU_ITEM) << i;
    // A separator is one, and does nothing.
    EXPECT_EQ(atk_object_get_role(Child(root, 3)), ATK_ROLE_SEPARATOR);
    EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(Child(root, 3))), 0);
    EXPECT_FALSE(atk_action_do_action(ATK_ACTION(Child(root, 3)), 0));
    EXPECT_TRUE(Has(Child(root, 0), ATK_STATE_ENABLED));
    EXPECT_FALSE(Has(Child(root, 2), ATK_STATE_ENABLED));
    // The submenu entry in menu mode has a pop-up; its action opens it.
    EXPECT_TRUE(Has(Child(root, 1), ATK_STATE_HAS_POPUP));
    EXPECT_FALSE(Has(Child(root, 0), ATK_STATE_HAS_POPUP));
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(Child(root, 1)), 0), "Open");
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(Child(root, 0)), 0), "Press");
    // An open menu's entries are reached by their letter alone; the shown
    // accelerator is the shortcut.
    EXPECT_STREQ(atk_action_get_keybinding(ATK_ACTION(Child(root, 0)), 0), "o;;<Control>o");
    EXPECT_STREQ(atk_action_get_keybinding(ATK_ACTION(Child(root, 1)), 0), "t;;");
    EXPECT_STREQ(atk_action_get_keybinding(ATK_ACTION(Child(root, 2)), 0), "c;;");
    QelAccKeys keys;
    EXPECT_EQ(accessible.GetChildKeyboardShortcut(9, &keys), S_FALSE);
}

struct StatusOwner : IQelStatusBarOwner
{
    QelFrameFakes::RecordingWindow window;
    HWND GetWindow() override { return window.hwnd; }
    bool IsFrameMaximized() override { return false; }
    std::u16string GetRegistryRoot() override { return u"Software\\QelTest\\Accessible"; }
};

TEST(FrameAccessible, StatusBarShowsItsLaidOutPanesAsText)
{
    StatusOwner owner;
    CQelStatusBar bar(&owner);
    const StatusPaneInfo panes[] = {
        StatusPaneInfo{0, 0, 0, 0, PANE_MARKER | PANE_SEPARATORS, 1, 0, 1, nullptr},
        StatusPaneInfo{101, 0, 100, 0, 0, 0, 1, 1, nullptr},
        StatusPaneInfo{103, 0, 50, 0, 0, 0, 0, 1, nullptr}, // never placed
        StatusPaneInfo{102, 0, 60, 0, 0, 0, 2, 1, nullptr},
    };
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 600, 300});
    bar.SetPaneText(101, u"Slide 1 of 3");
    bar.SetPaneText(102, u"Korean");

    CQelStatusBarAccessible accessible(&bar);
    AtkObject* root = Atk(&accessible);
    EXPECT_EQ(atk_object_get_role(root), ATK_ROLE_STATUSBAR);
    EXPECT_EQ(Name(root), "Status Bar");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Slide 1 of 3", "Korean"}));
    EXPECT_EQ(atk_object_get_role(Child(root, 0)), ATK_ROLE_LABEL);
    EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(Child(root, 0))), 0);
}

// A manager whose tab controller gives the toolbox one page of one section:
// a large button and a spacer.
struct ToolboxManager : QelFrameFakes::Manager
{
    CQelTabController tabs{this};
    CQelToolBar* toolbox = nullptr;
    IQelTabController* GetTabController() override { return &tabs; }
    IQelFrameBar* GetBar(int id) override { return id == QEL_TOOLBOX_BAR_ID ? toolbox : nullptr; }
};

struct ToolboxPage
{
    QelCtrlItemDesc desc{0x7400, 40, 0, 0, 0, 0, {}};
    QelPanelLayoutRecord rows[3] = {{QEL_PANEL_GROUP_LARGE, 0, 1, 1, 0, nullptr, 0},
                                    {QEL_PANEL_FROM_DESC, 0, 0, 0, 0, &desc, 0},
                                    {QEL_PANEL_SPACER, 40, 20, 0, 0, nullptr, 0}};
    QelToolboxLevel level{0, QEL_TOOLBOX_LEVEL_DEFAULT, 3, rows};
    QelToolboxEntry entries[2] = {{1, 0, 1, &level}, {-1, 0, 0, nullptr}};
    QelToolboxPageRecord pages[2] = {{23300, 0, 0, entries}, {0, 0, 0, nullptr}};
};

TEST(FrameAccessible, ToolboxBarListsItsSectionsBetweenTheScrollButtons)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    QelFrameFakes::RecordingWindow window;
    ASSERT_TRUE(QelSetWindowScreenRect(window.hwnd, RECT{100, 50, 900, 250}));
    ToolboxManager manager;
    manager.window = window.hwnd;
    CQelToolBox toolbox(QEL_TOOLBOX_BAR_ID, 0, u"Toolbox", 1, &manager);
    toolbox.SetHostWindow(window.hwnd);
    manager.toolbox = &toolbox;
    void* face = nullptr;
    ASSERT_TRUE(toolbox.QueryItem(QEL_QUERY_ACCESSIBLE, &face));
    AtkObject* root = Atk(static_cast<CQelFrameAccessible*>(face));
    EXPECT_EQ(Name(root), "Toolbox");
    EXPECT_EQ(atk_object_get_role(root), ATK_ROLE_PANEL);
    // Without sections the set is left out: the right button is the second
    // child.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Scroll Left", "Scroll Right"}));
    EXPECT_EQ(atk_object_get_role(Child(root, 1)), ATK_ROLE_PUSH_BUTTON);

    ToolboxPage page;
    manager.tabs.SetPageTable(page.pages);
    toolbox.SetDocked(true);
    toolbox.FillItems(nullptr);
    toolbox.SetItemRect(RECT{0, 0, 600, 90});
    ASSERT_EQ(toolbox.GetSectionCount(), 1);
    CQelToolBoxSection* section = toolbox.GetSection(0);
    section->SetCaption(u"Font (&F)");

    ASSERT_EQ(atk_object_get_n_accessible_children(root), 3);
    AtkObject* set = Child(root, 1);
    EXPECT_EQ(Name(set), "Toolbox Set");
    EXPECT_EQ(atk_object_get_role(set), ATK_ROLE_TOOL_BAR);
    ASSERT_EQ(atk_object_get_n_accessible_children(set), 1);
    AtkObject* object = Child(set, 0);
    EXPECT_EQ(atk_object_get_parent(object), set);
    // A section: its caption (as the section shows it), its items and its
    // grip.
    EXPECT_EQ(Name(object), "Font (&F)");
    EXPECT_EQ(ChildNames(object),
              (std::vector<std::string>{"Font (&F)", "Toolbox Items", "Toolbox Separator"}));
    AtkObject* caption = Child(object, 0);
    AtkObject* items = Child(object, 1);
    AtkObject* grip = Child(object, 2);
    // The caption is a menu item (it may run the section's command).
    EXPECT_EQ(atk_object_get_role(caption), ATK_ROLE_MENU_ITEM);
    EXPECT_EQ(atk_object_get_role(items), ATK_ROLE_TOOL_BAR);
    // The sections fit: neither scroll button is visible or showing.
    for (int child : {0, 2}) {
        AtkStateSet* states = atk_object_ref_state_set(Child(root, child));
        EXPECT_FALSE(atk_state_set_contains_state(states, ATK_STATE_VISIBLE)) << child;
        EXPECT_FALSE(atk_state_set_contains_state(states, ATK_STATE_SHOWING)) << child;
        g_object_unref(states);
    }
    EXPECT_EQ(atk_object_get_role(grip), ATK_ROLE_SEPARATOR);
    ASSERT_EQ(atk_object_get_n_accessible_children(items), 1);
    CQelFrameCtrlItem* button = section->GetPanel()->GetGroup(0)->elements[0]->GetItem();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Child(items, 0), Atk(QelGetItemAccessible(button)));

    // Places on the screen and hits: the section, its grip and its button.
    gint x = 0, y = 0, width = 0, height = 0;
    const RECT rect = section->GetItemRect();
    atk_component_get_extents(ATK_COMPONENT(object), &x, &y, &width, &height, ATK_XY_SCREEN);
    EXPECT_EQ(std::vector<gint>({x, y, width, height}),
              std::vector<gint>({gint(rect.left + 100), gint(rect.top + 50), gint(rect.right - rect.left),
                                 gint(rect.bottom - rect.top)}));
    const RECT gripRect = section->GetGripRect();
    ASSERT_LT(gripRect.left, gripRect.right);
    AtkObject* hit = atk_component_ref_accessible_at_point(ATK_COMPONENT(object), gint(gripRect.left),
                                                           gint(gripRect.top + 1), ATK_XY_WINDOW);
    EXPECT_EQ(hit, grip);
    if (hit) g_object_unref(hit);
    const RECT buttonRect = button->GetItemRect();
    hit = atk_component_ref_accessible_at_point(ATK_COMPONENT(root), gint(buttonRect.left + 101),
                                                gint(buttonRect.top + 51), ATK_XY_SCREEN);
    EXPECT_EQ(hit, object);
    if (hit) g_object_unref(hit);
    hit = atk_component_ref_accessible_at_point(ATK_COMPONENT(object), gint(buttonRect.left + 1),
                                                gint(buttonRect.top + 1), ATK_XY_WINDOW);
    EXPECT_EQ(hit, Child(items, 0));
    if (hit) g_object_unref(hit);

    // The containers have places too: the bar its own, the set the strip
    // between the scroll buttons, the item set its section's panel.
    const auto screenPlace = [](const RECT& r) {
        return std::vector<gint>(
            {gint(r.left + 100), gint(r.top + 50), gint(r.right - r.left), gint(r.bottom - r.top)});
    };
    const auto extents = [](AtkObject* o) {
        gint ex = -1, ey = -1, ew = 0, eh = 0;
        atk_component_get_extents(ATK_COMPONENT(o), &ex, &ey, &ew, &eh, ATK_XY_SCREEN);
        return std::vector<gint>({ex, ey, ew, eh});
    };
    EXPECT_EQ(extents(root), screenPlace(toolbox.GetBarRect()));
    RECT strip = toolbox.GetBarRect();
    if (toolbox.GetLeftArrow().visible) strip.left = toolbox.GetLeftArrow().rect.right;
    if (toolbox.GetRightArrow().visible) strip.right = toolbox.GetRightArrow().rect.left;
    EXPECT_EQ(extents(set), screenPlace(strip));
    EXPECT_GT(extents(set)[2], 0);
    EXPECT_EQ(extents(items), screenPlace(section->GetPanel()->GetItemRect()));
    EXPECT_GT(extents(items)[2], 0);
}

struct Page final : IQelWorkspacePage
{
    int id;
    std::u16string tab;
    bool dialog = false;
    RECT dialogRect{};
    Page(int pageId, std::u16string text) : id(pageId), tab(std::move(text)) {}
    int GetPageId() override { return id; }
    std::u16string GetTabText() override { return tab; }
    bool IsPageVisible() override { return true; }
    void DrawContent(CHDrawCtx&, const RECT&) override {}
    void* QueryPage(int kind) override { return kind == 1 && dialog ? this : nullptr; }
    RECT GetDialogRect() override { return dialogRect; }
};

struct StackHost final : IQelPaneStackHost
{
    std::map<int, Page*> pages;
    HWND window = nullptr;
    HWND GetStackWindow() override { return window; }
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override
    {
        return std::make_unique<CQelTabPanelBase>(stack);
    }
    IQelWorkspacePage* FindPage(int id) override
    {
        const auto it = pages.find(id);
        return it == pages.end() ? nullptr : it->second;
    }
};

TEST(FrameAccessible, PaneStackListsPanesAndTheirPageTabs)
{
    // The pages outlive the stack that holds them.
    Page first(1, u"Clip (&C)"), second(2, u"Layouts");
    StackHost host;
    CQelPaneStack stack(&host);
    CQelTaskPaneControlSetAccessible panes(&stack);
    AtkObject* root = Atk(&panes);
    EXPECT_EQ(Name(root), "Task Pane Controls");
    EXPECT_EQ(atk_object_get_n_accessible_children(root), 0);

    host.pages = {{1, &first}, {2, &second}};
    CQelTabPanelBase* pane = stack.AppendPane();
    pane->AddPage(&first);
    pane->AddPage(&second);
    pane->ActivatePage(&first);

    ASSERT_EQ(atk_object_get_n_accessible_children(root), 1);
    AtkObject* control = Child(root, 0);
    EXPECT_EQ(Name(control), "Task Pane Control");
    EXPECT_EQ(atk_object_get_role(control), ATK_ROLE_PANEL);
    // The active page titles the pane: its caption, then the page
    // collection.
    ASSERT_EQ(atk_object_get_n_accessible_children(control), 2);
    AtkObject* pages = Child(control, 1);
    EXPECT_EQ(Name(pages), "Task Pane Items");
    ASSERT_EQ(atk_object_get_n_accessible_children(pages), 2);
    AtkObject* item = Child(pages, 0);
    EXPECT_EQ(Name(item), "Task Pane Item");
    // A page without a dialog has just its tab, named as the page gives it.
    ASSERT_EQ(atk_object_get_n_accessible_children(item), 1);
    EXPECT_EQ(Name(Child(item, 0)), "Clip (&C)");
    EXPECT_EQ(atk_object_get_role(Child(item, 0)), ATK_ROLE_PAGE_TAB);
    EXPECT_EQ(atk_object_ref_accessible_child(item, 1), nullptr);
    // The same pages keep their objects.
    EXPECT_EQ(Child(pages, 0), item);

    // Places and hits on the stack's window: the tab of the second page,
    // found from the pane collection down.
    QelFrameFakes::RecordingWindow window;
    ASSERT_TRUE(QelSetWindowScreenRect(window.hwnd, RECT{10, 20, 410, 520}));
    host.window = window.hwnd;
    stack.SetItemRect(RECT{0, 0, 240, 400});
    const RECT tab = pane->GetTabRect(1);
    ASSERT_LT(tab.left, tab.right);
    AtkObject* secondTab = Child(Child(pages, 1), 0);
    EXPECT_EQ(Extents(secondTab, ATK_XY_SCREEN), Extents(tab, 10, 20));
    EXPECT_EQ(Extents(root, ATK_XY_WINDOW), (std::vector<gint>{0, 0, 240, 400}));
    const int x = int(tab.left + 11), y = int(tab.top + 21);
    EXPECT_EQ(At(root, x, y, ATK_XY_SCREEN), control);
    EXPECT_EQ(At(control, x, y, ATK_XY_SCREEN), pages);
    EXPECT_EQ(At(pages, x, y, ATK_XY_SCREEN), Child(pages, 1));
    EXPECT_EQ(At(Child(pages, 1), x, y, ATK_XY_SCREEN), secondTab);
    EXPECT_EQ(At(item, x, y, ATK_XY_SCREEN), nullptr);

    // A page that shows a dialog has it as a second child, named by the
    // page, at the dialog's place; it goes when the page has none.
    second.dialog = true;
    second.dialogRect = RECT{5, 60, 200, 300};
    AtkObject* secondItem = Child(pages, 1);
    ASSERT_EQ(atk_object_get_n_accessible_children(secondItem), 2);
    AtkObject* dialog = Child(secondItem, 1);
    EXPECT_EQ(Name(dialog), "Layouts");
    EXPECT_EQ(atk_object_get_role(dialog), ATK_ROLE_DIALOG);
    EXPECT_EQ(Extents(dialog, ATK_XY_SCREEN), Extents(second.dialogRect, 10, 20));
    EXPECT_EQ(At(secondItem, 15 + 10, 70 + 20, ATK_XY_SCREEN), dialog);
    second.dialog = false;
    EXPECT_EQ(atk_object_get_n_accessible_children(secondItem), 1);
}

TEST(FrameAccessible, ObjectOfAGoneControlAnswersNothing)
{
    auto item = MakeButton(kButton, u"Save");
    AtkObject* object = Atk(QelGetItemAccessible(item.get()));
    g_object_ref(object);
    EXPECT_EQ(Name(object), "Save");
    item.reset();
    EXPECT_EQ(atk_object_get_name(object), nullptr);
    EXPECT_EQ(atk_object_get_n_accessible_children(object), 0);
    EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(object)), 0);
    EXPECT_FALSE(atk_action_do_action(ATK_ACTION(object), 0));
    EXPECT_TRUE(Has(object, ATK_STATE_DEFUNCT));
    g_object_unref(object);
}

TEST(FrameAccessible, MnemonicBlankingAndMnemonicCharacter)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* blanked;
        char16_t mnemonic;
    };
    const Case cases[] = {
        {u"Save (&S)", u"Save   S ", u'S'}, {u"&Save", u"&Save", u'S'}, // the ampersand comes first
        {u"Save (&S", u"Save (&S", u'S'},                               // no closing parenthesis
        {u"Save &(S)", u"Save &(S)", u'('},                             // not preceded by '('
        {u"A && B", u"A && B", 0},                                      // an escaped ampersand
        {u"Ends &", u"Ends &", 0},          {u"None", u"None", 0},
    };
    for (const Case& c : cases) {
        CQelStringW text = c.text;
        BlankMnemonicParentheses(text);
        EXPECT_EQ(std::u16string(text.GetString()), std::u16string(c.blanked));
        EXPECT_EQ(GetMnemonicChar(c.text), c.mnemonic);
    }
}

struct ManagerFrame : IQelBarManagerFrame
{
    QelFrameFakes::Site site;
    HWND window = nullptr;
    HWND GetWindow() override { return window; }
    IQelFrameSite* GetFrameSite() override { return &site; }
    int LayoutStatusBar(const RECT&) override { return 24; }
    std::u16string GetRegistryName() override { return u""; }
    void RequestFrameLayout() override {}
};

TEST(FrameAccessible, FrameListsTheDockedBarsAndTheStatusBar)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    static const int items[] = {0x7300, 0x7301, 0};
    static const QelBarDescriptor table[] = {
        {100, 0, items, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {101, 0, items, 0, 1, 0, 3, 0, QEL_BAR_STYLE_VISIBLE},
        {102, 0, items, 0, 1, 0, 0, 0, 0}, // not shown
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    ManagerFrame frame;
    CQelFrameBarManager manager(&frame);
    StatusOwner owner;
    CQelStatusBar status(&owner);

    // Without docked bars the frame has just its status bar.
    CQelFrameRootAccessible root(&manager, nullptr, &status);
    AtkObject* object = Atk(&root);
    EXPECT_EQ(Name(object), "Frame");
    EXPECT_EQ(atk_object_get_role(object), ATK_ROLE_PANEL);
    EXPECT_EQ(ChildNames(object), (std::vector<std::string>{"Status Bar"}));

    ASSERT_TRUE(manager.RegisterToolbarSet(u"Set", table, nullptr, 0));
    ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
    ASSERT_EQ(atk_object_get_n_accessible_children(object), 2);
    AtkObject* bars = Child(object, 0);
    EXPECT_EQ(Name(bars), "Toolbars");
    EXPECT_EQ(atk_object_get_role(bars), ATK_ROLE_TOOL_BAR);
    // The top bar, then the bottom one; each lists its items.
    ASSERT_EQ(atk_object_get_n_accessible_children(bars), 2);
    for (int i = 0; i < 2; ++i) {
        AtkObject* bar = Child(bars, i);
        EXPECT_EQ(atk_object_get_role(bar), ATK_ROLE_TOOL_BAR);
        EXPECT_EQ(atk_object_get_parent(bar), bars);
        EXPECT_GE(atk_object_get_n_accessible_children(bar), 2);
    }
    EXPECT_EQ(atk_object_get_role(Child(object, 1)), ATK_ROLE_STATUSBAR);
}

TEST(FrameAccessible, FrameHitsItsBarsTaskPaneAndStatusBarElseItself)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    static const int items[] = {0x7300, 0x7301, 0};
    static const QelBarDescriptor table[] = {
        {100, 0, items, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    StatusOwner owner;
    ASSERT_TRUE(QelSetWindowScreenRect(owner.window.hwnd, RECT{50, 40, 850, 640}));
    ManagerFrame frame;
    frame.window = owner.window.hwnd;
    frame.site.window = owner.window.hwnd;
    CQelFrameBarManager manager(&frame);
    ASSERT_TRUE(manager.RegisterToolbarSet(u"Set", table, nullptr, 0));
    ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
    manager.RecalcLayout(RECT{0, 0, 800, 600});
    CQelStatusBar status(&owner);
    status.SetItemRect(RECT{0, 576, 800, 600});
    StackHost stackHost;
    CQelTaskPaneBar taskPane(owner.window.hwnd, &stackHost, 2);
    taskPane.SetItemRect(RECT{560, 60, 800, 576});

    CQelFrameRootAccessible root(&manager, nullptr, &status);
    root.AttachToWindow(owner.window.hwnd);
    AtkObject* object = Atk(&root);
    EXPECT_EQ(Extents(object, ATK_XY_SCREEN), (std::vector<gint>{50, 40, 800, 600}));
    // The task pane joins the frame's children before the status bar.
    root.SetTaskPane(&taskPane);
    EXPECT_EQ(ChildNames(object), (std::vector<std::string>{"Toolbars", "Task Pane Toolbar", "Status Bar"}));
    AtkObject* taskPaneObject = Child(object, 1);
    EXPECT_EQ(atk_object_get_parent(taskPaneObject), object);
    EXPECT_EQ(Extents(taskPaneObject, ATK_XY_WINDOW), (std::vector<gint>{560, 60, 240, 516}));

    AtkObject* bars = Child(object, 0);
    ASSERT_EQ(atk_object_get_n_accessible_children(bars), 1);
    AtkObject* bar = Child(bars, 0);
    ASSERT_GE(atk_object_get_n_accessible_children(bar), 1);
    const std::vector<gint> item = Extents(Child(bar, 0), ATK_XY_WINDOW);
    ASSERT_GT(item[2], 0);
    // The docked bar's item, the task pane, the status bar, else the frame
    // itself (nothing below it).
    EXPECT_EQ(At(object, item[0] + 1, item[1] + 1, ATK_XY_WINDOW), Child(bar, 0));
    EXPECT_EQ(At(object, 50 + 600, 40 + 300, ATK_XY_SCREEN), taskPaneObject);
    EXPECT_EQ(At(object, 10, 590, ATK_XY_WINDOW), Child(object, 2));
    EXPECT_EQ(At(object, 300, 300, ATK_XY_WINDOW), nullptr);
    EXPECT_EQ(At(object, 10, 10, ATK_XY_SCREEN), nullptr);

    // Without the task pane the frame lists the bars and the status bar.
    root.SetTaskPane(nullptr);
    EXPECT_EQ(ChildNames(object), (std::vector<std::string>{"Toolbars", "Status Bar"}));

    // A caption item comes first and wins over the bar under it.
    auto caption = MakeButton(kButton + 2, u"Title");
    caption->SetItemRect(RECT{0, 0, 300, 40});
    CQelFrameRootAccessible titled(&manager, caption.get(), &status);
    titled.AttachToWindow(owner.window.hwnd);
    AtkObject* titledObject = Atk(&titled);
    EXPECT_EQ(ChildNames(titledObject), (std::vector<std::string>{"Title", "Toolbars", "Status Bar"}));
    EXPECT_EQ(At(titledObject, item[0] + 1, item[1] + 1, ATK_XY_WINDOW), Child(titledObject, 0));
}

} // namespace AccessibleTest

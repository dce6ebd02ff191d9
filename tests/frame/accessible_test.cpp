// The frame's accessible tree as a screen reader reads it through ATK: a
// command bar and its items, a pop-up menu and its entries, the status bar's
// panes, the toolbox bar and the task pane's pane stack; names, roles,
// states and default actions, the mnemonic blanking of names and what a
// client holding an object sees after its control is gone.
#include "frame/bars/toolbar.h"
#include "frame/bars/toolbaraccessible.h"
#include "frame/controls/ctrlitemaccessible.h"
#include "frame/manager/barmanager.h"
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
#include "frame/toolbox/toolbox.h"
#include "framefakes.h"

#include <atk/atk.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AccessibleTest {

using QelFrameFakes::Host;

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
    HWND GetWindow() override { return nullptr; }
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

TEST(FrameAccessible, BarItemsAnswerNamesRolesStatesAndPressTheirCommand)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host host;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Standard (&S)", 1, &host.manager};
    bar.SetHostWindow(host.window.hwnd);
    bar.InsertItem(MakeButton(0x7000, u"Save (&S)"), -1);
    bar.InsertItem(MakeButton(0x7001, u"Bold", 27), -1);
    bar.InsertItem(MakeButton(0x7002, u"&Print"), -1);

    void* face = nullptr;
    ASSERT_TRUE(bar.QueryItem(QEL_QUERY_ACCESSIBLE, &face));
    AtkObject* root = Atk(static_cast<CQelFrameAccessible*>(face));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(atk_object_get_role(root), ATK_ROLE_TOOL_BAR);
    // The bar's caption is read as the bar gives it.
    EXPECT_EQ(Name(root), "Standard (&S)");
    ASSERT_EQ(atk_object_get_n_accessible_children(root), 3);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Save   S ", "Bold", "&Print"}));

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
    EXPECT_EQ(LOWORD(commands[0].wParam), 0x7000);
}

TEST(FrameAccessible, PopupMenuListsItsEntriesAsMenuItems)
{
    CQelMenu menu;
    menu.AppendItem(0xDB01, u"Open (&O)");
    CQelMenu* sub = menu.AppendSubMenu(u"Go &to");
    sub->AppendItem(0xDB11, u"&One");
    menu.AppendItem(0xDB04, u"&Cut", QEL_MF_GRAYED);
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
    ASSERT_EQ(atk_object_get_n_accessible_children(root), 3);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Open   O ", "Go &to", "&Cut"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(atk_object_get_role(Child(root, i)), ATK_ROLE_MENU_ITEM) << i;
    EXPECT_TRUE(Has(Child(root, 0), ATK_STATE_ENABLED));
    EXPECT_FALSE(Has(Child(root, 2), ATK_STATE_ENABLED));
    // The submenu entry in menu mode has a pop-up; its action opens it.
    EXPECT_TRUE(Has(Child(root, 1), ATK_STATE_HAS_POPUP));
    EXPECT_FALSE(Has(Child(root, 0), ATK_STATE_HAS_POPUP));
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(Child(root, 1)), 0), "Open");
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(Child(root, 0)), 0), "Press");
    EXPECT_EQ(accessible.GetChildKeyboardShortcut(2), u't');
    EXPECT_EQ(accessible.GetChildKeyboardShortcut(3), u'C');
    EXPECT_EQ(accessible.GetChildKeyboardShortcut(9), 0);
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

TEST(FrameAccessible, ToolboxBarHasScrollButtonsAroundItsSet)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host host;
    CQelToolBox toolbox(QEL_TOOLBOX_BAR_ID, 0, u"Toolbox", 1, &host.manager);
    void* face = nullptr;
    ASSERT_TRUE(toolbox.QueryItem(QEL_QUERY_ACCESSIBLE, &face));
    AtkObject* root = Atk(static_cast<CQelFrameAccessible*>(face));
    EXPECT_EQ(Name(root), "툴박스툴바");
    EXPECT_EQ(atk_object_get_role(root), ATK_ROLE_PANEL);
    // An empty set is left out: the right button is the second child.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"왼쪽툴박스스크롤", "오른쪽툴박스스크롤"}));
    EXPECT_EQ(atk_object_get_role(Child(root, 1)), ATK_ROLE_PUSH_BUTTON);

    toolbox.InsertItem(MakeButton(0x7100, u"Shapes"), -1);
    ASSERT_EQ(atk_object_get_n_accessible_children(root), 3);
    AtkObject* set = Child(root, 1);
    EXPECT_EQ(Name(set), "ToolBoxSet");
    EXPECT_EQ(atk_object_get_role(set), ATK_ROLE_TOOL_BAR);
    EXPECT_EQ(ChildNames(set), (std::vector<std::string>{"Shapes"}));
    EXPECT_EQ(Name(Child(root, 2)), "오른쪽툴박스스크롤");
}

struct Page final : IQelWorkspacePage
{
    int id;
    std::u16string tab;
    Page(int pageId, std::u16string text) : id(pageId), tab(std::move(text)) {}
    int GetPageId() override { return id; }
    std::u16string GetTabText() override { return tab; }
    bool IsPageVisible() override { return true; }
    void DrawContent(CHDrawCtx&, const RECT&) override {}
};

struct StackHost final : IQelPaneStackHost
{
    std::map<int, Page*> pages;
    HWND GetStackWindow() override { return nullptr; }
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
    EXPECT_EQ(Name(root), "작업창컨트롤모음");
    EXPECT_EQ(atk_object_get_n_accessible_children(root), 0);

    host.pages = {{1, &first}, {2, &second}};
    CQelTabPanelBase* pane = stack.AppendPane();
    pane->AddPage(&first);
    pane->AddPage(&second);
    pane->ActivatePage(&first);

    ASSERT_EQ(atk_object_get_n_accessible_children(root), 1);
    AtkObject* control = Child(root, 0);
    EXPECT_EQ(Name(control), "작업창컨트롤");
    EXPECT_EQ(atk_object_get_role(control), ATK_ROLE_PANEL);
    // Without a caption the page collection is the pane's first child.
    ASSERT_EQ(atk_object_get_n_accessible_children(control), 1);
    AtkObject* pages = Child(control, 0);
    EXPECT_EQ(Name(pages), "작업창아이템모음");
    ASSERT_EQ(atk_object_get_n_accessible_children(pages), 2);
    AtkObject* item = Child(pages, 0);
    EXPECT_EQ(Name(item), "작업창아이템");
    // A page without a dialog has just its tab, named as the page gives it.
    ASSERT_EQ(atk_object_get_n_accessible_children(item), 1);
    EXPECT_EQ(Name(Child(item, 0)), "Clip (&C)");
    EXPECT_EQ(atk_object_get_role(Child(item, 0)), ATK_ROLE_PAGE_TAB);
    EXPECT_EQ(atk_object_ref_accessible_child(item, 1), nullptr);
    // The same pages keep their objects.
    EXPECT_EQ(Child(pages, 0), item);
}

TEST(FrameAccessible, ObjectOfAGoneControlAnswersNothing)
{
    auto item = MakeButton(0x7000, u"Save");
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
    HWND GetWindow() override { return nullptr; }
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
    EXPECT_EQ(Name(bars), "툴바모음");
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

} // namespace AccessibleTest

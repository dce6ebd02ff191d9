// The toolbox: the rows of a command panel's layout, the width level the
// toolbox bar chooses for its sections, scrolling the row by its arrows and
// the wheel, the levels the sections keep in the settings, and the menu tab
// bar's tabs, page switching and the click that folds the toolbox away.
#include "barframefixtures.h"
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/hostedctrlitem.h"
#include "frame/controls/pickeritems.h"
#include "frame/core/dialogtemplates.h"
#include "frame/core/stores/imageset.h"
#include "frame/manager/bars/barregistry.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/dropdownitems.h"
#include "frame/menus/menubarface.h"
#include "frame/menus/menutemplate.h"
#include "frame/panes/workspace/customizecontext.h"
#include "frame/panes/workspace/workspacetree.h"
#include "frame/toolbox/commandpanel.h"
#include "frame/toolbox/menutabbar.h"
#include "frame/toolbox/panelelement.h"
#include "frame/toolbox/slidingtoolbox.h"
#include "frame/toolbox/tabcontroller.h"
#include "frame/toolbox/toolbox.h"
#include "framefakes.h"
#include "platform/base/tempfile.h"
#include "platform/registry/registry.h"
#include "platform/registry/registrytree.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/gesture.h"
#include "platform/ui/skin.h"
#include "platform/ui/textcontrol.h"
#include "platform/win/message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A skin metric changed for one test and put back afterwards.
struct MetricOverride
{
    int id;
    int saved;
    MetricOverride(int metric, int value) : id(metric), saved(QelSkinMetric(metric))
    {
        QelSetSkinMetric(id, value);
    }
    ~MetricOverride() { QelSetSkinMetric(id, saved); }
    MetricOverride(const MetricOverride&) = delete;
    MetricOverride& operator=(const MetricOverride&) = delete;
};

// The settings store in a folder of the test's own.
struct Settings final : QelFrameFakes::SettingsFolder
{
    Settings() : SettingsFolder("qeltoolbox") {}
};

constexpr QelPanelLayoutRecord Group(int kind, int flags, int rows, int columns)
{
    return QelPanelLayoutRecord{kind, flags, rows, uint32_t(columns), 0, nullptr, 0};
}

constexpr QelPanelLayoutRecord Gap(int width, int height)
{
    return QelPanelLayoutRecord{QEL_PANEL_SPACER, width, height, 0, 0, nullptr, 0};
}

QelToolboxLevel Level(int level, const QelPanelLayoutRecord* rows, int count, uint32_t flags = 0)
{
    return QelToolboxLevel{level, flags, count, rows};
}

// What a panel adds to the width of its groups: its margins and 3 pixels.
int PanelExtra()
{
    const RECT margins = QelGetWindowMetricsMargins(30);
    return int(margins.left + margins.right) + 3;
}

int PanelLeft()
{
    return int(QelGetWindowMetricsMargins(30).left);
}

// The toolbox's margin on either side.
int ToolboxMargin()
{
    return int(QelGetWindowMetricsMargins(31).left);
}

RECT Rect(CQelCommandPanel& panel, int group, int element)
{
    return panel.GetGroup(group)->elements[size_t(element)]->GetRect();
}

// A bar manager with a tab controller whose bars are the test's toolbox and
// menu tab bar.
struct Manager : QelFrameFakes::Manager
{
    CQelTabController tabs{this};
    CQelToolBar* toolbox = nullptr;
    CQelToolBar* tabBar = nullptr;
    std::u16string key;
    int layouts = 0;
    std::vector<std::pair<int, bool>> shown;
    IQelTabController* GetTabController() override { return &tabs; }
    IQelFrameBar* GetBar(int id) override
    {
        if (id == QEL_TOOLBOX_BAR_ID) return toolbox;
        if (id == QEL_MENU_TAB_BAR_ID) return tabBar;
        return nullptr;
    }
    std::u16string GetToolbarSetKey() override { return key; }
    void RequestLayout() override { ++layouts; }
    bool RuzuBar(int id, bool ruzu) override
    {
        shown.emplace_back(id, ruzu);
        if (id == QEL_TOOLBOX_BAR_ID && toolbox) toolbox->SetDocked(ruzu);
        return true;
    }
};

// Sections of two levels each: a narrow one (a gap of `narrow` pixels) and
// a wide one (`wide` pixels); the panel adds 3 pixels to either.
struct Page
{
    QelPanelLayoutRecord narrowRows[2];
    QelPanelLayoutRecord wideRows[2];
    QelToolboxLevel levels[2];
    std::vector<QelToolboxEntry> entries;
    QelToolboxPageRecord pages[3];

    Page(int sections, int narrow, int wide)
        : narrowRows{Group(QEL_PANEL_GROUP_SMALL2, 0, 1, 1), Gap(narrow, 20)},
          wideRows{Group(QEL_PANEL_GROUP_SMALL2, 0, 1, 1), Gap(wide, 20)},
          levels{Level(0, narrowRows, 2), Level(1, wideRows, 2, QEL_TOOLBOX_LEVEL_DEFAULT)},
          pages{{23300, 0, 0, nullptr}, {23301, 0, 0, nullptr}, {0, 0, 0, nullptr}}
    {
        for (int i = 0; i < sections; ++i)
            entries.push_back(QelToolboxEntry{i + 1, 0, 2, levels});
        entries.push_back(QelToolboxEntry{-1, 0, 0, nullptr});
        pages[0].entries = entries.data();
        pages[1].entries = entries.data();
    }
};

struct ToolboxFixture
{
    MetricOverride caption{0x1002F, 0};
    Page page;
    Manager manager;
    CQelToolBox toolbox;

    explicit ToolboxFixture(int sections = 3, int narrow = 50, int wide = 150,
                            DWORD style = CQelToolBox::kStyleFitLevels)
        : page(sections, narrow, wide), toolbox(QEL_TOOLBOX_BAR_ID, style, u"Toolbox", 1, &manager)
    {
        manager.toolbox = &toolbox;
        manager.tabs.SetPageTable(page.pages);
        toolbox.SetDocked(true);
        toolbox.FillItems(nullptr);
    }
    void Layout(int width)
    {
        toolbox.SetLayoutValid(false);
        toolbox.SetItemRect(RECT{0, 0, width, 90});
    }
    std::vector<int> Levels()
    {
        std::vector<int> levels;
        for (int i = 0; i < toolbox.GetSectionCount(); ++i)
            levels.push_back(toolbox.GetSection(i)->GetShownLevel());
        return levels;
    }
};

CQelFrameItemMsg Message(UINT message, int x, int y, WPARAM wParam = 0)
{
    CQelFrameItemMsg msg;
    msg.message = message;
    msg.x = x;
    msg.y = y;
    msg.wParam = wParam;
    return msg;
}

CQelFrameItemMsg Wheel(int delta, int x, int y, WPARAM keys = 0)
{
    return Message(WM_MOUSEWHEEL, x, y, MAKEWPARAM(WORD(keys), WORD(SHORT(delta))));
}

// ---------------------------------------------------------------------------
// Panel layout

TEST(CommandPanel, LargeButtonRowsShareTheHeightEvenly)
{
    // Cells of 40 pixels (8 + 32), two rows in 100 pixels: gaps of 6 and an
    // offset of 1 put the rows at 7 and 53.
    MetricOverride cell(0x1002B, 8);
    MetricOverride caption(0x1002F, 0);
    const QelPanelLayoutRecord rows[] = {Group(QEL_PANEL_GROUP_LARGE, 0, 2, 1), Gap(30, 40), Gap(20, 40)};
    const QelToolboxLevel table = Level(0, rows, 3);
    CQelCommandPanel panel(nullptr, nullptr, &table);
    panel.SetItemRect(RECT{10, 0, 300, 100});
    EXPECT_EQ(Rect(panel, 0, 0).top, 7);
    EXPECT_EQ(Rect(panel, 0, 0).bottom, 47);
    EXPECT_EQ(Rect(panel, 0, 1).top, 53);
    EXPECT_EQ(Rect(panel, 0, 0).left, 10 + PanelLeft());
    EXPECT_EQ(Rect(panel, 0, 1).left, 10 + PanelLeft());
    EXPECT_EQ(panel.CalcWidth(), 30 + PanelExtra());
}

TEST(CommandPanel, SmallRowsFillByRowOrByColumn)
{
    MetricOverride rowHeight(0x10009, 20);
    MetricOverride caption(0x1002F, 0);
    // Two rows of two: widths 10, 20 / 30, 40.
    struct Case
    {
        int kind;
        int flags;
        // Left edges of the four elements.
        int left[4];
        // Row (0 or 1) of each element.
        int row[4];
        int width;
    } cases[] = {
        // Row by row: 0 1 / 2 3.
        {QEL_PANEL_GROUP_SMALL2, 0, {0, 10, 0, 30}, {0, 0, 1, 1}, 70},
        // Column by column: 0 2 / 1 3 (element i + j * columns).
        {QEL_PANEL_GROUP_SMALL2, QEL_PANEL_FILL_BY_COLUMN, {0, 30, 0, 30}, {0, 0, 1, 1}, 30 + 40},
        // Kind 5 by rows: row r holds r, r + rows: 0 2 / 1 3.
        {QEL_PANEL_GROUP_SMALL2_BY_COLUMN, 0, {0, 0, 10, 20}, {0, 1, 0, 1}, 20 + 40},
        // Kind 5 by columns: column i holds i * rows ...: 0 1 | 2 3.
        {QEL_PANEL_GROUP_SMALL2_BY_COLUMN, QEL_PANEL_FILL_BY_COLUMN, {0, 0, 20, 20}, {0, 1, 0, 1}, 20 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flags " << c.flags);
        const QelPanelLayoutRecord rows[] = {Group(c.kind, c.flags, 2, 2), Gap(10, 20), Gap(20, 20),
                                             Gap(30, 20), Gap(40, 20)};
        const QelToolboxLevel table = Level(0, rows, 5);
        CQelCommandPanel panel(nullptr, nullptr, &table);
        // 100 high: gap (100 - 40) / 3 = 20, offset (100 - 60 - 40 + 1) / 2 = 0.
        panel.SetItemRect(RECT{0, 0, 400, 100});
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Rect(panel, 0, i).left, PanelLeft() + c.left[i]) << "element " << i;
            EXPECT_EQ(Rect(panel, 0, i).top, 20 + c.row[i] * 40) << "element " << i;
        }
        EXPECT_EQ(panel.CalcWidth(), c.width + PanelExtra());
    }
}

TEST(CommandPanel, GroupsStandSideBySideAndSeparatorsOpenGroups)
{
    MetricOverride caption(0x1002F, 0);
    const QelPanelLayoutRecord rows[] = {Group(QEL_PANEL_GROUP_SMALL2, 0, 1, 2), Gap(10, 20), Gap(15, 20),
                                         // A separator row both opens a group and is its element.
                                         QelPanelLayoutRecord{QEL_PANEL_SEPARATOR, 0, 0, 0, 0, nullptr, 0},
                                         Group(QEL_PANEL_GROUP_SMALL2, 0, 1, 1), Gap(6, 20)};
    const QelToolboxLevel table = Level(0, rows, int(std::size(rows)));
    CQelCommandPanel panel(nullptr, nullptr, &table);
    ASSERT_EQ(panel.GetGroupCount(), 3);
    ASSERT_EQ(panel.GetGroup(1)->elements.size(), 1u);
    panel.SetItemRect(RECT{5, 0, 400, 94});
    const int x = 5 + PanelLeft();
    EXPECT_EQ(Rect(panel, 1, 0).left, x + 25);
    EXPECT_EQ(Rect(panel, 1, 0).right, x + 25 + 12);
    EXPECT_EQ(Rect(panel, 1, 0).top, 0);
    EXPECT_EQ(Rect(panel, 1, 0).bottom, 94);
    EXPECT_EQ(Rect(panel, 2, 0).left, x + 25 + 12);
    EXPECT_EQ(Rect(panel, 2, 0).right - Rect(panel, 2, 0).left, 6);
    EXPECT_EQ(Rect(panel, 2, 0).bottom - Rect(panel, 2, 0).top, 20);
    EXPECT_EQ(panel.CalcWidth(), 25 + 12 + 6 + PanelExtra());
    // A group whose rows ask for more elements than it has counts its last
    // one again for its width (the layout leaves the place empty).
    const QelPanelLayoutRecord short_[] = {Group(QEL_PANEL_GROUP_SMALL2, 0, 1, 3), Gap(10, 20), Gap(15, 20)};
    const QelToolboxLevel shortTable = Level(0, short_, 3);
    CQelCommandPanel shortPanel(nullptr, nullptr, &shortTable);
    EXPECT_EQ(shortPanel.CalcWidth(), 10 + 15 + 15 + PanelExtra());
    // An empty table makes an empty panel.
    const QelToolboxLevel empty = Level(0, nullptr, 0);
    CQelCommandPanel none(nullptr, nullptr, &empty);
    EXPECT_EQ(none.GetGroupCount(), 0);
}

// A label draws its command's picture (the current toolbar pictures) before
// its text; a separator draws the state the frame gives the command its
// host shows now.
TEST(CommandPanel, ALabelDrawsItsPictureAndASeparatorTheCommandsState)
{
    const auto drawn = [](const QelPanelLayoutRecord& row, const RECT& rect) {
        CHImageSurface surface(60, 100);
        surface.GetContext().FillRect(RECT{0, 0, 60, 100}, RGB(0xFF, 0xFF, 0xFF));
        std::unique_ptr<CQelPanelElement> element = CreatePanelElement(row.kind);
        element->Init(row);
        element->SetRect(rect);
        element->Draw(surface.GetContext());
        std::vector<DWORD> pixels;
        for (int y = int(rect.top); y < rect.bottom; ++y)
            for (int x = int(rect.left); x < rect.right; ++x)
                pixels.push_back(surface.GetPixel(x, y));
        return pixels;
    };
    const auto marked = [](const std::vector<DWORD>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(),
                             [](DWORD p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
    };
    // Pictures of a set of the test's own: a dark square for every command.
    const std::string folder = QelCreateTempFolder("labelpicture");
    ASSERT_FALSE(folder.empty());
    CHImageSurface square(16, 16);
    square.GetContext().FillRect(RECT{0, 0, 16, 16}, RGB(0x20, 0x20, 0x20));
    const std::string path = folder + "/square.png";
    ASSERT_TRUE(square.WritePng(path.c_str()));
    struct SquareSet final : IQelTBImageSet
    {
        HBITMAP bitmap = nullptr;
        bool GetButtonImage(UINT, DWORD, void*, QelImageRecord& record, DWORD) override
        {
            record.bitmap = bitmap;
            record.index = 0;
            record.width = record.height = 16;
            return bitmap != nullptr;
        }
        int FindButtonImageIndex(UINT, DWORD) override { return 0; }
        bool GetPaneImage(UINT, bool, void*, QelImageRecord&, DWORD) override { return false; }
        int FindPaneImageIndex(UINT, DWORD) override { return 0; }
    };
    auto set = std::make_unique<SquareSet>();
    set->bitmap = HLoadBitmapFromFile(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_NE(set->bitmap, nullptr);
    constexpr int kSkin = 0x5A17;
    ASSERT_TRUE(GetImageSetRegistry().AddImageSet(kSkin, std::move(set)));
    ASSERT_TRUE(GetImageSetRegistry().SelectImageSet(kSkin));
    // The picture's cell: blank without the picture, drawn with it.
    const RECT cell{0, 0, QelSkinMetric(0x10006), QelSkinMetric(0x10009)};
    EXPECT_EQ(marked(drawn(QelPanelLayoutRecord{QEL_PANEL_LABEL, 34560, 0, 0, 0, nullptr, 0}, cell)), 0);
    EXPECT_GT(marked(drawn(QelPanelLayoutRecord{QEL_PANEL_LABEL, 34560, 0, 2, 0, nullptr, 0}, cell)), 0);
    // The current skin's pictures again.
    EnsureImageSetForSkin();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    // The separator of a host whose frame answers the state of its page.
    QelFrameFakes::Host host;
    struct Tabs final : IQelTabController
    {
        bool IsToolboxOutOfDock() override { return false; }
        int GetCurrentPage() override { return 0x5E00; }
    } tabs;
    struct TabManager final : QelFrameFakes::Manager
    {
        IQelTabController* tabs = nullptr;
        IQelTabController* GetTabController() override { return tabs; }
    } manager;
    manager.tabs = &tabs;
    host.bar.manager = &manager;
    const RECT line{20, 0, 32, 94};
    std::vector<std::vector<DWORD>> looks;
    for (const int state : {0, 2, 3}) {
        manager.site.commandState = state;
        std::unique_ptr<CQelPanelElement> separator = CreatePanelElement(QEL_PANEL_SEPARATOR);
        separator->SetHostBar(&host.bar);
        EXPECT_EQ(static_cast<CQelPanelSeparator*>(separator.get())->GetCommandState(), state);
        CHImageSurface surface(60, 100);
        surface.GetContext().FillRect(RECT{0, 0, 60, 100}, RGB(0xFF, 0xFF, 0xFF));
        separator->SetRect(line);
        separator->Draw(surface.GetContext());
        std::vector<DWORD> row;
        for (int x = int(line.left); x < line.right; ++x)
            row.push_back(surface.GetPixel(x, 47));
        looks.push_back(row);
    }
    EXPECT_NE(looks[0], looks[1]);
    EXPECT_NE(looks[0], looks[2]);
    EXPECT_NE(looks[1], looks[2]);
}

// An embedded-element item (type 41) hosts a command panel built from its
// records: it measures the panel's width, lays it out in its rectangle and
// hands the mouse to its elements, whose commands run.
TEST(CommandPanel, AnEmbeddedElementItemHostsAPanelOfItsRecords)
{
    QelRegisterEmbeddedPanelElement();
    static const QelEmbeddedRecord records[] = {
        {QEL_PANEL_GROUP_SMALL2, 0, {1, 2, 0, 0, 0}},
        {QEL_PANEL_ITEM, 0xDB70, {0, 0, 0, 0, 0}},
        {QEL_PANEL_ITEM, 0xDB71, {0, 0, 0, 0, 0}},
        {-1, 0, {}},
    };
    const uint32_t table = QelRegisterEmbeddedTable(records);
    QelFrameFakes::Host host;
    host.bar.host = host.window.hwnd;
    // (On a command bar the panel would stand a margin further left.)
    host.bar.kind = QEL_BAR_TOOLBOX;
    QelCtrlItemDesc desc{0xDB72, 0, 0, 41, 0, 0, {table}};
    CQelCommandInfo info;
    info.id = desc.id;
    info.desc = &desc;
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItem(info);
    auto* embedded = dynamic_cast<CQelEmbeddedCtrlItem*>(item.get());
    ASSERT_NE(embedded, nullptr);
    ASSERT_NE(embedded->GetElement(), nullptr);
    item->SetOwnerBar(&host.bar);
    item->SetParentItem(nullptr);
    // As wide as the panel of two buttons in one row.
    CQelCommandPanel panel(nullptr, &host.bar, nullptr);
    const QelPanelLayoutRecord rows[] = {{QEL_PANEL_GROUP_SMALL2, 0, 1, 2, 0, nullptr, 0},
                                         {QEL_PANEL_ITEM, 0xDB70, 0, 0, 0, nullptr, 0},
                                         {QEL_PANEL_ITEM, 0xDB71, 0, 0, 0, nullptr, 0}};
    const QelToolboxLevel level{0, 0, 3, rows};
    panel.Build(&level);
    const int width = panel.CalcWidth();
    ASSERT_GT(width, 0);
    EXPECT_EQ(item->CalcMenuItemSize().cx, width);
    EXPECT_EQ(item->CalcSize().cx, width);
    // Laid out and clicked on its second button: that command runs.
    item->SetItemRect(RECT{0, 0, width, 60});
    panel.SetItemRect(RECT{0, 0, width, 60});
    const RECT second = panel.GetGroup(0)->elements[1]->GetRect();
    const POINT at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
    item->OnMouseMessage(host.Message(WM_MOUSEMOVE, at.x, at.y));
    item->OnMouseMessage(host.Message(WM_LBUTTONDOWN, at.x, at.y));
    item->OnMouseMessage(host.Message(WM_LBUTTONUP, at.x, at.y));
    const auto commands = host.window.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 0xDB71);
    CHImageSurface surface(width, 60);
    item->Draw(surface.GetContext());
    QelSetEmbeddedElementFactory(nullptr);
}

// A right-button release that the element under the pointer does not take
// makes its item the frame's right-clicked bar item; a release over no
// element records nothing.
TEST(CommandPanel, AnUntakenRightClickRecordsTheElementsItem)
{
    QelFrameFakes::Host host;
    host.bar.host = host.window.hwnd;
    const QelCtrlItemDesc desc{0x7400, 40, 0, 0, 0, 0, {}};
    const QelPanelLayoutRecord rows[] = {
        Group(QEL_PANEL_GROUP_LARGE, 0, 1, 1), {QEL_PANEL_FROM_DESC, 0, 0, 0, 0, &desc, 0}, Gap(20, 40)};
    const QelToolboxLevel table = Level(0, rows, 3);
    CQelCommandPanel panel(nullptr, &host.bar, &table);
    panel.SetItemRect(RECT{0, 0, 300, 100});
    CQelPanelElement* element = panel.GetGroup(0)->elements[0].get();
    ASSERT_NE(element->GetItem(), nullptr);
    const RECT r = element->GetRect();
    CQelFrameItemMsg msg = host.Message(WM_RBUTTONUP, int(r.left) + 2, int(r.top) + 2);
    EXPECT_FALSE(panel.OnMouseMessage(msg));
    ASSERT_TRUE(host.manager.site.selected);
    EXPECT_EQ(host.manager.site.selection.target, element->GetItem());
    EXPECT_EQ(host.manager.site.selection.bar, &host.bar);
    EXPECT_EQ(host.manager.site.selection.containerKind, 0);
    // A release over the spacer, which has no item, and a release outside
    // every element change nothing.
    host.manager.site.selected = false;
    const RECT gap = panel.GetGroup(0)->elements[1]->GetRect();
    panel.OnMouseMessage(host.Message(WM_RBUTTONUP, int(gap.left) + 1, int(gap.top) + 1));
    panel.OnMouseMessage(host.Message(WM_RBUTTONUP, 299, 99));
    EXPECT_FALSE(host.manager.site.selected);
    // Other messages record nothing either; the forwarded query reaches
    // the elements, which answer nothing.
    panel.OnMouseMessage(host.Message(WM_LBUTTONUP, int(r.left) + 2, int(r.top) + 2));
    EXPECT_FALSE(host.manager.site.selected);
    panel.ForwardToElements(1, 2);
    EXPECT_EQ(element->QueryElement(1, 2), 0);
}

// The panel's boxes follow the panel into another window; its buttons
// hold no control.
TEST(CommandPanel, ItsBoxesControlsFloatOverTheWindowTheyAreAttachedTo)
{
    QelFrameFakes::Host host;
    host.bar.host = host.window.hwnd;
    QelFrameFakes::RecordingWindow other;
    const QelCtrlItemDesc box{0x7401, 80, 0, 6, 0, 0, {}};
    const QelCtrlItemDesc button{0x7400, 40, 0, 0, 0, 0, {}};
    const QelPanelLayoutRecord rows[] = {Group(QEL_PANEL_GROUP_SMALL, 0, 2, 1),
                                         {QEL_PANEL_FROM_DESC, 0, 0, 0, 0, &box, 0},
                                         {QEL_PANEL_FROM_DESC, 0, 0, 0, 0, &button, 0}};
    const QelToolboxLevel table = Level(0, rows, 3);
    CQelCommandPanel panel(nullptr, &host.bar, &table);
    auto* combo = dynamic_cast<CQelHostedCtrlItem*>(panel.GetGroup(0)->elements[0]->GetItem());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(panel.AttachControls(other.hwnd), 1);
    EXPECT_EQ(combo->TextControl().GetHost(), other.hwnd);
}

TEST(CommandPanel, CaptionsLoseTheirMnemonicAndEllipsis)
{
    const std::pair<std::u16string, std::u16string> cases[] = {{u"Open(&O)", u"Open"},
                                                               {u"Print...", u"Print"},
                                                               {u"Go To", u"Go To"},
                                                               {u"Save && Send", u"Save"},
                                                               {u"", u""}};
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(QelCutPanelCaption(text), shown);
    const QelPanelLayoutRecord gap = Gap(6, 20);
    std::unique_ptr<CQelPanelElement> spacer = CreatePanelElement(gap.kind);
    spacer->Init(gap);
    EXPECT_EQ(spacer->CalcSize().cx, 6);
    EXPECT_EQ(spacer->CalcSize().cy, 20);
    std::vector<CQelFrameCtrlItem*> found;
    spacer->CollectItemsById(6, found);
    EXPECT_TRUE(found.empty());
}

// ---------------------------------------------------------------------------
// Levels by width

TEST(ToolBox, NarrowerBarsShowSmallerLevels)
{
    ToolboxFixture f(3, 50, 150);
    // Three sections of `narrow` or `wide` pixels in the bar's width less
    // its margins.
    const int narrow = 50 + PanelExtra(), wide = 150 + PanelExtra(), margins = 2 * ToolboxMargin();
    struct Case
    {
        int width;
        int level;
        bool rightArrow;
    } cases[] = {{700, 1, false},
                 {3 * wide + margins + 1, 1, false},
                 {3 * wide + margins, 0, false},
                 {200 + margins, 0, false},
                 {3 * narrow + margins, 0, false},
                 {3 * narrow + margins - 1, 0, true},
                 {100, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        f.Layout(c.width);
        EXPECT_EQ(f.Levels(), std::vector<int>(3, c.level));
        EXPECT_EQ(f.toolbox.GetRightArrow().visible, c.rightArrow);
        EXPECT_FALSE(f.toolbox.GetLeftArrow().visible);
        EXPECT_EQ(f.toolbox.GetScrollOffset(), 0);
    }
    // The sections stand side by side from the bar's left edge; spare
    // width stays at the end.
    f.Layout(700);
    EXPECT_EQ(f.toolbox.GetSection(0)->GetItemRect().left, ToolboxMargin());
    EXPECT_EQ(f.toolbox.GetSection(1)->GetItemRect().left, ToolboxMargin() + wide);
    EXPECT_EQ(f.toolbox.GetSection(2)->GetItemRect().right, ToolboxMargin() + 3 * wide);
}

TEST(ToolBox, WithoutFittingEachSectionKeepsItsChosenLevel)
{
    Settings settings;
    ToolboxFixture f(2, 50, 150, 0);
    f.Layout(120);
    // The default level is the wide one, whatever the width.
    EXPECT_EQ(f.Levels(), (std::vector<int>{1, 1}));
    EXPECT_TRUE(f.toolbox.GetRightArrow().visible);
    // Ctrl and the wheel over a section choose its level: down narrower,
    // up wider (never past the widest).
    f.Layout(400);
    CQelToolBoxSection* first = f.toolbox.GetSection(0);
    f.toolbox.OnMouseWheel(Wheel(-120, 10, 40, 0x8));
    f.Layout(400);
    EXPECT_EQ(f.Levels(), (std::vector<int>{0, 1}));
    f.toolbox.OnMouseWheel(Wheel(120, 10, 40, 0x8));
    f.toolbox.OnMouseWheel(Wheel(120, 10, 40, 0x8));
    f.Layout(400);
    EXPECT_EQ(first->GetCurrentLevel(), 1);
}

// ---------------------------------------------------------------------------
// Scrolling

TEST(ToolBox, ArrowsScrollSectionByAndToTheEnds)
{
    ToolboxFixture f(4, 50, 150);
    // Four narrow sections in 120 pixels: the right arrow (16) shows.
    f.Layout(120);
    ASSERT_TRUE(f.toolbox.GetRightArrow().visible);
    const RECT right = f.toolbox.GetRightArrow().rect;
    EXPECT_EQ(right.right, 120 - ToolboxMargin());
    EXPECT_EQ(right.left, right.right - 16);
    const int hidden = int(f.toolbox.GetSection(1)->GetItemRect().right);
    ASSERT_GT(hidden, right.left);
    // A click: the first partly hidden section ends at the arrow.
    f.toolbox.OnMouseMessage(Message(WM_LBUTTONDOWN, int(right.left) + 4, 40));
    f.toolbox.FinishScroll();
    EXPECT_EQ(f.toolbox.GetScrollOffset(), hidden - int(right.left));
    EXPECT_EQ(f.toolbox.GetSection(1)->GetItemRect().right, f.toolbox.GetRightArrow().rect.left);
    EXPECT_TRUE(f.toolbox.GetLeftArrow().visible);
    // The release right after the click stays with the arrow.
    EXPECT_TRUE(f.toolbox.OnMouseMessage(Message(WM_LBUTTONUP, 60, 40)));
    // Held down: to the end, the last section ending at the arrow's edge.
    f.toolbox.ScrollForward(true);
    f.toolbox.FinishScroll();
    EXPECT_EQ(f.toolbox.GetSection(3)->GetItemRect().right, right.right);
    // Back to the start.
    f.toolbox.ScrollBackward(true);
    f.toolbox.FinishScroll();
    EXPECT_EQ(f.toolbox.GetScrollOffset(), 0);
    EXPECT_FALSE(f.toolbox.GetLeftArrow().visible);
    // Widening until everything fits hides the arrows and resets the row.
    f.toolbox.ScrollForward(true);
    f.toolbox.FinishScroll();
    f.Layout(700);
    EXPECT_EQ(f.toolbox.GetScrollOffset(), 0);
    EXPECT_FALSE(f.toolbox.GetRightArrow().visible);
}

// A pan step over the window: the finger at `at`, `from` where it began.
LRESULT Pan(HWND window, DWORD flags, POINT from, POINT at)
{
    QelGestureInfo info;
    info.id = QEL_GID_PAN;
    info.flags = flags;
    info.location = at;
    info.offset = POINT{at.x - from.x, at.y - from.y};
    return QelDeliverGesture(window, info);
}

// A finger dragged along the docked row pans it at once, never before its
// start nor past its end, and the window hears nothing of that pan; the
// row of a toolbox that is not docked stays (the window hears the pan).
TEST(ToolBox, AFingerPansTheRowWithinItsRange)
{
    QelFrameFakes::RecordingWindow window;
    ToolboxFixture f(4, 50, 150);
    f.toolbox.SetHostWindow(window.hwnd);
    f.Layout(120);
    f.toolbox.ScrollForward(true);
    f.toolbox.FinishScroll();
    const int end = f.toolbox.GetScrollOffset();
    f.toolbox.ScrollBackward(true);
    f.toolbox.FinishScroll();
    ASSERT_GT(end, 30);
    CQelGestureEngine& engine = GetGestureEngine();
    const POINT start{60, 40};
    EXPECT_EQ(Pan(window.hwnd, QEL_GF_BEGIN, start, start), 1);
    EXPECT_EQ(engine.GetActiveItem(), &f.toolbox);
    EXPECT_FALSE(engine.GetScrollInfo().vertical);
    EXPECT_EQ(engine.GetScrollInfo().visible,
              int(f.toolbox.GetClientRect().right - f.toolbox.GetClientRect().left));
    // Dragged 30 to the left: the row moves 30 on.
    Pan(window.hwnd, 0, start, POINT{30, 40});
    EXPECT_EQ(f.toolbox.GetScrollOffset(), 30);
    EXPECT_FALSE(f.toolbox.IsScrolling());
    Pan(window.hwnd, 0, start, POINT{-500, 40});
    EXPECT_EQ(f.toolbox.GetScrollOffset(), end);
    Pan(window.hwnd, QEL_GF_END, start, POINT{900, 40});
    EXPECT_EQ(f.toolbox.GetScrollOffset(), 0);
    EXPECT_EQ(engine.GetActiveItem(), nullptr);
    for (const auto& m : window.messages)
        EXPECT_NE(m.message, UINT(WM_GESTURE));
    // Outside the row, or with the toolbox not docked, the window hears it.
    Pan(window.hwnd, QEL_GF_BEGIN, POINT{60, 400}, POINT{60, 400});
    EXPECT_EQ(engine.GetActiveItem(), nullptr);
    f.toolbox.SetDocked(false);
    window.messages.clear();
    Pan(window.hwnd, QEL_GF_BEGIN, start, start);
    EXPECT_EQ(engine.GetActiveItem(), nullptr);
    bool heard = false;
    for (const auto& m : window.messages)
        heard = heard || m.message == UINT(WM_GESTURE);
    EXPECT_TRUE(heard);
}

TEST(ToolBox, WheelScrollsTheRowAndNeverBeforeItsStart)
{
    ToolboxFixture f(4, 50, 150);
    f.Layout(120);
    f.toolbox.ScrollForward(true);
    f.toolbox.FinishScroll();
    const int end = f.toolbox.GetScrollOffset();
    ASSERT_GT(end, 40);
    // One notch towards the start: 40 pixels back.
    f.toolbox.OnMouseWheel(Wheel(120, 30, 40));
    f.toolbox.FinishScroll();
    EXPECT_EQ(f.toolbox.GetScrollOffset(), end - 40);
    for (int i = 0; i < 5; ++i) {
        f.toolbox.OnMouseWheel(Wheel(120, 30, 40));
        f.toolbox.FinishScroll();
    }
    EXPECT_EQ(f.toolbox.GetScrollOffset(), 0);
    // And never past the end.
    for (int i = 0; i < 8; ++i) {
        f.toolbox.OnMouseWheel(Wheel(-120, 30, 40));
        f.toolbox.FinishScroll();
    }
    EXPECT_EQ(f.toolbox.GetScrollOffset(), end);
}

TEST(ToolBox, ScrollAnimationSlowsDownOverLongDistances)
{
    struct Case
    {
        int distance;
        size_t frames;
    } cases[] = {{1, 3}, {100, 8}, {139, 9}, {140, 20}, {-400, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const std::vector<int> frames = QelToolboxScrollFrames(50, 50 + c.distance);
        ASSERT_EQ(frames.size(), c.frames);
        EXPECT_EQ(frames.back(), 50 + c.distance);
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_GE((frames[i] - frames[i - 1]) * (c.distance > 0 ? 1 : -1), 0) << "frame " << i;
    }
    EXPECT_TRUE(QelToolboxScrollFrames(7, 7).empty());
}

// ---------------------------------------------------------------------------
// Levels kept in the settings

TEST(ToolBox, LevelsAreKeptInTheSettings)
{
    Settings settings;
    const std::u16string key = u"Software\\Test\\Frame\\Set";
    {
        ToolboxFixture f(2, 50, 150, 0);
        f.manager.key = key;
        f.Layout(400);
        f.toolbox.OnMouseWheel(Wheel(-120, 200, 40, 0x8));
    }
    CQelRegistry registry((key + u"\\ToolBoxLevel").c_str(), HKEY_CURRENT_USER);
    DWORD value = 0;
    // Section 1 of page 23300 (0x5B04): the narrow level.
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"Level_5B040001", &value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"Level_5B040000", &value));
    EXPECT_EQ(value, 1u);
    // No extra width of 0 is written.
    EXPECT_FALSE(registry.GetDwordValue(nullptr, u"ExtraWidth_5B040001", &value));
    // A new toolbox reads them back; names it does not know are passed over.
    ASSERT_TRUE(registry.WriteDwordValue(nullptr, u"Level_zz", 7));
    ASSERT_TRUE(registry.WriteDwordValue(nullptr, u"Other", 7));
    ToolboxFixture g(2, 50, 150, 0);
    g.manager.key = key;
    g.toolbox.FillItems(nullptr);
    EXPECT_EQ(g.toolbox.GetSavedSectionLevel(0x5B040001), 0);
    g.Layout(400);
    EXPECT_EQ(g.Levels(), (std::vector<int>{1, 0}));
}

// The command-state pass meets each section's caption as its command with
// the caption's face: it hides or shows the caption, retitles it and keeps
// a value for the command's handler.
TEST(ToolBoxSection, TheCommandStatePassHidesAndRetitlesCaptions)
{
    ToolboxFixture f(2);
    f.Layout(600);
    f.toolbox.GetSection(1)->SetCaptionCommand(0xDB50);
    struct Visitor : IQelItemVisitor
    {
        std::vector<int> captions;
        void VisitItem(int, CQelFrameCtrlItem* item) override
        {
            if (item->GetCommandId() != 0xDB50) return;
            captions.push_back(item->GetCommandId());
            IQelCtrlItemCommandUI* ui = item->GetCommandUI();
            (void)ui->Enable(FALSE);
            (void)ui->SetText(u"Renamed");
            (void)ui->SetData(7);
        }
    } visitor;
    f.toolbox.UpdateCommandUI(&visitor);
    EXPECT_EQ(visitor.captions, std::vector<int>{0xDB50});
    CQelToolBoxSection* section = f.toolbox.GetSection(1);
    EXPECT_TRUE(section->GetCaptionState() & CQelToolBoxSection::kCaptionHidden);
    EXPECT_FALSE(f.toolbox.GetSection(0)->GetCaptionState() & CQelToolBoxSection::kCaptionHidden);
    IQelCtrlItemCommandUI* face = section->GetCaptionFace();
    EXPECT_EQ(section->GetCaption(), u"Renamed");
    EXPECT_EQ(std::u16string(face->GetText()), u"Renamed");
    EXPECT_EQ(face->GetData(), 7);
    EXPECT_FALSE(face->IsEnabled());
    (void)face->Enable(TRUE);
    EXPECT_TRUE(face->IsEnabled());
    EXPECT_FALSE(section->GetCaptionState() & CQelToolBoxSection::kCaptionHidden);
}

TEST(ToolBoxSection, DraggingTheGripChangesTheLevel)
{
    ToolboxFixture f(1, 50, 150, 0);
    f.Layout(400);
    CQelToolBoxSection* section = f.toolbox.GetSection(0);
    ASSERT_EQ(section->GetShownLevel(), 1);
    const RECT r = section->GetItemRect();
    const int narrow = 50 + PanelExtra(), wide = 150 + PanelExtra();
    ASSERT_EQ(r.right - r.left, wide);
    // Still right of the narrow width but more than 20 pixels left of the
    // edge: the narrow level.
    section->BeginGripDrag();
    section->DragTo(int(r.right) - 21);
    EXPECT_EQ(section->GetShownLevel(), 0);
    // Dragged far enough right again: the wide level.
    section->DragTo(int(r.left) + narrow + wide + 1);
    EXPECT_EQ(section->GetShownLevel(), 1);
    section->EndGripDrag();
    // A section without levels measures 100.
    CQelToolBoxSection empty(&f.toolbox, 9);
    EXPECT_EQ(empty.GetLevelWidth(0), 100);
    EXPECT_FALSE(empty.SetLevel(0));
}

// ---------------------------------------------------------------------------
// Menu tab bar

struct TabsFixture : ToolboxFixture
{
    const int ids[3] = {23300, 23301, 0};
    CQelMenuTabBar tabBar{QEL_MENU_TAB_BAR_ID, 0, u"Tabs", 1, &manager};
    TabsFixture()
    {
        manager.tabBar = &tabBar;
        tabBar.SetDocked(true);
        tabBar.FillItems(ids);
        tabBar.SetItemRect(RECT{0, 0, 400, 24});
        Layout(400);
    }
    POINT TabPoint(int index)
    {
        const RECT r = tabBar.GetTab(index)->GetItemRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(UINT message, int index)
    {
        const POINT p = TabPoint(index);
        tabBar.OnMouseMessage(Message(message, int(p.x), int(p.y)));
    }
    // The tab controller's pages, one per id (its tab group holds as many
    // tabs), the fixture's two again at the end.
    std::vector<QelToolboxPageRecord> pageTable;
    void SetPages(std::initializer_list<int> pageIds)
    {
        pageTable.clear();
        for (const int id : pageIds)
            pageTable.push_back(QelToolboxPageRecord{id, 0, 0, page.entries.data()});
        pageTable.push_back(QelToolboxPageRecord{0, 0, 0, nullptr});
        manager.tabs.SetPageTable(pageTable.data());
    }
    ~TabsFixture() { manager.tabs.SetPageTable(page.pages); }
    // An item of the type (and style) inserted among the bar's items at the
    // index, laid out with the rest.
    CQelFrameCtrlItem* InsertTyped(int id, int type, DWORD style, int at)
    {
        QelCtrlItemDesc desc{};
        desc.id = id;
        desc.type = uint16_t(type);
        desc.style = style;
        CQelDetachedCommandInfo info(desc);
        info.info.id = desc.id;
        std::unique_ptr<CQelFrameCtrlItem> made(CreateFrameCtrlItem(info.info));
        if (!made) return nullptr;
        CQelFrameCtrlItem* item = made.get();
        made->SetOwnerBar(&tabBar);
        tabBar.InsertItem(std::move(made), at);
        tabBar.SetLayoutValid(false);
        tabBar.SetItemRect(RECT{0, 0, 400, 24});
        return item;
    }
};

TEST(MenuTabBar, CurrentTabIsCheckedAndTheWheelSwitchesWithoutWrapping)
{
    TabsFixture f;
    ASSERT_EQ(f.tabBar.GetTabCount(), 2);
    EXPECT_FALSE(f.tabBar.GetRightArrow().visible);
    EXPECT_TRUE(f.tabBar.GetTab(0)->IsChecked());
    EXPECT_FALSE(f.tabBar.GetTab(1)->IsChecked());
    // Ctrl+Shift and the wheel down: the next page; at the last tab nothing.
    f.tabBar.OnMouseWheel(Wheel(-120, 5, 5, 0x8 | 0x4));
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), 23301);
    f.tabBar.SetLayoutValid(false);
    f.tabBar.SetItemRect(RECT{0, 0, 400, 24});
    EXPECT_TRUE(f.tabBar.GetTab(1)->IsChecked());
    EXPECT_FALSE(f.tabBar.GetTab(0)->IsChecked());
    f.tabBar.OnMouseWheel(Wheel(-120, 5, 5, 0x8 | 0x4));
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), 23301);
    f.tabBar.OnMouseWheel(Wheel(120, 5, 5, 0x8 | 0x4));
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), 23300);
    // Ctrl alone is not the tab bar's.
    EXPECT_FALSE(f.tabBar.OnMouseWheel(Wheel(-120, 5, 5, 0x8)));
}

// A user workspace is a toolbox page too: one section per page of the
// workspace, titled as that page; a workspace the context does not hold is
// no page.
TEST(ToolBox, AUserWorkspacesSectionsAreTitledAsItsPages)
{
    TabsFixture f;
    CQelCustomizeContext context;
    f.manager.tabs.SetUserWorkspaces(&context);
    const int id = AddUserWorkspace(context.GetRoot(), u"Mine");
    CQelWorkspaceNode* workspace = FindWorkspaceById(context.GetRoot(), id);
    ASSERT_NE(workspace, nullptr);
    AddWorkspacePage(*workspace, u"Slides");
    AddWorkspacePage(*workspace, u"Show");
    f.manager.tabs.SwitchPage(id);
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), id);
    ASSERT_EQ(f.toolbox.GetSectionCount(), 2);
    EXPECT_EQ(f.toolbox.GetSection(0)->GetCaption(), u"Slides");
    EXPECT_EQ(f.toolbox.GetSection(1)->GetCaption(), u"Show");
    EXPECT_EQ(f.toolbox.GetSection(1)->GetSectionId(), 1 | (id << 16));
    // A page added later comes in with the next fill.
    AddWorkspacePage(*workspace, u"Extra");
    f.toolbox.FillSections(-1);
    ASSERT_EQ(f.toolbox.GetSectionCount(), 3);
    EXPECT_EQ(f.toolbox.GetSection(2)->GetCaption(), u"Extra");
    f.manager.tabs.SwitchPage(id + 1);
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), id);
    f.manager.tabs.SetUserWorkspaces(nullptr);
}

// The commands the user put into a workspace are the controls of its page's
// section: each made from the item's descriptor and given the item's
// cleaned text (the test's commands have no catalogue name), the "more"
// item its string, in a group of the workspace group's kind, columns and
// rows; the item knows its control. A command added while the page shows
// is there at once.
TEST(ToolBox, AUserWorkspacesCommandsAreTheControlsOfItsSection)
{
    TabsFixture f;
    CQelCustomizeContext context;
    f.manager.tabs.SetUserWorkspaces(&context);
    CQelWorkspaceNode& root = context.GetRoot();
    const auto add = [&root](int command, const std::u16string& text) {
        QelAddToWorkspaceRequest request;
        request.commandId = command;
        request.text = text;
        request.workspaceCaption = u"Mine";
        request.pageCaption = u"Page";
        return AddCommandToWorkspace(root, request);
    };
    ASSERT_EQ(add(0x7A10, u"Save (&S)..."), QelAddToWorkspaceResult::Added);
    const int id = FindUserWorkspaceId(root);
    f.manager.tabs.SwitchPage(id);
    ASSERT_EQ(f.manager.tabs.GetCurrentPage(), id);
    f.Layout(400);
    ASSERT_EQ(f.toolbox.GetSectionCount(), 1);
    CQelToolBoxSection* section = f.toolbox.GetSection(0);
    EXPECT_EQ(section->GetCaption(), u"Page 1");
    const auto controls = [&f]() {
        std::vector<std::pair<int, std::u16string>> out;
        const CQelCommandPanel* panel = f.toolbox.GetSection(0)->GetPanel();
        for (int g = 0; panel && g < panel->GetGroupCount(); ++g)
            for (const auto& element : panel->GetGroup(g)->elements)
                if (CQelFrameCtrlItem* item = element->GetItem())
                    out.emplace_back(item->GetCommandId(), item->GetText() ? item->GetText() : u"");
        return out;
    };
    using Controls = std::vector<std::pair<int, std::u16string>>;
    EXPECT_EQ(controls(), (Controls{{0x7A10, u"Save "}}));
    const CQelWorkspaceNode& item = *FindWorkspaceById(root, id)->children[0]->children[0]->children[0];
    ASSERT_NE(item.GetControl(), nullptr);
    EXPECT_EQ(item.GetControl(), section->GetPanel()->GetGroup(0)->elements[0]->GetItem());

    // A two-column group with the "more" item after the first command.
    CQelWorkspaceNode& group = *FindWorkspaceById(root, id)->children[0]->children[0];
    group.record.field[0] = 3;
    group.record.field[2] = 2;
    group.AppendChild(CreateWorkspaceNode(QEL_WSNODE_MORE));
    ASSERT_EQ(add(0x7A11, u"Print &all"), QelAddToWorkspaceResult::Added);
    f.manager.tabs.OnWorkspaceChanged();
    f.Layout(400);
    ASSERT_EQ(f.toolbox.GetSectionCount(), 1);
    const std::u16string more = QelLoadText(kQelWorkspaceMoreString);
    ASSERT_FALSE(more.empty());
    const Controls all{{0x7A10, u"Save "}, {0, more}, {0x7A11, u"Print "}};
    EXPECT_EQ(controls(), all);
    const CQelPanelGroup* shown = f.toolbox.GetSection(0)->GetPanel()->GetGroup(0);
    EXPECT_EQ(shown->kind, QEL_PANEL_GROUP_SMALL);
    EXPECT_EQ(shown->columns, 2);
    EXPECT_EQ(shown->rows, 2);
    // Another page shows its own sections; the workspace's come back with it.
    f.manager.tabs.SwitchPage(23300);
    f.Layout(400);
    EXPECT_EQ(f.toolbox.GetSectionCount(), 3);
    f.manager.tabs.SwitchPage(id);
    f.Layout(400);
    EXPECT_EQ(controls(), all);
    f.manager.tabs.SetUserWorkspaces(nullptr);
}

TEST(MenuTabBar, ClickAndDoubleClickOnTheCurrentTabFoldTheToolbox)
{
    TabsFixture f;
    // GTK's order: press, release, press, double click, release.
    for (bool expected : {false, true}) {
        f.Click(WM_LBUTTONDOWN, 0);
        f.Click(WM_LBUTTONUP, 0);
        f.Click(WM_LBUTTONDOWN, 0);
        f.Click(WM_LBUTTONDBLCLK, 0);
        f.Click(WM_LBUTTONUP, 0);
        ASSERT_FALSE(f.manager.shown.empty());
        EXPECT_EQ(f.manager.shown.back(), std::make_pair(QEL_TOOLBOX_BAR_ID, expected));
    }
    // A double click on a tab that was not current when the click began
    // leaves the toolbox alone.
    f.manager.shown.clear();
    f.Click(WM_LBUTTONDOWN, 1);
    f.manager.tabs.SwitchPage(23301);
    f.Click(WM_LBUTTONUP, 1);
    f.Click(WM_LBUTTONDBLCLK, 1);
    EXPECT_TRUE(f.manager.shown.empty());
    // The tab controller knows whether the last press went to the toolbox.
    f.toolbox.OnMouseMessage(Message(WM_LBUTTONDOWN, 10, 40));
    f.toolbox.OnMouseMessage(Message(WM_LBUTTONUP, 10, 40));
    EXPECT_TRUE(f.manager.tabs.IsToolboxClicked());
    f.Click(WM_LBUTTONDOWN, 1);
    EXPECT_FALSE(f.manager.tabs.IsToolboxClicked());
}

// The pager glyph and the caption group stand at the bar's right end; the
// tabs keep to the left of them, and a click on one runs its command.
TEST(MenuTabBar, PagerAndCaptionGroupStandAtTheRightEnd)
{
    TabsFixture f;
    ASSERT_EQ(f.tabBar.GetTrailingCount(), 2);
    EXPECT_EQ(f.tabBar.GetTrailingItem(0)->GetCommandId(), CQelMenuTabBar::kPagerCommand);
    EXPECT_EQ(f.tabBar.GetTrailingItem(1)->GetCommandId(), CQelMenuTabBar::kCaptionGroupCommand);
    const RECT pager = f.tabBar.GetPagerRect();
    const RECT caption = f.tabBar.GetTrailingItem(1)->GetItemRect();
    EXPECT_GT(pager.right, pager.left);
    EXPECT_LE(pager.right, f.tabBar.GetBarRect().right);
    EXPECT_LE(caption.right, pager.right);
    EXPECT_LE(f.tabBar.GetTabArea().right, caption.left);
    EXPECT_LE(f.tabBar.GetTabArea().right, pager.left);
    for (int i = 0; i < f.tabBar.GetTabCount(); ++i)
        EXPECT_LE(f.tabBar.GetTab(i)->GetItemRect().right, f.tabBar.GetTabArea().right);
    // The bar asks for room for them.
    const int trailing = int(pager.right - pager.left) + int(caption.right - caption.left);
    const RECT tab0 = f.tabBar.GetTab(0)->GetItemRect();
    EXPECT_GE(f.tabBar.GetFullBarSize().cx, trailing + int(tab0.right - tab0.left));

    // Over the pager only it is hot; a press on it is its own, not a tab
    // click.
    const POINT p{(pager.left + pager.right) / 2, (pager.top + pager.bottom) / 2};
    f.tabBar.OnMouseMove(Message(WM_MOUSEMOVE, int(p.x), int(p.y)));
    EXPECT_TRUE(f.tabBar.GetTrailingItem(0)->IsHot());
    for (int i = 0; i < f.tabBar.GetTabCount(); ++i)
        EXPECT_FALSE(f.tabBar.GetTab(i)->IsHot());
    f.tabBar.OnMouseLeave();
    EXPECT_FALSE(f.tabBar.GetTrailingItem(0)->IsHot());
    EXPECT_TRUE(f.tabBar.OnMouseMessage(Message(WM_LBUTTONDOWN, int(p.x), int(p.y))));
    EXPECT_EQ(f.tabBar.GetClickState(), 0);
    EXPECT_TRUE(f.tabBar.OnMouseMessage(Message(WM_LBUTTONUP, int(p.x), int(p.y))));

    // With the style that leaves it out, there is no caption group.
    CQelMenuTabBar plain{QEL_MENU_TAB_BAR_ID, CQelMenuTabBar::kStyleNoCaptionGroup, u"Tabs", 1, &f.manager};
    plain.SetDocked(true);
    plain.FillItems(f.ids);
    ASSERT_EQ(plain.GetTrailingCount(), 1);
    EXPECT_EQ(plain.GetTrailingItem(0)->GetCommandId(), CQelMenuTabBar::kPagerCommand);
}

// The bar's row names a menu: its entries stand as items before the tabs,
// made as a menu bar makes its titles (a leading star shows the image, the
// bar owns the item); the row's tabs follow, the trailing items stay.
TEST(MenuTabBar, TheRowsMenuEntriesStandBeforeTheTabs)
{
    TabsFixture f;
    constexpr int kMenuId = 0x7E21;
    const QelMenuRow rows[] = {{kMenuRowItem, 0xDB41, u"*&Home", 0}, {kMenuRowItem, 0xDB42, u"&Insert", 0}};
    HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
    QelRegisterMenuTable(module, kMenuId, rows, std::size(rows));
    const QelBarDescriptor row{QEL_MENU_TAB_BAR_ID, 0, f.ids, 0, QEL_BAR_MENUTABBAR, kMenuId, 1, 0, 0};
    CQelBarRegistry::FillBar(f.tabBar, row);
    QelRegisterMenuTable(module, kMenuId, nullptr, 0);
    ASSERT_EQ(f.tabBar.GetTabCount(), 4);
    const int expected[] = {0xDB41, 0xDB42, 23300, 23301};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.tabBar.GetTab(i)->GetCommandId(), expected[i]) << i;
    EXPECT_TRUE(f.tabBar.GetTab(0)->IsRuzuImage());
    EXPECT_FALSE(f.tabBar.GetTab(1)->IsRuzuImage());
    EXPECT_EQ(f.tabBar.GetTab(1)->GetOwnerBar(), &f.tabBar);
    EXPECT_EQ(f.tabBar.GetTrailingCount(), 2);
    // A row without a menu (the viewer's) holds the tabs alone.
    const QelBarDescriptor plain{QEL_MENU_TAB_BAR_ID, 0, f.ids, 0, QEL_BAR_MENUTABBAR, 0, 1, 0, 0};
    CQelBarRegistry::FillBar(f.tabBar, plain);
    EXPECT_EQ(f.tabBar.GetTabCount(), 2);
}

// Drop-downs among the tabs: a split one's arrow (the tab bar's arrow is
// wide) takes the press, so it is no tab click and still a tab point; a
// plain drop-down is no tab point; a plain tab is.
TEST(MenuTabBar, ADropDownsArrowIsNoTabClick)
{
    TabsFixture f;
    f.SetPages({23300, 0xDB43, 0xDB44, 23301});
    CQelFrameCtrlItem* drops[2] = {};
    for (int i = 0; i < 2; ++i) {
        QelCtrlItemDesc desc{};
        desc.id = uint16_t(0xDB43 + i);
        desc.type = 17;
        desc.style = i == 0 ? QEL_DROPDOWN_SPLIT : 0;
        CQelDetachedCommandInfo info(desc);
        info.info.id = desc.id;
        std::unique_ptr<CQelFrameCtrlItem> made(CreateFrameCtrlItem(info.info));
        ASSERT_TRUE(made);
        ASSERT_EQ(made->GetItemType(), 17);
        drops[i] = made.get();
        made->SetOwnerBar(&f.tabBar);
        f.tabBar.InsertItem(std::move(made), 2 + i);
    }
    f.tabBar.SetLayoutValid(false);
    f.tabBar.SetItemRect(RECT{0, 0, 400, 24});
    POINT at[2];
    for (int i = 0; i < 2; ++i) {
        const RECT r = drops[i]->GetItemRect();
        ASSERT_GT(r.right, r.left);
        at[i] = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    EXPECT_TRUE(f.tabBar.AcceptsTabPoint(int(at[0].x), int(at[0].y)));
    EXPECT_FALSE(f.tabBar.AcceptsTabPoint(int(at[1].x), int(at[1].y)));
    const POINT tab = f.TabPoint(0);
    EXPECT_TRUE(f.tabBar.AcceptsTabPoint(int(tab.x), int(tab.y)));
    // A press on the split arrow leaves the click state alone; on the plain
    // drop-down, a tab too, it starts.
    f.tabBar.OnMouseMessage(Message(WM_LBUTTONDOWN, int(at[0].x), int(at[0].y)));
    EXPECT_EQ(f.tabBar.GetClickState(), 0);
    f.tabBar.OnMouseMessage(Message(WM_LBUTTONUP, int(at[0].x), int(at[0].y)));
    f.Click(WM_LBUTTONDOWN, 0);
    EXPECT_EQ(f.tabBar.GetClickState(), 1);
}

// Only an item of a button kind (a plain, latch-text or split button, a
// drop-down) is a tab for the click rule: a press on a menu title or an
// arrowless drop-down among the tabs starts no tab click.
TEST(MenuTabBar, OnlyButtonKindsAreTabsForTheClickRule)
{
    struct Case
    {
        int type;
        bool tab;
    };
    for (const Case c :
         {Case{QEL_ITEM_PLAIN, true}, Case{QEL_ITEM_LATCH_TEXT_BUTTON, true}, Case{QEL_ITEM_DROPDOWN, true},
          Case{QEL_ITEM_POPUP, false}, Case{QEL_ITEM_ARROWLESS_DROPDOWN, false}, Case{0, false}}) {
        SCOPED_TRACE(c.type);
        TabsFixture f;
        f.SetPages({0xDB46, 23300, 23301});
        CQelFrameCtrlItem* item = f.InsertTyped(0xDB46, c.type, 0, 1);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->GetItemType(), c.type == 0 ? 0 : c.type);
        const RECT r = item->GetItemRect();
        ASSERT_GT(r.right, r.left);
        f.tabBar.OnMouseMessage(
            Message(WM_LBUTTONDOWN, int(r.left + r.right) / 2, int(r.top + r.bottom) / 2));
        EXPECT_EQ(f.tabBar.GetClickState(), c.tab ? 1 : 0);
        f.tabBar.OnMouseMessage(Message(WM_LBUTTONUP, int(r.left + r.right) / 2, int(r.top + r.bottom) / 2));
    }
}

// The tabs on the row are those of the tab controller's groups, from the
// bar's first tab: a tab the groups do not count has no place and adds no
// width.
TEST(MenuTabBar, TheTabControllersGroupsHoldTheTabsOnTheRow)
{
    TabsFixture f;
    const int ids[] = {23300, 23301, 0xDB47, 0};
    f.tabBar.FillItems(ids);
    f.tabBar.SetLayoutValid(false);
    f.tabBar.SetItemRect(RECT{0, 0, 400, 24});
    ASSERT_EQ(f.tabBar.GetTabCount(), 3);
    const auto width = [&](int tab) {
        const RECT r = f.tabBar.GetTab(tab)->GetItemRect();
        return int(r.right - r.left);
    };
    const int gap = QelSkinMetric(0x10036);
    EXPECT_GT(width(0), 0);
    EXPECT_EQ(f.tabBar.GetTab(1)->GetItemRect().left, f.tabBar.GetTab(0)->GetItemRect().right + gap);
    EXPECT_EQ(width(2), 0);
    EXPECT_EQ(f.tabBar.GetTabsWidth(), width(0) + width(1) + 2 * gap);
    // With a page for it the third tab stands after the second.
    f.SetPages({23300, 23301, 0xDB47});
    f.tabBar.SetLayoutValid(false);
    f.tabBar.SetItemRect(RECT{0, 0, 400, 24});
    EXPECT_GT(width(2), 0);
    EXPECT_EQ(f.tabBar.GetTab(2)->GetItemRect().left, f.tabBar.GetTab(1)->GetItemRect().right + gap);
    EXPECT_EQ(f.tabBar.GetTabsWidth(), width(0) + width(1) + width(2) + 3 * gap);
}

// With both arrows shown, the 32 pixels left of the tab area's right end
// (16 for each arrow) light no tab; further left the tab under the pointer
// lights.
TEST(MenuTabBar, TheStripBesideTheArrowsLightsNoTab)
{
    TabsFixture f;
    const int tabWidth =
        int(f.tabBar.GetTab(0)->GetItemRect().right - f.tabBar.GetTab(0)->GetItemRect().left);
    ASSERT_GT(tabWidth, 40);
    const int head = int(f.tabBar.GetTabArea().left - f.tabBar.GetBarRect().left);
    const int tail = int(f.tabBar.GetBarRect().right - f.tabBar.GetTabArea().right);
    f.tabBar.SetLayoutValid(false);
    f.tabBar.SetItemRect(RECT{0, 0, head + tabWidth + tail, 24});
    f.tabBar.ScrollTabsTo(tabWidth / 2);
    ASSERT_TRUE(f.tabBar.GetLeftArrow().visible);
    ASSERT_TRUE(f.tabBar.GetRightArrow().visible);
    const RECT area = f.tabBar.GetTabArea();
    const int y = int(area.top + area.bottom) / 2;
    const auto hotTabs = [&](int x) {
        f.tabBar.OnMouseMove(Message(WM_MOUSEMOVE, x, y));
        int hot = 0;
        for (int i = 0; i < f.tabBar.GetTabCount(); ++i)
            hot += f.tabBar.GetTab(i)->IsHot() ? 1 : 0;
        return hot;
    };
    const int strip = int(area.right) - 24;
    ASSERT_GE(strip, f.tabBar.GetLeftArrow().rect.right);
    ASSERT_LT(strip, f.tabBar.GetRightArrow().rect.left);
    EXPECT_EQ(hotTabs(strip), 0);
    EXPECT_EQ(hotTabs(int(area.right) - 33), 1);
    EXPECT_EQ(hotTabs(strip), 0);
}

// A letter that only a trailing item carries (Alt and the letter) lights
// that item as on a menu bar.
TEST(MenuTabBar, ALetterOnlyATrailingItemCarriesLightsIt)
{
    TabsFixture f;
    CQelFrameCtrlItem* caption = f.tabBar.GetTrailingItem(1);
    ASSERT_NE(caption, nullptr);
    caption->SetText(u"&Quick");
    f.tabBar.GetTab(0)->SetHot(true, false);
    f.tabBar.OpenByMnemonic(u'q');
    EXPECT_TRUE(caption->IsHot());
    EXPECT_FALSE(f.tabBar.GetTab(0)->IsHot());
    // A letter no item carries changes nothing.
    EXPECT_FALSE(f.tabBar.OpenByMnemonic(u'z'));
    EXPECT_TRUE(caption->IsHot());
}

// The tab bar answers the menu bar's keyboard face, so a menu dropped from
// one of its items steps to the neighbouring tabs (wrapping around); the
// Ctrl+Shift wheel steps by that face over an item of type 40 and never
// wraps.
TEST(MenuTabBar, TheKeyboardFaceStepsFromTabToTab)
{
    TabsFixture f;
    void* face = nullptr;
    ASSERT_TRUE(f.tabBar.QueryItem(QEL_QUERY_MENUBAR, &face));
    auto* keys = static_cast<IQelMenuBarKeyboard*>(face);
    ASSERT_TRUE(keys);
    CQelFrameCtrlItem* first = f.tabBar.GetTab(0);
    CQelFrameCtrlItem* second = f.tabBar.GetTab(1);
    EXPECT_EQ(keys->GetNextItem(first, false), second);
    EXPECT_EQ(keys->GetNextItem(second, false), first);
    EXPECT_EQ(keys->GetNextItem(first, true), second);
    EXPECT_EQ(keys->GetNextItem(nullptr, false), first);
    EXPECT_EQ(keys->TitleAtPoint(f.TabPoint(1)), second);
    keys->SetKeyboardSelection(true);
    EXPECT_TRUE(first->IsHot());
    keys->SetKeyboardSelection(false);
    EXPECT_FALSE(first->IsHot());

    // An item of type 40 between the two tabs is stepped over by the wheel.
    QelCtrlItemDesc desc{};
    desc.id = 0xDB45;
    desc.type = 40;
    CQelDetachedCommandInfo info(desc);
    info.info.id = desc.id;
    std::unique_ptr<CQelFrameCtrlItem> made(CreateFrameCtrlItem(info.info));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->GetItemType(), 40);
    made->SetOwnerBar(&f.tabBar);
    f.tabBar.InsertItem(std::move(made), 2);
    f.tabBar.SetLayoutValid(false);
    f.tabBar.SetItemRect(RECT{0, 0, 400, 24});
    f.tabBar.OnMouseWheel(Wheel(-120, 5, 5, 0x8 | 0x4));
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), 23301);
    f.tabBar.OnMouseWheel(Wheel(-120, 5, 5, 0x8 | 0x4));
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), 23301);
    f.tabBar.OnMouseWheel(Wheel(120, 5, 5, 0x8 | 0x4));
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), 23300);
    f.tabBar.OnMouseWheel(Wheel(120, 5, 5, 0x8 | 0x4));
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), 23300);
}

// A bar's stored record (what a dock layout keeps) brings the tab bar back
// with its pager and caption group button, and the toolbox with the
// sections of the current page, into bars made from their kind alone, as a
// layout's load makes them.
TEST(MenuTabBar, AStoredRecordBringsTheTrailingItemsAndTheSectionsBack)
{
    TabsFixture f;
    ASSERT_GT(f.toolbox.GetSectionCount(), 0);
    std::vector<BYTE> record;
    {
        CQelMemoryIO io(std::malloc(1), 0);
        {
            CQelBufStream stream(&io, 10240);
            CQelBarArchive archive{&stream, &f.manager, true};
            ASSERT_TRUE(f.tabBar.Serialize(archive));
            ASSERT_TRUE(f.toolbox.Serialize(archive));
        }
        record.assign(io.GetData(), io.GetData() + io.GetSize());
    }
    CQelMenuTabBar tabs{QEL_MENU_TAB_BAR_ID, 0, u"", 1, &f.manager};
    CQelToolBox toolbox{QEL_TOOLBOX_BAR_ID, 0, u"", 1, &f.manager};
    f.manager.tabBar = &tabs;
    f.manager.toolbox = &toolbox;
    void* block = std::malloc(record.size());
    ASSERT_NE(block, nullptr);
    std::memcpy(block, record.data(), record.size());
    {
        CQelMemoryIO io(block, LONG(record.size()));
        CQelBufStream stream(&io, 10240);
        CQelBarArchive archive{&stream, &f.manager, false};
        EXPECT_TRUE(tabs.Serialize(archive));
        EXPECT_TRUE(toolbox.Serialize(archive));
    }
    EXPECT_EQ(tabs.GetTabCount(), f.tabBar.GetTabCount());
    EXPECT_EQ(tabs.GetTrailingCount(), 2);
    if (tabs.GetTrailingCount() == 2) {
        EXPECT_EQ(tabs.GetTrailingItem(0)->GetCommandId(), CQelMenuTabBar::kPagerCommand);
        EXPECT_EQ(tabs.GetTrailingItem(1)->GetCommandId(), CQelMenuTabBar::kCaptionGroupCommand);
    }
    EXPECT_EQ(toolbox.GetSectionCount(), f.toolbox.GetSectionCount());
    f.manager.tabBar = &f.tabBar;
    f.manager.toolbox = &f.toolbox;
}

// The arrows page through tabs that do not fit, measured with the tabs'
// real captions: forward brings the first partly hidden tab in after the
// left arrow, back returns the tab under the left arrow to the right edge,
// and each page moves the row (also when a tab is wider than the room
// between the arrows). Widths: the row 10 pixels short of all tabs, and
// room for one tab and 20 pixels.
TEST(MenuTabBar, ArrowsPageThroughTabsThatDoNotFit)
{
    for (const bool oneTab : {false, true}) {
        SCOPED_TRACE(oneTab ? "room for one tab" : "10 pixels short");
        TabsFixture f;
        const int tail = int(f.tabBar.GetBarRect().right - f.tabBar.GetTabArea().right);
        const int head = int(f.tabBar.GetTabArea().left - f.tabBar.GetBarRect().left);
        const auto width = [&](int tab) {
            const RECT r = f.tabBar.GetTab(tab)->GetItemRect();
            return int(r.right - r.left);
        };
        ASSERT_GT(width(0), 16) << "the tabs have no captions";
        const int room = oneTab ? std::max(width(0), width(1)) + 20 : f.tabBar.GetTabsWidth() - 10;
        f.tabBar.SetLayoutValid(false);
        f.tabBar.SetItemRect(RECT{0, 0, head + room + tail, 24});
        ASSERT_TRUE(f.tabBar.GetRightArrow().visible);
        EXPECT_FALSE(f.tabBar.GetLeftArrow().visible);
        // A click on the right arrow pages forward.
        const RECT right = f.tabBar.GetRightArrow().rect;
        f.tabBar.OnMouseMessage(
            Message(WM_LBUTTONDOWN, int(right.left + right.right) / 2, int(right.top + right.bottom) / 2));
        f.tabBar.OnMouseMessage(
            Message(WM_LBUTTONUP, int(right.left + right.right) / 2, int(right.top + right.bottom) / 2));
        EXPECT_GT(f.tabBar.GetScrollOffset(), 0);
        EXPECT_TRUE(f.tabBar.GetLeftArrow().visible);
        EXPECT_GE(f.tabBar.GetTab(1)->GetItemRect().left, f.tabBar.GetTabArea().left);
        // Paging on at the end stays at the end.
        const int end = f.tabBar.GetScrollOffset();
        EXPECT_EQ(end, f.tabBar.GetTabsWidth() - room);
        f.tabBar.PageForward(false);
        EXPECT_EQ(f.tabBar.GetScrollOffset(), end);
        // Back a page: the row moves back; a tab then ends at the right edge,
        // or the row is at its start. Pages back reach the start, the left
        // arrow gone.
        f.tabBar.PageBack(false);
        EXPECT_LT(f.tabBar.GetScrollOffset(), end);
        if (f.tabBar.GetScrollOffset() > 0) {
            bool atEdge = false;
            for (int i = 0; i < f.tabBar.GetTabCount(); ++i)
                atEdge = atEdge || f.tabBar.GetTab(i)->GetItemRect().right == f.tabBar.GetTabArea().right;
            EXPECT_TRUE(atEdge);
        }
        for (int page = 0; page < 3 && f.tabBar.GetScrollOffset() > 0; ++page) {
            const int before = f.tabBar.GetScrollOffset();
            f.tabBar.PageBack(false);
            EXPECT_LT(f.tabBar.GetScrollOffset(), before);
        }
        EXPECT_EQ(f.tabBar.GetScrollOffset(), 0);
        EXPECT_FALSE(f.tabBar.GetLeftArrow().visible);
        // Held arrows run to either end.
        f.tabBar.PageForward(true);
        EXPECT_EQ(f.tabBar.GetScrollOffset(), end);
        f.tabBar.PageBack(true);
        EXPECT_EQ(f.tabBar.GetScrollOffset(), 0);
    }
}

TEST(MenuTabBar, TabsThatDoNotFitScrollIntoView)
{
    TabsFixture f;
    const int tabWidth =
        int(f.tabBar.GetTab(0)->GetItemRect().right - f.tabBar.GetTab(0)->GetItemRect().left);
    // Room for about one and a half tabs.
    f.tabBar.SetLayoutValid(false);
    f.tabBar.SetItemRect(RECT{0, 0, tabWidth + tabWidth / 2, 24});
    EXPECT_TRUE(f.tabBar.GetRightArrow().visible);
    EXPECT_EQ(f.tabBar.GetScrollOffset(), 0);
    // Switching to the partly hidden tab scrolls it in with 32 pixels to
    // spare (or as far as the row goes).
    f.manager.tabs.SwitchPage(23301);
    const RECT r = f.tabBar.GetTab(1)->GetItemRect();
    EXPECT_GT(f.tabBar.GetScrollOffset(), 0);
    EXPECT_LE(r.right, f.tabBar.GetTabArea().right);
}

} // namespace

namespace {

TEST(SlidingToolbox, DropsDownUnderTheTabsTakesTheKeyboardAndGoesWhenItIsLeft)
{
    TabsFixture f;
    QelFrameFakes::RecordingWindow frame;
    f.manager.window = frame.hwnd;
    // Folded away, a tab's page drops down right under the tab bar and the
    // window takes the keyboard.
    f.manager.RuzuBar(QEL_TOOLBOX_BAR_ID, false);
    f.manager.tabs.ShowPage(23301);
    CQelSlidingToolboxWindow* sliding = f.manager.tabs.GetSlidingToolbox();
    ASSERT_NE(sliding, nullptr);
    EXPECT_TRUE(f.manager.tabs.IsSlidingToolboxOpen());
    EXPECT_EQ(f.manager.tabs.GetToolboxMode(), 1);
    EXPECT_EQ(f.manager.tabs.GetCurrentPage(), 23301);
    EXPECT_EQ(sliding->GetRect().top, f.tabBar.GetBarRect().bottom);
    EXPECT_EQ(f.toolbox.GetHostWindow(), sliding->GetWindow());
    EXPECT_EQ(GetFocus(), sliding->GetWindow());
    EXPECT_TRUE(sliding->HasFocus());
    EXPECT_EQ(f.manager.site.windowChanges,
              (std::vector<int>{QEL_FRAME_WINDOW_CREATED, QEL_FRAME_WINDOW_SHOWN}));
    RECT screen{};
    ASSERT_TRUE(QelGetWindowScreenRect(sliding->GetWindow(), &screen));
    RECT origin{};
    ASSERT_TRUE(QelGetWindowScreenRect(frame.hwnd, &origin));
    const POINT away{screen.left + 5, screen.bottom + 40};
    const POINT overTabs{origin.left + 10, origin.top + 10};
    // While it has the keyboard, the pointer off it changes nothing.
    EXPECT_FALSE(sliding->CheckAutoHide(away));
    // The keyboard given elsewhere (a press in the frame): the pointer over
    // it, a menu opened from it or a held button keep it; the tab bar is no
    // longer part of it.
    SetFocus(frame.hwnd);
    EXPECT_FALSE(sliding->HasFocus());
    EXPECT_FALSE(
        sliding->CheckAutoHide(POINT{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2}));
    f.manager.tracker.open = true;
    EXPECT_FALSE(sliding->CheckAutoHide(away));
    f.manager.tracker.open = false;
    sliding->WindowProc(sliding->GetWindow(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(sliding->CheckAutoHide(away));
    sliding->WindowProc(sliding->GetWindow(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(f.manager.tracker.ends, 0);
    // A press off the window (it holds the pointer then) closes the menus.
    sliding->WindowProc(sliding->GetWindow(), WM_LBUTTONDOWN, 0,
                        MAKELPARAM(5, WORD(screen.bottom - screen.top + 20)));
    sliding->WindowProc(sliding->GetWindow(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(f.manager.tracker.ends, 1);
    // Shown again while it is shown: the keyboard only comes back to it.
    f.manager.tabs.ShowPage(23301);
    EXPECT_TRUE(sliding->HasFocus());
    EXPECT_EQ(f.manager.site.windowChanges.size(), 2u);
    // A command of it goes to the frame and leaves it open.
    sliding->WindowProc(sliding->GetWindow(), WM_COMMAND, 34001, 0);
    EXPECT_TRUE(f.manager.tabs.IsSlidingToolboxOpen());
    EXPECT_FALSE(sliding->CheckAutoHide(away));
    SetFocus(frame.hwnd);
    EXPECT_TRUE(sliding->CheckAutoHide(overTabs));
    EXPECT_FALSE(f.manager.tabs.IsSlidingToolboxOpen());
    EXPECT_TRUE(f.manager.tabs.IsToolboxOutOfDock());
    EXPECT_EQ(f.manager.site.windowChanges.back(), QEL_FRAME_WINDOW_HIDDEN);
    EXPECT_EQ(f.manager.tracker.toolboxCloses, 1);
    // Docked again, the window goes and the toolbox is the frame's again.
    f.manager.RuzuBar(QEL_TOOLBOX_BAR_ID, true);
    EXPECT_EQ(f.manager.tabs.GetSlidingToolbox(), nullptr);
    // The toolbox keeps the window's last place on the screen.
    EXPECT_EQ(f.toolbox.GetFloatRect().left, screen.left);
    EXPECT_EQ(f.toolbox.GetFloatRect().bottom, screen.bottom);
    EXPECT_EQ(f.manager.tabs.GetToolboxMode(), 0);
    EXPECT_EQ(f.toolbox.GetHostWindow(), frame.hwnd);
    EXPECT_FALSE(f.manager.tabs.IsToolboxOutOfDock());
}

// In the sliding window the toolbox's top edge still opens under the
// current tab: the tab bar's rectangles are taken from the frame's window
// into the sliding one.
TEST(SlidingToolbox, TopEdgeOpensUnderTheCurrentTab)
{
    TabsFixture f;
    QelFrameFakes::RecordingWindow frame;
    f.manager.window = frame.hwnd;
    f.tabBar.SetHostWindow(frame.hwnd);
    f.manager.RuzuBar(QEL_TOOLBOX_BAR_ID, false);
    f.manager.tabs.ShowPage(23301);
    CQelSlidingToolboxWindow* sliding = f.manager.tabs.GetSlidingToolbox();
    ASSERT_NE(sliding, nullptr);
    std::vector<CQelFrameCtrlItem*> current;
    f.tabBar.CollectItems(23301, current);
    ASSERT_EQ(current.size(), 1u);
    const RECT tab = current.front()->GetItemRect();
    const RECT bar = f.toolbox.GetBarRect();
    ASSERT_EQ(bar.top, 0);
    CHImageSurface surface(int(bar.right), int(bar.bottom) + 1);
    f.toolbox.Draw(surface.GetContext());
    const DWORD border = 0xFF000000u | DWORD(GetRValue(QelGetSkinManager().GetColor(kSkinBarBorder))) << 16 |
                         DWORD(GetGValue(QelGetSkinManager().GetColor(kSkinBarBorder))) << 8 |
                         GetBValue(QelGetSkinManager().GetColor(kSkinBarBorder));
    EXPECT_NE(surface.GetPixel(int(tab.left + tab.right) / 2, 0), border);
    EXPECT_EQ(surface.GetPixel(int(bar.right) - 3, 0), border);
}

// The placement the window had when it last closed is in the settings: a
// frame started again opens its sliding toolbox there. Hiding rolls the
// window up towards the tab bar; hidden by the controller it goes at once.
TEST(SlidingToolbox, PlacementIsKeptInTheSettingsAndHidingRollsUp)
{
    Settings settings;
    const std::u16string key = u"Software\\Test\\Frame\\Set";
    auto open = [&key](TabsFixture& f, QelFrameFakes::RecordingWindow& frame) {
        f.manager.window = frame.hwnd;
        f.manager.key = key;
        f.manager.RuzuBar(QEL_TOOLBOX_BAR_ID, false);
        f.manager.tabs.ShowPage(23301);
        return f.manager.tabs.GetSlidingToolbox();
    };
    LONG tabBottom = 0;
    {
        TabsFixture f;
        QelFrameFakes::RecordingWindow frame;
        CQelSlidingToolboxWindow* sliding = open(f, frame);
        ASSERT_NE(sliding, nullptr);
        tabBottom = f.tabBar.GetBarRect().bottom;
        // Whatever top is asked for, the window hangs from the tab bar.
        sliding->SetRect(RECT{20, 60, 300, 130});
        EXPECT_EQ(sliding->GetRect().top, tabBottom);
        RECT full{};
        ASSERT_TRUE(QelGetWindowScreenRect(sliding->GetWindow(), &full));
        sliding->Ruzu(false);
        EXPECT_FALSE(sliding->IsShown());
        EXPECT_TRUE(sliding->IsAnimating());
        EXPECT_TRUE(IsWindowVisible(sliding->GetWindow()));
        RECT rolling{};
        ASSERT_TRUE(QelGetWindowScreenRect(sliding->GetWindow(), &rolling));
        EXPECT_EQ(rolling.top, full.top);
        EXPECT_LT(rolling.bottom, full.bottom);
        int frames = 1;
        do
            ++frames;
        while (sliding->StepHideAnimation());
        EXPECT_EQ(frames, CQelSlidingToolboxWindow::kHideFrames);
        EXPECT_FALSE(IsWindowVisible(sliding->GetWindow()));
        // Hidden, it keeps its size for the next opening.
        RECT after{};
        ASSERT_TRUE(QelGetWindowScreenRect(sliding->GetWindow(), &after));
        EXPECT_EQ(after.bottom - after.top, full.bottom - full.top);
    }
    {
        // Started again: the stored placement.
        TabsFixture f;
        QelFrameFakes::RecordingWindow frame;
        CQelSlidingToolboxWindow* sliding = open(f, frame);
        ASSERT_NE(sliding, nullptr);
        const RECT r = sliding->GetRect();
        EXPECT_EQ(r.left, 20);
        EXPECT_EQ(r.right, 300);
        EXPECT_EQ(r.top, tabBottom);
        EXPECT_EQ(r.bottom - r.top, 70);
        EXPECT_TRUE(sliding->IsShown());
        // The controller hides it at once, without a roll-up.
        f.manager.tabs.RuzuSlidingToolbox(false);
        EXPECT_FALSE(sliding->IsAnimating());
        EXPECT_FALSE(IsWindowVisible(sliding->GetWindow()));
        // Docked again: the record says so.
        f.manager.RuzuBar(QEL_TOOLBOX_BAR_ID, true);
        EXPECT_EQ(f.manager.tabs.GetSlidingToolbox(), nullptr);
    }
    {
        // A docked toolbox's record is not applied: the window spans the
        // tab bar at the toolbox's full height.
        TabsFixture f;
        QelFrameFakes::RecordingWindow frame;
        CQelSlidingToolboxWindow* sliding = open(f, frame);
        ASSERT_NE(sliding, nullptr);
        EXPECT_EQ(sliding->GetRect().left, f.tabBar.GetBarRect().left);
        EXPECT_EQ(sliding->GetRect().right, f.tabBar.GetBarRect().right);
    }
    // Damaged records (a wrong length, an inverted rectangle, too short)
    // are refused.
    const LONG badLength[12] = {43, 0, 1, -1, -1, -1, -1, 20, 0, 300, 70, 1};
    const LONG inverted[12] = {44, 0, 1, -1, -1, -1, -1, 300, 0, 20, 70, 1};
    for (const auto* record : {badLength, inverted}) {
        {
            CQelRegistry registry((key + u"\\SlidingToolbox").c_str(), HKEY_CURRENT_USER);
            ASSERT_TRUE(registry.WriteBinaryValue(nullptr, u"Placement", record, sizeof badLength));
        }
        TabsFixture f;
        QelFrameFakes::RecordingWindow frame;
        CQelSlidingToolboxWindow* sliding = open(f, frame);
        ASSERT_NE(sliding, nullptr);
        EXPECT_EQ(sliding->GetRect().left, f.tabBar.GetBarRect().left);
        EXPECT_EQ(sliding->GetRect().right, f.tabBar.GetBarRect().right);
    }
    {
        CQelRegistry registry((key + u"\\SlidingToolbox").c_str(), HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteBinaryValue(nullptr, u"Placement", badLength, 8));
    }
    TabsFixture f;
    QelFrameFakes::RecordingWindow frame;
    CQelSlidingToolboxWindow* sliding = open(f, frame);
    ASSERT_NE(sliding, nullptr);
    EXPECT_EQ(sliding->GetRect().right, f.tabBar.GetBarRect().right);
}

} // namespace

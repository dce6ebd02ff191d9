// The on-screen show toolbar: its two layouts and their pictures, hit
// tests, hover and presses (disabled buttons on the end page, a press held
// until the release, a command that ends the show), showing and hiding, the
// pictures it paints, and the view's toolbar: where it stands on the page
// and what its buttons run.
#include "foundation/file/filenames.h"
#include "foundation/file/imagenames.h"
#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"
#include "platform/win/dc.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "ruzu/navigation/ruzudocumentbuilder.h"
#include "ruzu/view/ruzutoolbar.h"
#include "ruzu/view/ruzuview.h"
#include "ruzu/view/ruzuviewcontainer.h"
#include "ruzu/view/ruzuviewsite.h"
#include "tests/print/codedeck.h"
#include "tests/ruzu/ruzutestsupport.h"
#include "tests/support/tempfolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace RuzuToolbarTest {

using Stsa::CZorRuzuToolbarHost;
using Stsa::CZorSlideRuzuToolbar;

constexpr SIZE kButton{34, 34};

// The colour of picture index i's cell: highlighted or normal.
DWORD CellColour(int image, bool highlighted)
{
    return DWORD(image * 8) << 16 | (highlighted ? 0xC800 : 0x0000) | (highlighted ? 0 : 0xC8);
}

// An image strip of 25 pictures of the button size, each cell one colour.
std::string WriteStrip(const std::string& folder)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 50 * kButton.cx, kButton.cy);
    cairo_t* cr = cairo_create(surface);
    for (int cell = 0; cell < 50; ++cell) {
        const DWORD colour = CellColour(cell / 2, cell % 2 == 0);
        cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             (colour & 0xFF) / 255.0);
        cairo_rectangle(cr, cell * kButton.cx, 0, kButton.cx, kButton.cy);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    const std::string path = folder + "/strip.png";
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

struct QuietWindow final : IQelWindowProc
{
    LRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};

// A headless window, a strip picture and a site that records commands.
struct RuzuToolbar : ::testing::Test, Stsa::IZorRuzuViewToolBarSite
{
    RuzuToolbar()
    {
        strip = Wide(WriteStrip(folder));
        QelWindowCreate create;
        create.rect = RECT{0, 0, 1000, 800};
        create.proc = &proc;
        window = QelCreateWindow(create);
    }
    ~RuzuToolbar() override
    {
        if (window) DestroyWindow(window);
    }
    void OnToolbarCommand(const POINT&, int code) override { codes.push_back(code); }
    bool IsEndPage() override { return endPage; }

    void SetUpExpanded(CZorSlideRuzuToolbar& toolbar)
    {
        toolbar.Setup(window, strip.c_str(), Stsa::kRuzuToolbarExpanded, 25, POINT{10, 700}, kButton, this);
        toolbar.Ruzu(1);
    }
    // The centre of button i of a strip at (10, 700).
    static POINT Centre(int i) { return POINT{10 + i * 34 + 17, 717}; }

    QuietWindow proc;
    QelTest::TempFolder temp{"ruzutoolbar"};
    std::string folder = temp.Path();
    std::u16string strip;
    HWND window = nullptr;
    std::vector<int> codes;
    bool endPage = false;
};

TEST_F(RuzuToolbar, TheExpandedStripLeavesOutTwoCodesAndUsesItsPictures)
{
    CZorSlideRuzuToolbar toolbar;
    SetUpExpanded(toolbar);
    ASSERT_EQ(toolbar.GetButtonCount(), 23);
    RECT rect;
    toolbar.GetRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 782);
    EXPECT_EQ(rect.top, 700);
    EXPECT_EQ(rect.bottom, 734);
    std::vector<int> codes, images;
    for (const CZorSlideRuzuToolbar::Button& button : toolbar.GetButtons()) {
        codes.push_back(button.code);
        images.push_back(button.image);
        EXPECT_EQ(button.separator, button.code == -1);
    }
    EXPECT_EQ(codes, (std::vector<int>{0,  1,  2,  3,  4,  -1, 5,  6,  7,  -1, 8, 9,
                                       10, 11, 12, 13, 14, 15, 16, 17, -1, 20, 22}));
    EXPECT_EQ(images, (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8, 5,  10, 11,
                                        12, 13, 14, 15, 16, 17, 18, 19, 5, 23, 24}));

    CZorSlideRuzuToolbar collapsed;
    collapsed.Setup(window, strip.c_str(), Stsa::kRuzuToolbarCollapsed, 6, POINT{0, 0}, kButton, this);
    ASSERT_EQ(collapsed.GetButtonCount(), 6);
    EXPECT_EQ(collapsed.GetButtons()[5].image, 5);
    // A set-up leaves the strip hidden until it is shown.
    EXPECT_EQ(collapsed.IsShown(), 0);
}

TEST(RuzuToolbarTooltips, EveryButtonOfBothStripsHasItsOwnTooltipAndSeparatorsNone)
{
    std::set<std::u16string> texts;
    size_t buttons = 0;
    for (const auto& [codes, count] :
         {std::pair{Stsa::kRuzuToolbarExpanded, std::size(Stsa::kRuzuToolbarExpanded)},
          std::pair{Stsa::kRuzuToolbarCollapsed, std::size(Stsa::kRuzuToolbarCollapsed)}})
        for (size_t i = 0; i < count; ++i) {
            const char16_t* text = Stsa::RuzuToolbarTooltip(codes[i]);
            if (codes[i] == -1 || codes[i] == 18 || codes[i] == 19) {
                EXPECT_EQ(text, nullptr) << codes[i];
                continue;
            }
            ASSERT_NE(text, nullptr) << codes[i];
            EXPECT_NE(*text, u'\0') << codes[i];
            texts.insert(text);
            ++buttons;
        }
    // The collapsed strip's first five are the expanded strip's first five.
    EXPECT_EQ(texts.size(), buttons - 5);
    EXPECT_EQ(Stsa::RuzuToolbarTooltip(23), nullptr);
    EXPECT_EQ(Stsa::RuzuToolbarTooltip(-2), nullptr);
}

TEST_F(RuzuToolbar, HitTestsFindTheCellUnderThePoint)
{
    CZorSlideRuzuToolbar toolbar;
    SetUpExpanded(toolbar);
    const struct
    {
        POINT point;
        int index;
    } cases[] = {{{10, 700}, 0},  {{43, 733}, 0},   {{44, 700}, 1},  {{9, 710}, -1},
                 {{10, 734}, -1}, {{791, 710}, 22}, {{792, 710}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(toolbar.HitTest(c.point), c.index) << c.point.x << "," << c.point.y;

    // Without its pictures the strip is inert.
    CZorSlideRuzuToolbar blind;
    blind.Setup(window, u"/nowhere/strip.bmp", Stsa::kRuzuToolbarCollapsed, 6, POINT{10, 700}, kButton, this);
    blind.Ruzu(1);
    EXPECT_EQ(blind.HitTest(Centre(0)), -1);
    EXPECT_FALSE(blind.Press(Centre(0)));
    EXPECT_TRUE(codes.empty());
    // Without a window nothing is laid out.
    CZorSlideRuzuToolbar none;
    none.Setup(nullptr, strip.c_str(), Stsa::kRuzuToolbarCollapsed, 6, POINT{10, 700}, kButton, this);
    EXPECT_EQ(none.GetButtonCount(), 0);
}

TEST_F(RuzuToolbar, PressesSendCommandsAndAreHeldUntilTheRelease)
{
    CZorSlideRuzuToolbar toolbar;
    SetUpExpanded(toolbar);
    EXPECT_TRUE(toolbar.Press(Centre(4)));
    EXPECT_EQ(codes, std::vector<int>{4});
    EXPECT_EQ(toolbar.GetLastPoint().x, Centre(4).x);
    // Held: another press (a double click) sends nothing until the release.
    EXPECT_TRUE(toolbar.Press(Centre(1)));
    EXPECT_EQ(codes, std::vector<int>{4});
    toolbar.EndPress();
    // A separator sends its code, -1, which the view ignores.
    EXPECT_TRUE(toolbar.Press(Centre(5)));
    toolbar.EndPress();
    // Off the strip nothing is pressed.
    EXPECT_FALSE(toolbar.Press(POINT{500, 100}));
    EXPECT_EQ(codes, (std::vector<int>{4, -1}));

    // On the end page the pens and the spotlight neither light up nor send.
    endPage = true;
    EXPECT_TRUE(toolbar.TrackHover(Centre(6)));
    EXPECT_EQ(toolbar.GetHotButton(), 6);
    EXPECT_EQ(toolbar.GetButtons()[6].state, 0);
    EXPECT_TRUE(toolbar.Press(Centre(21)));
    toolbar.EndPress();
    EXPECT_EQ(codes, (std::vector<int>{4, -1}));
    // Other buttons still do.
    EXPECT_TRUE(toolbar.TrackHover(Centre(10)));
    EXPECT_EQ(toolbar.GetButtons()[10].state, 1);
    EXPECT_EQ(toolbar.GetButtons()[6].state, 0);
    EXPECT_TRUE(toolbar.Press(Centre(10)));
    EXPECT_EQ(codes, (std::vector<int>{4, -1, 8}));
}

TEST_F(RuzuToolbar, HideOnlyKeepsAHiddenStripHidden)
{
    CZorSlideRuzuToolbar toolbar;
    SetUpExpanded(toolbar);
    toolbar.TrackHover(Centre(0));
    EXPECT_EQ(toolbar.GetButtons()[0].state, 1);
    toolbar.SetHideOnly(1);
    toolbar.Ruzu(0);
    EXPECT_EQ(toolbar.IsShown(), 0);
    toolbar.Ruzu(1);
    EXPECT_EQ(toolbar.IsShown(), 0);
    // Hidden, it takes no pointer.
    EXPECT_FALSE(toolbar.Press(Centre(0)));
    toolbar.SetHideOnly(0);
    toolbar.Ruzu(1);
    EXPECT_EQ(toolbar.IsShown(), 1);
    EXPECT_EQ(toolbar.GetButtons()[0].state, 0);
    EXPECT_EQ(toolbar.GetHotButton(), -1);
}

TEST_F(RuzuToolbar, PaintsEachButtonsPictureInItsCell)
{
    CZorSlideRuzuToolbar toolbar;
    SetUpExpanded(toolbar);
    toolbar.TrackHover(Centre(1));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 800);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    HDC dc = QelCreateDeviceContext(cr, 1000, 800);
    const auto pixel = [&](const POINT& p) {
        cairo_surface_flush(surface);
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + p.y * cairo_image_surface_get_stride(surface);
        DWORD value;
        std::memcpy(&value, row + 4 * p.x, 4);
        return value & 0xFFFFFF;
    };
    // A paint rectangle left of the fourth cell draws the first three only.
    toolbar.Paint(dc, RECT{0, 0, 10 + 3 * 34 - 1, 800});
    EXPECT_EQ(pixel(Centre(0)), CellColour(0, false));
    EXPECT_EQ(pixel(Centre(1)), CellColour(1, true));
    EXPECT_EQ(pixel(Centre(3)), 0xFFFFFFu);
    toolbar.Paint(dc, RECT{0, 0, 1000, 800});
    EXPECT_EQ(pixel(Centre(22)), CellColour(24, false));
    EXPECT_EQ(pixel(Centre(21)), CellColour(23, false));
    EXPECT_EQ(pixel(Centre(10)), CellColour(10, false));
    EXPECT_EQ(pixel(POINT{Centre(22).x + 34, 717}), 0xFFFFFFu);
    QelDeleteDeviceContext(dc);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The view's site: records the show commands; one of them may end the show.
struct RecordingRunner final : Stsa::IZorRuzuViewSite
{
    int RunAction(ZorRuzuAction actionId, IQelParameterSet*) override
    {
        ids.push_back(actionId);
        if (onRun) onRun();
        return 1;
    }
    void OnViewClosing(Stsa::CZorRuzuRunRuzuView*) override {}
    int RuzuPopupMenu(int menuId, int kind, POINT) override
    {
        menus.push_back(menuId ? menuId : kind);
        return 1;
    }
    std::vector<UINT> ids;
    std::vector<int> menus;
    std::function<void()> onRun;
};

TEST_F(RuzuToolbar, TheViewsToolbarStandsOnThePageAndRunsItsCommands)
{
    RecordingRunner runner;
    CZorRuzuToolbarHost host(&runner, nullptr);
    // No page yet: nothing is laid out.
    host.Layout(window, RECT{});
    EXPECT_EQ(host.GetToolbar().GetButtonCount(), 0);
    host.Layout(window, RECT{100, 50, 900, 650});
    RECT rect;
    host.GetToolbar().GetRect(&rect);
    EXPECT_EQ(rect.left, 103);
    EXPECT_EQ(rect.bottom, 647);
    EXPECT_EQ(host.GetToolbar().GetButtonCount(), 6);
    EXPECT_EQ(host.GetToolbar().IsShown(), 1);

    // The menu buttons open the show's menu of their kind (pointer, slides,
    // the rest) and pause the show.
    const struct
    {
        int code;
        std::vector<UINT> ids;
        std::vector<int> menus;
    } cases[] = {{0, {34502}, {}}, {4, {34520}, {}},  {5, {34470}, {}},  {6, {34471}, {}},  {7, {34473}, {}},
                 {8, {34476}, {}}, {9, {34477}, {}},  {17, {34485}, {}}, {20, {34486}, {}}, {-1, {}, {}},
                 {18, {}, {}},     {1, {34503}, {5}}, {2, {34503}, {4}}, {3, {34503}, {3}}};
    for (const auto& c : cases) {
        runner.ids.clear();
        runner.menus.clear();
        host.OnToolbarCommand(POINT{}, c.code);
        EXPECT_EQ(runner.ids, c.ids) << c.code;
        EXPECT_EQ(runner.menus, c.menus) << c.code;
    }
    // Expanding and collapsing lay the strip out again where it stands.
    host.OnToolbarCommand(POINT{}, 21);
    EXPECT_TRUE(host.IsExpanded());
    EXPECT_EQ(host.GetToolbar().GetButtonCount(), 23);
    EXPECT_EQ(host.GetToolbar().IsShown(), 1);
    host.OnToolbarCommand(POINT{}, 22);
    EXPECT_EQ(host.GetToolbar().GetButtonCount(), 6);
    host.GetToolbar().GetRect(&rect);
    EXPECT_EQ(rect.left, 103);
    // A transition hides it, the click groups show it again.
    host.OnRuzuState(2);
    EXPECT_EQ(host.GetToolbar().IsShown(), 0);
    host.OnRuzuState(3);
    EXPECT_EQ(host.GetToolbar().IsShown(), 1);
}

TEST_F(RuzuToolbar, APressWhoseCommandEndsTheShowTouchesNothingAfterIt)
{
    // The step forward ends the show, and the view with its toolbar goes.
    RecordingRunner runner;
    auto host = std::make_unique<CZorRuzuToolbarHost>(&runner, nullptr);
    host->Layout(window, RECT{0, 0, 800, 600});
    // The host finds the program's pictures; give it this test's strip,
    // whose cells have known colours.
    host->GetToolbar().Setup(window, strip.c_str(), Stsa::kRuzuToolbarCollapsed, 6, POINT{10, 700}, kButton,
                             host.get());
    host->GetToolbar().Ruzu(1);
    runner.onRun = [&host] { host.reset(); };
    CZorSlideRuzuToolbar& toolbar = host->GetToolbar();
    EXPECT_TRUE(toolbar.Press(Centre(4)));
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(runner.ids, std::vector<UINT>{34520});
}

TEST_F(RuzuToolbar, TheShowViewGivesItsToolbarThePointerFirstAndPaintsIt)
{
    PrintTest::DocDeck deck(3);
    auto marker = std::make_shared<Stsa::CZorRuzuMarker>(nullptr);
    marker->StartRuzuList(Stsa::BuildRuzuDocuments({deck.document.get()}), 1);
    RecordingRunner site;
    Stsa::CZorRuzuViewContainer container;
    auto* view = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 1000, 1000}, marker, &site, 0, 0);
    ASSERT_NE(view, nullptr);
    view->Notify(3, nullptr);
    const HWND shown = view->GetWindow();
    const RECT page = view->GetPageRect();
    ASSERT_NE(view->GetToolbar(), nullptr);
    CZorSlideRuzuToolbar& toolbar = view->GetToolbar()->GetToolbar();
    RECT rect;
    toolbar.GetRect(&rect);
    EXPECT_EQ(rect.left, page.left + 3);
    EXPECT_EQ(rect.bottom, page.bottom - 3);
    EXPECT_EQ(toolbar.GetButtonCount(), 6);
    EXPECT_EQ(toolbar.IsShown(), 1);

    // The strip gets this test's pictures, whose cells have known colours.
    const POINT origin{rect.left, rect.top};
    toolbar.Setup(shown, strip.c_str(), Stsa::kRuzuToolbarCollapsed, 6, origin, kButton, view->GetToolbar());
    toolbar.Ruzu(1);
    SetFocus(shown);
    const auto click = [&](POINT p) {
        SendMessageW(shown, WM_LBUTTONDOWN, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
        SendMessageW(shown, WM_LBUTTONUP, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
    };
    // The back button steps back; its release is not a click on the page.
    click(POINT{origin.x + 17, origin.y + 17});
    EXPECT_EQ(site.ids, std::vector<UINT>{34502});
    click(POINT{500, 500});
    EXPECT_EQ(site.ids, (std::vector<UINT>{34502, 34501}));

    cairo_surface_t* picture = QelPaintWindowTo(shown);
    ASSERT_NE(picture, nullptr);
    const auto pixel = [&](int x, int y) {
        const unsigned char* row =
            cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        DWORD value;
        std::memcpy(&value, row + 4 * x, 4);
        return value & 0xFFFFFF;
    };
    // The buttons lie over the page, none lit since the pointer left them.
    EXPECT_EQ(pixel(origin.x + 17, origin.y + 17), CellColour(0, false));
    EXPECT_EQ(pixel(origin.x + 5 * 34 + 17, origin.y + 17), CellColour(5, false));
    QelFreeWindowPicture(picture);
    container.RemoveViewsOfRuzu(marker.get(), nullptr);
}

TEST_F(RuzuToolbar, TheProgramsOwnPicturesAreFoundAndPainted)
{
    // Both strips come with the program: two cells of the button size for
    // each picture the layout uses.
    const struct
    {
        CQelStringW name;
        int pictures;
    } strips[] = {{GetRuzuToolbarCloseImageName(), 6}, {GetRuzuToolbarOpenImageName(), 25}};
    for (const auto& s : strips) {
        CQelStringW path;
        GetLocalizedIconPath(s.name, path);
        HBITMAP picture = HLoadBitmapFromFile(path.GetString());
        ASSERT_NE(picture, nullptr) << QelUtf16ToUtf8(path.GetString());
        SIZE size{};
        EXPECT_TRUE(QelGetBitmapSize(picture, &size));
        EXPECT_EQ(size.cx, 2 * s.pictures * kButton.cx);
        EXPECT_EQ(size.cy, kButton.cy);
        QelDeleteBitmap(picture);
    }

    // The view's toolbar paints them over the page: every button drawn, the
    // page showing through the cells' corners, the button under the pointer
    // lit and no other.
    RecordingRunner runner;
    CZorRuzuToolbarHost host(&runner, nullptr);
    host.Layout(window, RECT{0, 0, 1000, 800});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 800);
    cairo_t* cr = cairo_create(surface);
    HDC dc = QelCreateDeviceContext(cr, 1000, 800);
    const auto paint = [&] {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        host.Paint(dc, RECT{0, 0, 1000, 800});
        cairo_surface_flush(surface);
    };
    const auto pixel = [&](int x, int y) {
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        DWORD value;
        std::memcpy(&value, row + 4 * x, 4);
        return value & 0xFFFFFF;
    };
    // Button i's cell starts at (3 + 34 i, 763); a point of its plate clear
    // of the symbol.
    const auto plate = [&](int i) { return pixel(3 + 34 * i + 5, 763 + 17); };
    paint();
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(pixel(3 + 34 * i + 17, 763 + 17), 0xFFFFFFu) << i;
        EXPECT_EQ(pixel(3 + 34 * i, 763), 0xFFFFFFu) << i;
        EXPECT_EQ(plate(i), plate(0)) << i;
    }
    EXPECT_TRUE(host.OnMove(POINT{3 + 34 + 17, 763 + 17}));
    paint();
    EXPECT_NE(plate(1), plate(0));
    EXPECT_EQ(plate(2), plate(0));
    EXPECT_FALSE(host.OnMove(POINT{500, 100}));
    paint();
    EXPECT_EQ(plate(1), plate(0));

    // The last button expands the strip, whose pictures are found as well.
    EXPECT_TRUE(host.OnPress(POINT{3 + 5 * 34 + 17, 763 + 17}));
    EXPECT_TRUE(host.OnRelease());
    ASSERT_TRUE(host.IsExpanded());
    paint();
    EXPECT_NE(pixel(3 + 22 * 34 + 17, 763 + 17), 0xFFFFFFu);
    EXPECT_EQ(pixel(3 + 23 * 34 + 17, 763 + 17), 0xFFFFFFu);
    QelDeleteDeviceContext(dc);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(RuzuToolbarHost, TheEndPageIsAPageWithoutSlide)
{
    RuzuTest::SlideSet slides(1);
    Stsa::CZorRuzuMarker marker(nullptr);
    marker.StartDocument(slides.Document(), Stsa::RuzuRunOptions{0, 0, 1});
    CZorRuzuToolbarHost host(nullptr, &marker);
    EXPECT_FALSE(host.IsEndPage());
    marker.GoNext();
    EXPECT_TRUE(host.IsEndPage());
    CZorRuzuToolbarHost alone(nullptr, nullptr);
    EXPECT_FALSE(alone.IsEndPage());
}

} // namespace RuzuToolbarTest

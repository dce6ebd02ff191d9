// The viewer's roads in one process without a display: the main frame with
// its template and show host, the shell command's expansion, the open,
// run-shows and print commands, document templates and saving.
#include "apptestsupport.h"

#include "app/commandline/shellcommand.h"
#include "app/files/docload.h"
#include "app/files/doctemplate.h"
#include "app/program/appcontext.h"
#include "app/program/engine.h"
#include "app/program/viewerapp.h"
#include "app/settings/global.h"
#include "app/window/framecmduictx.h"
#include "app/window/viewerbars.h"
#include "app/window/viewerframe.h"
#include "commands/action.h"
#include "commands/actionmanager.h"
#include "commands/frameuimanager.h"
#include "commands/ruzuactionids.h"
#include "commands/viewerhost.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/chart.h"
#include "editing/marker/marker.h"
#include "editing/shapes/contentscursormanager.h"
#include "editing/shapes/markertableactor.h"
#include "editing/undo/undomanager.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/izorprintproperty.h"
#include "foundation/params/qelparameterset.h"
#include "frame/bars/toolbar.h"
#include "frame/core/registeredmessages.h"
#include "frame/manager/framewindowlist.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/panes/status/zoompane.h"
#include "ooxml/ooxmlpackage.h"
#include "platform/base/convert.h"
#include "platform/print/printdc.h"
#include "platform/registry/registry.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "print/core/printercache.h"
#include "ruzu/view/frameruzumanager.h"
#include "shape/editor/editorengine.h"
#include "shape/table/tableengine.h"
#include "tests/support/chartpluginstub.h"
#include "tests/support/fixturedecks.h"
#include "tests/support/messageboxes.h"
#include "tests/support/textpatterns.h"

#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <map>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ViewerTest {

const std::string kSamples = QEL_SAMPLES_DIR;

std::u16string W(const std::string& text)
{
    return QelUtf8ToUtf16(text);
}

class Viewer : public StartedViewer
{
protected:
    void SetUp() override
    {
        StartedViewer::SetUp();
        frame = GetMainFrame();
        ASSERT_NE(frame, nullptr);
    }
    // A key as the window layer delivers it: through the frame's filter.
    void Press(int key)
    {
        MSG msg;
        msg.hwnd = frame->GetHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = WPARAM(key);
        if (!app->PreTranslateMessage(&msg)) DispatchMessageW(&msg);
    }

    CZorViewerFrame* frame = nullptr;
};

TEST_F(Viewer, ShowsTheFirstSlideFittedAndStepsWithTheShowKeys)
{
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(kSamples + "/welcome.pptx")), 1);
    ASSERT_NE(frame->GetShownDocument(), nullptr);
    EXPECT_TRUE(IsWindowVisible(frame->GetHwnd()));
    EXPECT_EQ(frame->GetSlideCount(), 6);
    // The template holds the first document; the caption names it.
    IZorDocument* current = frame->GetCurrentDocument();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetDocument(), frame->GetShownDocument());
    EXPECT_EQ(QelGetWindowText(frame->GetHwnd()), u"welcome.pptx - Pellimore Viewer");

    // A 4:3 slide in a 900 x 500 client area: the slide area between the
    // toolbar and the status bar, the slide as high as it, centred across.
    ASSERT_TRUE(QelSetClientSize(frame->GetHwnd(), 900, 500));
    const std::string picture = folder + "/window.png";
    ASSERT_TRUE(QelSnapshotWindow(frame->GetHwnd(), picture.c_str()));
    const RECT slide = frame->GetSlideRect();
    const RECT view = frame->GetViewArea();
    // The menu bar, then the toolbar, fill the top dock site.
    CQelFrameBarManager* bars = frame->GetBarManager();
    const RECT menuBar = bars->GetOrCreateBar(kViewerMenuBarId)->GetBarRect();
    const RECT toolbar = bars->GetOrCreateBar(kViewerToolbarId)->GetBarRect();
    RECT top{};
    ASSERT_TRUE(bars->GetDockSiteRect(1, &top));
    EXPECT_EQ(menuBar.top, 0);
    EXPECT_EQ(menuBar.right, 900);
    EXPECT_LE(menuBar.bottom, toolbar.top);
    EXPECT_GE(top.bottom, toolbar.bottom);
    EXPECT_EQ(view.top, top.bottom);
    EXPECT_EQ(view.bottom, 500 - CQelStatusBar::GetBarHeight());
    const int area = int(view.bottom - view.top);
    EXPECT_EQ(slide.top, view.top);
    EXPECT_EQ(slide.bottom - slide.top, area);
    EXPECT_NEAR(double(slide.right - slide.left), area * 4.0 / 3, 1.0);
    EXPECT_NEAR(double(slide.left), (900 - (slide.right - slide.left)) / 2.0, 0.5);

    Press(VK_NEXT);
    EXPECT_EQ(frame->GetCurrentSlide(), 1);
    Press(VK_SPACE);
    EXPECT_EQ(frame->GetCurrentSlide(), 2);
    Press(VK_END);
    EXPECT_EQ(frame->GetCurrentSlide(), 5);
    Press(VK_RIGHT); // past the last slide: stays
    EXPECT_EQ(frame->GetCurrentSlide(), 5);
    Press(VK_HOME);
    EXPECT_EQ(frame->GetCurrentSlide(), 0);
    Press(VK_PRIOR);
    EXPECT_EQ(frame->GetCurrentSlide(), 0);
    ASSERT_TRUE(QelSnapshotWindow(frame->GetHwnd(), picture.c_str()));

    // Ending the show closes the frame through the close protocol; the frame
    // goes at the next idle time, and its end ends the message loop.
    const HWND window = frame->GetHwnd();
    Press(VK_OEM_MINUS);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_FALSE(IsWindow(window));
    app->OnIdle(0);
    EXPECT_EQ(GetMainFrame(), nullptr);
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

namespace {

// A chart plug-in standing in for an installed chart module while a test
// asks for one: it records the view it is given and the window it lives in.
struct ChartModuleStandIn final : TestSupport::ChartPluginStub, IQelChartPluginFactory
{
    HWND GetWindow() override { return window; }
    void SetParentWindow(HWND w) override { parent = w; }
    int Load(const std::vector<BYTE>&) override { return 1; }
    int Save(std::vector<BYTE>&) override { return 1; }
    void AfterAttach() override { ++attached; }
    void AttachWindow(HWND w) override { window = w; }
    // One object for the test's one chart; none at other times.
    IQelChartPlugin* CreatePlugin() override { return active && !made ? (made = true, this) : nullptr; }
    void ReleasePlugin(IQelChartPlugin*) override { made = false; }

    bool active = false, made = false;
    HWND parent = nullptr, window = nullptr;
    int attached = 0;
};
ChartModuleStandIn g_chartModule;

IQelChartPluginFactory* ChartModuleProxy()
{
    return &g_chartModule;
}

} // namespace

// Fidelity's fourth slide in the main window, and the client point of a
// point of it in slide units (a slide of 12192000 x 6858000).
class ViewerObjects : public Viewer
{
protected:
    void SetUp() override
    {
        Viewer::SetUp();
        HMODULE module = QelRegisterModule(u"QelChartPlugin.vplg");
        QelRegisterModuleProc(module, kChartPluginProxyExport, reinterpret_cast<FARPROC>(&ChartModuleProxy));
        g_chartModule = ChartModuleStandIn();
    }
    void TearDown() override
    {
        g_chartModule.active = false;
        Viewer::TearDown();
    }
    void ShowObjects()
    {
        CZorViewerShellCommand shell;
        ASSERT_EQ(OpenInWindow(shell, W(kSamples + "/fidelity.pptx")), 1);
        ASSERT_TRUE(QelSetClientSize(frame->GetHwnd(), 1000, 640));
        Press(VK_END);
        ASSERT_EQ(frame->GetCurrentSlide(), 3);
        ASSERT_TRUE(QelSnapshotWindow(frame->GetHwnd(), (folder + "/objects.png").c_str()));
        slide = frame->GetSlideRect();
        scale = double(slide.right - slide.left) / 12192000.0;
    }
    LPARAM At(double x, double y) const
    {
        return MAKELPARAM(WORD(slide.left + LONG(x * scale)), WORD(slide.top + LONG(y * scale)));
    }

    RECT slide{};
    double scale = 0;
};

// A double click on the chart of the slide shown opens the chart's window of
// its module over the chart in the main window.
TEST_F(ViewerObjects, ADoubleClickOnTheChartOpensItsWindowOverIt)
{
    g_chartModule.active = true;
    ShowObjects();
    // The chart stands at (6705600, 1828800), 4572000 x 2743200.
    SendMessageW(frame->GetHwnd(), WM_LBUTTONDBLCLK, 0, At(8991600, 3200400));
    HWND chartWindow = FindWindowW(u"VcfiWndClass", nullptr);
    ASSERT_NE(chartWindow, nullptr);
    EXPECT_EQ(g_chartModule.window, chartWindow);
    EXPECT_EQ(g_chartModule.parent, frame->GetHwnd());
    EXPECT_EQ(g_chartModule.attached, 1);
    EXPECT_TRUE(IsWindowVisible(chartWindow));
    RECT view{}, placed{};
    ASSERT_TRUE(QelGetWindowScreenRect(frame->GetHwnd(), &view));
    ASSERT_TRUE(QelGetWindowScreenRect(chartWindow, &placed));
    EXPECT_NEAR(double(placed.left - view.left), slide.left + 6705600 * scale, 1.0);
    EXPECT_NEAR(double(placed.top - view.top), slide.top + 1828800 * scale, 1.0);
    EXPECT_NEAR(double(placed.right - placed.left), 4572000 * scale, 1.0);
    EXPECT_NEAR(double(placed.bottom - placed.top), 2743200 * scale, 1.0);
    // A second double click shows the same window.
    SendMessageW(frame->GetHwnd(), WM_LBUTTONDBLCLK, 0, At(8991600, 3200400));
    EXPECT_EQ(g_chartModule.attached, 1);
}

// Without a chart module the double click on the chart says so, as the one
// on the embedded object whose program is missing does.
TEST_F(ViewerObjects, WithoutTheirProgramsTheObjectsSaySo)
{
    ShowObjects();
    SendMessageW(frame->GetHwnd(), WM_LBUTTONDBLCLK, 0, At(8991600, 3200400));
    EXPECT_EQ(FindWindowW(u"VcfiWndClass", nullptr), nullptr);
    SendMessageW(frame->GetHwnd(), WM_LBUTTONDBLCLK, 0, At(2057400, 2971800));
    bool chart = false, object = false;
    for (const std::string& text : QelHeadlessMessageBoxTexts()) {
        chart = chart || text.find("This chart cannot be edited") != std::string::npos;
        object = object || text.find("This object cannot be opened") != std::string::npos;
    }
    EXPECT_TRUE(chart);
    EXPECT_TRUE(object);
}

TEST_F(Viewer, StatusBarShowsTheSlideNumberAndZooms)
{
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(kSamples + "/welcome.pptx")), 1);
    ASSERT_TRUE(QelSetClientSize(frame->GetHwnd(), 900, 500));
    ASSERT_TRUE(QelSnapshotWindow(frame->GetHwnd(), (folder + "/status.png").c_str()));
    CQelStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetItemRect().bottom, 500);
    EXPECT_EQ(std::u16string(bar->GetPaneText(kStatusSlidePane)), u"Slide 1 of 6");
    Press(VK_NEXT);
    EXPECT_EQ(std::u16string(bar->GetPaneText(kStatusSlidePane)), u"Slide 2 of 6");

    // Fitted: the pane shows the fitted zoom.
    const RECT fitted = frame->GetSlideRect();
    EXPECT_EQ(frame->GetZoom(), 0);
    EXPECT_EQ(bar->GetPaneZoom(kStatusZoomPane), frame->GetShownZoom());
    const RECT view = frame->GetViewArea();
    EXPECT_NEAR(frame->GetShownZoom(), 100.0 * (view.bottom - view.top) / 720, 1.0);

    // The zoom-in button: the next step up, applied to the slide at once.
    CQelStatusBarPane* pane = bar->FindPane(kStatusZoomPane);
    ASSERT_NE(pane, nullptr);
    auto* zoom = dynamic_cast<CQelStatusZoomPane*>(pane->Control());
    ASSERT_NE(zoom, nullptr);
    const int before = frame->GetShownZoom();
    const RECT in = zoom->GetZoomInRect();
    const LPARAM at = MAKELPARAM(WORD(in.left + 5), WORD(in.top + 5));
    QelSetKeyState(VK_LBUTTON, true);
    SendMessageW(frame->GetHwnd(), WM_LBUTTONDOWN, 1, at);
    QelSetKeyState(VK_LBUTTON, false);
    SendMessageW(frame->GetHwnd(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(frame->GetZoom(), (before / 5 + 1) * 5);
    EXPECT_EQ(bar->GetPaneZoom(kStatusZoomPane), frame->GetZoom());
    ASSERT_TRUE(QelSnapshotWindow(frame->GetHwnd(), (folder + "/status.png").c_str()));
    EXPECT_GT(frame->GetSlideRect().right - frame->GetSlideRect().left, fitted.right - fitted.left);

    // Typing 250 into the edit box and Enter; a number past the maximum is
    // not applied.
    const RECT edit = zoom->GetEditRect();
    const LPARAM inEdit = MAKELPARAM(WORD(edit.left + 5), WORD(edit.top + 5));
    auto type = [&](std::initializer_list<int> keys) {
        SendMessageW(frame->GetHwnd(), WM_MOUSEMOVE, 0, inEdit);
        SendMessageW(frame->GetHwnd(), WM_LBUTTONDOWN, 1, inEdit);
        SendMessageW(frame->GetHwnd(), WM_LBUTTONUP, 0, inEdit);
        EXPECT_TRUE(bar->HasPaneFocus());
        for (int key : keys)
            Press(key);
    };
    type({'2', '5', '0', VK_RETURN});
    EXPECT_EQ(frame->GetZoom(), 250);
    EXPECT_EQ(std::u16string(zoom->GetText()), u"250%");
    EXPECT_FALSE(bar->HasPaneFocus());
    // The slide is larger than the area: the scroll bars show and the wheel
    // scrolls it.
    ASSERT_TRUE(QelSnapshotWindow(frame->GetHwnd(), (folder + "/status.png").c_str()));
    EXPECT_TRUE(frame->GetScroller().HasHorizontalBar());
    EXPECT_TRUE(frame->GetScroller().HasVerticalBar());
    const LONG top = frame->GetSlideRect().top;
    SendMessageW(frame->GetHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))), MAKELPARAM(100, 100));
    ASSERT_TRUE(QelSnapshotWindow(frame->GetHwnd(), (folder + "/status.png").c_str()));
    EXPECT_LT(frame->GetSlideRect().top, top);
    type({'1', '0', '0', '0', VK_RETURN});
    EXPECT_EQ(frame->GetZoom(), 250);
    EXPECT_EQ(std::u16string(zoom->GetText()), u"250%");
    // While typing, the show keys stay with the pane.
    type({VK_NEXT});
    EXPECT_EQ(frame->GetCurrentSlide(), 1);
    Press(VK_ESCAPE);

    // The quick button fits the slide again.
    const RECT quick = zoom->GetQuickRect();
    const LPARAM onQuick = MAKELPARAM(WORD(quick.left + 5), WORD(quick.top + 5));
    SendMessageW(frame->GetHwnd(), WM_LBUTTONDOWN, 1, onQuick);
    SendMessageW(frame->GetHwnd(), WM_LBUTTONUP, 0, onQuick);
    EXPECT_EQ(frame->GetZoom(), 0);
    // The box names the fit instead of its percentage.
    EXPECT_EQ(std::u16string(zoom->GetText()), u"Fit");
    // The slider pop-up's fit button shows the framework's fit picture
    // before its text.
    ASSERT_NE(zoom->GetPopup(), nullptr);
    const std::vector<CQelZoomSliderWnd::Button> items = zoom->GetPopup()->GetItemButtons();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, u"Fit");
    SIZE picture{};
    ASSERT_NE(items[0].image, nullptr);
    EXPECT_TRUE(QelGetBitmapSize(items[0].image, &picture) && picture.cx == 16 && picture.cy == 16);
    ASSERT_TRUE(QelSnapshotWindow(frame->GetHwnd(), (folder + "/status.png").c_str()));
    EXPECT_EQ(frame->GetSlideRect().right - frame->GetSlideRect().left, fitted.right - fitted.left);
    EXPECT_EQ(frame->GetSlideRect().top, fitted.top);
    EXPECT_FALSE(frame->GetScroller().HasHorizontalBar() || frame->GetScroller().HasVerticalBar());
}

// Maximised, the frame's status bar has no size grip: the panes reach the
// corner and a press there sizes nothing; put back, the grip returns. The
// bar keeps its panes' visibility under the frame's current toolbar set.
TEST_F(Viewer, TheStatusBarDropsItsGripWhenMaximisedAndKeepsItsPanesPerToolbarSet)
{
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(kSamples + "/welcome.pptx")), 1);
    const HWND hwnd = frame->GetHwnd();
    ASSERT_TRUE(QelSetClientSize(hwnd, 900, 500));
    CQelStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    const RECT grip = bar->GetGripRect();
    const LPARAM onGrip = MAKELPARAM(WORD(grip.left + 3), WORD(grip.top + 3));
    auto zoomRight = [&] { return bar->FindPane(kStatusZoomPane)->GetItemRect().right; };
    auto pressSizes = [&] {
        QelSetWindowCursor(hwnd, QelStandardCursor(QEL_IDC_ARROW));
        SendMessageW(hwnd, WM_LBUTTONDOWN, 1, onGrip);
        SendMessageW(hwnd, WM_LBUTTONUP, 0, onGrip);
        return QelGetWindowCursor(hwnd) == QelStandardCursor(QEL_IDC_SIZENWSE);
    };
    const LONG restoredRight = zoomRight();
    EXPECT_TRUE(pressSizes());

    // The window system maximises the window and says so with a size
    // message of that kind.
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(hwnd));
    SendMessageW(hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(900, 500));
    EXPECT_GT(zoomRight(), restoredRight);
    EXPECT_FALSE(pressSizes());
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(hwnd));
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(900, 500));
    EXPECT_EQ(zoomRight(), restoredRight);
    EXPECT_TRUE(pressSizes());

    // A pane hidden from the menu is stored under the current set's key.
    ASSERT_NE(frame->GetBarManager()->GetCurrentToolbarSet(), nullptr);
    const std::u16string set = frame->GetBarManager()->GetCurrentToolbarSet()->name;
    EXPECT_EQ(set, kViewerToolbarSetName);
    EXPECT_TRUE(bar->OnPaneMenuCommand(CQelStatusBar::kPaneMenuFirst + 1));
    bar->SaveState(true);
    CQelRegistry stored((frame->GetRegistryRoot() + u"\\" + set + u"\\StatusBar").c_str(), HKEY_CURRENT_USER);
    DWORD visible = 7;
    EXPECT_TRUE(stored.GetDwordValue(nullptr, u"PaneVisible_FAA", &visible));
    EXPECT_EQ(visible, 0u);
    CQelRegistry shared((frame->GetRegistryRoot() + u"\\DefaultSet\\StatusBar").c_str(), HKEY_CURRENT_USER);
    EXPECT_FALSE(shared.GetDwordValue(nullptr, u"PaneVisible_FAA", &visible));
    EXPECT_TRUE(bar->OnPaneMenuCommand(CQelStatusBar::kPaneMenuFirst + 1));
}

TEST_F(Viewer, LongOperationsReportThroughTheStatusBar)
{
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(kSamples + "/welcome.pptx")), 1);
    CQelStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    // The opening is over: no progress stays on the bar.
    EXPECT_FALSE(bar->IsProgressVisible());
    CZorFrameAppDemon* site = GetViewerAppContext().GetSite();
    ASSERT_NE(site, nullptr);
    ProgressSink* sink = site->GetProgress();
    ASSERT_NE(sink, nullptr);
    sink->SetProgress(40, 100, u"Opening");
    EXPECT_TRUE(bar->IsProgressVisible());
    EXPECT_GT(bar->GetProgressPos(), 0);
    sink->SetProgress(100, 100, nullptr);
    EXPECT_FALSE(bar->IsProgressVisible());
}

TEST_F(Viewer, ListsSkipFilesThatCannotBeOpenedUnlessTheyPlayAutomatically)
{
    const std::string list = folder + "/decks.txt";
    const std::string missing = folder + "/missing.pptx";
    const std::string notDeck = folder + "/notes.pptx";
    WriteText(notDeck, "just text");
    WriteText(list,
              kSamples + "/welcome.pptx\n" + missing + "\n" + notDeck + "\n" + kSamples + "/text.pptx\n");
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(list)), 1);
    auto* host = frame->GetRuzuHost();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->GetDocuments().size(), 2u);
    EXPECT_EQ(host->GetDocuments()[1]->GetName(), CQelStringW(u"text.pptx"));

    // Played automatically, the failing file stops the whole run.
    CZorViewerShellCommand autoPlay;
    EXPECT_EQ(autoPlay.OpenPaths(W(list), 1), 0);
    // A list of files that all fail opens nothing.
    WriteText(list, missing + "\n");
    EXPECT_EQ(shell.OpenPaths(W(list), 0), 0);
}

// While it lives, the calling thread has no rights past a file's mode, as a
// user's program has none: root (which enters and reads every folder) works
// without the two capabilities that pass over a folder's mode.
class WithoutRightsPastModes
{
public:
    WithoutRightsPastModes()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        m_dropped = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutRightsPastModes()
    {
        if (m_dropped) syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutRightsPastModes(const WithoutRightsPastModes&) = delete;
    WithoutRightsPastModes& operator=(const WithoutRightsPastModes&) = delete;
    bool Holds() const { return geteuid() != 0 || m_dropped; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

// What an argument names is opened by what it holds, and one that names
// nothing says why: a missing file that it does not exist, a folder without
// decks, a pattern that matches none, a folder that cannot be entered the
// system's reason (not that it holds nothing).
TEST_F(Viewer, ArgumentsOpenByWhatTheyHoldOrSayWhyNot)
{
    std::filesystem::copy_file(kSamples + "/welcome.pptx", folder + "/welcome.bin");
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(folder + "/welcome.bin")), 1);
    ASSERT_NE(frame->GetShownDocument(), nullptr);
    EXPECT_EQ(frame->GetShownDocument()->GetSlideCount(), 6u);
    std::filesystem::create_directories(folder + "/empty");
    const struct
    {
        std::string argument;
        int autoPlay;
        std::string said;
    } cases[] = {
        {folder + "/missing.pptx", 1,
         "The file " + folder + "/missing.pptx cannot be opened: it does not exist."},
        {folder + "/missing", 0, "The file " + folder + "/missing cannot be opened: it does not exist."},
        {folder + "/empty", 0, "The folder " + folder + "/empty holds no presentation this program reads."},
        {folder + "/empty/*.pptx", 1,
         "No presentation this program reads matches " + folder + "/empty/*.pptx."},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(shell.OpenPaths(W(c.argument), c.autoPlay), 0) << c.argument;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(c.said), std::string::npos) << told;
        EXPECT_EQ(QelTest::CountMessageBoxes(told), 1) << told;
    }

    // A folder of decks without the right to enter or read it.
    const std::string locked = folder + "/locked";
    std::filesystem::create_directories(locked);
    std::filesystem::copy_file(kSamples + "/welcome.pptx", locked + "/a.pptx");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    {
        const WithoutRightsPastModes user;
        ASSERT_TRUE(user.Holds());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(shell.ExpandArgument(W(locked)));
        EXPECT_EQ(shell.OpenPaths(W(locked), 0), 0);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(locked + " cannot be read: Permission denied."), std::string::npos) << told;
        EXPECT_EQ(told.find("holds no presentation"), std::string::npos) << told;
        EXPECT_EQ(QelTest::CountMessageBoxes(told), 2) << told;
    }
    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
}

// A frame that holds several decks shows any of them (the Window menu's
// entries, the end of a show on another deck): that deck becomes the
// frame's document, which its commands print and show.
TEST_F(Viewer, TheFrameShowsAnyOfItsDecksAsItsDocument)
{
    CZorViewerShellCommand shell;
    WriteText(folder + "/two.txt", kSamples + "/welcome.pptx\n" + kSamples + "/themes.pptx\n");
    ASSERT_EQ(OpenInWindow(shell, W(folder + "/two.txt")), 1);
    CZorDocument* second = frame->GetKeptDocument(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(frame->GetKeptDocument(2), nullptr);
    ASSERT_TRUE(frame->ShowKeptDocument(second));
    EXPECT_EQ(frame->GetShownDocument(), second);
    EXPECT_EQ(frame->GetCurrentDocument()->GetDocument(), second);
    EXPECT_EQ(frame->GetCurrentSlide(), 0);
    // The Window menu lists each deck as the window is captioned showing it.
    const std::vector<QelWindowListItem> listed = frame->GetViewerWindowList();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].caption, u"welcome.pptx - Pellimore Viewer");
    EXPECT_EQ(listed[1].caption, u"themes.pptx - Pellimore Viewer");
    // A deck the frame does not hold is not shown.
    CZorDocumentPtr other = LoadDocumentForPreview(W(kSamples + "/text.pptx").c_str());
    ASSERT_TRUE(other);
    EXPECT_FALSE(frame->ShowKeptDocument(other.get()));
    EXPECT_EQ(frame->GetShownDocument(), second);
}

TEST_F(Viewer, TheOpenCommandPlaysTheChosenFilesAsTheCommandLineDoes)
{
    // The menu's and the toolbar's "Open...": once the dialog has put the
    // chosen files in the set, the command plays them full screen, the
    // window on the first behind the show.
    IQelActionManager* manager = GetAppActionManager();
    ASSERT_NE(manager, nullptr);
    const QelCommandRecord record{kCmdOpenDocumentViewer, frame->GetActiveMarker()};
    IQelAction* action = manager->GetAction(&record);
    ASSERT_NE(action, nullptr);
    CQelParameterSet set;
    set.Attach(CreateParameterSet(action->GetParameterSetId()));
    ASSERT_TRUE(set);
    CQelParameterArrayPtr paths;
    ASSERT_TRUE(ParamCreateArray(set, ZorOpenDocumentsKey::Paths, 2, paths) && paths);
    EXPECT_TRUE(ParamArraySetString(paths, 0, W(kSamples + "/text.pptx").c_str()));
    EXPECT_TRUE(ParamArraySetString(paths, 1, W(kSamples + "/welcome.pptx").c_str()));
    EXPECT_EQ(action->Execute(set.Get()), 1);
    auto* host = frame->GetRuzuHost();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host->GetActiveViewWindow(), nullptr);
    ASSERT_NE(host->GetRuzuMarker(), nullptr);
    EXPECT_EQ(host->GetRuzuMarker()->GetDocumentCount(), 2);
    EndShow();
    // Nothing chosen opens nothing.
    CQelParameterSet none;
    none.Attach(CreateParameterSet(action->GetParameterSetId()));
    EXPECT_EQ(action->Execute(none.Get()), 0);
    manager->ReleaseAction(action);
    ASSERT_EQ(host->GetDocuments().size(), 2u);
    EXPECT_EQ(host->GetDocuments()[0]->GetName(), CQelStringW(u"text.pptx"));
    EXPECT_EQ(host->GetDocuments()[1]->GetName(), CQelStringW(u"welcome.pptx"));
    ASSERT_NE(frame->GetShownDocument(), nullptr);
    EXPECT_EQ(frame->GetCurrentDocument()->GetDocument(), host->GetDocuments()[0]);
}

// Every file named on the command line is tried in order: one that cannot
// be opened (the first here) is named in its message, and the others play
// full screen one after the other, with the window on the first that
// opened behind the show.
TEST_F(Viewer, EveryFileNamedPlaysInOrderWithTheWindowBehind)
{
    const std::string broken = folder + "/broken.pptx";
    WriteText(broken, "PK\x03\x04 not a whole package");
    CZorViewerShellCommand shell;
    testing::internal::CaptureStderr();
    ASSERT_EQ(shell.OpenPaths(std::vector<std::u16string>{W(broken), W(kSamples + "/welcome.pptx"),
                                                          W(kSamples + "/text.pptx")},
                              0),
              1);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(QelTest::CountMessageBoxes(told), 1) << told;
    EXPECT_NE(told.find(broken), std::string::npos) << told;
    auto* host = frame->GetRuzuHost();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->GetDocuments().size(), 2u);
    EXPECT_EQ(host->GetDocuments()[0]->GetName(), CQelStringW(u"welcome.pptx"));
    EXPECT_EQ(host->GetDocuments()[1]->GetName(), CQelStringW(u"text.pptx"));
    // The show runs over both decks, full screen on the monitor.
    const HWND show = host->GetActiveViewWindow();
    ASSERT_NE(show, nullptr);
    ASSERT_NE(host->GetRuzuMarker(), nullptr);
    EXPECT_EQ(host->GetRuzuMarker()->GetDocumentCount(), 2);
    RECT placed{};
    ASSERT_TRUE(QelGetWindowScreenRect(show, &placed));
    EXPECT_EQ(placed.right - placed.left, 1024);
    EXPECT_EQ(placed.bottom - placed.top, 768);
    // Behind it the window shows the first deck that opened, which is the
    // template's document too.
    EXPECT_TRUE(IsWindowVisible(frame->GetHwnd()));
    EXPECT_EQ(frame->GetShownDocument(), host->GetDocuments()[0]);
    ASSERT_NE(frame->GetCurrentDocument(), nullptr);
    EXPECT_EQ(frame->GetCurrentDocument()->GetDocument(), host->GetDocuments()[0]);
    EndShow();
    EXPECT_EQ(host->GetActiveViewWindow(), nullptr);
    EXPECT_EQ(frame->GetShownDocument(), host->GetDocuments()[0]);
}

// The run-shows command takes the set the shell makes: the open-documents
// set nested under 0x7000, the automatic play under 0x7001. A set without
// the nested set, a flat list of paths, or an empty one opens nothing.
TEST_F(Viewer, TheRunShowsCommandTakesTheNestedSetOfPaths)
{
    IQelActionManager* manager = GetAppActionManager();
    const QelCommandRecord record{kCmdRunShowsViewer, frame->GetActiveMarker()};
    IQelAction* action = manager->GetAction(&record);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetParameterSetId(), ZorViewerSetId::RunShows);
    auto paths = [&](const CQelParameterSet& set, DWORD id, int count) {
        CQelParameterArrayPtr array;
        EXPECT_TRUE(ParamCreateArray(set, id, count, array) && array);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(ParamArraySetString(array, i, W(kSamples + "/welcome.pptx").c_str()));
    };
    CQelParameterSet missing;
    missing.Attach(CreateParameterSet(ZorViewerSetId::RunShows));
    EXPECT_EQ(action->GetParameters(missing.Get()), 0);
    CQelParameterSet flat;
    flat.Attach(CreateParameterSet(ZorViewerSetId::RunShows));
    paths(flat, ZorRunShowsKey::Documents, 1);
    EXPECT_EQ(action->GetParameters(flat.Get()), 0);
    CQelParameterSet empty, emptyList;
    empty.Attach(CreateParameterSet(ZorViewerSetId::RunShows));
    emptyList.Attach(CreateParameterSet(ZorViewerSetId::OpenDocuments));
    paths(emptyList, ZorOpenDocumentsKey::Paths, 0);
    ASSERT_TRUE(ParamSetSubSet(empty, ZorRunShowsKey::Documents, emptyList.Get()));
    EXPECT_EQ(action->GetParameters(empty.Get()), 0);
    EXPECT_EQ(frame->GetShownDocument(), nullptr);
    // The nested set: the documents open at GetParameters, and Execute plays
    // what was opened.
    CQelParameterSet run, list;
    run.Attach(CreateParameterSet(ZorViewerSetId::RunShows));
    list.Attach(CreateParameterSet(ZorViewerSetId::OpenDocuments));
    paths(list, ZorOpenDocumentsKey::Paths, 2);
    ASSERT_TRUE(ParamSetSubSet(run, ZorRunShowsKey::Documents, list.Get()));
    ASSERT_EQ(action->GetParameters(run.Get()), 1);
    EXPECT_EQ(action->Execute(run.Get()), 1);
    manager->ReleaseAction(action);
    auto* host = frame->GetRuzuHost();
    ASSERT_EQ(host->GetDocuments().size(), 2u);
    EXPECT_NE(host->GetDocuments()[0], host->GetDocuments()[1]);
    EXPECT_NE(host->GetActiveViewWindow(), nullptr);
    EndShow();
}

// Automatic play from the command line and the show key over the documents
// the host keeps: the frame shows the first document under the show (the
// presenter is back on it when the show ends).
TEST_F(Viewer, AShowStartsWithTheFrameOnTheFirstDocument)
{
    CZorViewerShellCommand shell;
    ASSERT_EQ(shell.OpenPaths(
                  std::vector<std::u16string>{W(kSamples + "/welcome.pptx"), W(kSamples + "/text.pptx")}, 1),
              1);
    auto* host = frame->GetRuzuHost();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->GetDocuments().size(), 2u);
    ASSERT_NE(host->GetActiveViewWindow(), nullptr);
    EXPECT_EQ(frame->GetShownDocument(), host->GetDocuments()[0]);
    SendMessageW(host->GetActiveViewWindow(), WM_CLOSE, 0, 0);
    ASSERT_EQ(host->GetActiveViewWindow(), nullptr);

    // The presenter turned to the second document; the show key brings the
    // first back and plays both.
    frame->ShowDocument(host->GetDocuments()[1]);
    EXPECT_EQ(frame->ExecuteFrameCommand(MAKEWPARAM(WORD(kCmdRunShowsViewer), 0)), 1);
    EXPECT_EQ(frame->GetShownDocument(), host->GetDocuments()[0]);
    ASSERT_NE(host->GetActiveViewWindow(), nullptr);
    SendMessageW(host->GetActiveViewWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(host->GetActiveViewWindow(), nullptr);
}

// A command given from the window while a show runs (its menus, on another
// monitor) leaves the keyboard with the show.
TEST_F(Viewer, FrameCommandsDuringAShowLeaveTheKeyboardWithTheShow)
{
    CZorViewerShellCommand shell;
    ASSERT_EQ(shell.OpenPaths(W(kSamples + "/welcome.pptx"), 0), 1);
    const HWND show = frame->GetRuzuHost()->GetActiveViewWindow();
    ASSERT_NE(show, nullptr);
    SetFocus(frame->GetHwnd());
    ASSERT_EQ(GetFocus(), frame->GetHwnd());
    frame->ExecuteFrameCommand(MAKEWPARAM(WORD(kCmdHomepageViewer), 0));
    EXPECT_EQ(GetFocus(), show);
    EndShow();
}

// The frame's controls reach the frame UI manager with a command-UI context
// of the frame: a colour a control picked (the show's pen colour, kept in
// the settings), and a control's command state, which the action manager
// updates with the context as the control's UI context.
TEST_F(Viewer, ControlsReachTheFrameUIManagerThroughTheFramesContext)
{
    // The messages the program registers when it starts.
    RegisterProgramMessages();
    const UINT picked = GetRegisteredMessage(ZorRegisteredMessage::QelColorChange);
    ASSERT_NE(picked, 0u);
    const CQelColor color(Qel::Shape::Color::FromRgb(10, 20, 30));
    EXPECT_EQ(SendMessageW(frame->GetHwnd(), picked, MAKEWPARAM(WORD(kFrameActionRuzuPenColor), 0),
                           reinterpret_cast<LPARAM>(&color)),
              1);
    EXPECT_EQ(GetEngine()->GetGlobal()->GetRuzuColor(), RGB(10, 20, 30));
    // A command that no control reports a colour for is not taken.
    EXPECT_EQ(SendMessageW(frame->GetHwnd(), picked, MAKEWPARAM(WORD(kCmdHomepageViewer), 0),
                           reinterpret_cast<LPARAM>(&color)),
              0);

    // "Slide Preview" checked while the show pictures the coming slide, as
    // the command's own update says through the context.
    void* made = frame->CreateCommandUIContext();
    ASSERT_NE(made, nullptr);
    auto* context = static_cast<CZorFrameCmdUICtx*>(made);
    std::unique_ptr<CQelFrameCtrlItem> button =
        CreateFrameCtrlItemForCommand(int(kCmdPagePreviewViewStateViewer), QEL_ITEM_LATCH_BUTTON);
    ASSERT_NE(button, nullptr);
    for (const int state : {2, 0}) {
        GetEngine()->GetGlobal()->SetPagePreviewViewState(state);
        context->UpdateControl(button.get());
        EXPECT_EQ(button->IsChecked(), state != 0) << state;
    }
    IQelParameterSet* first = nullptr;
    IQelParameterSet* again = nullptr;
    ASSERT_EQ(context->GetUIContext().GetParameterSet(12390, &first), 1);
    ASSERT_EQ(context->GetUIContext().GetParameterSet(12390, &again), 1);
    EXPECT_EQ(first, again);
    first->Release();
    again->Release();
    frame->ReleaseCommandUIContext(made);
}

TEST_F(Viewer, ListEntriesAreFoundBesideTheListAndTheCurrentFolderStays)
{
    std::filesystem::create_directories(folder + "/sub");
    std::filesystem::copy_file(kSamples + "/welcome.pptx", folder + "/sub/welcome.pptx");
    WriteText(folder + "/decks.txt", "sub/welcome.pptx\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    CZorViewerShellCommand shell;
    const int opened = OpenInWindow(shell, W(folder + "/decks.txt"));
    const std::filesystem::path after = std::filesystem::current_path();
    std::filesystem::current_path(before);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(after, std::filesystem::path("/"));
    ASSERT_EQ(shell.GetPaths().size(), 1u);
    EXPECT_EQ(shell.GetPaths()[0], W(folder + "/sub/welcome.pptx"));
}

TEST_F(Viewer, ADeckWithoutSlidesShowsNoSlideAndGreysPrintAndShow)
{
    const std::string deck = folder + "/noslides.pptx";
    ASSERT_TRUE(OOXMLTest::WriteDeckWithoutSlides(kSamples + "/welcome.pptx", deck));
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(deck)), 1);
    ASSERT_NE(frame->GetShownDocument(), nullptr);
    EXPECT_EQ(frame->GetSlideCount(), 0);
    ASSERT_TRUE(QelSetClientSize(frame->GetHwnd(), 900, 500));
    ASSERT_TRUE(QelSnapshotWindow(frame->GetHwnd(), (folder + "/noslides.png").c_str()));
    // The window draws no slide (not the master's prompts) and says why.
    const RECT slide = frame->GetSlideRect();
    EXPECT_EQ(slide.right - slide.left, 0);
    EXPECT_EQ(std::u16string(frame->GetStatusBar()->GetPaneText(kStatusSlidePane)), u"No slides");
    // Print and Show Presentations are grey, and their keys do nothing.
    for (const UINT command : {kCmdPrintViewer, kCmdRunShowsViewer}) {
        bool enabled = true;
        frame->GetCommandState(command, &enabled, nullptr);
        EXPECT_FALSE(enabled) << command;
    }
    bool enabled = false;
    frame->GetCommandState(kCmdOpenDocumentViewer, &enabled, nullptr);
    EXPECT_TRUE(enabled);
    testing::internal::CaptureStderr();
    Press(VK_F5);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(frame->ExecuteFrameCommand(MAKEWPARAM(WORD(kCmdPrintViewer), 0)), 0);
    // The print command's own job (the dialog's Print to File) says why it
    // printed nothing, and asks for no file.
    IZorMarker* marker = frame->GetDocTemplate()->GetMarker();
    marker->GetPrintProperty()->SetPrintToFile(1);
    EXPECT_EQ(marker->PrintDocument(0, 0), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("The presentation has no slides"), std::string::npos) << said;
    EXPECT_EQ(said.find("Print to File"), std::string::npos) << said;
    EXPECT_FALSE(frame->GetRuzuHost() && frame->GetRuzuHost()->GetActiveView());
}

TEST_F(Viewer, PrintsFromTheCommandLineIntoAPdfFile)
{
    const std::string pdf = folder + "/out.pdf";
    CZorViewerShellCommand shell;
    EXPECT_TRUE(shell.PrintPathTo(W(kSamples + "/welcome.pptx"), 1, 1, 1, W(pdf)).Printed());
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    // The template shows the printed document (it holds its own reference).
    ASSERT_NE(frame->GetCurrentDocument(), nullptr);
    CZorDocument* printed = frame->GetCurrentDocument()->GetDocument();
    EXPECT_EQ(printed->GetSlideCount(), 6u);
    // It was opened only to be printed: every slide printed before the last
    // page was let go.
    EXPECT_TRUE(printed->IsPrintOnly());
    for (UINT i = 0; i + 1 < printed->GetSlideCount(); ++i)
        EXPECT_NE(printed->GetSlideAt(i)->IsPending(), 0) << "slide " << i;
    // A folder or a missing file prints nothing.
    EXPECT_EQ(shell.PrintPath(W(folder), 1, 1, 1), 0);
    EXPECT_EQ(shell.PrintPath(W(folder + "/none.pptx"), 1, 1, 1), 0);
}

TEST_F(Viewer, PrintPresetsSetWhatIsPrinted)
{
    IZorMarker* marker = frame->GetDocTemplate()->GetMarker();
    IZorPrintProperty* settings = marker->GetPrintProperty();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(ApplyPrintPreset(settings, 15));
    EXPECT_EQ(settings->GetPrintWhat(), 4);
    EXPECT_EQ(settings->GetHandoutOrder(), 1);
    EXPECT_EQ(settings->GetHandoutNoteLines(), 1);
    EXPECT_TRUE(ApplyPrintPreset(settings, 5));
    EXPECT_EQ(settings->GetHandoutNoteLines(), 0);
    for (DWORD ignored : {0u, 10u, 20u}) {
        settings->SetPrintWhat(7);
        EXPECT_FALSE(ApplyPrintPreset(settings, ignored));
        EXPECT_EQ(settings->GetPrintWhat(), 7);
    }
}

TEST_F(Viewer, OpenErrorsSayWhyAndLeaveNothingBehind)
{
    const std::string text = folder + "/plain.pptx";
    WriteText(text, "not a package");
    const std::string sound = ReadText(kSamples + "/welcome.pptx");
    const std::string cut = folder + "/cut.pptx";
    WriteText(cut, sound.substr(0, sound.size() / 2));
    // An existing file whose path has 260 characters or more.
    const std::string longFolder = folder + "/" + std::string(200, 'a');
    std::filesystem::create_directories(longFolder);
    const std::string longName = longFolder + "/" + std::string(60, 'b') + ".pptx";
    std::filesystem::copy_file(kSamples + "/welcome.pptx", longName);
    // Without a display the password cannot be asked for.
    const std::string locked = QEL_TEST_DATA_DIR "/encryption/agile.pptx";
    struct Case
    {
        std::string path;
        const char* reason;
    } cases[] = {
        {text, "not a presentation"},
        {cut, "damaged"},
        {folder, "is a folder, not a presentation"},
        {folder + "/none.pptx", "it does not exist"},
        {folder + "/plain.pptx/inside.pptx", "Not a directory"},
        {longName, "path is too long"},
        {locked, "protected with a password"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenViewerDocument(W(c.path).c_str(), u""), nullptr) << c.path;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
    // A good one opens with a reference for the caller, by what it holds
    // whatever its name.
    std::filesystem::copy_file(kSamples + "/welcome.pptx", folder + "/welcome.bin");
    std::filesystem::copy_file(kSamples + "/welcome.pptx", folder + "/noext");
    for (const std::string& path : {kSamples + "/welcome.pptx", folder + "/welcome.bin", folder + "/noext"}) {
        IZorDocument* document = OpenViewerDocument(W(path).c_str(), u"");
        ASSERT_NE(document, nullptr) << path;
        EXPECT_EQ(document->GetDocument()->GetSlideCount(), 6u) << path;
        document->Release();
    }
}

TEST_F(Viewer, TemplatesNumberDocumentsAndWalkTheContainer)
{
    CZorEngine* engine = GetEngine();
    CZorDocumentContainer& container = engine->GetTemplateList().GetContainer();
    const int before = container.GetCount();
    CZorDocTemplate* a = engine->CreateDocTemplate(1);
    CZorDocTemplate* b = engine->CreateDocTemplate(1);
    ASSERT_TRUE(a && b);
    const int na = container.GetDocumentNumber(a->GetDocument());
    EXPECT_EQ(container.GetDocumentNumber(b->GetDocument()), na + 1);
    EXPECT_EQ(container.FindDocument(na + 1), b->GetDocument());
    EXPECT_EQ(engine->FindDocTemplate(b->GetMarker()), b);
    int position = 0;
    EXPECT_EQ(container.GetNextDocument(&position), nullptr);
    EXPECT_EQ(position, 0);
    position = container.GetCount() + 1;
    EXPECT_EQ(container.GetNextDocument(&position), nullptr);
    EXPECT_EQ(position, 0);
    position = container.GetCount();
    EXPECT_EQ(container.GetNextDocument(&position), b->GetDocument());
    EXPECT_EQ(position, 0);

    // Closing a template releases its document; one not in the list is
    // ignored.
    engine->CloseDocTemplate(a);
    EXPECT_EQ(container.GetCount(), before + 1);
    engine->CloseDocTemplate(a);
    EXPECT_EQ(container.GetCount(), before + 1);

    // A failed open leaves the template's document as it was.
    IZorDocument* kept = b->GetDocument();
    EXPECT_EQ(b->Open(W(folder + "/none.pptx").c_str()), 0);
    EXPECT_EQ(b->GetDocument(), kept);
    ASSERT_EQ(b->Open(W(kSamples + "/welcome.pptx").c_str()), 1);
    EXPECT_NE(b->GetDocument(), kept);
    EXPECT_EQ(container.GetCount(), before + 1);
    // The opened document keeps the number the open gave it, the next one.
    const int opened = container.GetDocumentNumber(b->GetDocument());
    EXPECT_GT(opened, na + 1);
    EXPECT_EQ(b->GetDocument()->GetDocument()->GetSequenceNumber(), opened);
    EXPECT_EQ(container.FindDocument(opened), b->GetDocument());
    // The undo steps of a document go with it when another replaces it.
    CZorMarker* marker = b->GetZorMarker();
    CZorSlidePage* first = b->GetDocument()->GetDocument()->GetSlideAt(0).Get();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(marker->GetUndoRecorder()->RecordComments(0, first->GetComments(), 37, 231), 1);
    ASSERT_EQ(marker->GetUndoManager()->CountUndoGroups(), 1);
    ASSERT_EQ(b->Open(W(kSamples + "/text.pptx").c_str()), 1);
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 0);
    engine->CloseDocTemplate(b);
}

TEST_F(Viewer, AFailedSaveKeepsTheFileAndASavedOneReplacesIt)
{
    CZorDocTemplate* t = GetEngine()->CreateDocTemplate(1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Open(W(kSamples + "/welcome.pptx").c_str()), 1);
    const std::string target = folder + "/mine.pptx";
    WriteText(target, "the user's file");

    // No format is written under this extension: the save fails and the
    // file is as it was, with nothing left beside it.
    const std::string odd = folder + "/mine.xyz";
    WriteText(odd, "the user's other file");
    EXPECT_EQ(t->Save(W(odd).c_str(), 0, 1), 0);
    EXPECT_EQ(ReadText(odd), "the user's other file");

    // The marker's temporary copy is the target itself (a document opened
    // to be marked modified): the save writes beside it and moves the new
    // file over it; the file is not deleted.
    t->GetZorMarker()->SetTempCopyPath(CQelStringW(W(target).c_str()));
    ASSERT_EQ(t->Save(W(target).c_str(), 0, 1), 1);
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_NE(ReadText(target), "the user's file");
    EXPECT_EQ(ReadText(target).substr(0, 2), "PK");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries += entry.path().filename().string().rfind(".mine", 0) == 0 ? 1 : 0;
    EXPECT_EQ(entries, 0u);
    EXPECT_EQ(t->GetDocument()->GetDocument()->GetPath(), CQelStringW(W(target).c_str()));
    // The saved file opens again.
    IZorDocument* again = OpenViewerDocument(W(target).c_str(), u"");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetDocument()->GetSlideCount(), 6u);
    again->Release();
    GetEngine()->CloseDocTemplate(t);
}

// A saved package as part name -> bytes, each part's relationships beside
// it; the save's time and revision count in the core properties left out.
std::map<std::string, std::string> SavedParts(const std::string& path)
{
    std::map<std::string, std::string> parts;
    OOXML::COOXMLPackage package;
    if (FAILED(package.OpenUtf8(path))) return parts;
    const auto relationships = [](OOXML::COOXMLPart* part) {
        std::string text;
        for (int i = 0; i < part->GetRelationshipCount(); ++i)
            if (OOXML::COOXMLRelationship r; part->GetRelationshipAt(i, &r))
                text += QelUtf16ToUtf8(r.id.GetString()) + " " + QelUtf16ToUtf8(r.type.GetString()) + " " +
                        QelUtf16ToUtf8(r.target.GetString()) + "\n";
        return text;
    };
    parts["/ rels"] = relationships(package.GetRootPart());
    for (int i = 0; i < package.GetPartCount(); ++i) {
        OOXML::COOXMLPart* part = package.GetPartAt(i);
        std::string bytes;
        if (FAILED(part->ReadData(bytes))) bytes = "(unreadable)";
        if (part->GetNameUtf8() == "/docProps/core.xml") {
            bytes = QelTest::ReplaceAllMatches(
                bytes, "<cp:revision>[^<]*</cp:revision>|<dcterms:modified[^>]*>[^<]*<", "");
        }
        parts[part->GetNameUtf8()] = bytes;
        parts[part->GetNameUtf8() + " rels"] = relationships(part);
    }
    return parts;
}

// The open document saved again (over the file it now is, then to another
// file) writes the package of the first save, part for part; the last one
// opens again with every slide. The first slide, never shown before the
// save, keeps the creation ids of its extensions (the thumbnail reads it).
TEST_F(Viewer, AnOpenDocumentSavedAgainWritesTheSamePackage)
{
    for (const char* deck : {"welcome.pptx", "text.pptx", "themes.pptx", "deck48.pptx", "fidelity.pptx",
                             "animations.pptx", "effects.pptx"}) {
        SCOPED_TRACE(deck);
        CZorDocTemplate* t = GetEngine()->CreateDocTemplate(1);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->Open(W(kSamples + "/" + deck).c_str()), 1);
        const UINT slides = t->GetDocument()->GetDocument()->GetSlideCount();
        const std::string first = folder + "/first.pptx", second = folder + "/second.pptx";
        ASSERT_EQ(t->Save(W(first).c_str(), 0, 1), 1);
        const std::map<std::string, std::string> saved = SavedParts(first);
        ASSERT_FALSE(saved.empty());
        const std::map<std::string, std::string> read = SavedParts(kSamples + "/" + deck);
        const std::string& slide1 = read.at("/ppt/slides/slide1.xml");
        for (const QelTest::PatternMatch& id : QelTest::FindAllMatches(slide1, "creationId [^>]*/>"))
            EXPECT_NE(saved.at("/ppt/slides/slide1.xml").find(id[0]), std::string::npos) << id[0];
        ASSERT_EQ(t->Save(W(first).c_str(), 0, 1), 1);
        ASSERT_EQ(t->Save(W(second).c_str(), 0, 1), 1);
        for (const std::string& file : {first, second}) {
            const std::map<std::string, std::string> again = SavedParts(file);
            for (const auto& [name, bytes] : saved) {
                const auto found = again.find(name);
                if (found == again.end())
                    ADD_FAILURE() << file << ": " << name << " is missing";
                else
                    EXPECT_TRUE(found->second == bytes) << file << ": " << name << " differs";
            }
            for (const auto& [name, bytes] : again)
                EXPECT_TRUE(saved.count(name)) << file << ": " << name << " was not in the first save";
        }
        GetEngine()->CloseDocTemplate(t);
        IZorDocument* reopened = OpenViewerDocument(W(second).c_str(), u"");
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->GetDocument()->GetSlideCount(), slides);
        reopened->Release();
    }
}

TEST_F(Viewer, TheEngineSiteAnswersTheFrameAndTheDocumentKind)
{
    CZorFrameAppDemon* site = GetViewerAppContext().GetSite();
    ASSERT_NE(site, nullptr);
    int position = site->GetFirstFramePosition();
    EXPECT_EQ(site->GetNextFrame(&position), frame->GetFrameFace());
    EXPECT_EQ(position, 0);
    position = 2;
    EXPECT_EQ(site->GetNextFrame(&position), nullptr);
    EXPECT_EQ(site->GetDocumentKind(), 0);
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(kSamples + "/welcome.pptx")), 1);
    EXPECT_EQ(site->GetDocumentKind(), 3);
    site->SetDocumentKind(5);
    EXPECT_EQ(site->GetDocumentKind(), 5);
    site->SetDocumentKind(0);
    EXPECT_EQ(DocumentKindOfPath(u"/x/DECK.PPTX"), 3);
    EXPECT_EQ(DocumentKindOfPath(u"/x/deck"), 0);
    EXPECT_EQ(DocumentKindOfPath(u"/x/a.vqt"), 2);
}

// The start hands the table editor the program's services: its edits go
// through the active document's marker, and it shows the text pointer over
// cell text. (No view of the viewer hosts a table editor: its window shows
// slides without editing.)
TEST_F(Viewer, TheTableEditorsServicesAreTheProgramsOwn)
{
    EXPECT_NE(
        dynamic_cast<CZorTableActorFactory*>(&Qel::Shape::Table::TableEngine::Instance()->GetActorFactory()),
        nullptr);
    EXPECT_NE(dynamic_cast<CZorContentsCursorManager*>(
                  Qel::Shape::EditorEngine::Instance()->GetContentsCursorManager().Get()),
              nullptr);
    // An actor over the main frame's document.
    EXPECT_NE(Qel::Shape::Table::TableEngine::Instance()->GetActorFactory().CreateActor(nullptr), nullptr);
}

TEST_F(Viewer, TheFrameOwnsTheBridgeOfItsControls)
{
    CZorFrameUIManager* bridge = frame->GetFrameUI();
    ASSERT_NE(bridge, nullptr);
    // The controls' last used values go to the program's settings.
    bridge->OnItemPicked(kFrameActionCrossStampPicker, 0, 1);
    CZorEngine* engine = GetEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetGlobal()->GetStampSetting(2).kind, 2);
    EXPECT_EQ(engine->GetGlobal()->GetStampSetting(2).width, 130);

    // A command with a set runs on this frame's document through the action
    // manager: the show's go-to-page command is found for the document.
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(kSamples + "/welcome.pptx")), 1);
    ASSERT_NE(frame->GetActiveMarker(), nullptr);
    EXPECT_TRUE(bridge->RunCommandWithPair(kRuzuActionGoToPage, 1, 0));
    // An id no module provides runs nothing.
    EXPECT_FALSE(bridge->RunCommandWithPair(kFramePairLists[1].command, 1, 0));
}

class Expansion : public SettingsFiles
{};

TEST_F(Expansion, FoldersListsAndPatterns)
{
    std::filesystem::create_directories(folder + "/decks/sub.pptx");
    for (const char* name : {"a.pptx", "b.PPSX", "c.thmx", "d.txt"})
        WriteText(folder + "/decks/" + name, "x");
    CZorViewerShellCommand shell;
    ASSERT_TRUE(shell.ExpandArgument(W(folder + "/decks")));
    EXPECT_EQ(shell.GetPaths(),
              (std::vector<std::u16string>{W(folder + "/decks/a.pptx"), W(folder + "/decks/b.PPSX")}));
    ASSERT_TRUE(shell.ExpandArgument(W(folder + "/decks/*.pptx")));
    EXPECT_EQ(shell.GetPaths().size(), 1u);
    // A pattern takes only the presentations it matches.
    ASSERT_TRUE(shell.ExpandArgument(W(folder + "/decks/?.*")));
    EXPECT_EQ(shell.GetPaths(),
              (std::vector<std::u16string>{W(folder + "/decks/a.pptx"), W(folder + "/decks/b.PPSX")}));
    // A name that is no pattern is taken as it stands, whatever its
    // extension and whether it is there: the open road opens it by what it
    // holds, or says why it cannot (missing, not a presentation). A folder
    // with a dot in its name is a folder.
    WriteText(folder + "/deck.bin", "x");
    WriteText(folder + "/noext", "x");
    std::filesystem::create_directories(folder + "/more.decks");
    WriteText(folder + "/more.decks/e.pptx", "x");
    const struct
    {
        const char* argument;
        const char* path;
    } named[] = {
        {"/deck.bin", "/deck.bin"},         {"/noext", "/noext"},
        {"/none.pptx", "/none.pptx"},       {"/nowhere", "/nowhere"},
        {"/decks/c.thmx", "/decks/c.thmx"}, {"/more.decks", "/more.decks/e.pptx"},
    };
    for (const auto& c : named) {
        ASSERT_TRUE(shell.ExpandArgument(W(folder + c.argument))) << c.argument;
        EXPECT_EQ(shell.GetPaths(), std::vector<std::u16string>{W(folder + c.path)}) << c.argument;
    }

    // UTF-16 lists with a byte-order mark: CR LF or LF, an empty line ends.
    const std::u16string wide = u"\uFEFFone.pptx\r\ntwo.pptx\n\nthree.pptx\n";
    {
        std::ofstream out(folder + "/list16.TXT", std::ios::binary);
        out.write(reinterpret_cast<const char*>(wide.data()), std::streamsize(wide.size() * 2));
    }
    // Entries name files beside the list.
    const std::vector<std::u16string> beside{W(folder + "/one.pptx"), W(folder + "/two.pptx")};
    ASSERT_TRUE(shell.ExpandArgument(W(folder + "/list16.TXT")));
    EXPECT_EQ(shell.GetPaths(), beside);
    // Text lists: empty lines skipped, a line too long ends the list.
    WriteText(folder + "/list8.txt", "one.pptx\n\ntwo.pptx\r\n" + std::string(300, 'x') + "\nthree.pptx\n");
    ASSERT_TRUE(shell.ExpandArgument(W(folder + "/list8.txt")));
    EXPECT_EQ(shell.GetPaths(), beside);
}

TEST_F(Viewer, MenuPlaceholdersBecomeThePageAndDocumentLists)
{
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, W(kSamples + "/welcome.pptx")), 1);
    std::vector<ZorMenuItem> items{
        {1, u"before"}, {kPageListPlaceholder, {}}, {kDocumentListPlaceholder, {}}};
    std::vector<ZorMenuItem> added;
    frame->ExpandListPlaceholders(items, &added);
    // Every page, the last one too, then the document, in place of the
    // placeholders.
    ASSERT_EQ(items.size(), 1u + 6u + 1u);
    EXPECT_EQ(items[0].text, u"before");
    EXPECT_EQ(items[1].command, kFirstPageItem);
    EXPECT_EQ(items[1].text, u"1. Welcome to Pellimore Viewer");
    EXPECT_EQ(items[6].command, kFirstPageItem + 5);
    EXPECT_EQ(items[6].text, u"6. Thank you");
    EXPECT_EQ(items[7].command, kFirstDocumentItem);
    EXPECT_EQ(items[7].text, u"welcome.pptx");
    EXPECT_EQ(added.size(), 7u);
    // Nothing is left to expand.
    const std::vector<ZorMenuItem> expanded = items;
    frame->ExpandListPlaceholders(items, nullptr);
    EXPECT_EQ(items.size(), expanded.size());
}

TEST(PageTitleList, ListsEveryPage)
{
    QelLoadProgramStringTable();
    std::vector<ZorRuzuPageInfo> pages(3);
    pages[0].title = u"Intro";
    pages[1].slideIndex = 4;
    pages[1].hidden = true;
    pages[2].title = u"End";
    pages[2].hidden = true;
    const std::vector<std::u16string> texts = BuildPageTitleList(pages);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], u"1. Intro");
    EXPECT_EQ(texts[1], u"(2) Slide 5");
    EXPECT_EQ(texts[2], u"(3) End");
    EXPECT_EQ(BuildPageTitleList(std::vector<ZorRuzuPageInfo>(1)).size(), 1u);
}

TEST_F(Viewer, ANewDocumentStartsFromTheBuiltInPresentationWithOneTitleSlide)
{
    // No default theme file in the user's theme folder: the built-in
    // presentation, and one slide on its first layout.
    CZorDocTemplate* t = GetEngine()->CreateDocTemplate(0);
    ASSERT_NE(t, nullptr);
    CZorDocument* document = t->GetDocument()->GetDocument();
    PresentationModel* presentation = document->GetPresentation();
    ASSERT_NE(presentation, nullptr);
    ASSERT_EQ(presentation->GetMasters().GetCount(), 1u);
    EXPECT_EQ(presentation->GetMasters().GetAt(0)->GetLayouts().GetCount(), 12u);
    ASSERT_EQ(document->GetSlideCount(), 1u);
    EXPECT_EQ(QelUtf16ToUtf8(document->GetSlideAt(0)->GetLayout()->GetName().GetString()), "Title Slide");
    GetEngine()->CloseDocTemplate(t);
}

} // namespace ViewerTest

// Time to first slide: each sample deck opened on the viewer's road (the
// shell command expands the path, the run-shows command opens the file and
// hands it to the main frame) and the frame's first paint, which draws the
// first slide fitted into a 1024 x 768 window. Runs without a display: the
// window is painted into a picture as a snapshot does. Each benchmark also
// reports the process's peak resident size so far (the decks run in the
// order below). Slide changes in the main window and page changes in the
// show, key to painted picture, follow, and jumps (End, Home, Go to Slide)
// on a deck of full-page photographs in both: after the idle turns that draw
// and prepare slides ahead, and (cold) with what the drawing keeps between
// slides dropped before the jump.
#include "app/commandline/shellcommand.h"
#include "app/program/appcontext.h"
#include "app/program/viewerapp.h"
#include "app/window/viewerframe.h"
#include "bench/benchdecks.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/gdiplus/shrunkcopies.h"
#include "platform/registry/registry.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/view/frameruzumanager.h"
#include "ruzu/view/ruzuview.h"
#include "shape/effects/glowmasks.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

CZorViewerApp* Viewer()
{
    static std::unique_ptr<CZorViewerApp> app = [] {
        QelUiSetHeadless(true);
        const std::string folder = QelCreateTempFolder("viewer-bench");
        QelRegistrySetFiles(folder + "/registry", folder + "/machine");
        auto made = std::make_unique<CZorViewerApp>();
        made->SetCommandLine(1, std::vector<const char*>{"pellimore-viewer"}.data());
        made->InitInstance();
        return made;
    }();
    return app.get();
}

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void TimeToFirstSlide(benchmark::State& state, const char* deck)
{
    Viewer();
    CZorViewerFrame* frame = GetMainFrame();
    if (!frame) {
        state.SkipWithError("the viewer did not start");
        return;
    }
    if (!QelSetClientSize(frame->GetHwnd(), 1024, 768)) {
        state.SkipWithError("the main window could not be sized");
        return;
    }
    const std::u16string path = QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR "/") + deck);
    for (auto _ : state) {
        CZorViewerShellCommand shell;
        if (!shell.OpenPaths(path, 0)) {
            state.SkipWithError("the deck did not open");
            return;
        }
        QelFreeWindowPicture(QelPaintWindowTo(frame->GetHwnd()));
        state.PauseTiming();
        frame->GetRuzuHost()->EndRuzu(1);
        frame->ShowDocument(nullptr);
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = PeakResidentMiB();
}

// A slide change in the main window: the key that steps to the next slide
// through the frame's filter, then the window painted into a picture. With
// idle turns between the keys the neighbours are drawn ahead (the window
// waiting for the presenter); without them every change draws its slide
// when it paints, as a window with no idle time between keys would.
void SlideChange(benchmark::State& state, const char* deck, bool idle)
{
    CZorViewerApp* app = Viewer();
    CZorViewerFrame* frame = GetMainFrame();
    if (!frame) {
        state.SkipWithError("the viewer did not start");
        return;
    }
    if (!QelSetClientSize(frame->GetHwnd(), 1024, 768)) {
        state.SkipWithError("the main window could not be sized");
        return;
    }
    CZorViewerShellCommand shell;
    if (!shell.OpenPaths(QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR "/") + deck), 0)) {
        state.SkipWithError("the deck did not open");
        return;
    }
    const int count = frame->GetSlideCount();
    const auto press = [&](int key) {
        MSG msg;
        msg.hwnd = frame->GetHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = WPARAM(key);
        if (!app->PreTranslateMessage(&msg)) DispatchMessageW(&msg);
    };
    QelFreeWindowPicture(QelPaintWindowTo(frame->GetHwnd()));
    for (auto _ : state) {
        state.PauseTiming();
        if (frame->GetCurrentSlide() + 1 >= count) {
            press(VK_HOME);
            QelFreeWindowPicture(QelPaintWindowTo(frame->GetHwnd()));
        }
        if (idle)
            while (g_main_context_iteration(nullptr, FALSE)) {}
        state.ResumeTiming();
        press(VK_NEXT);
        QelFreeWindowPicture(QelPaintWindowTo(frame->GetHwnd()));
    }
    // After the loop: not timed.
    frame->GetRuzuHost()->EndRuzu(1);
    frame->ShowDocument(nullptr);
}

// A page change in the show: the key that steps to the next (or previous)
// page sent to the show's window, then the show window painted into a
// picture (1024 x 768, the size the show runs at here). The keys walk to the
// last page and back, so each change is one page in either direction. With
// idle turns between the keys the show draws the pages on both sides ahead
// as it does while the presenter talks; without them each change draws its
// page when it comes.
void ShowPageChange(benchmark::State& state, const char* deck, bool idle)
{
    CZorViewerApp* app = Viewer();
    CZorViewerFrame* frame = GetMainFrame();
    if (!frame) {
        state.SkipWithError("the viewer did not start");
        return;
    }
    QelUiSetHeadlessMonitors({RECT{0, 0, 1024, 768}});
    CZorViewerShellCommand shell;
    if (!shell.OpenPaths(QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR "/") + deck), 0)) {
        QelUiSetHeadlessMonitors({});
        state.SkipWithError("the deck did not open");
        return;
    }
    // The frame shows the deck; the show starts as from the frame's F5.
    CZorFrameRuzuManager* host = frame->GetRuzuHost();
    if (host) host->RunKeptShows();
    Stsa::CZorRuzuRunRuzuView* view = host ? host->GetActiveRunView() : nullptr;
    const HWND show = host ? host->GetActiveViewWindow() : nullptr;
    Stsa::CZorRuzuMarker* marker = view ? view->GetMarker() : nullptr;
    if (!show || !marker || marker->GetPageCount() < 2) {
        if (host) host->EndRuzu(1);
        frame->ShowDocument(nullptr);
        QelUiSetHeadlessMonitors({});
        state.SkipWithError("no show of two pages or more runs");
        return;
    }
    const int count = marker->GetPageCount();
    const auto press = [&](int key) {
        MSG msg;
        msg.hwnd = show;
        msg.message = WM_KEYDOWN;
        msg.wParam = WPARAM(key);
        if (!app->PreTranslateMessage(&msg)) DispatchMessageW(&msg);
    };
    QelFreeWindowPicture(QelPaintWindowTo(show));
    int step = 1;
    int position = -1;
    int unchanged = 0; // keys that did not change the page (counted, not timed)
    for (auto _ : state) {
        state.PauseTiming();
        if (marker->GetPosition() == position) ++unchanged;
        position = marker->GetPosition();
        if (position + step < 0 || position + step >= count) step = -step;
        if (idle)
            while (g_main_context_iteration(nullptr, FALSE)) {}
        state.ResumeTiming();
        press(step > 0 ? VK_NEXT : VK_PRIOR);
        QelFreeWindowPicture(QelPaintWindowTo(show));
    }
    // After the loop: not timed.
    state.counters["pages"] = count;
    state.counters["unchanged"] = unchanged;
    RECT client{};
    if (!GetClientRect(show, &client)) client = {};
    state.counters["width"] = double(client.right - client.left);
    host->EndRuzu(1);
    frame->ShowDocument(nullptr);
    QelUiSetHeadlessMonitors({});
}

// A deck of twelve full-page photographs (1600 x 1200, each with a soft
// glow): the slides that take the longest to draw.
const std::string& PictureDeck()
{
    static const std::string path = [] {
        const std::string file = QelCreateTempFolder("viewer-bench-deck") + "/photos.pptx";
        size_t bytes = 0;
        return BenchDecks::WritePackage(file, BenchDecks::PhotoDeck(12, bytes)) ? file : std::string();
    }();
    return path;
}

enum class Jump
{
    End,
    Home,
    GoTo,
    // Go to Slide with what drawing keeps between slides (shrunk pictures,
    // glow masks) dropped first: a slide drawn from nothing.
    GoToCold
};

void DropKeptDrawing()
{
    Qel::Gdiplus::DropShrunkCopies();
    Qel::Shape::Render::DropGlowMasks();
}

// The slide a jump starts from (cycling through the middle of the deck) and
// the slide it reaches: the last, the first, or (Go to Slide) one half the
// deck away, whose picture is never kept ahead (the idle turns prepare it
// when it is among the nearest eight, and a cold jump drops that too).
int JumpStart(int round, int count)
{
    return 2 + round % std::max(count - 4, 1);
}

int JumpTarget(Jump jump, int start, int count)
{
    switch (jump) {
    case Jump::End:
        return count - 1;
    case Jump::Home:
        return 0;
    case Jump::GoTo:
    case Jump::GoToCold:
        return (start + count / 2) % count;
    }
    return 0;
}

// A jump in the main window: the frame stands on a slide in the middle of
// the picture deck with idle turns run (what is drawn ahead is drawn), then
// End, Home (keys through the frame's filter) or a slide of the Go to Slide
// menu (its command), and the window painted into a picture.
void WindowJump(benchmark::State& state, Jump jump)
{
    CZorViewerApp* app = Viewer();
    CZorViewerFrame* frame = GetMainFrame();
    if (!frame || PictureDeck().empty()) {
        state.SkipWithError("the viewer did not start or the deck was not written");
        return;
    }
    if (!QelSetClientSize(frame->GetHwnd(), 1024, 768)) {
        state.SkipWithError("the main window could not be sized");
        return;
    }
    CZorViewerShellCommand shell;
    if (!shell.OpenPaths(QelUtf8ToUtf16(PictureDeck()), 0)) {
        state.SkipWithError("the deck did not open");
        return;
    }
    const int count = frame->GetSlideCount();
    const auto send = [&](UINT message, WPARAM wParam) {
        MSG msg{};
        msg.hwnd = frame->GetHwnd();
        msg.message = message;
        msg.wParam = wParam;
        if (!app->PreTranslateMessage(&msg)) DispatchMessageW(&msg);
    };
    int round = 0, missed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int start = JumpStart(round++, count);
        const int target = JumpTarget(jump, start, count);
        frame->GoToSlide(start);
        QelFreeWindowPicture(QelPaintWindowTo(frame->GetHwnd()));
        while (g_main_context_iteration(nullptr, FALSE)) {}
        if (jump == Jump::GoToCold) DropKeptDrawing();
        state.ResumeTiming();
        if (jump == Jump::End)
            send(WM_KEYDOWN, VK_END);
        else if (jump == Jump::Home)
            send(WM_KEYDOWN, VK_HOME);
        else
            send(WM_COMMAND, WPARAM(kFirstPageItem + UINT(target)));
        QelFreeWindowPicture(QelPaintWindowTo(frame->GetHwnd()));
        state.PauseTiming();
        if (frame->GetCurrentSlide() != target) ++missed;
        state.ResumeTiming();
    }
    state.counters["slides"] = count;
    state.counters["missed"] = missed;
    frame->GetRuzuHost()->EndRuzu(1);
    frame->ShowDocument(nullptr);
}

// A jump in the show (1024 x 768): the show stands on a page in the middle
// of the picture deck with idle turns run, then End, Home or the page's
// number typed and Enter, and the show window painted into a picture.
void ShowJump(benchmark::State& state, Jump jump)
{
    CZorViewerApp* app = Viewer();
    CZorViewerFrame* frame = GetMainFrame();
    if (!frame || PictureDeck().empty()) {
        state.SkipWithError("the viewer did not start or the deck was not written");
        return;
    }
    QelUiSetHeadlessMonitors({RECT{0, 0, 1024, 768}});
    CZorViewerShellCommand shell;
    if (!shell.OpenPaths(QelUtf8ToUtf16(PictureDeck()), 0)) {
        QelUiSetHeadlessMonitors({});
        state.SkipWithError("the deck did not open");
        return;
    }
    CZorFrameRuzuManager* host = frame->GetRuzuHost();
    if (host) host->RunKeptShows();
    Stsa::CZorRuzuRunRuzuView* view = host ? host->GetActiveRunView() : nullptr;
    const HWND show = host ? host->GetActiveViewWindow() : nullptr;
    Stsa::CZorRuzuMarker* marker = view ? view->GetMarker() : nullptr;
    if (!show || !marker || marker->GetPageCount() < 6) {
        if (host) host->EndRuzu(1);
        frame->ShowDocument(nullptr);
        QelUiSetHeadlessMonitors({});
        state.SkipWithError("no show of six pages or more runs");
        return;
    }
    const int count = marker->GetPageCount() - 1; // the end page is no slide
    const auto press = [&](int key) {
        MSG msg{};
        msg.hwnd = show;
        msg.message = WM_KEYDOWN;
        msg.wParam = WPARAM(key);
        if (!app->PreTranslateMessage(&msg)) DispatchMessageW(&msg);
    };
    const auto typeNumber = [&](int number) {
        for (const char digit : std::to_string(number))
            press(digit);
        press(VK_RETURN);
    };
    int round = 0, missed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int start = JumpStart(round++, count);
        const int target = JumpTarget(jump, start, count);
        typeNumber(start + 1);
        QelFreeWindowPicture(QelPaintWindowTo(show));
        while (g_main_context_iteration(nullptr, FALSE)) {}
        if (jump == Jump::GoToCold) DropKeptDrawing();
        state.ResumeTiming();
        if (jump == Jump::End)
            press(VK_END);
        else if (jump == Jump::Home)
            press(VK_HOME);
        else
            typeNumber(target + 1);
        QelFreeWindowPicture(QelPaintWindowTo(show));
        state.PauseTiming();
        if (marker->GetPosition() != target) ++missed;
        state.ResumeTiming();
    }
    state.counters["pages"] = count;
    state.counters["missed"] = missed;
    host->EndRuzu(1);
    frame->ShowDocument(nullptr);
    QelUiSetHeadlessMonitors({});
}

BENCHMARK_CAPTURE(WindowJump, photos_end, Jump::End)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(WindowJump, photos_home, Jump::Home)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(WindowJump, photos_goto, Jump::GoTo)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(WindowJump, photos_goto_cold, Jump::GoToCold)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(ShowJump, photos_end, Jump::End)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(ShowJump, photos_home, Jump::Home)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(ShowJump, photos_goto, Jump::GoTo)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(ShowJump, photos_goto_cold, Jump::GoToCold)->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_CAPTURE(ShowPageChange, text_drawn_ahead, "text.pptx", true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(ShowPageChange, text_drawn_at_paint, "text.pptx", false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(ShowPageChange, fidelity_drawn_ahead, "fidelity.pptx", true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(ShowPageChange, fidelity_drawn_at_paint, "fidelity.pptx", false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCHMARK_CAPTURE(SlideChange, text_drawn_ahead, "text.pptx", true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(SlideChange, text_drawn_at_paint, "text.pptx", false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(SlideChange, fidelity_drawn_ahead, "fidelity.pptx", true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(SlideChange, fidelity_drawn_at_paint, "fidelity.pptx", false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCHMARK_CAPTURE(TimeToFirstSlide, welcome, "welcome.pptx")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(TimeToFirstSlide, text, "text.pptx")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(TimeToFirstSlide, themes, "themes.pptx")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(TimeToFirstSlide, fidelity, "fidelity.pptx")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(TimeToFirstSlide, deck48, "deck48.pptx")->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The viewer closes before the process's static objects go.
    if (CZorViewerApp* app = Viewer()) app->ExitInstance();
    return 0;
}

// Time to first slide: each sample deck opened on the viewer's road (the
// shell command expands the path, the run-shows command opens the file and
// hands it to the main frame) and the frame's first paint, which draws the
// first slide fitted into a 1024 x 768 window. Runs without a display: the
// window is painted into a picture as a snapshot does. Each benchmark also
// reports the process's peak resident size so far (the decks run in the
// order below). Slide changes in the main window and page changes in the
// show, key to painted picture, follow.
#include "app/appcontext.h"
#include "app/shellcommand.h"
#include "app/viewerapp.h"
#include "app/viewerframe.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/registry/registry.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"
#include "ruzu/frameruzumanager.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/view/ruzuview.h"

#include <benchmark/benchmark.h>
#include <glib.h>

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
    QelSetClientSize(frame->GetHwnd(), 1024, 768);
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
    QelSetClientSize(frame->GetHwnd(), 1024, 768);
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
    GetClientRect(show, &client);
    state.counters["width"] = double(client.right - client.left);
    host->EndRuzu(1);
    frame->ShowDocument(nullptr);
    QelUiSetHeadlessMonitors({});
}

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
